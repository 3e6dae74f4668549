"""The program takes the terminal, shows its screen, and gives the terminal
back when it ends."""

import unittest

import tobix_tmux as tt

BINARY = None
MENU_TITLE = "Головне меню"


class StartAndExit(unittest.TestCase):
    def test_screen_is_shown_in_its_colours(self):
        with tt.Session(BINARY, term="xterm-256color") as s:
            s.wait_for_text(MENU_TITLE)
            flags = s.flags()
            self.assertEqual(flags["alternate_on"], "1")
            self.assertEqual((flags["mouse_any_flag"], flags["mouse_sgr_flag"]), ("1", "1"))
            self.assertEqual(flags["cursor_flag"], "0")
            cells = s.cells()
            # The patterned background is light grey on dark grey (87h), the
            # nearest fixed colours 248 and 240; the pointer sits on the first
            # cell with its colours inverted (F0h: black on white).
            self.assertEqual((cells[0][1].fg, cells[0][1].bg), (248, 240))
            self.assertEqual((cells[0][0].fg, cells[0][0].bg), (16, 231))
            # Box drawing reaches the terminal as Unicode.
            self.assertIn("╔", "".join(c.char for c in cells[2]))
            tt.leave_with_escape(self, s)

    def test_alt_x_leaves(self):
        with tt.Session(BINARY) as s:
            s.wait_for_text(MENU_TITLE)
            s.send_keys("M-x")
            self.assertEqual(s.wait_exit(), 0)
            tt.assert_terminal_given_back(self, s)

    def test_eight_colour_console(self):
        # The Linux console's entry: eight colours, bright foregrounds bold,
        # bright backgrounds as their dark colours.
        with tt.Session(BINARY, term="linux") as s:
            s.wait_for_text(MENU_TITLE)
            cell = s.cells()[0][1]
            self.assertEqual((cell.fg, cell.bg, cell.bold), (7, 0, False))
            tt.leave_with_escape(self, s)

    def test_mouse_click_chooses_an_item(self):
        # The last item of the main menu leaves the program.
        with tt.Session(BINARY) as s:
            s.wait_for_text(MENU_TITLE)
            row = next(i for i, r in enumerate(s.text()) if "Вихід із програми." in r)
            column = s.text()[row].index("Вихід")
            # The first click moves the bar there, the second chooses.
            s.click(column, row)
            s.click(column, row)
            self.assertEqual(s.wait_exit(), 0)
            tt.assert_terminal_given_back(self, s)

    def test_cursor_is_where_the_program_has_it(self):
        # Practice asks on an answer line, with the cursor shown; the menu
        # hides it. In a larger terminal it stands in the centred screen.
        with tt.Session(BINARY, width=100, height=30) as s:
            s.wait_for_text(MENU_TITLE)
            s.wait_stable()
            self.assertFalse(s.cursor()[2])
            s.send_keys("Down", "Enter")
            s.wait_until(lambda: s.cursor()[2], what="the cursor")
            s.wait_stable()
            x, y, _ = s.cursor()
            self.assertTrue(10 <= x < 90 and 2 <= y < 27, (x, y))
            s.send_text("ab")
            s.wait_until(lambda: s.cursor()[:2] == (x + 2, y), what="the cursor to move on")
            self.assertEqual(s.text()[y][x:x + 2], "ab")

    def test_standard_error_waits_until_the_screen_is_gone(self):
        message = "tobix-e2e: a line on standard error"
        with tt.Session(BINARY) as s:
            s.wait_for_text(MENU_TITLE)
            before = s.cells()
            # Written to whatever the program's standard error is now, as a
            # library or the runtime would write to it.
            with open("/proc/%d/fd/2" % s.program_pid(), "a") as stderr:
                stderr.write(message + "\n")
            s.send_keys("Down")
            s.wait_until(lambda: s.cells() != before, what="the bar to move")
            self.assertFalse(any(message in r for r in s.text()), s.dump())
            s.send_keys("Escape")
            self.assertEqual(s.wait_exit(), 0)
            # It comes out on the normal screen once the terminal is back.
            s.wait_for_text(message)
            tt.assert_terminal_given_back(self, s)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
