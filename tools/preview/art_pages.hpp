#pragma once

// Pixels for the synthetic art source of the kit scenes (kit/art_source.hpp): every frame of every sheet a
// little figure whose body colour turns with the frame (and the sheet), with one dark tick per frame number
// along its top and an arm on its right; the glow page holds a round warm glow in the same places.

#include "kit/art_source.hpp"

#include <cstdint>
#include <vector>

namespace preview {

std::vector<uint8_t> art_page(const kit::ArtSource &p_source, bool p_glow);

} // namespace preview
