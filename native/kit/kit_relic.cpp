// The shared routines of the relic painters: palettes by name, the relic hash, pixels and rects, a pixel
// line with its drop shadow, a relic's pixel-art glyph and a row of counter pips. All draw one rectangle
// at a time through the painter's DrawRoute and keep no state of their own.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "core/saturate.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/classes/texture2d.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace oskel {

using namespace godot;

namespace {

struct RelicNames {
    String iron = String("iron");
};

// Drop shadows and glyph outlines: a dark violet.
const Color RELIC_SHADOW(0.04f, 0.02f, 0.08f, 0.78f);

// A fading element keeps pixel (x, y) only where coverage > 0.94 * this entry, indexed by the low two
// bits of the coordinates (two's complement, so negative coordinates wrap the same way).
constexpr double RELIC_DITHER[16] = {0.06, 0.56, 0.81, 0.31, 0.94, 0.44, 0.69, 0.19,
                                     0.25, 0.75, 0.13, 0.63, 0.88, 0.38, 1.00, 0.50};

bool dither_keeps(double p_coverage, int64_t p_x, int64_t p_y) {
    return p_coverage > 0.94 * RELIC_DITHER[(p_y & 3) * 4 + (p_x & 3)];
}

// Pip geometry: 3-pixel pips with 1-pixel gaps, two pixels high.
constexpr int32_t PIP_PITCH = 4;
constexpr float PIP_W = 3;
constexpr float PIP_H = 2;

} // namespace

const RelicPalette &KitDraw::relic_palette(const String &p_name) const {
    auto found = relic_palettes.find(p_name);
    if (found == relic_palettes.end()) found = relic_palettes.find(engine_names<RelicNames>().iron);
    return found != relic_palettes.end() ? found->second : no_palette;
}

// x = m * 374761393 + 668265263 in 64 bits, low 31 bits kept; then x ^= x >> 13 and the low 16 bits of
// x * 1274126177, as a fraction of 65535. Unsigned arithmetic wraps where the signed form would overflow;
// the bits kept are the same.
double KitDraw::relic_hash(int64_t p_m) {
    uint64_t x = (uint64_t(p_m) * 374761393u + 668265263u) & 0x7FFFFFFFu;
    x ^= x >> 13;
    return double((x * 1274126177u) & 0xFFFFu) / 65535.0;
}

bool KitDraw::relic_dither_keeps(double p_coverage, int64_t p_x, int64_t p_y) {
    return dither_keeps(p_coverage, p_x, p_y);
}

// Small glyphs are doubled when the caller asks for a scale of 1 or less.
double KitDraw::glyph_scale(const Dictionary &p_glyphs, const String &p_name, double p_x) {
    if (!p_glyphs.has(p_name) || p_x > 1) return p_x;
    const Array rows = p_glyphs.get(p_name, Variant());
    if (rows.is_empty()) return p_x;
    return String(rows[0]).length() <= 7 ? 2.0 : 1.0;
}

void KitDraw::pixel_rect(const DrawRoute &p_out, const Vector2 &p_pos, const Color &p_col) {
    relic_rect(p_out, Rect2(p_pos.round(), Vector2(1, 1)), p_col);
}

void KitDraw::relic_rect(const DrawRoute &p_out, const Rect2 &p_rect, const Color &p_col) {
    if (!kit_finite(p_rect) || !kit_finite(p_col)) return;
    p_out.rect(p_rect, p_col);
}

// Both ends included; the whole shadow is drawn under the whole line.
void KitDraw::pixel_line(const DrawRoute &p_out, const Vector2 &p_from, const Vector2 &p_to,
                         const Color &p_col, double p_coverage) {
    if (!kit_finite(p_from) || !kit_finite(p_to) || !kit_finite(p_coverage)) return;
    const Vector2 d = p_to - p_from;
    const int32_t n = std::max(1, kit_count(std::max(std::abs(double(d.x)), std::abs(double(d.y)))));
    const bool faded = p_coverage < 1;
    for (int pass = 0; pass < 2; pass++) {
        for (int32_t i = 0; i <= n; i++) {
            const Vector2 p = (p_from + d * float(double(i) / n)).round();
            if (faded && !dither_keeps(p_coverage, sat_i64(p.x), sat_i64(p.y))) continue;
            if (pass == 0) {
                pixel_rect(p_out, p + Vector2(0, 1), RELIC_SHADOW);
                pixel_rect(p_out, p + Vector2(1, 0), RELIC_SHADOW);
            } else {
                pixel_rect(p_out, p, p_col);
            }
        }
    }
}

// Coverage 1 draws the glyph as one texture from `baked` (with a border of one glyph pixel), or nothing
// without one; from 0.5 an undithered outline; below 1 the dithered pixels. A row shorter than row 0 reads
// as "." past its end, and characters other than "." and "0"-"3" are skipped.
void KitDraw::paint_glyph(const DrawRoute &p_out, const String &p_name, const RelicPalette &p_palette,
                          bool p_flip, const Vector2 &p_centre, double p_scale, double p_coverage) {
    if (!kit_finite(p_centre) || !kit_finite(p_scale) || !kit_finite(p_coverage)) return;
    const Array rows = glyphs.get(p_name, Variant());
    if (rows.is_empty()) return;
    // A glyph pixel wider than the count cap is no picture; the cap keeps the arithmetic in range.
    const int64_t s = std::clamp(sat_i32(std::round(p_scale)), 1, MAX_SCRIPT_COUNT);
    const String first = rows[0];
    const int32_t w = std::min<int32_t>(clamp_to_i32(first.length()), MAX_SCRIPT_COUNT);
    const int32_t h = std::min<int32_t>(clamp_to_i32(rows.size()), MAX_SCRIPT_COUNT);
    const Vector2 c = p_centre.round();
    const double ox = double(c.x) - double((s * w) / 2);
    const double oy = double(c.y) - double((s * h) / 2);

    if (p_coverage >= 1) {
        if (!baked.is_valid()) return;
        const Variant answer = baked.call(p_name, rows, p_palette.source, s, p_flip);
        const Texture2D *texture = Object::cast_to<Texture2D>(answer.get_validated_object());
        if (texture == nullptr) return;
        const Rect2 dst(Vector2(float(ox - double(s)), float(oy - double(s))), texture->get_size());
        if (kit_finite(dst)) p_out.texture_rect(dst, texture->get_rid(), false, Color(1, 1, 1, 1));
        return;
    }

    glyph_cells.assign(size_t(w) * size_t(h), -1);
    for (int32_t i = 0; i < h; i++) {
        const String row = i == 0 ? first : String(rows[i]);
        const int64_t length = row.length();
        for (int32_t j = 0; j < w; j++) {
            const int64_t at = p_flip ? w - 1 - j : j;
            const char32_t ch = at < length ? row[at] : U'.';
            if (ch >= U'0' && ch <= U'3') glyph_cells[size_t(i) * w + j] = int8_t(ch - U'0');
        }
    }
    const auto filled = [&](int64_t p_col, int64_t p_row) {
        return p_col >= 0 && p_col < w && p_row >= 0 && p_row < h &&
               glyph_cells[size_t(p_row) * w + p_col] >= 0;
    };
    const float side = float(s);
    const auto cell_rect = [&](int64_t p_col, int64_t p_row) {
        return Rect2(float(ox + double(p_col * s)), float(oy + double(p_row * s)), side, side);
    };

    if (p_coverage >= 0.5) {
        for (int64_t i = -1; i <= h; i++) {
            for (int64_t k = -1; k <= w; k++) {
                if (filled(k, i)) continue;
                if (filled(k - 1, i) || filled(k + 1, i) || filled(k, i - 1) || filled(k, i + 1)) {
                    relic_rect(p_out, cell_rect(k, i), RELIC_SHADOW);
                }
            }
        }
    }
    for (int32_t i = 0; i < h; i++) {
        for (int32_t j = 0; j < w; j++) {
            const int8_t index = glyph_cells[size_t(i) * w + j];
            if (index < 0) continue;
            const Rect2 cell = cell_rect(j, i);
            if (!dither_keeps(p_coverage, sat_i64(cell.position.x), sat_i64(cell.position.y))) continue;
            relic_rect(p_out, cell, p_palette.colors[index]);
        }
    }
}

// counts: filled pips in x, the total in y; the row is centred on pos.x.
void KitDraw::pip_row(const DrawRoute &p_out, const Variant &p_counts, const String &p_palette,
                      const Vector2 &p_pos, double p_dy) const {
    const Vector2 counts = p_counts;
    const int32_t total = kit_count(counts.y);
    if (total < 1 || !(counts.x > 0)) return;
    const int32_t lit = sat_i32(counts.x);
    const RelicPalette &palette = relic_palette(p_palette);
    const float y = float(std::round(double(p_pos.y) + p_dy));
    for (int32_t i = 0; i < total; i++) {
        const float x = float(
            std::round(double(PIP_PITCH) * i + double(p_pos.x) - (double(PIP_PITCH) * total - 1) * 0.5));
        if (i < lit) {
            relic_rect(p_out, Rect2(x, y, PIP_W, PIP_H), palette.colors[2]);
            relic_rect(p_out, Rect2(x, y, PIP_W, 1), palette.colors[3]);
        } else {
            relic_rect(p_out, Rect2(x, y, PIP_W, PIP_H), palette.colors[0]);
        }
    }
}

} // namespace oskel
