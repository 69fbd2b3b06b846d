// Pixel quads through the library's quad batcher, batched on the left and drawn one by one on the right
// (the process-wide switch SpriteBatch.set_inst_off), which must look the same: solid quads, textured
// quads, mirrored ones and rimmed sprites. The batched half is painted through the reference canvas
// material, with the rim offsets and colour the game's material would get as uniforms.
//
// Dithered flat quads come from the effect painters, which have no script face in this subsystem; the
// batched-against-direct comparison of dithered quads lives in the QuadBatch tests.

#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/raster.hpp"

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
#include <cstdio>
#include <vector>

using namespace godot;

namespace {

constexpr int SPRITE = 16;
constexpr float HALF = 128;
const Color RIM(1, 0.9f, 0.35f, 1);

// A 64 x 16 strip of four 16 x 16 sprites: a round body with an eye, lit from the top left, on transparency.
Ref<Texture2D> sprite_sheet() {
    const int w = SPRITE * 4, h = SPRITE;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    const uint8_t hues[4][3] = {{220, 80, 60}, {80, 180, 90}, {70, 120, 230}, {230, 190, 60}};
    for (int s = 0; s < 4; s++) {
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < SPRITE; x++) {
                const float dx = float(x) + 0.5f - 8, dy = float(y) + 0.5f - 9;
                if (dx * dx + dy * dy > 42) continue;
                const float light = 1.15f - 0.04f * (dx + dy);
                uint8_t *p = &rgba[(size_t(y) * w + size_t(s * SPRITE + x)) * 4];
                for (int c = 0; c < 3; c++) p[c] = uint8_t(std::min(255.0f, hues[s][c] * light));
                p[3] = 255;
                // An eye looking right, so mirroring shows.
                if (y >= 6 && y <= 8 && x >= 9 && x <= 11)
                    p[0] = p[1] = p[2] = (x == 11 && y == 7) ? 20 : 250;
            }
        }
    }
    return standin::make_texture(w, h, std::move(rgba));
}

PackedFloat32Array quad_record(float p_x, float p_y, float p_w, float p_h, float p_sx) {
    PackedFloat32Array out;
    for (float f : {p_x, p_y, p_w, p_h, p_sx, 0.0f, float(SPRITE), float(SPRITE)}) out.push_back(f);
    return out;
}

// Solid quads (a figure quad without texture), then textured and mirrored sprites, through the batcher.
void draw_figure(const Variant &p_batch, const RID &p_ci, const RID &p_tex, float p_x) {
    kit::call(p_batch, "fig_begin");
    const Color swatches[4] = {Color(0.85f, 0.25f, 0.2f), Color(0.95f, 0.75f, 0.2f),
                               Color(0.3f, 0.75f, 0.35f), Color(0.3f, 0.5f, 0.95f, 0.6f)};
    for (int i = 0; i < 4; i++) {
        kit::call(p_batch, "fig_quad", RID(), Rect2(8 + float(i) * 28, 12, 24, 24), Rect2(), swatches[i], 1);
    }
    for (int i = 0; i < 4; i++) {
        const float x = 8 + float(i) * 28;
        kit::call(p_batch, "fig_quad", p_tex, Rect2(x, 52, SPRITE, SPRITE),
                  Rect2(float(i * SPRITE), 0, SPRITE, SPRITE), Color(1, 1, 1, 1), 1);
        kit::call(p_batch, "fig_quad", p_tex, Rect2(x, 76, -SPRITE, SPRITE),
                  Rect2(float(i * SPRITE), 0, SPRITE, SPRITE), Color(1, 1, 1, 1), 1);
    }
    const int64_t id = kit::call(p_batch, "fig_end", -1);
    kit::call(p_batch, "emit_fig", p_ci, id, Color(1, 1, 1, 1), PackedVector2Array(), Vector2(p_x, 0),
              Transform2D(), false, true);
}

// Rimmed sprites: opaque and unscaled ones ride the rim in their own instance; the translucent one is drawn
// with its rim copies directly on both halves.
void draw_rimmed(const Variant &p_batch, const RID &p_ci, const RID &p_tex, float p_x) {
    PackedFloat32Array rects;
    PackedColorArray mods;
    Array tex;
    PackedFloat32Array keys;
    PackedFloat32Array rim_alpha;
    const float alphas[4] = {1, 0.6f, 0.35f, 1};
    for (int i = 0; i < 4; i++) {
        const float w = i == 3 ? -SPRITE : SPRITE;
        rects.append_array(quad_record(p_x + 8 + float(i) * 28, 112, w, SPRITE, float(i * SPRITE)));
        mods.push_back(i == 2 ? Color(1, 1, 1, 0.7f) : Color(1, 1, 1, 1));
        mods.push_back(Color(1, 1, 1, 0));
        mods.push_back(Color(1, 1, 1, 0));
        for (int pass = 0; pass < 3; pass++) tex.push_back(pass == 0 ? p_tex : RID());
        keys.push_back(float(i));
        rim_alpha.push_back(alphas[i]);
    }
    const PackedVector2Array offsets = {Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1)};
    kit::call(p_batch, "set_frame", rects, mods, tex);
    kit::call(p_batch, "set_rims", rim_alpha, offsets, RIM);
    kit::call(p_batch, "sort_keys", keys);
    kit::call(p_batch, "emit_shown", p_ci, 0, Color(1, 1, 1, 1));
}

} // namespace

OSKEL_PREVIEW_SCENE(quads) {
    ctx.width = 256;
    ctx.height = 144;
    const Ref<Texture2D> sheet = sprite_sheet();
    const RID tex = sheet->get_rid();
    const Variant batch = kit::make("SpriteBatch");
    if (batch.get_type() == Variant::NIL) {
        fprintf(stderr, "quads: the library registers no SpriteBatch, the batcher's script face\n");
        return;
    }
    kit::call(batch, "set_instanced", true);

    for (bool direct : {false, true}) {
        kit::call(batch, "set_inst_off", direct);
        const float x = direct ? HALF : 0;
        draw_figure(batch, ctx.ci, tex, x);
        draw_rimmed(batch, ctx.ci, tex, x);
    }
    kit::call(batch, "set_inst_off", false);

    ctx.captions.title = "quads: SpriteBatch figure quads and rimmed sprites";
    ctx.captions.columns = {{"batched", 0, int(HALF)}, {"direct", int(HALF), int(2 * HALF)}};
    ctx.captions.rows = {{"solid", 12, 36}, {"textured", 52, 68}, {"mirrored", 76, 92}, {"rimmed", 112, 128}};
    const kit::QuadMaterial material{{Vector2(-1, 0), Vector2(1, 0), Vector2(0, -1), Vector2(0, 1)}, RIM};
    ctx.save(material);
}
