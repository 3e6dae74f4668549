#!/usr/bin/env python3
"""Idle CPU and key-to-screen latency of tobix in a pseudo-terminal.

Runs the program (build/tobix by default) on the slave side of a pty of
80x25 with TERM=xterm-256color and measures, from the master side:

  * the CPU time the process uses while it waits at its first screen with
    nothing happening (from /proc/PID/stat), as a share of one core;
  * the time from writing a key to the master until the first byte of the
    screen update arrives there, and until the update is complete (the last
    byte before the output goes quiet), as p50 and p99 over many keys.

The keys alternate Down and Up, which move the main menu's bar and back, so
that every key changes the screen. A program that ends on a key (an early
build waits for one key only) is started again between samples.

Only the Python standard library and procfs are used.
"""

import argparse
import os
import pty
import select
import signal
import struct
import sys
import fcntl
import termios
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
QUIET_S = 0.03        # output that pauses this long is complete
TIMEOUT_S = 2.0       # a key without an answer in this time counts as lost


class Program:
    def __init__(self, binary, args, rows, columns, term):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = term
            os.environ.setdefault("LANG", "C.UTF-8")
            try:
                os.execv(binary, [binary] + args)
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.output = bytearray()
        self.alive = True

    def read(self, timeout):
        """Reads what arrives within timeout; the time of the first byte, or None."""
        ready, _, _ = select.select([self.fd], [], [], timeout)
        if not ready:
            return None
        now = time.perf_counter()
        try:
            data = os.read(self.fd, 1 << 16)
        except OSError:
            data = b""
        if not data:
            self.alive = False
            return None
        self.output += data
        return now

    def drain(self, quiet=QUIET_S, limit=5.0):
        """Reads until the output pauses for `quiet`; the time of the last byte."""
        last = None
        end = time.perf_counter() + limit
        while self.alive and time.perf_counter() < end:
            t = self.read(quiet)
            if t is None:
                break
            last = t
        return last

    def wait_for(self, text, limit=10.0):
        end = time.perf_counter() + limit
        while self.alive and text not in self.output and time.perf_counter() < end:
            self.read(0.05)
        return text in self.output

    def cpu_seconds(self):
        # schedstat counts nanoseconds on the CPU; stat only whole clock ticks.
        try:
            with open("/proc/%d/schedstat" % self.pid) as f:
                return int(f.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            pass
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS

    def close(self):
        """Esc, then the exit status once it has left (SIGTERM after 10 s)."""
        if self.alive:
            try:
                os.write(self.fd, b"\x1b")
            except OSError:
                pass
        end = time.perf_counter() + 10.0
        while True:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                break
            if time.perf_counter() > end:
                os.kill(self.pid, signal.SIGTERM)
                _, status = os.waitpid(self.pid, 0)
                break
            if self.alive:
                self.read(0.05)
            else:
                time.sleep(0.05)
        os.close(self.fd)
        return status


def percentile(values, p):
    ordered = sorted(values)
    if not ordered:
        return float("nan")
    index = min(len(ordered) - 1, max(0, int(round(p / 100 * (len(ordered) - 1)))))
    return ordered[index]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build", "tobix"))
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--samples", type=int, default=500)
    parser.add_argument("--term", default="xterm-256color")
    parser.add_argument("--ready-text", default="Головне меню", help="text of the first screen, waited for")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    ready = args.ready_text.encode()

    def start():
        p = Program(binary, [], 25, 80, args.term)
        if not p.wait_for(ready):
            sys.exit("the program did not show %r" % args.ready_text)
        p.drain(quiet=0.3)  # opening animations
        return p

    program = start()
    # Idle: the process waits for input with its screen up.
    cpu_before = program.cpu_seconds()
    wall_before = time.perf_counter()
    end = wall_before + args.idle_seconds
    while time.perf_counter() < end:
        program.read(max(0.0, end - time.perf_counter()))
    idle_cpu = (program.cpu_seconds() - cpu_before) / (time.perf_counter() - wall_before)

    first, complete = [], []
    lost = restarts = 0
    keys = [b"\x1b[B", b"\x1b[A"]
    for i in range(args.samples):
        if not program.alive:
            program.close()
            program = start()
            restarts += 1
        program.drain()
        sent = time.perf_counter()
        os.write(program.fd, keys[i % 2])
        arrived = program.read(TIMEOUT_S)
        if arrived is None:
            lost += 1
            continue
        done = program.drain() or arrived
        first.append((arrived - sent) * 1000)
        complete.append((done - sent) * 1000)
    status = program.close()

    print("tobix terminal benchmark (%s, 80x25, TERM=%s)" % (binary, args.term))
    print("  idle CPU over %.0f s:          %.3f %% of a core   (goal < 0.5 %%)" % (args.idle_seconds, idle_cpu * 100))
    print("  key to first update byte:    p50 %.3f ms   p99 %.3f ms   (goal p99 < 5 ms)"
          % (percentile(first, 50), percentile(first, 99)))
    print("  key to complete update:      p50 %.3f ms   p99 %.3f ms" % (percentile(complete, 50), percentile(complete, 99)))
    print("  samples: %d answered, %d lost, %d restarts; exit status %s"
          % (len(first), lost, restarts, os.waitstatus_to_exitcode(status)))


if __name__ == "__main__":
    main()
