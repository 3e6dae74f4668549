#!/usr/bin/env python3
"""What --speak costs in a terminal, side by side with the program without it.

For each way of running (without --speak; with --speak and the engine found
on PATH; with --speak and only espeak-ng), on a pseudo-terminal of 80x25 as
terminal_bench.py runs it:

  * idle CPU and wake-ups (voluntary context switches) over 10 s at the main
    menu, and at the answer line of practice right after a word has been
    said (the engine started, then ended by itself while the program waits);
  * key to the update complete, Down and Up in the main menu;
  * Enter on a right answer to the first byte of the update after it (the
    engine is started in between when speech is on).

The idle CPU comes from /proc/PID/schedstat, the wake-ups from
/proc/PID/status. Only the Python standard library and procfs are used.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_bench as tb  # noqa: E402


def wakeups(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def idle(p, seconds):
    p.settle(quiet=0.5)
    before = wakeups(p.pid)
    cpu = p.idle_cpu(seconds)
    return cpu, (wakeups(p.pid) - before) / seconds


def percentile(values, q):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(q / 100 * (len(values) - 1))))]


def measure(binary, args, path, samples, seconds, english):
    saved = os.environ.get("PATH")
    os.environ["PATH"] = path
    try:
        p = tb.Program(binary, args)
    finally:
        os.environ["PATH"] = saved
    figures = {}
    try:
        p.wait_for(lambda s: tb.menu_item(p.model) == 1, what="the main menu")
        figures["idle_menu"] = idle(p, seconds)
        complete = []
        for i in range(samples):
            p.settle(quiet=tb.QUIET_S)
            sent = p.send(tb.KEYS["Down"] if i % 2 == 0 else tb.KEYS["Up"])
            if p.read(2.0) is None:
                continue
            p.settle(quiet=tb.QUIET_S)
            complete.append((p.chunks[-1][0] - sent) * 1000)
        figures["menu_key"] = complete

        p.send(tb.KEYS["Home"])
        p.wait_for(lambda s: tb.menu_item(p.model) == 1, what="item 1")
        p.send(tb.KEYS["Down"])
        p.wait_for(lambda s: tb.menu_item(p.model) == 2, what="item 2")
        p.send(tb.KEYS["Enter"])
        answers = []
        asked = None
        for _ in range(20):
            asked = p.wait_for(lambda s: (lambda w: w if w not in (None, asked) else None)(tb.find(s, tb.TYPING_QUESTION)),
                               what="a practice question")
            p.settle(quiet=0.3)
            p.send(english[asked].encode())
            p.settle(quiet=0.3)
            sent = p.send(tb.KEYS["Enter"])
            arrived = p.read(2.0)
            if arrived is not None:
                answers.append((arrived - sent) * 1000)
        figures["answer_key"] = answers
        p.wait_for(lambda s: tb.find(s, tb.TYPING_QUESTION) not in (None, asked) and p.model.cursor_shown,
                   what="the next question")
        figures["idle_answer"] = idle(p, seconds)
    finally:
        p.close()
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build", "tobix"))
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--samples", type=int, default=300, help="keys for the latency")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    english = {uk: en for en, uk in tb.word_pairs(binary)}

    # A PATH whose only engine is espeak-ng, when the machine has it.
    espeak_only = None
    espeak = shutil.which("espeak-ng")
    if espeak:
        espeak_only = tempfile.mkdtemp(prefix="tobix-speech-bench-")
        os.symlink(espeak, os.path.join(espeak_only, "espeak-ng"))
    path = os.environ.get("PATH", "")
    runs = [("without --speak", [], path), ("--speak, PATH as it is", ["--speak"], path)]
    if espeak_only:
        runs.append(("--speak, espeak-ng alone", ["--speak"], espeak_only))
    try:
        results = [(name, measure(binary, a, p, args.samples, args.idle_seconds, english)) for name, a, p in runs]
    finally:
        if espeak_only:
            shutil.rmtree(espeak_only, ignore_errors=True)

    print("| Figure | " + " | ".join(name for name, _ in results) + " |")
    print("|---" * (len(results) + 1) + "|")

    def row(label, cell):
        print("| %s | %s |" % (label, " | ".join(cell(f) for _, f in results)))

    row("Idle CPU over %g s, main menu" % args.idle_seconds,
        lambda f: "%.3f %%, %.1f wake-ups/s" % (f["idle_menu"][0] * 100, f["idle_menu"][1]))
    row("Idle CPU over %g s, answer line after a word said" % args.idle_seconds,
        lambda f: "%.3f %%, %.1f wake-ups/s" % (f["idle_answer"][0] * 100, f["idle_answer"][1]))
    row("Key to the update complete, main menu (%d keys)" % args.samples,
        lambda f: "p50 %.2f ms, p99 %.2f ms" % (statistics.median(f["menu_key"]), percentile(f["menu_key"], 99)))
    row("Enter on a right answer to the first byte after it (20 answers)",
        lambda f: "p50 %.2f ms, max %.2f ms" % (statistics.median(f["answer_key"]), max(f["answer_key"])))


if __name__ == "__main__":
    main()
