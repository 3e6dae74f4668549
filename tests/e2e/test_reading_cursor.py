"""Where the program hides its cursor, the terminal's hidden cursor rests on
what a reader should be reading: the menu's highlighted item, the word
list's page, the test's highlighted choice; a screen reader's review cursor
then lands there."""

import unittest

import tobix_tmux as tt

BINARY = None
MENU_TITLE = "Головне меню"
LIST_TITLE = "Цi слова треба запам'ятати:"
# The menu's bars start in column 8 (0-based 7), items on rows 13, 15, ...
BAR_COLUMN = 7
FIRST_ITEM_ROW = 12
# The test's choices: bars from column 23 (0-based 22), rows 12.. (11..).
CHOICE_COLUMN = 22
FIRST_CHOICE_ROW = 11
CHOICE_TEXT = "перекладається як:"
TYPED_QUESTIONS = 168


class ReadingCursor(unittest.TestCase):
    def rests_at(self, s, column, row, what):
        def there():
            x, y, shown = s.cursor()
            return (x, y, shown) == (column, row, False)
        s.wait_until(there, what="the hidden cursor on %s at %d,%d (it is at %r)" % (what, column, row, s.cursor()))

    def test_cursor_follows_the_highlight_and_the_list(self):
        # A larger pane shows the screen centred: the cursor moves with it.
        for width, height in ((80, 25), (100, 31)):
            left, top = (width - 80) // 2, (height - 25) // 2
            with self.subTest(size="%dx%d" % (width, height)), tt.Session(BINARY, width=width, height=height) as s:
                s.wait_for_text(MENU_TITLE)
                item = 1
                self.rests_at(s, left + BAR_COLUMN, top + FIRST_ITEM_ROW, "item 1")
                for key, expected in (("Down", 2), ("Down", 3), ("End", 5), ("Up", 4), ("Home", 1)):
                    s.send_keys(key)
                    item = expected
                    self.rests_at(s, left + BAR_COLUMN, top + FIRST_ITEM_ROW + 2 * (item - 1), "item %d" % item)
                # The word list: its page's first line.
                s.send_keys("Enter")
                s.wait_for_text(LIST_TITLE)
                self.rests_at(s, left + 8, top + 12, "the list's first line")
                s.send_keys("Escape")
                s.wait_gone(LIST_TITLE)
                self.rests_at(s, left + BAR_COLUMN, top + FIRST_ITEM_ROW, "item 1 after the list")
                # Practice shows its own cursor in the answer field.
                s.send_keys("Down")
                self.rests_at(s, left + BAR_COLUMN, top + FIRST_ITEM_ROW + 2, "item 2")
                s.send_keys("Enter")
                s.wait_until(lambda: s.cursor() == (left + 8, top + 18, True), what="the answer field's cursor")
                s.send_keys("Escape")
                s.wait_for_text("Рекомендація")
                s.wait_stable()
                s.send_keys("Escape")
                s.wait_for_text(MENU_TITLE)
                s.wait_stable()
                s.send_keys("Escape")
                self.assertEqual(s.wait_exit(), 0)

    def test_cursor_follows_the_test_choices(self):
        with tt.Session(BINARY) as s:
            s.wait_for_text(MENU_TITLE)
            s.send_keys("Down", "Down")
            self.rests_at(s, BAR_COLUMN, FIRST_ITEM_ROW + 4, "item 3")
            s.send_keys("Enter")
            s.wait_until(lambda: s.cursor()[2], what="the test's answer field")
            # Every typed question answered wrongly, a few at a time.
            for start in range(0, TYPED_QUESTIONS, 24):
                keys = []
                for _ in range(start, min(start + 24, TYPED_QUESTIONS)):
                    keys += ["x", "Enter"]
                s.send_keys(*keys)
                s.wait_stable()
            s.wait_for_text(CHOICE_TEXT)
            self.rests_at(s, CHOICE_COLUMN, FIRST_CHOICE_ROW, "choice 1")
            for key, choice in (("Down", 2), ("Down", 3), ("Up", 2)):
                s.send_keys(key)
                self.rests_at(s, CHOICE_COLUMN, FIRST_CHOICE_ROW + choice - 1, "choice %d" % choice)


if __name__ == "__main__":
    BINARY = tt.binary_from_argv()
    unittest.main()
