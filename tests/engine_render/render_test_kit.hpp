/*
 * Gives a rendering test a canvas item to draw on and a known starting state, and lets it write
 * geometry as plain number lists. The fixture owns the canvas item from SetUp to TearDown, and
 * tests use it as a live target beside the RIDs they make themselves.
 */
#pragma once

// Shared helpers of the stand-in rendering tests: a fixture that starts each test with empty error and
// misuse lists, and short builders for packed arrays.

#include "kit/canvas.hpp"
#include "kit/errors.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace rendertest {

inline godot::PackedVector2Array points(std::initializer_list<std::pair<float, float>> p_xy) {
    godot::PackedVector2Array out;
    for (const auto &xy : p_xy) out.push_back(godot::Vector2(xy.first, xy.second));
    return out;
}

inline godot::PackedColorArray colours(int p_count, const godot::Color &p_c = godot::Color(1, 0, 0, 1)) {
    godot::PackedColorArray out;
    for (int i = 0; i < p_count; i++) out.push_back(p_c);
    return out;
}

inline godot::PackedInt32Array indices(std::initializer_list<int32_t> p_values) {
    godot::PackedInt32Array out;
    for (int32_t v : p_values) out.push_back(v);
    return out;
}

class RenderFixture : public ::testing::Test {
protected:
    godot::RenderingServer *rs = godot::RenderingServer::get_singleton();
    // Freed in TearDown, so a test must not free it itself.
    godot::RID ci;

    void SetUp() override {
        // Made before the lists are cleared, so that they hold only what the test itself causes.
        ci = rs->canvas_item_create();
        kit::clear_engine_errors();
        kit::clear_rid_misuses();
    }
    void TearDown() override {
        rs->free_rid(ci);
        // Switched back here because TearDown also runs after a failed assertion, so the setting
        // can't leak into the next test.
        kit::set_count_only(false);
    }
};

} // namespace rendertest
