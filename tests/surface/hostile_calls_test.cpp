// Every bound method of every class, called as a careless or hostile script would call it: zero values,
// NaN and infinities, negative sizes, empty and malformed containers, null and wrong-class objects. The
// library must absorb all of it: no crash, no hang, no memory error (the sanitizer build runs this too).
// Engine errors are allowed; they are what the engine would print for such calls.

#include "behaviour/pass_events.hpp"
#include "combat/pickup_store.hpp"
#include "combat/shot_store.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"
#include "net/rep_core.hpp"
#include "reactions/res_fx.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Objects the hostile values refer to; they outlive every call of a test.
struct Targets {
    Variant plain = kit::make("Object");
    Variant canvas = kit::make("Node2D");
    ~Targets() {
        kit::free(plain);
        kit::free(canvas);
    }
};

// A few values per argument type, from harmless to hostile. Counts stay small: the point is the shape of
// the input, not its volume.
std::vector<Variant> values_for(Variant::Type p_type, const Targets &p_targets, const Variant &p_self) {
    switch (p_type) {
    case Variant::BOOL:
        return {false, true};
    case Variant::INT:
        return {int64_t(0), int64_t(-1), int64_t(2), int64_t(INT32_MAX) + 7, INT64_MIN};
    case Variant::FLOAT:
        return {0.0, -1.0, NaN, INF, -INF, 1e30};
    case Variant::STRING:
        return {String(), String("?"), String("\xff")};
    case Variant::STRING_NAME:
        return {StringName(), StringName("hp")};
    case Variant::VECTOR2:
        return {Vector2(), Vector2(NaN, 1), Vector2(INF, -INF), Vector2(-1e30f, 1e30f)};
    case Variant::RECT2:
        return {Rect2(), Rect2(0, 0, -5, -5), Rect2(NaN, 0, INF, 3)};
    case Variant::TRANSFORM2D:
        return {Transform2D(), Transform2D(0, 0, 0, 0, NaN, NaN)};
    case Variant::COLOR:
        return {Color(), Color(NaN, -1, 2, NaN), Color(-1, 0, 0, -1)};
    case Variant::RID:
        return {RID(), make_standin_rid(0xdeadbeef)};
    case Variant::OBJECT:
        return {Variant(), p_targets.plain, p_targets.canvas, p_self};
    case Variant::CALLABLE:
        return {Callable()};
    case Variant::DICTIONARY: {
        Dictionary odd;
        odd[1] = "x";
        odd["hp"] = NaN;
        odd["m"] = Array();
        odd["count"] = -3;
        odd[Variant()] = Variant();
        return {Dictionary(), odd};
    }
    case Variant::ARRAY: {
        Array odd;
        odd.push_back(Variant());
        odd.push_back(-1);
        odd.push_back(NaN);
        odd.push_back("text");
        odd.push_back(p_targets.plain);
        odd.push_back(p_targets.canvas);
        odd.push_back(p_self);
        odd.push_back(Array());
        return {Array(), odd};
    }
    case Variant::PACKED_BYTE_ARRAY:
        return {PackedByteArray(), PackedByteArray({255, 0, 7})};
    case Variant::PACKED_INT32_ARRAY:
        return {PackedInt32Array(), PackedInt32Array({-1, INT32_MAX, 0, INT32_MIN, 3})};
    case Variant::PACKED_INT64_ARRAY:
        return {PackedInt64Array(), PackedInt64Array({-1, INT64_MAX, INT64_MIN})};
    case Variant::PACKED_FLOAT32_ARRAY: {
        const float n = std::numeric_limits<float>::quiet_NaN(), i = std::numeric_limits<float>::infinity();
        return {PackedFloat32Array(), PackedFloat32Array({n, i, -i, -1, 3, 1e30f, 0})};
    }
    case Variant::PACKED_FLOAT64_ARRAY:
        return {PackedFloat64Array(), PackedFloat64Array({NaN, INF, -INF, -1, 1e300})};
    case Variant::PACKED_STRING_ARRAY:
        return {PackedStringArray(), PackedStringArray({String(""), String("hp")})};
    case Variant::PACKED_VECTOR2_ARRAY:
        return {PackedVector2Array(),
                PackedVector2Array({Vector2(NaN, 0), Vector2(INF, 1), Vector2(-1e30f, 2)})};
    case Variant::PACKED_COLOR_ARRAY:
        return {PackedColorArray(), PackedColorArray({Color(NaN, 0, 0, 1), Color()})};
    default:
        return {Variant(), int64_t(-1), NaN};
    }
}

// The process-wide stores and caches, and the called object's own, after a call: whatever the arguments,
// they must still hold together.
bool state_valid(const Variant &p_self) {
    const oskel::SimEnemies *se = Object::cast_to<oskel::SimEnemies>(p_self.get_validated_object());
    const oskel::RepCore *rep = Object::cast_to<oskel::RepCore>(p_self.get_validated_object());
    const oskel::ResFx *res_fx = Object::cast_to<oskel::ResFx>(p_self.get_validated_object());
    return oskel::enemy_store().validate() && oskel::pass_events().validate() &&
           oskel::shot_store().validate() && oskel::pickup_store().validate() &&
           (!se || se->separation.validate()) && (!rep || rep->validate()) && (!res_fx || res_fx->validate());
}

// Calls one method with each argument running through its hostile values while the others stay at their
// first (harmless) value, so every value meets every position without a combinatorial blow-up.
void call_hostile(const kit::ClassRow &p_class, const kit::MethodRow &p_method, const Variant &p_self,
                  const Targets &p_targets) {
    const size_t n = p_method.arg_types.size();
    std::vector<std::vector<Variant>> choices(n);
    for (size_t i = 0; i < n; i++) choices[i] = values_for(p_method.arg_types[i], p_targets, p_self);
    auto call = [&](const std::vector<Variant> &p_args) {
        const kit::CallResult result = p_method.is_static
                                           ? kit::try_call_staticv(p_class.name, p_method.name, p_args)
                                           : kit::try_callv(p_self, p_method.name, p_args);
        EXPECT_TRUE(state_valid(p_self));
        return result;
    };
    std::vector<Variant> args(n);
    for (size_t i = 0; i < n; i++) args[i] = choices[i][0];
    // The harmless values must get through the binding, or the hostile ones would never reach the library.
    const kit::CallResult first = call(args);
    EXPECT_TRUE(first.ok()) << first.message;
    for (size_t i = 0; i < n; i++) {
        for (size_t k = 1; k < choices[i].size(); k++) {
            args[i] = choices[i][k];
            call(args);
        }
        args[i] = choices[i][0];
    }
    // And every argument hostile at once.
    for (size_t i = 0; i < n; i++) args[i] = choices[i].back();
    call(args);
}

// Methods whose effect reaches outside the object under test: the sampler arms a process-wide timer.
bool skipped(const std::string &p_class, const std::string &p_method) {
    return p_class == "NProfApi" && p_method == "sample_start";
}

TEST(HostileCalls, EveryBoundMethodAbsorbsHostileArguments) {
    kit::library();
    const Targets targets;
    size_t methods = 0;
    for (const kit::ClassRow &cls : kit::classes()) {
        if (cls.is_abstract) continue;
        SCOPED_TRACE(cls.name);
        Variant self = kit::make(cls.name);
        const bool is_plain_object = cls.parent == "Object";
        for (const kit::MethodRow &method : kit::methods_of(cls.name)) {
            if (skipped(cls.name, method.name)) continue;
            SCOPED_TRACE(method.name);
            call_hostile(cls, method, self, targets);
            methods++;
        }
        if (is_plain_object) kit::free(self);
    }
    kit::clear_engine_errors();
    EXPECT_GT(methods, 250u); // the listing really reached the classes
}

} // namespace
