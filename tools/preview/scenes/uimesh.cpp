// An interface panel drawn through one UiMeshN and one flush: a framed panel, bars (one given with negative
// sizes), a line fan, arc gauges, dots, convex badges and a rotated, scaled square.

#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>

using namespace godot;

namespace {

PackedVector2Array regular_polygon(Vector2 p_center, float p_radius, int p_sides, float p_turn) {
    PackedVector2Array points;
    for (int i = 0; i < p_sides; i++) {
        const float a = p_turn + float(i) * 6.2831853f / float(p_sides);
        points.push_back(p_center + Vector2(std::cos(a), std::sin(a)) * p_radius);
    }
    return points;
}

} // namespace

OSKEL_PREVIEW_SCENE(uimesh) {
    const Color panel(0.12f, 0.13f, 0.18f, 1), gold(1, 0.82f, 0.35f, 1), red(0.9f, 0.2f, 0.2f, 1);
    const Color green(0.3f, 0.85f, 0.4f, 1), blue(0.3f, 0.55f, 1, 1), glass(1, 1, 1, 0.35f);
    Variant mesh = kit::make("UiMeshN");

    // Panel and its frame: a filled rect, then outlines of width 3 and the default thin one.
    kit::call(mesh, "draw_rect", Rect2(8, 8, 240, 240), panel);
    kit::call(mesh, "draw_rect", Rect2(8, 8, 240, 240), gold, false, 3.0);
    kit::call(mesh, "draw_rect", Rect2(14, 14, 228, 228), glass, false);

    // Bars: the second is given from its bottom-right corner with negative sizes and lands beside the first.
    kit::call(mesh, "draw_rect", Rect2(24, 24, 100, 10), red);
    kit::call(mesh, "draw_rect", Rect2(232, 34, -100, -10), green);
    kit::call(mesh, "draw_rect", Rect2(24, 24, 208, 10), glass, false, 1.0);

    // A fan of lines, widths 1 to 6.
    for (int i = 0; i < 6; i++) {
        const float a = 0.15f + float(i) * 0.25f;
        const Vector2 from(32, 120);
        kit::call(mesh, "draw_line", from, from + Vector2(std::cos(a), -std::sin(a)) * 70, blue,
                  double(i + 1));
    }

    // Gauges: a thin full ring, a thick three-quarter arc, and a coarse arc of four samples.
    kit::call(mesh, "draw_arc", Vector2(180, 100), 40.0, 0.0, 6.2831853, 64, glass, 2.0);
    kit::call(mesh, "draw_arc", Vector2(180, 100), 32.0, -1.5707963, 3.1415926, 48, gold, 8.0);
    kit::call(mesh, "draw_arc", Vector2(180, 100), 18.0, 0.0, 3.1415926, 4, red, 3.0);

    // Dots: the default 48 segments, a hexagon (6 segments) and a too-small count that falls back to 48.
    kit::call(mesh, "draw_circle", Vector2(40, 170), 12.0, red);
    kit::call(mesh, "draw_circle", Vector2(75, 170), 12.0, green, 6);
    kit::call(mesh, "draw_circle", Vector2(110, 170), 12.0, blue, 2);

    // Convex badges: a pentagon and a diamond.
    kit::call(mesh, "draw_colored_polygon", regular_polygon(Vector2(150, 180), 16, 5, -1.5707963f), gold);
    kit::call(mesh, "draw_colored_polygon", regular_polygon(Vector2(200, 180), 14, 4, 0), blue);

    // Under a transform: a square turned by 30 degrees and stretched, then the transform reset.
    kit::call(mesh, "draw_set_transform", Vector2(60, 220), 0.5235988, Vector2(1.6, 1));
    kit::call(mesh, "draw_rect", Rect2(-10, -10, 20, 20), green);
    kit::call(mesh, "draw_rect", Rect2(-10, -10, 20, 20), gold, false, 2.0);
    kit::call(mesh, "draw_set_transform", Vector2(0, 0));
    kit::call(mesh, "draw_line", Vector2(110, 220), Vector2(230, 220), glass, 4.0);

    kit::call(mesh, "flush", ctx.canvas);
    ctx.captions.title = "uimesh: one UiMeshN panel, one flush";
    ctx.captions.rows = {
        {"bars, one of\nnegative size", 24, 34},
        {"line fan,\nwidths 1-6;\narcs", 50, 142},
        {"circles 48, 6\nand 2 -> 48\nsegments;\npolygons", 158, 197},
        {"turned rect;\nline, width 4", 203, 237},
    };
    ctx.save();
}
