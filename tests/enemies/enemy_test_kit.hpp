#pragma once

// Shared pieces of the enemy tests: a SimEnemies made by name as a script makes it, a way to run a test
// body in a process of its own, and the literals that build script arguments.
//
// The enemy store is process-wide and closes for good at shutdown, so a test that needs a store nobody has
// used yet, or that shuts the library down, runs its body in a fresh copy of this test program
// (`in_fresh_process`). Every other test works with slots it allocates itself and expects nothing of the
// store's history.

#include "enemies/enemy_store.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

namespace godot {
// Failed expectations show Variants as the engine prints them.
inline void PrintTo(const Variant &p_value, std::ostream *r_out) {
    const String text = p_value;
    *r_out << Variant::get_type_name(p_value.get_type()).utf8().get_data() << "(" << text.utf8().get_data()
           << ")";
}
} // namespace godot

namespace enemytest {

inline godot::Dictionary dict(std::initializer_list<std::pair<godot::Variant, godot::Variant>> p_entries) {
    godot::Dictionary d;
    for (const auto &entry : p_entries) d[entry.first] = entry.second;
    return d;
}

inline godot::Array array(std::initializer_list<godot::Variant> p_items) {
    godot::Array a;
    for (const godot::Variant &item : p_items) a.push_back(item);
    return a;
}

inline godot::PackedInt32Array ints(std::initializer_list<int64_t> p_items) {
    godot::PackedInt32Array a;
    for (int64_t item : p_items) a.push_back(int32_t(item));
    return a;
}

// A value as the engine converts it to text.
inline std::string text(const godot::Variant &p_value) {
    const godot::String s = p_value;
    return std::string(s.utf8().get_data());
}

// The child's failures, written where the parent shows them.
inline void report_child_failures() {
    const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult &part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
    }
}

// Runs p_body in a new process started from this test program, which sees fresh process-wide state. The
// test fails when any expectation inside p_body fails.
template <typename F>
void in_fresh_process(F &&p_body) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            p_body();
            report_child_failures();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

class SimEnemiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        se = kit::make("SimEnemies");
    }

    template <typename... Args>
    godot::Variant call(const char *p_method, Args &&...p_args) {
        return kit::call(se, p_method, std::forward<Args>(p_args)...);
    }

    // A new live slot, made as a script makes one.
    int32_t alloc() { return int32_t(int64_t(call("alloc_handle"))); }

    oskel::EnemyStore &store() { return oskel::enemy_store(); }

    godot::Variant se;
};

} // namespace enemytest
