"""A storm of resizes while windows open and close: the program goes on and
the screen is exactly what it would be without them."""

import time
import unittest

import tobix_play as play
import tobix_tmux as tt

BINARY = None
RESIZES = 1000
BATCH = 20  # resizes per tmux call, so that they come as a burst
PAUSE = 0.06  # between the calls: the storm lasts about 3.5 s
SMALL = (60, 20)
TIMEOUT = 20.0


def burst(session, count, between=None):
    """count resizes alternating small and 80x25, ending at 80x25; between(i)
    runs after each batch."""
    sizes = [SMALL if i % 2 == 0 else (80, 25) for i in range(count)]
    for start in range(0, count, BATCH):
        commands = []
        for width, height in sizes[start:start + BATCH]:
            commands += ["resize-window", "-t", "main", "-x", str(width), "-y", str(height), ";"]
        session._run(*commands[:-1])
        if between:
            between(start // BATCH)
        time.sleep(PAUSE)
    session.width, session.height = 80, 25


class Resize(unittest.TestCase):
    def test_burst_of_resizes_while_windows_animate(self):
        # The screens to compare with, from a session that is never resized.
        with tt.Session(BINARY) as reference:
            reference.wait_for_text(play.MENU_TITLE)
            play.wait_menu_item(reference, 1)
            menu_one = reference.wait_stable(quiet=0.3)
            reference.send_keys("Down", "Down")
            play.wait_menu_item(reference, 3)
            menu_three = reference.wait_stable(quiet=0.3)

        with tt.Session(BINARY) as s:
            s.wait_for_text(play.MENU_TITLE)
            play.wait_menu_item(s, 1)
            s.wait_stable(quiet=0.3)

            # The word list opened and closed again and again: the main menu
            # window closes and opens with its animations in the storm. Enter
            # waits for the bar (the menu empties the keyboard before it
            # draws the bar); Esc goes at once (the word list reads it when
            # it is up).
            sent = []

            def toggle(batch):
                if sent and sent[-1] == "Enter":
                    sent.append("Escape")
                else:
                    # The screen may still be catching up with the last size.
                    deadline = time.monotonic() + 0.2
                    while play.menu_item(s) != 1:
                        if time.monotonic() > deadline:
                            return
                        time.sleep(0.02)
                    sent.append("Enter")
                s.send_keys(sent[-1])

            burst(s, RESIZES, toggle)
            if sent and sent[-1] == "Enter":
                s.send_keys("Escape")
                sent.append("Escape")
            self.assertGreaterEqual(len(sent), 6, "the word list opened and closed during the storm")
            s.wait_until(lambda: s.cells() == menu_one, timeout=TIMEOUT, what="the main menu as it was")
            self.assertEqual(s.wait_stable(quiet=0.3), menu_one)

            # The test's opening pauses and its typing stage, in another storm.
            s.send_keys("Down", "Down")
            play.wait_menu_item(s, 3)
            s.send_keys("Enter")
            s.wait_for_text(play.TEST_OPENING)
            burst(s, RESIZES)
            s.wait_until(lambda: play.question(s) and s.cursor()[2], timeout=TIMEOUT, what="the typing stage")
            s.send_keys("Escape")
            s.wait_for_text(play.SHAME, timeout=TIMEOUT)
            s.wait_stable(quiet=0.2)
            s.send_keys("Space")
            s.wait_gone(play.SHAME, timeout=TIMEOUT)
            s.wait_until(lambda: s.cells() == menu_three, timeout=TIMEOUT, what="the main menu as it was")

            tt.leave_with_escape(self, s, timeout=TIMEOUT)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
