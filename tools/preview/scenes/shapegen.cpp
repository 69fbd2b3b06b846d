// ShapeGen's raw images laid out on one sheet over a grey background: interface frames (grained with a lip,
// bright, small and plain), a tile blend, and a silhouette with its elite ring and its two-line outline.

#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace godot;

namespace {

// Pastes an RGBA8 (or LA8) byte image onto the sheet at (x, y), each pixel as a scale x scale block,
// blended over what is there.
void paste(kit::Image &r_sheet, const PackedByteArray &p_bytes, int p_w, int p_h, int p_x, int p_y,
           int p_scale, bool p_luminance_alpha = false) {
    const int bpp = p_luminance_alpha ? 2 : 4;
    if (p_bytes.size() != int64_t(p_w) * p_h * bpp) return;
    for (int y = 0; y < p_h * p_scale; y++) {
        for (int x = 0; x < p_w * p_scale; x++) {
            if (!r_sheet.contains(p_x + x, p_y + y)) continue;
            const uint8_t *s = p_bytes.ptr() + (int64_t(y / p_scale) * p_w + x / p_scale) * bpp;
            const uint8_t rgba[4] = {s[0], p_luminance_alpha ? s[0] : s[1], p_luminance_alpha ? s[0] : s[2],
                                     s[bpp - 1]};
            uint8_t *d = &r_sheet.rgba[(size_t(p_y + y) * r_sheet.width + size_t(p_x + x)) * 4];
            const float a = rgba[3] / 255.0f;
            for (int ch = 0; ch < 3; ch++) d[ch] = uint8_t(std::lround(rgba[ch] * a + d[ch] * (1 - a)));
            d[3] = 255;
        }
    }
}

PackedByteArray solid(int p_w, int p_h, uint8_t p_r, uint8_t p_g, uint8_t p_b, uint8_t p_a) {
    PackedByteArray out;
    out.resize(int64_t(p_w) * p_h * 4);
    for (int64_t i = 0; i < out.size(); i += 4) {
        out.set(i, p_r), out.set(i + 1, p_g), out.set(i + 2, p_b), out.set(i + 3, p_a);
    }
    return out;
}

// A 24 x 24 sprite: a ring with a hole, a one-pixel notch cut through its rim (closed by the builders), and a
// separate dot.
PackedByteArray silhouette() {
    PackedByteArray out = solid(24, 24, 0, 0, 0, 0);
    for (int y = 0; y < 24; y++) {
        for (int x = 0; x < 24; x++) {
            const float d = std::hypot(x + 0.5f - 11, y + 0.5f - 11);
            const bool ring = d < 9.5f && d > 4.5f && !(x == 11 && y < 6);
            const bool dot = std::hypot(x + 0.5f - 21, y + 0.5f - 21) < 2.2f;
            if (ring || dot) {
                const int64_t i = (int64_t(y) * 24 + x) * 4;
                out.set(i, 200), out.set(i + 1, 90), out.set(i + 2, 60), out.set(i + 3, 255);
            }
        }
    }
    return out;
}

} // namespace

OSKEL_PREVIEW_SCENE(shapegen) {
    Variant gen = kit::make("ShapeGen");
    kit::Image sheet(420, 300);
    for (size_t i = 0; i < sheet.rgba.size(); i += 4) {
        sheet.rgba[i] = sheet.rgba[i + 1] = sheet.rgba[i + 2] = 110;
        sheet.rgba[i + 3] = 255;
    }

    const Color fill(0.33f, 0.24f, 0.2f, 1), gold(0.95f, 0.75f, 0.3f, 1), blue_fill(0.2f, 0.3f, 0.55f, 1);
    // Full frames: grained with a lip, and bright.
    paste(sheet, kit::call(gen, "ui_frame", 128, 88, 3.0, 7.0, fill, gold, false, false, 1, false, 64.0), 128,
          88, 8, 8, 1);
    paste(sheet, kit::call(gen, "ui_frame", 128, 88, 3.0, 7.0, blue_fill, gold, true, false, 0, false, 64.0),
          128, 88, 144, 8, 1);
    // Small and plain frames.
    paste(sheet, kit::call(gen, "ui_frame", 64, 40, 2.0, 4.0, fill, gold, false, false, 0, true, 32.0), 64,
          40, 280, 8, 1);
    paste(sheet,
          kit::call(gen, "ui_frame", 64, 40, 2.0, 10.0, Color(0.8f, 0.3f, 0.3f, 0.8f), gold, false, true, 0,
                    false, 32.0),
          64, 40, 280, 56, 1);
    // The small grained frame of the pinned test, at 3x.
    paste(sheet,
          kit::call(gen, "ui_frame", 24, 16, 2.0, 3.0, Color(0.35f, 0.25f, 0.2f, 1), gold, false, false, 1,
                    false, 48.0),
          24, 16, 350, 8, 3);

    // Tile blend: 16-px tiles of a three-tile strip (opaque red, half-alpha green, quarter-alpha white)
    // placed over a translucent blue square, one tile hanging off its left edge; shown at 2x.
    PackedByteArray strip = solid(48, 16, 220, 40, 40, 255);
    for (int y = 0; y < 16; y++) {
        for (int x = 16; x < 48; x++) {
            const int64_t i = (int64_t(y) * 48 + x) * 4;
            const bool green = x < 32;
            strip.set(i, green ? 40 : 255), strip.set(i + 1, green ? 220 : 255),
                strip.set(i + 2, green ? 40 : 255);
            strip.set(i + 3, green ? 128 : 64);
        }
    }
    PackedInt32Array ops;
    for (int v :
         {0, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 2, 0, 1, 1, 2, 2, 0, 0, 2, 1, -1, 1, 0, 0, 1, 1, 2, 0}) {
        ops.push_back(v);
    }
    const PackedByteArray blended =
        kit::call(gen, "blend_tiles", solid(48, 48, 60, 90, 200, 140), 48, 48, strip, 48, 16, ops, 16);
    paste(sheet, blended, 48, 48, 8, 110, 2);
    paste(sheet, strip, 48, 16, 8, 214, 2);

    // Rings at 3x: the silhouette alone, with its elite ring, and with its outline.
    const PackedByteArray sprite = silhouette();
    paste(sheet, sprite, 24, 24, 120, 110, 3);
    paste(sheet, kit::call(gen, "elite_ring", sprite, 24, 0, 0, 24, 24, 128), 26, 26, 200, 107, 3);
    paste(sheet, sprite, 24, 24, 203, 110, 3);
    paste(sheet, kit::call(gen, "outline_ring", sprite, 24, 0, 0, 24, 24, 128), 28, 28, 290, 104, 3, true);
    paste(sheet, sprite, 24, 24, 296, 110, 3);

    // Each row caption names the row's pieces from left to right.
    ctx.captions.title = "shapegen: ShapeGen's images, left to right";
    ctx.captions.rows = {
        {"ui_frame:\n grained, lip\n bright\n small, above\n  plain, tinted\n 24x16 at 3x", 8, 96},
        {"blend_tiles, 2x\nsilhouette, 3x:\n alone\n elite_ring\n outline_ring", 104, 206},
        {"tile strip, 2x", 214, 246},
    };
    ctx.save(sheet);
}
