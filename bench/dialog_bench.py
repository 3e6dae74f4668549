#!/usr/bin/env python3
"""tobix's main menu against dialog(1)'s and whiptail(1)'s, side by side in one run.

Every program runs on the slave side of the same kind of pseudo-terminal,
80x25 with TERM=xterm-256color and a UTF-8 locale; dialog and whiptail show
`--menu` of the five items of tobix's main menu (their texts, read from
src/shell/main_program.cpp) under the same title. The starts and the key
presses go round the programs in turn, so that all of them meet the same
machine; the figures are medians.

  * start-up, from the spawn (posix_spawn, so that no fork of the bench
    counts) to the first paint (the end of the first burst of output, bytes
    closer than 10 ms) and to the complete screen (the last output before
    0.3 s of quiet). tobix's main menu opens with its windows' animations
    (25 ms a step), which dialog and whiptail do not have: their screen is
    complete at its first paint;
  * peak memory (VmHWM) once each shows its menu and waits;
  * the bytes written up to the complete screen, at 80x25 and at 300x100
    (the screen centred in the larger terminal);
  * a full repaint at 300x100: the bytes written after the terminal grows
    from 300x99 to 300x100 under the waiting program, which paints its
    whole screen again (dialog waits for the resizes to stop before it
    does);
  * one highlight move (Down and Up in turn), sent the way the program asked
    for cursor keys: ESC O B when it sent smkx (application mode), ESC [ B
    otherwise. The latency runs from just before the write to the end of
    the update; the CPU time (/proc/PID/schedstat), the wake-ups (the times
    the program was put on a CPU, schedstat's third field) and the bytes
    are counted over 1.2 s from the write, so that whatever a program does
    after the key in its own time counts too.

With --before PATH a second tobix (an older build) runs in the same rounds,
and with --also NAME=PATH any other build (a static C++ runtime, say).
The goals: tobix's start-up to the first paint at most 1.1 times dialog's,
its peak memory at most 1.5 times dialog's, its CPU and bytes per move at
most the least of dialog's and whiptail's, its full repaint at 300x100 at
most dialog's. The exit status is 1 when a goal
is missed.

Usage: dialog_bench.py [PATH-TO-TOBIX] [--before PATH] [--also NAME=PATH] [--starts N] [--moves N] [--markdown]
"""

import argparse
import curses
import fcntl
import os
import re
import shutil
import statistics
import struct
import sys
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import terminal_bench  # noqa: E402  (the same terminal set-up and reading)
from terminal_bench import Model, TERM  # noqa: E402

SOURCE = os.path.join(HERE, "..", "src", "shell", "main_program.cpp")
STARTUP_RATIO_GOAL = 1.1
MEMORY_RATIO_GOAL = 1.5
MOVE_WINDOW_S = 1.2
BURST_GAP_S = 0.01
LARGE = (100, 300)  # lines, columns
REPAINT_WAIT_S = 1.5  # from a resize: dialog waits for the resizes to stop

curses.setupterm(TERM)
SMKX = curses.tigetstr("smkx")
CURSOR_KEYS = {
    # (application mode, normal mode)
    "Down": (curses.tigetstr("kcud1"), b"\x1b[B"),
    "Up": (curses.tigetstr("kcuu1"), b"\x1b[A"),
}


def menu_texts():
    """The main menu's title and items, as the program's source spells them."""
    source = open(SOURCE, encoding="utf-8").read()
    title = re.search(r'kMenuTitle = "([^"]*)"_cp', source).group(1).strip()
    block = re.search(r"kMenuItems = \{(.*?)\};", source, re.S).group(1)
    items = [text.strip() for text in re.findall(r'"([^"]*)"_cp', block)]
    if len(items) != 5:
        raise SystemExit("bench: expected the main menu's five items in %s, found %d" % (SOURCE, len(items)))
    return title, items


class Program(terminal_bench.Program):
    """terminal_bench's program, started with posix_spawn rather than a fork
    of this Python process: the fork's cost, a few milliseconds that vary
    with the bench's own size, would otherwise count in every start."""

    def __init__(self, binary, args=(), lines=25, columns=80):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))
        slave_path = os.ttyname(slave)
        env = dict(os.environ, TERM=TERM, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        # A session of its own, then the terminal opened by name: it becomes
        # the controlling terminal, as a terminal emulator's child has it.
        actions = [(os.POSIX_SPAWN_CLOSE, 0), (os.POSIX_SPAWN_OPEN, 0, slave_path, os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
        self.start = time.perf_counter()
        self.pid = os.posix_spawn(binary, [binary] + list(args), env, file_actions=actions, setsid=True)
        os.close(slave)
        self.fd = master
        self.model = Model(lines, columns)
        self.alive = True
        self.chunks = []
        self.frames = []
        self.written = bytearray()

    def read(self, timeout):
        arrived = super().read(timeout)
        if arrived is not None:
            self.written += self.chunks[-1][1]
        return arrived

    def schedstat(self):
        """CPU seconds and the times the program was put on a CPU."""
        with open("/proc/%d/schedstat" % self.pid) as f:
            fields = f.read().split()
        return int(fields[0]) / 1e9, int(fields[2])

    def application_keys(self):
        return SMKX is not None and SMKX in self.written


def start_up(command, lines=25, columns=80):
    """Start-up to the first paint and to the complete screen (ms), the
    peak memory (kB) once the program shows its screen and waits, and the
    bytes written to the complete screen."""
    p = Program(command[0], command[1:], lines=lines, columns=columns)
    try:
        while p.alive and p.read(2.0) is None:
            pass
        while p.alive and p.read(BURST_GAP_S) is not None:
            pass
        if not p.chunks:
            raise SystemExit("bench: %s wrote nothing" % command[0])
        first = (p.chunks[-1][0] - p.start) * 1000
        p.settle(quiet=0.3)
        if not p.alive:
            raise SystemExit("bench: %s ended before it could be measured" % command[0])
        complete = (p.chunks[-1][0] - p.start) * 1000
        return first, complete, p.peak_memory_kb(), len(p.written)
    finally:
        p.close()


def full_repaint(command):
    """The bytes the program writes when its terminal grows from one line
    short of LARGE to LARGE while it waits at its screen."""
    p = Program(command[0], command[1:], lines=LARGE[0] - 1, columns=LARGE[1])
    try:
        p.settle(quiet=0.5)
        p.chunks = []
        fcntl.ioctl(p.fd, termios.TIOCSWINSZ, struct.pack("HHHH", LARGE[0], LARGE[1], 0, 0))
        end = time.perf_counter() + REPAINT_WAIT_S
        while p.alive and time.perf_counter() < end:
            p.read(end - time.perf_counter())
        p.settle(quiet=0.3)
        if not p.alive:
            raise SystemExit("bench: %s ended at a resize" % command[0])
        return sum(len(data) for _, data in p.chunks)
    finally:
        p.close()


def highlight_move(p, key):
    """One key: latency to the end of its update (ms), CPU (ms), wake-ups
    and bytes over MOVE_WINDOW_S from the write."""
    p.settle(quiet=0.1)
    p.chunks = []
    sequence = CURSOR_KEYS[key][0 if p.application_keys() else 1]
    cpu, slices = p.schedstat()
    sent = time.perf_counter()
    os.write(p.fd, sequence)
    while p.alive and p.read(1.0) is None and time.perf_counter() - sent < 2.0:
        pass
    while p.alive and p.read(BURST_GAP_S) is not None:
        pass
    latency = (p.chunks[-1][0] - sent) * 1000 if p.chunks else float("nan")
    end = sent + MOVE_WINDOW_S
    while p.alive and time.perf_counter() < end:
        p.read(end - time.perf_counter())
    cpu_after, slices_after = p.schedstat()
    sent_bytes = sum(len(d) for _, d in p.chunks)
    return latency, (cpu_after - cpu) * 1000, slices_after - slices, sent_bytes



def tobix_builds(binary, before=None, also=()):
    """The tobix builds to measure in the same rounds, by name: the build,
    the one before it, and any NAME=PATH more."""
    programs = {"tobix": [os.path.abspath(binary)]}
    if before:
        programs["tobix before"] = [os.path.abspath(before)]
    for extra in also:
        name, _, path = extra.partition("=")
        programs[name] = [os.path.abspath(path)]
    return programs

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(HERE, "..", "build", "tobix"))
    parser.add_argument("--before", help="an older tobix to measure in the same rounds")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH",
                        help="another tobix build to measure in the same rounds (repeatable)")
    parser.add_argument("--starts", type=int, default=30, help="starts of each program")
    parser.add_argument("--moves", type=int, default=30, help="highlight moves of each program")
    parser.add_argument("--markdown", action="store_true", help="the table in Markdown")
    args = parser.parse_args()
    title, items = menu_texts()
    programs = tobix_builds(args.binary, args.before, args.also)
    for name in ("dialog", "whiptail"):
        path = shutil.which(name)
        if not path:
            raise SystemExit("bench: %s is not installed (Debian: %s)" % (name, name))
        command = [path, "--title", title, "--menu", "", "15", "70", "5"]
        for number, text in enumerate(items, 1):
            command += [str(number), text]
        programs[name] = command
    names = list(programs)

    starts = {name: [] for name in names}
    for _ in range(args.starts):
        for name in names:
            starts[name].append(start_up(programs[name]))
        time.sleep(0.05)
    large = {name: [] for name in names}  # the whole screen in a large terminal
    repaint = {name: [] for name in names}
    for _ in range(3):
        for name in names:
            large[name].append(start_up(programs[name], LARGE[0], LARGE[1])[3])
            repaint[name].append(full_repaint(programs[name]))

    running = {name: Program(programs[name][0], programs[name][1:]) for name in names}
    moves = {name: [] for name in names}
    try:
        for p in running.values():
            p.settle(quiet=0.5)
        for i in range(args.moves):
            for name in names:
                moves[name].append(highlight_move(running[name], "Down" if i % 2 == 0 else "Up"))
        modes = {name: "ESC O B" if running[name].application_keys() else "ESC [ B" for name in names}
    finally:
        for p in running.values():
            p.close()

    def median(values):
        return statistics.median(values)

    fig = {}
    for name in names:
        fig[name] = {
            "first": median([s[0] for s in starts[name]]),
            "first_max": max(s[0] for s in starts[name]),
            "complete": median([s[1] for s in starts[name]]),
            "memory": max(s[2] for s in starts[name]) / 1024,
            "latency": median([m[0] for m in moves[name]]),
            "latency_max": max(m[0] for m in moves[name]),
            "cpu": median([m[1] for m in moves[name]]),
            "wakeups": statistics.mean(m[2] for m in moves[name]),
            "bytes": median([m[3] for m in moves[name]]),
            "screen": median([s[3] for s in starts[name]]),
            "large": median(large[name]),
            "repaint": median(repaint[name]),
        }
    t, d, w = fig["tobix"], fig["dialog"], fig["whiptail"]
    goals = {
        "first": (t["first"] <= STARTUP_RATIO_GOAL * d["first"], "≤ %.1f× dialog's" % STARTUP_RATIO_GOAL),
        "memory": (t["memory"] <= MEMORY_RATIO_GOAL * d["memory"], "≤ %.1f× dialog's" % MEMORY_RATIO_GOAL),
        "cpu": (t["cpu"] <= min(d["cpu"], w["cpu"]), "≤ the least of dialog's and whiptail's"),
        "bytes": (t["bytes"] <= min(d["bytes"], w["bytes"]), "≤ the least of dialog's and whiptail's"),
        "large": (t["large"] <= 1.25 * t["screen"], "≤ 1.25× the same at 80x25"),
        "repaint": (t["repaint"] <= d["repaint"], "≤ dialog's"),
    }
    rows = [
        ("Start-up to the first paint (median of %d starts; max)" % args.starts,
         lambda f: "%.1f ms (max %.1f)" % (f["first"], f["first_max"]), "first"),
        ("Start-up to the complete main menu (median)",
         lambda f: "%.1f ms" % f["complete"], None),
        ("Peak memory (VmHWM)", lambda f: "%.1f MB" % f["memory"], "memory"),
        ("Bytes to the complete screen at 80x25 (median)", lambda f: "%d B" % f["screen"], None),
        ("Bytes to the complete screen at %dx%d (median of 3)" % (LARGE[1], LARGE[0]),
         lambda f: "%d B: %.2f× 80x25" % (f["large"], f["large"] / f["screen"]), "large"),
        ("Bytes of a full repaint at %dx%d, after a resize (median of 3)" % (LARGE[1], LARGE[0]),
         lambda f: "%d B" % f["repaint"], "repaint"),
        ("Key to the update complete (median of %d moves; max)" % args.moves,
         lambda f: "%.2f ms (max %.2f)" % (f["latency"], f["latency_max"]), None),
        ("CPU per highlight move (median, %.1f s from the key)" % MOVE_WINDOW_S,
         lambda f: "%.3f ms" % f["cpu"], "cpu"),
        ("Wake-ups per highlight move (mean)", lambda f: "%.1f" % f["wakeups"], None),
        ("Bytes per highlight move (median)", lambda f: "%d B" % f["bytes"], "bytes"),
        ("Cursor keys sent", lambda f: None, None),
    ]
    header = ["Figure"] + names + ["Goal for tobix"]
    table = []
    for what, cell, goal in rows:
        if what == "Cursor keys sent":
            values = [modes[name] for name in names]
        else:
            values = [cell(fig[name]) for name in names]
        if goal:
            ok, text = goals[goal]
            goal_text = "%s: %s" % (text, "met" if ok else "missed")
        else:
            goal_text = ""
        table.append([what] + values + [goal_text])
    note = ("dialog's and whiptail's screens are complete at their first paint; tobix's main menu "
            "opens with its title and menu windows' animations (25 ms a step)")
    if args.markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for row in table:
            print("| " + " | ".join(row) + " |")
        print("\n%s%s." % (note[0].upper(), note[1:]))
    else:
        print("tobix against dialog and whiptail, 80x25 pseudo-terminal, TERM=%s" % TERM)
        for name in names:
            print("  %s: %s" % (name, programs[name][0]))
        widths = [max(len(r[i]) for r in [header] + table) for i in range(len(header))]
        for row in [header] + table:
            print("  " + "  ".join(c.ljust(widths[i]) for i, c in enumerate(row)))
        print("  (%s)" % note)
    return 0 if all(ok for ok, _ in goals.values()) else 1


if __name__ == "__main__":
    sys.exit(main())
