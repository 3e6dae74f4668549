#!/usr/bin/env python3
"""The window host's figures under Xvfb (SDL's x11 driver), one or two builds side by side.

For each build (the one given, and with --before an older one, in turn):

  * wake-ups while idle at practice's answer line, where only the cursor
    blinks (a change every 267 ms): the times the program's main thread was
    put on a CPU (/proc/PID/task/PID/schedstat) over 10 s, and those of all
    its threads, against the blink changes in that time; its CPU, too;
  * pace of the animations, seen from the X server's side: the program
    talks to Xvfb through a proxy (tests/e2e/x_proxy.py) that notes the
    time each key press event is handed to the program and each image
    request (PutImage, MIT-SHM's ShmPutImage) comes from it. A frame begins
    with an image request that the program sent after a pause of at least
    FRAME_GAP_MS (as the first bytes after it), or whose rectangle does not
    come after the last one's (a frame's go top to bottom, left to right),
    and holds the image requests up to the next. From the main
    menu: Enter on item 1 (the menu window's closing, 17 steps of 3 ms, and
    the word list's opening, 6 of 25 ms), Esc (the word list's closing, 10
    of 3 ms, and the menu window's opening, 11 of 25 ms), Esc again (the
    way out: the menu window's closing, 400 ms, the title window's closing,
    10 of 3 ms, and its last frame; then 500 ms until the window is taken
    down). An animation's pace runs from the frame of its first step to
    the first frame after its last delay; "Esc to the last frame" from the
    key press event to the way out's last frame, "Esc to the window's end"
    to the program's first request to take its window down. A run whose
    frames do not fall into the expected steps (an expose's redraw among
    them, two frames run together, or a step shown more than half a step
    late, so that the filter can leave out a slow run) is left out, and the
    table says how many runs were used; "Esc to the window's end" needs no
    frames and counts every run. The program's CPU (and the X server's) runs from
    Enter on item 1 to the program's end.

The X server, the program's start and the key presses are those of the
window's end-to-end test (tests/e2e/test_window_host.py).

Usage: window_bench.py [PATH-TO-TOBIX] [--before PATH] [--idle-seconds S] [--runs N] [--markdown]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import test_window_host as window  # noqa: E402
import x_proxy  # noqa: E402
from terminal_bench import closing_steps, opening_steps  # noqa: E402

BLINK_CHANGE_S = 0.267
FRAME_GAP_MS = 1.0
SETTLE_S = 1.5

MENU_CLOSING = closing_steps(72, 12)   # the main menu window, 3 ms each
TITLE_CLOSING = closing_steps(42, 4)   # the title window
LIST_CLOSING = closing_steps(43, 12)   # the word list
LIST_OPENING = opening_steps(36, 10)   # 25 ms each
MENU_OPENING = opening_steps(63, 10)
TO_LAST_FRAME_MS = MENU_CLOSING * 3 + 400 + TITLE_CLOSING * 3
LEAVING_MS = TO_LAST_FRAME_MS + 500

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


def process_cpu_seconds(pid):
    """Time on a CPU so far of all the program's threads (as the resource
    usage it ends with counts them)."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total / 1e9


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


class Timeline:
    """What passed between the program and the X server, with times."""

    def __init__(self, shm_opcode):
        self.shm_opcode = shm_opcode
        self.lock = threading.Lock()
        self.images = []  # (time, request kind, pixels, whether it begins a frame)
        self.last_at = None  # where the last image request put its rectangle (y, x)
        self.keys = []    # key press events handed to the program
        self.downs = []   # the program's requests to take a window down, its connection's close

    def on_request(self, when, request):
        kind = None
        if request.code == x_proxy.PUT_IMAGE:
            kind, width, height = "PutImage", request.field("H", 12), request.field("H", 14)
            at = (request.field("h", 18), request.field("h", 16))
        elif request.code == self.shm_opcode and request.minor == 3:
            kind, width, height = "ShmPutImage", request.field("H", 20), request.field("H", 22)
            at = (request.field("h", 26), request.field("h", 24))
        elif request.code in (x_proxy.UNMAP_WINDOW, x_proxy.DESTROY_WINDOW):
            with self.lock:
                self.downs.append(when)
        if kind:
            with self.lock:
                # A frame's rectangles go top to bottom, left to right: one
                # that does not come after the last begins the next frame
                # (sent at once when the last frame took its step's time).
                follows = self.last_at is not None and at > self.last_at
                pause = request.quiet is None or request.quiet * 1000 >= FRAME_GAP_MS or not follows
                self.last_at = at
                self.images.append((when, kind, (width or 0) * (height or 0), pause))
        return 0

    def on_event(self, when, event):
        if event.code & 0x7F == x_proxy.KEY_PRESS:
            with self.lock:
                self.keys.append(when)

    def on_close(self, when, _connection):
        with self.lock:
            self.downs.append(when)

    def now(self):
        return time.perf_counter()

    def key_after(self, since):
        with self.lock:
            return next((t for t in self.keys if t >= since), None)

    def frames_after(self, since, pixels=None):
        """Frame times from `since` on: an image request the program sent
        after a pause of FRAME_GAP_MS or more begins a frame, which holds
        it and the image requests after it until the next such. The window
        pixels each frame sent are appended to `pixels` when given."""
        frames = []
        with self.lock:
            images = [(t, n, pause) for t, _, n, pause in self.images if t >= since]
        for t, n, pause in images:
            if not frames or pause:
                frames.append(t)
                if pixels is not None:
                    pixels.append(0)
            if pixels is not None:
                pixels[-1] += n
        return frames

    def kinds(self):
        with self.lock:
            return sorted({k for _, k, _, _ in self.images})


def paced(frames, first, steps, step_ms):
    """Whether frames[first:] starts with an animation of `steps` steps of
    step_ms: the steps' frames and the first after them, each gap more
    than a quarter of a step (a frame seen in two has a gap of next to
    nothing; a step shown late is followed by a short one) and less than a
    step and a half and 2 ms (two frames seen as one make a gap of two)."""
    if len(frames) <= first + steps:
        return False
    gaps = [(frames[i + 1] - frames[i]) * 1000 for i in range(first, first + steps)]
    return all(step_ms * 0.25 < gap < step_ms * 1.5 + 2 for gap in gaps)


def animations(program):
    """One session's paces (ms), by figure; None where its frames were not
    the expected ones."""
    with tempfile.TemporaryDirectory() as workdir:
        session = window.Session(program, workdir)
        proxy = None
        try:
            session.start_xvfb()
            # The pointer away from where the window opens: no motion, no
            # text pointer among the frames.
            session.xdotool("mousemove", "0", "0")
            timeline = Timeline(x_proxy.extension_opcode(session.display, "MIT-SHM"))
            proxy = x_proxy.XProxy(session.display, on_request=timeline.on_request, on_event=timeline.on_event,
                                   on_close=timeline.on_close)
            real_display = session.display
            session.display = proxy.display
            session.tobix = subprocess.Popen([program, "--display=window"], cwd=workdir, env=session.env(),
                                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL, start_new_session=True)
            session.display = real_display
            time.sleep(SETTLE_S)  # the opening animations
            out = {}

            pid = session.tobix.pid
            cpu_before, server_before = process_cpu_seconds(pid), window.cpu_seconds(session.xvfb.pid)
            mark = timeline.now()
            session.xdotool("key", "--clearmodifiers", "Return")  # item 1: the word list
            time.sleep(SETTLE_S)
            frames = timeline.frames_after(mark)
            if paced(frames, 0, MENU_CLOSING, 3) and paced(frames, MENU_CLOSING, LIST_OPENING, 25):
                out["menu closing"] = (frames[MENU_CLOSING] - frames[0]) * 1000
                out["list opening"] = (frames[MENU_CLOSING + LIST_OPENING] - frames[MENU_CLOSING]) * 1000

            mark = timeline.now()
            session.xdotool("key", "--clearmodifiers", "Escape")  # back to the main menu
            time.sleep(SETTLE_S)
            frames = timeline.frames_after(mark)
            if paced(frames, 0, LIST_CLOSING, 3) and paced(frames, LIST_CLOSING, MENU_OPENING, 25):
                out["list closing"] = (frames[LIST_CLOSING] - frames[0]) * 1000
                out["menu opening"] = (frames[LIST_CLOSING + MENU_OPENING] - frames[LIST_CLOSING]) * 1000

            mark = timeline.now()
            session.xdotool("key", "--clearmodifiers", "Escape")  # the way out
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                ended, status, usage = os.wait4(pid, os.WNOHANG)
                if ended:
                    session.tobix.returncode = os.waitstatus_to_exitcode(status)
                    out["cpu"] = (usage.ru_utime + usage.ru_stime - cpu_before) * 1000
                    out["server cpu"] = (window.cpu_seconds(session.xvfb.pid) - server_before) * 1000
                    break
                time.sleep(0.01)
            time.sleep(0.1)
            key = timeline.key_after(mark)
            frames = timeline.frames_after(mark)
            last = MENU_CLOSING + 1 + TITLE_CLOSING
            with timeline.lock:
                down = next((t for t in timeline.downs if t >= mark), None)
            if (key is not None and down is not None and len(frames) == last + 1 and
                    paced(frames, 0, MENU_CLOSING, 3) and paced(frames, MENU_CLOSING + 1, TITLE_CLOSING, 3)):
                out["title closing"] = (frames[last] - frames[MENU_CLOSING + 1]) * 1000
                out["menu closing 2"] = (frames[MENU_CLOSING] - frames[0]) * 1000
                out["key to first frame"] = (frames[0] - key) * 1000
                out["to last frame"] = (frames[last] - key) * 1000
            # The window's end needs no frames told apart: every run counts.
            if key is not None and down is not None:
                out["to the end"] = (down - key) * 1000
            out["kinds"] = timeline.kinds()
            return out
        finally:
            session.stop()
            if proxy:
                proxy.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(HERE, "..", "build", "tobix"))
    parser.add_argument("--before", help="an older tobix to measure in the same run")
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--runs", type=int, default=5, help="sessions of animations for each build")
    parser.add_argument("--markdown", action="store_true")
    args = parser.parse_args()
    programs = {"tobix": os.path.abspath(args.binary)}
    if args.before:
        programs["tobix before"] = os.path.abspath(args.before)
    idle = {name: idle_at_answer_line(path, args.idle_seconds) for name, path in programs.items()}
    runs = {name: [] for name in programs}
    for _ in range(args.runs):
        for name, path in programs.items():
            runs[name].append(animations(path))
    names = list(programs)

    def pace(name, keys, delays_ms):
        times = [run[key] for run in runs[name] for key in keys if key in run]
        if not times:
            return "n/a (frames not told apart)"
        wall = statistics.median(times)
        return "%.1f ms: %.3f× (%d of %d)" % (wall, wall / delays_ms, len(times), len(runs[name]) * len(keys))

    def latency(name):
        times = [run["key to first frame"] for run in runs[name] if "key to first frame" in run]
        return "%.2f ms" % statistics.median(times) if times else "n/a"

    animation_rows = [
        ("main menu window closing", ["menu closing", "menu closing 2"], "%d × 3 ms" % MENU_CLOSING, MENU_CLOSING * 3),
        ("title window closing", ["title closing"], "%d × 3 ms" % TITLE_CLOSING, TITLE_CLOSING * 3),
        ("word list closing", ["list closing"], "%d × 3 ms" % LIST_CLOSING, LIST_CLOSING * 3),
        ("word list opening", ["list opening"], "%d × 25 ms" % LIST_OPENING, LIST_OPENING * 25),
        ("main menu window opening", ["menu opening"], "%d × 25 ms" % MENU_OPENING, MENU_OPENING * 25),
        ("Esc to the last frame", ["to last frame"], "%d ms of delays" % TO_LAST_FRAME_MS, TO_LAST_FRAME_MS),
        ("Esc to the window's end", ["to the end"], "%d ms of delays" % LEAVING_MS, LEAVING_MS),
    ]
    rows = [
        ("Wake-ups per blink change at the answer line, main thread (%.0f s)" % args.idle_seconds,
         ["%.2f" % idle[n][0] for n in names], "1"),
        ("Wake-ups per blink change, all threads", ["%.2f" % idle[n][1] for n in names], ""),
        ("Idle CPU at the answer line", ["%.3f %% of a core" % idle[n][2] for n in names], "< 0.3 %"),
    ]
    for what, keys, delays, delays_ms in animation_rows:
        rows.append(("Pace, %s (%s; median, runs used)" % (what, delays), [pace(n, keys, delays_ms) for n in names],
                     "≤ 1.05×"))
    rows.append(("Esc's key press event to the first frame (median)", [latency(n) for n in names], ""))

    def cpu(name, key):
        times = [run[key] for run in runs[name] if key in run]
        return "%.1f ms" % statistics.median(times) if times else "n/a"

    rows.append(("CPU from Enter on item 1 to the end (the animations above; median)",
                 [cpu(n, "cpu") for n in names], ""))
    rows.append(("The X server's CPU over the same", [cpu(n, "server cpu") for n in names], ""))
    rows.append(("Image requests", [", ".join(sorted({k for run in runs[n] for k in run["kinds"]})) for n in names],
                 ""))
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
