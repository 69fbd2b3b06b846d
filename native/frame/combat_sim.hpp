#pragma once

// CombatSim: the fixed-step clock of the combat simulation. `advance` turns real time into whole steps of
// STEP seconds, at most two per call, steps the attached modules in the order of their `order` numbers and
// rebuilds the body hash after each step; `alpha` is the interpolation factor for drawing between steps.
//
// Only the modules' hooks, which receive the driver, can fill the body store and the event streams.

#include "frame/body_store.hpp"
#include "frame/sim_module.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

struct HeroSlot {
    godot::Vector2 pos;
    godot::Vector2 vel;
    int32_t flags = 0;
};

class CombatSim : public godot::RefCounted {
    GDCLASS(CombatSim, godot::RefCounted)

public:
    static constexpr float STEP = 1.0f / 60.0f; // 0.016666668
    static constexpr float MAX_DT = 0.1f;
    static constexpr int32_t MAX_STEPS = 2;
    // Heroes are players; an index this large can only be a script's mistake and would exhaust memory.
    static constexpr int64_t MAX_HEROES = 4096;

    void attach(const godot::Ref<SimModule> &p_module);
    void load_content(const godot::String &p_kind, const godot::Dictionary &p_table);
    void set_hero(int64_t p_i, godot::Vector2 p_pos, godot::Vector2 p_vel, int64_t p_flags);
    int64_t advance(double p_real_dt);
    double alpha() const;
    godot::Array take_events();
    godot::PackedInt32Array query(godot::Vector2 p_pos, double p_r) const;
    void render(godot::Object *p_ci, int64_t p_layer, int64_t p_pass);
    void clear();
    int64_t body_count() const;

    // Native access for the modules' hooks.
    BodyStore &bodies() { return body_store; }
    std::vector<int32_t> &int_events() { return int_event_stream; }
    std::vector<float> &float_events() { return float_event_stream; }
    const std::vector<HeroSlot> &heroes() const { return hero_table; }
    double sim_time() const { return time; }
    // Checks the body store and the hero table; true when they hold. For tests and the call fuzzer.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    void run_step();

    BodyStore body_store;
    std::vector<HeroSlot> hero_table;
    double time = 0.0;
    float alpha_value = 0.0f;
    // Sorted by order, stably: modules of equal order keep their attach order.
    std::vector<godot::Ref<SimModule>> modules;
    std::vector<int32_t> int_event_stream;
    std::vector<float> float_event_stream;
    float accumulator = 0.0f;
    mutable std::vector<int32_t> query_ids; // scratch of `query`, reused
};

} // namespace oskel
