#pragma once

// SimFx: the effects module, stepped last. Its work is done through other classes' script methods, so its
// hooks are empty.

#include "frame/sim_module.hpp"

namespace oskel {

class SimFx : public SimModule {
    GDCLASS(SimFx, SimModule)

public:
    static constexpr int32_t ORDER = 60;

    SimFx() { order = ORDER; }

    void load_content(CombatSim *, const godot::String &, const godot::Dictionary &) override {}
    void step(CombatSim *, float) override {}
    void render(CombatSim *, const godot::RID &, int32_t, int32_t, float) override {}
    void clear(CombatSim *) override {}

protected:
    static void _bind_methods() {}
};

} // namespace oskel
