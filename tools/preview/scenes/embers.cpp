// FuryEmbers' ember field over a dark 640 x 360 screen: four panels at t 0, 0.8, 1.6 and 2.4 (k 1, 60
// embers, a 40-pixel rim), then one at k 0.4, each panel bordered so the screen's edges show.

#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <cstdio>

using namespace godot;

namespace {

constexpr int PANEL_W = 640, PANEL_H = 360, GAP = 16;

} // namespace

OSKEL_PREVIEW_SCENE(embers) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const Variant fe = kit::make("FuryEmbers");
    struct Panel {
        double t, k;
    };
    const Panel panels[] = {{0.0, 1.0}, {0.8, 1.0}, {1.6, 1.0}, {2.4, 1.0}, {1.2, 0.4}};
    ctx.width = 2 * PANEL_W + 3 * GAP;
    ctx.height = 3 * PANEL_H + 4 * GAP;
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.3f, 0.3f, 0.32f));
    for (int i = 0; i < 5; i++) {
        const float x = float(GAP + (i % 2) * (PANEL_W + GAP)), y = float(GAP + (i / 2) * (PANEL_H + GAP));
        const Rect2 screen(x, y, PANEL_W, PANEL_H);
        rs->canvas_item_add_rect(ctx.ci, screen, Color(0.05f, 0.04f, 0.06f));
        kit::call(fe, "draw", ctx.canvas, screen, panels[i].t, panels[i].k, 60, 40.0,
                  Color(1.0f, 0.4f, 0.1f, 1), Color(1.0f, 0.9f, 0.5f, 1));
        char label[40];
        std::snprintf(label, sizeof(label), "t %.1f k %.1f", panels[i].t, panels[i].k);
        if (i % 2 == 0) ctx.captions.rows.push_back({label, int(y), int(y) + PANEL_H});
        if (i < 2) ctx.captions.columns.push_back({label, int(x), int(x) + PANEL_W});
    }
    // The bottom panel is captioned with its row; the right column's rows carry the right panels' labels.
    ctx.captions.rows[0].text = "t 0.0 | t 0.8";
    ctx.captions.rows[1].text = "t 1.6 | t 2.4";
    ctx.captions.rows[2].text = "k 0.4, t 1.2";
    ctx.captions.columns[0].text = "left panels";
    ctx.captions.columns[1].text = "right panels";
    ctx.captions.title = "embers: FuryEmbers field, 60 embers, rim 40 (k 1 unless noted)";
    ctx.save();
}
