// The strike mark's seven looks (rows: the record's palette index 0 to 5, then 6 for the shared wisp) at
// phases 0, 0.25, 0.5 and 0.9 (columns), each drawn at the cross-hair's centre with strength 1 and
// scaled x5. The mark has no script face of its own, so the scene calls it natively; it draws into the
// scene's canvas item through a QuadBatch like any painter.

#include "../effect_sheet.hpp"
#include "scene.hpp"

#include "draw/quad_batch.hpp"
#include "reactions/effect_context.hpp"
#include "reactions/painter_helpers.hpp"
#include "reactions/res_effect.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <string>

using namespace godot;

namespace {

constexpr int CELL_W = 40, CELL_H = 64, SCALE = 5;
constexpr float POINT_X = 20, POINT_Y = 34;
const double PHASES[] = {0, 0.25, 0.5, 0.9};
const char *const LOOKS[] = {"0 ember", "1 twinkle", "2 crackle", "3 bubble", "4 mote", "5 drip", "6 wisp"};

} // namespace

OSKEL_PREVIEW_SCENE(strike_marks) {
    oskel::QuadBatch batch;
    const oskel::EffectSurface surface{RenderingServer::get_singleton(), ctx.ci, &batch};
    oskel::EffectPalette palette;
    for (int k = 0; k < 4; ++k)
        palette.colors[k] = Color(0.3f + 0.23f * k, 0.2f + 0.25f * k, 0.9f - 0.1f * k);
    const int looks = int(std::size(LOOKS)), phases = int(std::size(PHASES));
    for (int look = 0; look < looks; ++look) {
        oskel::ResEffect record;
        record.palette = look;
        record.seed = 1234;
        oskel::EffectDrawContext mark_ctx;
        mark_ctx.surface = &surface;
        mark_ctx.record = &record;
        mark_ctx.palette = &palette;
        for (int col = 0; col < phases; ++col) {
            const Vector2 point(float(col * CELL_W) + POINT_X, float(look * CELL_H) + POINT_Y);
            // A faint cross-hair marks the point.
            batch.push_rect(surface.rs, ctx.ci, Rect2(point.x - 6, point.y, 4, 1), Color(1, 1, 1, 0.2f));
            batch.push_rect(surface.rs, ctx.ci, Rect2(point.x + 3, point.y, 4, 1), Color(1, 1, 1, 0.2f));
            oskel::draw_strike_mark(mark_ctx, 3, point, PHASES[col], 1);
        }
    }
    batch.flush(surface.rs);
    ctx.width = CELL_W * phases;
    ctx.height = CELL_H * looks;
    ctx.captions.title = "strike_marks: the looks by palette index, at phases 0 .. 0.9";
    for (int col = 0; col < phases; ++col) {
        ctx.captions.columns.push_back({"t " + std::to_string(PHASES[col]).substr(0, 4), col * CELL_W * SCALE,
                                        (col + 1) * CELL_W * SCALE});
    }
    for (int look = 0; look < looks; ++look)
        ctx.captions.rows.push_back({LOOKS[look], look * CELL_H * SCALE, (look + 1) * CELL_H * SCALE});
    ctx.save(preview::scaled_picture(kit::rasterize(ctx.ci, ctx.width, ctx.height), SCALE));
}
