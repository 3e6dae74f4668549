"""Terminals much larger than the screen cost what an 80x25 one does: the
margins are erased, not written, and absurd sizes neither exhaust memory
nor slow the answer to a key; whatever the size, the terminal is given back.

The output is followed in a small model of the terminal (tobix_model), so
that the colour of the erased margins is seen as the terminal shows it."""

import time
import unittest

import tobix_pty as tp
import tobix_tmux as tt
from tobix_model import Model

BINARY = None
ESC = b"\x1b"


class MenuRun:
    """A run to the main menu at rest and out by Esc: what was written up to
    the menu (menu) and in all (out), the exit status, the seconds Esc took
    to answer, and whether the terminal's modes came back."""

    def __init__(self, lines, columns, term="xterm-256color"):
        with tp.PtyRun(BINARY, term=term, lines=lines, columns=columns) as run:
            run.wait_for(tp.MENU_TITLE, timeout=20)
            run.wait_quiet(0.5, timeout=20)
            self.menu = run.data()
            start = time.monotonic()
            run.write(ESC)
            self.status = run.wait(timeout=20)
            self.answer = time.monotonic() - start
            self.given_back = run.modes() == run.modes_before
            run.wait_quiet(0.1)
            self.out = run.data()


class LargeTerminals(unittest.TestCase):
    def test_any_size_costs_what_a_normal_one_does(self):
        normal = MenuRun(25, 80)
        self.assertEqual(normal.status, 0)
        # At absurd sizes the cursor addresses alone grow by a few digits each.
        for lines, columns, most in ((100, 300, 1.25), (4000, 4000, 1.5), (65535, 65535, 1.5), (25, 65535, 1.5),
                                     (65535, 80, 1.5)):
            with self.subTest(size="%dx%d" % (columns, lines)):
                run = MenuRun(lines, columns)
                self.assertEqual(run.status, 0)
                self.assertTrue(run.given_back, "the terminal's modes were not given back")
                self.assertTrue(run.out.endswith(tp.ALTERNATE_OFF), repr(run.out[-100:]))
                self.assertLess(run.answer, 2.0, "Esc answered after %.1f s" % run.answer)
                self.assertLessEqual(len(run.menu), most * len(normal.menu), "%d bytes against %d at 80x25" % (
                    len(run.menu), len(normal.menu)))

    def test_margins_are_erased_in_the_screens_black_or_the_default_colours(self):
        # xterm-256color erases in the current background (bce); tmux-256color
        # does not say it can, so the margins keep the default colours.
        for term, bce, margin in (("xterm-256color", True, 16), ("tmux-256color", False, None)):
            with self.subTest(term=term):
                normal = MenuRun(25, 80, term)
                reference = Model(25, 80, bce)
                reference.feed(normal.menu)
                lines, columns = 31, 101
                model = Model(lines, columns, bce)
                run = MenuRun(lines, columns, term)
                self.assertEqual(run.status, 0)
                model.feed(run.menu)
                top, left = (lines - 25) // 2, (columns - 80) // 2
                for r in range(lines):
                    for c in range(columns):
                        if top <= r < top + 25 and left <= c < left + 80:
                            continue
                        self.assertEqual(model.cells[r][c], (" ", margin), "cell %d,%d" % (c, r))
                self.assertEqual([row[left:left + 80] for row in model.text()[top:top + 25]], reference.text())
                # Not one cell at a time: the margins written as cells would
                # cost some 5,000 bytes more than the 80x25 screen.
                self.assertLess(len(run.menu), len(normal.menu) + 1000)

    def test_a_resize_to_an_absurd_size_and_back(self):
        with tp.PtyRun(BINARY, lines=25, columns=80) as run:
            run.wait_for(tp.MENU_TITLE)
            run.wait_quiet(0.3)
            for lines, columns in ((65535, 65535), (25, 80), (4000, 4000), (30, 100)):
                mark = len(run.data())
                run.resize(lines, columns)
                run.wait_quiet(0.3, timeout=20)
                self.assertLess(len(run.data()) - mark, 6000, "%dx%d" % (columns, lines))
            self.assertIsNone(run.proc.poll())
            run.write(ESC)
            self.assertEqual(run.wait(timeout=20), 0)
            self.assertEqual(run.modes(), run.modes_before)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
