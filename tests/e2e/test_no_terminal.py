"""What needs no screen (the listing, the usage, the help and the version)
runs without a terminal just as with one; an interactive start without a
screen says so, and what is missing, and fails."""

import fcntl
import os
import subprocess
import termios
import unittest

import tobix_tmux as tt

BINARY = None
MESSAGE = "Текущий видеорежим не поддерживается..."
OPTIONS = (["/dic"], ["/?"], ["--help"], ["--version"], ["--encoding=cp1125", "/dic"], ["/cga", "/dic"])


def run(args, term="xterm-256color", terminal=False):
    """The program's (status, stdout, stderr), with standard output and error
    to pipes; with terminal, a pseudo-terminal is its controlling terminal
    and its standard input (as `tobix /dic > words.txt` typed in a shell)."""
    env = {k: v for k, v in os.environ.items() if k not in ("TERM", "DISPLAY", "WAYLAND_DISPLAY")}
    env.update(LC_ALL="C.UTF-8", LANG="C.UTF-8")
    if term is not None:
        env["TERM"] = term
    master = slave = None
    stdin = subprocess.DEVNULL
    preexec = None
    if terminal:
        master, slave = os.openpty()
        stdin = slave
        preexec = lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    try:
        result = subprocess.run([BINARY] + list(args), stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True, preexec_fn=preexec, env=env, timeout=10)
    finally:
        for fd in (master, slave):
            if fd is not None:
                os.close(fd)
    return result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")


# Where no screen can be had: (name, TERM, with a controlling terminal, what the last line says).
NO_SCREEN = (
    ("no terminal (cron, a script, ssh without a tty)", "xterm-256color", False, "there is no terminal"),
    ("no terminal and no TERM", None, False, "there is no terminal"),
    ("TERM=dumb", "dumb", True, "TERM=dumb names a terminal that cannot move its cursor"),
    ("TERM unknown", "no-such-terminal", True, "TERM=no-such-terminal names a terminal that terminfo does not know"),
    ("TERM unset", None, True, "TERM is not set"),
)


class NoTerminal(unittest.TestCase):
    def test_what_needs_no_screen_runs_as_from_a_terminal(self):
        for args in OPTIONS:
            reference = run(args, terminal=True)
            self.assertEqual(reference[0], 0, args)
            self.assertTrue(reference[1], args)
            for name, term, terminal, _ in NO_SCREEN:
                with self.subTest(args=args, where=name):
                    self.assertEqual(run(args, term=term, terminal=terminal), reference)

    def test_an_interactive_start_says_what_is_missing(self):
        for name, term, terminal, missing in NO_SCREEN:
            with self.subTest(where=name):
                status, out, err = run([], term=term, terminal=terminal)
                self.assertEqual(status, 1)
                self.assertEqual(out, b"")
                lines = err.split("\n")
                self.assertEqual(len(lines), 3, err)  # two lines and the empty rest
                self.assertEqual(lines[0].strip("\r "), MESSAGE)
                self.assertTrue(lines[1].startswith("tobix: cannot show the screen: "), err)
                self.assertIn(missing, lines[1])
                if not terminal:
                    self.assertIn("start it in a terminal", lines[1])

    def test_terminal_that_cannot_address_cells(self):
        for term in ("dumb", None, "no-such-terminal"):
            with self.subTest(term=term), tt.Session(BINARY, term=term) as s:
                self.assertEqual(s.wait_exit(), 1)
                s.wait_for_text(MESSAGE)
                # The message is on a line of its own, and the terminal was never touched.
                row = next(r for r in s.text() if MESSAGE in r)
                self.assertEqual(row.strip(), MESSAGE)
                tt.assert_terminal_given_back(self, s)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
