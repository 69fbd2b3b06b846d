#pragma once

// Test-only simulation modules: RecordingModule logs every hook call into a shared log, StepOnlyModule
// has its own version of `step` alone, so the driver must learn to skip its other hooks.

#include "frame/combat_sim.hpp"
#include "frame/sim_module.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>

#include <functional>
#include <string>
#include <vector>

namespace oskel_test {

struct HookCall {
    std::string hook;
    int tag = 0;
    oskel::CombatSim *sim = nullptr;
    float dt = 0.0f;
    godot::RID canvas;
    int32_t layer = 0;
    int32_t pass = 0;
    float alpha = 0.0f;
    godot::String kind;
    godot::Dictionary table;
};

std::vector<HookCall> &hook_log();

class RecordingModule : public oskel::SimModule {
    GDCLASS(RecordingModule, oskel::SimModule)

public:
    int tag = 0;
    // Runs inside `step`, after the call is logged.
    std::function<void(oskel::CombatSim *)> on_step;

    void set_order(int32_t p_order) { order = p_order; }

    void load_content(oskel::CombatSim *p_sim, const godot::String &p_kind,
                      const godot::Dictionary &p_table) override;
    void step(oskel::CombatSim *p_sim, float p_dt) override;
    void render(oskel::CombatSim *p_sim, const godot::RID &p_canvas, int32_t p_layer, int32_t p_pass,
                float p_alpha) override;
    void clear(oskel::CombatSim *p_sim) override;

protected:
    static void _bind_methods() {}
};

class StepOnlyModule : public oskel::SimModule {
    GDCLASS(StepOnlyModule, oskel::SimModule)

public:
    int steps = 0;
    void step(oskel::CombatSim *, float) override { steps++; }

protected:
    static void _bind_methods() {}
};

// Starts the library and registers the test modules once per process.
void start_library_with_test_modules();

godot::Ref<RecordingModule> make_recording_module(int p_tag, int32_t p_order);

} // namespace oskel_test
