#!/usr/bin/env python3
"""tobix's main menu against dialog(1)'s, measured side by side in one run.

Both run on the slave side of the same kind of pseudo-terminal, 80x25 with
TERM=xterm-256color and a UTF-8 locale (terminal_bench.Program); dialog
shows `dialog --menu` of the five items of tobix's main menu (their texts,
read from src/shell/main_program.cpp), under the same title. The starts
alternate between the two programs, so that both meet the same machine.

  * start-up to the first paint: from the fork to the end of the first burst
    of output (bytes closer than 10 ms belong to it: tobix's title window
    then pauses 25 ms for its opening, dialog waits for a key);
  * peak memory (VmHWM) once each shows its menu and waits.

The goals: tobix's start-up at most dialog's (medians), its peak memory at
most 1.5 times dialog's. The exit status is 1 when a goal is missed.

Usage: dialog_bench.py [PATH-TO-TOBIX] [--starts N] [--markdown]
"""

import argparse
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
MEMORY_RATIO_GOAL = 1.5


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


def first_paint(command):
    """Start-up to the end of the first burst (ms), and the peak memory (kB)
    once the program has shown its screen and waits."""
    p = Program(command[0], command[1:])
    try:
        while p.alive and p.read(2.0) is None:
            pass
        while p.alive and p.read(0.01) is not None:
            pass
        if not p.chunks:
            raise SystemExit("bench: %s wrote nothing" % command[0])
        startup = (p.chunks[-1][0] - p.start) * 1000
        p.settle(quiet=0.3)  # tobix's title window finishes opening
        if not p.alive:
            raise SystemExit("bench: %s ended before it could be measured" % command[0])
        return startup, p.peak_memory_kb()
    finally:
        p.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(HERE, "..", "build", "tobix"))
    parser.add_argument("--starts", type=int, default=30, help="starts of each program")
    parser.add_argument("--markdown", action="store_true", help="the rows for the README's table")
    args = parser.parse_args()
    dialog = shutil.which("dialog")
    if not dialog:
        raise SystemExit("bench: dialog is not installed (Debian: dialog)")
    title, items = menu_texts()
    dialog_command = [dialog, "--title", title, "--menu", "", "15", "70", "5"]
    for number, text in enumerate(items, 1):
        dialog_command += [str(number), text]
    tobix_command = [os.path.abspath(args.binary)]

    runs = {"tobix": [], "dialog": []}
    for _ in range(args.starts):
        runs["tobix"].append(first_paint(tobix_command))
        runs["dialog"].append(first_paint(dialog_command))
        time.sleep(0.05)

    def summary(name):
        startups = [s for s, _ in runs[name]]
        memory = max(m for _, m in runs[name])
        return statistics.median(startups), max(startups), memory

    tobix, other = summary("tobix"), summary("dialog")
    startup_ok = tobix[0] <= other[0]
    memory_ok = tobix[2] <= MEMORY_RATIO_GOAL * other[2]
    rows = [
        ("Start-up to the first paint, beside `dialog --menu` (%d starts each)" % args.starts,
         "median %.1f ms, max %.1f ms; dialog median %.1f ms, max %.1f ms: %.2f×"
         % (tobix[0], tobix[1], other[0], other[1], tobix[0] / other[0]), "≤ dialog's"),
        ("Peak memory (VmHWM), beside `dialog --menu`",
         "%.1f MB; dialog %.1f MB: %.2f×" % (tobix[2] / 1024, other[2] / 1024, tobix[2] / other[2]),
         "≤ 1.5× dialog's"),
    ]
    if args.markdown:
        for what, measured, goal in rows:
            print("| %s | %s | %s |" % (what, measured, goal))
    else:
        print("tobix against dialog: %s and %s, 80x25 pseudo-terminal, TERM=xterm-256color" %
              (tobix_command[0], dialog))
        for what, measured, goal in rows:
            print("  %s: %s (goal %s)" % (what, measured, goal))
    return 0 if startup_ok and memory_ok else 1


if __name__ == "__main__":
    sys.exit(main())
