/*
 * Draws a small shaded disc as one-pixel-high quads, row by row from top to bottom, with row
 * widths taken from the pixel_disc_rows table. The left pixel of the top rows is lightened and the
 * whole bottom row darkened; the quad count goes back to the caller for its total.
 */
#include "effects/pixel_disc.hpp"

#include <algorithm>

using namespace godot;

namespace oskel {

static constexpr float LIGHT_MIX = 0.5f;
static constexpr float SHADE_KEEP = 0.7f;
// Discs above this size light their second row too.
static constexpr int32_t TWO_LIT_ROWS_ABOVE = 4;

int32_t push_pixel_disc(QuadBatch &r_batch, RenderingServer *p_rs, const RID &p_ci, float p_x, float p_y,
                        int32_t p_size, const Color &p_col) {
    const int32_t n = std::min(p_size, PIXEL_DISC_MAX_ROWS);
    if (n < PIXEL_DISC_MIN_ROWS) return 0;
    const int32_t *widths = pixel_disc_rows[n - PIXEL_DISC_MIN_ROWS];
    const Color light(p_col.r + (1 - p_col.r) * LIGHT_MIX, p_col.g + (1 - p_col.g) * LIGHT_MIX,
                      p_col.b + (1 - p_col.b) * LIGHT_MIX, p_col.a);
    const Color shade(SHADE_KEEP * p_col.r, SHADE_KEEP * p_col.g, SHADE_KEEP * p_col.b, p_col.a);
    const int32_t lit_rows = p_size > TWO_LIT_ROWS_ABOVE ? 2 : 1;
    // Integer halving keeps the offset whole: for n = 5 the disc starts 2 px left of p_x.
    const float left = p_x - float(n / 2);
    const float top = p_y - float(n / 2);
    int32_t quads = 0;
    for (int32_t i = 0; i < n; i++) {
        const int32_t w = widths[i];
        const float x0 = left + float((n - w) / 2);
        const float y = top + float(i);
        if (i == n - 1) {
            r_batch.push_rect(p_rs, p_ci, Rect2(x0, y, float(w), 1), shade);
            quads++;
        } else if (i < lit_rows) {
            r_batch.push_rect(p_rs, p_ci, Rect2(x0, y, 1, 1), light);
            quads++;
            // A one-pixel row is all highlight; without the test an empty quad would be pushed and
            // counted.
            if (w > 1) {
                r_batch.push_rect(p_rs, p_ci, Rect2(x0 + 1, y, float(w - 1), 1), p_col);
                quads++;
            }
        } else {
            r_batch.push_rect(p_rs, p_ci, Rect2(x0, y, float(w), 1), p_col);
            quads++;
        }
    }
    return quads;
}

} // namespace oskel
