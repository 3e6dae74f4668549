"""Without a screen to be had the program says so and fails."""

import os
import subprocess
import unittest

import tobix_tmux as tt

BINARY = None
MESSAGE = "Текущий видеорежим не поддерживается..."


class NoTerminal(unittest.TestCase):
    def test_no_controlling_terminal(self):
        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        result = subprocess.run([BINARY], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True, env=env, timeout=10)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"")
        stderr = result.stderr.decode("utf-8")
        self.assertIn(MESSAGE, stderr)
        self.assertTrue(stderr.endswith("\n"), repr(stderr))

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
