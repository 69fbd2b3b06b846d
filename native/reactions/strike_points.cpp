// Where the strikes of an effect land, and which strike is the latest one due. Both are pure functions of
// the record (and the hero's feet), so the scheduler, the scripts and every painter agree on every frame
// and on every peer. Angles and distances are double precision unless a pattern says otherwise.

#include "reactions/effect_hash.hpp"
#include "reactions/res_fx.hpp"

#include "core/saturate.hpp"

#include <godot_cpp/core/math.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Vertical squash of the ground ellipse.
constexpr double GROUND_ASPECT = 0.62;
// Turn between consecutive strikes of the spiral, the golden angle in radians.
constexpr double GOLDEN_ANGLE = 2.399963;

// Salts of the hashed choices, channels of the effect salt sequence.
constexpr uint32_t SALT_SCATTER_ANGLE = effect_salt(44);  // 0x818BA3E6
constexpr uint32_t SALT_SCATTER_RADIUS = effect_salt(45); // 0x443E5223
constexpr uint32_t SALT_LINE_SIDE = effect_salt(40);      // 0x76C0EAF2
constexpr uint32_t SALT_DISC_ANGLE = effect_salt(42);     // 0xFC26476C
constexpr uint32_t SALT_DISC_RADIUS = effect_salt(43);    // 0xBED8F5A9
constexpr uint32_t SALT_CONE_ANGLE = effect_salt(46);     // 0x06F10060
constexpr uint32_t SALT_CONE_REACH = effect_salt(47);     // 0xC9A3AE9D
// The spiral's start hashes the seed alone; with the index term this is effect_hash(seed, 0, 0x33924BA7).
constexpr uint32_t SALT_SPIRAL_START = 0xF25D7464u;

// Offset of a point at angle p_theta and distance p_r on the ground ellipse, rounded to single precision.
Vector2 on_ground(double p_theta, double p_r) {
    return Vector2(float(p_r * std::cos(p_theta)), float(p_r * std::sin(p_theta) * GROUND_ASPECT));
}

// The same on a round circle.
Vector2 on_circle(double p_theta, double p_r) {
    return Vector2(float(p_r * std::cos(p_theta)), float(p_r * std::sin(p_theta)));
}

// Spread evenly over the strikes 0 .. count-1: i / (count - 1), or 0 with fewer than two strikes.
double sweep_fraction(int32_t p_i, int32_t p_count) {
    return p_count < 2 ? 0.0 : double(p_i) / double(p_count - 1);
}

} // namespace

Vector2 ResFx::anchor(const ResEffect &p_record) const {
    if (p_record.hero >= 0 && size_t(p_record.hero) < feet.size())
        return feet[size_t(p_record.hero)] + p_record.offset;
    return p_record.offset;
}

Vector2 ResFx::strike_point(const ResEffect &p_record, int32_t p_i) const {
    const ResEffect &e = p_record;
    const Vector2 a = anchor(e);
    auto h = [&](uint32_t p_salt) { return effect_hash(e.seed, p_i, p_salt); };
    switch (e.mode) {
    case RES_MODE_LINE: {
        // Single precision throughout: a, s and the direction are rounded first, then the step along the
        // line is added before the sideways step.
        const double along = e.count < 2 ? 0.6 : 0.15 + 0.85 * double(p_i) / double(e.count - 1);
        const float dist = float(along * e.spread);
        const float side = float((2.0 * h(SALT_LINE_SIDE) - 1.0) * e.param);
        const float c = float(std::cos(e.base_angle));
        const float s = float(std::sin(e.base_angle));
        return (a + Vector2(dist * c, dist * s)) + Vector2(-side * s, side * c);
    }
    case RES_MODE_SPIRAL: {
        const double theta =
            Math::TAU * effect_hash_seed(e.seed, SALT_SPIRAL_START) + GOLDEN_ANGLE * double(p_i);
        return a + on_ground(theta, e.radius);
    }
    case RES_MODE_DISC: {
        const double theta = Math::TAU * h(SALT_DISC_ANGLE);
        return a + on_circle(theta, std::sqrt(h(SALT_DISC_RADIUS)) * e.radius);
    }
    case RES_MODE_ARMS: {
        // spread is the arms' angular speed, trunc(param) their number; strike i sits on arm i mod m (with
        // the sign of i) at its due time.
        const int32_t arms = std::max(1, sat_i32(e.param));
        const double due = double(p_i) * e.interval + e.delay;
        const double theta = due * e.spread + e.base_angle + (double(p_i % arms) * Math::TAU) / double(arms);
        return a + on_ground(theta, e.radius);
    }
    case RES_MODE_CONE: {
        const double theta = e.base_angle + (2.0 * h(SALT_CONE_ANGLE) - 1.0) * e.param;
        return a + on_circle(theta, (0.45 * h(SALT_CONE_REACH) + 0.55) * e.spread);
    }
    case RES_MODE_ARC:
        return a + on_ground(e.base_angle + sweep_fraction(p_i, e.count) * e.spread, e.radius);
    default: { // RES_MODE_SCATTER and every mode outside 0..6
        const double theta = Math::TAU * h(SALT_SCATTER_ANGLE);
        return a + on_ground(theta, (0.62 * std::sqrt(h(SALT_SCATTER_RADIUS)) + 0.28) * e.radius);
    }
    }
}

int32_t strike_index_at(const ResEffect &p_record, double p_t) {
    // The negated tests also answer -1 for a NaN interval, time or delay.
    if (p_record.count <= 0 || !(p_record.interval > 0) || !(p_t >= p_record.delay)) return -1;
    const double k = std::floor((p_t - p_record.delay) / p_record.interval);
    // The minimum is taken in double: a tiny interval makes k far too large for an int.
    return sat_i32(std::fmin(double(p_record.count - 1), k));
}

} // namespace oskel
