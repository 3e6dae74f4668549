"""Whatever comes through the terminal, the program goes on and takes no key
that was not typed: unknown escape sequences, invalid UTF-8, NUL bytes,
random bytes and a paste of 100 KB, all at the answer line of practice."""

import os
import random
import unittest

import tobix_play as play
import tobix_tmux as tt

BINARY = None
TIMEOUT = 20.0
FIELD_LIMIT = 61  # the 62-column field takes 61 characters

UNKNOWN_SEQUENCES = [
    b"\x1b[99~", b"\x1b[1;9Z", b"\x1b[200~", b"\x1b[201~", b"\x1b[?1;2c", b"\x1b[>0;276;0c",
    b"\x1b]0;a title\x07", b"\x1b]11;rgb:0000/0000/0000\x1b\\", b"\x1bP1$r0m\x1b\\", b"\x1b[" + b"1;" * 300 + b"m",
    b"\x1b[<64;10;10M", b"\x1b[<65;10;10M", b"\x1bO5Z", b"\x1b[[Z", b"\x1b[3;3;3;3;3~", b"\x1b[12;30R",
    b"\x1b[I", b"\x1b[O", b"\x1b[2$", b"\x1b[27;5;9~",
]
# Each broken off or malformed; the "(" after the lone lead byte C3h is a
# character of its own and is taken.
INVALID_UTF8 = [b"\xff", b"\xfe\xfe", b"\xa0\xa1", b"\xe2\x82", b"\xf0\x90\x80", b"\xed\xa0\x80",
                b"\xc0\xaf", b"\xf8\x88\x80\x80\x80", b"\xc3\x28"]


class BadInput(unittest.TestCase):
    def field_is(self, s, text):
        s.wait_until(lambda: play.field(s)[0] == text, timeout=TIMEOUT, what="the field to hold %r" % text)
        s.wait_stable(quiet=0.2, timeout=TIMEOUT)
        self.assertEqual(play.field(s)[0], text)

    def test_garbage_at_the_answer_line(self):
        with tt.Session(BINARY) as s:
            s.wait_for_text(play.MENU_TITLE)
            play.wait_menu_item(s, 1)
            s.send_keys("Down")
            play.wait_menu_item(s, 2)
            s.send_keys("Enter")
            s.wait_until(lambda: play.question(s) and s.cursor()[2], timeout=TIMEOUT, what="the answer line")

            # Unknown sequences are dropped whole: nothing of them in the field.
            for sequence in UNKNOWN_SEQUENCES:
                s.send_bytes(sequence)
            s.send_text("ok")
            self.field_is(s, "ok")

            # Invalid UTF-8 and NUL bytes give no characters either.
            for sequence in INVALID_UTF8:
                s.send_bytes(sequence)
            s.send_bytes(b"\x00" * 64)
            s.send_text("й")
            self.field_is(s, "ok(й")

            # Random bytes without the ones that end the answer line (Enter,
            # Esc, Ctrl+J, Ctrl+M): characters, controls, broken UTF-8.
            rng = random.Random(20260101)
            noise = bytes(b for b in (rng.randrange(256) for _ in range(20000)) if b not in (0x0A, 0x0D, 0x1B))
            for start in range(0, len(noise), 2000):
                s.send_bytes(noise[start:start + 2000])
            s.wait_stable(quiet=0.3, timeout=TIMEOUT)
            text, _ = play.field(s)
            self.assertLessEqual(len(text), FIELD_LIMIT)
            # Still answering: the field emptied with Backspace and typed again.
            s.send_keys("End", *["BSpace"] * FIELD_LIMIT)
            self.field_is(s, "")
            s.send_text("ready")
            self.field_is(s, "ready")

            # A paste of 100 KB: the field keeps its first 61 characters and
            # the program takes keys again once it has gone through it.
            s.send_keys("Home", *["DC"] * 5)
            self.field_is(s, "")
            words = "".join(rng.choice("abcdefghijklmnopqrstuvwxyz ") for _ in range(100 * 1024))
            path = os.path.join(s.dir, "paste.txt")
            with open(path, "w") as f:
                f.write(words)
            s._run("load-buffer", path)
            s._run("paste-buffer", "-t", "main")
            self.field_is(s, words[:FIELD_LIMIT].rstrip())
            s.send_keys("BSpace")
            self.field_is(s, words[:FIELD_LIMIT - 1].rstrip())

            s.send_keys("Escape")
            s.wait_for_text(play.RESULTS_TITLE, timeout=TIMEOUT)
            s.wait_stable(quiet=0.2, timeout=TIMEOUT)
            s.send_keys("Space")
            s.wait_for_text(play.MENU_TITLE, timeout=TIMEOUT)
            play.wait_menu_item(s, 2)
            tt.leave_with_escape(self, s, timeout=TIMEOUT)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
