"""The program in a locale of another character set: the screen is written
in it and typed letters are read in it."""

import os
import shutil
import subprocess
import tempfile
import unittest

import tobix_play as play
import tobix_pty as tp
import tobix_tmux as tt

BINARY = None
TYPED = "ґїєі"  # letters that no screen of practice shows


class Locale(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.locales = tempfile.mkdtemp(prefix="tobix-locales-")
        cls.made = []
        for charset in ("KOI8-U", "CP1251"):
            name = "uk_UA." + charset
            if shutil.which("localedef") and subprocess.run(
                    ["localedef", "-i", "uk_UA", "-f", charset, os.path.join(cls.locales, name)],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode in (0, 1) and \
                    os.path.isdir(os.path.join(cls.locales, name)):
                cls.made.append((name, charset))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.locales, ignore_errors=True)

    def test_typed_letters_in_the_locales_character_set_reach_the_answer_field(self):
        if not self.made:
            self.skipTest("localedef cannot make a uk_UA locale here")
        for name, charset in self.made:
            codec = charset.lower().replace("-", "_")
            env = {"LOCPATH": self.locales, "LC_ALL": name, "LANG": name}
            with self.subTest(locale=name), tp.PtyRun(BINARY, env=env) as run:
                run.wait_for(play.MENU_TITLE.encode(codec))
                run.wait_quiet()
                run.write(b"\x1b[B")
                run.wait_quiet()
                run.write(b"\r")
                run.wait_for(play.PRACTICE_TITLE.encode(codec))
                run.wait_quiet()
                start = len(run.data())
                run.write(TYPED.encode(codec))
                run.wait_for(TYPED.encode(codec), start=start)
                run.write(b"\x1b")
                run.wait_for(play.RESULTS_TITLE.encode(codec))
                run.wait_quiet()
                run.write(b"q")
                run.wait_quiet()
                run.write(b"\x1b")
                self.assertEqual(run.wait(), 0)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
