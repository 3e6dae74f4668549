// The menu selector: a highlight bar over items already on the screen,
// moved with the keys or the mouse.
#pragma once

#include <cstdint>

// Adds the low byte of delta to the attribute byte of count cells from
// (column, row) rightwards, modulo 256; characters untouched.
void ShiftAttributes(uint8_t column, uint8_t row, uint8_t count, uint16_t delta);

// Returns 1..item_count for a choice, 100 + item for help (F1, Ctrl+F1, the
// right button), 255 for Esc and Alt+X.
uint8_t RunMenu(uint8_t initial_item, uint8_t bar_column, uint8_t first_row, uint8_t bar_width, uint8_t item_count,
                uint8_t step, uint16_t delta);
