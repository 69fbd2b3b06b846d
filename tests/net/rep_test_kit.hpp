#pragma once

// Shared by the replication tests: a RepCore made by name as a script makes it, with the native object
// beside it for the natives that have no script face.

#include "net/rep_core.hpp"

#include "../enemies/enemy_test_kit.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

namespace reptest {

// The value helpers of the enemy tests: Variants printed as the engine prints them, dict and array.
using enemytest::array;
using enemytest::dict;

inline godot::StringName sn(const char *p_text) {
    return godot::StringName(p_text);
}

class RepCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        rep = kit::make("RepCore");
        core = godot::Object::cast_to<oskel::RepCore>(rep.operator godot::Object *());
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(core->validate()); }

public:
    template <typename... Args>
    godot::Variant call(const std::string &p_method, const Args &...p_args) {
        const godot::Variant result = kit::call(rep, p_method, p_args...);
        EXPECT_TRUE(core->validate()) << "after " << p_method;
        return result;
    }

    template <typename... Args>
    godot::Variant call_static(const std::string &p_method, const Args &...p_args) {
        return kit::call_static("RepCore", p_method, p_args...);
    }

    oskel::RepRecord *record(const char *p_key) { return core->find_record(sn(p_key)); }

    godot::Variant rep;
    oskel::RepCore *core = nullptr;
};

} // namespace reptest
