"""The terminal host where its surroundings are hostile: standard error
closed, terminfo entries that ask for string parameters or have control
strings of great length, a TERM of 10 kB, a locale whose character set iconv
does not know. Nothing crashes, the terminal is always given back, and what
went wrong is said on standard error."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import tobix_pty as tp
import tobix_tmux as tt

BINARY = None
ESC = b"\x1b"


def make_entries(directory, entries):
    """Compiles terminfo entries (name: source lines after the name) into directory."""
    source = os.path.join(directory, "entries.src")
    with open(source, "w") as f:
        for name, body in entries.items():
            f.write("%s|entry made for a test,\n%s\n" % (name, body))
    subprocess.run(["tic", "-x", "-o", directory, source], check=True, stderr=subprocess.DEVNULL)


def xterm_with(**replaced):
    """xterm-256color's source with some of its strings replaced (name=value)."""
    lines = subprocess.run(["infocmp", "-1x", "xterm-256color"], stdout=subprocess.PIPE, text=True,
                           check=True).stdout.splitlines()
    body = []
    for line in lines[2:]:  # after the comment and the name line
        name = line.strip().split("=")[0].rstrip(",")
        if name in replaced:
            continue
        body.append(line)
    body += ["\t%s=%s," % (name, value) for name, value in replaced.items()]
    return "\n".join(body)


@unittest.skipUnless(shutil.which("tic") and shutil.which("infocmp"), "tic and infocmp are needed")
class HostileTerminals(unittest.TestCase):
    def setUp(self):
        self.terminfo = tempfile.mkdtemp(prefix="tobix-terminfo-")

    def tearDown(self):
        shutil.rmtree(self.terminfo, ignore_errors=True)

    def test_closed_standard_error_leaves_the_terminal_above_it(self):
        with tp.PtyRun(BINARY, stderr_closed=True) as run:
            run.wait_for(tp.MENU_TITLE)
            run.wait_quiet(0.3)
            # Standard error stays closed: the terminal is not put there.
            self.assertFalse(os.path.exists("/proc/%d/fd/2" % run.proc.pid))
            run.write(b"\x1bOB")  # a key still reaches the menu
            run.wait_quiet(0.2)
            run.write(ESC)
            self.assertEqual(run.wait(), 0)
            self.assertEqual(run.modes(), run.modes_before)
            self.assertTrue(run.data().endswith(tp.ALTERNATE_OFF))

    def test_entries_whose_strings_take_string_parameters_are_refused(self):
        cases = {
            "setaf": r"\E[3%p1%sm",
            "setab": r"\E[4%p1%l%dm",
            "cup": r"\E[%i%p1%s;%p2%dH",
            "cuf": r"\E[%p1%sC",
            "ech": r"\E[%p1%sX",
        }
        entries = {"tobixtest-%s" % capability: xterm_with(**{capability: value})
                   for capability, value in cases.items()}
        make_entries(self.terminfo, entries)
        for capability in cases:
            with self.subTest(capability=capability):
                term = "tobixtest-%s" % capability
                with tp.PtyRun(BINARY, term=term, env={"TERMINFO": self.terminfo}) as run:
                    self.assertEqual(run.wait(), 1)
                    run.wait_quiet(0.1)
                    out = run.data()
                    self.assertIn(("TERM=%s: its terminfo entry's %s takes a string parameter" % (
                        term, capability)).encode(), out)
                    self.assertNotIn(tp.ALTERNATE_ON, out)  # the terminal was never taken
                    self.assertEqual(run.modes(), run.modes_before)

    def test_long_control_strings_do_not_cut_the_leave_sequence(self):
        long_reset = r"\E(B" + r"\E[m" * 400  # some 1,200 bytes
        long_cnorm = r"\E[?12l" + r"\E[?25h" * 200
        make_entries(self.terminfo, {
            "tobixtest-long-sgr0": xterm_with(sgr0=long_reset),
            "tobixtest-long-cnorm": xterm_with(cnorm=long_cnorm),
        })
        for term in ("tobixtest-long-sgr0", "tobixtest-long-cnorm"):
            for way in ("Esc", "SIGTERM"):
                with self.subTest(term=term, way=way), tp.PtyRun(BINARY, term=term,
                                                                  env={"TERMINFO": self.terminfo}) as run:
                    run.wait_for(tp.MENU_TITLE)
                    run.wait_quiet(0.2)
                    if way == "Esc":
                        run.write(ESC)
                        self.assertEqual(run.wait(), 0)
                    else:
                        run.signal(signal.SIGTERM)
                        self.assertEqual(run.wait(), -signal.SIGTERM)
                    run.wait_quiet(0.1)
                    self.assertTrue(run.data().endswith(tp.ALTERNATE_OFF), repr(run.data()[-80:]))
                    self.assertEqual(run.modes(), run.modes_before)

    def test_a_term_of_ten_kilobytes_is_cut_in_the_message(self):
        term = "x" * 10000
        with tp.PtyRun(BINARY, term=term) as run:
            self.assertEqual(run.wait(), 1)
            run.wait_quiet(0.1)
            lines = [line for line in run.data().split(b"\r\n") if b"cannot show the screen" in line]
            self.assertEqual(len(lines), 1, run.data()[-200:])
            self.assertLess(len(lines[0]), 400)
            self.assertIn(b"(10000 bytes)", lines[0])

    @unittest.skipUnless(shutil.which("localedef") and os.path.isdir("/usr/share/i18n/locales"),
                         "localedef and the locale sources are needed")
    def test_a_character_set_that_iconv_lacks_is_named_at_the_end(self):
        # A locale of its own whose character set has a name no converter knows.
        locales = os.path.join(self.terminfo, "locales")
        os.makedirs(locales)
        charmap = os.path.join(locales, "tobixtest.charmap")
        with open(charmap, "w") as f:
            f.write("<code_set_name> TOBIXTEST-8\n<comment_char> %\n<escape_char> /\nCHARMAP\n")
            for code in range(0x80):
                f.write("<U%04X> /x%02x\n" % (code, code))
            f.write("END CHARMAP\n")
        subprocess.run(["localedef", "-c", "-f", charmap, "-i", "POSIX", os.path.join(locales, "xx_TEST")],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = {"LOCPATH": locales, "LANG": "xx_TEST", "LC_ALL": "xx_TEST"}
        check = subprocess.run(["locale", "charmap"], env=dict(os.environ, **env), stdout=subprocess.PIPE, text=True)
        if check.stdout.strip() != "TOBIXTEST-8":
            self.skipTest("the test locale could not be made")
        with tp.PtyRun(BINARY, env=env) as run:
            run.wait_for(b"\x1b[?1049h")
            run.wait_quiet(0.5)
            run.write(ESC)
            self.assertEqual(run.wait(), 0)
            run.wait_quiet(0.1)
            tail = run.data()[run.data().rfind(tp.ALTERNATE_OFF):]
            self.assertIn(b"tobix: the locale's character set TOBIXTEST-8 is not known to iconv", tail)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
