"""The listing and the usage text go to standard output without touching the
terminal, and a failed write ends the program quietly with a failure."""

import os
import unittest

import tobix_tmux as tt

BINARY = None
FIRST_LINE = "above─над"


class Output(unittest.TestCase):
    def run_shell(self, script, **kw):
        """Runs a shell script in a pane, with the program as $0's $1."""
        return tt.Session("/bin/bash", args=("-c", script, "run", BINARY), **kw)

    def test_listing_and_usage_never_touch_the_terminal(self):
        for option, expected in (("/dic", "zoo─зоопарк"), ("/?", "Command-line: Tobix [/cga] [/i10] [/dic]")):
            with self.subTest(option=option), tt.Session(BINARY, args=(option,)) as s:
                self.assertEqual(s.wait_exit(), 0)
                s.wait_for_text(expected)
                # The listing scrolls the wrapper's first line away: compare
                # the modes and the pane's flags.
                s.wait_for_text("tobix-e2e: after")
                self.assertEqual(s.stty("after"), s.stty("before"))
                self.assertEqual(s.flags(), tt.baseline_flags())

    def test_listing_to_a_file_is_the_whole_word_list(self):
        with self.run_shell('"$1" /dic > "$TMPDIR_OUT/list" && "$1" --encoding=cp1125 /dic > "$TMPDIR_OUT/raw"',
                            env={"TMPDIR_OUT": "/tmp"}) as s:
            self.assertEqual(s.wait_exit(), 0)
            with open("/tmp/list", encoding="utf-8") as f:
                lines = f.read().split("\n")
            self.assertEqual(lines[0], FIRST_LINE)
            self.assertEqual(len(lines), 170)  # 169 lines and the empty rest after the last LF
            with open("/tmp/raw", "rb") as f:
                raw = f.read()
            self.assertEqual(len(raw), 2277)
            self.assertTrue(raw.startswith(b"above\xc4\xad\xa0\xa4\r\n"))
            tt.assert_terminal_given_back(self, s)

    def test_a_failed_write_ends_quietly_with_a_failure(self):
        cases = {
            "full disk": '"$1" /dic > /dev/full 2> "$ERR"; echo "status=$?" > "$ERR.status"',
            "closed pipe": '( sleep 0.3; "$1" /dic 2> "$ERR"; echo "status=$?" > "$ERR.status" ) | true; sleep 0.6',
        }
        for name, script in cases.items():
            err = "/tmp/tobix-e2e-output-%d-%s" % (os.getpid(), name.replace(" ", "-"))
            with self.subTest(name), self.run_shell(script, env={"ERR": err}) as s:
                s.wait_exit()
                s.wait_until(lambda: os.path.exists(err + ".status"), what="the status")
                with open(err + ".status") as f:
                    status = f.read().strip()
                with open(err) as f:
                    message = f.read()
                # A failure, but no death by a signal (which the shell shows as 128 + n).
                self.assertNotEqual(status, "status=0")
                self.assertLess(int(status.split("=")[1]), 128, status)
                self.assertEqual(message, "")
                os.remove(err)
                os.remove(err + ".status")


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
