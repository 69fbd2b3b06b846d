#pragma once

// A software rasteriser of a canvas item's recorded commands, so tests can compare what a drawer drew pixel
// by pixel and a person can look at it as a PNG.
//
// Coverage is decided at pixel centres with a top-left rule: an integer Rect2 covers exactly its pixels, and
// a width-1 line from (x0, y + 0.5) to (x1, y + 0.5) covers pixels x0 .. x1 - 1 of row y. Colours blend
// "over" in float and are rounded to 8 bits once, at the end. Textures are sampled nearest.
//
// Multimesh instances are drawn through a reference version of the game's canvas material: a flat instance
// carrying a dither level in its custom data keeps the pixels whose bayer4 entry (with the instance's row and
// column phases) is below the level; a textured instance samples the source region held in its custom data
// (position shifted by -2048); a rimmed one (alpha above 1, negative custom w) first draws its rim copies.
// Drawn that way, batched quads and the same quads drawn one by one give identical images. Every instance is
// drawn as the unit quad (0, 0)-(1, 1), the only mesh the library gives its multimeshes.

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// RGBA8, row-major from the top row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int p_width, int p_height);

    bool contains(int p_x, int p_y) const { return p_x >= 0 && p_y >= 0 && p_x < width && p_y < height; }
    // 0xRRGGBBAA; 0 outside the image.
    uint32_t at(int p_x, int p_y) const;
    bool operator==(const Image &p_other) const;
    bool operator!=(const Image &p_other) const { return !(*this == p_other); }
};

// The reference canvas material's settings for rimmed sprites (the game sets the same as uniforms).
struct QuadMaterial {
    std::vector<godot::Vector2> rim_offsets;
    godot::Color rim_color = godot::Color(0, 0, 0, 1);
    // Textured polygons and triangle arrays repeat their texture beyond uv 0..1, as a canvas item with
    // texture repeat on draws them; off, samples outside the texture are transparent.
    bool repeat_textures = false;
};

// Paints the commands recorded for canvas item ci into a transparent w x h image.
Image rasterize(godot::RID p_ci, int p_width, int p_height);
Image rasterize(godot::RID p_ci, int p_width, int p_height, const QuadMaterial &p_material);

// Writes an 8-bit RGBA PNG; false (with nothing left behind) when the file cannot be written.
bool write_png(const Image &p_image, const std::string &p_path);

// Number of pixels whose alpha is not zero.
int64_t covered_pixels(const Image &p_image);

} // namespace kit
