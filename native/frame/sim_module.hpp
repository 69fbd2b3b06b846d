#pragma once

// SimModule: the base of the simulation modules that CombatSim steps in the order of their `order`
// numbers. The four hooks receive the driver; the base versions do nothing, and the driver stops calling a
// hook of a module once it has seen that the module's class keeps the base version.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>

namespace oskel {

class CombatSim;

enum SimHook : uint8_t {
    SIM_HOOK_LOAD_CONTENT = 1,
    SIM_HOOK_STEP = 2,
    SIM_HOOK_RENDER = 4,
    SIM_HOOK_CLEAR = 8,
};

class SimModule : public godot::RefCounted {
    GDCLASS(SimModule, godot::RefCounted)

public:
    static constexpr int32_t DEFAULT_ORDER = 50;

    // Hooks, called by the driver with itself. An override must not call the base version: the driver
    // takes a call that reaches the base version as the sign that the class has no version of its own,
    // and skips that hook of the module from then on.
    virtual void load_content(CombatSim *p_sim, const godot::String &p_kind,
                              const godot::Dictionary &p_table);
    virtual void step(CombatSim *p_sim, float p_dt);
    virtual void render(CombatSim *p_sim, const godot::RID &p_canvas, int32_t p_layer, int32_t p_pass,
                        float p_alpha);
    virtual void clear(CombatSim *p_sim);

    int32_t get_order() const { return order; }
    // Whether the module's class has its own version of the hook, as far as the driver has seen.
    bool overrides(SimHook p_hook) const { return (inherited_hooks & p_hook) == 0; }

protected:
    static void _bind_methods() {}

    // Sort key of the driver's module list; each module class sets its own in its constructor.
    int32_t order = DEFAULT_ORDER;

private:
    // Hooks whose base version has run for this object: only a class without its own version reaches them.
    uint8_t inherited_hooks = 0;
};

} // namespace oskel
