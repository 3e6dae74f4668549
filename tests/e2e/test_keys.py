"""Keys and clicks reach the program in the forms the terminals send them."""

import unittest

import tobix_tmux as tt

BINARY = None
MENU_TITLE = "Головне меню"
ABOUT_TITLE = " Iнформацiя "


class Keys(unittest.TestCase):
    def test_help_keys_of_each_terminal_and_the_mouse(self):
        # F1 and Ctrl+F1 in the main menu open the about window; a key or a
        # left click closes it. The menu empties the keyboard when it starts,
        # so each key waits until the menu is back and still.
        forms = [
            ("xterm F1", b"\x1bOP"),
            ("rxvt F1", b"\x1b[11~"),
            ("Linux console F1", b"\x1b[[A"),
            ("xterm Ctrl+F1", b"\x1b[1;5P"),
            ("rxvt Ctrl+F1", b"\x1b[11^"),
        ]
        with tt.Session(BINARY) as s:
            s.wait_for_text(MENU_TITLE)
            for name, sequence in forms:
                with self.subTest(name):
                    s.send_bytes(sequence)
                    s.wait_for_text(ABOUT_TITLE)
                    s.send_text("q")
                    s.wait_gone(ABOUT_TITLE)
                    s.wait_stable()
            # The right button is help too.
            s.send_bytes(b"\x1b[<2;10;10M")
            s.send_bytes(b"\x1b[<2;10;10m")
            s.wait_for_text(ABOUT_TITLE)
            s.click(9, 9)
            s.wait_gone(ABOUT_TITLE)
            s.wait_stable()
            # Alt+X as Esc and x.
            s.send_bytes(b"\x1bx")
            self.assertEqual(s.wait_exit(), 0)
            tt.assert_terminal_given_back(self, s)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
