/*
 * Implements the logging hooks of RecordingModule, which append to one log shared by all its
 * instances so that calls can be compared in order across modules by tag, together with the
 * helpers that register and build the test modules.
 */
#include "recording_module.hpp"

#include "kit/host.hpp"

namespace oskel_test {

using namespace godot;

std::vector<HookCall> &hook_log() {
    // Created on the first call and kept until the process ends, so entries of one test stay for
    // the next unless the caller clears the log.
    static std::vector<HookCall> log;
    return log;
}

void RecordingModule::load_content(oskel::CombatSim *p_sim, const String &p_kind, const Dictionary &p_table) {
    HookCall call;
    call.hook = "load_content";
    call.tag = tag;
    call.sim = p_sim;
    call.kind = p_kind;
    call.table = p_table;
    hook_log().push_back(call);
}

void RecordingModule::step(oskel::CombatSim *p_sim, float p_dt) {
    HookCall call;
    call.hook = "step";
    call.tag = tag;
    call.sim = p_sim;
    call.dt = p_dt;
    hook_log().push_back(call);
    // Calling an empty std::function throws, so a module without a callback skips it.
    if (on_step) on_step(p_sim);
}

void RecordingModule::render(oskel::CombatSim *p_sim, const RID &p_canvas, int32_t p_layer, int32_t p_pass,
                             float p_alpha) {
    HookCall call;
    call.hook = "render";
    call.tag = tag;
    call.sim = p_sim;
    call.canvas = p_canvas;
    call.layer = p_layer;
    call.pass = p_pass;
    call.alpha = p_alpha;
    hook_log().push_back(call);
}

void RecordingModule::clear(oskel::CombatSim *p_sim) {
    HookCall call;
    call.hook = "clear";
    call.tag = tag;
    call.sim = p_sim;
    hook_log().push_back(call);
}

void start_library_with_test_modules() {
    kit::library();
    // Guards against registering the same class twice when several tests call this in one process.
    static bool registered = false;
    if (registered) return;
    ClassDB::register_class<RecordingModule>();
    ClassDB::register_class<StepOnlyModule>();
    registered = true;
}

Ref<RecordingModule> make_recording_module(int p_tag, int32_t p_order) {
    Ref<RecordingModule> module;
    module.instantiate();
    module->tag = p_tag;
    module->set_order(p_order);
    return module;
}

} // namespace oskel_test
