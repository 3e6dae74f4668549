"""Terminals as users have them: without colours, with a name terminfo does
not know, with direct colour."""

import subprocess
import unittest

import tobix_play as play
import tobix_tmux as tt

BINARY = None
BAR_COLUMN = 30


def look(cell):
    return (cell.fg, cell.bg, cell.bold, cell.reverse, cell.underline)


def known_to_terminfo(term):
    return subprocess.run(["infocmp", term], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


class TerminalKinds(unittest.TestCase):
    def test_without_colours_the_bar_the_field_and_the_pointer_show(self):
        for term in ("vt100", "xterm-mono"):
            with self.subTest(term=term), tt.Session(BINARY, term=term) as s:
                s.wait_for_text(play.MENU_TITLE)
                cells = s.wait_stable()
                self.assertIsNone(cells[play.MENU_ITEM_ROWS[0]][BAR_COLUMN].fg)  # no colours sent
                looks = [look(cells[r][BAR_COLUMN]) for r in play.MENU_ITEM_ROWS]
                # The bar on item 1 looks like none of the other items, and moves.
                self.assertNotIn(looks[0], looks[1:], looks)
                s.send_keys("Down")
                s.wait_until(lambda: look(s.cells()[play.MENU_ITEM_ROWS[1]][BAR_COLUMN]) == looks[0], what="the bar on item 2")
                self.assertEqual(look(s.cells()[play.MENU_ITEM_ROWS[0]][BAR_COLUMN]), looks[1])
                if term == "xterm-mono":
                    # The pointer, moved onto the background, stands out from its neighbours.
                    s.send_bytes(b"\x1b[<35;11;4M")
                    s.wait_until(lambda: look(s.cells()[3][10]) != look(s.cells()[3][12]), what="the pointer")
                    self.assertEqual(look(s.cells()[3][9]), look(s.cells()[3][12]))
                # Practice: the answer field stands out from its window.
                s.send_keys("Enter")
                s.wait_for_text(play.PRACTICE_TITLE)
                s.wait_until(lambda: play.question(s) and s.cursor()[2], what="a question with the cursor")
                cells = s.wait_stable()
                row = s.cursor()[1]
                self.assertNotEqual(look(cells[row][20]), look(cells[row][6]))
                s.send_keys("Escape")
                s.wait_for_text(play.RESULTS_TITLE)
                s.wait_stable()
                s.send_keys("q")
                s.wait_gone(play.RESULTS_TITLE)
                s.wait_stable()
                tt.leave_with_escape(self, s)

    def test_an_xterm_like_name_that_terminfo_lacks_runs_with_xterm_controls(self):
        names = ["tobixtest-256color"] + [t for t in ("xterm-kitty", "alacritty", "foot", "wezterm", "xterm-ghostty")
                                          if not known_to_terminfo(t)]
        for term in names:
            with self.subTest(term=term), tt.Session(BINARY, term=term) as s:
                s.wait_for_text(play.MENU_TITLE)
                play.wait_menu_item(s, 1)
                self.assertEqual(s.flags()["alternate_on"], "1")
                self.assertEqual(s.cells()[play.MENU_ITEM_ROWS[1]][BAR_COLUMN].bg, 19)  # blue of the 256 colours
                s.click(BAR_COLUMN, play.MENU_ITEM_ROWS[2])  # the mouse reports are on
                play.wait_menu_item(s, 3)
                s.send_keys("Escape")
                self.assertEqual(s.wait_exit(), 0)
                notice = "tobix: TERM=%s is not in terminfo; xterm-256color's controls were used" % term
                s.wait_until(lambda: notice in "".join(s.text()), what="the notice")
                tt.assert_terminal_given_back(self, s)
        # A name that is neither known nor xterm-like still fails, saying why.
        with tt.Session(BINARY, term="tobixtest") as s:
            self.assertEqual(s.wait_exit(), 1)
            s.wait_until(lambda: "TERM=tobixtest names a terminal that terminfo does not know" in "".join(s.text()),
                         what="why")

    def test_direct_colour_sends_the_exact_colours(self):
        for colorterm in ("truecolor", "24bit"):
            with self.subTest(colorterm=colorterm), tt.Session(BINARY, env={"COLORTERM": colorterm}) as s:
                s.wait_for_text(play.MENU_TITLE)
                play.wait_menu_item(s, 1)
                cells = s.cells()
                bar, item = cells[play.MENU_ITEM_ROWS[0]][BAR_COLUMN], cells[play.MENU_ITEM_ROWS[1]][BAR_COLUMN]
                self.assertEqual((bar.bg, item.bg), ("#00aaaa", "#0000aa"))
                title = next(c for c in cells[play.MENU_ITEM_ROWS[0] - 2] if c.char != " " and c.bg == "#0000aa")
                self.assertEqual(title.fg, "#ffffff")
                s.send_keys("Escape")
                self.assertEqual(s.wait_exit(), 0)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
