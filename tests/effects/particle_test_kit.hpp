#pragma once

// A ParticleCore made by name as the scripts make it, driven through its bound methods, with the engine's
// global generator seeded (or given queued unit rolls) and the pool's validator run after every change.

#include "draw/draw_rec.hpp"
#include "effects/particle_core.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <standin/random.hpp>

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ptest {

using godot::Color;
using godot::PackedColorArray;
using godot::Rect2;
using godot::Variant;
using godot::Vector2;
using godot::standin::GlobalRngHook;

// The arguments of spawn, at the values of a plain particle.
struct SpawnArgs {
    Vector2 pos = Vector2(10, 10);
    Vector2 vel;
    float life = 1;
    float max_life = 1;
    Color c0 = Color(1, 0.5f, 0.25f, 1);
    Color c1 = Color(0.2f, 0.1f, 0.4f, 1);
    float size = 1;
    int32_t flags = 0;
    float drag = 0;
    float grav = 0;
    float floor_y = 1e9f;
    int32_t shape = 0;
    float swirl = 0;
    float sway = 0;
    float phase = 0;
    PackedColorArray ramp;
};

// One quad as drawn: where and in which colour.
struct Quad {
    Rect2 rect;
    Color col;
    bool operator==(const Quad &p_other) const { return rect == p_other.rect && col == p_other.col; }
};

inline std::vector<Quad> quads_of(const oskel::DrawSlot &p_slot) {
    std::vector<Quad> out;
    for (const oskel::DrawCmd &cmd : p_slot.cmds) {
        if (cmd.op != oskel::DRAW_OP_RECT) continue;
        out.push_back(Quad{Rect2(cmd.dst[0], cmd.dst[1], cmd.dst[2], cmd.dst[3]), cmd.color});
    }
    return out;
}

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        core = kit::make("ParticleCore");
        ASSERT_NE(pc(), nullptr);
        godot::UtilityFunctions::seed(11);
        GlobalRngHook::clear_rolls();
        GlobalRngHook::reset_draws();
    }
    void TearDown() override {
        GlobalRngHook::clear_rolls();
        EXPECT_TRUE(pc()->validate());
    }

    oskel::ParticleCore *pc() const {
        return godot::Object::cast_to<oskel::ParticleCore>(static_cast<godot::Object *>(core));
    }
    const std::vector<oskel::Particle> &parts() const { return pc()->all_particles(); }
    const oskel::Particle &last() const { return parts().back(); }

    // Script calls; each mutating one is followed by the validator.
    template <typename... Args>
    Variant call(const char *p_method, const Args &...p_args) {
        const kit::CallResult result = kit::try_call(core, p_method, p_args...);
        EXPECT_TRUE(result.ok()) << p_method << ": " << result.message;
        EXPECT_TRUE(pc()->validate()) << "after " << p_method;
        return result.value;
    }
    void spawn(const SpawnArgs &a) {
        call("spawn", a.pos, a.vel, a.life, a.max_life, a.c0, a.c1, a.size, a.flags, a.drag, a.grav,
             a.floor_y, a.shape, a.swirl, a.sway, a.phase, a.ramp);
    }
    // n plain particles of the current source, minor when p_minor.
    void spawn_n(int p_n, bool p_minor = false) {
        SpawnArgs a;
        a.flags = p_minor ? oskel::ParticleFlag::MINOR : 0;
        for (int i = 0; i < p_n; i++) {
            a.pos = Vector2(float(i), 0);
            spawn(a);
        }
    }
    int64_t count() { return call("count"); }
    void update(float p_dt, const Rect2 &p_cull = Rect2(), float p_clock = 0) {
        call("update", p_dt, p_clock, p_cull);
    }

    // The quads of one layer, read as the rects recorded into an active DrawRec; also the draw's result.
    std::vector<Quad> drawn(bool p_add = false, float p_clock = 0, int64_t *r_result = nullptr) {
        const Variant rec = kit::make("DrawRec");
        kit::call(rec, "begin", 0);
        const int64_t result = kit::call(core, "draw", godot::RID(), p_add, p_clock);
        kit::call(rec, "end");
        if (r_result) *r_result = result;
        const oskel::DrawRec *native =
            godot::Object::cast_to<oskel::DrawRec>(static_cast<godot::Object *>(rec));
        std::vector<Quad> out = quads_of(*native->slot(0));
        EXPECT_EQ(int64_t(out.size()), result);
        return out;
    }

    Variant core;
};

} // namespace ptest
