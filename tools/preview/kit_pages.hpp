#pragma once

// The art pages of the kit preview scenes, for the shared synthetic art source (kit/art_source.hpp): frame
// i of the one sheet is a little figure whose body colour turns with i, with i + 1 dark ticks along its top
// and an arm on its right; the glow page holds a round warm glow in the same places.

#include <cstdint>
#include <vector>

namespace preview {

constexpr int KIT_FRAME_W = 8;
constexpr int KIT_FRAME_H = 10;

// The sheet page, or with p_glow the glow page, as ArtSource::PAGE_W x PAGE_H RGBA8 pixels.
std::vector<uint8_t> kit_art_page(bool p_glow);

} // namespace preview
