#pragma once

// Pixel-art glyphs of the effect painters, stored as rows of characters, one per pixel, top row first.
// "." and " " are transparent, "w" is white, any other character ch is entry clamp(ch - '1', 0, 3) of a
// four-colour table (0 darkest). Rows may differ in length.
//
// stamp_glyph stamps the sword, hammer, hourglass, critter and skull in runs of equal cells; runes are
// stamped cell by cell around a whole-pixel centre by stamp_rune.

#include "reactions/effect_context.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cstdint>

namespace oskel {

struct Glyph {
    const char *const *rows = nullptr;
    int32_t row_count = 0;
};

extern const Glyph sword_glyph;     // 19 rows of 5
extern const Glyph hammer_glyph;    // 9 rows of 12
extern const Glyph hourglass_glyph; // 11 rows of 11 to 13
extern const Glyph critter_glyph;   // 6 rows of 7
extern const Glyph skull_glyph;     // 8 rows of 7

constexpr int32_t RUNE_COUNT = 8;
constexpr int32_t RUNE_SIZE = 5;
// Eight runes of 5 x 5 cells, "2" ink and "." empty.
extern const char *const rune_glyphs[RUNE_COUNT][RUNE_SIZE];

// Every run of equal ink cells of row r starting at column c becomes the rect (floor(x0 + c),
// floor(y0 + r), run length, 1), each sum taken in floats, in the rgb of its table entry (white for "w")
// at p_alpha. A negative alpha, or one the colour keeps at most MIN_VISIBLE_ALPHA, draws nothing.
void stamp_glyph(const EffectSurface &p_surface, const Glyph &p_glyph, float p_x0, float p_y0,
                 const godot::Color *p_table, double p_alpha);

// Rune p_rune & 7 centred on the pixel (px, py): a 1x1 rect in p_ink per ink cell, cells not merged, then
// the centre pixel in p_centre over them. Invisible colours draw nothing.
void stamp_rune(const EffectSurface &p_surface, int32_t p_rune, int64_t p_px, int64_t p_py,
                const godot::Color &p_ink, const godot::Color &p_centre);

} // namespace oskel
