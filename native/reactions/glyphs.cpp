/*
 * Holds small character bitmaps and turns their cells into pixel blocks on an effect surface. The
 * row tables are constant data that the exported glyphs merely point to, so nothing is allocated
 * or released. One stamper joins equal neighbours in a row into wider blocks and looks colours up
 * in a table, the other draws a fixed-size rune around a centre pixel; both hand every block to
 * fill_pixel_block and keep no state between calls.
 */
#include "reactions/glyphs.hpp"

#include "reactions/painter_primitives.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr const char *SWORD_ROWS[] = {
    "..w..", ".w3w.", ".w3w.", ".w3w.", ".w3w.", ".w3w.", ".w3w.", ".w3w.", ".w3w.", ".w3w.",
    ".w3w.", ".w3w.", "1w3w1", "1w3w1", "11111", "..2..", "..2..", ".222.", "..2..",
};

constexpr const char *HAMMER_ROWS[] = {
    ".1111111111.", "122222222221", "123333333321", "123333333321", "122222222221",
    ".1111221111.", "......12....", "......12....", "......12....",
};

constexpr const char *HOURGLASS_ROWS[] = {
    "11111111111",   ".1222222221.",  "..122222221..", "...1222221...", "....12221....", ".....121.....",
    "....12221....", "...1222221...", "..122222221..", ".12222222221.", "11111111111",
};

constexpr const char *CRITTER_ROWS[] = {
    ".11111.", "1222221", "12w2w21", "1222221", ".12221.", "..1.1..",
};

constexpr const char *SKULL_ROWS[] = {
    ".22222.", "2333332", "3333333", "3113113", "3113113", "2333332", ".23332.", ".2.3.2.",
};

// The row count is deduced from the array, so adding or removing a row needs no second edit. Only
// a pointer is kept, so the table must outlive the glyph.
template <size_t N>
constexpr Glyph glyph_of(const char *const (&p_rows)[N]) {
    return Glyph{p_rows, int32_t(N)};
}

bool transparent(char p_cell) {
    return p_cell == '.' || p_cell == ' ';
}

} // namespace

const Glyph sword_glyph = glyph_of(SWORD_ROWS);
const Glyph hammer_glyph = glyph_of(HAMMER_ROWS);
const Glyph hourglass_glyph = glyph_of(HOURGLASS_ROWS);
const Glyph critter_glyph = glyph_of(CRITTER_ROWS);
const Glyph skull_glyph = glyph_of(SKULL_ROWS);

const char *const rune_glyphs[RUNE_COUNT][RUNE_SIZE] = {
    {"..2..", ".2.2.", "2...2", ".2.2.", "..2.."}, // diamond
    {"2...2", ".2.2.", "..2..", ".2.2.", "2...2"}, // diagonal cross
    {"..2..", "..2..", "22222", "..2..", "..2.."}, // upright cross
    {"2222.", "...2.", "..2..", ".2...", "2222."}, // Z
    {".222.", "2...2", "2.2.2", "2...2", ".222."}, // ring with a dot
    {"2...2", "2...2", "22222", ".2.2.", "..2.."}, // fork
    {"..2..", ".222.", "2.2.2", "..2..", "..2.."}, // arrow pointing up
    {"22...", ".22..", "..2..", "..22.", "...22"}, // falling diagonal bar
};

// The table needs four entries, since the lookup can reach index 3. A row like ".1111111111."
// costs one block ten wide, while "1w3w1" costs five.
void stamp_glyph(const EffectSurface &p_surface, const Glyph &p_glyph, float p_x0, float p_y0,
                 const Color *p_table, double p_alpha) {
    // Negated, so a NaN alpha draws nothing either.
    if (!(p_alpha >= 0) || !is_visible(Color(0, 0, 0, float(p_alpha)))) return;
    if (!std::isfinite(p_x0) || !std::isfinite(p_y0)) return;
    for (int32_t r = 0; r < p_glyph.row_count; ++r) {
        const char *row = p_glyph.rows[r];
        const float y = std::floor(p_y0 + float(r));
        for (int32_t c = 0; row[c] != '\0';) {
            const char cell = row[c];
            // The run cannot pass the end of the row: cell is not the terminator here, so the
            // terminator ends the match.
            int32_t w = 1;
            while (row[c + w] == cell) ++w;
            if (!transparent(cell)) {
                // '1' gives entry 0 and '3' entry 2; characters beyond '4' are held at entry 3.
                const Color rgb = cell == 'w' ? Color(1, 1, 1) : p_table[std::clamp(cell - '1', 0, 3)];
                fill_pixel_block(p_surface, Color(rgb, float(p_alpha)), std::floor(p_x0 + float(c)), y, w, 1);
            }
            c += w;
        }
    }
}

void stamp_rune(const EffectSurface &p_surface, int32_t p_rune, int64_t p_px, int64_t p_py,
                const Color &p_ink, const Color &p_centre) {
    // The mask wraps any number, 9 to 1 and -1 to 7, which works only while RUNE_COUNT is a power
    // of two.
    const char *const *rows = rune_glyphs[p_rune & (RUNE_COUNT - 1)];
    // A saturated centre is pulled in, so the cell offsets cannot overflow; it lies outside the window.
    constexpr int64_t LIMIT = RASTER_WINDOW_PX + 2 * RUNE_SIZE;
    p_px = std::clamp(p_px, -LIMIT, LIMIT);
    p_py = std::clamp(p_py, -LIMIT, LIMIT);
    if (is_visible(p_ink)) {
        // Subtracting 2, half the rune size rounded down, centres the cells: with a centre at x =
        // 10 the columns cover 8 to 12.
        for (int32_t r = 0; r < RUNE_SIZE; ++r) {
            for (int32_t c = 0; c < RUNE_SIZE; ++c) {
                if (rows[r][c] == '2')
                    fill_pixel_block(p_surface, p_ink, double(p_px - 2 + c), double(p_py - 2 + r), 1, 1);
            }
        }
    }
    // Outside the ink test, so the centre can show without ink. It comes last to cover the middle
    // ink cell of runes such as the upright cross.
    fill_pixel_block(p_surface, p_centre, double(p_px), double(p_py), 1, 1);
}

} // namespace oskel
