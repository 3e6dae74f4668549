"""--speak in a terminal: the words said by a stand-in speech engine first on
PATH (a script that notes its arguments), the engine chosen (spd-say before
espeak-ng), the message when there is none, no speech without the option,
no engine process left behind however the program ends, and one run of the
real espeak-ng with the program's own arguments, to a WAV file that sox
finds not silent."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import tobix_play as play
import tobix_tmux as tt

BINARY = None
NO_ENGINE = "tobix: --speak: no speech engine found"
ESPEAK = shutil.which("espeak-ng")
SOX = shutil.which("sox")

# A stand-in engine: one line per word, "PID ARGUMENTS...", then it stays
# for as long as a word might take.
STAND_IN = """#!/bin/sh
echo "$$ $*" >> "%s"
exec /bin/sleep %d
"""
# The real espeak-ng with the program's arguments, writing a WAV file
# instead of playing the word.
REAL_TO_WAV = """#!/bin/sh
echo "$$ $*" >> "%s"
exec "%s" -w "%s" "$@"
"""


class Engines:
    """Directories for PATH: `tools` holds only what the test's shell wrapper
    needs, so that no engine of the machine is found; stand-ins go into a
    directory of their own, put first."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tobix-speech-")
        self.log = os.path.join(self.dir, "said")
        self.tools = os.path.join(self.dir, "tools")
        self.engines = os.path.join(self.dir, "engines")
        os.makedirs(self.tools)
        os.makedirs(self.engines)
        for tool in ("sh", "stty", "mv", "sleep", "env"):
            os.symlink(shutil.which(tool), os.path.join(self.tools, tool))

    def add(self, name, script):
        path = os.path.join(self.engines, name)
        with open(path, "w") as f:
            f.write(script)
        os.chmod(path, 0o755)

    def path(self, with_engines=True):
        return (self.engines + ":" if with_engines else "") + self.tools

    def said(self):
        """(pid, arguments) of each word said so far."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return [(int(line.split(" ", 1)[0]), line.rstrip("\n").split(" ", 1)[1]) for line in f if line.strip()]

    def close(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def alive(pid):
    """Whether the process runs (a zombie waiting for its reaper does not)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            stat = f.read()
    except OSError:
        return False
    return stat[stat.rindex(")") + 2] not in "ZX"


class Speech(unittest.TestCase):
    def setUp(self):
        self.engines = Engines()
        self.english = play.english_of(BINARY)
        self.pairs = play.word_pairs(BINARY)

    def tearDown(self):
        self.engines.close()

    def wait_said(self, count):
        deadline = time.monotonic() + tt.DEFAULT_TIMEOUT
        while len(self.engines.said()) < count:
            if time.monotonic() > deadline:
                self.fail("%d words said, %d expected: %r" % (len(self.engines.said()), count, self.engines.said()))
            time.sleep(0.02)
        return self.engines.said()

    def start_practice(self, s):
        s.wait_for_text(play.MENU_TITLE)
        play.wait_menu_item(s, 1)
        s.send_keys("Down")
        play.wait_menu_item(s, 2)
        s.send_keys("Enter")
        s.wait_until(lambda: play.question(s) and s.cursor()[2], what="the first question")
        return play.question(s)

    def next_question(self, s):
        """The word of the next question, once its answer line waits: the
        cursor is hidden while the question window opens (the same word may
        well be asked again, so the word alone cannot tell)."""
        s.wait_until(lambda: not s.cursor()[2], what="the answer taken")
        s.wait_until(lambda: s.cursor()[2] and play.field(s) == ("", 0), what="the next answer line")
        return play.question(s)

    def practise(self, s):
        """A right answer, a wrong one, a hint (then Enter), and the word list's
        first page with Space; the English words that should be heard."""
        asked = self.start_practice(s)
        first = self.english[asked]
        s.send_text(first)
        s.send_keys("Enter")
        asked = self.next_question(s)
        second = self.english[asked]
        s.send_text("zz")
        s.send_keys("Enter")
        asked = self.next_question(s)
        third = self.english[asked]
        s.send_bytes(b"\x1b[1;5P")  # Ctrl+F1, as xterm sends it
        s.wait_until(lambda: play.field(s)[0] == third, what="the hint in the field")
        s.send_keys("Enter")
        self.next_question(s)
        s.send_bytes(b"\x1b[1;2R")  # Shift+F3
        s.wait_for_text(play.BROWSER_TITLE)
        s.wait_stable()
        s.send_text(" ")
        return [first, second, third, third, ", ".join(english for english, _ in self.pairs[:8])]

    def leave(self, s):
        s.send_keys("Escape")  # the word list
        s.wait_gone(play.BROWSER_TITLE)
        s.wait_stable()
        s.send_keys("Escape")  # practice: the results window
        s.wait_for_text(play.RESULTS_TITLE)
        s.send_keys("Enter")
        s.wait_for_text(play.MENU_TITLE)
        s.wait_stable()
        s.send_keys("Escape")
        self.assertEqual(s.wait_exit(), 0)

    def test_words_said_by_the_engine_found_first(self):
        cases = [
            ("spd-say before espeak-ng", ("spd-say", "espeak-ng"), "-l en -r -20 -- "),
            ("espeak-ng alone", ("espeak-ng",), "-v en-gb -s 140 -- "),
        ]
        for name, present, options in cases:
            with self.subTest(name):
                self.engines.close()
                self.engines = Engines()
                for engine in present:
                    self.engines.add(engine, STAND_IN % (self.engines.log, 30))
                with tt.Session(BINARY, args=["--speak"], env={"PATH": self.engines.path()}) as s:
                    expected = self.practise(s)
                    said = self.wait_said(len(expected))
                    self.assertEqual([arguments for _, arguments in said], [options + w for w in expected])
                    # Each word cut the one before short; the last is still
                    # being said until the program ends.
                    self.assertEqual([alive(pid) for pid, _ in said], [False] * (len(said) - 1) + [True])
                    self.leave(s)
                    self.assertFalse(any(alive(pid) for pid, _ in said), "an engine outlived the program")
                    self.assertEqual(len(self.engines.said()), len(expected))
                    self.assertFalse(any(NO_ENGINE in row for row in s.text()))

    def test_nothing_said_without_the_option_and_a_message_without_an_engine(self):
        self.engines.add("spd-say", STAND_IN % (self.engines.log, 30))
        with tt.Session(BINARY, env={"PATH": self.engines.path()}) as s:
            self.practise(s)
            self.leave(s)
            self.assertEqual(self.engines.said(), [])
            self.assertFalse(any(NO_ENGINE in row for row in s.text()))
        with tt.Session(BINARY, args=["--speak"], env={"PATH": self.engines.path(with_engines=False)}) as s:
            self.practise(s)
            self.leave(s)
            # Said once the terminal is given back: on the normal screen.
            s.wait_for_text("tobix-e2e: after")
            self.assertEqual(sum(NO_ENGINE in row for row in s.text()), 1, s.dump())

    def test_no_engine_left_behind_when_a_signal_ends_the_program(self):
        self.engines.add("espeak-ng", STAND_IN % (self.engines.log, 60))
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGSEGV, signal.SIGKILL):
            with self.subTest(signal=sig.name), tt.Session(BINARY, args=["--speak"],
                                                           env={"PATH": self.engines.path()}) as s:
                os.remove(self.engines.log) if os.path.exists(self.engines.log) else None
                asked = self.start_practice(s)
                s.send_text(self.english[asked])
                s.send_keys("Enter")
                (pid, arguments), = self.wait_said(1)
                self.assertEqual(arguments, "-v en-gb -s 140 -- " + self.english[asked])
                self.assertTrue(alive(pid))
                s.signal(sig)
                self.assertEqual(s.wait_exit(), 128 + sig)
                s.wait_until(lambda: not alive(pid), timeout=3, what="the engine to end")

    @unittest.skipUnless(ESPEAK and SOX, "needs espeak-ng and sox")
    def test_the_real_espeak_ng_says_the_word(self):
        wav = os.path.join(self.engines.dir, "word.wav")
        self.engines.add("espeak-ng", REAL_TO_WAV % (self.engines.log, ESPEAK, wav))
        with tt.Session(BINARY, args=["--speak"], env={"PATH": self.engines.path()}) as s:
            asked = self.start_practice(s)
            word = self.english[asked]
            s.send_text(word)
            s.send_keys("Enter")
            self.wait_said(1)
            # The engine ends by itself once the file is written.
            deadline = time.monotonic() + 10
            while alive(self.engines.said()[0][0]) and time.monotonic() < deadline:
                time.sleep(0.05)
            stats = subprocess.run([SOX, wav, "-n", "stat"], stderr=subprocess.PIPE, text=True, check=True).stderr
            s.send_keys("Escape")
            s.wait_for_text(play.RESULTS_TITLE)
            s.send_keys("Enter")
            s.wait_for_text(play.MENU_TITLE)
            s.wait_stable()
            s.send_keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
        figures = {m.group(1).strip(): float(m.group(2)) for m in re.finditer(r"^(.*?):\s+(-?[\d.]+)\s*$", stats,
                                                                              re.MULTILINE)}
        print("\nespeak-ng, %r: %.2f s, RMS %.3f, maximum %.3f" % (
            word, figures["Length (seconds)"], figures["RMS     amplitude"], figures["Maximum amplitude"]))
        self.assertGreater(figures["Length (seconds)"], 0.15)
        self.assertLess(figures["Length (seconds)"], 5)
        self.assertGreater(figures["RMS     amplitude"], 0.01, stats)
        self.assertGreater(figures["Maximum amplitude"], 0.1, stats)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
