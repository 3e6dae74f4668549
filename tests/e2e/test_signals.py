"""Every way out by a signal gives the terminal back; a suspension gives it
back and a resumption takes it again."""

import signal
import subprocess
import unittest

import tobix_tmux as tt

BINARY = None
MENU_TITLE = "Головне меню"


class Signals(unittest.TestCase):
    def test_termination_and_crash_signals(self):
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGSEGV, signal.SIGABRT,
                    signal.SIGBUS, signal.SIGFPE, signal.SIGILL):
            with self.subTest(signal=sig.name), tt.Session(BINARY) as s:
                s.wait_for_text(MENU_TITLE)
                s.signal(sig)
                # Given back, then the signal raised again: the program dies of it.
                self.assertEqual(s.wait_exit(), 128 + sig)
                tt.assert_terminal_given_back(self, s)

    def test_suspend_and_resume(self):
        # As kill -TSTP and fg from an interactive shell.
        with tt.Session(BINARY, job_control=True) as s:
            s.wait_for_text(MENU_TITLE)
            pid = s.suspend()
            self.assertEqual(s.process_state(pid), "T")
            # While it is stopped the shell's screen and modes are back.
            s.wait_for_text("tobix-e2e: before")
            self.assertEqual(s.flags(), tt.baseline_flags())
            tty = s._run("display-message", "-p", "-t", "main", "#{pane_tty}").strip()
            modes = subprocess.run(["stty", "-g", "-F", tty], stdout=subprocess.PIPE, text=True).stdout.strip()
            self.assertEqual(modes, s.stty("before"))

            s.resume()
            s.wait_for_text(MENU_TITLE)
            flags = s.flags()
            self.assertEqual((flags["alternate_on"], flags["mouse_any_flag"], flags["cursor_flag"]), ("1", "1", "0"))
            # The screen is whole again and keys reach the program.
            s.wait_until(lambda: s.text()[0].startswith(" Vermalindoquastery"), what="the redrawn background")
            s.send_keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
            tt.assert_terminal_given_back(self, s)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
