/*
 * Fixes the numbers by which native enemy behaviour reports what happened, and offers a test for
 * whether a number is one of them. The values are shared with the scripts, so changing one here
 * without changing it there makes an event read as something else. Each code stands twice, as a
 * named constant and as an entry of ALL, and is_kind_code consults only ALL. A new code therefore
 * needs both, or the test denies it. Apart from the hulk's standing codes, no number is computed
 * from another.
 */
#pragma once

// The event codes of the behaviour machine: the special kinds append them to the pass event array as
// (code, index) pairs, beside the pass codes of pass_events.hpp. The scripts decode them by this list.
// Within 100-190 the codes 119, 136-139, 157-159, 169, 179 and 185-189 are free.

#include <cstdint>

namespace oskel {

namespace KindCode {
// The codes 9 to 14 lie apart from the block that starts at 100, so a range test on that block
// would miss them; is_kind_code finds them because it compares against the list.
constexpr int32_t WARDEN_BASH = 9;
constexpr int32_t WARDEN_BASH_HIT = 10; // once per bash
constexpr int32_t HAUNT_PULSE = 11;
constexpr int32_t WISP_TRAIL = 12;
constexpr int32_t WISP_DASH_HIT = 13;
constexpr int32_t WISP_DASH = 14;
constexpr int32_t HEAP_WAKE = 100;
constexpr int32_t SLINGER_THROW = 101;
constexpr int32_t LEAPER_TAKE_OFF = 102;
constexpr int32_t LEAPER_LAND = 103;
constexpr int32_t LEAPER_CROUCH = 104;
constexpr int32_t JUGGLER_THROW = 105;
constexpr int32_t TUSKER_DUST = 106;
constexpr int32_t TUSKER_CHARGE = 107;
constexpr int32_t TUSKER_TRAIL = 108;
constexpr int32_t TUSKER_STUNNED = 109;
constexpr int32_t SAPPER_PLANT = 110;
constexpr int32_t TOTEM_SHOT = 111;
constexpr int32_t MIMIC_WAKE = 112;
constexpr int32_t RAISER_DONE = 113;
constexpr int32_t RAISER_READY = 114;
constexpr int32_t COLLECTOR_SLAM = 115;
constexpr int32_t COLLECTOR_SLAM_LANDS = 116;
constexpr int32_t COLLECTOR_THROW = 117;
constexpr int32_t COLLECTOR_HALF_HEALTH = 118;
constexpr int32_t WEAVER_SPIT = 120;
constexpr int32_t BLOATER_POPPED = 121;
constexpr int32_t BLOATER_FUSE = 122;
constexpr int32_t BRAMBLE_ROLL = 123;
constexpr int32_t BRAMBLE_BLOCKED = 124;
constexpr int32_t THORNWORM_DUST = 125;
constexpr int32_t THORNWORM_MARK = 126;
constexpr int32_t THORNWORM_BURST = 127;
constexpr int32_t SHAMAN_DONE = 128;
constexpr int32_t SHAMAN_READY = 129;
constexpr int32_t LASHER_LASH = 130;
constexpr int32_t COCOON_BIRTH = 131;
constexpr int32_t TREANT_SLAM = 132;
constexpr int32_t TREANT_SLAM_LANDS = 133;
constexpr int32_t TREANT_PODS_HURT = 134; // second attack of a cycle, below half health
constexpr int32_t TREANT_PODS = 135;      // third attack of a cycle
constexpr int32_t SLUG_CUE = 140;
constexpr int32_t CARRIER_POPPED = 141;
constexpr int32_t CARRIER_FUSE = 142;
constexpr int32_t BLINKER_GONE = 143;
constexpr int32_t BLINKER_APPEARS = 144;
constexpr int32_t BLINKER_BACK = 145;
constexpr int32_t BLINKER_VANISH = 146;
constexpr int32_t LANCER_AIM = 147;
constexpr int32_t LANCER_FIRE = 148;
constexpr int32_t FLAILER_SPIN = 149;
constexpr int32_t FLAILER_BALL_NEAR = 150;
constexpr int32_t DRAKE_PUFF = 151;
constexpr int32_t LODESTONE_PULL = 152;
constexpr int32_t LODESTONE_IN_RING = 153;
constexpr int32_t LODESTONE_CUE = 154;
// Here the landing has the lower number and the slam the higher one, the reverse of the collector
// (115, 116), the treant (132, 133) and the forgemaster (170, 171). Use the names: adding one to a
// slam's code does not give its landing for every kind.
constexpr int32_t GOLEM_SLAM_LANDS = 155;
constexpr int32_t GOLEM_SLAM = 156;
constexpr int32_t CHORISTER_SONG_ENDS = 160;
constexpr int32_t THURIFER_SWING = 161;
constexpr int32_t GARGOYLE_WAKE = 162;
constexpr int32_t GARGOYLE_DIVE = 163;
constexpr int32_t GARGOYLE_TRAIL = 164;
constexpr int32_t GARGOYLE_DIVE_ENDS = 165;
constexpr int32_t TOLLER_TOLL_ENDS = 166;
constexpr int32_t SAINT_STONE = 167;
constexpr int32_t INQUISITOR_CAST = 168;
constexpr int32_t FORGEMASTER_SLAM = 170;
constexpr int32_t FORGEMASTER_SLAM_LANDS = 171;
constexpr int32_t FORGEMASTER_CAST = 172;
constexpr int32_t FORGEMASTER_HALF_HEALTH = 173;
constexpr int32_t BISHOP_SUN = 174;
constexpr int32_t BISHOP_PILLARS = 175;
constexpr int32_t BISHOP_HALF_HEALTH = 176;
constexpr int32_t SERAPH_SOLO_FIRE = 177;
constexpr int32_t SERAPH_HOLD = 178;
constexpr int32_t HULK_TOLL = 180;
// The hulk's standing cue carries the hero id in the code: HULK_STILL_BASE + id for heroes 0-3.
constexpr int32_t HULK_STILL_BASE = 181;
// Must stay equal to HULK_STILL_BASE + 3. ALL writes the two middle codes as sums from the base
// but this one by name, so moving the base alone would break the run. Hero 2 gives 181 + 2 = 183,
// and hero 3 gives this code.
constexpr int32_t HULK_STILL_LAST = 184;
// The highest code, and so the last entry of ALL; a larger one added later belongs after it there
// to keep the list ascending.
constexpr int32_t ELITE_FIRST_STEP = 190;

// Every code above, ascending, the hulk's four standing codes included.
constexpr int32_t ALL[] = {
    WARDEN_BASH,
    WARDEN_BASH_HIT,
    HAUNT_PULSE,
    WISP_TRAIL,
    WISP_DASH_HIT,
    WISP_DASH,
    HEAP_WAKE,
    SLINGER_THROW,
    LEAPER_TAKE_OFF,
    LEAPER_LAND,
    LEAPER_CROUCH,
    JUGGLER_THROW,
    TUSKER_DUST,
    TUSKER_CHARGE,
    TUSKER_TRAIL,
    TUSKER_STUNNED,
    SAPPER_PLANT,
    TOTEM_SHOT,
    MIMIC_WAKE,
    RAISER_DONE,
    RAISER_READY,
    COLLECTOR_SLAM,
    COLLECTOR_SLAM_LANDS,
    COLLECTOR_THROW,
    COLLECTOR_HALF_HEALTH,
    WEAVER_SPIT,
    BLOATER_POPPED,
    BLOATER_FUSE,
    BRAMBLE_ROLL,
    BRAMBLE_BLOCKED,
    THORNWORM_DUST,
    THORNWORM_MARK,
    THORNWORM_BURST,
    SHAMAN_DONE,
    SHAMAN_READY,
    LASHER_LASH,
    COCOON_BIRTH,
    TREANT_SLAM,
    TREANT_SLAM_LANDS,
    TREANT_PODS_HURT,
    TREANT_PODS,
    SLUG_CUE,
    CARRIER_POPPED,
    CARRIER_FUSE,
    BLINKER_GONE,
    BLINKER_APPEARS,
    BLINKER_BACK,
    BLINKER_VANISH,
    LANCER_AIM,
    LANCER_FIRE,
    FLAILER_SPIN,
    FLAILER_BALL_NEAR,
    DRAKE_PUFF,
    LODESTONE_PULL,
    LODESTONE_IN_RING,
    LODESTONE_CUE,
    GOLEM_SLAM_LANDS,
    GOLEM_SLAM,
    CHORISTER_SONG_ENDS,
    THURIFER_SWING,
    GARGOYLE_WAKE,
    GARGOYLE_DIVE,
    GARGOYLE_TRAIL,
    GARGOYLE_DIVE_ENDS,
    TOLLER_TOLL_ENDS,
    SAINT_STONE,
    INQUISITOR_CAST,
    FORGEMASTER_SLAM,
    FORGEMASTER_SLAM_LANDS,
    FORGEMASTER_CAST,
    FORGEMASTER_HALF_HEALTH,
    BISHOP_SUN,
    BISHOP_PILLARS,
    BISHOP_HALF_HEALTH,
    SERAPH_SOLO_FIRE,
    SERAPH_HOLD,
    HULK_TOLL,
    HULK_STILL_BASE,
    HULK_STILL_BASE + 1,
    HULK_STILL_BASE + 2,
    HULK_STILL_LAST,
    ELITE_FIRST_STEP,
};

// Compares with each entry in turn instead of testing a range, because the numbers have gaps: 182
// is found as HULK_STILL_BASE + 1, while 119 and 136 match nothing and give false. The scan does
// not rely on the order of ALL. Being constexpr, it can also serve in compile-time checks.
constexpr bool is_kind_code(int32_t p_code) {
    for (int32_t code : ALL) {
        if (code == p_code) return true;
    }
    return false;
}
} // namespace KindCode

} // namespace oskel
