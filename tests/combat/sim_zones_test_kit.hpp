#pragma once

// Shared by the ground-crack tests: a SimZones made as scripts make it with its native object beside it, a
// canvas target, cracks from small tables and a reader of the triangle arrays the canvas log holds.

#include "combat/sim_zones.hpp"

#include "../draw/fx_test_kit.hpp"
#include "../enemies/enemy_test_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace zonestest {

using fxtest::Canvas;

inline godot::PackedVector2Array points(std::initializer_list<godot::Vector2> p_points) {
    godot::PackedVector2Array out;
    for (const godot::Vector2 &p : p_points) out.push_back(p);
    return out;
}

inline godot::PackedFloat32Array floats(std::initializer_list<float> p_values) {
    godot::PackedFloat32Array out;
    for (float v : p_values) out.push_back(v);
    return out;
}

// A crack's shape and timing.
struct CrackSpec {
    godot::PackedVector2Array pts;
    godot::PackedFloat32Array dist;
    godot::Array branches;
    double speed = 1000;
    double width = 2;
    double len = 10;
    double cool = 2;
    double life = 6;
    godot::Color col = godot::Color(0.2f, 0.4f, 0.6f);
};

class SimZonesTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        zones = kit::make("SimZones");
        core = godot::Object::cast_to<oskel::SimZones>(zones.operator godot::Object *());
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(core->validate()); }

public:
    template <typename... Args>
    godot::Variant call(const char *p_method, const Args &...p_args) {
        const godot::Variant result = kit::call(zones, p_method, p_args...);
        EXPECT_TRUE(core->validate()) << "after " << p_method;
        return result;
    }

    int64_t add(const CrackSpec &p_c) {
        return call("crack_add", p_c.pts, p_c.dist, p_c.branches, p_c.speed, p_c.width, p_c.len, p_c.cool,
                    p_c.life, p_c.col);
    }
    // The mesh of crack h at age t: positions and colours.
    std::pair<godot::PackedVector2Array, godot::PackedColorArray> mesh(int64_t p_h, double p_t, bool p_hot) {
        const godot::Array m = call("crack_mesh", p_h, p_t, p_hot);
        return {m[0], m[1]};
    }

    // The triangle arrays drawn into the canvas: positions of each command.
    static std::vector<godot::PackedVector2Array> triangle_arrays(const godot::RID &p_ci) {
        std::vector<godot::PackedVector2Array> out;
        for (const kit::CanvasCmd &cmd : kit::canvas_log(p_ci)) {
            if (cmd.name == "canvas_item_add_triangle_array") out.push_back(cmd.args[1]);
        }
        return out;
    }

    godot::Variant zones;
    oskel::SimZones *core = nullptr;
};

} // namespace zonestest
