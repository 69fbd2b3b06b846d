// One frame of SpriteBatch: a crowd of a few dozen sprites from a small synthetic sheet, sorted by their
// feet, with drop shadows, rims on some (riding in the instance, or drawn as copies for the translucent and
// the enlarged ones) and a flash pass on a few. Drawn directly on the left and instanced on the right, the
// way the scripts draw a frame: all shadows first, the sprites in three key ranges, then the flash pass.
// Both halves must look the same. The batched half is painted through the reference canvas material with
// the rim offsets and colour the game's material would get as uniforms.

#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <standin/texture.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace godot;

namespace {

constexpr int SPRITE = 16;
constexpr int KINDS = 4;
constexpr int SHEET_W = SPRITE * KINDS;
// The shadow blob sits below the sprites on the sheet.
constexpr int SHADOW_Y = SPRITE;
constexpr int SHADOW_W = 14;
constexpr int SHADOW_H = 5;
constexpr int SHEET_H = SPRITE + SHADOW_H;
constexpr int SPRITES = 36;
constexpr float HALF = 176;
constexpr float HEIGHT = 150;
constexpr float ZOOM = 2;

// Four creatures (a round body with an eye looking right, so mirroring shows, and two feet) and a soft
// shadow blob. With p_flash every opaque pixel is white: the silhouettes of the flash pass.
Ref<Texture2D> sheet(bool p_flash) {
    std::vector<uint8_t> rgba(size_t(SHEET_W) * SHEET_H * 4, 0);
    const uint8_t hues[KINDS][3] = {{214, 84, 64}, {92, 178, 96}, {82, 128, 226}, {226, 186, 70}};
    const auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t *p = &rgba[(size_t(y) * SHEET_W + size_t(x)) * 4];
        p[0] = p_flash ? 255 : r, p[1] = p_flash ? 255 : g, p[2] = p_flash ? 255 : b, p[3] = a;
    };
    for (int k = 0; k < KINDS; k++) {
        for (int y = 0; y < SPRITE; y++) {
            for (int x = 0; x < SPRITE; x++) {
                const float dx = float(x) + 0.5f - 8, dy = float(y) + 0.5f - 7;
                const bool foot = y >= 13 && (x == 5 || x == 6 || x == 9 || x == 10);
                if (dx * dx + dy * dy > 36 + 4 * k && !foot) continue;
                const float light = std::clamp(1.2f - 0.05f * (dx + dy), 0.5f, 1.3f);
                const auto shade = [&](int c) { return uint8_t(std::min(255.0f, hues[k][c] * light)); };
                if (foot) {
                    put(k * SPRITE + x, y, 60, 44, 40, 255);
                } else if (y >= 5 && y <= 7 && x >= 9 && x <= 11) {
                    const uint8_t v = (x == 11 && y == 6) ? 24 : 250;
                    put(k * SPRITE + x, y, v, v, v, 255);
                } else {
                    put(k * SPRITE + x, y, shade(0), shade(1), shade(2), 255);
                }
            }
        }
    }
    for (int y = 0; y < SHADOW_H; y++) {
        for (int x = 0; x < SHADOW_W; x++) {
            const float dx = (float(x) + 0.5f - SHADOW_W / 2.0f) / (SHADOW_W / 2.0f);
            const float dy = (float(y) + 0.5f - SHADOW_H / 2.0f) / (SHADOW_H / 2.0f);
            const float d = dx * dx + dy * dy;
            if (d < 1) put(x, SHADOW_Y + y, 0, 0, 0, uint8_t(120 * (1.2f - d) / 1.2f));
        }
    }
    return standin::make_texture(SHEET_W, SHEET_H, std::move(rgba));
}

struct Crowd {
    PackedFloat32Array rects;
    PackedColorArray mods;
    Array tex;
    PackedFloat32Array keys;
    PackedFloat32Array rims;
    PackedFloat32Array shadows;
};

// A fixed crowd: sprites overlap, so the sort by foot position decides what covers what.
Crowd crowd(const RID &p_sheet, const RID &p_flash, float p_x0) {
    Crowd c;
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t p_range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % p_range;
    };
    for (int i = 0; i < SPRITES; i++) {
        const int kind = int(next(KINDS));
        const bool big = i == 7 || i == 23;
        const float size = big ? SPRITE * 2 : SPRITE;
        const float x = p_x0 + 8 + float(next(140));
        const float foot = 28 + float(next(112));
        const bool mirrored = next(2) == 0;
        const bool translucent = i % 9 == 4;
        const bool rimmed = i % 4 == 1 || big;
        const bool flashing = i % 5 == 2;
        for (float f : {x, foot - size, mirrored ? -size : size, size, float(kind * SPRITE), 0.0f,
                        float(SPRITE), float(SPRITE)}) {
            c.rects.push_back(f);
        }
        c.mods.push_back(translucent ? Color(0.9f, 0.95f, 1, 0.55f) : Color(1, 1, 1, 1));
        c.mods.push_back(Color(1, 1, 1, 0));
        c.mods.push_back(Color(1, 1, 1, flashing ? 0.6f : 0));
        c.tex.push_back(p_sheet);
        c.tex.push_back(RID());
        c.tex.push_back(p_flash);
        c.keys.push_back(foot);
        c.rims.push_back(rimmed ? (i % 8 == 1 ? 0.6f : 1.0f) : 0.0f);
        const float sw = big ? SHADOW_W * 2 : SHADOW_W, sh = big ? SHADOW_H * 2 : SHADOW_H;
        for (float f : {x + size / 2 - sw / 2, foot - sh / 2 - 1, sw, sh, 0.0f, float(SHADOW_Y),
                        float(SHADOW_W), float(SHADOW_H)}) {
            c.shadows.push_back(f);
        }
    }
    return c;
}

// set_shadows has no script face (the enemy draw preparation hands shadows over natively), so the scene
// draws them the way emit_shadows does, as texture regions under every sprite: through the script methods
// the same records go to emit_quads, directly or batched by the batch's own instanced switch.
void draw_frame(const Variant &p_batch, const RID &p_ci, const Crowd &p_crowd, const RID &p_sheet) {
    const PackedVector2Array offsets = {Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1)};
    kit::call(p_batch, "set_frame", p_crowd.rects, p_crowd.mods, p_crowd.tex);
    kit::call(p_batch, "set_rims", p_crowd.rims, offsets, Color(1, 0.95f, 0.55f, 1));
    kit::call(p_batch, "sort_keys", p_crowd.keys);
    kit::call(p_batch, "emit_quads", p_ci, p_sheet, p_crowd.shadows);
    for (double key : {60.0, 95.0}) kit::call(p_batch, "emit_until", p_ci, key, true, 0, Color(1, 1, 1, 1));
    kit::call(p_batch, "emit_rest", p_ci, 0, Color(1, 1, 1, 1));
    kit::call(p_batch, "emit_shown", p_ci, 2, Color(1, 1, 1, 1));
}

} // namespace

OSKEL_PREVIEW_SCENE(sprites) {
    ctx.width = int(HALF * 2 * ZOOM);
    ctx.height = int(HEIGHT * ZOOM);
    RenderingServer *rs = RenderingServer::get_singleton();
    // Pixel art is hard to judge at its own size; the whole canvas is drawn magnified.
    rs->canvas_item_add_set_transform(ctx.ci, Transform2D(0, Size2(ZOOM, ZOOM), 0, Vector2()));
    // One ground for both halves, so any difference between them shows; a dark seam divides them.
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, HALF * 2, HEIGHT), Color(0.36f, 0.42f, 0.3f, 1), false);
    rs->canvas_item_add_rect(ctx.ci, Rect2(HALF - 1, 0, 1, HEIGHT), Color(0.12f, 0.14f, 0.1f, 1), false);

    const Ref<Texture2D> body = sheet(false);
    const Ref<Texture2D> flash = sheet(true);
    const Variant batch = kit::make("SpriteBatch");
    for (bool instanced : {false, true}) {
        kit::call(batch, "set_instanced", instanced);
        const float x0 = instanced ? HALF : 0;
        draw_frame(batch, ctx.ci, crowd(body->get_rid(), flash->get_rid(), x0), body->get_rid());
    }

    ctx.captions.title = "sprites: one SpriteBatch frame at 2x (shadows, order by feet, rims, flash)";
    ctx.captions.columns = {{"direct", 0, int(HALF * ZOOM)}, {"instanced", int(HALF * ZOOM), ctx.width}};
    const kit::QuadMaterial material{{Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1)},
                                     Color(1, 0.95f, 0.55f, 1)};
    ctx.save(material);
}
