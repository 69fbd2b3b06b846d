// The small figures of the styled painters, drawn natively into one sheet: rows are the figures, columns a
// parameter each figure varies over (named in the row caption), every cell centred on a cross-hair and
// scaled x3.

#include "../effect_sheet.hpp"
#include "scene.hpp"

#include "draw/quad_batch.hpp"
#include "reactions/effect_context.hpp"
#include "reactions/styled/styled_primitives.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <string>

using namespace godot;

namespace {

// CELL is in canvas pixels before enlargement, so the eight rows and five columns make a 550 x 880
// canvas and a 1650 x 2640 picture. Raising COLUMNS also means lengthening the value arrays in
// ROWS, which are indexed by column without a bounds check.
constexpr int CELL = 110, SCALE = 3, COLUMNS = 5;
constexpr double PI = 3.141592653589793;
const Color RAMP[4] = {Color(0.16f, 0.1f, 0.3f), Color(0.45f, 0.3f, 0.85f), Color(0.75f, 0.62f, 1.0f),
                       Color(1.0f, 0.96f, 1.0f)};

// The lambdas in ROWS capture nothing, which is what lets them convert to this plain function
// pointer.
struct FigureRow {
    // Written by hand to give the values at the first and last column, so it must change together
    // with the lambda's numbers.
    const char *caption;
    // Draws the figure for column c (0 .. COLUMNS - 1) around p_at.
    void (*draw)(const oskel::EffectSurface &p_surface, const Vector2 &p_at, int p_c);
};

const FigureRow ROWS[] = {
    {"rune sigil, p 0.1 .. 1.2",
     [](const oskel::EffectSurface &s, const Vector2 &at, int c) {
         const double p[] = {0.1, 0.3, 0.6, 1.0, 1.2};
         oskel::draw_rune_sigil(s, RAMP, 4, 30, at, p[c], 1);
     }},
    {"ground cracks, growth 1/7 .. 1",
     [](const oskel::EffectSurface &s, const Vector2 &at, int c) {
         const double g[] = {1.0 / 7, 2.0 / 7, 3.0 / 7, 5.0 / 7, 1};
         // Everything but the growth stays fixed, so the columns show one and the same figure at
         // different stages.
         oskel::draw_ground_cracks(s, 11, RAMP, at, 7, 0, 0.2, 0x4823032Du, 48, g[c], 1, 2);
     }},
    {"rune circle, 0 .. 8 runes",
     [](const oskel::EffectSurface &s, const Vector2 &at, int c) {
         // Column 0 asks for no runes at all, which keeps the empty case on the sheet.
         oskel::draw_rune_circle(s, 2 * c, RAMP, 0, at, 42, 0.3, 1, 2);
     }},
    {"sparkle, size 0 .. 6", [](const oskel::EffectSurface &s, const Vector2 &at,
                                int c) { oskel::draw_sparkle_cross(s, RAMP, at, 1.5 * c, 1); }},
    {"comet, r 0.5 .. 6, heading 0 .. 2",
     [](const oskel::EffectSurface &s, const Vector2 &at, int c) {
         const double r[] = {0.5, 1.5, 2.5, 4, 6};
         // Size and heading change together: column 2 has r 2.5 and heading 1.
         oskel::draw_comet_trail(s, RAMP, at + Vector2(20, 0), 0.5 * c, r[c], 1);
     }},
    {"ribbon, clock 0 .. 1.6 s",
     [](const oskel::EffectSurface &s, const Vector2 &at, int c) {
         oskel::draw_wavy_ribbon(s, RAMP, at + Vector2(-40, 20), -0.5, 80, 5, 2.5, 0.4 * c, 1);
     }},
    {"spoke wheel, 3 .. 11 spokes",
     [](const oskel::EffectSurface &s, const Vector2 &at, int c) {
         oskel::draw_spoke_wheel(s, 3 + 2 * c, RAMP, at, 30, 0.2 * c, 1);
     }},
    {"fading streak, 2 .. 18 dots",
     [](const oskel::EffectSurface &s, const Vector2 &at, int c) {
         // The count runs 2, 6, 10, 14, 18; the rotation turns the vector without changing its
         // length.
         oskel::draw_fading_streak(s, RAMP, at + Vector2(30, -20), Vector2(3, -2).rotated(float(PI) / 8),
                                   2 + 4 * c, 1);
     }},
};

} // namespace

OSKEL_PREVIEW_SCENE(styled_figures) {
    oskel::QuadBatch batch;
    const oskel::EffectSurface surface{RenderingServer::get_singleton(), ctx.ci, &batch};
    const int rows = int(std::size(ROWS));
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < COLUMNS; ++col) {
            // The half pixel puts the point on a pixel's centre: column 1 gives 110 + 55 + 0.5 =
            // 165.5.
            const Vector2 at(float(col * CELL + CELL / 2) + 0.5f, float(row * CELL + CELL / 2) + 0.5f);
            batch.push_rect(surface.rs, ctx.ci, Rect2(at.x - 8, at.y, 4, 1), Color(1, 1, 1, 0.2f));
            batch.push_rect(surface.rs, ctx.ci, Rect2(at.x + 5, at.y, 4, 1), Color(1, 1, 1, 0.2f));
            ROWS[row].draw(surface, at, col);
        }
    }
    // Must come before rasterize, which reads the canvas item that the batched quads are flushed
    // to.
    batch.flush(surface.rs);
    ctx.width = CELL * COLUMNS;
    ctx.height = CELL * rows;
    ctx.captions.title = "styled_figures: the styled painters' small figures";
    // Caption spans are in enlarged pixels, unlike ctx.width: column 1 covers 330 to 660.
    for (int col = 0; col < COLUMNS; ++col)
        ctx.captions.columns.push_back(
            {"column " + std::to_string(col), col * CELL * SCALE, (col + 1) * CELL * SCALE});
    for (int row = 0; row < rows; ++row)
        ctx.captions.rows.push_back({ROWS[row].caption, row * CELL * SCALE, (row + 1) * CELL * SCALE});
    ctx.save(preview::scaled_picture(kit::rasterize(ctx.ci, ctx.width, ctx.height), SCALE));
}
