/*
 * Paints the sheet page or its glow counterpart into a zeroed RGBA buffer. Both go through the
 * same frame loop, so a frame's glow lies exactly where its figure does.
 */
#include "kit_pages.hpp"

#include "kit/art_source.hpp"

#include <godot_cpp/variant/color.hpp>

#include <cmath>

using namespace godot;

namespace preview {

std::vector<uint8_t> kit_art_page(bool p_glow) {
    const int w = kit::ArtSource::PAGE_W, h = kit::ArtSource::PAGE_H;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    for (int f = 0; f < 3; f++) {
        const Color body = Color::from_hsv(0.55f + 0.15f * f, 0.6f, 1.0f);
        for (int y = 0; y < KIT_FRAME_H; y++) {
            for (int x = 0; x < KIT_FRAME_W; x++) {
                // Pixel centres mapped to -1 .. 1 across the frame: x = 0 of 8 gives u = -0.875.
                const float u = (x + 0.5f) / KIT_FRAME_W * 2 - 1, v = (y + 0.5f) / KIT_FRAME_H * 2 - 1;
                Color c(0, 0, 0, 0);
                if (p_glow) {
                    const float r = std::sqrt(u * u + v * v);
                    if (r < 1) c = Color(1, 0.8f, 0.4f, 1 - r);
                } else if (y == 0 && x <= f) {
                    c = Color(0.15f, 0.1f, 0.3f, 1);
                } else if ((std::abs(u) < 0.5f && v > -0.6f) || (u * u + (v + 0.6f) * (v + 0.6f) < 0.12f) ||
                           (u > 0.4f && v > -0.3f && v < 0.0f)) {
                    c = body;
                }
                // Frames start 10 pixels apart, which leaves two clear columns after each 8-pixel
                // frame; frame 2 starts at x = 20.
                uint8_t *px = &rgba[(size_t(y) * w + 10 * f + x) * 4];
                px[0] = uint8_t(c.r * 255);
                px[1] = uint8_t(c.g * 255);
                px[2] = uint8_t(c.b * 255);
                px[3] = uint8_t(c.a * 255);
            }
        }
    }
    return rgba;
}

} // namespace preview
