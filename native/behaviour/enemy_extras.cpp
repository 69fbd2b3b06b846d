/*
 * Turns two kinds of optional script data, a timed lift and status brands, into plain values for
 * drawing. Both functions only read the dictionary, and a missing key falls back to a default that
 * means no effect.
 */
#include "behaviour/enemy_extras.hpp"

#include "core/engine_names.hpp"
#include "core/saturate.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace oskel {

using namespace godot;

namespace {

struct ExtraKeys {
    Variant lift = String("lift"), chill = String("chill"), hem = String("hem"), acid = String("acid");
};

// Elements of a `lift` entry: start time, height, duration.
constexpr int64_t LIFT_SIZE = 3;

// A float goes through sat_i64 first, since a plain cast of a double outside the integer range is
// undefined in C++.
bool counts_at_least_one(const Variant &p_value) {
    if (p_value.get_type() == Variant::FLOAT) return sat_i64(double(p_value)) >= 1;
    return int64_t(p_value) >= 1;
}

} // namespace

// An entry [10, 20, 2] at time 10.5 gives q = 0.25 and a height of 20 x 4 x 0.25 x 0.75 = 15; the
// peak of 20 comes at q = 0.5.
Lift lift_of(const Dictionary &p_m, double p_w_time) {
    Lift lift;
    const Variant entry = p_m.get(engine_names<ExtraKeys>().lift, Variant());
    if (entry.get_type() != Variant::ARRAY) return lift;
    const Array arc = entry;
    if (arc.size() < LIFT_SIZE) return lift;
    // A zero duration makes q infinite or NaN, which fails the range test below and so reports the
    // lift as ended.
    const float q = float((p_w_time - double(arc[0])) / double(arc[2]));
    if (q >= 0 && q < 1)
        lift.height = float(double(arc[1])) * 4 * q * (1 - q);
    else
        lift.ended = true;
    return lift;
}

bool branded(const Dictionary &p_m) {
    const ExtraKeys &keys = engine_names<ExtraKeys>();
    return double(p_m.get(keys.chill, 0.0)) > 0 || counts_at_least_one(p_m.get(keys.hem, 0)) ||
           p_m.has(keys.acid);
}

} // namespace oskel
