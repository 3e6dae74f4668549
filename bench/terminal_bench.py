#!/usr/bin/env python3
"""The terminal host's figures, measured side by side in one run, as one table.

tobix (build/tobix by default) runs on the slave side of a pseudo-terminal of
80x25 with TERM=xterm-256color; everything is measured from the master side:

  * idle CPU (from /proc/PID/schedstat) over 10 s at the main menu, at the
    answer line of practice and at the test's choice menu; the bench reaches
    the choice menu as a learner would, typing the 168 words of the typing
    stage (read off the screen, looked up in the list `tobix /dic` writes);
  * key-to-screen latency, Down and Up in the main menu: from writing the key
    to the first byte of the update, and to the update complete;
  * bytes sent for the first paint, one highlight move, one window opening
    (the about window) and one practice question, against the least that
    could be sent for the cells that changed (see LEAST below);
  * animation pace: the wall time of the main menu window's opening and
    closing and of the test's choice window, against the sum of their delays;
  * start-up to the first paint, and peak memory (VmHWM).

The output is read into a small model of the terminal (enough for what the
host sends: cursor addressing, SGR, clearing, text), which tells the cells
each update changed. An update is one burst of output: bytes closer than
1 ms to the previous ones belong to the same update (the host writes each
update in one write; animation steps are at least 3 ms apart).

LEAST, for one update: the UTF-8 bytes of every changed cell; for each run of
changed cells that does not continue where the last one ended (the next
column, or the next row after the last column), the shortest of a cursor
address (CSI row;col H), a move right (CSI n C) on the same row, or writing
the unchanged cells in between again when they are in the current colours;
for each change of colours or attributes between written cells, one SGR
sequence with only what changed (CSI 38;5;n;48;5;m m, 22 and 27 to end bold
and reverse); at the end the move to where the text cursor is shown, and
showing or hiding it (CSI ?25 h/l) when that changes. The first paint also
needs the modes the host sets (alternate screen, mouse reporting, Meta):
those bytes are counted on both sides. A sum over the updates of an
animation is set against the sum of their LEASTs.

Only the Python standard library and procfs are used.
"""

import argparse
import os
import platform
import pty
import re
import select
import signal
import statistics
import struct
import sys
import fcntl
import termios
import time

TERM = "xterm-256color"
FRAME_GAP_S = 0.001
QUIET_S = 0.03
TYPING_QUESTION = re.compile(r"на англійську мову слово '(.*)'\.")
CHOICE_QUESTION = re.compile(r"Слово '(.*)' перекладається як:")
MENU_TITLE = "Головне меню"
ABOUT_TITLE = " Iнформацiя "
PRACTICE_TITLE = " Практика "


# --- a model of the terminal ------------------------------------------------

class Look:
    __slots__ = ("fg", "bg", "bold", "reverse")

    def __init__(self, fg=None, bg=None, bold=False, reverse=False):
        self.fg, self.bg, self.bold, self.reverse = fg, bg, bold, reverse

    def key(self):
        return (self.fg, self.bg, self.bold, self.reverse)


class Model:
    """What the terminal shows, fed with the program's output."""

    def __init__(self, lines, columns):
        self.lines, self.columns = lines, columns
        self.cells = [[(" ", (None, None, False, False))] * columns for _ in range(lines)]
        self.look = Look()
        self.row = self.column = 0
        self.wrap = False
        self.cursor_shown = True
        self.pending = b""
        self.unknown = set()

    def copy_state(self):
        return ([list(r) for r in self.cells], self.look.key(), (self.row, self.column, self.wrap), self.cursor_shown)

    def text(self):
        return ["".join(c[0] for c in row) for row in self.cells]

    def put(self, ch):
        if self.wrap:
            self.wrap = False
            self.column = 0
            self.row = min(self.lines - 1, self.row + 1)
        self.cells[self.row][self.column] = (ch, self.look.key())
        if self.column == self.columns - 1:
            self.wrap = True
        else:
            self.column += 1

    def sgr(self, parameters):
        values = [int(p) if p else 0 for p in parameters.split(";")] if parameters else [0]
        i = 0
        while i < len(values):
            v = values[i]
            if v == 0:
                self.look = Look()
            elif v == 1:
                self.look.bold = True
            elif v == 22:
                self.look.bold = False
            elif v == 7:
                self.look.reverse = True
            elif v == 27:
                self.look.reverse = False
            elif 30 <= v <= 37:
                self.look.fg = v - 30
            elif 90 <= v <= 97:
                self.look.fg = v - 90 + 8
            elif 40 <= v <= 47:
                self.look.bg = v - 40
            elif 100 <= v <= 107:
                self.look.bg = v - 100 + 8
            elif v == 39:
                self.look.fg = None
            elif v == 49:
                self.look.bg = None
            elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
                if v == 38:
                    self.look.fg = values[i + 2]
                else:
                    self.look.bg = values[i + 2]
                i += 2
            else:
                self.unknown.add("SGR %d" % v)
            i += 1

    def feed(self, data):
        data = self.pending + data
        self.pending = b""
        i, n = 0, len(data)
        while i < n:
            b = data[i]
            if b == 0x1B:
                if i + 1 >= n:
                    self.pending = data[i:]
                    return
                c = data[i + 1]
                if c == ord("["):
                    m = re.compile(rb"\x1b\[([<=>?]?)([0-9;:]*)([ -/]*)([@-~])").match(data, i)
                    if not m:
                        if len(data) - i < 64:
                            self.pending = data[i:]
                            return
                        i += 2
                        continue
                    self.csi(m.group(1).decode(), m.group(2).decode(), m.group(4).decode())
                    i = m.end()
                elif c in (ord("("), ord(")")):
                    if i + 2 >= n:
                        self.pending = data[i:]
                        return
                    i += 3
                elif c == ord("]"):
                    end = data.find(b"\x07", i)
                    st = data.find(b"\x1b\\", i)
                    ends = [e for e in (end + 1 if end >= 0 else -1, st + 2 if st >= 0 else -1) if e > 0]
                    if not ends:
                        self.pending = data[i:]
                        return
                    i = min(ends)
                else:
                    i += 2
                continue
            if b < 0x20:
                if b == 0x0D:
                    self.column, self.wrap = 0, False
                elif b == 0x0A:
                    self.row = min(self.lines - 1, self.row + 1)
                elif b == 0x08:
                    self.column = max(0, self.column - 1)
                i += 1
                continue
            length = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            if i + length > n:
                self.pending = data[i:]
                return
            self.put(data[i:i + length].decode("utf-8", "replace"))
            i += length

    def csi(self, marker, parameters, final):
        p = [int(x) if x else 0 for x in parameters.split(";")] if parameters else []
        if final == "H" and not marker:
            self.row = (p[0] if p and p[0] else 1) - 1
            self.column = (p[1] if len(p) > 1 and p[1] else 1) - 1
            self.wrap = False
        elif final == "C" and not marker:
            self.column = min(self.columns - 1, self.column + (p[0] if p and p[0] else 1))
            self.wrap = False
        elif final == "m" and not marker:
            self.sgr(parameters)
        elif final in "ABDGd" and not marker:
            n = p[0] if p and p[0] else 1
            if final == "A":
                self.row = max(0, self.row - n)
            elif final == "B":
                self.row = min(self.lines - 1, self.row + n)
            elif final == "D":
                self.column = max(0, self.column - n)
            elif final == "G":
                self.column = min(self.columns - 1, n - 1)
            else:
                self.row = min(self.lines - 1, n - 1)
            self.wrap = False
        elif final in "XK" and not marker:
            # Erasing characters, or to the end of the line, in the current background.
            n = (p[0] if p and p[0] else 1) if final == "X" else self.columns - self.column
            if final == "K" and p and p[0]:
                self.unknown.add("CSI %sK" % parameters)
            blank = (" ", (None, self.look.bg, False, False))
            for c in range(self.column, min(self.columns, self.column + n)):
                self.cells[self.row][c] = blank
        elif final == "b" and not marker:
            last = self.cells[self.row][self.column - 1][0] if self.column else " "
            for _ in range(p[0] if p and p[0] else 1):
                self.put(last)
        elif final == "J" and not marker:
            self.cells = [[(" ", self.look.key())] * self.columns for _ in range(self.lines)]
        elif final in "hl" and marker == "?":
            if "25" in parameters.split(";"):
                self.cursor_shown = final == "h"
        elif final in "tsrhl":
            pass  # window title stack, XTSAVE/XTRESTORE, other modes
        elif final in "mu" and marker in "><=":
            pass  # key reporting modes (modifyOtherKeys, the kitty protocol)
        else:
            self.unknown.add("CSI %s%s%s" % (marker, parameters, final))


# --- the least bytes for an update ------------------------------------------

def cup(row, column):
    return len("\x1b[%d;%dH" % (row + 1, column + 1))


def cuf(n):
    return len("\x1b[%dC" % n)


def colour_parameter(colour, background):
    if colour is None:
        return "49" if background else "39"
    if colour < 8:
        return "%d%d" % (4 if background else 3, colour)
    if colour < 16:
        return "%d" % ((100 if background else 90) + colour - 8)
    return "%d;5;%d" % (48 if background else 38, colour)


def sgr_cost(old, new):
    fg, bg, bold, reverse = new
    parts = []
    if old is None:
        parts.append("0")
        old = (None, None, False, False)
    if bold != old[2]:
        parts.append("1" if bold else "22")
    if reverse != old[3]:
        parts.append("7" if reverse else "27")
    if fg != old[0]:
        parts.append(colour_parameter(fg, False))
    if bg != old[1]:
        parts.append(colour_parameter(bg, True))
    return len("\x1b[" + ";".join(parts) + "m") if parts else 0


def least_bytes(before, after):
    """The least bytes that turn the state before into the one after."""
    cells_before, look, (row, column, wrap), shown_before = before
    cells_after, _, (end_row, end_column, _), shown_after = after
    columns = len(cells_after[0])
    total = 0
    cur = (row, column) if not wrap else (row + 1, 0)
    for r, line in enumerate(cells_after):
        for c, cell in enumerate(line):
            if cells_before[r][c] == cell:
                continue
            if cur != (r, c):
                options = [cup(r, c)]
                if cur[0] == r and cur[1] < c:
                    options.append(cuf(c - cur[1]))
                    gap = line[cur[1]:c]
                    if all(g[1] == look for g in gap):
                        options.append(sum(len(g[0].encode()) for g in gap))
                total += min(options)
            if cell[1] != look:
                total += sgr_cost(look, cell[1])
                look = cell[1]
            total += len(cell[0].encode())
            cur = (r, c + 1) if c + 1 < columns else (r + 1, 0)
    if shown_after:
        if cur != (end_row, end_column):
            options = [cup(end_row, end_column)]
            if cur[0] == end_row and cur[1] < end_column:
                options.append(cuf(end_column - cur[1]))
            total += min(options)
        if not shown_before:
            total += len("\x1b[?25h")
    elif shown_before:
        total += len("\x1b[?25l")
    return total


# --- the program on a pseudo-terminal ---------------------------------------

class Program:
    def __init__(self, binary, args=(), lines=25, columns=80):
        self.start = time.perf_counter()
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = TERM
            os.environ["LANG"] = os.environ["LC_ALL"] = "C.UTF-8"
            try:
                os.execv(binary, [binary] + list(args))
            finally:
                os._exit(127)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))
        self.model = Model(lines, columns)
        self.alive = True
        self.chunks = []  # (time, bytes) since the last take_frames
        self.frames = []

    def read(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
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
        self.chunks.append((now, data))
        return now

    def settle(self, quiet=0.3, limit=20.0):
        """Reads until the output pauses for quiet."""
        end = time.perf_counter() + limit
        while self.alive and time.perf_counter() < end:
            if self.read(quiet) is None:
                break

    def take_frames(self):
        """The updates read since the last call, as [start time, bytes, state
        before, state after, end time]; every update is also kept in frames."""
        fresh = []
        for t, data in self.chunks:
            if self.frames and t - self.frames[-1][4] < FRAME_GAP_S:
                frame = self.frames[-1]  # goes on: the same update
                frame[1] += data
                self.model.feed(data)
                frame[3] = self.model.copy_state()
                frame[4] = t
                if not fresh:
                    fresh.append(frame)
                continue
            before = self.model.copy_state()
            self.model.feed(data)
            frame = [t, bytearray(data), before, self.model.copy_state(), t]
            self.frames.append(frame)
            fresh.append(frame)
        self.chunks = []
        return fresh

    def mark(self):
        self.take_frames()
        return len(self.frames)

    def since(self, mark):
        self.take_frames()
        return self.frames[mark:]

    def screen(self):
        self.take_frames()
        return self.model.text()

    def wait_for(self, predicate, limit=20.0, what="the screen"):
        end = time.perf_counter() + limit
        while True:
            value = predicate(self.screen())
            if value:
                return value
            if not self.alive or time.perf_counter() > end:
                raise SystemExit("bench: timed out waiting for %s; the screen:\n%s" % (what, "\n".join(self.screen())))
            self.read(0.05)

    def send(self, data):
        """Writes the bytes; gives the time just before the write, where a
        key's latency starts."""
        sent = time.perf_counter()
        os.write(self.fd, data)
        return sent

    def cpu_seconds(self):
        with open("/proc/%d/schedstat" % self.pid) as f:
            return int(f.read().split()[0]) / 1e9

    def peak_memory_kb(self):
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def idle_cpu(self, seconds):
        self.settle(quiet=0.5)
        cpu, wall = self.cpu_seconds(), time.perf_counter()
        end = wall + seconds
        while time.perf_counter() < end:
            self.read(end - time.perf_counter())
        return (self.cpu_seconds() - cpu) / (time.perf_counter() - wall)

    def close(self):
        if self.alive:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except OSError:
                pass
        os.waitpid(self.pid, 0)
        os.close(self.fd)


# --- what the bench knows of the program ------------------------------------

def word_pairs(binary):
    p = Program(binary, ["/dic"])
    p.settle(quiet=0.5, limit=10)
    out = b"".join(d for _, d in p.chunks)
    p.close()
    return [tuple(line.split("\u2500", 1)) for line in out.decode("utf-8").split("\r\n") if "\u2500" in line]


def find(rows, pattern):
    for row in rows:
        m = pattern.search(row)
        if m:
            return m.group(1)
    return None


def highlighted(model, rows, columns=(25, 42, 60)):
    looks = [tuple(model.cells[r][c][1][1] for c in columns) for r in rows]  # the backgrounds
    for i, look in enumerate(looks):
        if looks.count(look) == 1:
            return i
    return None


KEYS = {"Down": b"\x1b[B", "Up": b"\x1b[A", "Enter": b"\r", "Esc": b"\x1b", "F1": b"\x1bOP", "Home": b"\x1b[H"}


def menu_item(model):
    i = highlighted(model, (12, 14, 16, 18, 20), columns=(10, 40, 60))
    return None if i is None else i + 1


def sum_least(frames):
    return sum(least_bytes(f[2], f[3]) for f in frames)


def sum_sent(frames):
    return sum(len(f[1]) for f in frames)


def opening_steps(width, height):
    """Steps of a framed window's growth (25 ms each)."""
    h, w, steps = 1, 2, 0
    while height > h or width > w:
        if height > h:
            h += 2
        if width > w:
            w += 6
        steps += 1
    return steps


def closing_steps(width, height):
    """Steps of a framed window's shrinking (3 ms each)."""
    steps = 0
    while height > 3 or width > 5:
        if width > 5:
            width -= 4
        if height > 3:
            height -= 2
        steps += 1
    return steps


# --- the run -----------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("binary", nargs="?", default=os.path.join(os.path.dirname(__file__), "..", "build", "tobix"))
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--samples", type=int, default=500, help="keys for the latency")
    parser.add_argument("--starts", type=int, default=10, help="starts for the start-up time")
    parser.add_argument("--markdown", action="store_true", help="the table in Markdown")
    parser.add_argument("--skip-test", action="store_true", help="leave out the test (its choice menu): a quicker run")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    pairs = word_pairs(binary)
    english = {u: e for e, u in pairs}
    ukrainian = {e: u for e, u in pairs}
    rows = []  # (what, measured, goal)

    # Start-up: from the exec to the end of the first update.
    startups, first_paint = [], None
    for _ in range(args.starts):
        p = Program(binary)
        while p.alive and p.read(2.0) is None:
            pass
        # The first paint is all that comes before the first pause of the
        # title window's opening (25 ms): the modes, then the screen.
        while p.alive and p.read(0.01) is not None:
            pass
        startups.append((p.chunks[-1][0] - p.start) * 1000)
        if first_paint is None:
            before = p.model.copy_state()
            data = b"".join(d for _, d in p.chunks)
            p.take_frames()
            setup = re.match(rb"(\x1b\[\?[0-9;]*[hlsr]|\x1b\[[0-9;]*t)*", data).end()
            first_paint = (len(data), least_bytes(before, p.model.copy_state()) + setup)
        p.close()

    p = Program(binary)
    p.wait_for(lambda s: menu_item(p.model) == 1, what="the main menu")
    idle_menu = p.idle_cpu(args.idle_seconds)

    # Latency and one highlight move.
    first, complete, moves = [], [], []
    for i in range(args.samples):
        p.settle(quiet=QUIET_S)
        mark = p.mark()
        sent = p.send(KEYS["Down"] if i % 2 == 0 else KEYS["Up"])
        arrived = p.read(2.0)
        if arrived is None:
            continue
        p.settle(quiet=QUIET_S)
        first.append((arrived - sent) * 1000)
        complete.append((p.chunks[-1][0] - sent) * 1000)
        moves.append(p.since(mark))
    move = moves[len(moves) // 2]

    # One window opening: the about window (F1), closed again with a key.
    p.settle(quiet=0.3)
    mark = p.mark()
    p.send(KEYS["F1"])
    p.wait_for(lambda s: ABOUT_TITLE in "".join(s), what="the about window")
    p.settle(quiet=0.3)
    about = p.since(mark)
    p.send(b"q")
    p.wait_for(lambda s: menu_item(p.model) == 4, what="the main menu after the about window")
    p.send(KEYS["Home"])
    p.wait_for(lambda s: menu_item(p.model) == 1, what="item 1")

    # Pace of the main menu window: item 1 (its closing, then the word
    # list's opening) and Esc (the word list's closing, then its opening).
    open_steps, close_steps = opening_steps(63, 10), closing_steps(72, 12)
    openings, closings = [], []
    for _ in range(3):
        p.settle(quiet=0.3)
        mark = p.mark()
        p.send(KEYS["Enter"])
        p.settle(quiet=0.3)
        frames = p.since(mark)
        if len(frames) > close_steps:
            closings.append((frames[close_steps][0] - frames[0][0]) * 1000)
        mark = p.mark()
        p.send(KEYS["Esc"])
        p.wait_for(lambda s: menu_item(p.model) == 1, what="the main menu again")
        p.settle(quiet=0.3)
        frames = p.since(mark)
        # The word list closes in 3 ms steps; the menu window's first step
        # is the first update followed by a long pause.
        start = next((i for i in range(len(frames) - 1) if frames[i + 1][0] - frames[i][0] > 0.015), None)
        if start is not None and start + open_steps < len(frames):
            openings.append((frames[start + open_steps][0] - frames[start][0]) * 1000)

    # Practice: idle at the answer line, then questions answered right.
    p.send(KEYS["Down"])
    p.wait_for(lambda s: menu_item(p.model) == 2, what="item 2")
    p.send(KEYS["Enter"])
    p.wait_for(lambda s: find(s, TYPING_QUESTION) and p.model.cursor_shown, what="a practice question")
    idle_answer = p.idle_cpu(args.idle_seconds)
    questions = []
    for _ in range(5):
        word = find(p.screen(), TYPING_QUESTION)
        p.send(english[word].encode())
        p.settle(quiet=0.3)
        mark = p.mark()
        p.send(KEYS["Enter"])
        p.settle(quiet=0.5)
        questions.append(p.since(mark))
    p.send(KEYS["Esc"])
    p.wait_for(lambda s: " Результати " in "".join(s), what="the results")
    p.settle(quiet=0.3)
    p.send(b"q")
    p.wait_for(lambda s: menu_item(p.model) == 2, what="the main menu after practice")

    idle_choice, choices, choice_steps = None, [], opening_steps(40, 15)
    if not args.skip_test:
        # The test, typed through to the choice menu.
        p.send(KEYS["Down"])
        p.wait_for(lambda s: menu_item(p.model) == 3, what="item 3")
        p.send(KEYS["Enter"])
        asked = None
        for n in range(168):
            asked = p.wait_for(lambda s: (lambda w: w if w not in (None, asked) else None)(find(s, TYPING_QUESTION)),
                               what="typed word %d" % (n + 1))
            p.send(english[asked].encode() + b"\r")
        choice_rows = range(11, 22)

        def choice_ready(s, previous):
            word = find(s, CHOICE_QUESTION)
            if word in (None, previous):
                return None
            bar = highlighted(p.model, choice_rows)
            return (word, bar) if bar is not None else None

        asked, bar = p.wait_for(lambda s: choice_ready(s, None), limit=30, what="the choice menu")
        idle_choice = p.idle_cpu(args.idle_seconds)
        choices = []
        for n in range(5):
            offered = [row[22:62].strip() for row in p.screen()[11:22]]
            target = offered.index(ukrainian[asked])
            moves_keys = (KEYS["Down"] * (target - bar)) if target > bar else (KEYS["Up"] * (bar - target))
            if moves_keys:
                p.send(moves_keys)
                p.wait_for(lambda s: highlighted(p.model, choice_rows) == target, what="the bar moved")
            p.settle(quiet=0.3)
            mark = p.mark()
            p.send(KEYS["Enter"])
            previous = asked
            asked, bar = p.wait_for(lambda s: choice_ready(s, previous), what="the next choice")
            p.settle(quiet=0.3)
            frames = p.since(mark)
            if len(frames) > choice_steps:
                choices.append((frames[choice_steps][0] - frames[0][0]) * 1000)
    peak_kb = p.peak_memory_kb()
    unknown = p.model.unknown
    p.close()

    def ratio(sent, least):
        return "%d B, least %d B: %.2f×" % (sent, least, sent / least if least else float("nan"))

    def pace(times, steps, step_ms):
        if not times:
            return "n/a (updates not told apart)"
        wall = statistics.median(times)
        return "%.0f ms for %d × %d ms = %d ms: %.2f×" % (wall, steps, step_ms, steps * step_ms, wall / (steps * step_ms))

    question_sent = statistics.median(sum_sent(q) for q in questions)
    question_least = statistics.median(sum_least(q) for q in questions)
    rows = [
        ("Idle CPU, main menu (%.0f s)" % args.idle_seconds, "%.3f %% of a core" % (idle_menu * 100), "< 0.5 %"),
        ("Idle CPU, answer line (practice)", "%.3f %% of a core" % (idle_answer * 100), "< 0.5 %"),
        ("Idle CPU, test's choice menu",
         "n/a (--skip-test)" if idle_choice is None else "%.3f %% of a core" % (idle_choice * 100), "< 0.5 %"),
        ("Key to first byte of the update (%d keys)" % len(first),
         "p50 %.2f ms, p99 %.2f ms" % (statistics.median(first), sorted(first)[int(0.99 * (len(first) - 1))]), ""),
        ("Key to update complete", "p50 %.2f ms, p99 %.2f ms" % (statistics.median(complete),
                                                                sorted(complete)[int(0.99 * (len(complete) - 1))]),
         "p99 < 5 ms"),
        ("Bytes, first paint of the main screen", ratio(*first_paint), "≤ 1.2×"),
        ("Bytes, one highlight move", ratio(sum_sent(move), sum_least(move)), "≤ 1.2×"),
        ("Bytes, one window opening (about, %d updates)" % len(about), ratio(sum_sent(about), sum_least(about)),
         "≤ 1.2×"),
        ("Bytes, one practice question (%d updates)" % len(questions[len(questions) // 2]),
         ratio(question_sent, question_least), "≤ 1.2×"),
        ("Pace, main menu window opening", pace(openings, open_steps, 25), "≤ 1.1×"),
        ("Pace, main menu window closing", pace(closings, close_steps, 3), "≤ 1.1×"),
        ("Pace, test's choice window opening", pace(choices, choice_steps, 25), "≤ 1.1×"),
        ("Start-up to first paint (%d starts)" % len(startups),
         "median %.1f ms, max %.1f ms" % (statistics.median(startups), max(startups)), "< 20 ms"),
        ("Peak memory (VmHWM)", "%.1f MB" % (peak_kb / 1024), "< 16 MB"),
    ]
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")),
               platform.processor())
    machine = "%s, %d cores (nproc), %s" % (cpu, os.cpu_count(), platform.platform())
    if args.markdown:
        print("Measured with `python3 bench/terminal_bench.py build/tobix` (80x25, TERM=%s) on %s.\n" % (TERM, machine))
        print("| Figure | Measured | Goal |")
        print("|---|---|---|")
        for what, measured, goal in rows:
            print("| %s | %s | %s |" % (what, measured, goal))
    else:
        print("tobix terminal benchmark: %s, 80x25, TERM=%s" % (binary, TERM))
        print("machine: %s" % machine)
        width = max(len(r[0]) for r in rows)
        mwidth = max(len(r[1]) for r in rows)
        for what, measured, goal in rows:
            print("  %-*s  %-*s  %s" % (width, what, mwidth, measured, goal))
    if unknown:
        print("note: the model did not know %s" % ", ".join(sorted(unknown)), file=sys.stderr)


if __name__ == "__main__":
    main()
