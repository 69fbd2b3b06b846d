/*
 * Each base hook only records its own bit in `inherited_hooks`; that set bit is what makes
 * `overrides` answer false for the hook afterwards.
 */
#include "frame/sim_module.hpp"

namespace oskel {

using namespace godot;

void SimModule::load_content(CombatSim *, const String &, const Dictionary &) {
    inherited_hooks |= SIM_HOOK_LOAD_CONTENT;
}

void SimModule::step(CombatSim *, float) {
    inherited_hooks |= SIM_HOOK_STEP;
}

void SimModule::render(CombatSim *, const RID &, int32_t, int32_t, float) {
    inherited_hooks |= SIM_HOOK_RENDER;
}

void SimModule::clear(CombatSim *) {
    inherited_hooks |= SIM_HOOK_CLEAR;
}

} // namespace oskel
