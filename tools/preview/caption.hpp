#pragma once

// Captions for preview pictures. They are painted into the saved image after the picture is rasterised, so
// the canvas commands of the drawers stay exactly what the drawers issued, and they sit in margins around
// the picture, so they never cover a figure:
//
//     preview::Captions captions;
//     captions.title = "quads: figure quads and rimmed sprites";
//     captions.columns = {{"batched", 0, 128}, {"direct", 128, 256}};
//     captions.rows = {{"solid", 12, 36}, {"textured", 52, 68}};
//     kit::Image sheet = preview::captioned(picture, captions);
//
// The title and the column captions go above the picture, the row captions into a left margin. Each caption
// names a span [begin, end) of picture rows or columns, marked by a bracket along the picture's edge, and is
// centred on it. Text is the built-in 5 x 7 pixel font (printable ASCII; '\n' starts a new line) at scale 1
// or 2. draw_text paints text anywhere in an image, for sheets that place their own labels.

#include "kit/raster.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

struct Caption {
    std::string text;
    int begin = 0; // first picture row (or column) the caption names
    int end = 0;   // one past the last
};

struct Captions {
    std::string title;
    std::vector<Caption> rows;
    std::vector<Caption> columns;
    int scale = 1;
};

// Size in pixels of p_text at p_scale: its longest line, and all its lines.
int text_width(const std::string &p_text, int p_scale = 1);
int text_height(const std::string &p_text, int p_scale = 1);

// Paints p_text with its top-left corner at (p_x, p_y) in p_rgba (0xRRGGBBAA, written over what is there);
// pixels outside the image are skipped.
void draw_text(kit::Image &r_image, int p_x, int p_y, const std::string &p_text, uint32_t p_rgba,
               int p_scale = 1);

// The picture, unchanged, inside margins that hold the captions; the margins grow to fit every caption.
kit::Image captioned(const kit::Image &p_picture, const Captions &p_captions);

} // namespace preview
