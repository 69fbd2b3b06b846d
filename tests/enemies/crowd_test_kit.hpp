/*
 * Carries a drawn room into the core and brings the core's answers back as values a test can
 * compare. Room turns its text into cell bytes and matching limits, and CrowdTest::load hands both
 * to set_room, which works only once SetUp has made the core. cell_centre rests on the same origin
 * (16, 40) and cell size 16 as x1 and y1, so these have to change together. After a test, TearDown
 * has the core validate the state the test left, which can fail even where the test's own checks
 * passed.
 */
#pragma once

// Shared pieces of the CrowdCore tests: rooms drawn as text, a CrowdCore made by name as a script makes it,
// and conversions between packed arrays and plain vectors.

#include "enemies/crowd_core.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace crowdtest {

// A room drawn one row per string: '.' passable, '#' wall, '+' walk block, a digit that code itself.
struct Room {
    // Rows must be equally long: cols() looks at the first one only, while cells() appends each
    // row in full, so an uneven row would shift the cells after it.
    std::vector<std::string> rows;

    int32_t cols() const { return rows.empty() ? 0 : int32_t(rows[0].size()); }
    int32_t row_count() const { return int32_t(rows.size()); }
    // The room's right and bottom limits when they lie on the grid's far edges.
    float x1() const { return 16.0f + 16.0f * float(cols()); }
    float y1() const { return 40.0f + 16.0f * float(row_count()); }

    godot::PackedByteArray cells() const {
        godot::PackedByteArray out;
        for (const std::string &row : rows) {
            for (char c : row) {
                // Digits give codes the drawing has no sign for: '7' becomes 7. Any other
                // character counts as passable.
                const uint8_t code = c == '#'                 ? 1
                                     : c == '+'               ? 2
                                     : (c >= '0' && c <= '9') ? uint8_t(c - '0')
                                                              : 0;
                out.push_back(code);
            }
        }
        return out;
    }
};

inline std::string text(const godot::Vector2 &p_v) {
    return "(" + std::to_string(p_v.x) + ", " + std::to_string(p_v.y) + ")";
}

// Component-wise comparison with a tolerance, reporting both vectors.
inline ::testing::AssertionResult near(const godot::Vector2 &p_actual, const godot::Vector2 &p_expected,
                                       float p_tolerance = 1e-4f) {
    // Written as a <= test so that NaN fails. Two equal infinities fail too, because their
    // difference is NaN.
    if (std::fabs(p_actual.x - p_expected.x) <= p_tolerance &&
        std::fabs(p_actual.y - p_expected.y) <= p_tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << text(p_actual) << " is not " << text(p_expected);
}

// The centre of room cell (cx, cy).
inline godot::Vector2 cell_centre(int32_t p_cx, int32_t p_cy) {
    return godot::Vector2(16.0f + 16.0f * float(p_cx) + 8.0f, 40.0f + 16.0f * float(p_cy) + 8.0f);
}

class CrowdTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        crowd = kit::make("CrowdCore");
        ASSERT_EQ(crowd.get_type(), godot::Variant::OBJECT);
    }
    void TearDown() override {
        EXPECT_TRUE(
            godot::Object::cast_to<oskel::CrowdCore>(static_cast<godot::Object *>(crowd))->validate());
    }

    template <typename... Args>
    godot::Variant call(const char *p_method, const Args &...p_args) {
        return kit::call(crowd, p_method, p_args...);
    }

    void load(const Room &p_room) {
        call("set_room", p_room.cells(), p_room.cols(), p_room.row_count(), p_room.x1(), p_room.y1());
    }

    // Holds the reference that keeps the core alive; raw pointers taken from it must not outlast
    // it.
    godot::Variant crowd;
};

// Appends in order, so index i of the packed array is index i of the vector; an empty vector gives
// an empty array.
inline godot::PackedVector2Array packed(const std::vector<godot::Vector2> &p_values) {
    godot::PackedVector2Array out;
    for (const godot::Vector2 &v : p_values) out.push_back(v);
    return out;
}
inline godot::PackedFloat32Array packed(const std::vector<float> &p_values) {
    godot::PackedFloat32Array out;
    for (float v : p_values) out.push_back(v);
    return out;
}
inline godot::PackedInt32Array packed(const std::vector<int32_t> &p_values) {
    godot::PackedInt32Array out;
    for (int32_t v : p_values) out.push_back(v);
    return out;
}
inline std::vector<int32_t> unpacked(const godot::PackedInt32Array &p_values) {
    std::vector<int32_t> out;
    for (int64_t i = 0; i < p_values.size(); i++) out.push_back(p_values[i]);
    return out;
}
inline std::vector<godot::Vector2> unpacked(const godot::PackedVector2Array &p_values) {
    std::vector<godot::Vector2> out;
    for (int64_t i = 0; i < p_values.size(); i++) out.push_back(p_values[i]);
    return out;
}

} // namespace crowdtest
