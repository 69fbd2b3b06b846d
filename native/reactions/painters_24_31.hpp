#pragma once

// The painters of kinds 24-31 and the strike windows they draw, called by paint_kinds_24_31. They compute
// their own fades from the elapsed time and the record's life and do not read the context's progress or
// alpha.

#include "reactions/effect_context.hpp"

#include <cstdint>

namespace oskel {

// The strikes first .. last a painter visits; empty when last < first.
struct StrikeWindow {
    int32_t first = 0, last = -1;
};

// The falling swords (kind 29), from the due strike (strike_index_at, -1 for none) and the count: the
// ground shows the four latest due strikes, the top and glow also the next two, whose swords fall before
// they are due.
StrikeWindow sword_window(int32_t p_due, int32_t p_count, int32_t p_layer);

} // namespace oskel
