#pragma once

// A 5 x 7 bitmap font of printable ASCII (32 to 126) for captions on preview sheets, with two rows below
// the baseline for descenders (g, j, p, q, y and the comma). Text is set in cells of 6 x 10 pixels: one
// blank column after each glyph and one blank row below it.

#include <cstdint>

namespace preview {

constexpr int GLYPH_W = 5;
constexpr int GLYPH_H = 9;
constexpr int CELL_W = GLYPH_W + 1;
constexpr int CELL_H = GLYPH_H + 1;

// The nine rows of p_char's glyph, top first (the baseline under the seventh); bit 4 of a row is its leftmost
// pixel. A character outside printable ASCII shows as '?'.
const uint8_t *glyph_rows(char p_char);

} // namespace preview
