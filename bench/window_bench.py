#!/usr/bin/env python3
"""The window host's figures under Xvfb (SDL's x11 driver), one or two builds side by side.

For each build (the one given, and with --before an older one, in turn):

  * wake-ups while idle at practice's answer line, where only the cursor
    blinks (a change every 267 ms): the times the program's main thread was
    put on a CPU (/proc/PID/task/PID/schedstat) over 10 s, and those of all
    its threads, against the blink changes in that time; its CPU, too;
  * pace of the way out: from pressing Esc at the main menu to the program's
    end, against the sum of the delays on the way (17 closing steps of 3 ms,
    400 ms, 10 steps of 3 ms, 500 ms); the clock starts before xdotool is
    started, so its own start counts against the program.

The X server, the program's start and the key presses are those of the
window's end-to-end test (tests/e2e/test_window_host.py).

Usage: window_bench.py [PATH-TO-TOBIX] [--before PATH] [--idle-seconds S] [--markdown]
"""

import argparse
import os
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import test_window_host as window  # noqa: E402
from terminal_bench import closing_steps  # noqa: E402

BLINK_CHANGE_S = 0.267
LEAVING_MS = closing_steps(72, 12) * 3 + 400 + closing_steps(42, 4) * 3 + 500


def slices(pid, thread=None):
    """Times put on a CPU: of one thread, or of all of them."""
    tasks = [thread] if thread else os.listdir("/proc/%d/task" % pid)
    total = 0
    for task in tasks:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[2])
        except OSError:
            pass
    return total


def idle_at_answer_line(program, seconds):
    with tempfile.TemporaryDirectory() as workdir:
        session = window.Session(program, workdir)
        try:
            session.start_xvfb()
            session.start_program()
            time.sleep(1.5)  # the opening animations
            session.xdotool("key", "--clearmodifiers", "Down")
            time.sleep(0.3)
            session.xdotool("key", "--clearmodifiers", "Return")
            time.sleep(2.0)  # the practice windows open
            pid = session.tobix.pid
            main_before, all_before = slices(pid, str(pid)), slices(pid)
            cpu_before, start = window.cpu_seconds(pid), time.monotonic()
            time.sleep(seconds)
            elapsed = time.monotonic() - start
            main_wakeups = slices(pid, str(pid)) - main_before
            all_wakeups = slices(pid) - all_before
            cpu = window.cpu_seconds(pid) - cpu_before
            changes = elapsed / BLINK_CHANGE_S
            return main_wakeups / changes, all_wakeups / changes, 100 * cpu / elapsed
        finally:
            session.stop()


def leaving(program):
    with tempfile.TemporaryDirectory() as workdir:
        session = window.Session(program, workdir)
        try:
            session.start_xvfb()
            session.start_program()
            time.sleep(1.5)
            start = time.perf_counter()
            session.xdotool("key", "--clearmodifiers", "Escape")
            session.tobix.wait(timeout=10)
            return (time.perf_counter() - start) * 1000
        finally:
            session.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(HERE, "..", "build", "tobix"))
    parser.add_argument("--before", help="an older tobix to measure in the same run")
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--leavings", type=int, default=5)
    parser.add_argument("--markdown", action="store_true")
    args = parser.parse_args()
    programs = {"tobix": os.path.abspath(args.binary)}
    if args.before:
        programs["tobix before"] = os.path.abspath(args.before)
    idle = {name: idle_at_answer_line(path, args.idle_seconds) for name, path in programs.items()}
    leave = {name: [] for name in programs}
    for _ in range(args.leavings):
        for name, path in programs.items():
            leave[name].append(leaving(path))
    names = list(programs)
    rows = [
        ("Wake-ups per blink change at the answer line, main thread (%.0f s)" % args.idle_seconds,
         ["%.2f" % idle[n][0] for n in names], "1"),
        ("Wake-ups per blink change, all threads", ["%.2f" % idle[n][1] for n in names], ""),
        ("Idle CPU at the answer line", ["%.3f %% of a core" % idle[n][2] for n in names], "< 0.3 %"),
        ("Pace, Esc to the end (%d ms of delays; median of %d)" % (LEAVING_MS, args.leavings),
         ["%.0f ms: %.2f×" % (statistics.median(leave[n]), statistics.median(leave[n]) / LEAVING_MS) for n in names],
         "≤ 1.05×"),
    ]
    header = ["Figure"] + names + ["Goal"]
    if args.markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for what, values, goal in rows:
            print("| " + " | ".join([what] + values + [goal]) + " |")
    else:
        print("tobix's window under Xvfb: " + ", ".join("%s %s" % (n, programs[n]) for n in names))
        for what, values, goal in rows:
            print("  %s: %s (goal %s)" % (what, "; ".join("%s %s" % (n, v) for n, v in zip(names, values)), goal))
    return 0


if __name__ == "__main__":
    sys.exit(main())
