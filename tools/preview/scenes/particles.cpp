// ParticleCore over time: one seeded scene of bursts, sparks, smoke and ash, shown after 0, 4, 10, 20, 40
// and 70 updates of 1/60 s. Each column is its own ParticleCore, filled with the same seed and drawn into its
// own cell (its cull rectangle), the plain layer first and the additive one over it, on a dark ground.
//
// Rows, top to bottom: a burst falling onto a floor (it bounces, rests and fades by dithering); discs of
// size 3 to 8 coloured by a ramp; the sparkle, cross and flicker shapes; additive sparks; swirling, swaying
// smoke; ash from a small sprite (mirrored) settling on its floor, with embers.

#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdio>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int CELL_W = 80;
constexpr int CELL_H = 56;
constexpr int ROWS = 6;
constexpr int UPDATES[] = {0, 4, 10, 20, 40, 70};
constexpr int COLUMNS = int(sizeof(UPDATES) / sizeof(UPDATES[0]));
constexpr float DT = 1.0f / 60;
constexpr double UP = -1.5707963267948966;

PackedColorArray fire_ramp() {
    return PackedColorArray({Color(1, 0.95f, 0.6f, 1), Color(1, 0.7f, 0.2f, 1), Color(0.85f, 0.3f, 0.1f, 1),
                             Color(0.45f, 0.12f, 0.1f, 1)});
}

void burst(const Variant &p_core, const Vector2 &p_at, int p_n, double p_dir, double p_spread, double p_speed,
           double p_up, double p_life, const Color &p_c0, const Color &p_c1, float p_size, int p_flags,
           float p_drag, float p_grav, float p_floor, int p_shape, float p_swirl, float p_sway,
           const PackedColorArray &p_ramp = PackedColorArray()) {
    kit::call(p_core, "burst", p_at, p_n, p_dir, p_spread, p_speed, p_up, p_life, 0.0, p_c0, p_c1, p_size,
              p_flags, p_drag, p_grav, p_floor, p_shape, p_swirl, p_sway, p_ramp, 2000, 0);
}

// A 12 x 12 sprite: a round body, lighter at the top, as the pixel entries spawn_ash reads.
Array sprite_pixels() {
    Array px;
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 12; x++) {
            const float dx = float(x) - 5.5f, dy = float(y) - 5.5f;
            if (dx * dx + dy * dy > 30) continue;
            Array entry;
            entry.push_back(x);
            entry.push_back(y);
            const float light = 1.0f - float(y) / 16;
            entry.push_back(x < 4 ? Color(0.9f * light, 0.3f, 0.3f, 1)
                                  : Color(0.5f * light, 0.7f * light, 0.9f, 1));
            px.push_back(entry);
        }
    }
    return px;
}

// The scene's rows, spawned into one column whose cells start at x p_x.
void spawn_scene(const Variant &p_core, float p_x) {
    UtilityFunctions::seed(2024);
    auto cell = [p_x](int p_row, float p_dx, float p_dy) {
        return Vector2(p_x + p_dx, float(p_row * CELL_H) + p_dy);
    };
    // A burst falling onto a floor.
    kit::call(p_core, "set_src", 1);
    burst(p_core, cell(0, 40, 24), 26, UP, 2.4, 90, 30, 1.5, Color(0.95f, 0.85f, 0.4f, 1),
          Color(0.8f, 0.35f, 0.15f, 1), 2, 0, 0.4f, 420, float(0 * CELL_H + 48), 0, 0, 0);
    // Discs of size 3 to 8 with a ramp.
    kit::call(p_core, "set_src", 2);
    for (int size = 3; size <= 8; size++) {
        burst(p_core, cell(1, float(8 + (size - 3) * 13), 28), 1, UP, 0.6, 10, 4, 1.3, Color(), Color(),
              float(size), 0, 2, 0, 1e9f, 0, 0, 0, fire_ramp());
    }
    // Shapes 1 to 3.
    kit::call(p_core, "set_src", 3);
    const Color shape_colors[] = {Color(0.6f, 0.9f, 1, 1), Color(1, 0.9f, 0.4f, 1), Color(0.7f, 1, 0.6f, 1)};
    for (int shape = 1; shape <= 3; shape++) {
        burst(p_core, cell(2, float(shape * 22 - 4), 28), 4, 0, 6.28, 14, 0, 1.4, shape_colors[shape - 1],
              shape_colors[shape - 1], 2, 0, 1.5f, 0, 1e9f, shape, 0, 0);
    }
    // Additive sparks.
    kit::call(p_core, "set_src", 4);
    kit::call(p_core, "spark", cell(3, 40, 44), 24, UP, 0.8, Color(1, 0.8f, 0.35f, 1), PackedColorArray(),
              float(3 * CELL_H + 50), 2000, 0);
    // Swirling, swaying smoke.
    kit::call(p_core, "set_src", 5);
    for (int i = 0; i < 10; i++) {
        Dictionary opts;
        opts["size"] = 3 + i % 3;
        opts["drag"] = 1.0;
        opts["grav"] = -12.0;
        opts["swirl"] = i % 2 ? 2.5 : -2.5;
        opts["sway"] = 3.0;
        opts["life_add"] = 0.2;
        kit::call(p_core, "particle", cell(4, float(20 + i * 4), 44), Vector2(float(i % 5) * 4 - 8, -18), 1.6,
                  Color(0.75f, 0.75f, 0.8f, 1), Color(0.35f, 0.35f, 0.42f, 1), opts, false, false, 2000);
    }
    // Ash from a small sprite, mirrored, settling with embers.
    kit::call(p_core, "set_src", 0);
    kit::call(p_core, "spawn_ash", sprite_pixels(), 12.0f, 12.0f, 1, true, cell(5, 34, 18), 1.0f,
              Color(1, 1, 1, 1), float(5 * CELL_H + 46), 1.0f);
}

} // namespace

OSKEL_PREVIEW_SCENE(particles) {
    ctx.width = CELL_W * COLUMNS;
    ctx.height = CELL_H * ROWS;
    RenderingServer *rs = RenderingServer::get_singleton();
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.08f, 0.08f, 0.11f, 1), false);
    for (int row = 0; row < ROWS; row++) {
        // The floor lines of the rows that land.
        if (row == 0 || row == 3 || row == 5) {
            const float y = float(row * CELL_H) + (row == 0 ? 49 : row == 3 ? 51 : 47);
            rs->canvas_item_add_rect(ctx.ci, Rect2(0, y, float(ctx.width), 1), Color(0.2f, 0.2f, 0.26f, 1),
                                     false);
        }
    }
    // The cores live until the picture is saved: each frees its pooled multimeshes when it goes.
    std::vector<Variant> cores;
    for (int col = 0; col < COLUMNS; col++) {
        const Variant core = cores.emplace_back(kit::make("ParticleCore"));
        if (core.get_type() == Variant::NIL) {
            fprintf(stderr, "particles: the library registers no ParticleCore\n");
            return;
        }
        const float x = float(col * CELL_W);
        spawn_scene(core, x);
        const Rect2 cull(x, 0, CELL_W, float(ctx.height));
        float clock = 0;
        for (int i = 0; i < UPDATES[col]; i++) {
            clock += DT;
            kit::call(core, "update", DT, clock, cull);
        }
        kit::call(core, "draw", ctx.ci, false, clock);
        kit::call(core, "draw", ctx.ci, true, clock);
        ctx.captions.columns.push_back({std::to_string(UPDATES[col]) + " updates", int(x), int(x) + CELL_W});
    }
    const char *const rows[] = {"burst onto a floor", "ramp discs 3-8", "shapes 1-3",
                                "additive sparks",    "swirl and sway", "ash and embers"};
    for (int row = 0; row < ROWS; row++)
        ctx.captions.rows.push_back({rows[row], row * CELL_H, (row + 1) * CELL_H});
    ctx.captions.title = "particles: ParticleCore bursts after n updates of 1/60 s";
    ctx.save();
}
