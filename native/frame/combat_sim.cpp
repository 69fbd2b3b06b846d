#include "frame/combat_sim.hpp"
#include "core/packed_access.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rid.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Real time as the driver's float32. NaN, and negative values beyond float's range (which would become
// -inf), count as no time: kept in the accumulator they would break the driver for good (NaN: two steps
// on every later call; -inf: no step ever again). +inf is lowered to MAX_DT like any long frame.
float elapsed_of(double p_real_dt) {
    if (std::isnan(p_real_dt) || p_real_dt < -FLT_MAX) return 0.0f;
    if (p_real_dt > CombatSim::MAX_DT) return CombatSim::MAX_DT;
    return static_cast<float>(p_real_dt);
}

} // namespace

void CombatSim::attach(const Ref<SimModule> &p_module) {
    if (p_module.is_null()) return;
    modules.push_back(p_module);
    std::stable_sort(modules.begin(), modules.end(),
                     [](const Ref<SimModule> &p_a, const Ref<SimModule> &p_b) {
                         return p_a->get_order() < p_b->get_order();
                     });
}

// The module hooks are visited by index and through raw pointers: a hook may attach further modules, which
// reallocates the list, while the driver's own reference keeps every module alive.
void CombatSim::load_content(const String &p_kind, const Dictionary &p_table) {
    for (size_t k = 0; k < modules.size(); k++) {
        SimModule *module = modules[k].ptr();
        if (module->overrides(SIM_HOOK_LOAD_CONTENT)) module->load_content(this, p_kind, p_table);
    }
}

void CombatSim::set_hero(int64_t p_i, Vector2 p_pos, Vector2 p_vel, int64_t p_flags) {
    if (p_i < 0 || p_i >= MAX_HEROES) return;
    if (p_i >= static_cast<int64_t>(hero_table.size())) hero_table.resize(static_cast<size_t>(p_i) + 1);
    hero_table[static_cast<size_t>(p_i)] = {p_pos, p_vel, static_cast<int32_t>(p_flags)};
}

int64_t CombatSim::advance(double p_real_dt) {
    accumulator += elapsed_of(p_real_dt);
    if (accumulator < STEP) {
        alpha_value = accumulator / STEP;
        return 0;
    }
    int64_t steps = 0;
    while (true) {
        run_step();
        steps++;
        if (accumulator < STEP) {
            alpha_value = accumulator / STEP;
            return steps;
        }
        if (steps == MAX_STEPS) break;
    }
    // Still a whole step behind after the last allowed step: drop the backlog but keep half a step, so
    // drawing sits midway between the last two states instead of jumping.
    if (accumulator > STEP) {
        accumulator = STEP * 0.5f;
        alpha_value = 0.5f;
    } else {
        alpha_value = 1.0f; // exactly one whole step left, which the next call takes
    }
    return steps;
}

double CombatSim::alpha() const {
    return alpha_value;
}

Array CombatSim::take_events() {
    PackedInt32Array ints;
    ints.resize(static_cast<int64_t>(int_event_stream.size()));
    std::copy(int_event_stream.begin(), int_event_stream.end(), packed_write(ints));
    PackedFloat32Array floats;
    floats.resize(static_cast<int64_t>(float_event_stream.size()));
    std::copy(float_event_stream.begin(), float_event_stream.end(), packed_write(floats));
    int_event_stream.clear();
    float_event_stream.clear();
    Array result;
    result.push_back(ints);
    result.push_back(floats);
    return result;
}

PackedInt32Array CombatSim::query(Vector2 p_pos, double p_r) const {
    body_store.gather(p_pos, p_r, BODY_FLAG_LIVE | BODY_FLAG_QUERYABLE, query_ids);
    PackedInt32Array result;
    result.resize(static_cast<int64_t>(query_ids.size()));
    std::copy(query_ids.begin(), query_ids.end(), packed_write(result));
    return result;
}

void CombatSim::render(Object *p_ci, int64_t p_layer, int64_t p_pass) {
    CanvasItem *item = Object::cast_to<CanvasItem>(p_ci);
    if (item == nullptr) return;
    const RID canvas = item->get_canvas_item();
    const int32_t layer = static_cast<int32_t>(p_layer);
    const int32_t pass = static_cast<int32_t>(p_pass);
    for (size_t k = 0; k < modules.size(); k++) {
        SimModule *module = modules[k].ptr();
        if (module->overrides(SIM_HOOK_RENDER)) module->render(this, canvas, layer, pass, alpha_value);
    }
}

void CombatSim::clear() {
    for (size_t k = 0; k < modules.size(); k++) {
        SimModule *module = modules[k].ptr();
        if (module->overrides(SIM_HOOK_CLEAR)) module->clear(this);
    }
    body_store.clear();
    int_event_stream.clear();
    float_event_stream.clear();
    accumulator = 0.0f;
}

int64_t CombatSim::body_count() const {
    return static_cast<int64_t>(body_store.size()) - static_cast<int64_t>(body_store.free_bodies.size());
}

void CombatSim::run_step() {
    accumulator -= STEP;
    body_store.save_positions();
    for (size_t k = 0; k < modules.size(); k++) {
        SimModule *module = modules[k].ptr();
        if (module->overrides(SIM_HOOK_STEP)) module->step(this, STEP);
    }
    body_store.rebuild_grid();
    time += static_cast<double>(STEP);
}

// clang-format off
void CombatSim::_bind_methods() {
    ClassDB::bind_method(D_METHOD("attach", "module"), &CombatSim::attach);
    ClassDB::bind_method(D_METHOD("load_content", "kind", "table"), &CombatSim::load_content);
    ClassDB::bind_method(D_METHOD("set_hero", "i", "pos", "vel", "flags"), &CombatSim::set_hero);
    ClassDB::bind_method(D_METHOD("advance", "real_dt"), &CombatSim::advance);
    ClassDB::bind_method(D_METHOD("alpha"), &CombatSim::alpha);
    ClassDB::bind_method(D_METHOD("take_events"), &CombatSim::take_events);
    ClassDB::bind_method(D_METHOD("query", "pos", "r"), &CombatSim::query);
    ClassDB::bind_method(D_METHOD("render", "ci", "layer", "pass"), &CombatSim::render);
    ClassDB::bind_method(D_METHOD("clear"), &CombatSim::clear);
    ClassDB::bind_method(D_METHOD("body_count"), &CombatSim::body_count);
}
// clang-format on

bool CombatSim::validate() const {
    return body_store.validate() && int64_t(hero_table.size()) <= MAX_HEROES;
}

} // namespace oskel
