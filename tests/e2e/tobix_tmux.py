"""Runs tobix in a tmux pane for the end-to-end tests.

A Session starts its own tmux server (a socket name of its own, so tests can
run side by side) with one pane of a fixed size. The pane runs a small shell
wrapper that records the terminal modes (`stty -g`) before and after the
program, writes the program's exit status to a file, and then keeps the pane
open so that what is left on the screen can be looked at.

    with Session(binary, width=80, height=25) as s:
        s.wait_for_text("Головне меню")
        s.send_keys("Escape")
        assert s.wait_exit() == 0

Screens are read with capture-pane: `text()` gives the rows as strings,
`cells()` the characters with their colours (parsed from `capture-pane -e`),
`flags()` the pane's modes (alternate screen, mouse reporting, cursor).
`assert_terminal_given_back` checks that all of it is as before the program.
With job_control=True the program runs as a job of its own process group, so
that `suspend()` (SIGTSTP) stops it and `resume()` is the shell's `fg`.
"""

import itertools
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

TMUX = shutil.which("tmux")
DEFAULT_TIMEOUT = 10.0

_WRAPPER = r"""
ulimit -c 0
dir=$1; shift
stty -g > "$dir/stty.before"
printf 'tobix-e2e: before\n'
"$@"
status=$?
stty -g > "$dir/stty.after"
echo "$status" > "$dir/status.tmp" && mv "$dir/status.tmp" "$dir/status"
printf 'tobix-e2e: after\n'
exec sleep 100000
"""

# With job control the program runs as a job in a process group of its own,
# as from an interactive shell, so that SIGTSTP stops it; the wrapper then
# waits for the test to ask for `fg`.
_JOB_WRAPPER = r"""
ulimit -c 0
set -m
dir=$1; shift
stty -g > "$dir/stty.before"
printf 'tobix-e2e: before\n'
"$@"
status=$?
while [ "$status" -ge 148 ] && [ "$status" -le 150 ]; do  # stopped by SIGTSTP, SIGTTIN or SIGTTOU
  : > "$dir/stopped"
  while [ ! -e "$dir/resume" ]; do sleep 0.02; done
  rm -f "$dir/resume" "$dir/stopped"
  fg > /dev/null
  status=$?
done
stty -g > "$dir/stty.after"
echo "$status" > "$dir/status.tmp" && mv "$dir/status.tmp" "$dir/status"
printf 'tobix-e2e: after\n'
exec sleep 100000
"""

_CONFIG = """
set -g status off
set -g escape-time 0
set -g history-limit 0
"""

# The modes of a pane that a program may change and must put back.
PANE_FLAGS = (
    "alternate_on",
    "cursor_flag",
    "insert_flag",
    "keypad_cursor_flag",
    "keypad_flag",
    "mouse_all_flag",
    "mouse_any_flag",
    "mouse_button_flag",
    "mouse_sgr_flag",
    "mouse_standard_flag",
    "mouse_utf8_flag",
    "origin_flag",
    "wrap_flag",
)

_counter = itertools.count()


@dataclass(frozen=True)
class Cell:
    char: str
    fg: object = None  # None for the terminal's default, an int for a colour index, "#rrggbb"
    bg: object = None
    bold: bool = False
    reverse: bool = False
    underline: bool = False


def _parse_sgr(params, state):
    fg, bg, bold, reverse, underline = state
    values = [int(p) if p.isdigit() else 0 for p in params.replace(":", ";").split(";")] if params else [0]
    i = 0
    while i < len(values):
        v = values[i]
        if v == 0:
            fg, bg, bold, reverse, underline = None, None, False, False, False
        elif v == 1:
            bold = True
        elif v == 22:
            bold = False
        elif v == 7:
            reverse = True
        elif v == 27:
            reverse = False
        elif v == 4:
            underline = True
        elif v == 24:
            underline = False
        elif 30 <= v <= 37:
            fg = v - 30
        elif 90 <= v <= 97:
            fg = v - 90 + 8
        elif v == 39:
            fg = None
        elif 40 <= v <= 47:
            bg = v - 40
        elif 100 <= v <= 107:
            bg = v - 100 + 8
        elif v == 49:
            bg = None
        elif v in (38, 48) and i + 1 < len(values):
            if values[i + 1] == 5 and i + 2 < len(values):
                colour = values[i + 2]
                i += 2
            elif values[i + 1] == 2 and i + 4 < len(values):
                colour = "#%02x%02x%02x" % tuple(values[i + 2:i + 5])
                i += 4
            else:
                colour = None
                i += 1
            if v == 38:
                fg = colour
            else:
                bg = colour
        i += 1
    return fg, bg, bold, reverse, underline


def parse_cells(captured, width, height):
    """The grid of Cells from `capture-pane -p -e -N` output."""
    state = (None, None, False, False, False)
    grid = []
    for line in captured.split("\n")[:height]:
        row = []
        i = 0
        while i < len(line):
            if line[i] == "\x1b":
                m = re.match(r"\x1b\[([0-9;:]*)m", line[i:])
                if m:
                    state = _parse_sgr(m.group(1), state)
                    i += m.end()
                    continue
                m = re.match(r"\x1b(\[[0-9;:?]*[A-Za-z]|[()][0-9A-Za-z]|.)", line[i:])
                i += m.end() if m else 1
                continue
            row.append(Cell(line[i], *state))
            i += 1
        blank = Cell(" ", *state)
        row.extend([blank] * (width - len(row)))
        grid.append(row[:width])
    while len(grid) < height:
        grid.append([Cell(" ", *state)] * width)
    return grid


class Session:
    def __init__(self, binary, args=(), width=80, height=25, term="tmux-256color", env=None, cwd=None,
                 job_control=False, server_options=""):
        """server_options: more lines for the server's configuration."""
        if not TMUX:
            raise RuntimeError("tmux is needed for the end-to-end tests")
        self.binary = os.path.abspath(binary)
        self.width = width
        self.height = height
        self.socket = "tobix-e2e-%d-%d" % (os.getpid(), next(_counter))
        self.dir = tempfile.mkdtemp(prefix="tobix-e2e-")
        self.closed = False
        with open(os.path.join(self.dir, "run.sh"), "w") as f:
            f.write(_JOB_WRAPPER if job_control else _WRAPPER)
        config = os.path.join(self.dir, "tmux.conf")
        with open(config, "w") as f:
            f.write(_CONFIG + server_options)
        variables = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        variables.update(env or {})
        assignments = ["%s=%s" % (k, v) for k, v in variables.items() if v is not None]
        unset = ["-u" + k for k, v in variables.items() if v is None]
        if term is None:
            unset.append("-uTERM")
        else:
            assignments.append("TERM=%s" % term)
        command = ["env"] + unset + assignments + ["sh", os.path.join(self.dir, "run.sh"), self.dir,
                                                   self.binary] + list(args)
        if cwd:
            command = ["cd", cwd, "&&"] + command
        shell_command = " ".join(c if c == "&&" else shlex.quote(c) for c in command)
        self._run("-f", config, "new-session", "-d", "-s", "main", "-x", str(width), "-y", str(height),
                  shell_command)

    # --- tmux

    def _run(self, *args, check=True):
        result = subprocess.run([TMUX, "-L", self.socket] + list(args), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        if check and result.returncode != 0:
            raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def close(self):
        if self.closed:
            return
        self.closed = True
        self._run("kill-server", check=False)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- input

    def send_keys(self, *keys):
        """Keys by tmux's names ("Escape", "F1", "C-PageUp", "M-x") or literal text."""
        self._run("send-keys", "-t", "main", *keys)

    def send_text(self, text):
        self._run("send-keys", "-t", "main", "-l", text)

    def send_bytes(self, data):
        self._run("send-keys", "-t", "main", "-H", *("%02x" % b for b in data))

    def click(self, column, row, button=0):
        """Press and release of a button at a 0-based pane cell, as SGR reports."""
        self.send_bytes(b"\x1b[<%d;%d;%dM" % (button, column + 1, row + 1))
        self.send_bytes(b"\x1b[<%d;%d;%dm" % (button, column + 1, row + 1))

    def resize(self, width, height):
        self._run("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
        self.width = width
        self.height = height

    # --- screen

    def text(self):
        out = self._run("capture-pane", "-p", "-N", "-t", "main")
        rows = out.split("\n")[:self.height]
        rows += [""] * (self.height - len(rows))
        return [r.ljust(self.width) for r in rows]

    def cells(self):
        return parse_cells(self._run("capture-pane", "-p", "-e", "-N", "-t", "main"), self.width, self.height)

    def dump(self):
        return "\n".join("|%s|" % r for r in self.text())

    def flags(self):
        fmt = " ".join("#{%s}" % f for f in PANE_FLAGS)
        values = self._run("display-message", "-p", "-t", "main", fmt).split()
        return dict(zip(PANE_FLAGS, values))

    def cursor(self):
        """(column, row) of the cursor in the pane, and whether it is shown."""
        x, y, shown = self._run("display-message", "-p", "-t", "main",
                                "#{cursor_x} #{cursor_y} #{cursor_flag}").split()
        return int(x), int(y), shown == "1"

    # --- waiting

    def wait_until(self, predicate, timeout=DEFAULT_TIMEOUT, what="the condition"):
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("timed out waiting for %s; the screen:\n%s" % (what, self.dump()))
            time.sleep(0.02)

    def wait_for_text(self, text, timeout=DEFAULT_TIMEOUT):
        return self.wait_until(lambda: any(text in row for row in self.text()), timeout, repr(text))

    def wait_gone(self, text, timeout=DEFAULT_TIMEOUT):
        return self.wait_until(lambda: all(text not in row for row in self.text()), timeout,
                               "%r to go" % text)

    def wait_stable(self, quiet=0.3, timeout=DEFAULT_TIMEOUT):
        """The cells once they have not changed for `quiet` seconds (animations over)."""
        deadline = time.monotonic() + timeout
        last, since = self.cells(), time.monotonic()
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise AssertionError("the screen kept changing; now:\n" + self.dump())
            time.sleep(0.03)
            now = self.cells()
            if now != last:
                last, since = now, time.monotonic()
        return last

    # --- the program

    def pane_pid(self):
        return int(self._run("display-message", "-p", "-t", "main", "#{pane_pid}").strip())

    def program_pid(self, timeout=DEFAULT_TIMEOUT):
        """The pid of the program, the wrapper's child."""
        wrapper = self.pane_pid()

        def find():
            for entry in os.listdir("/proc"):
                if not entry.isdigit():
                    continue
                try:
                    with open("/proc/%s/stat" % entry) as f:
                        stat = f.read()
                except OSError:
                    continue
                fields = stat[stat.rindex(")") + 2:].split()
                if int(fields[1]) == wrapper and os.path.realpath("/proc/%s/exe" % entry) == self.binary:
                    return int(entry)
            return None

        return self.wait_until(find, timeout, "the program to start")

    def signal(self, sig):
        os.kill(self.program_pid(), sig)

    def process_state(self, pid):
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
        return stat[stat.rindex(")") + 2]

    def suspend(self, sig=None):
        """A stop signal to the program (a job-control session), until it has stopped."""
        pid = self.program_pid()
        os.kill(pid, sig or signal.SIGTSTP)
        self.wait_until(lambda: os.path.exists(os.path.join(self.dir, "stopped")), what="the job to stop")
        return pid

    def resume(self):
        """`fg` in the wrapper shell."""
        open(os.path.join(self.dir, "resume"), "w").close()
        self.wait_until(lambda: not os.path.exists(os.path.join(self.dir, "stopped")), what="fg")

    def exited(self):
        return os.path.exists(os.path.join(self.dir, "status"))

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """The exit status as the shell gives it (128 + n for signal n)."""
        path = os.path.join(self.dir, "status")
        self.wait_until(lambda: os.path.exists(path), timeout, "the program to end")
        with open(path) as f:
            return int(f.read().strip())

    def stty(self, when):
        with open(os.path.join(self.dir, "stty." + when)) as f:
            return f.read().strip()


_baseline = None


def baseline_flags():
    """The pane flags of a fresh pane after a command that leaves them alone."""
    global _baseline
    if _baseline is None:
        with Session("/bin/true") as s:
            s.wait_exit()
            _baseline = s.flags()
    return _baseline


def assert_terminal_given_back(test, session):
    """The modes, the normal screen and the pane flags are as before the program."""
    test.assertEqual(session.stty("after"), session.stty("before"), "stty -g differs")
    session.wait_for_text("tobix-e2e: after")
    test.assertTrue(any("tobix-e2e: before" in r for r in session.text()),
                    "the normal screen is not back:\n" + session.dump())
    test.assertEqual(session.flags(), baseline_flags())


def leave_with_escape(test, session, timeout=DEFAULT_TIMEOUT):
    """Esc, where it leaves the program: it ends with status 0 and gives the terminal back."""
    session.send_keys("Escape")
    test.assertEqual(session.wait_exit(timeout=timeout), 0)
    assert_terminal_given_back(test, session)


def binary_from_argv():
    if len(sys.argv) < 2:
        sys.exit("usage: %s path/to/tobix [unittest options]" % sys.argv[0])
    binary = os.path.abspath(sys.argv.pop(1))
    return binary

