#pragma once

// The timed effect record that ResFx keeps and every effect painter reads, the four colours a record is
// drawn in, and the conversion of the scripts' 17 floats into a record.

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// Strike patterns of ResEffect::mode (its low bits; see ResFx::strike_point). Any other value places
// strikes as RES_MODE_SCATTER.
enum ResStrikeMode : int32_t {
    RES_MODE_SCATTER = 0, // inside the ground ellipse, from 0.28 R to 0.9 R
    RES_MODE_LINE = 1,    // along base_angle over spread, jittered sideways by up to param
    RES_MODE_SPIRAL = 2,  // golden-angle steps on the ellipse rim
    RES_MODE_DISC = 3,    // uniform in the round disc of radius R
    RES_MODE_ARMS = 4,    // trunc(param) arms on the rim, turning at spread radians per second
    RES_MODE_CONE = 5,    // a cone of half-width param around base_angle, reaching 0.55 to 1 times spread
    RES_MODE_ARC = 6,     // an even sweep on the rim from base_angle over spread radians
};

// For kinds above RES_ATTACH_MIN_KIND this bit of mode also asks ResFx::add to tie the record to the
// nearest enemy; the styled painters read bits 0 and 1 of mode for their own purposes.
constexpr int32_t RES_MODE_ATTACH_BIT = 4;
constexpr int32_t RES_ATTACH_MIN_KIND = 99;

// The floats of one ResFx::add.
constexpr int32_t RES_EFFECT_FIELDS = 17;
// The shortest life a record is given, in seconds.
constexpr double RES_MIN_LIFE = 0.05;

// One effect. Times are seconds on the clock of ResFx::step; positions are world pixels.
struct ResEffect {
    int32_t kind = 0;           // selects the painter
    int32_t token = 0;          // the scripts' identifier; several records may share one
    int32_t hero = 0;           // index into the feet; outside them the anchor is the offset alone
    godot::Vector2 offset;      // relative to the hero's feet, or a world position; the followed
                                // enemy's position while the record follows one
    double start = 0;           // when the effect begins
    double life = RES_MIN_LIFE; // duration, never below RES_MIN_LIFE when added
    uint32_t seed = 0;          // seed of every hashed choice
    int32_t palette = 0;        // palette index; the styled kinds 98 and 99 read it as their style
    double radius = 0;          // size R in pixels
    double base_angle = 0;      // direction in radians, from +x toward +y
    double spread = 0;          // second size or angle span, per strike pattern and painter
    double param = 0;           // free parameter, per strike pattern and painter
    double delay = 0;           // from start to the first strike
    double interval = 0;        // between strikes
    int32_t count = 0;          // number of strikes
    int32_t mode = 0;           // ResStrikeMode, plus RES_MODE_ATTACH_BIT
    int32_t fired = 0;          // strikes queued so far, also the index of the next; 0 to max(count, 0)
    int32_t enemy_slot = 0;     // followed enemy slot, 0 for none, else 2 or above
    uint32_t enemy_gen = 0;     // the slot's generation when it was chosen; as the enemy store keeps it
};

// The colours of a record, dark (0) to light (3). Painters use their red, green and blue only.
struct EffectPalette {
    godot::Color colors[4];
};

// Builds a record from the scripts' RES_EFFECT_FIELDS floats: kind, token, hero, offset x and y, start,
// life, seed, palette, radius, base angle, spread, param, delay, interval, count, mode. Integers are
// truncated toward zero with saturation (NaN gives 0), the seed keeps the low 32 bits of its 64-bit
// truncation, a life below RES_MIN_LIFE or NaN becomes RES_MIN_LIFE, and the rest is widened as it is.
ResEffect effect_from_fields(const float *p_fields);

} // namespace oskel
