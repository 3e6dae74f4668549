// Where a listener's attention belongs while the text cursor is hidden: the
// program tells the machine which cell a reader should rest on, which item
// of how many that is, which rows carry news, and what a window of big
// letters says. Screen positions are 1-based, as everywhere in the program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "pc/machine.h"

inline void SetReadingPosition(uint8_t column, uint8_t row, uint8_t width, int item = 0, int items = 0) {
  pc::ReadingPosition& reading = pc::Current().Reading();
  reading.row = row - 1;
  reading.column = column - 1;
  reading.width = width;
  reading.item = item;
  reading.items = items;
  reading.pages = false;
  reading.said_as = {};
}

// A list shown a page at a time: the reader rests on its first line.
inline void SetReadingPage(uint8_t column, uint8_t row, uint8_t width, int page, int pages) {
  SetReadingPosition(column, row, width, page, pages);
  pc::Current().Reading().pages = true;
}

// The window's text, when its cells draw it in big letters.
inline void SetReadingText(std::string_view cp1125) { pc::Current().Reading().said_as = cp1125; }

inline void ClearReadingPosition() {
  pc::ReadingPosition& reading = pc::Current().Reading();
  reading.row = -1;
  reading.width = reading.item = reading.items = 0;
  reading.pages = false;
  reading.said_as = {};
}

// Rows whose change is the news of the moment (an answer's outcome).
inline void MarkRowsForReading(std::initializer_list<uint8_t> rows) {
  pc::ReadingPosition& reading = pc::Current().Reading();
  reading.news_rows = 0;
  for (uint8_t row : rows)
    if (row >= 1 && row <= 64) reading.news_rows |= uint64_t{1} << (row - 1);
  ++reading.news_serial;
}

// The line being edited, for hosts that mirror it; width 0 when none is.
inline void SetReadingField(uint8_t column, uint8_t row, uint8_t width) {
  pc::ReadingPosition& reading = pc::Current().Reading();
  reading.field_row = width > 0 ? row - 1 : -1;
  reading.field_column = column - 1;
  reading.field_width = width;
}

// The program, not the learner, has just filled the field.
inline void MarkFieldFilled() { ++pc::Current().Reading().filled_serial; }
