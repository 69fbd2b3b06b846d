#pragma once

// The strikes a painter shows at elapsed time t: the latest due one and the few before it, each with its
// own age since it came due. Strikes that fell out of the window vanish at once, whatever their fades.

#include "reactions/res_effect.hpp"
#include "reactions/res_fx.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace oskel {

// Strikes first .. last; empty (last = -1) before the first strike or without strikes.
struct StrikeWindow {
    int32_t first = 0;
    int32_t last = -1;
};

// The latest p_size strikes due at p_t.
inline StrikeWindow strike_window(const ResEffect &p_record, double p_t, int32_t p_size) {
    const int32_t latest = strike_index_at(p_record, p_t);
    return {std::max(latest - (p_size - 1), 0), latest};
}

// The fired strikes younger than p_shown_age s, at most the latest p_max: from one earlier than the first
// young one (safe from rounding; it is old enough to draw nothing) to the latest. Computed in double and
// held to the fired range before conversion, so a huge count at a tiny interval costs no more than p_max
// strikes.
inline StrikeWindow young_strikes(const ResEffect &p_record, double p_t, double p_shown_age, int32_t p_max) {
    StrikeWindow win = strike_window(p_record, p_t, p_max);
    if (win.last < 0) return win;
    const double oldest = std::floor((p_t - p_record.delay - p_shown_age) / p_record.interval);
    if (oldest > double(win.first)) win.first = oldest >= double(win.last) ? win.last : int32_t(oldest);
    return win;
}

// Seconds since strike p_j came due at delay + j interval.
inline double strike_age(const ResEffect &p_record, int32_t p_j, double p_t) {
    return p_t - (p_record.delay + p_j * p_record.interval);
}

} // namespace oskel
