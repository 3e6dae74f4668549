#!/usr/bin/env python3
"""Instructions per highlight move, counted by callgrind: a figure that the
machine's load does not move, for tobix beside dialog and whiptail.

Each program runs under `valgrind --tool=callgrind` in the pseudo-terminal of
dialog_bench.py (80x25, TERM=xterm-256color), shows its menu, takes N
highlight moves (Down and Up in turn, the cursor keys it asked for, 1.2 s
apart, so that what it does after a key in its own time counts too) and is
left with Esc; the same again with no moves. The instructions per move are
the difference of the two totals over N.

Usage: callgrind_moves.py [PATH-TO-TOBIX] [--before PATH] [--also NAME=PATH] [--moves N]
"""

import argparse
import os
import re
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dialog_bench  # noqa: E402


def instructions(command, moves, workdir):
    out = os.path.join(workdir, "callgrind.out")
    valgrind = shutil.which("valgrind")
    p = dialog_bench.Program(valgrind, ["--tool=callgrind", "--callgrind-out-file=" + out] + command)
    try:
        while p.alive and p.read(30.0) is None:
            pass
        p.settle(quiet=2.0, limit=60)  # the opening animations, slowed down
        for i in range(moves):
            key = "Down" if i % 2 == 0 else "Up"
            os.write(p.fd, dialog_bench.CURSOR_KEYS[key][0 if p.application_keys() else 1])
            end = time.perf_counter() + dialog_bench.MOVE_WINDOW_S
            while p.alive and time.perf_counter() < end:
                p.read(end - time.perf_counter())
        os.write(p.fd, b"\x1b")
        end = time.perf_counter() + 30
        while p.alive and time.perf_counter() < end:
            p.read(1.0)
    finally:
        p.close()
    text = open(out).read()
    total = re.search(r"^(?:summary|totals): (\d+)", text, re.M)
    os.remove(out)
    return int(total.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(HERE, "..", "build", "tobix"))
    parser.add_argument("--before")
    parser.add_argument("--also", action="append", default=[], metavar="NAME=PATH")
    parser.add_argument("--moves", type=int, default=20)
    args = parser.parse_args()
    title, items = dialog_bench.menu_texts()
    programs = dialog_bench.tobix_builds(args.binary, args.before, args.also)
    for name in ("dialog", "whiptail"):
        command = [shutil.which(name), "--title", title, "--menu", "", "15", "70", "5"]
        for number, text in enumerate(items, 1):
            command += [str(number), text]
        programs[name] = command
    print("| Program | Instructions per highlight move (callgrind, %d moves) |" % args.moves)
    print("|---|---|")
    with tempfile.TemporaryDirectory() as workdir:
        for name, command in programs.items():
            with_moves = instructions(command, args.moves, workdir)
            without = instructions(command, 0, workdir)
            print("| %s | %d |" % (name, (with_moves - without) // args.moves), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
