"""A whole test answered right, as a learner who knows every word would:
168 words typed, 169 chosen, the mark 5.0, the congratulation, the pictures
of tobix.ovl shown in the terminal, and the main menu built again.

The words are read off the screen and looked up in the word list that
`tobix /dic` writes.
"""

import os
import unittest

import tobix_play as play
import tobix_tmux as tt

BINARY = None
TIMEOUT = 20.0
RECORD_BYTES = 768 + 320 * 200


class Reward(unittest.TestCase):
    def test_perfect_test_shows_the_pictures(self):
        with tt.Session(BINARY, term="xterm-256color") as s:
            play.play_perfect_test(
                s, BINARY, TIMEOUT,
                check_offered=lambda offered, right: self.assertEqual(offered.count(right), 1, offered))
            s.wait_stable(quiet=0.2, timeout=TIMEOUT)
            s.send_keys("Space")
            s.wait_for_text(" Поздоровляю ", timeout=TIMEOUT)
            s.wait_stable(quiet=0.2, timeout=TIMEOUT)
            s.send_keys("Space")

            # The pictures: the whole pane in half blocks of many colours.
            def picture():
                cells = s.cells()
                glyphs = {c.char for row in cells for c in row}
                if not glyphs <= {"\u2580", " "}:
                    return None
                colours = {c.fg for row in cells for c in row if c.char != " "} | {c.bg for row in cells for c in row}
                return cells if len(colours) > 16 else None

            shown = []
            while len(shown) < 50:
                cells = s.wait_until(lambda: picture() or (play.MENU_TITLE in "".join(s.text())),
                                     timeout=TIMEOUT, what="a picture or the main menu")
                if cells is True:
                    break
                s.wait_stable(quiet=0.2, timeout=TIMEOUT)
                cells = s.cells()
                self.assertFalse(s.cursor()[2], "the cursor shows over the picture")
                if shown:
                    self.assertNotEqual(cells, shown[-1], "the same picture twice")
                shown.append(cells)
                s.send_keys("Space")
            # The program finds its picture file beside itself.
            records = os.path.getsize(os.path.join(os.path.dirname(BINARY), "tobix.ovl")) // RECORD_BYTES
            self.assertEqual(len(shown), records, "pictures in tobix.ovl")

            # Back in text mode: the main screen built again, item 1 highlighted.
            s.wait_for_text(play.MENU_TITLE, timeout=TIMEOUT)
            play.wait_menu_item(s, 1)
            s.wait_until(lambda: s.text()[0].startswith(" Vermalindoquastery"), what="the background")
            tt.leave_with_escape(self, s, timeout=TIMEOUT)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
