"""The screen is centred in a larger terminal; a smaller one shows a notice
until it is large enough."""

import unittest

import tobix_tmux as tt

BINARY = None
MENU_TITLE = "Головне меню"


def screen_rows(session):
    session.wait_for_text(MENU_TITLE)
    return session.text()


class Size(unittest.TestCase):
    def assert_centred(self, session, reference):
        """The pane holds the 80x25 reference screen in its middle, blank around it."""
        width, height = session.width, session.height
        left, top = (width - 80) // 2, (height - 25) // 2
        rows = session.text()
        for r in range(height):
            for c in range(width):
                inside = left <= c < left + 80 and top <= r < top + 25
                if not inside:
                    # Erased, not written: tmux's capture does not tell an erased cell's colour
                    # (test_large_terminals follows the bytes for that).
                    self.assertEqual(rows[r][c], " ", "cell %d,%d outside the screen" % (c, r))
        for r in range(25):
            self.assertEqual(rows[top + r][left:left + 80], reference[r], "screen row %d" % r)

    def test_larger_terminal_centres_the_screen(self):
        with tt.Session(BINARY) as small:
            reference = screen_rows(small)
        with tt.Session(BINARY, width=100, height=30) as s:
            screen_rows(s)
            self.assert_centred(s, reference)
            # Mouse reports are relative to the centred screen: a click on
            # the last item of the menu leaves.
            row = next(i for i, r in enumerate(s.text()) if "Вихід із програми." in r)
            column = s.text()[row].index("Вихід")
            s.click(column, row)  # moves the bar there
            s.click(column, row)  # chooses
            self.assertEqual(s.wait_exit(), 0)
            tt.assert_terminal_given_back(self, s)

    def test_small_terminal_shows_a_notice_until_it_grows(self):
        with tt.Session(BINARY) as reference_session:
            reference = screen_rows(reference_session)
        with tt.Session(BINARY, width=60, height=20) as s:
            s.wait_for_text("Потрібен термінал щонайменше 80×25")
            s.wait_for_text("(зараз 60×20)")
            s.resize(80, 24)  # one row short
            s.wait_for_text("(зараз 80×24)")
            s.resize(100, 30)
            s.wait_for_text(MENU_TITLE)
            self.assert_centred(s, reference)
            s.resize(79, 30)
            s.wait_for_text("Потрібен термінал щонайменше 80×25")
            s.resize(80, 25)
            s.wait_for_text(MENU_TITLE)
            self.assertEqual(s.text(), reference)
            tt.leave_with_escape(self, s)

    def test_fifty_rows_need_a_taller_terminal(self):
        with tt.Session(BINARY, args=["--rows=50"], width=80, height=40) as s:
            s.wait_for_text("Потрібен термінал щонайменше 80×50")
            s.resize(80, 50)
            s.wait_for_text(MENU_TITLE)
            tt.leave_with_escape(self, s)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
