// A contact sheet of FxDraw: every sprite family, procedural shape and pixel primitive at a few parameter
// values, drawn from the shared synthetic atlas (preview_atlas.hpp). The atlas itself is shown at the
// bottom, so a drawn frame can be matched to its source.
//
// Rows, top to bottom: blits and draw_foot; rings; glows; smears, stars, billows and marks; beams, pillars,
// tracers and sweeps; tornadoes, skirts, rune rings, patches and fills; bolts, tendrils and ribbons; pixel
// discs, rings, glows, stipples and lines.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>

using namespace godot;

namespace {

constexpr int SHEET_W = 1024;
constexpr float PI_F = 3.14159265f;

PackedVector2Array zigzag(Vector2 p_from, int p_count, float p_step, float p_amp) {
    PackedVector2Array out;
    for (int i = 0; i < p_count; i++) out.push_back(p_from + Vector2(p_step * i, (i % 2 ? p_amp : -p_amp)));
    return out;
}

} // namespace

OSKEL_PREVIEW_SCENE(fxdraw) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> texture = preview::atlas_texture(atlas);
    using preview::ATLAS_W;
    const int atlas_top = 760;
    ctx.width = SHEET_W;
    ctx.height = atlas_top + atlas.height + 8;
    const Variant ci = ctx.canvas;

    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.08f, 0.09f, 0.12f));
    for (int row = 1; row < 9; row++) {
        rs->canvas_item_add_rect(ctx.ci, Rect2(0, float(row * 84 - 2), float(SHEET_W), 1),
                                 Color(0.2f, 0.22f, 0.3f));
    }

    Variant fx = preview::atlas_fx(atlas, texture);
    kit::call(fx, "set_clock", 1.3);
    const Color white(1, 1, 1, 1), gold(1, 0.8f, 0.3f, 1), cyan(0.3f, 0.9f, 1, 1), violet(0.7f, 0.4f, 1, 1);
    const Color auto_hot(-1, 0, 0, 1), no_hot(0, 0, 0, 0);

    // Row 1 (y 0-82): the spark's four frames, then turned, scaled, hot-layer variants, draw_foot and a base.
    for (int f = 0; f < 4; f++)
        kit::call(fx, "draw", ci, "spark", f, Vector2(20 + 24 * f, 24), white, auto_hot, 0.0, Vector2(1, 1));
    for (int i = 0; i < 4; i++)
        kit::call(fx, "draw", ci, "spark", i, Vector2(20 + 24 * i, 58), gold, auto_hot, 0.4 * (i + 1),
                  Vector2(1, 1));
    kit::call(fx, "draw", ci, "spark", 1, Vector2(140, 40), cyan, auto_hot, 0.0, Vector2(3, 3));
    kit::call(fx, "draw", ci, "spark", 1, Vector2(190, 40), cyan, Color(1, 0.2f, 0.2f, 1), 0.0,
              Vector2(3, 3));
    kit::call(fx, "draw", ci, "spark", 1, Vector2(240, 40), cyan, no_hot, 0.0, Vector2(3, 3));
    kit::call(fx, "draw", ci, "spark", 1, Vector2(290, 40), cyan, auto_hot, 0.8, Vector2(2, -3));
    for (int i = 0; i < 4; i++) {
        kit::call(fx, "draw_foot", ci, "pillar_base", i, Vector2(340 + 30 * i, 70), violet, auto_hot,
                  i % 2 == 1, 1.0 + i * 0.5);
    }
    // A base turned by 0.3 about (500, 40): the scaled spark there is drawn turned, the next one is not.
    const Transform2D about(0, Vector2(1, 1), 0, Vector2(500, 40));
    kit::call(fx, "set_base",
              about * Transform2D(0.3f, Vector2(1, 1), 0, Vector2()) * about.affine_inverse());
    kit::call(fx, "draw", ci, "spark", 2, Vector2(500, 40), white, auto_hot, 0.0, Vector2(2, 2));
    kit::call(fx, "set_base", Transform2D());
    kit::call(fx, "draw", ci, "spark", 2, Vector2(560, 40), white, auto_hot, 0.0, Vector2(2, 2));

    // Row 2 (y 84-166): rings of radius 6 to 40, flat and round, at progress 0 to 0.99.
    const double ring_radii[] = {6, 9, 14, 20, 28, 40};
    for (int i = 0; i < 6; i++) {
        const float x = 40 + 80 * float(i);
        kit::call(fx, "ring", ci, Vector2(x, 110), ring_radii[i], 0.7, gold, 0.0, auto_hot);
        kit::call(fx, "ring", ci, Vector2(x, 148), ring_radii[i], 0.35, cyan, 0.33 * i / 2, auto_hot);
    }
    for (int k = 0; k < 4; k++)
        kit::call(fx, "ring", ci, Vector2(540 + 90 * k, 126), 24.0, 1.0, white, 0.25 * k + 0.1, no_hot);

    // Row 3 (y 168-250): glows of radius 3 to 50, round and flat; the clock is fixed, so frames are stable.
    const double glow_radii[] = {3, 6, 10, 16, 24, 34, 50};
    for (int i = 0; i < 7; i++) {
        const float x = 36 + 90 * float(i);
        kit::call(fx, "glow", ci, Vector2(x, 196), glow_radii[i], glow_radii[i], gold, -1.0);
        kit::call(fx, "glow", ci, Vector2(x, 232), glow_radii[i], glow_radii[i] * 0.4, violet, 0.5 * i);
    }

    // Row 4 (y 252-334): smears turning, flattened; stars with and without flares; billows; marks.
    for (int i = 0; i < 4; i++) {
        kit::call(fx, "smear", ci, Vector2(30 + 50 * i, 276), 0.8 * i, 14.0 + 9 * i, white, 0.3 * i, auto_hot,
                  1.0);
        kit::call(fx, "smear", ci, Vector2(30 + 50 * i, 312), 0.8 * i, 30.0, cyan, 0.3 * i, auto_hot, 0.5);
    }
    for (int i = 0; i < 3; i++) {
        kit::call(fx, "star", ci, Vector2(240 + 40 * i, 280), 8.0 + 6 * i, gold, i, false, Vector2(0, 0));
        kit::call(fx, "star", ci, Vector2(240 + 40 * i, 316), 16.0, gold, i, true, Vector2(float(i - 1), -1));
    }
    for (int i = 0; i < 5; i++)
        kit::call(fx, "billow", ci, Vector2(380 + 36 * i, 292), 3.0 + 3.5 * i, white, 0.24 * i, i % 2 == 1);
    kit::call(fx, "mark", ci, "mk_dirt", Vector2(580, 292), 8.0, 4.0, violet, no_hot, 0);
    kit::call(fx, "mark", ci, "mk_dirt", Vector2(630, 292), 4.0, 1.0, violet, no_hot, 0);
    kit::call(fx, "mark", ci, "mk_dirt", Vector2(720, 292), 30.0, 16.0, violet, no_hot, 5);
    kit::call(fx, "mark", ci, "mk_dirt", Vector2(820, 292), 30.0, 16.0, violet, no_hot, -5);

    // Row 5 (y 336-418): beams of thickness 1 and 2, pillars with splash, tracers, a sweep and its reverse.
    kit::call(fx, "beam", ci, Vector2(20, 352), Vector2(170, 360), cyan, 1.0, 0.2, auto_hot);
    kit::call(fx, "beam", ci, Vector2(20, 392), Vector2(150, 372), gold, 2.0, 0.5, auto_hot);
    for (int i = 0; i < 3; i++) {
        kit::call(fx, "pillar", ci, Vector2(210 + 40 * i, 412), 24.0 + 22 * i, 4.0 + 3 * i, violet, 0.3 * i,
                  auto_hot, true);
    }
    for (int i = 0; i < 4; i++) {
        const float a = 0.4f * i;
        kit::call(fx, "tracer", ci, Vector2(360, 380),
                  Vector2(360, 380) + Vector2(std::cos(a), std::sin(a)) * 60, white, 1.0 + i * 0.7);
    }
    kit::call(fx, "sweep", ci, Vector2(520, 384), 34.0, 0.6, -2.4, 0.4, 8.0, gold, 0.0, auto_hot);
    kit::call(fx, "sweep", ci, Vector2(640, 384), 20.0, 0.8, 1.8, -1.2, 5.0, cyan, 0.3, auto_hot);

    // Row 6 (y 420-502): tornadoes (back, then front), growing and sinking; skirts; rune rings; stains;
    // fills.
    const struct {
        float x;
        double r, grow;
        bool sink;
    } tornadoes[] = {{40, 12, 1, false}, {110, 18, 0.6, false}, {190, 14, 1, true}};
    for (const auto &t : tornadoes) {
        for (bool front : {false, true}) {
            kit::call(fx, "tornado", ci, Vector2(t.x, 496), t.r, white, 0.9, front, t.grow,
                      Color(-1, 0, 0, 1), 1.7, t.sink);
        }
        kit::call(fx, "skirt", ci, Vector2(t.x, 496), t.r, Color(1, 1, 1, 0.7f), 0.9);
    }
    kit::call(fx, "rune_ring", ci, Vector2(270, 462), 30.0, 0.6, gold, 0.7, 1.0, 0);
    kit::call(fx, "rune_ring", ci, Vector2(360, 462), 14.0, 1.0, cyan, 0.7, 1.0, 6);
    PackedFloat64Array stains;
    for (double v : {440.0, 462.0, 9.0, 1.0, 0.6, 0.3, 0.2, 0.0, 520.0, 462.0, 26.0, 1.0, 0.3, 0.6, 0.2, 4.0})
        stains.push_back(v);
    kit::call(fx, "patches", ci, stains);
    kit::call(fx, "fill", ci, Vector2(620, 462), 16.0, 12.0, Color(0.2f, 0.1f, 0.3f, 0.6f));
    kit::call(fx, "fill", ci, Vector2(690, 462), 16.0, 12.0, Color(0.9f, 0.5f, 0.2f, 0.6f));
    kit::call(fx, "fill", ci, Vector2(760, 462), 8.0, 6.0, Color(0.1f, 0.1f, 0.1f, 0.8f));

    // Row 7 (y 504-586): bolts of width 1, 1.2 and 2; tendrils tapering from 5 and 2, tipped; ribbons.
    kit::call(fx, "bolt", ci, zigzag(Vector2(20, 530), 6, 24, 6), cyan, 1.0, 1.0);
    kit::call(fx, "bolt", ci, zigzag(Vector2(20, 556), 6, 24, 8), violet, 1.2, 0.9);
    kit::call(fx, "bolt", ci, zigzag(Vector2(20, 578), 6, 24, 4), gold, 2.0, 0.8);
    PackedVector2Array curl;
    for (int i = 0; i < 9; i++) curl.push_back(Vector2(200 + 14 * i, 575 - 40 * std::sin(i * 0.35f)));
    kit::call(fx, "tendril", ci, curl, Color(0.4f, 0.9f, 0.4f), Color(0.1f, 0.3f, 0.1f), 5, true);
    for (int i = 0; i < 9; i++) curl.set(i, curl[i] + Vector2(140, 0));
    kit::call(fx, "tendril", ci, curl, Color(0.9f, 0.4f, 0.6f), Color(1, 1, 1), 2, false);
    for (bool closed : {false, true}) {
        PackedVector2Array pts;
        PackedFloat32Array wd, al;
        const int n = closed ? 12 : 8;
        for (int i = 0; i < n; i++) {
            const float a = float(i) / float(closed ? n : n - 1);
            pts.push_back(closed ? Vector2(720, 545) +
                                       Vector2(std::cos(a * 2 * PI_F), std::sin(a * 2 * PI_F)) * 30
                                 : Vector2(500 + 22 * float(i), 560 + 10 * std::sin(a * 6)));
            wd.push_back(closed ? 5.0f : 1.0f + 6 * a);
            al.push_back(closed ? 1.0f : 1.0f - 0.8f * a);
        }
        Array mesh = kit::call(fx, "ribbon_mesh", pts, wd, closed ? gold : cyan, al, 0.15, closed, 1.0);
        rs->canvas_item_add_triangle_array(ctx.ci, mesh[0], mesh[1], mesh[2]);
    }

    // Row 8 (y 588-670): pixel discs, rings of thickness 1-3, glows, stipples at rising alpha, a solid wide
    // one.
    for (int i = 0; i < 4; i++)
        kit::call(fx, "px_disc", ci, Vector2(20 + 36 * i, 628), 1.0 + 4 * i, 1.0 + 3 * i, gold);
    for (int th = 1; th <= 3; th++)
        kit::call(fx, "px_ring", ci, Vector2(150 + 44 * th, 628), 18.0, 12.0, cyan, double(th));
    for (int i = 0; i < 3; i++)
        kit::call(fx, "px_glow", ci, Vector2(360 + 50 * i, 628), 1.0 + 10 * i, 1.0 + 7 * i,
                  Color(1, 0.7f, 0.3f, 1));
    for (int i = 0; i < 5; i++)
        kit::call(fx, "px_stipple", ci, Vector2(540 + 44 * i, 628), 18.0, 18.0,
                  Color(0.6f, 0.8f, 1, 0.1f + 0.12f * i));
    kit::call(fx, "px_stipple", ci, Vector2(900, 628), 72.0, 30.0, Color(0.6f, 0.8f, 1, 0.25f));

    // Row 9 (y 672-754): pixel lines of widths 1 to 4 fanned over a half turn, and a long cut-off line.
    for (int w = 1; w <= 4; w++) {
        const Vector2 from(40 + 150 * float(w - 1), 712);
        for (int i = 0; i < 7; i++) {
            const float a = -PI_F / 2 + PI_F * float(i) / 6;
            kit::call(fx, "px_line", ci, from, from + Vector2(std::cos(a), std::sin(a)) * 36, white, w);
        }
    }
    kit::call(fx, "px_line", ci, Vector2(640, 700), Vector2(1300, 740), gold, 1);

    // The atlas at 1:1.
    rs->canvas_item_add_texture_rect_region(
        ctx.ci, Rect2(4, float(atlas_top), float(ATLAS_W), float(atlas.height)), texture->get_rid(),
        Rect2(0, 0, float(ATLAS_W), float(atlas.height)));

    // Each row caption names the row's families from left to right.
    const char *const row_captions[] = {
        "draw: frames,\n turned; at 3x\n hot auto, red,\n none, flipped\ndraw_foot\nset_base, reset",
        "ring r 6-40,\n flat, round\nring by progress\n 0.1 to 0.85",
        "glow r 3-50,\n round, flat",
        "smear\nstar, flares\nbillow\nmark",
        "beam 1, 2\npillar\ntracer\nsweep, reverse",
        "tornado, skirt\nrune_ring\npatches\nfill",
        "bolt\ntendril\nribbon_mesh,\n open, closed",
        "px_disc\npx_ring 1-3\npx_glow\npx_stipple",
        "px_line w 1-4\npx_line, long",
    };
    ctx.captions.title =
        "fxdraw: every FxDraw family, left to right in each row, and the atlas they draw from";
    for (int row = 0; row < 9; row++)
        ctx.captions.rows.push_back({row_captions[row], row * 84, row * 84 + 82});
    ctx.captions.rows.push_back({"atlas, 1:1", atlas_top, ctx.height - 8});
    ctx.save();
}
