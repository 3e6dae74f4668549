"""What the end-to-end tests know about tobix's screens, to drive it as a
learner would: the word list (from `tobix /dic`), where the menus stand,
which bar is highlighted, the question on the screen and the answer field.

Screen positions are 0-based pane cells of a pane exactly as large as the
program's screen (80x25 or 80x50), so rows are the program's rows - 1.
"""

import os
import re
import subprocess

MENU_TITLE = "Головне меню"
MENU_ITEM_ROWS = (12, 14, 16, 18, 20)      # the main menu's items, rows 13..21
BROWSER_TITLE = "Цi слова треба запам'ятати:"
BROWSER_FIRST_ROW = 12                     # entries on rows 13..20
HELP_TITLE = " Справка "
ABOUT_TITLE = " Iнформацiя "
RESULTS_TITLE = " Результати "
RESULTS_LATER = "Результати стануть відомі тільки після"
PRACTICE_TITLE = " Практика "
TEST_TITLE = " Контрольна робота "
TEST_OPENING = "Тихше, почалась контрольна!"
TEST_KEY_HELP = "Alt+F10 - повернути останнє слово"
SHAME = "ГГГГ   ААА"
CHOICE_QUESTION = re.compile(r"Слово '(.*)' перекладається як:")
TYPING_QUESTION = re.compile(r"на англійську мову слово '(.*)'\.")
CHOICE_FIRST_ROW = 11                      # the eleven translations, rows 12..22

_pairs = {}


def word_pairs(binary):
    """The word list in its order, as (English, Ukrainian) pairs."""
    if binary not in _pairs:
        env = {k: v for k, v in os.environ.items() if k != "TERM"}
        env.update(LC_ALL="C.UTF-8")
        out = subprocess.run([binary, "/dic"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, env=env,
                             check=True, timeout=10).stdout
        lines = [line for line in out.decode("utf-8").split("\n") if line]
        _pairs[binary] = [tuple(line.split("\u2500", 1)) for line in lines]
    return _pairs[binary]


def english_of(binary):
    return {ukrainian: english for english, ukrainian in word_pairs(binary)}


def ukrainian_of(binary):
    return {english: ukrainian for english, ukrainian in word_pairs(binary)}


def find_row(rows, text):
    return next((i for i, r in enumerate(rows) if text in r), None)


def unique_background(cells, rows, columns=(10, 40, 60)):
    """The index in rows of the one row whose cells have a background none of
    the others has (a highlight bar), or None."""
    backgrounds = [tuple(cells[r][c].bg for c in columns) for r in rows]
    for i, b in enumerate(backgrounds):
        if sum(1 for other in backgrounds if other == b) == 1 and len(rows) > 1:
            return i
    return None


def menu_item(session):
    """The highlighted item of the main menu, 1..5, or None."""
    i = unique_background(session.cells(), MENU_ITEM_ROWS)
    return None if i is None else i + 1


def wait_menu_item(session, item):
    session.wait_until(lambda: menu_item(session) == item, what="item %d of the main menu highlighted" % item)


def browser_top(session):
    """The first entry shown by the word list or the dictionary window."""
    row = session.text()[BROWSER_FIRST_ROW]
    return row[8:42].strip()


def browser_entry(pairs, n, dictionary=False):
    english, ukrainian = pairs[n - 1]
    return "%s  -  %s" % ((ukrainian, english) if dictionary else (english, ukrainian))


def question(session, pattern=TYPING_QUESTION):
    for row in session.text():
        m = pattern.search(row)
        if m:
            return m.group(1)
    return None


def field(session):
    """The answer field: the text on the cursor's row from the field's start."""
    x, y, shown = session.cursor()
    row = session.text()[y]
    return row[8:70].rstrip(), x - 8


def play_perfect_test(session, binary, timeout, check_offered=None):
    """Answers the whole test right from the main menu, up to the mark 5.0.

    check_offered, if given, is called with the eleven translations offered
    and the one asked for, before each choice."""
    english = english_of(binary)
    ukrainian = ukrainian_of(binary)
    session.wait_for_text(MENU_TITLE)
    wait_menu_item(session, 1)
    session.send_keys("Down", "Down")
    wait_menu_item(session, 3)
    session.send_keys("Enter")

    # The typing stage: a new word comes after each answer.
    asked = None
    for n in range(168):
        asked = session.wait_until(lambda: (lambda w: w if w not in (None, asked) else None)(question(session)),
                                   timeout=timeout, what="typed word %d" % (n + 1))
        session.send_text(english[asked])
        session.send_keys("Enter")

    # The choice stage: the bar is moved to the right translation.
    asked = None
    rows = range(CHOICE_FIRST_ROW, CHOICE_FIRST_ROW + 11)
    for n in range(169):
        def ready():
            word = question(session, CHOICE_QUESTION)
            if word in (None, asked):
                return None
            bar = unique_background(session.cells(), rows, columns=(25, 42, 60))
            return (word, bar) if bar is not None else None

        asked, bar = session.wait_until(ready, timeout=timeout, what="chosen word %d" % (n + 1))
        offered = [row[22:62].strip() for row in session.text()[CHOICE_FIRST_ROW:CHOICE_FIRST_ROW + 11]]
        if check_offered:
            check_offered(offered, ukrainian[asked])
        target = offered.index(ukrainian[asked])
        moves = ["Down"] * (target - bar) if target > bar else ["Up"] * (bar - target)
        session.send_keys(*(moves + ["Enter"]))
    session.wait_for_text("5.0", timeout=timeout)
