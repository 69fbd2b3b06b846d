#include "behaviour/part_clock.hpp"
#include "core/packed_access.hpp"

using namespace godot;

namespace oskel {

// An element i of a script's array, or 0 where the array is shorter.
static int32_t element_or_zero(const PackedInt32Array &p_array, int64_t p_i) {
    return p_i < p_array.size() ? packed_read(p_array)[p_i] : 0;
}

void PartClock::define(const PackedFloat32Array &p_periods, const PackedInt32Array &p_parts,
                       const PackedInt32Array &p_needs) {
    const int64_t n = p_periods.size();
    const float *period = packed_read(p_periods);
    periods.assign(period, period + n);
    countdowns = periods;
    parts.resize(size_t(n));
    needs.resize(size_t(n));
    for (int64_t i = 0; i < n; i++) {
        parts[size_t(i)] = element_or_zero(p_parts, i);
        needs[size_t(i)] = element_or_zero(p_needs, i);
    }
}

PackedInt32Array PartClock::tick(float p_dt, const PackedByteArray &p_worn, int64_t p_ctx) {
    const int64_t worn_n = p_worn.size();
    const uint8_t *worn = packed_read(p_worn);
    ran.clear();
    for (size_t i = 0; i < periods.size(); i++) {
        const int32_t part = parts[i];
        if (part < 0 || part >= worn_n || worn[part] == 0) continue;
        // Compared as the script's 64-bit integers: a negative need keeps its high bits, so it asks for
        // context bits above 31 as well.
        if ((int64_t(needs[i]) & ~p_ctx) != 0) continue;
        countdowns[i] -= p_dt;
        if (countdowns[i] <= 0) {
            // The overshoot is dropped: the timer starts a whole period again.
            countdowns[i] = periods[i];
            ran.push_back(int32_t(i));
        }
    }
    return packed_copy<PackedInt32Array>(ran.data(), ran.size());
}

void PartClock::reset() {
    countdowns = periods;
}

bool PartClock::validate() const {
    const size_t n = periods.size();
    return countdowns.size() == n && parts.size() == n && needs.size() == n;
}

// clang-format off
void PartClock::_bind_methods() {
    ClassDB::bind_method(D_METHOD("define", "periods", "parts", "needs"), &PartClock::define);
    ClassDB::bind_method(D_METHOD("tick", "dt", "worn", "ctx"), &PartClock::tick);
    ClassDB::bind_method(D_METHOD("reset"), &PartClock::reset);
}
// clang-format on

} // namespace oskel
