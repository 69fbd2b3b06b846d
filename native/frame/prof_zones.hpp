#pragma once

#include <chrono>
#include <cstdint>

namespace oskel {

// Timing zones of the hot drawing and update operations; the value is the row
// of prof_zone_names and of the counter arrays.
enum ProfZone : uint8_t {
    PROF_ZONE_RES_GROUND = 0,
    PROF_ZONE_RES_TOP = 1,
    PROF_ZONE_RES_GLOW = 2,
    PROF_ZONE_PART_DRAW = 3,
    PROF_ZONE_PART_UPDATE = 4,
    PROF_ZONE_REC_EMIT = 5,
    PROF_ZONE_INST_FLUSH = 6,
    PROF_ZONE_SB_EMIT = 7,
    PROF_ZONE_FXI_DRAW = 8,
    PROF_ZONE_KIT_DRAW = 9,
    PROF_ZONE_ARS_DRAW = 10,
    PROF_ZONE_ZONE_DRAW = 11,
    PROF_ZONE_GUN_DRAW = 12,
    PROF_ZONE_FXD_DRAW = 13,
    PROF_ZONE_REC_SPAN = 14,
};

constexpr int PROF_ZONE_COUNT = 15;

// Process-wide, touched only on the script thread.
extern const char *const prof_zone_names[PROF_ZONE_COUNT];
extern bool prof_zones_enabled;
extern uint64_t prof_zone_counts[PROF_ZONE_COUNT];
extern uint64_t prof_zone_ns[PROF_ZONE_COUNT];

inline uint64_t prof_now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Wraps a timed operation. While the zones are off it costs one byte test;
// the flag is read only on entry, so an operation is counted exactly when it
// began with the zones on.
class ProfZoneScope {
public:
    explicit ProfZoneScope(ProfZone zone) : zone_(zone), t0_(prof_zones_enabled ? prof_now_ns() : 0) {}
    ~ProfZoneScope() {
        if (t0_ != 0) {
            prof_zone_counts[zone_] += 1;
            prof_zone_ns[zone_] += prof_now_ns() - t0_;
        }
    }
    ProfZoneScope(const ProfZoneScope &) = delete;
    ProfZoneScope &operator=(const ProfZoneScope &) = delete;

private:
    ProfZone zone_;
    uint64_t t0_;
};

} // namespace oskel
