#include "behaviour/pass_events.hpp"

#include "core/packed_access.hpp"

#include <algorithm>

namespace oskel {

using namespace godot;

PassEvents &pass_events() {
    // Holds plain vectors only, so its destruction at unload touches no engine value.
    static PassEvents events;
    return events;
}

PackedInt32Array PassEvents::packed_pairs() const {
    PackedInt32Array out;
    out.resize(int64_t(pairs.size()));
    std::copy(pairs.begin(), pairs.end(), packed_write(out));
    return out;
}

PackedFloat32Array PassEvents::packed_dots() const {
    PackedFloat32Array out;
    out.resize(int64_t(dots.size()));
    std::copy(dots.begin(), dots.end(), packed_write(out));
    return out;
}

bool PassEvents::validate() const {
    if (pairs.size() % 2 != 0) return false;
    size_t ticks = 0;
    for (size_t i = 0; i < pairs.size(); i += 2) ticks += pairs[i] == PassCode::DOT_TICK ? 1 : 0;
    return ticks == dots.size();
}

} // namespace oskel
