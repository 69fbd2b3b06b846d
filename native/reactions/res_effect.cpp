/*
 * Unpacks the scripts' flat floats into a typed effect record by position, without a length check,
 * so the caller must ensure RES_EFFECT_FIELDS floats.
 */
#include "reactions/res_effect.hpp"

#include "core/saturate.hpp"

namespace oskel {

using namespace godot;

ResEffect effect_from_fields(const float *p_fields) {
    const float *f = p_fields;
    ResEffect e;
    e.kind = sat_i32(f[0]);
    e.token = sat_i32(f[1]);
    e.hero = sat_i32(f[2]);
    e.offset = Vector2(f[3], f[4]);
    e.start = f[5];
    // Written so that NaN fails the test and takes the minimum too.
    e.life = f[6] >= RES_MIN_LIFE ? double(f[6]) : RES_MIN_LIFE;
    // A negative seed wraps: -1 becomes 4294967295.
    e.seed = uint32_t(uint64_t(sat_i64(f[7])));
    e.palette = sat_i32(f[8]);
    e.radius = f[9];
    e.base_angle = f[10];
    e.spread = f[11];
    e.param = f[12];
    e.delay = f[13];
    e.interval = f[14];
    e.count = sat_i32(f[15]);
    e.mode = sat_i32(f[16]);
    // fired and enemy_slot keep their zero defaults: strikes start at index 0, no enemy is
    // followed.
    return e;
}

} // namespace oskel
