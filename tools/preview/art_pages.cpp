/*
 * Paints one RGBA page by visiting each frame of each sheet and choosing a colour per pixel from
 * its place in the frame. Both page kinds share the same regions, so glow and figure line up.
 */
#include "art_pages.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <algorithm>
#include <cmath>

namespace preview {

using namespace godot;

std::vector<uint8_t> art_page(const kit::ArtSource &p_source, bool p_glow) {
    const int pw = kit::ArtSource::PAGE_W, ph = kit::ArtSource::PAGE_H;
    // Starts fully transparent, row by row with four bytes per pixel.
    std::vector<uint8_t> rgba(size_t(pw) * ph * 4, 0);
    for (const auto &[key, def] : p_source.sheets) {
        const int sheet = p_source.sheet_index(key);
        const int w = int(def.w), h = int(def.h);
        for (int f = 0; f < def.frames; f++) {
            const Rect2 r = p_source.region(key, f);
            // The hue wraps at 1: frame 2 of sheet 1 gives 0.55 + 0.30 + 0.23 = 1.08, hence about
            // 0.08.
            const Color body =
                Color::from_hsv(std::fmod(0.55f + 0.15f * f + 0.23f * sheet, 1.0f), 0.6f, 1.0f);
            for (int y = 0; y < h; y++) {
                for (int x = 0; x < w; x++) {
                    const int px_x = int(r.position.x) + x, px_y = int(r.position.y) + y;
                    // Keeps the write index inside the page.
                    if (px_x < 0 || px_x >= pw || px_y < 0 || px_y >= ph) continue;
                    // Pixel centres map to -1..1; with w = 4, x = 0 gives -0.75.
                    const float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h * 2 - 1;
                    Color c(0, 0, 0, 0);
                    if (p_glow) {
                        const float d = std::sqrt(u * u + v * v);
                        if (d < 1) c = Color(1, 0.8f, 0.4f, 1 - d);
                    } else if (y == 0 && x <= f) {
                        // Tested before the figure, so the body cannot cover the tick pixels.
                        c = Color(0.15f, 0.1f, 0.3f, 1);
                    } else if ((std::abs(u) < 0.5f && v > -0.6f) ||
                               (u * u + (v + 0.6f) * (v + 0.6f) < 0.12f) ||
                               (u > 0.4f && v > -0.3f && v < 0.0f)) {
                        c = body;
                    }
                    uint8_t *px = &rgba[(size_t(px_y) * pw + px_x) * 4];
                    px[0] = uint8_t(c.r * 255);
                    px[1] = uint8_t(c.g * 255);
                    px[2] = uint8_t(c.b * 255);
                    px[3] = uint8_t(c.a * 255);
                }
            }
        }
    }
    return rgba;
}

} // namespace preview
