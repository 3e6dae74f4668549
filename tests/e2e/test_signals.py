"""Every way out by a signal gives the terminal back, also when the terminal
no longer reads; a suspension gives it back, a resumption takes it again,
and no update reaches the user's screen in between."""

import platform
import random
import signal
import subprocess
import threading
import time
import unittest

import tobix_pty as tp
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

    def test_every_signal_that_ends_the_process(self):
        names = ("SIGTERM SIGHUP SIGINT SIGQUIT SIGSEGV SIGABRT SIGBUS SIGFPE SIGILL SIGTRAP SIGUSR1 SIGUSR2 SIGALRM "
                 "SIGVTALRM SIGPROF SIGXCPU SIGXFSZ SIGSYS SIGIO SIGPWR SIGSTKFLT").split()
        signals = [getattr(signal, n) for n in names if hasattr(signal, n)]
        signals += [signal.SIGRTMIN, signal.SIGRTMIN + 7, signal.SIGRTMAX]
        for sig in signals:
            with self.subTest(signal=signal.Signals(sig).name if sig < signal.SIGRTMIN else "SIGRTMIN+%d" % (
                    sig - signal.SIGRTMIN)), tp.PtyRun(BINARY) as run:
                run.wait_for(tp.MENU_TITLE)
                self.assertNotEqual(run.modes(), run.modes_before)  # raw now
                run.signal(sig)
                self.assertEqual(run.wait(), -sig)
                self.assertEqual(run.modes(), run.modes_before)
                run.wait_quiet(0.1)
                out = run.data()
                self.assertTrue(out.endswith(tp.ALTERNATE_OFF), repr(out[-120:]))
                self.assertGreater(out.rfind(tp.MOUSE_OFF), out.rfind(tp.MOUSE_ON))

    def test_a_terminal_that_no_longer_reads_does_not_hold_the_end(self):
        with tp.PtyRun(BINARY) as run:
            run.wait_for(tp.MENU_TITLE)
            run.wait_quiet()
            run.stop_reading()
            # Whole redraws until the terminal's buffer is full and the program waits on it.
            for i in range(200):
                run.resize(25, 80 + i % 2)
                time.sleep(0.005)
            # Until the program waits on the terminal: output it cannot take
            # held on the master's side and, where the system call can be
            # read, the program waiting to write an update (write, or poll
            # for room), not idle in ppoll.
            def waiting_on_the_terminal():
                if run.pending_output() == 0:
                    return False
                if platform.machine() != "x86_64":
                    return True
                with open("/proc/%d/syscall" % run.proc.pid) as f:
                    return f.read().split()[0] in ("1", "7")

            deadline = time.monotonic() + 5.0
            while not waiting_on_the_terminal():
                self.assertLess(time.monotonic(), deadline, "the program never waited on the full terminal")
                time.sleep(0.01)
            start = time.monotonic()
            run.signal(signal.SIGTERM)
            self.assertEqual(run.wait(timeout=8), -signal.SIGTERM)
            self.assertLess(time.monotonic() - start, 3.0)
            self.assertEqual(run.modes(), run.modes_before)

    def test_no_update_after_the_alternate_screen_is_left(self):
        # Stop signals while windows open and close. The program runs in a
        # group of its own that no shell watches, so the kernel lets each
        # stop go once the host has left the terminal: the host then takes
        # it again at once. Between leaving the alternate screen and
        # entering it again nothing may be written.
        for attempt in range(3):
            with self.subTest(attempt=attempt), tp.PtyRun(BINARY) as run:
                run.wait_for(tp.MENU_TITLE)
                stop = threading.Event()

                def keys():
                    while not stop.is_set():
                        run.write(b"\x1bOP")  # F1: the about window opens
                        time.sleep(0.05)
                        run.write(b"q")
                        time.sleep(0.05)

                typist = threading.Thread(target=keys)
                typist.start()
                rng = random.Random(attempt)
                for _ in range(1000):
                    run.signal(signal.SIGTSTP)
                    time.sleep(rng.uniform(0.0001, 0.001))
                stop.set()
                typist.join()
                run.wait_quiet()
                out = run.data()
                self.assertEqual(run.proc.poll(), None)
                leaks = []
                at = out.find(tp.ALTERNATE_OFF)
                self.assertGreater(at, 0)
                while at >= 0:
                    after = at + len(tp.ALTERNATE_OFF)
                    end = out.find(tp.ALTERNATE_ON, after)
                    between = out[after:end if end >= 0 else len(out)]
                    # The terminal's own echo of keys typed while the modes were the user's is no update.
                    if between.replace(b"^[OP", b"").replace(b"q", b""):
                        leaks.append(between[:60])
                    at = out.find(tp.ALTERNATE_OFF, after)
                self.assertEqual(leaks, [], "%d of %d" % (len(leaks), out.count(tp.ALTERNATE_OFF)))
                self.assertGreater(out.count(tp.ALTERNATE_OFF), 500)  # most stops were taken
                # The program still answers: out of the about window if it is open, then out.
                run.write(b"q")
                run.wait_quiet()
                run.write(b"\x1b")
                self.assertEqual(run.wait(), 0)

    def test_suspend_and_resume(self):
        # As kill -TSTP (or -TTIN, -TTOU) and fg from an interactive shell.
        for sig in (signal.SIGTSTP, signal.SIGTTIN, signal.SIGTTOU):
            with self.subTest(signal=sig.name):
                self.suspend_and_resume(sig)

    def suspend_and_resume(self, sig):
        with tt.Session(BINARY, job_control=True) as s:
            s.wait_for_text(MENU_TITLE)
            pid = s.suspend(sig)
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
            tt.leave_with_escape(self, s)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
