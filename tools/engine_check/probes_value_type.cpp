// The value types' own arithmetic, which the library runs inline from the bindings' copy of the engine's
// code: Vector2 and Vector2i, Transform2D, Color and Rect2, over ordinary values and hostile ones (zero
// vectors, signed zeros, subnormals, huge components whose squares overflow, infinities, NaN, negative sizes,
// singular transforms, normals that are not normalised).
//
// A script hands these calls doubles; each real_t parameter receives the double rounded to float, so the C++
// side converts every scalar argument with float(...) as the binding does. Calls that go through sin, cos,
// atan2 or acos are probed apart from the rest (WebAssembly's libm may round them differently).

#include "probe_table.hpp"
#include "value_code.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rect2i.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace engine_check {

using namespace godot;

namespace {

// Component values for vectors, colours, rects and transforms, which hold floats. The scalar lists
// use double infinities and NaNs instead, because a script's scalar is a double until the C++ side
// narrows it.
const float INF = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// The first list is taken by value, so the result can be built in it without touching the
// caller's. Order is kept, with p_a's entries first, and duplicates stay.
std::vector<Variant> joined(std::vector<Variant> p_a, const std::vector<Variant> &p_b) {
    p_a.insert(p_a.end(), p_b.begin(), p_b.end());
    return p_a;
}

Variant vec(float p_x, float p_y) {
    return Variant(Vector2(p_x, p_y));
}

// Finite and non-zero throughout, so where these meet an odd second argument, as in the
// unnormalised probes, that argument is the only unusual input.
std::vector<Variant> plain_vectors() {
    return {vec(3, 4),  vec(-2.5f, 0.75f), vec(0.1f, -0.2f),           vec(1, 0),
            vec(0, -1), vec(0.6f, 0.8f),   vec(100.125f, -12345.678f), vec(-7, -7)};
}

// Zero of both signs, a subnormal, components whose squares underflow or overflow, infinities and NaN.
std::vector<Variant> hostile_vectors() {
    // 1e-30 squared is 1e-60, which becomes zero in float, while 1e-20 squared is 1e-40, which
    // survives as a subnormal. At the other end, 1e20 and 3e38 are finite, but their squares pass
    // float's maximum of about 3.4e38 and become infinite.
    return {vec(0, 0),      vec(-0.0f, -0.0f),    vec(-0.0f, 0),     vec(1e-45f, 0),
            vec(1e-30f, 0), vec(1e-20f, -1e-20f), vec(3e38f, 3e38f), vec(1e20f, -1e20f),
            vec(INF, 0),    vec(-INF, INF),       vec(NaN, 1),       vec(1, NaN),
            vec(NaN, NaN)};
}

std::vector<Variant> all_vectors() {
    return joined(plain_vectors(), hostile_vectors());
}

// A shorter list for calls of three arguments, so that their cross products stay small.
std::vector<Variant> some_vectors() {
    // Eight vectors instead of the 21 in all_vectors: two such lists and the ten weights make 8 *
    // 8 * 10 = 640 inputs, where the full list would make 4410.
    return {vec(3, 4),     vec(-2.5f, 0.75f), vec(0.1f, -0.2f), vec(0, 0),
            vec(-0.0f, 0), vec(3e38f, 3e38f), vec(INF, 0),      vec(NaN, 1)};
}

std::vector<Variant> all_floats() {
    // The hostile values come first. add_color_probes picks components by position in this list,
    // so a change to its order or length changes which values meet there.
    return joined(hostile_floats(), plain_floats());
}

// Weights and amounts: the ends, outside them, and what is not finite.
std::vector<Variant> weights() {
    // 0.4, 0.6 and 1e-7 have no exact float, so a call that worked with the double instead of the
    // narrowed value could give a different result.
    return {0.0, 1.0, 0.5, 0.4, 0.6, -0.25, 1.5, 1e-7, std::numeric_limits<double>::infinity(), std::nan("")};
}

// Angles: the ordinary ones, the quarter turns (whose sine and cosine are not exact), and the hostile ones.
std::vector<Variant> angles() {
    // Math::PI / 2 narrowed to float lands slightly above the true quarter turn, so its cosine is
    // about -4.4e-8 and not zero. Both sides have to reproduce that small value.
    return joined(hostile_floats(), {0.5, -0.5, 1.0, 2.75, -3.25, 0.1, Math::PI / 2, Math::PI, -Math::PI,
                                     Math::TAU, 1e6, 100.125});
}

// Values either side of the half and of float's integer limit, for floor, ceil and round; and halves of the
// replication grid (1/128) and 2^23 + 1, whose snapping shows whether it is computed in float or double.
std::vector<Variant> rounding_vectors() {
    // 0.49999997 is the largest float below one half: adding 0.5 to it in float gives exactly 1,
    // so a rounding written as floor(x + 0.5) would answer 1 instead of 0. 8388607.5 is the last
    // float below 2^23, above which floats have no fraction. 1.00390625 is 128.5 / 128 and
    // 0.01171875 is 1.5 / 128, each halfway between two steps of the grid.
    return {vec(0.5f, -0.5f),
            vec(1.5f, -1.5f),
            vec(2.5f, -2.5f),
            vec(0.49999997f, -0.49999997f),
            vec(-0.4f, 0.4f),
            vec(8388607.5f, -8388607.5f),
            vec(1e-45f, -1e-45f),
            vec(1.00390625f, -1.00390625f),
            vec(0.01171875f, -0.01171875f),
            vec(8388609, -8388609)};
}

// Unit normals (exact and within the tolerance), for slide, reflect and bounce.
std::vector<Variant> unit_normals() {
    // The normalisation test looks at the squared length: 1.0004 gives about 1.0008, which still
    // passes, while the 1.01 in bad_normals gives about 1.0201 and does not.
    return {vec(1, 0),       vec(0, -1),   vec(0.6f, 0.8f), vec(0.70710677f, 0.70710677f),
            vec(1.0004f, 0), vec(-0.0f, 1)};
}

// Normals the debug build rejects (they are not normalised): it reports and answers the zero vector.
std::vector<Variant> bad_normals() {
    // A NaN normal belongs here because its squared length is NaN, which compares equal to nothing
    // and so fails the test for length one.
    return {vec(2, 0), vec(0, 0), vec(0.5f, 0.5f), vec(NaN, 0), vec(INF, 0), vec(1.01f, 0)};
}

// An argument's float32 components (a float as it rounds to the real_t parameter).
std::vector<float> components(const Variant &p_value) {
    // has_nan and has_inf read arguments through this function, so it decides what
    // without_meeting_nans can see.
    switch (p_value.get_type()) {
    case Variant::FLOAT:
        // A finite double beyond float's range, such as 1e300, comes out as an infinity and is
        // treated as one, since that is what the call receives.
        return {float(p_value)};
    case Variant::VECTOR2: {
        const Vector2 v = p_value;
        return {v.x, v.y};
    }
    case Variant::TRANSFORM2D: {
        const Transform2D t = p_value;
        // The two axes, then the origin, so an infinity or NaN that sits only in the origin is
        // counted as well.
        return {t.columns[0].x, t.columns[0].y, t.columns[1].x,
                t.columns[1].y, t.columns[2].x, t.columns[2].y};
    }
    case Variant::COLOR: {
        const Color c = p_value;
        return {c.r, c.g, c.b, c.a};
    }
    default:
        // A type not handled above yields no components, so neither NaN nor infinity is found in
        // it and it is never a reason to drop an input. Rect2 is one of these: a filtered probe
        // that took rects would need a case for it.
        return {};
    }
}

// One NaN component is enough, so vec(NaN, 1) counts. An empty component list gives false.
bool has_nan(const Variant &p_value) {
    const std::vector<float> values = components(p_value);
    return std::any_of(values.begin(), values.end(), [](float v) { return std::isnan(v); });
}

bool has_inf(const Variant &p_value) {
    const std::vector<float> values = components(p_value);
    return std::any_of(values.begin(), values.end(), [](float v) { return std::isinf(v); });
}

// Where a NaN that the arithmetic makes (inf - inf, inf / inf, sin(inf)) meets a NaN argument, which of the
// two comes out, and with it the sign bit, is the compiler's choice of operand order, and the engine's
// compiler and this one choose differently; the value is a NaN either way. So the probes where that happens
// leave out the inputs that hold a NaN in one argument and an infinity in another.
std::vector<Args> without_meeting_nans(std::vector<Args> p_inputs) {
    // An input is dropped only when the NaN and the infinity sit in different arguments; both
    // loops run over all positions, so either order is found. For lerp, (vec(NaN, 1), vec(INF, 0),
    // 0.5) goes, and (vec(NaN, 1), vec(3, 4), 0.5) stays. A single argument holding both, such as
    // vec(NaN, INF), is not dropped on its own account.
    const auto meet = [](const Args &p_args) {
        for (size_t i = 0; i < p_args.size(); i++) {
            for (size_t j = 0; j < p_args.size(); j++) {
                if (i != j && has_nan(p_args[i]) && has_inf(p_args[j])) return true;
            }
        }
        return false;
    };
    // remove_if moves the kept inputs to the front in their old order and erase cuts off the tail,
    // so the remaining inputs still run in the order cross gave them.
    p_inputs.erase(std::remove_if(p_inputs.begin(), p_inputs.end(), meet), p_inputs.end());
    return p_inputs;
}

// Turns an input into text that serves as a set key in each_trig. Comparing text lets an argument
// that holds a NaN match its twin, which comparing the floats with == could not do; the apart list
// of from_rotation_scale contains such a scale, vec(NaN, 1).
std::string args_code(const Args &p_args) {
    std::string out;
    for (const Variant &arg : p_args) out += encode(arg) + " ";
    return out;
}

// A call through sin, cos, atan2 or acos. The inputs where WebAssembly's libm (musl) rounds one unit in the
// last place away from glibc's, as found against the engine, go to a probe of their own, NAME.libm, which
// alone carries the allowance; every other input must agree exactly.
void each_trig(Table &r_table, const std::string &p_name, const std::vector<Args> &p_inputs,
               const std::vector<Args> &p_libm_apart, const std::string &p_gd_expr,
               const std::function<Variant(const Args &)> &p_run) {
    std::set<std::string> apart;
    for (const Args &args : p_libm_apart) apart.insert(args_code(args));
    std::vector<Args> exact;
    // Inputs are matched whole: every argument has to encode alike for an input to leave the exact
    // probe. An entry of p_libm_apart that has no match in p_inputs removes nothing here.
    for (const Args &args : p_inputs) {
        if (!apart.count(args_code(args))) exact.push_back(args);
    }
    r_table.each(p_name, exact, p_gd_expr, p_run);
    // With no inputs set apart there is no .libm probe and no allowance, so the whole list is held
    // to exact agreement.
    if (p_libm_apart.empty()) return;
    // Runs the apart list itself and not its overlap with p_inputs, so an entry found only in
    // p_libm_apart is still probed.
    r_table.each(p_name + ".libm", p_libm_apart, p_gd_expr, p_run);
    // The allowance is tied to the probe by name, so this string has to be the same as the one
    // registered just above.
    r_table.expect(
        p_name + ".libm", Allowance::LibmUlp,
        "musl's sin, cos, atan2 or acos rounds these one unit in the last place away from glibc's");
}

using VectorFn = Variant (*)(const Vector2 &);
using VectorPairFn = Variant (*)(const Vector2 &, const Vector2 &);
using VectorScalarFn = Variant (*)(const Vector2 &, float);

// One row of a probe list: the probe's name, the script expression over a, and the C++ call that
// must give the same value. run is a plain function pointer, so a row's lambda cannot capture
// anything. The two strings are borrowed pointers and have to outlive the row.
struct VectorCall {
    const char *name;
    const char *gd;
    VectorFn run;
};

// As VectorCall, with the second vector reaching the script expression as b.
struct VectorPairCall {
    const char *name;
    const char *gd;
    VectorPairFn run;
};

// The vector is a and the scalar is b whatever their order in the expression, so a scalar on the
// left is written b * a. run receives the scalar already narrowed to float.
struct VectorScalarCall {
    const char *name;
    const char *gd;
    VectorScalarFn run;
};

void each_vector(Table &r_table, const VectorCall &p_call, const std::vector<Variant> &p_vectors) {
    // The lambda copies the function pointer out of the row and does not hold the row itself, so
    // it stays valid after a temporary row is gone.
    r_table.each(p_call.name, cross({p_vectors}), p_call.gd,
                 [run = p_call.run](const Args &t) { return run(Vector2(t[0])); });
}

void each_vector_pair(Table &r_table, const VectorPairCall &p_call, const std::vector<Variant> &p_a,
                      const std::vector<Variant> &p_b) {
    // Every vector of p_a meets every one of p_b: two full lists give 21 * 21 = 441 inputs, with
    // each pair tried in both orders. The pointer is copied for the same reason as in each_vector,
    // and add_vector2_probes does pass a temporary row here.
    r_table.each(p_call.name, cross({p_a, p_b}), p_call.gd,
                 [run = p_call.run](const Args &t) { return run(Vector2(t[0]), Vector2(t[1])); });
}

void each_vector_scalar(Table &r_table, const VectorScalarCall &p_call, const std::vector<Variant> &p_vectors,
                        const std::vector<Variant> &p_scalars) {
    // float(t[1]) is the one narrowing step for these calls; the script side is still given the
    // double.
    r_table.each(p_call.name, cross({p_vectors, p_scalars}), p_call.gd,
                 [run = p_call.run](const Args &t) { return run(Vector2(t[0]), float(t[1])); });
}

void add_vector2_probes(Table &r_table) {
    // The script text and the lambda of a row are two spellings of one operation and have to be
    // changed together, because nothing but the comparison of their results links them.
    static const VectorCall unary[] = {
        {"vector2.length", "a.length()", [](const Vector2 &v) { return Variant(v.length()); }},
        {"vector2.length_squared", "a.length_squared()",
         [](const Vector2 &v) { return Variant(v.length_squared()); }},
        {"vector2.normalized", "a.normalized()", [](const Vector2 &v) { return Variant(v.normalized()); }},
        {"vector2.is_normalized", "a.is_normalized()",
         [](const Vector2 &v) { return Variant(v.is_normalized()); }},
        {"vector2.orthogonal", "a.orthogonal()", [](const Vector2 &v) { return Variant(v.orthogonal()); }},
        {"vector2.abs", "a.abs()", [](const Vector2 &v) { return Variant(v.abs()); }},
        {"vector2.sign", "a.sign()", [](const Vector2 &v) { return Variant(v.sign()); }},
        {"vector2.negate", "-a", [](const Vector2 &v) { return Variant(-v); }},
        {"vector2.is_zero_approx", "a.is_zero_approx()",
         [](const Vector2 &v) { return Variant(v.is_zero_approx()); }},
        {"vector2.is_finite", "a.is_finite()", [](const Vector2 &v) { return Variant(v.is_finite()); }},
    };
    for (const VectorCall &call : unary) each_vector(r_table, call, all_vectors());

    // Kept apart from the unary calls because these also take the values around one half and
    // around float's integer limit, which makes 21 + 10 = 31 inputs each.
    static const VectorCall rounding[] = {
        {"vector2.floor", "a.floor()", [](const Vector2 &v) { return Variant(v.floor()); }},
        {"vector2.ceil", "a.ceil()", [](const Vector2 &v) { return Variant(v.ceil()); }},
        {"vector2.round", "a.round()", [](const Vector2 &v) { return Variant(v.round()); }},
    };
    for (const VectorCall &call : rounding)
        each_vector(r_table, call, joined(all_vectors(), rounding_vectors()));

    static const VectorPairCall binary[] = {
        {"vector2.dot", "a.dot(b)", [](const Vector2 &a, const Vector2 &b) { return Variant(a.dot(b)); }},
        {"vector2.cross", "a.cross(b)",
         [](const Vector2 &a, const Vector2 &b) { return Variant(a.cross(b)); }},
        {"vector2.distance_to", "a.distance_to(b)",
         [](const Vector2 &a, const Vector2 &b) { return Variant(a.distance_to(b)); }},
        {"vector2.distance_squared_to", "a.distance_squared_to(b)",
         [](const Vector2 &a, const Vector2 &b) { return Variant(a.distance_squared_to(b)); }},
        {"vector2.project", "a.project(b)",
         [](const Vector2 &a, const Vector2 &b) { return Variant(a.project(b)); }},
        {"vector2.is_equal_approx", "a.is_equal_approx(b)",
         [](const Vector2 &a, const Vector2 &b) { return Variant(a.is_equal_approx(b)); }},
        {"vector2.add", "a + b", [](const Vector2 &a, const Vector2 &b) { return Variant(a + b); }},
        {"vector2.subtract", "a - b", [](const Vector2 &a, const Vector2 &b) { return Variant(a - b); }},
        {"vector2.multiply", "a * b", [](const Vector2 &a, const Vector2 &b) { return Variant(a * b); }},
        {"vector2.divide", "a / b", [](const Vector2 &a, const Vector2 &b) { return Variant(a / b); }},
        {"vector2.compare", "[a == b, a != b, a < b, a > b]",
         [](const Vector2 &a, const Vector2 &b) {
             // Several results travel as one array. They have to be pushed in the order in which
             // the script expression lists them, here and in the other array probes.
             Array out;
             out.push_back(a == b);
             out.push_back(a != b);
             // Vectors are ordered by x first, and y decides only when the x components are equal.
             out.push_back(a < b);
             out.push_back(a > b);
             return Variant(out);
         }},
    };
    for (const VectorPairCall &call : binary) each_vector_pair(r_table, call, all_vectors(), all_vectors());

    // v * s and s * v are separate operators in the bindings, so each has its own row even though
    // the product is the same.
    static const VectorScalarCall scalar[] = {
        {"vector2.multiply_scalar", "a * b", [](const Vector2 &v, float s) { return Variant(v * s); }},
        {"vector2.scalar_multiply", "b * a", [](const Vector2 &v, float s) { return Variant(s * v); }},
        {"vector2.divide_scalar", "a / b", [](const Vector2 &v, float s) { return Variant(v / s); }},
        {"vector2.limit_length", "a.limit_length(b)",
         [](const Vector2 &v, float s) { return Variant(v.limit_length(s)); }},
    };
    for (const VectorScalarCall &call : scalar)
        each_vector_scalar(r_table, call, all_vectors(), all_floats());

    // An int scalar converts to float once, not through a double: 2^60 + 2^36 + 1 shows the difference.
    const std::vector<Variant> ints = {int64_t(0),
                                       int64_t(3),
                                       int64_t(-2),
                                       int64_t(16777217),
                                       int64_t(1152921573326323713),
                                       int64_t(-9223372036854775807 - 1)};
    // Floats near 2^60 are 2^37 apart, so 2^60 + 2^36 + 1 lies just above a halfway point and
    // converts directly to 2^60 + 2^37. Through a double the final 1 is lost first, the rest is an
    // exact tie, and it rounds to the even neighbour, 2^60.
    r_table.each("vector2.multiply_int", cross({all_vectors(), ints}), "[a * b, b * a, a / b]",
                 [](const Args &t) {
                     const Vector2 v = t[0];
                     const int64_t s = t[1];
                     Array out;
                     // Member operators take a real_t, so the conversion from int64_t is written
                     // out and happens in one step.
                     out.push_back(v * real_t(s));
                     // The scalar stays an int64_t here, so the operator for an integer on the
                     // left does its own conversion.
                     out.push_back(s * v);
                     out.push_back(v / real_t(s));
                     return Variant(out);
                 });
    const std::vector<Variant> ints32 = {int64_t(0),        int64_t(3),          int64_t(-2),
                                         int64_t(16777217), int64_t(2147483647), int64_t(-2147483648)};
    // The values run to both ends of int32_t and not past them, so the cast changes none. 16777217
    // and 2147483647 have no exact float and round to 16777216 and 2147483648.
    r_table.each("vector2.int32_multiply", cross({all_vectors(), ints32}), "b * a",
                 [](const Args &t) { return Variant(int32_t(int64_t(t[1])) * Vector2(t[0])); });
    // The argument is passed on as a double and not narrowed first, unlike in the other scalar
    // probes, so that the operator taking a double on the left is the one that runs.
    r_table.each("vector2.double_multiply", cross({all_vectors(), all_floats()}), "b * a",
                 [](const Args &t) { return Variant(double(t[1]) * Vector2(t[0])); });
    // The assigning forms are the bindings' own members: they must compute what the plain operators do.
    r_table.each("vector2.compound", cross({all_vectors(), all_vectors()}), "[a + b, a - b, a * b, a / b]",
                 [](const Args &t) {
                     const Vector2 a = t[0], b = t[1];
                     // Each assigning operator gets its own copy of a, since it overwrites its
                     // left side; sharing one copy would feed the sum into the subtraction.
                     Vector2 sum = a, difference = a, product = a, quotient = a;
                     sum += b;
                     difference -= b;
                     product *= b;
                     quotient /= b;
                     Array out;
                     out.push_back(sum);
                     out.push_back(difference);
                     out.push_back(product);
                     out.push_back(quotient);
                     return Variant(out);
                 });
    r_table.each("vector2.compound_scalar", cross({all_vectors(), all_floats()}), "[a * b, a / b]",
                 [](const Args &t) {
                     const Vector2 v = t[0];
                     const float s = t[1];
                     // Two copies again, so that the division starts from v and not from the
                     // product.
                     Vector2 product = v, quotient = v;
                     product *= s;
                     quotient /= s;
                     Array out;
                     out.push_back(product);
                     out.push_back(quotient);
                     return Variant(out);
                 });

    // Lerp subtracts its ends, so two infinite x components make a NaN of their own. From vec(INF,
    // 0) to vec(INF, 0) the input is kept at weight 0.5 but dropped when the weight is NaN,
    // because then two NaNs would meet.
    r_table.each("vector2.lerp", without_meeting_nans(cross({some_vectors(), some_vectors(), weights()})),
                 "a.lerp(b, c)",
                 [](const Args &t) { return Variant(Vector2(t[0]).lerp(Vector2(t[1]), float(t[2]))); });
    // From (0, 0) towards (3, 4) the distance is 5: a delta of 1 gives (0.6, 0.8), 2.5 gives (1.5,
    // 2), -1 moves away to (-0.6, -0.8), and 1e30 is more than the distance, so the result is the
    // target itself.
    const std::vector<Variant> deltas = {
        0.0, 1.0, 2.5, -1.0, 1e-7, 1e30, std::numeric_limits<double>::infinity(), std::nan("")};
    r_table.each("vector2.move_toward", without_meeting_nans(cross({some_vectors(), some_vectors(), deltas})),
                 "a.move_toward(b, c)", [](const Args &t) {
                     return Variant(Vector2(t[0]).move_toward(Vector2(t[1]), float(t[2])));
                 });
    // The list serves as both minimum and maximum, so among its 25 pairs are some whose minimum
    // lies above the maximum, such as (1, 1) with (-1, -1). There the result depends on which
    // bound is tested first.
    const std::vector<Variant> bounds = {vec(0, 0), vec(-1, -1), vec(1, 1), vec(-INF, 2), vec(NaN, NaN)};
    r_table.each("vector2.clamp", cross({all_vectors(), bounds, bounds}), "a.clamp(b, c)",
                 [](const Args &t) { return Variant(Vector2(t[0]).clamp(Vector2(t[1]), Vector2(t[2]))); });
    // A step of zero leaves its component as it is, so no division by zero takes place. 0.0078125
    // is the 1/128 grid step, on which 0.01171875 is 1.5 steps and snaps up to 0.015625, while
    // -0.01171875 snaps up to -0.0078125.
    const std::vector<Variant> steps = {vec(0.5f, 0.5f), vec(0, 0),      vec(-2, 3),
                                        vec(0.1f, 0.1f), vec(1e-30f, 7), vec(NaN, INF),
                                        vec(3e38f, 1),   vec(1, 1),      vec(0.0078125f, 0.0078125f)};
    // Snapping 8388609 to a step of 1 adds one half before taking the floor. In float, 8388609.5
    // does not exist and rounds to 8388610; in double the sum is exact and the floor is 8388609.
    r_table.each("vector2.snapped", cross({joined(all_vectors(), rounding_vectors()), steps}), "a.snapped(b)",
                 [](const Args &t) { return Variant(Vector2(t[0]).snapped(Vector2(t[1]))); });

    // For these calls b is the normal and has to have length one, which is why they do not take
    // the full list as their second argument.
    static const VectorPairCall against_normal[] = {
        {"vector2.slide", "a.slide(b)",
         [](const Vector2 &a, const Vector2 &b) { return Variant(a.slide(b)); }},
        {"vector2.reflect", "a.reflect(b)",
         [](const Vector2 &a, const Vector2 &b) { return Variant(a.reflect(b)); }},
        {"vector2.bounce", "a.bounce(b)",
         [](const Vector2 &a, const Vector2 &b) { return Variant(a.bounce(b)); }},
    };
    for (const VectorPairCall &call : against_normal) {
        each_vector_pair(r_table, call, all_vectors(), unit_normals());
        // The row stores only a pointer to the name's characters, so this string has to stay alive
        // until each_vector_pair returns. A temporary string inside the braces would also serve
        // only for that one statement, and expect needs the name again.
        const std::string unnormalised = std::string(call.name) + ".unnormalised";
        each_vector_pair(r_table, {unnormalised.c_str(), call.gd, call.run}, plain_vectors(), bad_normals());
        // The suffix gives the rejected normals a probe of their own, so the allowance does not
        // reach the unit normals, whose results still have to agree exactly.
        r_table.expect(unnormalised, Allowance::DebugOnlyCheck,
                       "a normal that is not normalised: the debug build reports it and answers the zero "
                       "vector, the release build computes with it");
    }
}

// A real_t result of these travels as the x of a Vector2, so that the allowance counts float32 steps (as a
// float it would count float64 steps, and one float32 step is 2^29 of them).
void add_vector2_trig_probes(Table &r_table) {
    // An empty list in the fourth argument claims that both libms agree on every input given; in
    // this group only angle_to_point sets inputs apart.
    each_trig(r_table, "vector2.from_angle", cross({angles()}), {}, "Vector2.from_angle(a)",
              [](const Args &t) { return Variant(Vector2::from_angle(float(t[0]))); });
    // The y of 0 is a filler that both sides write, so only x carries information.
    each_trig(r_table, "vector2.angle", cross({all_vectors()}), {}, "Vector2(a.angle(), 0)",
              [](const Args &t) { return Variant(Vector2(Vector2(t[0]).angle(), 0)); });
    each_trig(r_table, "vector2.angle_to", cross({all_vectors(), all_vectors()}), {},
              "Vector2(a.angle_to(b), 0)",
              [](const Args &t) { return Variant(Vector2(Vector2(t[0]).angle_to(Vector2(t[1])), 0)); });
    // atan2 of (-1, a subnormal or tiny x): glibc answers the float below -pi/2, musl the one nearer.
    each_trig(
        r_table, "vector2.angle_to_point", cross({all_vectors(), all_vectors()}),
        {{vec(1e-45f, 0), vec(0, -1)}, {vec(1e-30f, 0), vec(0, -1)}, {vec(1e-20f, -1e-20f), vec(0, -1)}},
        "Vector2(a.angle_to_point(b), 0)",
        [](const Args &t) { return Variant(Vector2(Vector2(t[0]).angle_to_point(Vector2(t[1])), 0)); });
    each_trig(r_table, "vector2.rotated", cross({all_vectors(), angles()}), {}, "a.rotated(b)",
              [](const Args &t) { return Variant(Vector2(t[0]).rotated(float(t[1]))); });
}

// The library does not use Vector2i or Rect2i; the stand-in's own members are probed with in-range integers
// only (an int32 overflow is undefined behaviour in C++, the engine wraps).
Variant ivec(int32_t p_x, int32_t p_y) {
    return Variant(Vector2i(p_x, p_y));
}

void add_vector2i_probes(Table &r_table) {
    // Float to int truncates toward zero; the engine's conversion saturates, a NaN giving 0, as the
    // stand-in's does.
    const std::vector<Variant> to_convert =
        joined(all_vectors(), {vec(2.7f, -2.7f), vec(-0.999f, 0.999f), vec(2147483520.0f, -2147483648.0f),
                               vec(2147483648.0f, -2147483904.0f), vec(-3e38f, INF), vec(-INF, NaN)});
    // 2147483520 is the largest float that fits in an int32. The next one, 2147483648, saturates
    // to 2147483647, and -2147483904, the first float below the minimum, saturates to -2147483648.
    r_table.each("vector2i.from_vector2", cross({to_convert}), "Vector2i(a)",
                 [](const Args &t) { return Variant(Vector2i(Vector2(t[0]))); });

    // The smallest value is -2147483647, one above the int32 minimum, because abs and negation of
    // the minimum itself would overflow. 46341 squared is 2147488281, just past the int32 maximum,
    // so the squared length comes out right only when it is computed in 64 bits.
    const std::vector<Variant> ints = {ivec(0, 0),
                                       ivec(3, -4),
                                       ivec(-7, 7),
                                       ivec(16777217, -16777219),
                                       ivec(2147483647, -2147483647),
                                       ivec(46341, -46341)};
    // Integers past 2^24 may have no exact float: 16777217 becomes 16777216 and -16777219 becomes
    // -16777220, both ties that go to the even neighbour.
    r_table.each("vector2i.to_vector2", cross({ints}), "Vector2(a)",
                 [](const Args &t) { return Variant(Vector2(Vector2i(t[0]))); });
    r_table.each("vector2i.measure", cross({ints}), "[a.length_squared(), a.length(), a.abs(), -a]",
                 [](const Args &t) {
                     const Vector2i v = t[0];
                     Array out;
                     out.push_back(v.length_squared());
                     out.push_back(v.length());
                     out.push_back(v.abs());
                     out.push_back(-v);
                     return Variant(out);
                 });
    // Small enough that every sum, difference and product stays far inside int32.
    const std::vector<Variant> small = {ivec(0, 0), ivec(3, -4), ivec(-7, 7), ivec(100, 2), ivec(-1, -1)};
    r_table.each("vector2i.arithmetic", cross({small, small}),
                 "[a + b, a - b, a * b, a.min(b), a.max(b), a < b]", [](const Args &t) {
                     const Vector2i a = t[0], b = t[1];
                     Array out;
                     out.push_back(a + b);
                     out.push_back(a - b);
                     out.push_back(a * b);
                     out.push_back(a.min(b));
                     out.push_back(a.max(b));
                     out.push_back(a < b);
                     return Variant(out);
                 });
    // Division truncates toward zero.
    const std::vector<Variant> divisors = {int64_t(1), int64_t(2), int64_t(-3), int64_t(7)};
    // The component -7 divided by 2 has to give -3, where rounding down would give -4. The
    // divisors leave out zero, since an integer division by zero is undefined in C++.
    r_table.each("vector2i.scalar", cross({small, divisors}), "[a * b, a / b]", [](const Args &t) {
        const Vector2i v = t[0];
        const int32_t s = int32_t(int64_t(t[1]));
        Array out;
        out.push_back(v * s);
        out.push_back(v / s);
        return Variant(out);
    });
}

// The arguments are the matrix columns: the x axis, the y axis, then the origin.
Variant xf(Vector2 p_x, Vector2 p_y, Vector2 p_origin) {
    return Variant(Transform2D(p_x, p_y, p_origin));
}

// Transforms that can be inverted: identity, a rotation, a mirror with scale, a skew, and hostile ones
// (NaN, infinite origin, huge axes whose determinant overflows, tiny axes whose inverse is huge).
std::vector<Variant> invertible_transforms() {
    // The last entry has the determinant 1e-20 * 1e-20 = 1e-40, a subnormal but not zero, so it
    // belongs in this list. What decides is the determinant as float computes it, because
    // affine_inverse branches on that value.
    return {xf(Vector2(1, 0), Vector2(0, 1), Vector2(0, 0)),
            xf(Vector2(0.8f, 0.6f), Vector2(-0.6f, 0.8f), Vector2(3, -4)),
            xf(Vector2(2, 0), Vector2(0, -3), Vector2(1, 1)),
            xf(Vector2(1, 0.5f), Vector2(0.25f, 1), Vector2(-10, 20)),
            xf(Vector2(NaN, 0), Vector2(0, 1), Vector2(0, 0)),
            xf(Vector2(1, 0), Vector2(0, 1), Vector2(INF, -INF)),
            xf(Vector2(3e38f, 0), Vector2(0, 3e38f), Vector2(1e20f, 1e20f)),
            xf(Vector2(1e-20f, 0), Vector2(0, 1e-20f), Vector2(5, 5))};
}

// Transforms whose determinant is exactly zero.
std::vector<Variant> singular_transforms() {
    // The first determinant is 1 * 4 - 2 * 2 = 0. For the axes of 1e-25 the product 1e-50 is below
    // float's smallest subnormal and becomes zero. The last one gives 0 * -2 - 1 * 0, a negative
    // zero, so dividing by it yields an infinity of the other sign.
    return {xf(Vector2(1, 2), Vector2(2, 4), Vector2(3, 3)), xf(Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)),
            xf(Vector2(1e-25f, 0), Vector2(0, 1e-25f), Vector2(1, -1)),
            xf(Vector2(0, 1), Vector2(0, -2), Vector2(-0.0f, 7))};
}

std::vector<Variant> all_transforms() {
    return joined(invertible_transforms(), singular_transforms());
}

Variant rect(float p_x, float p_y, float p_w, float p_h) {
    return Variant(Rect2(p_x, p_y, p_w, p_h));
}

// Ordinary rects, empty ones, negative sizes (which the release build does not report), and hostile ones.
std::vector<Variant> all_rects() {
    // Position first, then size, so rect(5, 5, 1, 1) ends at (6, 6). The end of rect(3e38f, 0,
    // 3e38f, 1) overflows to infinity, and that of the last rect is -INF + INF, a NaN.
    return {rect(0, 0, 10, 10),       rect(-5, -5, 10, 10), rect(2.5f, 3.5f, 0, 4),
            rect(0, 0, -10, 5),       rect(1, 1, -3, -3),   rect(NaN, 0, 5, 5),
            rect(0, 0, NaN, 5),       rect(0, 0, INF, INF), rect(3e38f, 0, 3e38f, 1),
            rect(-0.0f, -0.0f, 0, 0), rect(5, 5, 1, 1),     rect(-INF, -INF, INF, INF)};
}

// Points inside, on the left and top edges (in) and the right and bottom ones (out), and hostile ones.
std::vector<Variant> points() {
    // Most of the edge cases are placed around rect(0, 0, 10, 10): 9.999999 is still inside its
    // right edge and 10 is not. (2.5, 3.5) is the corner of the rect with zero width.
    return {vec(0, 0),   vec(10, 10), vec(5, 5),       vec(-0.0f, -0.0f), vec(9.999999f, 0),
            vec(10, 5),  vec(5, 10),  vec(0, 5),       vec(NaN, 0),       vec(INF, INF),
            vec(-5, -5), vec(-10, 3), vec(2.5f, 3.5f), vec(-INF, 0)};
}

void add_transform_probes(Table &r_table) {
    r_table.each("transform2d.xform", cross({all_transforms(), all_vectors()}), "[a * b, a.basis_xform(b)]",
                 [](const Args &t) {
                     const Transform2D x = t[0];
                     const Vector2 v = t[1];
                     Array out;
                     // xform adds the origin and basis_xform does not. With the axes (2, 0) and
                     // (0, -3) and the origin (1, 1), the vector (3, 4) becomes (7, -11) in the
                     // first and (6, -12) in the second.
                     out.push_back(x.xform(v));
                     out.push_back(x.basis_xform(v));
                     return Variant(out);
                 });
    r_table.each("transform2d.xform_inv", cross({all_transforms(), all_vectors()}),
                 "[b * a, a.basis_xform_inv(b)]", [](const Args &t) {
                     const Transform2D x = t[0];
                     const Vector2 v = t[1];
                     Array out;
                     // This subtracts the origin and takes the dot product with each axis, without
                     // dividing, so singular transforms can be given too. It undoes xform only for
                     // orthonormal axes: with the axes (2, 0) and (0, -3) and the origin (1, 1),
                     // the vector (3, 4) gives (4, -9), where the true inverse gives (1, -1).
                     out.push_back(x.xform_inv(v));
                     out.push_back(x.basis_xform_inv(v));
                     return Variant(out);
                 });
    // The answer is the axis-aligned rect around the mapped corners, so a rotated rect comes back
    // larger than it went in.
    r_table.each("transform2d.xform_rect", cross({all_transforms(), all_rects()}), "a * b",
                 [](const Args &t) { return Variant(Transform2D(t[0]).xform(Rect2(t[1]))); });
    // The product applies b first and then a, so order matters; the full cross tries every pair
    // both ways.
    r_table.each("transform2d.multiply", cross({all_transforms(), all_transforms()}), "a * b",
                 [](const Args &t) { return Variant(Transform2D(t[0]) * Transform2D(t[1])); });
    r_table.each("transform2d.is_equal_approx", cross({all_transforms(), all_transforms()}),
                 "a.is_equal_approx(b)",
                 [](const Args &t) { return Variant(Transform2D(t[0]).is_equal_approx(Transform2D(t[1]))); });
    r_table.each("transform2d.parts", cross({all_transforms()}), "[a.determinant(), a.origin, a.get_scale()]",
                 [](const Args &t) {
                     const Transform2D x = t[0];
                     Array out;
                     out.push_back(x.determinant());
                     out.push_back(x.get_origin());
                     // get_scale takes the lengths of the axes and puts the determinant's sign on
                     // y, so the mirrored transform with the axes (2, 0) and (0, -3) answers (2,
                     // -3).
                     out.push_back(x.get_scale());
                     return Variant(out);
                 });
    r_table.each("transform2d.affine_inverse", cross({invertible_transforms()}), "a.affine_inverse()",
                 [](const Args &t) { return Variant(Transform2D(t[0]).affine_inverse()); });
    // A name of its own for the zero determinants, so that the allowance below leaves the
    // invertible transforms held to exact agreement.
    r_table.each("transform2d.affine_inverse.singular", cross({singular_transforms()}), "a.affine_inverse()",
                 [](const Args &t) { return Variant(Transform2D(t[0]).affine_inverse()); });
    r_table.expect("transform2d.affine_inverse.singular", Allowance::DebugOnlyCheck,
                   "a determinant of zero: the debug build reports it and leaves the transform as it is, the "
                   "release build divides by it");
    r_table.each("transform2d.move", cross({all_transforms(), all_vectors()}),
                 "[a.scaled(b), a.translated(b), a.translated_local(b)]", [](const Args &t) {
                     const Transform2D x = t[0];
                     const Vector2 v = t[1];
                     Array out;
                     // With the axes (2, 0) and (0, -3), the origin (1, 1) and v = (3, 4): scaled
                     // multiplies the origin too, giving (3, 4); translated adds v to it directly,
                     // giving (4, 5); translated_local first takes v through the axes, giving (7,
                     // -11).
                     out.push_back(x.scaled(v));
                     out.push_back(x.translated(v));
                     out.push_back(x.translated_local(v));
                     return Variant(out);
                 });
    r_table.each("transform2d.from_axes", cross({some_vectors(), some_vectors()}), "Transform2D(a, b, a + b)",
                 [](const Args &t) {
                     const Vector2 x = t[0], y = t[1];
                     // The constructor from six floats takes the components column by column.
                     // Using a + b as the origin fills the third column without a third list of
                     // inputs.
                     return Variant(Transform2D(x.x, x.y, y.x, y.y, (x + y).x, (x + y).y));
                 });
}

// Skewed transforms, for get_skew: on an orthogonal one it is acos(0) - pi / 2, and musl's acosf(0) is the
// float below pi / 2 (glibc's the nearest), so the engine answers -2^-23 where glibc answers 0, a difference
// no allowance of one unit covers. Orthogonal transforms (and singular ones, whose skew is the same acos(0))
// are left out here; the library does not call get_skew.
std::vector<Variant> skewed_transforms() {
    // The second and third transforms are mirrored, with determinants of -1 and about -0.28, so
    // the branch of get_skew that follows the determinant's sign is covered as well.
    return {xf(Vector2(2, 0), Vector2(1, 1), Vector2()), xf(Vector2(1, 0), Vector2(-0.5f, -1), Vector2()),
            xf(Vector2(0.6f, 0.8f), Vector2(0.8f, 0.6f), Vector2()),
            xf(Vector2(NaN, 0), Vector2(1, 1), Vector2())};
}

void add_transform_trig_probes(Table &r_table) {
    // The origin is copied into the third column and takes no part in the arithmetic on the sine
    // and cosine, so a NaN in it cannot meet one made by an infinite angle.
    const std::vector<Variant> origins = {vec(0, 0), vec(3, -4), vec(NaN, INF)};
    each_trig(r_table, "transform2d.from_rotation", cross({angles(), origins}), {}, "Transform2D(a, b)",
              [](const Args &t) { return Variant(Transform2D(float(t[0]), Vector2(t[1]))); });
    const std::vector<Variant> scales = {vec(1, 1),     vec(2, -3), vec(-1.5f, 1.5f),
                                         vec(1, 0.25f), vec(0, 0),  vec(NaN, 1)};
    const std::vector<Variant> skews = {0.0, 0.25, -1.5, std::nan("")};
    // sin and cos of 1e-7 + 0.25 and of pi / 2 + 0.25, rounded to float.
    std::vector<Args> apart;
    // Two angles with all six scales at the skew 0.25 give twelve inputs set apart. They hold a
    // NaN but no infinity, so the filter on the main list would not have dropped them.
    for (double angle : {1e-7, Math::PI / 2}) {
        for (const Variant &scale : scales) apart.push_back({angle, scale, 0.25});
    }
    // The y axis uses the sine and cosine of the angle plus the skew, which is why the inputs set
    // apart are described by that sum. An infinite angle makes those NaN, and they are then
    // multiplied by the scale, so a NaN scale has to be kept away from them.
    each_trig(r_table, "transform2d.from_rotation_scale",
              without_meeting_nans(cross({angles(), scales, skews})), apart,
              "Transform2D(a, b, c, Vector2(1, 2))", [](const Args &t) {
                  return Variant(Transform2D(float(t[0]), Vector2(t[1]), float(t[2]), Vector2(1, 2)));
              });
    // Only the x axis matters here, as the rotation is the atan2 of its y and x.
    each_trig(r_table, "transform2d.get_rotation", cross({all_transforms()}), {},
              "Vector2(a.get_rotation(), 0)",
              [](const Args &t) { return Variant(Vector2(Transform2D(t[0]).get_rotation(), 0)); });
    // acos of about 0.6508 and of 0.70710677.
    const std::vector<Args> skew_apart = {{xf(Vector2(1, 0.5f), Vector2(0.25f, 1), Vector2(-10, 20))},
                                          {xf(Vector2(1e19f, 0), Vector2(1e19f, 1e19f), Vector2())}};
    // The four skewed transforms and the two set apart make six inputs. each_trig takes the two
    // out again by their text, so four are compared exactly and two run under the .libm name.
    std::vector<Args> skews_all = cross({skewed_transforms()});
    skews_all.insert(skews_all.end(), skew_apart.begin(), skew_apart.end());
    each_trig(r_table, "transform2d.get_skew", skews_all, skew_apart, "Vector2(a.get_skew(), 0)",
              [](const Args &t) { return Variant(Vector2(Transform2D(t[0]).get_skew(), 0)); });
    // The rotation multiplies from the left, so the origin turns along with the axes. An infinite
    // angle fills the rotation with NaN, which would meet a NaN in the transform, hence the
    // filter.
    each_trig(r_table, "transform2d.rotated", without_meeting_nans(cross({all_transforms(), angles()})), {},
              "a.rotated(b)", [](const Args &t) { return Variant(Transform2D(t[0]).rotated(float(t[1]))); });
}

Variant color(float p_r, float p_g, float p_b, float p_a) {
    return Variant(Color(p_r, p_g, p_b, p_a));
}

std::vector<Variant> all_colors() {
    // Components are not confined to 0..1: color(2, -1, 0.5f, 3) reaches past both ends, so clamp
    // and to_html have something to cut.
    return {color(0.2f, 0.4f, 0.6f, 1),
            color(1, 0.5f, 0, 0.25f),
            color(0, 0, 0, 0),
            color(1, 1, 1, 1),
            color(0.333f, 0.666f, 0.999f, 0.5f),
            color(2, -1, 0.5f, 3),
            color(-0.0f, -0.0f, 0, -0.0f),
            color(NaN, 0.5f, 0.5f, 1),
            color(0.5f, INF, -INF, 1),
            color(3e38f, 3e38f, 1, 1)};
}

void add_color_probes(Table &r_table) {
    // Each component through every float, the others through the next ones in the list.
    const std::vector<Variant> floats = all_floats();
    // A cross of four lists would grow with the fourth power of their length; this gives one input
    // per float. A fixed offset taken modulo the length visits the whole list, so each float still
    // passes through all four positions.
    std::vector<Args> components;
    for (size_t i = 0; i < floats.size(); i++) {
        components.push_back({floats[i], floats[(i + 5) % floats.size()], floats[(i + 11) % floats.size()],
                              floats[(i + 17) % floats.size()]});
    }
    r_table.each("color.from_components", components, "[Color(a, b, c, d), Color(a, b, c)]",
                 [](const Args &t) {
                     Array out;
                     out.push_back(Color(float(t[0]), float(t[1]), float(t[2]), float(t[3])));
                     // With three components the alpha is 1.
                     out.push_back(Color(float(t[0]), float(t[1]), float(t[2])));
                     return Variant(out);
                 });
    // Only the alpha is replaced and the colour's own is dropped. 1e300 does not fit in a float
    // and arrives as an infinity.
    r_table.each("color.with_alpha", cross({all_colors(), {0.5, -0.0, 1e300, std::nan("")}}), "Color(a, b)",
                 [](const Args &t) { return Variant(Color(Color(t[0]), float(t[1]))); });

    // Past a whole turn, below zero, and not finite (a NaN sector is the first).
    const std::vector<Variant> hues = {0.0,         0.1,  1.0 / 6.0, 0.5,
                                       0.999999,    1.0,  1.5,       -0.25,
                                       -1e-7,       1e20, -1e20,     std::numeric_limits<double>::infinity(),
                                       std::nan("")};
    // At saturation 0 the colour is grey: red, green and blue all equal the value and the hue is
    // not used, not even an infinite one.
    const std::vector<Variant> saturations = {0.0, 0.5, 1.0, -0.5, 2.0};
    const std::vector<Variant> values = {0.75, 0.0, 1.5, std::nan("")};
    // Reducing an infinite hue to one turn makes a NaN, which would meet the NaN in the values
    // list, so the filter drops that pairing. A NaN hue with a finite value stays.
    r_table.each("color.from_hsv", without_meeting_nans(cross({hues, saturations, values})),
                 "Color.from_hsv(a, b, c, 0.5)", [](const Args &t) {
                     return Variant(Color::from_hsv(float(t[0]), float(t[1]), float(t[2]), 0.5f));
                 });

    // The int code is taken as 32 bits: a negative or wider int keeps its low bits.
    const std::vector<Variant> codes = {int64_t(0),          int64_t(0xffffffff), int64_t(0x12345678),
                                        int64_t(0x80ff00ff), int64_t(-1),         int64_t(0x1000000ff),
                                        int64_t(0x7f7f7f7f)};
    // Red is in the highest byte and alpha in the lowest, so 0x1000000ff loses its top bit and
    // becomes 0x000000ff, opaque black, and -1 becomes 0xffffffff, opaque white.
    r_table.each("color.hex", cross({codes}), "Color.hex(a)",
                 [](const Args &t) { return Variant(Color::hex(uint32_t(int64_t(t[0])))); });
    // After an optional single '#', a code has 3, 4, 6 or 8 hex digits, so the lengths of 0, 5 and
    // 9 are refused. The characters U+0133, U+0161 and U+0130 have the low bytes of '3', 'a' and
    // '0', so a check that narrowed characters to bytes would take them for digits.
    const std::vector<Variant> html = {"#fff",
                                       "fff",
                                       "ffff",
                                       "#12345678",
                                       "123456",
                                       "AbCdEf",
                                       "zzz",
                                       "",
                                       "#",
                                       "12345",
                                       "#abcdeg",
                                       " fff",
                                       "f0f0f0f0f",
                                       "#F0a",
                                       "0x123456",
                                       "#1g2233",
                                       "#g12233",
                                       "##fff",
                                       String(U"\u0133\u0133\u0133"),
                                       String(U"\u00e1bc"),
                                       String(U"\u0161\u0162\u0163"),
                                       String(U"#\u0130\u0130\u0130\u0130\u0130\u0130")};
    r_table.each("color.html", cross({html}), "[Color.html_is_valid(a), Color.html(a)]", [](const Args &t) {
        const String code = t[0];
        Array out;
        out.push_back(Color::html_is_valid(code));
        // Called even when the validity check has answered false, so the result for a bad code is
        // compared as well.
        out.push_back(Color::html(code));
        return Variant(out);
    });
    r_table.each("color.to_html", cross({all_colors()}), "[a.to_html(), a.to_html(false)]",
                 [](const Args &t) {
                     const Color c = t[0];
                     Array out;
                     out.push_back(c.to_html());
                     // The argument turns the alpha off, so color(0.2f, 0.4f, 0.6f, 1) gives
                     // 336699ff on the line above and 336699 here.
                     out.push_back(c.to_html(false));
                     return Variant(out);
                 });

    r_table.each("color.unary", cross({all_colors()}), "[a.inverted(), -a, a.get_luminance(), a.clamp()]",
                 [](const Args &t) {
                     const Color c = t[0];
                     Array out;
                     out.push_back(c.inverted());
                     // Negation also complements the alpha, which inverted leaves alone: color(1,
                     // 0.5f, 0, 0.25f) gives (0, 0.5, 1, 0.75) here and (0, 0.5, 1, 0.25) above.
                     out.push_back(-c);
                     out.push_back(c.get_luminance());
                     out.push_back(c.clamp());
                     return Variant(out);
                 });
    r_table.each("color.binary", cross({all_colors(), all_colors()}),
                 "[a + b, a - b, a * b, a.is_equal_approx(b)]", [](const Args &t) {
                     const Color a = t[0], b = t[1];
                     Array out;
                     out.push_back(a + b);
                     out.push_back(a - b);
                     out.push_back(a * b);
                     out.push_back(a.is_equal_approx(b));
                     return Variant(out);
                 });
    r_table.each("color.compound", cross({all_colors(), all_colors()}), "[a + b, a * b]", [](const Args &t) {
        const Color a = t[0], b = t[1];
        // One copy per operator, as each overwrites its left side.
        Color sum = a, product = a;
        sum += b;
        product *= b;
        Array out;
        out.push_back(sum);
        out.push_back(product);
        return Variant(out);
    });
    r_table.each("color.compound_scalar", cross({all_colors(), all_floats()}), "a * b", [](const Args &t) {
        Color product = t[0];
        product *= float(t[1]);
        return Variant(product);
    });
    r_table.each("color.scalar", cross({all_colors(), all_floats()}),
                 "[a * b, b * a, a / b, a.darkened(b), a.lightened(b)]", [](const Args &t) {
                     const Color c = t[0];
                     const float s = t[1];
                     Array out;
                     out.push_back(c * s);
                     out.push_back(s * c);
                     out.push_back(c / s);
                     // Darkening and lightening keep the alpha, while the products above scale it.
                     // For color(1, 0.5f, 0, 0.25f) and 0.5, darkened gives (0.5, 0.25, 0, 0.25),
                     // lightened (1, 0.75, 0.5, 0.25), and c * s has an alpha of 0.125.
                     out.push_back(c.darkened(s));
                     out.push_back(c.lightened(s));
                     return Variant(out);
                 });
    // Filtered like the vector lerp: blending the colour that holds INF and -INF makes NaNs of its
    // own, which must not meet the NaN colour or a NaN weight.
    r_table.each("color.lerp", without_meeting_nans(cross({all_colors(), all_colors(), weights()})),
                 "a.lerp(b, c)",
                 [](const Args &t) { return Variant(Color(t[0]).lerp(Color(t[1]), float(t[2]))); });
    // Used for both bounds, so a minimum above the maximum occurs here too, for instance white
    // with transparent black.
    const std::vector<Variant> limits = {color(0, 0, 0, 0), color(0.25f, 0.25f, 0.25f, 0.25f),
                                         color(1, 1, 1, 1), color(NaN, NaN, NaN, NaN)};
    r_table.each("color.clamp", cross({all_colors(), limits, limits}), "a.clamp(b, c)",
                 [](const Args &t) { return Variant(Color(t[0]).clamp(Color(t[1]), Color(t[2]))); });
}

void add_rect_probes(Table &r_table) {
    r_table.each("rect2.measure", cross({all_rects()}),
                 "[a.end, a.get_center(), a.get_area(), a.has_area(), a.abs(), a.is_finite()]",
                 [](const Args &t) {
                     const Rect2 r = t[0];
                     Array out;
                     out.push_back(r.get_end());
                     out.push_back(r.get_center());
                     out.push_back(r.get_area());
                     // has_area needs both sizes to be positive, whereas get_area only multiplies
                     // them: rect(1, 1, -3, -3) has an area of 9 but answers false here, and abs
                     // turns it into rect(-2, -2, 3, 3).
                     out.push_back(r.has_area());
                     out.push_back(r.abs());
                     out.push_back(r.is_finite());
                     return Variant(out);
                 });
    r_table.each("rect2.point", cross({all_rects(), points()}), "[a.has_point(b), a.expand(b)]",
                 [](const Args &t) {
                     const Rect2 r = t[0];
                     const Vector2 p = t[1];
                     Array out;
                     out.push_back(r.has_point(p));
                     // The right and bottom edges are outside for has_point but need no growth in
                     // expand: for rect(0, 0, 10, 10) the point (10, 5) is not contained, yet the
                     // expanded rect is unchanged. The point (-5, -5) grows it to rect(-5, -5, 15,
                     // 15).
                     out.push_back(r.expand(p));
                     return Variant(out);
                 });
    r_table.each("rect2.pair", cross({all_rects(), all_rects()}),
                 "[a.intersects(b), a.intersects(b, true), a.encloses(b), a.intersection(b), a.merge(b), "
                 "a.is_equal_approx(b)]",
                 [](const Args &t) {
                     const Rect2 a = t[0], b = t[1];
                     Array out;
                     out.push_back(a.intersects(b));
                     // With true, touching borders count as an intersection. rect(-5, -5, 10, 10)
                     // ends at (5, 5), where rect(5, 5, 1, 1) begins, so that pair is false on the
                     // line above and true here.
                     out.push_back(a.intersects(b, true));
                     out.push_back(a.encloses(b));
                     out.push_back(a.intersection(b));
                     out.push_back(a.merge(b));
                     out.push_back(a.is_equal_approx(b));
                     return Variant(out);
                 });
    // Each side moves by the amount, so the size changes by twice as much: growing rect(0, 0, 10,
    // 10) by -2.5 leaves a size of 5 by 5, and -6 takes it past zero to -2 by -2.
    const std::vector<Variant> amounts = {
        0.0, 1.0, -2.5, -6.0, 1e20, std::numeric_limits<double>::infinity(), std::nan(""), -0.0};
    r_table.each("rect2.grow", cross({all_rects(), amounts}),
                 "[a.grow(b), a.grow_individual(b, 1.0, -b, 0.5)]", [](const Args &t) {
                     const Rect2 r = t[0];
                     const float s = t[1];
                     Array out;
                     out.push_back(r.grow(s));
                     // The order is left, top, right, bottom. With s = 1, rect(0, 0, 10, 10) moves
                     // to (-1, -1), keeps its width of 10 because left and right cancel, and has a
                     // height of 11.5. An infinite s makes the width a NaN, since left and right
                     // are then opposite infinities.
                     out.push_back(r.grow_individual(s, 1.0f, -s, 0.5f));
                     return Variant(out);
                 });
    // Rect2i truncates each component as Vector2i does; it is only converted to and from.
    const std::vector<Variant> to_convert =
        joined(all_rects(), {rect(2.7f, -2.7f, 0.999f, -0.999f), rect(3e9f, -3e9f, 1e30f, NaN)});
    // rect(2.7f, -2.7f, 0.999f, -0.999f) becomes the empty (2, -2, 0, 0). In the other added rect,
    // 3e9, -3e9 and 1e30 saturate at the ends of int32 and the NaN gives 0.
    r_table.each("rect2i.from_rect2", cross({to_convert}), "Rect2i(a)",
                 [](const Args &t) { return Variant(Rect2i(Rect2(t[0]))); });
    const std::vector<Variant> irects = {Variant(Rect2i(0, 0, 10, 10)), Variant(Rect2i(-5, 3, 0, 4)),
                                         Variant(Rect2i(0, 0, -10, 5)), Variant(Rect2i(16777217, 1, 3, 3))};
    // (10, 5) lies on the right edge of the first rect and so outside it. (-5, 3) is the corner of
    // the second, which has no width and contains no point.
    const std::vector<Variant> ipoints = {ivec(0, 0),  ivec(9, 9),  ivec(10, 5),
                                          ivec(-5, 3), ivec(-3, 4), ivec(16777218, 2)};
    r_table.each("rect2i.point", cross({irects, ipoints}),
                 "[a.has_point(b), a.end, a.get_area(), a.has_area(), Rect2(a)]", [](const Args &t) {
                     const Rect2i r = t[0];
                     Array out;
                     out.push_back(r.has_point(Vector2i(t[1])));
                     out.push_back(r.get_end());
                     out.push_back(r.get_area());
                     out.push_back(r.has_area());
                     // The conversion rounds each int to float, so the last rect's x of 16777217
                     // comes out as 16777216.
                     out.push_back(Rect2(r));
                     return Variant(out);
                 });
}

// What the default constructors make: the zero vector, opaque black, the identity, an empty rect at the
// origin.
void add_default_probes(Table &r_table) {
    // Registered with add because there are no inputs to run over; the script side is therefore a
    // whole statement with its own return and not an expression over a and b.
    r_table.add("value_types.defaults",
                "return [Vector2(), Vector2i(), Color(), Transform2D(), Rect2(), Rect2i()]", []() {
                    Array out;
                    out.push_back(Vector2());
                    out.push_back(Vector2i());
                    out.push_back(Color());
                    out.push_back(Transform2D());
                    out.push_back(Rect2());
                    out.push_back(Rect2i());
                    return Variant(out);
                });
}

} // namespace

// The one entry point with external linkage: a new group of probes reaches the table only if it is
// called from here. The groups share nothing but the table, and each one registers the allowances
// for its own probes.
void add_value_type_probes(Table &r_table) {
    add_default_probes(r_table);
    add_vector2_probes(r_table);
    add_vector2_trig_probes(r_table);
    add_vector2i_probes(r_table);
    add_transform_probes(r_table);
    add_transform_trig_probes(r_table);
    add_color_probes(r_table);
    add_rect_probes(r_table);
}

} // namespace engine_check
