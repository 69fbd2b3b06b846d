// SimPickups' draw preparation submitted as the scripts submit it: prep_draw's batch goes to a SpriteBatch
// through set_frame and sort_keys, then emit_shown draws passes 0, 1 and 2; the twinkles are drawn as small
// white crosses at their anchors. The looks are a synthetic set of 16: each class its own shape and colour
// (souls blue discs of three sizes, a spinning gold coin, red half heart and heart, a yellow key, a dark
// bomb), the flight looks marked by a white corner tick; layer 2 (`tex1`) is a white shine, `tex2` a full
// white copy that the coin's gold layer and the key's glow entry tint.
//
// Rows: the eight classes. Columns: idle at three ages (the bob), the top of the lift hop (st 0.045: souls
// grow by 30 %), in flight (souls over-bright, the coin's gold stronger), and idle with the twinkle window
// open (souls, coins and keys twinkle; flights never do). A grey tick under each cell marks the pickup's
// ground point.

#include "scene.hpp"

#include "kit/call.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int CELL_W = 44;
constexpr int CELL_H = 30;
constexpr int COLUMNS = 6;
constexpr int ROWS = 8;
constexpr int SPRITE = 12; // frame size in the synthetic sheets
constexpr int FRAMES = 4;
constexpr int LOOKS = 16;
// The sheet is shown at twice its size, so that the small sprites can be read.
constexpr int ZOOM = 2;
const char *const KINDS[ROWS] = {"soul_s", "soul_m", "soul_l", "coin", "heart_half", "heart", "key", "bomb"};

// Coverage of pixel (x, y) of frame f of class c's sprite, with (0, 0) the frame's top-left corner.
bool covers(int p_class, int p_x, int p_y, int p_frame) {
    const float u = p_x + 0.5f - SPRITE / 2.0f, v = p_y + 0.5f - SPRITE / 2.0f;
    switch (p_class) {
    case 0:
    case 1:
    case 2: {
        const float r = 2.5f + float(p_class) * 1.2f + (p_frame % 2) * 0.5f;
        return u * u + v * v <= r * r;
    }
    case 3: { // a coin seen turning: its width follows the frame
        const float half_w = 4.5f - 1.4f * float(p_frame % 4 == 3 ? 1 : p_frame % 4);
        return std::fabs(u) <= half_w && std::fabs(v) <= 4.5f;
    }
    case 4:
    case 5: { // a heart, its left half for the half heart
        const float y = -v + 1.0f, x = std::fabs(u) - 2.4f;
        const bool heart = (x * x + (y - 1.5f) * (y - 1.5f) <= 6.5f) ||
                           (y <= 1.5f && y >= -4.0f + std::fabs(u) * 0.9f && std::fabs(u) < 5);
        return heart && (p_class == 5 || u < 0.5f);
    }
    case 6: // a key: a ring and a toothed shaft
        return (u * u + (v + 2.5f) * (v + 2.5f) <= 9.0f && u * u + (v + 2.5f) * (v + 2.5f) >= 2.0f) ||
               (std::fabs(u) < 0.8f && v > 0 && v < 5.5f) || (u > 0 && u < 2.5f && (v > 3.0f && v < 4.2f));
    default: // a bomb with a fuse that burns down with the frame
        return (u * u + (v + 1) * (v + 1) <= 16.0f) ||
               (u > 0.5f && u < 1.5f && v < -4.5f && v > -6.0f + p_frame * 0.3f);
    }
}

Color class_colour(int p_class) {
    static const Color colours[ROWS] = {Color(0.45f, 0.7f, 1.0f), Color(0.4f, 0.6f, 1.0f),
                                        Color(0.35f, 0.5f, 1.0f), Color(0.95f, 0.75f, 0.2f),
                                        Color(0.9f, 0.2f, 0.25f), Color(0.9f, 0.15f, 0.2f),
                                        Color(1.0f, 0.9f, 0.3f),  Color(0.25f, 0.25f, 0.3f)};
    return colours[p_class];
}

// Which class a look shows and whether it is a flight look.
void look_class(int p_look, int &r_class, bool &r_flight) {
    if (p_look < 8) {
        r_class = p_look % 4;
        r_flight = p_look >= 4;
    } else {
        r_class = 4 + p_look % 4;
        r_flight = p_look >= 12;
    }
}

// The three sheets: sprites (layer 1), a white shine (layer 2 of souls, hearts, keys and bombs), and a
// full white copy (the coin's gold layer, the key's glow).
std::vector<Ref<Texture2D>> sheets() {
    const int w = SPRITE * FRAMES, h = SPRITE * LOOKS;
    std::vector<std::vector<uint8_t>> layers(3, std::vector<uint8_t>(size_t(w * h) * 4, 0));
    for (int look = 0; look < LOOKS; look++) {
        int cls;
        bool flight;
        look_class(look, cls, flight);
        const Color col = class_colour(cls);
        for (int f = 0; f < FRAMES; f++) {
            for (int y = 0; y < SPRITE; y++) {
                for (int x = 0; x < SPRITE; x++) {
                    const size_t at = (size_t(look * SPRITE + y) * w + f * SPRITE + x) * 4;
                    const bool tick = flight && x + y < 3;
                    if (tick) {
                        for (int k = 0; k < 4; k++) layers[0][at + k] = 255;
                    }
                    if (!covers(cls, x, y, f)) continue;
                    if (!tick) {
                        layers[0][at] = uint8_t(col.r * 255);
                        layers[0][at + 1] = uint8_t(col.g * 255);
                        layers[0][at + 2] = uint8_t(col.b * 255);
                        layers[0][at + 3] = 255;
                    }
                    const bool shine = x >= 3 + f % 2 && x <= 4 + f % 2 && y >= 3 && y <= 4;
                    for (int k = 0; k < 4; k++) {
                        layers[1][at + k] = shine ? 255 : 0;
                        layers[2][at + k] = 255;
                    }
                }
            }
        }
    }
    std::vector<Ref<Texture2D>> out;
    for (auto &layer : layers) out.push_back(standin::make_texture(w, h, layer));
    return out;
}

Array looks_of(const std::vector<Ref<Texture2D>> &p_sheets) {
    Array looks;
    for (int look = 0; look < LOOKS; look++) {
        Array regions;
        for (int f = 0; f < FRAMES; f++)
            regions.push_back(Rect2(float(f * SPRITE), float(look * SPRITE), SPRITE, SPRITE));
        Array entry;
        entry.push_back(FRAMES);
        entry.push_back(3.0);
        entry.push_back(regions);
        entry.push_back(Vector2(SPRITE, 10));
        for (const Ref<Texture2D> &sheet : p_sheets) entry.push_back(sheet->get_rid());
        looks.push_back(entry);
    }
    return looks;
}

} // namespace

OSKEL_PREVIEW_SCENE(pickups) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const std::vector<Ref<Texture2D>> layer_sheets = sheets();
    const Array looks = looks_of(layer_sheets);
    const Variant sim = kit::make("SimPickups");
    preview::cell_grid(ctx, COLUMNS, ROWS, CELL_W, CELL_H, Color(0.07f, 0.08f, 0.11f),
                       Color(0.2f, 0.22f, 0.3f));

    struct Column {
        const char *caption;
        int state;
        double age, st;
        double twinkle_dur;
    };
    const Column columns[COLUMNS] = {{"idle\nt 0", 0, 0.0, 0, 0},   {"idle\nt 0.4", 0, 0.4, 0, 0},
                                     {"idle\nt 0.8", 0, 0.8, 0, 0}, {"lift\nst 0.045", 1, 1.0, 0.045, 0},
                                     {"flight", 2, 1.0, 0, 0},      {"idle\ntwinkle", 0, 0.0, 0, 3.2}};
    Array keep;
    for (int col = 0; col < COLUMNS; col++) {
        kit::call(sim, "set_looks", looks, columns[col].twinkle_dur, 1);
        Array list;
        for (int row = 0; row < ROWS; row++) {
            const Vector2 ground(float(col * CELL_W + CELL_W / 2), float(row * CELL_H + CELL_H - 7));
            Variant p = kit::make("PickupRef");
            kit::set(p, "kind", KINDS[row]);
            kit::set(p, "pos", ground);
            kit::set(p, "state", columns[col].state);
            kit::set(p, "t", columns[col].age);
            kit::set(p, "st", columns[col].st);
            list.push_back(p);
            keep.push_back(p);
            rs->canvas_item_add_rect(ctx.ci, Rect2(ground + Vector2(-3, 1), Vector2(7, 1)),
                                     Color(0.45f, 0.45f, 0.5f));
        }
        const Array batch = kit::call(sim, "prep_draw", list, 0.5, 0, false, Rect2(), col);
        const Variant sprites = kit::make("SpriteBatch");
        kit::call(sprites, "set_frame", batch[1], batch[2], batch[3]);
        kit::call(sprites, "sort_keys", batch[4]);
        for (int pass = 0; pass < 3; pass++)
            kit::call(sprites, "emit_shown", ctx.ci, pass, Color(1, 1, 1, 1));
        const Array twinkles = batch[6];
        for (int64_t k = 0; k < twinkles.size(); k++) {
            const Vector2 at = Array(twinkles[k])[0];
            rs->canvas_item_add_rect(ctx.ci, Rect2(at + Vector2(-1, 0), Vector2(3, 1)), Color(1, 1, 1));
            rs->canvas_item_add_rect(ctx.ci, Rect2(at + Vector2(0, -1), Vector2(1, 3)), Color(1, 1, 1));
        }
    }

    ctx.captions.title =
        "pickups: prep_draw batches submitted through SpriteBatch, passes 0-2, twinkles as crosses";
    for (int col = 0; col < COLUMNS; col++)
        ctx.captions.columns.push_back(
            {columns[col].caption, col * CELL_W * ZOOM, (col + 1) * CELL_W * ZOOM});
    for (int row = 0; row < ROWS; row++)
        ctx.captions.rows.push_back({KINDS[row], row * CELL_H * ZOOM, (row + 1) * CELL_H * ZOOM});
    ctx.save_zoomed(ZOOM);
}
