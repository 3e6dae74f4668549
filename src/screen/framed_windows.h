// Framed windows drawn straight into the text frame: a double-framed window
// with a shadow that grows open, the single-line frame that shrinks it
// closed (repainting from SavedScreenA), and the single-line box that grows
// downward. Positions are absolute 1-based screen cells; all arithmetic on
// them wraps at 256.
#pragma once

#include <cstdint>

#include "screen/counted_string.h"

void OpenFramedWindow(uint8_t x, uint8_t y, uint8_t width, uint8_t height, uint8_t attribute, uint8_t shadow,
                      CountedString title);
void CloseFramedWindow(uint8_t x, uint8_t y, uint8_t width, uint8_t height);
void DrawDoubleFrame(uint8_t x, uint8_t y, uint8_t w, uint8_t h, uint8_t attribute, uint8_t shadow);
void DrawSingleFrame(uint8_t x, uint8_t y, uint8_t width, uint8_t height, uint8_t attribute, uint8_t shadow);
