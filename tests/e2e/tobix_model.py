"""A small model of a terminal, fed with the bytes the program writes, for
the end-to-end tests that read the screen from the output itself (where no
tmux stands between, or where tmux's capture does not tell enough)."""

import re


class Model:
    """The cells of a terminal as the host's output leaves them: cursor
    addressing, moves and the carriage return, SGR colours, erasing the screen, the rest of a line
    and characters (in the current background where bce, else the default),
    UTF-8 text with the wrap after the last column left pending."""

    def __init__(self, lines, columns, bce):
        self.lines, self.columns, self.bce = lines, columns, bce
        self.fg = self.bg = None
        self.row = self.column = 0
        self.pending = False
        self.cells = [[(" ", None) for _ in range(columns)] for _ in range(lines)]

    def erased(self):
        return (" ", self.bg if self.bce else None)

    def erase(self, row, start, end):
        for c in range(max(0, start), min(self.columns, end)):
            self.cells[row][c] = self.erased()

    def sgr(self, parameters):
        values = [int(p) if p else 0 for p in parameters.split(";")] if parameters else [0]
        i = 0
        while i < len(values):
            v = values[i]
            if v == 0:
                self.fg = self.bg = None
            elif v in (38, 48) and i + 2 < len(values) and values[i + 1] == 5:
                if v == 38:
                    self.fg = values[i + 2]
                else:
                    self.bg = values[i + 2]
                i += 2
            elif v == 39:
                self.fg = None
            elif v == 49:
                self.bg = None
            i += 1

    def feed(self, data):
        text = data.decode("utf-8", "replace")
        for m in re.finditer(r"\x1b\[([?>=]?)([0-9;:]*)([ -/]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b.|([\x00-\x1f])|(.)",
                             text, re.S):
            marker, parameters, _, final, control, char = m.groups()
            if char is not None:
                self.put(char)
            elif control == "\r":
                self.column, self.pending = 0, False
            elif final and not marker:
                self.csi(parameters, final)

    def csi(self, parameters, final):
        numbers = [int(p) if p else 0 for p in parameters.split(";")] if parameters else []
        first = numbers[0] if numbers else 0
        if final == "H":
            self.row = max(1, first) - 1
            self.column = (max(1, numbers[1]) if len(numbers) > 1 else 1) - 1
            self.pending = False
        elif final in "CDAB":
            n = max(1, first)
            if final == "C":
                self.column = min(self.columns - 1, self.column + n)
            elif final == "D":
                self.column = max(0, self.column - n)
            elif final == "A":
                self.row = max(0, self.row - n)
            else:
                self.row = min(self.lines - 1, self.row + n)
            self.pending = False
        elif final == "m":
            self.sgr(parameters)
        elif final == "J":
            if first == 2:
                rows = range(self.lines)
            else:
                self.erase(self.row, self.column, self.columns)
                rows = range(self.row + 1, self.lines)
            for r in rows:
                self.erase(r, 0, self.columns)
        elif final == "K":
            self.erase(self.row, self.column, self.columns)
        elif final == "X":
            self.erase(self.row, self.column, self.column + max(1, first))
            self.pending = False

    def put(self, char):
        if self.pending:
            self.pending = False
            self.column = 0
            self.row = min(self.lines - 1, self.row + 1)
        self.cells[self.row][self.column] = (char, self.bg)
        if self.column == self.columns - 1:
            self.pending = True
        else:
            self.column += 1

    def text(self):
        return ["".join(c for c, _ in row) for row in self.cells]
