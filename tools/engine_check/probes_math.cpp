// The engine's scalar math: the global functions the bindings forward to the engine (UtilityFunctions) and
// the inline Math:: copies the bindings compile into the extension, each against the engine's global function
// of the same meaning, over signed zeros, tiny and huge values, infinities, NaN, negative steps and periods,
// reversed ranges and the seam of the angle functions. The transcendental functions meet WebAssembly's libm
// in the engine here: the inputs where it rounds one unit in the last place away from glibc's are probes of
// their own, with that allowance.

#include "probe_table.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace engine_check {

using namespace godot;

namespace {

using Fn = std::function<Variant(const Args &)>;
using List = std::vector<Variant>;

const double INF = std::numeric_limits<double>::infinity();
const double NAN_ = std::numeric_limits<double>::quiet_NaN();
const int64_t I64_MAX = std::numeric_limits<int64_t>::max();
const int64_t I64_MIN = std::numeric_limits<int64_t>::min();

template <typename R, typename... P, size_t... I>
Variant apply(R (*p_fn)(P...), const Args &p_args, std::index_sequence<I...>) {
    return Variant(p_fn(static_cast<std::decay_t<P>>(p_args[I])...));
}

// A function of doubles and ints as a probe's C++ side: each input converted to the parameter's type, as the
// engine's binding converts a script's argument.
template <typename R, typename... P>
Fn of(R (*p_fn)(P...)) {
    return [p_fn](const Args &p_args) { return apply(p_fn, p_args, std::index_sequence_for<P...>{}); };
}

// IEEE 754 leaves open the sign and payload of a NaN an operation makes: x86 makes it negative, WebAssembly
// and ARM positive, and between two NaN operands the compiler's operand order picks one. Nothing can rely on
// them, so the probes of arithmetic see every NaN as the one NaN. (Functions that hand back an argument, and
// abs and sign, keep their exact bits.)
std::string any_nan(const std::string &p_gd) {
    return "NAN if is_nan(" + p_gd + ") else " + p_gd;
}
Fn any_nan(Fn p_fn) {
    return [p_fn](const Args &p_args) {
        const Variant value = p_fn(p_args);
        if (value.get_type() == Variant::FLOAT && std::isnan(double(value))) return Variant(Math::NaN);
        return value;
    };
}

// The engine's global call p_gd against the stand-in's UtilityFunctions face of it ("math.NAME") and, when
// given, the inline Math:: copy in the bindings ("math.inline.NAME"), which must mean the same.
void probe(Table &r_table, const std::string &p_name, const std::vector<Args> &p_inputs,
           const std::string &p_gd, Fn p_utility, Fn p_inline = nullptr) {
    if (p_utility) r_table.each("math." + p_name, p_inputs, p_gd, std::move(p_utility));
    if (p_inline) r_table.each("math.inline." + p_name, p_inputs, p_gd, std::move(p_inline));
}

// The same for a function that computes its float answer, blind to the bits of a NaN.
void arithmetic(Table &r_table, const std::string &p_name, const std::vector<Args> &p_inputs,
                const std::string &p_gd, Fn p_utility, Fn p_inline) {
    probe(r_table, p_name, p_inputs, any_nan(p_gd), any_nan(std::move(p_utility)),
          any_nan(std::move(p_inline)));
}

template <typename T>
std::vector<T> joined(std::vector<T> p_a, const std::vector<T> &p_b) {
    p_a.insert(p_a.end(), p_b.begin(), p_b.end());
    return p_a;
}

std::vector<Args> singles(const List &p_list) {
    return cross({p_list});
}

// Values around rounding: halves, the last values below a half, the ends of the exact integers and of int64.
List rounding_floats() {
    return joined(joined(hostile_floats(), plain_floats()),
                  {2.5, -2.5, 1.5, -1.5, 0.49999999999999994, -0.49999999999999994, 4503599627370495.5,
                   -4503599627370495.5, 9007199254740993.0, 9223372036854775807.0, -9223372036854775808.0,
                   1e-5, -1e-5, 9.99999e-6, 5e-324});
}

// Operands of the two-argument functions: both signs, zero of both signs, tiny, huge, not finite.
List operands() {
    return {0.0, -0.0, 5e-324, 0.5, -0.5, 1.0, -1.0, 2.75, -3.25, 7.0, 1e20, -1e20, INF, -INF, NAN_};
}

List small_floats() {
    return {0.0, -0.0, 0.25, -1.0, 3.5, 1e-300, 1e300, INF, -INF, NAN_};
}

List ints() {
    return {int64_t(0),           int64_t(1),          int64_t(-1),      int64_t(2),
            int64_t(-3),          int64_t(7),          int64_t(-7),      int64_t(10),
            int64_t(-2147483648), int64_t(4294967296), int64_t(I64_MAX), int64_t(I64_MIN)};
}

// Integers whose differences stay inside int64, for the functions that subtract them.
List modest_ints() {
    return {int64_t(0),   int64_t(1),  int64_t(-1),           int64_t(3), int64_t(-4), int64_t(7),
            int64_t(-10), int64_t(13), int64_t(1000000000000)};
}

// Angles: both sides of the seam at +-PI (in double and as the float32 angle of a vector), a full turn,
// several turns, huge, not finite.
List angles() {
    return {0.0,
            -0.0,
            0.5,
            -0.5,
            Math::PI,
            -Math::PI,
            std::nextafter(Math::PI, 4.0),
            -std::nextafter(Math::PI, 4.0),
            double(float(Math::PI)),
            -double(float(Math::PI)),
            3.0,
            -3.0,
            Math::TAU,
            -Math::TAU,
            10.0,
            1e20,
            INF,
            NAN_};
}

List weights() {
    return {0.0, 1.0, 0.5, -0.5, 2.0, 0.1, INF, NAN_};
}

// ---- Rounding, absolute value and sign.

void add_rounding(Table &r_table) {
    const std::vector<Args> xs = singles(rounding_floats());
    probe(r_table, "floorf", xs, "floorf(a)", of(&UtilityFunctions::floorf),
          of(+[](double p_x) { return Math::floor(p_x); }));
    probe(r_table, "ceilf", xs, "ceilf(a)", of(&UtilityFunctions::ceilf),
          of(+[](double p_x) { return Math::ceil(p_x); }));
    probe(r_table, "roundf", xs, "roundf(a)", of(&UtilityFunctions::roundf),
          of(+[](double p_x) { return Math::round(p_x); }));
    // Past the int64 range and for NaN the engine here saturates (WebAssembly's conversion); natively x86
    // answers the lowest int for all of them.
    probe(r_table, "floori", xs, "floori(a)", of(&UtilityFunctions::floori));
    probe(r_table, "ceili", xs, "ceili(a)", of(&UtilityFunctions::ceili));
    probe(r_table, "roundi", xs, "roundi(a)", of(&UtilityFunctions::roundi));
    probe(r_table, "absf", xs, "absf(a)", of(&UtilityFunctions::absf),
          of(+[](double p_x) { return Math::abs(p_x); }));
    probe(r_table, "signf", xs, "signf(a)", of(&UtilityFunctions::signf),
          of(+[](double p_x) { return Math::sign(p_x); }));

    // The library floors float32 pixel coordinates with the float overload. Floor is exact, so it agrees with
    // the engine's double floor of the same value.
    List floats32;
    for (const Variant &x : rounding_floats()) floats32.push_back(double(float(double(x))));
    for (float x : {8388607.5f, -8388607.5f, 16777215.0f, 1e-45f, -1e-45f, 0.99999994f, -0.99999994f})
        floats32.push_back(double(x));
    probe(r_table, "floor_float32", singles(floats32), "floor(a)", nullptr,
          of(+[](double p_x) { return double(Math::floor(float(p_x))); }));
}

// The Variant forms keep ints as ints and work per component on vectors.
void add_variant_rounding(Table &r_table) {
    const List values = {int64_t(0),
                         int64_t(-5),
                         int64_t(7),
                         int64_t(I64_MIN),
                         2.5,
                         -2.5,
                         -0.0,
                         0.49999999999999994,
                         NAN_,
                         -INF,
                         Vector2(-1.5f, 2.5f),
                         Vector2(-0.0f, NAN_),
                         Vector2(-INF, 0.49999997f)};
    const std::vector<Args> xs = singles(values);
    probe(r_table, "abs", singles(joined(values, {Vector2i(-3, 4), Vector2i(-2147483647 - 1, 0)})), "abs(a)",
          [](const Args &t) { return UtilityFunctions::abs(t[0]); });
    probe(r_table, "sign", xs, "sign(a)", [](const Args &t) { return UtilityFunctions::sign(t[0]); });
    probe(r_table, "floor", xs, "floor(a)", [](const Args &t) { return UtilityFunctions::floor(t[0]); });
    probe(r_table, "ceil", xs, "ceil(a)", [](const Args &t) { return UtilityFunctions::ceil(t[0]); });
    probe(r_table, "round", xs, "round(a)", [](const Args &t) { return UtilityFunctions::round(t[0]); });
}

// ---- Tests of a value.

void add_tests(Table &r_table) {
    const std::vector<Args> xs = singles(rounding_floats());
    probe(r_table, "is_nan", xs, "is_nan(a)", of(&UtilityFunctions::is_nan),
          of(+[](double p_x) { return Math::is_nan(p_x); }));
    probe(r_table, "is_inf", xs, "is_inf(a)", of(&UtilityFunctions::is_inf),
          of(+[](double p_x) { return Math::is_inf(p_x); }));
    probe(r_table, "is_finite", xs, "is_finite(a)", of(&UtilityFunctions::is_finite),
          of(+[](double p_x) { return Math::is_finite(p_x); }));
    probe(r_table, "is_zero_approx", xs, "is_zero_approx(a)", of(&UtilityFunctions::is_zero_approx),
          of(+[](double p_x) { return Math::is_zero_approx(p_x); }));

    // The tolerance scales with the first value and never drops below its floor.
    const List near = {0.0,      -0.0,     1e-5,      -1e-5, 9.99e-6, 1.0,  1.00001, 1.0000099,
                       100000.0, 100001.0, 100000.99, 1e300, INF,     -INF, NAN_};
    probe(r_table, "is_equal_approx", cross({near, near}), "is_equal_approx(a, b)",
          of(&UtilityFunctions::is_equal_approx),
          of(+[](double p_a, double p_b) { return Math::is_equal_approx(p_a, p_b); }));
}

// ---- Integers.

void add_integers(Table &r_table) {
    probe(r_table, "absi", singles(ints()), "absi(a)", of(&UtilityFunctions::absi));
    probe(r_table, "signi", singles(ints()), "signi(a)", of(&UtilityFunctions::signi),
          of(+[](int64_t p_x) { return Math::sign(p_x); }));
    probe(r_table, "mini", cross({ints(), ints()}), "mini(a, b)", of(&UtilityFunctions::mini));
    probe(r_table, "maxi", cross({ints(), ints()}), "maxi(a, b)", of(&UtilityFunctions::maxi));
    const List bounds = {int64_t(-3), int64_t(0), int64_t(5), int64_t(I64_MIN), int64_t(I64_MAX)};
    probe(r_table, "clampi", cross({ints(), bounds, bounds}), "clampi(a, b, c)",
          of(&UtilityFunctions::clampi),
          of(+[](int64_t p_x, int64_t p_lo, int64_t p_hi) { return Math::clamp(p_x, p_lo, p_hi); }));

    // The lowest int modulo -1 overflows (natively it ends the program), so that pair stays out.
    std::vector<Args> mod_inputs;
    for (const Args &pair : cross({ints(), ints()})) {
        if (!(int64_t(pair[0]) == I64_MIN && int64_t(pair[1]) == -1)) mod_inputs.push_back(pair);
    }
    probe(r_table, "posmod", mod_inputs, "posmod(a, b)", of(&UtilityFunctions::posmod),
          of(+[](int64_t p_x, int64_t p_y) { return Math::posmod(p_x, p_y); }));
    probe(r_table, "wrapi", cross({modest_ints(), modest_ints(), modest_ints()}), "wrapi(a, b, c)",
          of(&UtilityFunctions::wrapi),
          of(+[](int64_t p_x, int64_t p_lo, int64_t p_hi) { return Math::wrapi(p_x, p_lo, p_hi); }));
    const List steps = {int64_t(0), int64_t(1), int64_t(2), int64_t(-3), int64_t(7), int64_t(1) << 62};
    probe(r_table, "snappedi", cross({operands(), steps}), "snappedi(a, b)", of(&UtilityFunctions::snappedi));
}

// ---- Modulo, snapping and wrapping of floats.

void add_modulo(Table &r_table) {
    const std::vector<Args> pairs = cross({operands(), operands()});
    arithmetic(r_table, "fmod", pairs, "fmod(a, b)", of(&UtilityFunctions::fmod),
               of(+[](double p_x, double p_y) { return Math::fmod(p_x, p_y); }));
    arithmetic(r_table, "fposmod", pairs, "fposmod(a, b)", of(&UtilityFunctions::fposmod),
               of(+[](double p_x, double p_y) { return Math::fposmod(p_x, p_y); }));
    arithmetic(r_table, "snappedf", cross({joined(operands(), {2.5, -2.5, 0.125, 1.0 / 3.0}), operands()}),
               "snappedf(a, b)", of(&UtilityFunctions::snappedf),
               of(+[](double p_x, double p_step) { return Math::snapped(p_x, p_step); }));
    const List ends = {0.0, -1.0, 1.0, 2.5, 1.000001, -1e20, INF, NAN_};
    arithmetic(r_table, "wrapf", cross({joined(small_floats(), {2.5, -2.5, 0.999999999, 7.0}), ends, ends}),
               "wrapf(a, b, c)", of(&UtilityFunctions::wrapf),
               of(+[](double p_x, double p_lo, double p_hi) { return Math::wrapf(p_x, p_lo, p_hi); }));
}

// ---- Interpolation, clamping and stepping.

void add_interpolation(Table &r_table) {
    const List ends = {0.0, -0.0, 1.0, -2.5, 10.0, 1e300, -1e300, INF, NAN_};
    arithmetic(r_table, "lerpf", cross({ends, ends, weights()}), "lerpf(a, b, c)",
               of(&UtilityFunctions::lerpf),
               of(+[](double p_from, double p_to, double p_w) { return Math::lerp(p_from, p_to, p_w); }));
    const List values = {0.0, 1.0, -2.5, 5.0, 10.0, 20.0, INF, NAN_};
    arithmetic(r_table, "inverse_lerp", cross({ends, ends, values}), "inverse_lerp(a, b, c)",
               of(&UtilityFunctions::inverse_lerp), of(+[](double p_from, double p_to, double p_x) {
                   return Math::inverse_lerp(p_from, p_to, p_x);
               }));
    const List short_ends = {0.0, 1.0, -2.5, NAN_};
    arithmetic(r_table, "remap",
               cross({{0.0, 5.0, -1.0, INF}, short_ends, short_ends, short_ends, short_ends}),
               "remap(a, b, c, d, e)", of(&UtilityFunctions::remap),
               of(+[](double p_x, double p_i0, double p_i1, double p_o0, double p_o1) {
                   return Math::remap(p_x, p_i0, p_i1, p_o0, p_o1);
               }));
    // Ends within the tolerance of each other make a step; reversed ends run the curve backwards.
    const List edges = {0.0, 1.0, -1.0, 1.000001, 10.0, INF, NAN_};
    const List xs = {-1.0, 0.0, 0.25, 0.5, 1.0, 1.0000005, 5.0, 11.0, INF, NAN_};
    arithmetic(r_table, "smoothstep", cross({edges, edges, xs}), "smoothstep(a, b, c)",
               of(&UtilityFunctions::smoothstep), of(+[](double p_from, double p_to, double p_x) {
                   return Math::smoothstep(p_from, p_to, p_x);
               }));
    const List deltas = {0.0, -0.0, 0.5, 3.0, -1.0, 100.0, INF, -INF, NAN_};
    arithmetic(r_table, "move_toward", cross({ends, ends, deltas}), "move_toward(a, b, c)",
               of(&UtilityFunctions::move_toward), of(+[](double p_from, double p_to, double p_d) {
                   return Math::move_toward(p_from, p_to, p_d);
               }));
    // A minimum above the maximum, and bounds that are not numbers.
    const List bounds = {-1.0, 0.0, -0.0, 2.5, INF, -INF, NAN_};
    probe(r_table, "clampf", cross({joined(small_floats(), {2.5, -1.5}), bounds, bounds}), "clampf(a, b, c)",
          of(&UtilityFunctions::clampf),
          of(+[](double p_x, double p_lo, double p_hi) { return Math::clamp(p_x, p_lo, p_hi); }));
    probe(r_table, "minf", cross({operands(), operands()}), "minf(a, b)", of(&UtilityFunctions::minf));
    probe(r_table, "maxf", cross({operands(), operands()}), "maxf(a, b)", of(&UtilityFunctions::maxf));
}

// The Variant forms: clamp, max and min hand back one of their arguments with its type, snapped answers in
// its step's type, lerp wants two values of one type.
void add_variant_interpolation(Table &r_table) {
    const List numbers = {int64_t(5), 2.5, int64_t(-1), -0.5, NAN_, int64_t(2), 2.0};
    std::vector<Args> clamps = cross({numbers, numbers, numbers});
    // Vectors compare by x, then by y.
    clamps.push_back({Vector2(1, 5), Vector2(0, 0), Vector2(3, 3)});
    clamps.push_back({Vector2(4, -1), Vector2(0, 0), Vector2(3, 3)});
    probe(r_table, "clamp", clamps, "clamp(a, b, c)",
          [](const Args &t) { return UtilityFunctions::clamp(t[0], t[1], t[2]); });
    const List two = {int64_t(1), 1.0, int64_t(2), 0.5, NAN_, -0.0, int64_t(0)};
    probe(r_table, "max", cross({two, two}), "max(a, b)",
          [](const Args &t) { return UtilityFunctions::max(t[0], t[1]); });
    probe(r_table, "min", cross({two, two}), "min(a, b)",
          [](const Args &t) { return UtilityFunctions::min(t[0], t[1]); });
    const List three = {int64_t(1), 1.0, NAN_, 0.5};
    probe(r_table, "max3", cross({three, three, three}), "max(a, b, c)",
          [](const Args &t) { return UtilityFunctions::max(t[0], t[1], t[2]); });
    probe(r_table, "min3", cross({three, three, three}), "min(a, b, c)",
          [](const Args &t) { return UtilityFunctions::min(t[0], t[1], t[2]); });
    const List snap_values = {int64_t(7), 7.5, int64_t(-7), -0.0, NAN_};
    const List snap_steps = {int64_t(2), 2.5, int64_t(0), 0.0, int64_t(-3), INF};
    probe(r_table, "snapped", cross({snap_values, snap_steps}), "snapped(a, b)",
          [](const Args &t) { return UtilityFunctions::snapped(t[0], t[1]); });
    const std::vector<Args> lerps = {
        {int64_t(1), int64_t(4), 0.5},
        {int64_t(1), int64_t(4), int64_t(2)},
        {1.0, 4.0, 0.25},
        {1.0, 4.0, int64_t(-1)},
        {-0.0, 0.0, NAN_},
        {int64_t(1), 4.0, 0.5},
        {1.0, int64_t(4), 0.5},
        {Vector2(1.0f, -2.0f), Vector2(3.0f, 0.1f), 0.3},
        {Vector2(1.0f, -2.0f), Vector2(3.0f, 0.1f), int64_t(2)},
        {Vector2(1.0f, -2.0f), 3.0, 0.5},
        {Color(0.1f, 0.2f, 0.3f, 1.0f), Color(0.9f, 0.5f, 0.0f, 0.5f), 0.4},
        {Color(0.1f, 0.2f, 0.3f, 1.0f), Vector2(1.0f, 1.0f), 0.4},
    };
    probe(r_table, "lerp", lerps, "lerp(a, b, c)",
          [](const Args &t) { return UtilityFunctions::lerp(t[0], t[1], t[2]); });
}

// ---- Angles.

void add_angles(Table &r_table) {
    const std::vector<Args> xs = singles(joined(angles(), {180.0, -90.0, 360.0, 1e300, 5e-324}));
    arithmetic(r_table, "deg_to_rad", xs, "deg_to_rad(a)", of(&UtilityFunctions::deg_to_rad),
               of(+[](double p_x) { return Math::deg_to_rad(p_x); }));
    arithmetic(r_table, "rad_to_deg", xs, "rad_to_deg(a)", of(&UtilityFunctions::rad_to_deg),
               of(+[](double p_x) { return Math::rad_to_deg(p_x); }));
    arithmetic(r_table, "angle_difference", cross({angles(), angles()}), "angle_difference(a, b)",
               of(&UtilityFunctions::angle_difference),
               of(+[](double p_from, double p_to) { return Math::angle_difference(p_from, p_to); }));
    arithmetic(
        r_table, "lerp_angle", cross({angles(), angles(), {0.0, 0.5, 1.0, -0.5, NAN_}}),
        "lerp_angle(a, b, c)", of(&UtilityFunctions::lerp_angle),
        of(+[](double p_from, double p_to, double p_w) { return Math::lerp_angle(p_from, p_to, p_w); }));

    // Homing shots turn with this: from and to are float32 angles of vectors, the step a turn rate times the
    // frame time. A step past the difference stops at the target; a negative step turns away, at most to
    // the opposite direction.
    const List steps = {0.0, 0.05, 1.0, 3.0, 4.0, -0.05, -4.0, INF, NAN_};
    arithmetic(r_table, "rotate_toward", cross({angles(), angles(), steps}), "rotate_toward(a, b, c)",
               of(&UtilityFunctions::rotate_toward), of(+[](double p_from, double p_to, double p_d) {
                   return Math::rotate_toward(p_from, p_to, p_d);
               }));
}

// ---- Square root and the transcendental functions.

// p_libm holds the inputs among p_inputs where WebAssembly's libm rounds one unit in the last place away from
// glibc's: they are a probe of their own, "NAME.libm", with that allowance, and "NAME" holds the others.
void transcendental(Table &r_table, const std::string &p_name, const std::vector<Args> &p_inputs,
                    const std::vector<Args> &p_libm, const std::string &p_gd, Fn p_utility, Fn p_inline) {
    std::vector<Args> exact;
    for (const Args &input : p_inputs) {
        if (std::find(p_libm.begin(), p_libm.end(), input) == p_libm.end()) exact.push_back(input);
    }
    arithmetic(r_table, p_name, exact, p_gd, p_utility, p_inline);
    if (p_libm.empty()) return;
    arithmetic(r_table, p_name + ".libm", p_libm, p_gd, p_utility, p_inline);
    const std::string reason = "WebAssembly's libm rounds " + p_name + " of these inputs the other way";
    r_table.expect("math." + p_name + ".libm", Allowance::LibmUlp, reason);
    r_table.expect("math.inline." + p_name + ".libm", Allowance::LibmUlp, reason);
}

void add_transcendental(Table &r_table) {
    // Special values, which every libm answers alike, then ordinary ones.
    const List reals = {0.0,      -0.0,         1e-300,   -5e-324, INF,  -INF, NAN_,  0.5,     -0.5,
                        1.0,      -1.0,         2.75,     -3.25,   0.1,  7.0,  -10.5, 100.125, 12345.678,
                        0.999999, Math::PI / 2, Math::PI, 1e-7,    1e20, 3e38, 1e300};
    transcendental(r_table, "sin", singles(reals), {}, "sin(a)", of(&UtilityFunctions::sin),
                   of(+[](double p_x) { return Math::sin(p_x); }));
    transcendental(r_table, "cos", singles(reals), {{-10.5}}, "cos(a)", of(&UtilityFunctions::cos),
                   of(+[](double p_x) { return Math::cos(p_x); }));
    transcendental(r_table, "tan", singles(reals), {{7.0}}, "tan(a)", of(&UtilityFunctions::tan),
                   of(+[](double p_x) { return Math::tan(p_x); }));
    transcendental(r_table, "atan", singles(reals), {{Math::PI}}, "atan(a)", of(&UtilityFunctions::atan),
                   of(+[](double p_x) { return Math::atan(p_x); }));

    // Outside [-1, 1] the engine answers the nearest end's angle rather than NaN.
    const List units = {0.0,  -0.0, 1.0,  -1.0, 1.0000000000000002, -1.5,      1e300, INF,         -INF,
                        NAN_, 0.5,  -0.5, 0.1,  0.999999,           -0.999999, 1e-7,  Math::SQRT12};
    transcendental(r_table, "asin", singles(units), {}, "asin(a)", of(&UtilityFunctions::asin),
                   of(+[](double p_x) { return Math::asin(p_x); }));
    transcendental(r_table, "acos", singles(units), {}, "acos(a)", of(&UtilityFunctions::acos),
                   of(+[](double p_x) { return Math::acos(p_x); }));

    const List axes = {0.0, -0.0, 1.0, -1.0, INF, -INF, NAN_};
    const List plain = {0.5, -2.75, 3.0, -1e-7, 1e20};
    transcendental(r_table, "atan2",
                   joined(cross({axes, axes}), joined(cross({plain, plain}), cross({plain, axes}))),
                   {{-2.75, -1e-7}}, "atan2(a, b)", of(&UtilityFunctions::atan2),
                   of(+[](double p_y, double p_x) { return Math::atan2(p_y, p_x); }));

    // The exact cases of pow (zero, one and infinite bases or exponents, integer exponents, negative bases
    // with fractional exponents), then ordinary ones.
    const List bases = {0.0, -0.0, 1.0, -1.0, 2.0, -2.0, 0.5, INF, -INF, NAN_};
    const List exponents = {0.0, -0.0, 1.0, -1.0, 2.0, 3.0, -3.0, 0.5, INF, -INF, NAN_};
    const std::vector<Args> pow_ordinary = {{2.75, 3.3},    {10.0, -2.5},   {1.0001, 1e6},  {0.5, 0.3},
                                            {7.0, 1.0 / 3}, {-2.5, 3.0},    {123.456, 7.0}, {1e10, 30.5},
                                            {0.1, 2.0},     {2.0, -1074.5}, {-8.0, 1.0 / 3}};
    transcendental(r_table, "pow", joined(cross({bases, exponents}), pow_ordinary), {}, "pow(a, b)",
                   of(&UtilityFunctions::pow),
                   of(+[](double p_x, double p_y) { return Math::pow(p_x, p_y); }));
    transcendental(r_table, "exp",
                   singles({0.0, -0.0, 1000.0, -1000.0, INF, -INF, NAN_, 0.5, -0.5, 1.0, -1.0, 2.75, 0.1, 7.0,
                            -10.5, 100.125, 1e-7, 709.0, -745.0}),
                   {}, "exp(a)", of(&UtilityFunctions::exp), of(+[](double p_x) { return Math::exp(p_x); }));
    transcendental(r_table, "log",
                   singles({0.0, -0.0, 1.0, -1.0, INF, -INF, NAN_, 0.5, 2.0, 10.0, 2.75, 0.1, 7.0, 100.125,
                            12345.678, 1e-300, 5e-324, 1e300, Math::E}),
                   {}, "log(a)", of(&UtilityFunctions::log), of(+[](double p_x) { return Math::log(p_x); }));

    // IEEE 754 rounds the square root exactly everywhere: no allowance.
    arithmetic(r_table, "sqrt", singles(joined(rounding_floats(), {2.0, 3.0, -4.0, 1e-320})), "sqrt(a)",
               of(&UtilityFunctions::sqrt), of(+[](double p_x) { return Math::sqrt(p_x); }));
}

// ---- Constants.

void add_constants(Table &r_table) {
    r_table.add("math.constants",
                "return [PI, TAU, INF, -INF, NAN, PackedFloat32Array([PI])[0], PackedFloat32Array([TAU])[0]]",
                []() {
                    Array out;
                    for (double v : {Math::PI, Math::TAU, Math::INF, -Math::INF, Math::NaN}) out.push_back(v);
                    out.push_back(double(float(Math::PI)));
                    out.push_back(double(float(Math::TAU)));
                    return Variant(out);
                });
}

// ---- Identity.

void add_is_same(Table &r_table) {
    // Scalars and values are the same when equal (NaN included); a String is never its StringName.
    const List values = {int64_t(1),
                         1.0,
                         -0.0,
                         0.0,
                         NAN_,
                         String("a"),
                         StringName("a"),
                         Vector2(NAN_, -0.0f),
                         Vector2(NAN_, 0.0f),
                         Vector2i(1, 0)};
    probe(r_table, "is_same", cross({values, values}), "is_same(a, b)", of(&UtilityFunctions::is_same));

    // Containers and objects are the same only as one reference, as the library keeps them: elements of an
    // Array against copies kept from it. A packed array made into a Variant again is a new reference.
    r_table.add("math.is_same.references",
                "var o = Object.new()\n"
                "var list = [[1], {\"k\": 1}, PackedInt32Array([1]), o]\n"
                "var kept = list.duplicate()\n"
                "var out := []\n"
                "for i in list.size():\n"
                "\tout.append(is_same(list[i], kept[i]))\n"
                "\tout.append(is_same(list[i], list[i]))\n"
                "out.append(is_same(list[0], [1]))\n"
                "out.append(is_same(list[1], list[1].duplicate()))\n"
                "out.append(is_same(list[2], PackedInt32Array([1])))\n"
                "out.append(is_same(list[2], PackedInt32Array(list[2])))\n"
                "var other = Object.new()\n"
                "out.append(is_same(list[3], other))\n"
                "other.free()\n"
                "o.free()\n"
                "out.append(is_same(list[3], kept[3]))\n"
                "return out",
                []() {
                    Object *o = memnew(Object);
                    Dictionary d;
                    d["k"] = 1;
                    const PackedInt32Array packed = {1};
                    Array list = Array::make(Array::make(1), d, packed, o);
                    Array kept = list.duplicate();
                    Array out;
                    for (int64_t i = 0; i < list.size(); i++) {
                        out.push_back(UtilityFunctions::is_same(list[i], kept[i]));
                        out.push_back(UtilityFunctions::is_same(list[i], list[i]));
                    }
                    out.push_back(UtilityFunctions::is_same(list[0], Array::make(1)));
                    out.push_back(UtilityFunctions::is_same(list[1], Dictionary(list[1]).duplicate()));
                    out.push_back(UtilityFunctions::is_same(list[2], PackedInt32Array({1})));
                    out.push_back(UtilityFunctions::is_same(list[2], PackedInt32Array(list[2])));
                    Object *other = memnew(Object);
                    out.push_back(UtilityFunctions::is_same(list[3], other));
                    memdelete(other);
                    memdelete(o);
                    out.push_back(UtilityFunctions::is_same(list[3], kept[3]));
                    return Variant(out);
                });
}

} // namespace

void add_math_probes(Table &r_table) {
    add_rounding(r_table);
    add_variant_rounding(r_table);
    add_tests(r_table);
    add_integers(r_table);
    add_modulo(r_table);
    add_interpolation(r_table);
    add_variant_interpolation(r_table);
    add_angles(r_table);
    add_transcendental(r_table);
    add_constants(r_table);
    add_is_same(r_table);
}

} // namespace engine_check
