// The monster draw preparation, as the scripts drive it: a synthetic art sheet served by a script-like art
// object, enemies made and set by name, prep_monsters into a SpriteBatch, then drawn as the scripts draw a
// frame (the enemy shadows, the sprite shadows, then passes 0 to 2), at 2x.
//
// Left, a contact sheet: one row per look and one column per way an enemy is drawn, with a bottom row of
// one dying entry frame by frame, held past its end. Every frame of the sheet carries a white tick whose
// position is the frame number, so the frame each cell shows can be read. Right, a crowd of sixty enemies
// overlapping in 160 x 120, ordered by their feet, with shadows.

#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <standin/texture.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int FRAME = 16;
constexpr int FRAMES = 4;
constexpr int LOOKS = 6;
constexpr double FPS = 6;
const char *const LOOK_NAMES[LOOKS] = {"ghoul", "cultist", "bat", "slime", "wisp", "mother"};
const char *const DEATH = "ghoul_die";
constexpr int DEATH_ROW = LOOKS;
constexpr int SHEET_W = FRAME * FRAMES;
constexpr int SHEET_H = FRAME * (LOOKS + 1);
// Shadow blobs: size key k is a blob k + 2 pixels wide and 4 high, side by side.
constexpr int KEY_MIN = 4;
constexpr int KEY_MAX = 24;
constexpr int BLOB_H = 4;

constexpr float CELL = 32;
constexpr int COLUMNS = 14;
constexpr float SHEET_PX_W = CELL * COLUMNS;
constexpr float CROWD_X = SHEET_PX_W + 16;
constexpr float CROWD_W = 160;
constexpr float CROWD_H = 120;
constexpr float WIDTH = CROWD_X + CROWD_W + 8;
constexpr float HEIGHT = CELL * (LOOKS + 1);
constexpr float ZOOM = 2;
constexpr double W_TIME = 20;

int blob_x(int p_key) {
    int x = 0;
    for (int k = KEY_MIN; k < p_key; k++) x += k + 3;
    return x;
}

struct Pages {
    Ref<Texture2D> sheet, glow, flash, shadow;
};

// Per look a hue and a body shape; frame f bobs the body by one pixel and carries its tick at x = 3 + 3f.
// The glow page holds the eyes alone (bright), the flash page white silhouettes. The death row sinks.
Pages make_pages() {
    const uint8_t hues[LOOKS + 1][3] = {{120, 170, 110}, {170, 80, 160}, {90, 80, 110},  {80, 190, 170},
                                        {150, 200, 250}, {210, 110, 80}, {120, 170, 110}};
    std::vector<uint8_t> body(size_t(SHEET_W) * SHEET_H * 4, 0), glow = body, flash = body;
    const auto put = [](std::vector<uint8_t> &r_px, int p_x, int p_y, uint32_t p_rgba) {
        uint8_t *p = &r_px[(size_t(p_y) * SHEET_W + size_t(p_x)) * 4];
        p[0] = uint8_t(p_rgba >> 24), p[1] = uint8_t(p_rgba >> 16), p[2] = uint8_t(p_rgba >> 8),
        p[3] = uint8_t(p_rgba);
    };
    for (int row = 0; row <= LOOKS; row++) {
        for (int f = 0; f < FRAMES; f++) {
            const int ox = f * FRAME, oy = row * FRAME;
            const bool death = row == DEATH_ROW;
            const float squat = death ? 1.0f - 0.22f * float(f) : 1.0f;
            const float rx = 5.0f + float(row % 3), ry = (5.0f + float(row % 2)) * squat;
            const float cy = 15.0f - ry - (death ? 0.0f : float(f % 2));
            for (int y = 0; y < FRAME; y++) {
                for (int x = 0; x < FRAME; x++) {
                    const float dx = (float(x) + 0.5f - 8) / rx, dy = (float(y) + 0.5f - cy) / ry;
                    if (dx * dx + dy * dy > 1) continue;
                    const float light = std::clamp(1.2f - 0.3f * (dx + dy), 0.6f, 1.3f);
                    const auto shade = [&](int c) {
                        return uint32_t(std::min(255.0f, hues[row][c] * light));
                    };
                    put(body, ox + x, oy + y, shade(0) << 24 | shade(1) << 16 | shade(2) << 8 | 0xFF);
                    put(flash, ox + x, oy + y, 0xFFFFFFFF);
                }
            }
            // Eyes, looking right, so mirroring shows; bright on the glow page.
            const int ey = int(cy) - 1;
            for (int ex : {9, 11}) {
                if (ey >= 0 && !death) {
                    put(body, ox + ex, oy + ey, 0x202020FF);
                    put(glow, ox + ex, oy + ey, 0xFFF080C0);
                }
            }
            put(body, ox + 3 + 3 * f, oy, 0xFFFFFFFF);
            put(body, ox + 3 + 3 * f, oy + 1, 0xFFFFFFFF);
        }
    }
    std::vector<uint8_t> blobs(size_t(blob_x(KEY_MAX + 1)) * BLOB_H * 4, 0);
    const int blobs_w = blob_x(KEY_MAX + 1);
    for (int k = KEY_MIN; k <= KEY_MAX; k++) {
        const int w = k + 2;
        for (int y = 0; y < BLOB_H; y++) {
            for (int x = 0; x < w; x++) {
                const float dx = (float(x) + 0.5f - float(w) / 2) / (float(w) / 2);
                const float dy = (float(y) + 0.5f - BLOB_H / 2.0f) / (BLOB_H / 2.0f);
                const float d = dx * dx + dy * dy;
                if (d >= 1) continue;
                uint8_t *p = &blobs[(size_t(y) * size_t(blobs_w) + size_t(blob_x(k) + x)) * 4];
                p[3] = uint8_t(130 * (1.1f - d));
            }
        }
    }
    Pages pages;
    pages.sheet = standin::make_texture(SHEET_W, SHEET_H, std::move(body));
    pages.glow = standin::make_texture(SHEET_W, SHEET_H, std::move(glow));
    pages.flash = standin::make_texture(SHEET_W, SHEET_H, std::move(flash));
    pages.shadow = standin::make_texture(blobs_w, BLOB_H, std::move(blobs));
    return pages;
}

int row_of(const String &p_name) {
    for (int i = 0; i < LOOKS; i++) {
        if (p_name == String(LOOK_NAMES[i])) return i;
    }
    return DEATH_ROW;
}

Ref<kit::Fake> make_art(const Pages &p_pages) {
    Ref<kit::Fake> art = kit::fake();
    art->set_prop("sheet", String("sheet"));
    art->set_prop("glow", String("glow"));
    art->set_prop("flash", String("flash"));
    art->set_prop("raid_id", String("preview"));
    art->set_prop("page_version", 1);
    art->on("meta", Array::make(0, 0, 0, 0, FRAMES, FPS));
    art->on("region", [](const std::vector<Variant> &p_args) {
        const int row = row_of(p_args[0]);
        return Variant(Rect2(float(FRAME * int64_t(p_args[1])), float(FRAME * row), FRAME, FRAME));
    });
    art->on("tex_for", [p_pages](const std::vector<Variant> &p_args) {
        const String page = p_args[0];
        if (page == String("sheet")) return Variant(p_pages.sheet);
        return Variant(page == String("glow") ? p_pages.glow : p_pages.flash);
    });
    return art;
}

Dictionary shadow_regions() {
    Dictionary sh_reg;
    for (int k = KEY_MIN; k <= KEY_MAX; k++) sh_reg[k] = Rect2(float(blob_x(k)), 0, float(k + 2), BLOB_H);
    return sh_reg;
}

Variant enemy(const char *p_look, const Vector2 &p_feet, double p_t) {
    const Variant ref = kit::make("EnemyRef");
    kit::set(ref, "sprite", String(p_look));
    kit::set(ref, "pos", p_feet);
    kit::set(ref, "t", p_t);
    return ref;
}

Dictionary m_with(const char *p_key, const Variant &p_value) {
    Dictionary m;
    m[String(p_key)] = p_value;
    return m;
}

struct Frame {
    Array enemies;
    Array dying;
    bool read_on = false;
};

// One prep_monsters into the batch, then the frame drawn as the scripts draw it.
void prepare_and_draw(const Variant &p_se, const Variant &p_batch, const Variant &p_world, const RID &p_ci,
                      const Frame &p_frame, const Pages &p_pages, int64_t p_frame_no) {
    const PackedVector2Array rim_offsets = {Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1)};
    const Array result =
        kit::call(p_se, "prep_monsters", p_frame.enemies, p_batch, 0, PackedFloat32Array(),
                  PackedColorArray(), Array(), PackedFloat32Array(), PackedFloat32Array(), shadow_regions(),
                  p_world, p_frame_no, 8, p_frame.read_on, 1.0, false, Rect2(0, 0, WIDTH, HEIGHT), false,
                  W_TIME, rim_offsets, Color(1, 0.9f, 0.3f, 1), p_frame.dying, PackedFloat32Array());
    kit::call(p_batch, "emit_quads", p_ci, p_pages.shadow->get_rid(), result[0]);
    kit::call(p_batch, "emit_shadows", p_ci);
    kit::call(p_batch, "emit_rest", p_ci, 0, Color(1, 1, 1, 1));
    kit::call(p_batch, "emit_shown", p_ci, 1, Color(1, 1, 1, 1));
    kit::call(p_batch, "emit_shown", p_ci, 2, Color(1, 1, 1, 1));
}

} // namespace

OSKEL_PREVIEW_SCENE(monsters) {
    preview::draw_sheet_ground(ctx, WIDTH, HEIGHT, ZOOM, CELL, COLUMNS);
    RenderingServer *rs = RenderingServer::get_singleton();
    rs->canvas_item_add_rect(ctx.ci, Rect2(CROWD_X, CELL, CROWD_W, CROWD_H), Color(0.38f, 0.43f, 0.33f, 1),
                             false);

    const Pages pages = make_pages();
    const Ref<kit::Fake> art = make_art(pages);
    const Ref<kit::Fake> world = kit::fake();
    world->set_prop("_sh_tex", pages.shadow);
    world->on("_shadow_pack", Variant(Rect2()));
    const Variant se = kit::make("SimEnemies");
    kit::call(se, "setup_looks", Variant(art));

    // The contact sheet. Every column but the batched flash with its rim shares one frame.
    const char *const affixes[5] = {"hasted", "armored", "splitting", "vampiric", "gale"};
    Frame sheet, read_flash;
    read_flash.read_on = true;
    for (int row = 0; row < LOOKS; row++) {
        for (int col = 0; col < COLUMNS; col++) {
            const Vector2 feet(CELL * float(col) + CELL / 2, CELL * float(row) + CELL - 6);
            const Variant e = enemy(LOOK_NAMES[row], feet, double(col) / FPS);
            switch (col) {
            case 1:
                kit::set(e, "face", -1.0);
                break;
            case 2:
                kit::set(e, "squash", 0.12);
                break;
            case 3:
                kit::set(e, "freeze", 1.0);
                break;
            case 4:
                kit::set(e, "poison", 1.0);
                break;
            case 5:
            case 6:
            case 7:
            case 8:
            case 9:
                kit::set(e, "m", m_with("affix", Array::make(affixes[col - 5])));
                break;
            case 10:
                kit::set(e, "elite", true);
                break;
            case 11:
                kit::set(e, "flash", 0.09);
                break;
            case 12:
                kit::set(e, "flash", 0.09);
                break;
            case 13:
                kit::set(e, "m", m_with("lift", Array::make(W_TIME - 0.5, 8, 1.0)));
                break;
            default:
                break;
            }
            (col == 12 ? read_flash : sheet).enemies.push_back(e);
        }
    }
    // One death, frame by frame, and held past its end.
    for (int col = 0; col < 7; col++) {
        const Vector2 feet(CELL * float(col) + CELL / 2, CELL * DEATH_ROW + CELL - 6);
        sheet.dying.push_back(Array::make(DEATH, double(col) / FPS, feet, false, 1.0, 0.0));
    }

    // The crowd: sixty enemies in 160 x 120, overlapping, drawn by their feet.
    Frame crowd;
    uint32_t seed = 2025;
    const auto next = [&seed](uint32_t p_range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % p_range;
    };
    for (int i = 0; i < 60; i++) {
        const Vector2 feet(CROWD_X + 8 + float(next(144)), CELL + 14 + float(next(104)));
        const Variant e = enemy(LOOK_NAMES[next(LOOKS)], feet, double(next(24)) / FPS);
        if (next(2) == 0) kit::set(e, "face", -1.0);
        if (next(6) == 0) kit::set(e, "flash", 0.06);
        if (next(9) == 0) kit::set(e, "scale", 1.5);
        crowd.enemies.push_back(e);
    }

    const Variant batches[3] = {kit::make("SpriteBatch"), kit::make("SpriteBatch"), kit::make("SpriteBatch")};
    prepare_and_draw(se, batches[0], Variant(world), ctx.ci, sheet, pages, 1);
    prepare_and_draw(se, batches[1], Variant(world), ctx.ci, read_flash, pages, 2);
    prepare_and_draw(se, batches[2], Variant(world), ctx.ci, crowd, pages, 3);

    ctx.captions.title =
        "monsters: prep_monsters into a SpriteBatch at 2x (looks, tints, flashes, rims, shadows)";
    const char *const column_names[COLUMNS] = {"plain",  "left",  "squash",   "frozen", "poison",
                                               "hasted", "armor", "split",    "vamp",   "gale",
                                               "elite",  "flash", "read+rim", "hop"};
    const int cell = int(CELL * ZOOM);
    for (int c = 0; c < COLUMNS; c++)
        ctx.captions.columns.push_back({column_names[c], c * cell, (c + 1) * cell});
    ctx.captions.columns.push_back(
        {"crowd of 60, by feet", int(CROWD_X * ZOOM), int((CROWD_X + CROWD_W) * ZOOM)});
    for (int r = 0; r < LOOKS; r++) ctx.captions.rows.push_back({LOOK_NAMES[r], r * cell, (r + 1) * cell});
    ctx.captions.rows.push_back({"dying\nt=0..1s", DEATH_ROW * cell, (DEATH_ROW + 1) * cell});
    ctx.save();

    kit::call(se, "setup_looks", Variant());
}
