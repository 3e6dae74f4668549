"""Ctrl+Enter reaches the answer line as 0Ah (the hint puts the word in),
where the terminal is asked to tell it from Enter: tmux with its
extended-keys option on, and a real xterm under Xvfb (modifyOtherKeys).
The other keys of the answer line do what they did without those modes."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import tobix_play as play
import tobix_pty as tp
import tobix_tmux as tt
from tobix_model import Model

BINARY = None
TIMEOUT = 20.0


class Tmux(unittest.TestCase):
    def test_ctrl_enter_gives_the_hint_with_extended_keys(self):
        english = play.english_of(BINARY)
        with tt.Session(BINARY, server_options="set -s extended-keys on\n") as s:
            s.wait_for_text(play.MENU_TITLE)
            play.wait_menu_item(s, 1)
            s.wait_stable(quiet=0.15)  # the menu empties the keyboard as it starts
            s.send_keys("Down")
            play.wait_menu_item(s, 2)
            s.send_keys("Enter")
            s.wait_for_text(play.PRACTICE_TITLE)
            s.wait_until(lambda: play.question(s) and s.cursor()[2], what="a question with the cursor")
            s.wait_stable(quiet=0.15)

            def field_is(text, offset=None):
                s.wait_until(lambda: play.field(s)[0] == text and offset in (None, play.field(s)[1]),
                             timeout=TIMEOUT, what="the field to hold %r" % text)

            # The keys that edit the field, as before.
            s.send_text("abc")
            field_is("abc", 3)
            for key, text, offset in (("BSpace", "ab", 2), ("Tab", "ab", 3), ("C-h", "ab", 2), ("Home", "ab", 0),
                                      ("End", "ab", 2)):
                s.send_keys(key)
                field_is(text, offset)
            # Ctrl with a letter and Alt with a letter do nothing here, as without the mode.
            s.send_keys("C-b", "M-b")
            s.wait_stable(quiet=0.2)
            field_is("ab", 2)
            # Ctrl+Enter: the hint.
            word = play.question(s)
            s.send_keys("C-Enter")
            field_is(english[word])
            # Enter takes the answer; Esc ends practice with its results.
            s.send_keys("Enter")
            field_is("", 0)
            s.send_keys("Escape")
            s.wait_for_text(play.RESULTS_TITLE)
            s.wait_stable(quiet=0.15)
            s.send_keys("q")
            s.wait_gone(play.RESULTS_TITLE)
            s.wait_stable(quiet=0.15)
            s.send_keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
            tt.assert_terminal_given_back(self, s)


class WaysOut(unittest.TestCase):
    def test_every_way_out_resets_the_key_reporting(self):
        for way in ("Esc", signal.SIGTERM, signal.SIGSEGV, signal.SIGHUP, signal.SIGTSTP):
            name = way if isinstance(way, str) else way.name
            with self.subTest(way=name), tp.PtyRun(BINARY) as run:
                run.wait_for(tp.MENU_TITLE)
                run.wait_quiet(0.2)
                self.assertIn(tp.KEYS_ON, run.data())
                mark = len(run.data())
                if way == "Esc":
                    run.write(b"\x1b")
                    self.assertEqual(run.wait(), 0)
                else:
                    run.signal(way)
                    if way != signal.SIGTSTP:
                        self.assertEqual(run.wait(), -way)
                run.wait_quiet(0.2)
                out = run.data()
                left = out.find(tp.ALTERNATE_OFF, mark)
                self.assertGreater(left, 0)
                # Reset before the alternate screen is left, and not asked for again in between.
                self.assertGreater(out.rfind(tp.KEYS_OFF, mark, left), out.rfind(tp.KEYS_ON, 0, left))
                if way == signal.SIGTSTP:
                    # A group no shell watches goes on at once: the terminal is taken again, keys asked for again.
                    self.assertGreater(out.find(tp.KEYS_ON, left), left)


def free_display():
    for number in range(90 + os.getpid() % 50, 200):
        if not os.path.exists("/tmp/.X11-unix/X%d" % number) and not os.path.exists("/tmp/.X%d-lock" % number):
            return ":%d" % number
    raise unittest.SkipTest("no free X display number")


@unittest.skipUnless(all(shutil.which(p) for p in ("Xvfb", "xterm", "xdotool")), "Xvfb, xterm and xdotool are needed")
class Xterm(unittest.TestCase):
    """tobix in a real xterm, its screen read from xterm's own log of what
    the program wrote."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="tobix-xterm-")
        self.display = free_display()
        self.server = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.env = dict(os.environ, DISPLAY=self.display, LANG="C.UTF-8", LC_ALL="C.UTF-8")
        for name in ("TMUX", "COLORTERM", "WINDOWID"):
            self.env.pop(name, None)
        deadline = time.monotonic() + 10
        while subprocess.run(["xdotool", "getmouselocation"], env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            if time.monotonic() > deadline:
                self.fail("Xvfb did not start")
            time.sleep(0.05)
        self.log = os.path.join(self.dir, "xterm.log")
        self.title = "tobix-test-%d" % os.getpid()
        self.xterm = subprocess.Popen(["xterm", "-geometry", "80x25", "-tn", "xterm-256color", "-title", self.title,
                                       "-l", "-lf", self.log, "-e", BINARY], env=self.env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.model = Model(25, 80, bce=True)

    def tearDown(self):
        for process in (self.xterm, self.server):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def screen(self):
        """The screen as the whole log so far leaves it (read afresh each
        time, so that no sequence is cut between two reads)."""
        self.model = Model(25, 80, bce=True)
        if os.path.exists(self.log):
            with open(self.log, "rb") as f:
                self.model.feed(f.read())
        return self.model.text()

    def wait_until(self, predicate, what):
        deadline = time.monotonic() + TIMEOUT
        while True:
            value = predicate(self.screen())
            if value:
                return value
            if time.monotonic() > deadline:
                self.fail("timed out waiting for %s; the screen:\n%s" % (what, "\n".join(self.screen())))
            time.sleep(0.05)

    def wait_stable(self, quiet=0.3):
        size, since = -1, time.monotonic()
        while time.monotonic() - since < quiet:
            now = os.path.getsize(self.log) if os.path.exists(self.log) else 0
            if now != size:
                size, since = now, time.monotonic()
            time.sleep(0.03)
        self.screen()

    def key(self, *names):
        subprocess.run(["xdotool", "key", "--delay", "60"] + list(names), env=self.env, check=True)

    def field(self):
        return self.screen()[self.model.row][8:70].rstrip()

    def test_ctrl_enter_gives_the_hint(self):
        english = play.english_of(BINARY)
        window = subprocess.run(["xdotool", "search", "--sync", "--name", self.title], env=self.env,
                                stdout=subprocess.PIPE, text=True, timeout=20).stdout.split()[0]
        subprocess.run(["xdotool", "windowfocus", "--sync", window], env=self.env, check=True, timeout=20)
        subprocess.run(["xdotool", "mousemove", "--window", window, "5", "5"], env=self.env, check=True)
        self.wait_until(lambda rows: any(play.MENU_TITLE in r for r in rows), "the main menu")
        self.wait_stable()
        self.key("Down")
        self.wait_stable()
        self.key("Return")
        self.wait_until(lambda rows: any(play.TYPING_QUESTION.search(r) for r in rows), "a question")
        self.wait_stable()
        word = next(play.TYPING_QUESTION.search(r).group(1) for r in self.screen() if play.TYPING_QUESTION.search(r))
        self.key("a", "b", "BackSpace", "Tab")
        self.wait_stable()
        self.assertEqual(self.field(), "a")
        self.key("ctrl+Return")
        self.wait_until(lambda rows: self.field() == english[word], "the hint in the field")


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
