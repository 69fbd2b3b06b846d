/*
 * Offers the engine's global functions as static methods, so no instance is needed. Functions with
 * a fixed parameter list are declared directly. Those taking a variable number of arguments are
 * thin templates that hand their arguments to _over_args, which packs them as Variants and calls
 * the matching private function with a pointer array and a count. The random functions share one
 * generator, so a draw made anywhere shifts the sequence for every later caller.
 */
#pragma once

// The engine's global functions. The random functions draw from one process-wide generator that
// seed() makes repeatable; print and push_error go to the engine's output (kept by the stand-in).

#include <godot_cpp/variant/variant.hpp>

#include <cstdint>

namespace godot {

class Object;

class UtilityFunctions {
    // These share the parameter list that _over_args expects of its function pointer; only the
    // return type may differ, as it is deduced as R.
    static void _print(const Variant **p_args, int p_count);
    static void _print_rich(const Variant **p_args, int p_count);
    static void _printerr(const Variant **p_args, int p_count);
    static void _push_error(const Variant **p_args, int p_count);
    static void _push_warning(const Variant **p_args, int p_count);
    static String _str(const Variant **p_args, int p_count);
    static Variant _max(const Variant **p_args, int p_count);
    static Variant _min(const Variant **p_args, int p_count);

    // The arguments as the engine's calls of any number of arguments take them: an array of pointers.
    template <typename R, typename... Args>
    static R _over_args(R (*p_fn)(const Variant **, int), const Variant &p_first, const Args &...p_rest) {
        // Braced initialisation keeps the arguments in call order, and the separate first
        // parameter means the array is never empty. For str("a", 1, 2.5), Args holds two types, so
        // three Variants are made and the count passed is 3.
        const Variant args[sizeof...(Args) + 1] = {p_first, Variant(p_rest)...};
        const Variant *argptrs[sizeof...(Args) + 1];
        // The pointers refer to the local copies above, which end with this call. A called
        // function must not keep them, and a result has to be returned by value.
        for (size_t i = 0; i < sizeof...(Args) + 1; i++) argptrs[i] = &args[i];
        return p_fn(argptrs, int(sizeof...(Args) + 1));
    }

public:
    // Math.
    static double sin(double p_angle_rad);
    static double cos(double p_angle_rad);
    static double tan(double p_angle_rad);
    static double asin(double p_x);
    static double acos(double p_x);
    static double atan(double p_x);
    // The y part comes first: atan2(1, 0) is a quarter turn, about 1.5708.
    static double atan2(double p_y, double p_x);
    static double sqrt(double p_x);
    static double fmod(double p_x, double p_y);
    // Differs from fmod for negative input: for -1 and 3, fmod gives -1 and fposmod gives 2.
    static double fposmod(double p_x, double p_y);
    static int64_t posmod(int64_t p_x, int64_t p_y);
    static double floorf(double p_x);
    static int64_t floori(double p_x);
    static double ceilf(double p_x);
    static int64_t ceili(double p_x);
    static double roundf(double p_x);
    static int64_t roundi(double p_x);
    static double absf(double p_x);
    static int64_t absi(int64_t p_x);
    static double signf(double p_x);
    static int64_t signi(int64_t p_x);
    static double pow(double p_base, double p_exp);
    static double exp(double p_x);
    static double log(double p_x);
    static double snappedf(double p_x, double p_step);
    static int64_t snappedi(double p_x, int64_t p_step);
    static double lerpf(double p_from, double p_to, double p_weight);
    static double inverse_lerp(double p_from, double p_to, double p_weight);
    // Maps one range linearly onto another: remap(5, 0, 10, 0, 100) is 50.
    static double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop);
    static double smoothstep(double p_from, double p_to, double p_x);
    static double move_toward(double p_from, double p_to, double p_delta);
    static double rotate_toward(double p_from, double p_to, double p_delta);
    static double angle_difference(double p_from, double p_to);
    static double lerp_angle(double p_from, double p_to, double p_weight);
    static double deg_to_rad(double p_deg);
    static double rad_to_deg(double p_rad);
    static double wrapf(double p_value, double p_min, double p_max);
    // The upper bound is excluded: wrapi(5, 0, 5) is 0, while clampi(5, 0, 5) stays 5.
    static int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max);
    static double clampf(double p_value, double p_min, double p_max);
    static int64_t clampi(int64_t p_value, int64_t p_min, int64_t p_max);
    static double minf(double p_a, double p_b);
    static double maxf(double p_a, double p_b);
    static int64_t mini(int64_t p_a, int64_t p_b);
    static int64_t maxi(int64_t p_a, int64_t p_b);
    static bool is_nan(double p_x);
    static bool is_inf(double p_x);
    static bool is_finite(double p_x);
    static bool is_equal_approx(double p_a, double p_b);
    static bool is_zero_approx(double p_x);
    // Variant forms: ints stay ints, floats stay floats, Vector2 works per component. As in the engine,
    // clamp, max and min answer with one of their arguments, keeping its type, snapped answers in the type of
    // its step, and lerp works only between two values of one type (nil otherwise).
    static Variant abs(const Variant &p_x);
    static Variant sign(const Variant &p_x);
    static Variant floor(const Variant &p_x);
    static Variant ceil(const Variant &p_x);
    static Variant round(const Variant &p_x);
    static Variant lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight);
    static Variant clamp(const Variant &p_value, const Variant &p_min, const Variant &p_max);
    static Variant snapped(const Variant &p_x, const Variant &p_step);
    template <typename... Args>
    static Variant max(const Variant &p_a, const Variant &p_b, const Args &...p_rest) {
        // Two fixed parameters make a call with fewer than two values fail to compile. p_b joins
        // the rest here, so max(3, 7, 5) reaches _max as 3, 7, 5 with a count of 3.
        return _over_args(&UtilityFunctions::_max, p_a, p_b, p_rest...);
    }
    template <typename... Args>
    static Variant min(const Variant &p_a, const Variant &p_b, const Args &...p_rest) {
        return _over_args(&UtilityFunctions::_min, p_a, p_b, p_rest...);
    }

    // Random numbers from the global generator.
    static void randomize();
    static int64_t randi();
    static double randf();
    // Both ends can be drawn: randi_range(1, 6) covers a die.
    static int64_t randi_range(int64_t p_from, int64_t p_to);
    static double randf_range(double p_from, double p_to);
    static double randfn(double p_mean, double p_deviation);
    static void seed(int64_t p_base);

    // Output and errors.
    template <typename... Args>
    static void print(const Variant &p_arg, const Args &...p_args) {
        // At least one argument is required, and each may be of a different type as long as
        // Variant has a constructor for it.
        _over_args(&UtilityFunctions::_print, p_arg, p_args...);
    }
    template <typename... Args>
    static void print_rich(const Variant &p_arg, const Args &...p_args) {
        _over_args(&UtilityFunctions::_print_rich, p_arg, p_args...);
    }
    template <typename... Args>
    static void printerr(const Variant &p_arg, const Args &...p_args) {
        _over_args(&UtilityFunctions::_printerr, p_arg, p_args...);
    }
    template <typename... Args>
    static void push_error(const Variant &p_arg, const Args &...p_args) {
        _over_args(&UtilityFunctions::_push_error, p_arg, p_args...);
    }
    template <typename... Args>
    static void push_warning(const Variant &p_arg, const Args &...p_args) {
        _over_args(&UtilityFunctions::_push_warning, p_arg, p_args...);
    }
    template <typename... Args>
    static String str(const Variant &p_arg, const Args &...p_args) {
        // Unlike the output functions, this one hands its text back to the caller, R being String
        // here.
        return _over_args(&UtilityFunctions::_str, p_arg, p_args...);
    }

    // Values and objects.
    static String type_string(int64_t p_type);
    // The answer is a Variant::Type number, the kind type_string takes: an int gives 2,
    // Variant::INT.
    static int64_t type_of(const Variant &p_variant);
    static int64_t hash(const Variant &p_variant);
    // A packed array passed directly is wrapped in a new Variant for each parameter, and each such
    // Variant counts as a separate reference. To compare identity, keep the array in a Variant and
    // pass copies of that.
    static bool is_same(const Variant &p_a, const Variant &p_b);
    // Ids are unsigned where a Variant stores them but signed here, so an id with its top bit set
    // shows up negative. A sign test therefore says nothing about validity.
    static bool is_instance_id_valid(int64_t p_id);
    // The plain pointer takes no reference, so it does not keep a reference-counted object alive.
    static Object *instance_from_id(int64_t p_id);
};

} // namespace godot
