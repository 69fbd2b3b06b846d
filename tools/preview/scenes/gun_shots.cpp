// SimShots' drawing: a volley of eight gun shots fanning out from a hero point (the grey dot at the left of
// each cell), drawn by draw_run from one gun look whose two synthetic sheets carry the frame number in each
// frame (warm bodies, cyan glow sheet), and a row of enemy shots drawn by draw_hostile with the shared
// synthetic atlas (preview_atlas.hpp).
//
// Columns: ages 0 to 0.35 s (the look runs at 10 frames per second, so the frame number steps every two
// columns) and pw = sc from 0.5 to 2, which draws at min(1, (0.75 + 0.25 pw) min(1, sc)), never above 1.
// Rows: pass 0 (bodies), pass 1 (glow sheet with the halo glows), pass 2 (glow sheet, no halos), the three
// passes composed; then draw_hostile for mark kinds 0 to 3 (mark on the ground, one-pixel rim, body).

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/raster.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int CELL_W = 76;
constexpr int CELL_H = 56;
constexpr int COLUMNS = 8;
constexpr int ROWS = 5;
constexpr int FRAME_W = 20;
constexpr int FRAME_H = 13;
constexpr int FRAMES = 4;
constexpr int64_t VERSION = 1;
// The picture is shown at twice its size, so that frame numbers and halos can be read.
constexpr int ZOOM = 2;

// Four frames of a capsule pointing right (the flight direction), each showing its frame number in the
// middle: filled for the body sheet, an outline of the same capsule for the glow sheet (the number in its
// colour), so that in the halo pass the halo glow shows through it.
Ref<Texture2D> numbered_sheet(Color p_fill, bool p_outline) {
    kit::Image sheet(FRAME_W * FRAMES, FRAME_H);
    const auto inside = [](int p_x, int p_y) {
        if (p_x < 0 || p_y < 0 || p_x >= FRAME_W || p_y >= FRAME_H) return false;
        const float u = (p_x + 0.5f) / FRAME_W * 2 - 1, v = (p_y + 0.5f) / FRAME_H * 2 - 1;
        const float edge = u > 0.4f ? (u - 0.4f) / 0.6f : 0.0f;
        return u * u * 0.2f + v * v + edge * edge <= 1.0f;
    };
    for (int f = 0; f < FRAMES; f++) {
        for (int y = 0; y < FRAME_H; y++) {
            for (int x = 0; x < FRAME_W; x++) {
                if (!inside(x, y)) continue;
                const bool border =
                    !inside(x - 2, y) || !inside(x + 2, y) || !inside(x, y - 2) || !inside(x, y + 2);
                if (p_outline && !border) continue;
                uint8_t *px = &sheet.rgba[size_t(y * sheet.width + f * FRAME_W + x) * 4];
                px[0] = uint8_t(p_fill.r * 255);
                px[1] = uint8_t(p_fill.g * 255);
                px[2] = uint8_t(p_fill.b * 255);
                px[3] = 255;
            }
        }
        preview::draw_text(sheet, f * FRAME_W + FRAME_W / 2 - 2, (FRAME_H - 7) / 2, std::to_string(f),
                           p_outline ? 0x9AF4FFFF : 0x301808FF);
    }
    return standin::make_texture(sheet.width, sheet.height, sheet.rgba);
}

// A gun shot whose instance id leaves no stagger, so its frame depends on its age alone.
Variant unstaggered_shot() {
    for (;;) {
        Variant ref = kit::make("ShotRef");
        const int64_t id = int64_t(Object::cast_to<Object>(ref)->get_instance_id());
        if (id % 7 == 0) return ref;
    }
}

} // namespace

OSKEL_PREVIEW_SCENE(gun_shots) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> texture = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, texture);
    const Ref<Texture2D> body = numbered_sheet(Color(1.0f, 0.72f, 0.3f), false);
    const Ref<Texture2D> glow = numbered_sheet(Color(0.45f, 0.95f, 1.0f), true);
    const Variant sim = kit::make("SimShots");
    Array regions;
    for (int f = 0; f < FRAMES; f++) regions.push_back(Rect2(float(f * FRAME_W), 0, FRAME_W, FRAME_H));
    kit::call(sim, "set_gun_look", "volley", regions, 10.0, body->get_rid(), glow->get_rid(),
              Color(1.0f, 0.95f, 0.6f), VERSION);

    preview::cell_grid(ctx, COLUMNS, ROWS, CELL_W, CELL_H, Color(0.07f, 0.08f, 0.11f),
                       Color(0.2f, 0.22f, 0.3f));

    std::vector<std::string> column_names;
    Array keep;
    const std::vector<std::vector<int64_t>> passes = {{0}, {1}, {2}, {0, 1, 2}};
    for (int row = 0; row < int(passes.size()); row++) {
        Array volley;
        for (int col = 0; col < COLUMNS; col++) {
            const float angle = -0.6f + 1.2f * float(col) / float(COLUMNS - 1);
            const Vector2 hero(float(col * CELL_W + 12), float(row * CELL_H + CELL_H / 2));
            const Vector2 dir(std::cos(angle), std::sin(angle));
            const double age = 0.05 * col;
            const double size = 0.5 + 1.5 * col / double(COLUMNS - 1);
            Variant shot = unstaggered_shot();
            kit::set(shot, "gun", true);
            kit::set(shot, "sprite", "volley");
            kit::set(shot, "pos", hero + dir * 32.0f);
            kit::set(shot, "vel", dir * 240.0f);
            kit::set(shot, "age", age);
            kit::set(shot, "pw", size);
            kit::set(shot, "sc", size);
            volley.push_back(shot);
            keep.push_back(shot);
            rs->canvas_item_add_rect(ctx.ci, Rect2(hero - Vector2(1, 1), Vector2(3, 3)),
                                     Color(0.6f, 0.6f, 0.65f));
            if (row == 0) {
                char name[48];
                std::snprintf(name, sizeof(name), "age %.2f\npw=sc %.2f", age, size);
                column_names.push_back(name);
            }
        }
        for (int64_t pass : passes[row])
            kit::call(sim, "draw_run", ctx.canvas, volley, 0, pass, false, 0, fx, 0.0, true, VERSION, false);
    }

    // The enemies' shots: a mark kind per column, the shot 12 px above its mark.
    PackedStringArray names;
    PackedInt32Array ints;
    PackedFloat64Array nums;
    PackedColorArray cols;
    for (int k = 0; k < 4; k++) {
        const double x = k * 2 * CELL_W + CELL_W;
        const double y = 4 * CELL_H + CELL_H * 0.65;
        names.push_back("orb");
        for (int32_t v : {k, 0, k % 3}) ints.push_back(v);
        for (double v : {x, y, x, y - 14, 0.4 * k, 1.5}) nums.push_back(v);
        cols.push_back(Color(0.95f, 0.3f, 0.45f));
        cols.push_back(Color(-1, 0, 0, 1));
    }
    kit::call(sim, "draw_hostile", ctx.canvas, fx, names, ints, nums, cols, Color(1.0f, 0.35f, 0.25f, 0.8f),
              Color(0.1f, 0.02f, 0.05f));

    ctx.captions.title = "gun_shots: draw_run of an eight-shot volley by pass, and draw_hostile";
    for (int col = 0; col < COLUMNS; col++)
        ctx.captions.columns.push_back(
            {column_names[size_t(col)], col * CELL_W * ZOOM, (col + 1) * CELL_W * ZOOM});
    const char *const row_names[ROWS] = {"pass 0\nbodies", "pass 1\nhalos", "pass 2\nglow", "passes\n0+1+2",
                                         "hostile\nmarks 0-3"};
    for (int row = 0; row < ROWS; row++)
        ctx.captions.rows.push_back({row_names[row], row * CELL_H * ZOOM, (row + 1) * CELL_H * ZOOM});
    ctx.save_zoomed(ZOOM);
}
