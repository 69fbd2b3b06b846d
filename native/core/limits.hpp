#pragma once

// Bounds on counts that scripts hand to drawing and stepping loops (segments, tiles, points, line widths).
// A script's count is outside input: without a bound a single call could allocate or loop without end.

#include <cstdint>

namespace oskel {

// The largest count a script may ask one drawing or stepping loop to run; larger requests are refused or
// capped, as each caller documents.
constexpr int32_t MAX_SCRIPT_COUNT = 4096;

} // namespace oskel
