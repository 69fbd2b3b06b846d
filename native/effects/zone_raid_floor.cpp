// The raid floor, a grid of tiles painted from a sheet by a state byte per tile, the list of its crumbling
// tiles, and the seeded star of cracks at an entrance. None of them needs the painter.

#include "effects/zone_draw.hpp"

#include "core/packed_access.hpp"
#include "core/pixel_round.hpp"
#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"

#include <godot_cpp/core/math_defs.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oskel {

using namespace godot;

namespace {

// Tile states.
constexpr uint8_t PLAIN = 1;
constexpr uint8_t CRUMBLING = 2;
constexpr uint8_t EDGED = 3; // this and above count as edged for the neighbour test

// The sheet layout: eight source rectangles of four floats: three plain variants, the edged tile, then its
// top, left, right and bottom strips.
constexpr int32_t LAYOUT_FLOATS = 32;
constexpr int32_t EDGED_RECT = 3;
constexpr int32_t TOP_STRIP = 4, LEFT_STRIP = 5, RIGHT_STRIP = 6, BOTTOM_STRIP = 7;

const Color PLAIN_TINT(1, 1, 1, 0.85f);
const Color OPAQUE(1, 1, 1, 1);

constexpr int32_t CRACK_BRANCHES = 7;
constexpr int32_t CRACK_SEGMENTS = 4;
const Color CRACK_DARK(0.02f, 0.015f, 0.03f, 0.95f);

// The grid as the tile painter reads it. Positions and indices are 64-bit, so no grid the scripts can
// describe overflows them.
struct TileGrid {
    const uint8_t *tile;
    int64_t size;
    int64_t cols, rows;

    // The state at (c, r); 0 outside the grid and past the end of the array.
    uint8_t state(int64_t p_c, int64_t p_r) const {
        if (p_c < 0 || p_r < 0 || p_c >= cols || p_r >= rows) return 0;
        const int64_t i = p_r * cols + p_c;
        return i < size ? tile[i] : 0;
    }
};

// Walks the tiles in index order with their column, row and plain variant. The variant
// ((r * 151 + c * 73) mod 7) mod 3 is a fixed function of the grid position, so a floor looks the same every
// frame; it is kept up as the walk goes (73 = 3 mod 7) rather than divided out for every tile, as are the
// column and row.
struct TileCursor {
    int64_t i, c, r;
    int32_t mod7;

    TileCursor(int64_t p_i, int64_t p_cols)
        : i(p_i), c(p_i % p_cols), r(p_i / p_cols), mod7(int32_t((r * 151 + c * 73) % 7)) {}
    void next(int64_t p_cols) {
        i++;
        if (++c == p_cols) {
            c = 0;
            r++;
            mod7 = int32_t(r * 151 % 7);
        } else {
            mod7 = mod7 >= 4 ? mod7 - 4 : mod7 + 3;
        }
    }
    int32_t variant() const {
        static constexpr int32_t MOD3[7] = {0, 1, 2, 0, 1, 2, 0};
        return MOD3[mod7];
    }
};

// The sheet's source rectangles, read once per call.
struct SheetLayout {
    Rect2 src[8];
    explicit SheetLayout(const float *p_rg) {
        for (int32_t k = 0; k < 8; k++)
            src[k] = Rect2(p_rg[4 * k], p_rg[4 * k + 1], p_rg[4 * k + 2], p_rg[4 * k + 3]);
    }
    // Rectangle p_rect of the sheet drawn at its own size with its top-left corner at p_corner.
    void draw(const DrawRoute &p_out, const RID &p_sheet, int32_t p_rect, const Vector2 &p_corner,
              const Color &p_col) const {
        p_out.texture_region(Rect2(p_corner, src[p_rect].size), p_sheet, src[p_rect], p_col);
    }
};

} // namespace

void ZoneDraw::entrance_cracks(Object *p_ci, const Vector2 &p_at, double p_rx, double p_k, const Color &p_col,
                               int64_t p_seed) {
    const DrawRoute out(FxDraw::canvas_target(p_ci));
    RandomNumberGenerator &rng = *crack_rng.ptr();
    rng.set_seed(uint64_t(p_seed));
    const Color lit(p_col.r, p_col.g, p_col.b, float(0.9 * p_col.a));
    // The draws are taken in this order on every call, so a seed always cracks the same way.
    for (int32_t i = 0; i < CRACK_BRANCHES; i++) {
        const double branch = (rng.randf_range(-0.25, 0.25) + i) * Math::TAU / CRACK_BRANCHES;
        const double length = rng.randf_range(0.9, 1.5) * p_rx * p_k;
        Vector2 prev = p_at;
        for (int32_t j = 1; j <= CRACK_SEGMENTS; j++) {
            const double f = 0.25 * j;
            const double angle = branch + rng.randf_range(-0.45, 0.45);
            const Vector2 p = p_at + pixel_round(Vector2(float(std::cos(angle) * length * f),
                                                         float(length * std::sin(angle) * f * 0.5)));
            if ((p - prev).length() >= 1) {
                // A dark line over a lighter one a pixel lower.
                out.line(prev + Vector2(0, 1), p + Vector2(0, 1), lit, 1);
                out.line(prev, p, CRACK_DARK, 1);
            }
            prev = p;
        }
    }
}

void ZoneDraw::raid_tiles(Object *p_ci, const RID &p_sheet, const PackedFloat32Array &p_rg,
                          const PackedByteArray &p_tile, int32_t p_from, int32_t p_to, int32_t p_x0,
                          int32_t p_y0, int32_t p_cols, int32_t p_rows, int32_t p_t) {
    if (p_rg.size() < LAYOUT_FLOATS || p_cols < 1) return;
    const DrawRoute out(FxDraw::canvas_target(p_ci));
    const SheetLayout sheet(packed_read(p_rg));
    const TileGrid grid{packed_read(p_tile), p_tile.size(), p_cols, p_rows};
    const int64_t begin = std::max<int32_t>(p_from, 0);
    const int64_t end = std::min<int64_t>(grid.size, p_to);
    for (TileCursor at(begin, grid.cols); at.i < end; at.next(grid.cols)) {
        const uint8_t s = grid.tile[at.i];
        if (s != PLAIN && s != EDGED) continue;
        const int64_t c = at.c, r = at.r;
        const Vector2 corner(float(p_x0 + int64_t(p_t) * c), float(p_y0 + int64_t(p_t) * r));
        if (s == PLAIN) {
            sheet.draw(out, p_sheet, at.variant(), corner, PLAIN_TINT);
            continue;
        }
        sheet.draw(out, p_sheet, EDGED_RECT, corner, OPAQUE);
        // Strips toward empty, plain and crumbling neighbours inside the grid.
        if (r > 0 && grid.state(c, r - 1) < EDGED) sheet.draw(out, p_sheet, TOP_STRIP, corner, OPAQUE);
        if (c > 0 && grid.state(c - 1, r) < EDGED) sheet.draw(out, p_sheet, LEFT_STRIP, corner, OPAQUE);
        if (c < grid.cols - 1 && grid.state(c + 1, r) < EDGED)
            sheet.draw(out, p_sheet, RIGHT_STRIP, corner, OPAQUE);
        if (r < grid.rows - 1 && grid.state(c, r + 1) < EDGED)
            sheet.draw(out, p_sheet, BOTTOM_STRIP, corner, OPAQUE);
    }
}

PackedInt32Array ZoneDraw::raid_crumbling(const PackedByteArray &p_tile) {
    const uint8_t *tile = packed_read(p_tile);
    const int64_t size = p_tile.size();
    int64_t count = 0;
    for (int64_t i = 0; i < size; i++) count += tile[i] == CRUMBLING;
    PackedInt32Array out;
    if (count == 0) return out;
    out.resize(count);
    int32_t *w = packed_write(out);
    for (int64_t i = 0; i < size; i++) {
        if (tile[i] == CRUMBLING) *w++ = int32_t(i);
    }
    return out;
}

} // namespace oskel
