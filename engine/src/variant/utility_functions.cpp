/*
 * Provides the engine's global functions: typed maths forwards to the standard library or to Math,
 * while the Variant versions choose by the argument's type and report an unsuitable one with a
 * null result. The random functions share one generator and a draw counter, and randf() and
 * randf_range() use up queued rolls before they ask the generator. The variadic functions receive
 * an array of argument pointers, which is joined into text or searched for the largest or smallest
 * number.
 */
#include "core/random_pcg.hpp"
#include "core/standin.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <standin/random.hpp>

#include <chrono>
#include <cmath>
#include <deque>

namespace godot {

namespace standin {

// Created on first use and not deleted, so it can still be used while static objects are being
// destroyed.
RandomPCG &global_random() {
    static RandomPCG *r = new RandomPCG;
    return *r;
}

namespace {
// The test hook's unit rolls, handed out by the float draws before the generator's own.
std::deque<double> global_rolls;
// Counts calls of randi(), randf(), randi_range() and randf_range(), including those answered by a
// queued roll. randfn() and seeding do not count.
int64_t global_draws = 0;

// On false r_roll is left untouched; the callers pass an uninitialised variable and must test the
// result before reading it.
bool take_roll(double &r_roll) {
    if (global_rolls.empty()) return false;
    r_roll = global_rolls.front();
    global_rolls.pop_front();
    return true;
}
} // namespace

// New rolls line up behind those still waiting and are used in the order given.
void GlobalRngHook::queue_rolls(const std::vector<double> &p_rolls) {
    global_rolls.insert(global_rolls.end(), p_rolls.begin(), p_rolls.end());
}
void GlobalRngHook::clear_rolls() {
    global_rolls.clear();
}
int64_t GlobalRngHook::draws() {
    return global_draws;
}
// Only the counter goes back to zero; queued rolls and the state of the generator stay.
void GlobalRngHook::reset_draws() {
    global_draws = 0;
}

} // namespace standin

namespace {

// The texts follow each other without a separator, so 1 and "a" give "1a". No arguments give an
// empty text.
std::string joined(const Variant **p_args, int p_count) {
    String text;
    for (int i = 0; i < p_count; i++) text += String(*p_args[i]);
    return standin::utf8(text);
}

constexpr uint32_t RANDOM_32BIT_MAX = 0xFFFFFFFFu;

bool is_number(const Variant &p_v) {
    return p_v.get_type() == Variant::INT || p_v.get_type() == Variant::FLOAT;
}

// The engine's comparison of two values (an int with a float by value); false where it has none.
bool holds(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, bool &r_valid) {
    Variant result;
    Variant::evaluate(p_op, p_a, p_b, result, r_valid);
    // The validity is tested first, so the result is not read when the two types have no such
    // comparison.
    return r_valid && result.booleanize();
}

// max and min: the first argument, replaced by each later one it is beaten by, so a tie or a NaN keeps the
// earlier argument with its type.
Variant best_of(const Variant **p_args, int p_count, Variant::Operator p_beaten_by) {
    // All arguments are checked before the first comparison, so one that is not a number is
    // reported wherever it stands.
    for (int i = 0; i < p_count; i++)
        ERR_FAIL_COND_V_MSG(!is_number(*p_args[i]), Variant(), "max, min: arguments must be numbers.");
    // Needs at least one argument, since the first is the starting value. Copying the Variant
    // keeps its type: the maximum of 2 and 2.5 is a float, that of 3 and 2.5 an int.
    Variant best = *p_args[0];
    bool valid = false;
    for (int i = 1; i < p_count; i++) {
        if (holds(p_beaten_by, best, *p_args[i], valid)) best = *p_args[i];
    }
    return best;
}

} // namespace

double UtilityFunctions::sin(double p_angle_rad) {
    return std::sin(p_angle_rad);
}
double UtilityFunctions::cos(double p_angle_rad) {
    return std::cos(p_angle_rad);
}
double UtilityFunctions::tan(double p_angle_rad) {
    return std::tan(p_angle_rad);
}
double UtilityFunctions::asin(double p_x) {
    return Math::asin(p_x);
}
double UtilityFunctions::acos(double p_x) {
    return Math::acos(p_x);
}
double UtilityFunctions::atan(double p_x) {
    return std::atan(p_x);
}
double UtilityFunctions::atan2(double p_y, double p_x) {
    return std::atan2(p_y, p_x);
}
double UtilityFunctions::sqrt(double p_x) {
    return std::sqrt(p_x);
}
// The result has the sign of p_x: fmod(-7, 3) is -1.
double UtilityFunctions::fmod(double p_x, double p_y) {
    return std::fmod(p_x, p_y);
}
double UtilityFunctions::fposmod(double p_x, double p_y) {
    return Math::fposmod(p_x, p_y);
}
int64_t UtilityFunctions::posmod(int64_t p_x, int64_t p_y) {
    return Math::posmod(p_x, p_y);
}
double UtilityFunctions::floorf(double p_x) {
    return std::floor(p_x);
}
// Rounds down, so -1.5 gives -2. The step to an integer goes through Variant because a plain cast
// is undefined for NaN and for values outside the int64 range; ceili(), roundi() and snappedi() do
// the same.
int64_t UtilityFunctions::floori(double p_x) {
    return int64_t(Variant(std::floor(p_x)));
}
double UtilityFunctions::ceilf(double p_x) {
    return std::ceil(p_x);
}
int64_t UtilityFunctions::ceili(double p_x) {
    return int64_t(Variant(std::ceil(p_x)));
}
double UtilityFunctions::roundf(double p_x) {
    return std::round(p_x);
}
// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t UtilityFunctions::roundi(double p_x) {
    return int64_t(Variant(std::round(p_x)));
}
double UtilityFunctions::absf(double p_x) {
    return Math::abs(p_x);
}
int64_t UtilityFunctions::absi(int64_t p_x) {
    // The negation is done in unsigned arithmetic, where it cannot overflow; the lowest int64 has
    // no positive counterpart and comes back unchanged.
    return p_x < 0 ? int64_t(0 - uint64_t(p_x)) : p_x;
}
double UtilityFunctions::signf(double p_x) {
    return Math::sign(p_x);
}
int64_t UtilityFunctions::signi(int64_t p_x) {
    return p_x > 0 ? 1 : (p_x < 0 ? -1 : 0);
}
double UtilityFunctions::pow(double p_base, double p_exp) {
    return std::pow(p_base, p_exp);
}
double UtilityFunctions::exp(double p_x) {
    return std::exp(p_x);
}
double UtilityFunctions::log(double p_x) {
    return std::log(p_x);
}
double UtilityFunctions::snappedf(double p_x, double p_step) {
    return Math::snapped(p_x, p_step);
}
// Snaps in double precision and turns only the result into an integer.
int64_t UtilityFunctions::snappedi(double p_x, int64_t p_step) {
    return int64_t(Variant(Math::snapped(p_x, double(p_step))));
}
double UtilityFunctions::lerpf(double p_from, double p_to, double p_weight) {
    return Math::lerp(p_from, p_to, p_weight);
}
double UtilityFunctions::inverse_lerp(double p_from, double p_to, double p_weight) {
    return Math::inverse_lerp(p_from, p_to, p_weight);
}
double UtilityFunctions::remap(double p_value, double p_istart, double p_istop, double p_ostart,
                               double p_ostop) {
    return Math::remap(p_value, p_istart, p_istop, p_ostart, p_ostop);
}
double UtilityFunctions::smoothstep(double p_from, double p_to, double p_x) {
    return Math::smoothstep(p_from, p_to, p_x);
}
double UtilityFunctions::move_toward(double p_from, double p_to, double p_delta) {
    return Math::move_toward(p_from, p_to, p_delta);
}
double UtilityFunctions::rotate_toward(double p_from, double p_to, double p_delta) {
    return Math::rotate_toward(p_from, p_to, p_delta);
}
double UtilityFunctions::angle_difference(double p_from, double p_to) {
    return Math::angle_difference(p_from, p_to);
}
double UtilityFunctions::lerp_angle(double p_from, double p_to, double p_weight) {
    return Math::lerp_angle(p_from, p_to, p_weight);
}
double UtilityFunctions::deg_to_rad(double p_deg) {
    return Math::deg_to_rad(p_deg);
}
double UtilityFunctions::rad_to_deg(double p_rad) {
    return Math::rad_to_deg(p_rad);
}
double UtilityFunctions::wrapf(double p_value, double p_min, double p_max) {
    return Math::wrapf(p_value, p_min, p_max);
}
int64_t UtilityFunctions::wrapi(int64_t p_value, int64_t p_min, int64_t p_max) {
    return Math::wrapi(p_value, p_min, p_max);
}
double UtilityFunctions::clampf(double p_value, double p_min, double p_max) {
    return Math::clamp(p_value, p_min, p_max);
}
int64_t UtilityFunctions::clampi(int64_t p_value, int64_t p_min, int64_t p_max) {
    return Math::clamp(p_value, p_min, p_max);
}
// A comparison with NaN is false, which selects p_b: minf(NaN, 1) is 1, but minf(1, NaN) is NaN.
// maxf() behaves alike.
double UtilityFunctions::minf(double p_a, double p_b) {
    return p_a < p_b ? p_a : p_b;
}
double UtilityFunctions::maxf(double p_a, double p_b) {
    return p_a > p_b ? p_a : p_b;
}
int64_t UtilityFunctions::mini(int64_t p_a, int64_t p_b) {
    return p_a < p_b ? p_a : p_b;
}
int64_t UtilityFunctions::maxi(int64_t p_a, int64_t p_b) {
    return p_a > p_b ? p_a : p_b;
}
bool UtilityFunctions::is_nan(double p_x) {
    return std::isnan(p_x);
}
bool UtilityFunctions::is_inf(double p_x) {
    return std::isinf(p_x);
}
bool UtilityFunctions::is_finite(double p_x) {
    return std::isfinite(p_x);
}
bool UtilityFunctions::is_equal_approx(double p_a, double p_b) {
    return Math::is_equal_approx(p_a, p_b);
}
bool UtilityFunctions::is_zero_approx(double p_x) {
    return Math::is_zero_approx(p_x);
}

// The result has the type of the argument: an int stays an int and a vector stays a vector of its
// kind.
Variant UtilityFunctions::abs(const Variant &p_x) {
    switch (p_x.get_type()) {
    case Variant::INT:
        return absi(int64_t(p_x));
    case Variant::FLOAT:
        return absf(double(p_x));
    case Variant::VECTOR2:
        return Vector2(p_x).abs();
    case Variant::VECTOR2I:
        return Vector2i(p_x).abs();
    default:
        ERR_FAIL_V_MSG(Variant(), "abs: argument must be a number or a vector.");
    }
}

// Of the vectors only Vector2 is accepted here; a Vector2i, which abs() takes, is reported.
Variant UtilityFunctions::sign(const Variant &p_x) {
    switch (p_x.get_type()) {
    case Variant::INT:
        return signi(int64_t(p_x));
    case Variant::FLOAT:
        return signf(double(p_x));
    case Variant::VECTOR2:
        return Vector2(p_x).sign();
    default:
        ERR_FAIL_V_MSG(Variant(), "sign: argument must be a number or a vector.");
    }
}

Variant UtilityFunctions::floor(const Variant &p_x) {
    switch (p_x.get_type()) {
    case Variant::INT:
        // An int is already whole and is returned as it is. Going through double would change
        // large ones, such as 2^53 + 1. ceil() and round() follow the same rule.
        return p_x;
    case Variant::FLOAT:
        return std::floor(double(p_x));
    case Variant::VECTOR2:
        return Vector2(p_x).floor();
    default:
        ERR_FAIL_V_MSG(Variant(), "floor: argument must be a number or a vector.");
    }
}

Variant UtilityFunctions::ceil(const Variant &p_x) {
    switch (p_x.get_type()) {
    case Variant::INT:
        return p_x;
    case Variant::FLOAT:
        return std::ceil(double(p_x));
    case Variant::VECTOR2:
        return Vector2(p_x).ceil();
    default:
        ERR_FAIL_V_MSG(Variant(), "ceil: argument must be a number or a vector.");
    }
}

Variant UtilityFunctions::round(const Variant &p_x) {
    switch (p_x.get_type()) {
    case Variant::INT:
        return p_x;
    case Variant::FLOAT:
        // Rounds halves away from zero, as roundi() does, but the result stays a float.
        return std::round(double(p_x));
    case Variant::VECTOR2:
        return Vector2(p_x).round();
    default:
        ERR_FAIL_V_MSG(Variant(), "round: argument must be a number or a vector.");
    }
}

Variant UtilityFunctions::lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight) {
    // An int and a float are two types here, unlike in clamp or max.
    ERR_FAIL_COND_V_MSG(p_from.get_type() != p_to.get_type(), Variant(),
                        "lerp: arguments must be of one type.");
    switch (p_from.get_type()) {
    case Variant::INT:
    case Variant::FLOAT:
        // Two ints are blended as doubles and give a float, so halfway between 0 and 1 is 0.5.
        return Math::lerp(double(p_from), double(p_to), double(p_weight));
    case Variant::VECTOR2:
        // The weight is read as a double and then narrowed to the precision of the components.
        return Vector2(p_from).lerp(Vector2(p_to), real_t(double(p_weight)));
    case Variant::COLOR:
        return Color(p_from).lerp(Color(p_to), float(double(p_weight)));
    default:
        ERR_FAIL_V_MSG(Variant(), "lerp: arguments must be numbers, vectors or colours.");
    }
}

// The value, replaced by the minimum when below it and then by the maximum when above that, so a minimum
// above the maximum gives the maximum.
Variant UtilityFunctions::clamp(const Variant &p_value, const Variant &p_min, const Variant &p_max) {
    // Works on a copy whose type can change: a bound that takes effect brings its own type along,
    // so 5 clamped to between 0 and 3.5 becomes the float 3.5.
    Variant value = p_value;
    bool valid = false;
    if (holds(Variant::OP_LESS, value, p_min, valid)) value = p_min;
    // Each comparison overwrites the flag, so it has to be checked before the next one runs.
    ERR_FAIL_COND_V_MSG(!valid, Variant(), "clamp: the value and the minimum do not compare.");
    if (holds(Variant::OP_GREATER, value, p_max, valid)) value = p_max;
    ERR_FAIL_COND_V_MSG(!valid, Variant(), "clamp: the value and the maximum do not compare.");
    return value;
}

Variant UtilityFunctions::snapped(const Variant &p_x, const Variant &p_step) {
    ERR_FAIL_COND_V_MSG(!is_number(p_x) || !is_number(p_step), Variant(),
                        "snapped: arguments must be numbers.");
    // The type of the step decides the type of the result: 7.6 snapped to the int 2 is the int 8,
    // while 7.3 snapped to 0.5 is the float 7.5.
    if (p_step.get_type() == Variant::INT) return snappedi(double(p_x), int64_t(p_step));
    return snappedf(double(p_x), double(p_step));
}

// The seed is the tick count of the steady clock, so the sequence differs from run to run. Queued
// rolls still come first afterwards.
void UtilityFunctions::randomize() {
    standin::global_random().seed(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
}
// Integer draws leave the queued rolls alone, here and in randi_range().
int64_t UtilityFunctions::randi() {
    standin::global_draws++;
    return int64_t(standin::global_random().rand());
}
// One draw of the generator over its largest value, divided in single precision: unlike the generator
// object's randf() it spends a single draw, and its values are floats (1.0 included).
double UtilityFunctions::randf() {
    standin::global_draws++;
    double roll;
    // A queued roll is rounded to single precision like a real draw, so 0.1 comes back as about
    // 0.1000000015.
    if (standin::take_roll(roll)) return double(float(roll));
    // A float keeps 24 significant bits, so the divisor rounds to 2^32. The topmost draws round to
    // the same value, and their quotient is exactly 1.0.
    return double(float(standin::global_random().rand()) / float(RANDOM_32BIT_MAX));
}
int64_t UtilityFunctions::randi_range(int64_t p_from, int64_t p_to) {
    standin::global_draws++;
    // The engine's utility hands the ends on as 32-bit ints: randi_range(0, 2^32 - 1) draws from 0 and -1.
    return standin::global_random().random(int64_t(int32_t(p_from)), int64_t(int32_t(p_to)));
}
double UtilityFunctions::randf_range(double p_from, double p_to) {
    standin::global_draws++;
    double roll;
    // A queued roll is a position between the ends: 0.25 over 10 to 20 gives 0.25 * 10 + 10 =
    // 12.5. It keeps double precision here, unlike in randf().
    if (standin::take_roll(roll)) return roll * (p_to - p_from) + p_from;
    return standin::global_random().random(p_from, p_to);
}
// Goes straight to the generator: it neither uses a queued roll nor raises the draw counter.
double UtilityFunctions::randfn(double p_mean, double p_deviation) {
    return standin::global_random().randfn(p_mean, p_deviation);
}
// Equal seeds give equal sequences. A negative seed is taken by its bits, so -1 becomes 2^64 - 1.
// The draw counter and the queued rolls are not reset.
void UtilityFunctions::seed(int64_t p_base) {
    standin::global_random().seed(uint64_t(p_base));
}

void UtilityFunctions::_print(const Variant **p_args, int p_count) {
    standin::log_print(joined(p_args, p_count));
}
// Markup in the text is not interpreted; it reaches the log as written.
void UtilityFunctions::_print_rich(const Variant **p_args, int p_count) {
    standin::log_print(joined(p_args, p_count));
}
// Writes to the same log as _print(); only _push_error() and _push_warning() use the separate
// error and warning calls.
void UtilityFunctions::_printerr(const Variant **p_args, int p_count) {
    standin::log_print(joined(p_args, p_count));
}
void UtilityFunctions::_push_error(const Variant **p_args, int p_count) {
    standin::log_error(joined(p_args, p_count));
}
void UtilityFunctions::_push_warning(const Variant **p_args, int p_count) {
    standin::log_warning(joined(p_args, p_count));
}
Variant UtilityFunctions::_max(const Variant **p_args, int p_count) {
    // The operator says when the current best loses: for the maximum when it is less than the next
    // argument, for the minimum when it is greater.
    return best_of(p_args, p_count, Variant::OP_LESS);
}
Variant UtilityFunctions::_min(const Variant **p_args, int p_count) {
    return best_of(p_args, p_count, Variant::OP_GREATER);
}
// Joins like joined() does, but keeps the String and so avoids the conversion to UTF-8.
String UtilityFunctions::_str(const Variant **p_args, int p_count) {
    String text;
    for (int i = 0; i < p_count; i++) text += String(*p_args[i]);
    return text;
}

String UtilityFunctions::type_string(int64_t p_type) {
    // The range has to be checked before the cast to the enum; VARIANT_MAX is the number of types
    // and not a type itself.
    ERR_FAIL_COND_V_MSG(p_type < 0 || p_type >= Variant::VARIANT_MAX, "<invalid type>",
                        "Invalid type argument to type_string(), use the TYPE_* constants.");
    return Variant::get_type_name(Variant::Type(p_type));
}
int64_t UtilityFunctions::type_of(const Variant &p_variant) {
    return p_variant.get_type();
}
int64_t UtilityFunctions::hash(const Variant &p_variant) {
    return p_variant.hash();
}
bool UtilityFunctions::is_same(const Variant &p_a, const Variant &p_b) {
    return p_a._identity_compare(p_b);
}
// Ids travel as signed integers in scripts, so the cast restores the unsigned value that the
// lookup expects.
bool UtilityFunctions::is_instance_id_valid(int64_t p_id) {
    return ObjectDB::get_instance(uint64_t(p_id)) != nullptr;
}
// The result is null when no living object has this id, so callers must test it before use.
Object *UtilityFunctions::instance_from_id(int64_t p_id) {
    return ObjectDB::get_instance(uint64_t(p_id));
}

} // namespace godot
