#pragma once

// Extras the scripts add to an enemy's `m` after its set-up, read wherever the enemy is drawn: a lift (the
// body raised along an arc for a while) and the brands that mark it. Only entries beyond the set-up's
// count are extras; callers test `m.size() > m_count` first, which keeps the common case free of lookups.

#include <godot_cpp/variant/dictionary.hpp>

namespace oskel {

struct Lift {
    float height = 0; // above the foot point, 0 outside the arc
    bool ended = false;
};

// The `lift` entry [t0, height, duration] at w_time: 4 h q (1 - q) while 0 <= q < 1, q being the share of
// the duration gone; ended once q leaves that range. No lift without a well-formed entry.
Lift lift_of(const godot::Dictionary &p_m, double p_w_time);

// Branded: chilled ("chill" above 0), hemmed ("hem" at least 1) or with acid ("acid" present).
bool branded(const godot::Dictionary &p_m);

} // namespace oskel
