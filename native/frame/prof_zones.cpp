/*
 * Defines the timing zones' shared switch, labels and running totals.
 */
#include "frame/prof_zones.hpp"

namespace oskel {

// Moving a label without its ProfZone value would report times under the wrong name.
const char *const prof_zone_names[PROF_ZONE_COUNT] = {
    "res_ground", "res_top",  "res_glow", "part_draw", "part_update", "rec_emit", "inst_flush", "sb_emit",
    "fxi_draw",   "kit_draw", "ars_draw", "zone_draw", "gun_draw",    "fxd_draw", "rec_span",
};

bool prof_zones_enabled = false;
uint64_t prof_zone_counts[PROF_ZONE_COUNT] = {};
uint64_t prof_zone_ns[PROF_ZONE_COUNT] = {};

} // namespace oskel
