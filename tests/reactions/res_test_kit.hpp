#pragma once

// Shared pieces of the reaction tests: the objects made by name as a script makes them, their native
// selves for the invariant checks, the 17 floats of an effect with names, and packed arrays read back as
// plain vectors so that failures print their values.

#include "reactions/res_core.hpp"
#include "reactions/res_fx.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace restest {

inline oskel::ResCore *native_core(const godot::Variant &p_core) {
    return godot::Object::cast_to<oskel::ResCore>(static_cast<godot::Object *>(p_core));
}

inline oskel::ResFx *native_fx(const godot::Variant &p_fx) {
    return godot::Object::cast_to<oskel::ResFx>(static_cast<godot::Object *>(p_fx));
}

inline std::vector<float> floats(const godot::Variant &p_packed) {
    const godot::PackedFloat32Array a = p_packed;
    std::vector<float> out;
    for (int64_t i = 0; i < a.size(); ++i) out.push_back(a[i]);
    return out;
}

// One row of a class's method table: name, argument names, const flag.
struct MethodRow {
    const char *name;
    std::vector<std::string> args;
    bool is_const;
};

// The class binds exactly these methods, in this order, without defaults.
inline void expect_bound_methods(const char *p_class, const std::vector<MethodRow> &p_table) {
    kit::library();
    const std::vector<kit::MethodRow> bound = kit::methods_of(p_class);
    ASSERT_EQ(bound.size(), p_table.size());
    for (size_t i = 0; i < bound.size(); ++i) {
        SCOPED_TRACE(p_table[i].name);
        EXPECT_EQ(bound[i].name, p_table[i].name);
        EXPECT_EQ(bound[i].arg_names, p_table[i].args);
        EXPECT_EQ(bound[i].is_const, p_table[i].is_const);
        EXPECT_TRUE(bound[i].default_values.empty());
    }
}

// The floats of one ResFx.add, named as the record's fields. The defaults make a plain effect of token 1
// at world position (0, 0), 3 s long, with no strikes.
struct Fields {
    float kind = 0, token = 1, hero = -1, x = 0, y = 0, start = 0, life = 3, seed = 7, palette = 0;
    float radius = 40, base_angle = 0, spread = 0, param = 0, delay = 0, interval = 0, count = 0, mode = 0;

    godot::PackedFloat32Array pack() const {
        godot::PackedFloat32Array a;
        for (float v : {kind, token, hero, x, y, start, life, seed, palette, radius, base_angle, spread,
                        param, delay, interval, count, mode})
            a.push_back(v);
        return a;
    }
};

// A ResFx as a script holds it.
class ResFxTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        fx = kit::make("ResFx");
    }
    // Every test that changed the object leaves its invariants intact.
    void TearDown() override { EXPECT_TRUE(native()->validate()); }

    oskel::ResFx *native() const { return native_fx(fx); }
    int64_t add(const Fields &p_fields) { return kit::call(fx, "add", p_fields.pack()); }
    const oskel::ResEffect &record(size_t p_index) const { return native()->get_records().at(p_index); }
    std::vector<float> drain() { return floats(kit::call(fx, "drain_strikes")); }

    godot::Variant fx;
};

} // namespace restest
