#include "behaviour/pass_events.hpp"

#include "core/packed_access.hpp"

namespace oskel {

using namespace godot;

PassEvents &pass_events() {
    // Holds plain vectors only, so its destruction at unload touches no engine value.
    static PassEvents events;
    return events;
}

PackedInt32Array PassEvents::packed_pairs() const {
    return packed_copy<PackedInt32Array>(pairs);
}

PackedFloat32Array PassEvents::packed_dots() const {
    return packed_copy<PackedFloat32Array>(dots);
}

bool PassEvents::validate() const {
    if (pairs.size() % 2 != 0) return false;
    size_t ticks = 0;
    for (size_t i = 0; i < pairs.size(); i += 2) ticks += pairs[i] == PassCode::DOT_TICK ? 1 : 0;
    return ticks == dots.size();
}

} // namespace oskel
