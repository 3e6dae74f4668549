"""Every mode and every key of the program in each terminal it is used in.

One walk through the program runs for each TERM (xterm-256color,
tmux-256color, screen-256color, rxvt-unicode-256color and the Linux console's
eight colours) in 80x25 and in 80x50 (--rows=50): the main menu, the word
list with its help, practice with its dictionary, word list, results and
hints, the test's opening and typing stage with Esc and the shame banner,
the about window; each reached once with keys and once with the mouse, with
every key the screens take. Keys are sent by tmux's names; tmux sends them
in its own forms (the xterm ones) whatever the TERM, so what differs between
the walks is what the program sends: the colours, the cursor, the alternate
screen of each entry. The other terminals' key forms are in test_keys.py.

The walks run side by side, each in a tmux server of its own.
"""

import concurrent.futures
import os
import traceback
import unittest

import tobix_play as play
import tobix_tmux as tt

BINARY = None
TERMS = ("xterm-256color", "tmux-256color", "screen-256color", "rxvt-unicode-256color", "linux")
ROWS = (25, 50)
CLICK_COLUMN = 30  # clicks on the item texts, away from the columns where bars are looked at
TIMEOUT = 20.0


class Walk:
    def __init__(self, session, pairs):
        self.s = session
        self.pairs = pairs
        self.english = {u: e for e, u in pairs}

    def wait(self, text):
        self.s.wait_for_text(text, timeout=TIMEOUT)

    def gone(self, text):
        self.s.wait_gone(text, timeout=TIMEOUT)
        self.stable()

    def stable(self):
        # Input during an animation is not lost but a click is (the program
        # sees only where the mouse is and which buttons are down when it
        # looks), and windows that wait empty the keyboard first: the next
        # key or click waits until the screen is still.
        self.s.wait_stable(quiet=0.12, timeout=TIMEOUT)

    def until(self, predicate, what):
        self.s.wait_until(predicate, timeout=TIMEOUT, what=what)

    def keys(self, *names):
        self.s.send_keys(*names)

    def click(self, column, row, button=0):
        self.stable()
        self.s.click(column, row, button)

    def item(self, n):
        play.wait_menu_item(self.s, n)

    def choose_by_mouse(self, n):
        # A click on another item moves the bar there; a click on the bar chooses.
        if play.menu_item(self.s) != n:
            self.click(CLICK_COLUMN, play.MENU_ITEM_ROWS[n - 1])
            self.item(n)
        self.click(CLICK_COLUMN, play.MENU_ITEM_ROWS[n - 1])

    def menu(self, item):
        self.wait(play.MENU_TITLE)
        self.item(item)
        self.stable()

    def top_entry(self, n, dictionary=False):
        expected = play.browser_entry(self.pairs, n, dictionary)
        self.until(lambda: play.browser_top(self.s) == expected,
                   "entry %d (%s) on the first row" % (n, expected))

    def field(self, text, offset=None):
        def check():
            got, at = play.field(self.s)
            return got == text and (offset is None or at == offset)
        self.until(check, "the field to hold %r%s" % (text, "" if offset is None else " at %d" % offset))

    # --- the main menu

    def main_menu_keys(self):
        self.menu(1)
        for key, item in (("Down", 2), ("Down", 3), ("Up", 2), ("End", 5), ("Home", 1), ("PageDown", 5),
                          ("PageUp", 1), ("Right", 5), ("Left", 1), ("Up", 1)):
            self.keys(key)
            self.item(item)
        # F1 and Ctrl+F1 open the about window; afterwards item 4 is highlighted.
        for key in ("F1", "C-F1"):
            self.keys(key)
            self.wait(play.ABOUT_TITLE)
            self.stable()
            self.keys("q")
            self.gone(play.ABOUT_TITLE)
            self.menu(4)
        # Letters and unknown keys change nothing.
        before = self.s.cells()
        self.keys("a", "F2", "Insert", "C-F3")
        self.s.wait_stable(quiet=0.2, timeout=TIMEOUT)
        assert self.s.cells() == before, "a key that does nothing changed the menu:\n" + self.s.dump()
        self.keys("Home")
        self.item(1)

    def main_menu_mouse(self):
        self.menu(1)
        # A click moves the bar, a click on the bar chooses; the right button is help.
        self.click(CLICK_COLUMN, play.MENU_ITEM_ROWS[2])
        self.item(3)
        self.click(CLICK_COLUMN, play.MENU_ITEM_ROWS[0])
        self.item(1)
        self.click(CLICK_COLUMN, play.MENU_ITEM_ROWS[1] + 1)  # between items 2 and 3: item 2
        self.item(2)
        self.click(CLICK_COLUMN, play.MENU_ITEM_ROWS[0])
        self.item(1)
        self.click(CLICK_COLUMN, 5, button=2)
        self.wait(play.ABOUT_TITLE)
        self.click(CLICK_COLUMN, 5)
        self.gone(play.ABOUT_TITLE)
        self.menu(4)
        self.click(CLICK_COLUMN, play.MENU_ITEM_ROWS[0])
        self.item(1)

    # --- item 1

    def word_list_keys(self):
        self.menu(1)
        for leave in ("Escape", "Enter", "M-x"):
            self.keys("Enter")
            self.wait(play.BROWSER_TITLE)
            self.top_entry(1)
            if leave == "Escape":
                for key, top in (("Down", 2), ("Down", 3), ("Up", 2), ("PageDown", 9), ("PageUp", 2),
                                 ("End", 162), ("Down", 162), ("Home", 1), ("Up", 1), ("C-PageDown", 162),
                                 ("C-PageUp", 1)):
                    self.keys(key)
                    self.top_entry(top)
                self.keys("F1")
                self.wait(play.HELP_TITLE)
                self.stable()
                self.keys("x")
                self.gone(play.HELP_TITLE)
                self.top_entry(1)
            self.keys(leave)
            self.gone(play.BROWSER_TITLE)
            self.menu(1)

    def word_list_mouse(self):
        self.menu(1)
        self.choose_by_mouse(1)
        self.wait(play.BROWSER_TITLE)
        self.top_entry(1)
        self.click(CLICK_COLUMN, 17)  # released on row 18 and below: a step down
        self.top_entry(2)
        self.click(CLICK_COLUMN, 11)  # rows 10..16: a step up
        self.top_entry(1)
        self.click(CLICK_COLUMN, 14, button=2)
        self.wait(play.HELP_TITLE)
        self.click(CLICK_COLUMN, 14)
        self.gone(play.HELP_TITLE)
        self.click(CLICK_COLUMN, 4)  # rows 1..9: leave
        self.gone(play.BROWSER_TITLE)
        self.menu(1)

    # --- item 2

    def start_practice(self, with_mouse):
        if with_mouse:
            self.choose_by_mouse(2)
        else:
            self.keys("Down")
            self.item(2)
            self.keys("Enter")
        self.wait(play.PRACTICE_TITLE)
        self.until(lambda: play.question(self.s) and self.s.cursor()[2], "a question with the cursor")
        self.stable()

    def nested_window(self, key, text, closing="Escape"):
        self.keys(key)
        self.wait(text)
        self.stable()
        self.keys(closing)
        self.gone(text)

    def practice_keys(self):
        self.menu(1)
        self.start_practice(with_mouse=False)
        word = play.question(self.s)
        self.s.send_text("abc")
        self.field("abc", 3)
        # Tab is a space: the text ends in one, the cursor after it.
        for key, text, offset in (("BSpace", "ab", 2), ("Home", "ab", 0), ("DC", "b", 0), ("End", "b", 1),
                                  ("Left", "b", 0), ("Right", "b", 1), ("Tab", "b", 2), ("C-h", "b", 1)):
            self.keys(key)
            self.field(text, offset)
        # Keys the answer line does not take leave the field as it is.
        self.keys("Up", "Down", "PageUp", "PageDown", "C-PageUp", "C-PageDown", "M-F10", "F2", "Insert")
        self.s.wait_stable(quiet=0.2, timeout=TIMEOUT)
        self.field("b", 1)
        # The helps of practice, each back to the same field.
        self.nested_window("F1", play.RESULTS_TITLE, closing="q")
        self.nested_window("F3", play.browser_entry(self.pairs_by_ukrainian()[0], 1, dictionary=True))
        for key in ("S-F3", "C-F3", "M-F3"):
            self.nested_window(key, play.browser_entry(self.pairs, 1))
        self.field("b", 1)
        # The hints: Ctrl+J and Ctrl+F1 put the word in.
        self.keys("C-j")
        self.field(self.english[word])
        self.keys("C-F1")
        self.field(self.english[word])
        self.keys("Enter")
        self.field("", 0)
        self.keys("Escape")
        self.wait(play.RESULTS_TITLE)
        self.stable()
        self.keys("q")
        self.gone(play.RESULTS_TITLE)
        self.menu(2)

    def pairs_by_ukrainian(self):
        # The dictionary's order: by the code page 1125 bytes of the Ukrainian word.
        return [sorted(self.pairs, key=lambda p: p[1].encode("cp1125"))]

    def practice_mouse(self):
        self.menu(2)
        self.start_practice(with_mouse=True)
        self.click(CLICK_COLUMN, 20, button=2)
        self.wait(play.RESULTS_TITLE)
        self.stable()
        self.click(CLICK_COLUMN, 20)
        self.gone(play.RESULTS_TITLE)
        self.click(CLICK_COLUMN, 2)  # the top six rows: as Esc
        self.wait(play.RESULTS_TITLE)
        self.stable()
        self.click(CLICK_COLUMN, 20)
        self.gone(play.RESULTS_TITLE)
        self.menu(2)

    # --- item 3

    def start_test(self, with_mouse):
        if with_mouse:
            self.choose_by_mouse(3)
        else:
            self.keys("Down")
            self.item(3)
            self.keys("Enter")
        self.wait(play.TEST_OPENING)
        self.s.wait_until(lambda: play.find_row(self.s.text(), play.TEST_KEY_HELP) is not None and self.s.cursor()[2],
                          timeout=TIMEOUT, what="the typing stage")

    def test_keys(self):
        self.menu(2)
        self.start_test(with_mouse=False)
        first = play.question(self.s)
        # Alt+F10 at the first word does nothing.
        self.keys("M-F10")
        self.s.send_text("zzz")
        self.field("zzz")
        self.keys("Enter")
        self.until(lambda: play.question(self.s) not in (None, first), "the second word")
        self.field("", 0)
        # At the second word Alt+F10 goes back to the first, with its answer.
        self.keys("M-F10")
        self.until(lambda: play.question(self.s) == first, "the first word again")
        self.field("zzz", 3)
        # No hints, dictionary or word list in the test; F1 only tells when results come.
        self.keys("C-j", "F3", "S-F3")
        self.s.wait_stable(quiet=0.2, timeout=TIMEOUT)
        self.field("zzz", 3)
        self.nested_window("F1", play.RESULTS_LATER, closing="q")
        self.keys("Escape")
        self.wait(play.SHAME)
        self.stable()
        self.keys("q")
        self.gone(play.SHAME)
        self.menu(3)

    def test_mouse(self):
        self.menu(3)
        self.start_test(with_mouse=True)
        self.click(CLICK_COLUMN, 1)
        self.wait(play.SHAME)
        self.stable()
        self.click(CLICK_COLUMN, 1)
        self.gone(play.SHAME)
        self.menu(3)

    # --- item 4

    def about(self):
        self.menu(3)
        self.keys("Down")
        self.item(4)
        self.keys("Enter")
        self.wait(play.ABOUT_TITLE)
        self.stable()
        self.keys("Enter")
        self.gone(play.ABOUT_TITLE)
        self.menu(4)
        self.choose_by_mouse(4)
        self.wait(play.ABOUT_TITLE)
        self.stable()
        self.click(CLICK_COLUMN, 3)
        self.gone(play.ABOUT_TITLE)
        self.menu(4)

    def leave(self, way):
        if way == "item 5 by keys":
            self.keys("End")
            self.item(5)
            self.keys("Enter")
        elif way == "item 5 by mouse":
            self.choose_by_mouse(5)
        else:
            self.keys(way)


WAYS_OUT = ("Escape", "M-x", "item 5 by keys", "item 5 by mouse")


def walk(term, rows, way_out):
    """One walk; returns None or the failure as text."""
    args = ["--rows=50"] if rows == 50 else []
    try:
        with tt.Session(BINARY, args=args, width=80, height=rows, term=term) as s:
            w = Walk(s, play.word_pairs(BINARY))
            for step in (w.main_menu_keys, w.main_menu_mouse, w.word_list_keys, w.word_list_mouse,
                         w.practice_keys, w.practice_mouse, w.test_keys, w.test_mouse, w.about):
                try:
                    step()
                except Exception as e:
                    return "%s: %s" % (step.__name__, "".join(traceback.format_exception_only(e)))
            w.leave(way_out)
            status = s.wait_exit(timeout=TIMEOUT)
            if status != 0:
                return "exit status %d" % status
            # The terminal given back, checked as assert_terminal_given_back does.
            if s.stty("after") != s.stty("before"):
                return "stty -g differs"
            s.wait_for_text("tobix-e2e: after")
            if not any("tobix-e2e: before" in r for r in s.text()):
                return "the normal screen is not back:\n" + s.dump()
            if s.flags() != tt.baseline_flags():
                return "pane flags %s" % s.flags()
    except Exception:
        return traceback.format_exc()
    return None


class Terminals(unittest.TestCase):
    def test_every_mode_and_key_in_each_terminal(self):
        play.word_pairs(BINARY)
        tt.baseline_flags()
        configs = [(term, rows) for rows in ROWS for term in TERMS]
        only = os.environ.get("TOBIX_E2E_TERMS")
        if only:
            configs = [c for c in configs if c[0] in only.split(",")]
        workers = int(os.environ.get("TOBIX_E2E_PARALLEL", "0")) or min(len(configs), 2 * (os.cpu_count() or 2) + 2)
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            futures = {(term, rows): pool.submit(walk, term, rows, WAYS_OUT[i % len(WAYS_OUT)])
                       for i, (term, rows) in enumerate(configs)}
            for (term, rows), future in futures.items():
                with self.subTest(term=term, rows=rows):
                    failure = future.result()
                    self.assertIsNone(failure, failure)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
