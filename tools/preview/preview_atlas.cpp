/*
 * Builds a synthetic sprite atlas in memory and the drawing objects that use it. sprite_defs lists
 * the sprites, build_preview_atlas places them on shelves, and coverage computes the opacity of
 * every pixel from a shape formula, so no art files are read. Position, size and frame data go
 * into a table keyed by sprite name. atlas_fx hands that table and the texture's RID to an FxDraw,
 * and kit_painter runs the whole chain and sets up a KitDraw on top. The pixels, the table and the
 * size lists given to FxDraw all depend on the same definitions.
 */
#include "preview_atlas.hpp"

#include "kit/call.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <standin/texture.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

using namespace godot;

namespace preview {

namespace {

constexpr float PI_F = 3.14159265f;

enum class Shape {
    RING,
    GLOW,
    CRESCENT,
    PLUS,
    CROSS,
    STREAK,
    HBAND,
    VBAND,
    DISC,
    PUFF,
    GLYPH,
    ELLIPSE,
    BLOB,
    SPECKS
};

// w and h are the size of one frame, and count frames stand side by side. hot adds a second strip
// of the same size below the first, and rate is passed on to the atlas table unchanged.
struct SpriteDef {
    std::string name;
    int w, h, count;
    double rate;
    Shape shape;
    bool hot;
};

// The order matters: an entry's index picks its tint and its turn on the shelves, so inserting one
// in the middle recolours and may move those after it. A strip of w * count pixels must fit the
// atlas width with a pixel to spare on each side; the widest here is glow_32, 6 * 64 = 384.
std::vector<SpriteDef> sprite_defs() {
    std::vector<SpriteDef> defs = {
        {"spark", 12, 12, 4, 8, Shape::PLUS, true},
    };
    // Integer division sets the height: s = 8 gives frames of 16 x 11, s = 32 frames of 64 x 44.
    for (int s : {8, 16, 32})
        defs.push_back({"ring_" + std::to_string(s), 2 * s, s * 7 / 5, 4, 0, Shape::RING, true});
    for (int s : {8, 16, 32})
        defs.push_back({"glow_" + std::to_string(s), 2 * s, 2 * s, 6, 6, Shape::GLOW, true});
    defs.push_back({"smear", 34, 14, 4, 0, Shape::CRESCENT, true});
    defs.push_back({"smear_s", 18, 8, 4, 0, Shape::CRESCENT, true});
    for (int s : {8, 16}) {
        defs.push_back({"star_" + std::to_string(s), s, s, 3, 0, Shape::PLUS, false});
        defs.push_back({"starx_" + std::to_string(s), s, s, 3, 0, Shape::CROSS, false});
    }
    defs.push_back({"star_dir", 12, 6, 3, 0, Shape::STREAK, false});
    defs.push_back({"star_3", 5, 5, 2, 0, Shape::PLUS, false});
    defs.push_back({"tracer", 16, 4, 1, 0, Shape::STREAK, true});
    defs.push_back({"beam_body", 16, 8, 3, 10, Shape::HBAND, true});
    defs.push_back({"beam_cap", 8, 8, 2, 6, Shape::DISC, true});
    defs.push_back({"beam_end", 8, 8, 2, 6, Shape::PUFF, false});
    defs.push_back({"pillar_body", 16, 16, 3, 8, Shape::VBAND, true});
    defs.push_back({"pillar_base", 14, 8, 2, 6, Shape::ELLIPSE, false});
    defs.push_back({"chip", 3, 3, 2, 4, Shape::DISC, false});
    defs.push_back({"billow_s", 6, 6, 5, 0, Shape::PUFF, false});
    defs.push_back({"billow_m", 10, 10, 5, 0, Shape::PUFF, false});
    defs.push_back({"billow_l", 16, 16, 5, 0, Shape::PUFF, false});
    for (int w : {12, 24, 48}) {
        defs.push_back({"tn_front_" + std::to_string(w), w, 8, 4, 8, Shape::HBAND, false});
        defs.push_back({"tn_back_" + std::to_string(w), w, 8, 4, 8, Shape::ELLIPSE, false});
    }
    for (int w : {14, 22, 33, 48, 70})
        defs.push_back({"tn_skirt_" + std::to_string(w), w, w / 3 + 2, 2, 4, Shape::ELLIPSE, false});
    defs.push_back({"rune", 7, 7, 8, 0, Shape::GLYPH, true});
    defs.push_back({"pip", 3, 3, 1, 0, Shape::DISC, false});
    for (int r : {8, 16})
        defs.push_back({"pool_" + std::to_string(r), 2 * r, r * 3 / 2, 1, 0, Shape::BLOB, false});
    defs.push_back({"mk_stain", 20, 10, 1, 0, Shape::BLOB, false});
    defs.push_back({"mk_dirt", 16, 8, 1, 0, Shape::SPECKS, false});
    // The sprites the kit painters draw by name.
    defs.push_back({"tongue", 6, 10, 4, 10, Shape::VBAND, true});
    defs.push_back({"shard", 5, 5, 6, 0, Shape::CROSS, false});
    defs.push_back({"wisp", 7, 7, 4, 8, Shape::GLOW, true});
    defs.push_back({"heart", 7, 6, 1, 0, Shape::DISC, true});
    defs.push_back({"bubble", 4, 4, 3, 0, Shape::RING, false});
    defs.push_back({"thorn", 5, 7, 3, 0, Shape::STREAK, false});
    defs.push_back({"reticle", 11, 11, 2, 0, Shape::RING, true});
    defs.push_back({"gauntlet", 9, 7, 2, 0, Shape::BLOB, true});
    defs.push_back({"shield", 12, 14, 1, 0, Shape::ELLIPSE, true});
    defs.push_back({"crawler", 8, 5, 2, 0, Shape::SPECKS, true});
    defs.push_back({"mk_scorch", 16, 8, 1, 0, Shape::BLOB, false});
    defs.push_back({"mk_soot", 14, 7, 1, 0, Shape::SPECKS, true});
    defs.push_back({"meteor_rock", 9, 9, 4, 8, Shape::BLOB, true});
    defs.push_back({"crystal", 5, 8, 3, 0, Shape::PLUS, true});
    defs.push_back({"waxdrip", 3, 5, 4, 0, Shape::VBAND, false});
    defs.push_back({"sigil", 13, 13, 4, 6, Shape::GLYPH, true});
    defs.push_back({"link", 3, 4, 2, 0, Shape::RING, false});
    // The arena hazards' sprites.
    defs.push_back({"trap", 14, 9, 8, 0, Shape::CROSS, false});
    defs.push_back({"meteor_tail", 9, 22, 4, 10, Shape::VBAND, true});
    defs.push_back({"keg_air", 10, 12, 4, 0, Shape::BLOB, false});
    defs.push_back({"flask_air", 6, 9, 4, 0, Shape::DISC, true});
    // The enemies' shots: the warning marks of four kinds and a shot body.
    defs.push_back({"hostile_0", 14, 7, 2, 0, Shape::ELLIPSE, false});
    defs.push_back({"hostile_1", 14, 14, 2, 0, Shape::RING, false});
    defs.push_back({"hostile_2", 12, 12, 2, 0, Shape::CROSS, false});
    defs.push_back({"hostile_3", 16, 8, 2, 0, Shape::SPECKS, false});
    defs.push_back({"orb", 8, 8, 3, 0, Shape::DISC, true});
    // The status marks at enemies' feet.
    defs.push_back({"frost", 5, 7, 3, 0, Shape::CROSS, true});
    defs.push_back({"flick", 6, 9, 4, 8, Shape::VBAND, true});
    return defs;
}

// Unsigned arithmetic wraps on overflow by definition, so a pixel and seed give the same value on
// every run and the atlas is reproducible.
uint32_t hash2(int p_x, int p_y, int p_seed) {
    uint32_t h = uint32_t(p_x) * 374761393u + uint32_t(p_y) * 668265263u + uint32_t(p_seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

Color sprite_tint(int p_index) {
    // Each index moves the hue by 0.137 and wraps at 1, so neighbours in the list differ clearly:
    // index 7 has hue 0.959, index 8 has 0.096.
    return Color::from_hsv(std::fmod(float(p_index) * 0.137f, 1.0f), 0.35f, 1.0f);
}

// Coverage 0..1 of cell pixel (px, py) of a w x h frame: the shape, varied by the frame number.
float coverage(Shape p_shape, int p_px, int p_py, int p_w, int p_h, int p_frame, int p_count, bool p_hot) {
    // Pixel centres mapped to -1 .. 1: px = 0 of 12 gives -0.917. r can exceed 1 in the corners.
    const float u = (p_px + 0.5f) / p_w * 2 - 1;
    const float v = (p_py + 0.5f) / p_h * 2 - 1;
    const float r = std::sqrt(u * u + v * v);
    // Runs from 0 at the first frame to 1 at the last; a single frame stays at 0, which avoids
    // dividing by zero.
    const float t = p_count > 1 ? float(p_frame) / float(p_count - 1) : 0.0f;
    // Halves the extent of the hot layer so that it sits inside the tinted shape. CROSS, PUFF,
    // GLYPH, ELLIPSE, BLOB and SPECKS do not use it, so their two layers cover the same pixels.
    const float core = p_hot ? 0.5f : 1.0f;
    switch (p_shape) {
    case Shape::RING: {
        // The ring grows and thins over the frames: in the tinted layer the radius goes from 0.45
        // to 0.85 while the half-width drops from 0.18 to 0.1.
        const float radius = (0.45f + 0.4f * t) * core;
        return std::abs(r - radius) < 0.18f - 0.08f * t ? 1.0f : 0.0f;
    }
    case Shape::GLOW:
        // Fades linearly from the centre outwards, and the cosine dims the whole glow from 1 at
        // the first frame to 0.1 at the last.
        return std::max(0.0f, 1 - r / core) * (0.55f + 0.45f * std::cos(t * PI_F));
    case Shape::CRESCENT:
        return r < core && r > 0.4f + 0.3f * t && u > -0.6f + 0.4f * t ? 1.0f : 0.0f;
    case Shape::PLUS:
        return r < (0.6f + 0.4f * t) * core && (std::abs(u) < 0.22f || std::abs(v) < 0.22f) ? 1.0f : 0.0f;
    case Shape::CROSS:
        return r < (0.6f + 0.4f * t) && (std::abs(u - v) < 0.3f || std::abs(u + v) < 0.3f) ? 1.0f : 0.0f;
    case Shape::STREAK:
        return std::abs(v) < 0.6f * core ? (u + 1) / 2 : 0.0f;
    case Shape::HBAND:
        // Stripes of period 6 move by 2 pixels a frame, so frame 3 has the same pattern as frame
        // 0.
        return std::abs(v) < 0.7f * core ? ((p_px + p_frame * 2) % 6 < 4 ? 1.0f : 0.6f) : 0.0f;
    case Shape::VBAND:
        // Stripes of period 8 move by 3 rows a frame, so the pattern comes round only after eight
        // frames.
        return std::abs(u) < 0.7f * core ? ((p_py + p_frame * 3) % 8 < 5 ? 1.0f : 0.6f) : 0.0f;
    case Shape::DISC:
        return r < 0.95f * core ? 1.0f : 0.0f;
    case Shape::PUFF:
        // The frame seeds the hash, so the holes, about one pixel in five, change from frame to
        // frame while the puff shrinks and fades.
        return r < 1.0f - 0.45f * t && hash2(p_px, p_py, p_frame) % 5 != 0 ? 1.0f - 0.5f * t : 0.0f;
    case Shape::GLYPH: {
        // Frame f shows the bits of f + 1 in a 3 x 3 grid, so every rune is different.
        const int gx = std::min(2, p_px * 3 / p_w);
        const int gy = std::min(2, p_py * 3 / p_h);
        const int bit = gy * 3 + gx;
        // The multiple of 37 supplies the nine bits: frame 0 gives 37, binary 100101, and lights
        // cells 0, 2 and 5. Frame 7 gives 296, still below 512, so eight frames fit the grid
        // without losing a bit.
        return ((p_frame + 1) * 37 >> bit) & 1 ? 1.0f : 0.0f;
    }
    case Shape::ELLIPSE:
        return r < 1.0f && r > 0.55f - 0.2f * t ? 1.0f : 0.0f;
    case Shape::BLOB:
        // The seed is fixed, so the ragged edge, between 0.8 and just under 1, is the same in
        // every frame.
        return r < 0.8f + 0.2f * float(hash2(p_px, p_py, 7) % 100) / 100.0f ? 1.0f : 0.0f;
    case Shape::SPECKS:
        return hash2(p_px, p_py, 3) % 4 == 0 ? 1.0f : 0.0f;
    }
    return 0;
}

PackedInt32Array ints(std::initializer_list<int32_t> p_values) {
    PackedInt32Array out;
    for (int32_t v : p_values) out.push_back(v);
    return out;
}

} // namespace

// Packs the sprites in shelves across a 512-pixel-wide texture: frames in one row, the hot layer (if any)
// right below them.
PreviewAtlas build_preview_atlas() {
    const std::vector<SpriteDef> defs = sprite_defs();
    struct Placed {
        int x, y;
    };
    // Runs parallel to defs. Placement is a pass of its own because the texture's height is known
    // only after the last sprite is placed.
    std::vector<Placed> placed;
    int x = 1, y = 1, shelf = 0;
    for (const SpriteDef &d : defs) {
        const int w = d.w * d.count;
        const int h = d.h * (d.hot ? 2 : 1);
        // Starts a new shelf when the strip would not leave a free column at the right edge. Two
        // clear pixels separate neighbours and shelves, which keeps sampling at a sprite's border
        // from picking up the next one.
        if (x + w + 1 > ATLAS_W) {
            x = 1;
            y += shelf + 2;
            shelf = 0;
        }
        placed.push_back({x, y});
        x += w + 2;
        shelf = std::max(shelf, h);
    }
    PreviewAtlas atlas;
    atlas.height = y + shelf + 1;
    atlas.rgba.assign(size_t(ATLAS_W) * atlas.height * 4, 0);
    for (size_t i = 0; i < defs.size(); i++) {
        const SpriteDef &d = defs[i];
        const Color tint = sprite_tint(int(i));
        for (int layer = 0; layer < (d.hot ? 2 : 1); layer++) {
            for (int f = 0; f < d.count; f++) {
                for (int py = 0; py < d.h; py++) {
                    for (int px = 0; px < d.w; px++) {
                        float a = coverage(d.shape, px, py, d.w, d.h, f, d.count, layer == 1);
                        Color c = layer == 1 ? Color(1, 1, 1) : tint;
                        // One dark tick per frame number along the top edge.
                        if (layer == 0 && py == 0 && px <= f && d.w > f + 1) {
                            a = 1;
                            c = Color(0.15f, 0.1f, 0.3f);
                        }
                        // Frames step right by d.w and the hot layer steps down by d.h: for spark,
                        // placed at (1, 1), the first hot pixel of frame 1 is at column 13, row
                        // 13.
                        const size_t at =
                            (size_t(placed[i].y + py + layer * d.h) * ATLAS_W + placed[i].x + f * d.w + px) *
                            4;
                        // Colour is written even where alpha is 0, so filtering at a shape's edge
                        // blends with its own tint and not with black.
                        atlas.rgba[at] = uint8_t(c.r * 255);
                        atlas.rgba[at + 1] = uint8_t(c.g * 255);
                        atlas.rgba[at + 2] = uint8_t(c.b * 255);
                        atlas.rgba[at + 3] = uint8_t(std::clamp(a, 0.0f, 1.0f) * 255);
                    }
                }
            }
        }
        Array entry;
        // The order of these eight numbers is the table's format. The last is the distance in rows
        // down to the hot layer, 0 without one; spark gives 1, 1, 12, 12, 4, 8, 4, 12.
        for (double value : {double(placed[i].x), double(placed[i].y), double(d.w), double(d.h),
                             double(d.count), d.rate, double(d.count), d.hot ? double(d.h) : 0.0}) {
            entry.push_back(value);
        }
        atlas.meta[String(d.name.c_str())] = entry;
    }
    return atlas;
}

Ref<Texture2D> atlas_texture(const PreviewAtlas &p_atlas) {
    return standin::make_texture(ATLAS_W, p_atlas.height, p_atlas.rgba);
}

// The size lists repeat numbers from the sprite names, such as ring_8 to ring_32 and tn_front_12
// to tn_front_48, so a size changed in sprite_defs has to change here too. Only the RID is passed,
// and it does not keep the texture alive: the caller must hold the Ref while fx draws.
Variant atlas_fx(const PreviewAtlas &p_atlas, const Ref<Texture2D> &p_texture) {
    Variant fx = kit::make("FxDraw");
    kit::call(fx, "setup", p_atlas.meta, p_texture->get_rid(), ints({8, 16, 32}), ints({8, 16, 32}),
              ints({8, 16}), ints({12, 24, 48}), ints({8, 16}));
    return fx;
}

// Each step needs the one before it. The result carries the texture along with fx and kd, so the
// RID stays valid as long as the painter is kept.
KitPainter kit_painter(const Variant &p_art) {
    KitPainter out;
    out.atlas = build_preview_atlas();
    out.texture = atlas_texture(out.atlas);
    out.fx = atlas_fx(out.atlas, out.texture);
    out.kd = kit::make("KitDraw");
    kit::call(out.kd, "setup", out.fx, p_art);
    return out;
}

} // namespace preview
