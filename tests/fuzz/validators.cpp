/*
 * Tells whether the library's stores and objects still hold together after an operation, and puts
 * process-wide state back between inputs. Two tables pair a printable name with a check: one for
 * state the process holds once, one for objects. failing_validator goes through the process table
 * first, then runs each live object through the whole object table, and stops at the first check
 * that fails. Both reset_process_state and live_handles scan the enemy store from ENEMY_FIRST_SLOT
 * up to its capacity, the first to release slots and the second to list them.
 */
#include "validators.hpp"

#include "value_pool.hpp"

#include "behaviour/act_clock.hpp"
#include "behaviour/behaviour_shutdown.hpp"
#include "behaviour/looks_registry.hpp"
#include "behaviour/mark_clock.hpp"
#include "behaviour/once_clip_table.hpp"
#include "behaviour/part_clock.hpp"
#include "behaviour/pass_events.hpp"
#include "combat/gun_mech_core.hpp"
#include "combat/pickup_store.hpp"
#include "combat/shot_store.hpp"
#include "combat/sim_pickups.hpp"
#include "combat/sim_shots.hpp"
#include "combat/sim_weapons.hpp"
#include "combat/sim_zones.hpp"
#include "draw/draw_rec.hpp"
#include "draw/fx_draw.hpp"
#include "draw/quad_batch.hpp"
#include "draw/sprite_batch.hpp"
#include "draw/ui_mesh.hpp"
#include "effects/arsenal_draw.hpp"
#include "effects/fx_items.hpp"
#include "effects/particle_core.hpp"
#include "effects/zone_draw.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"
#include "frame/combat_sim.hpp"
#include "kit/kit_draw.hpp"
#include "net/rep_core.hpp"
#include "net/snap_scan.hpp"
#include "reactions/res_core.hpp"
#include "reactions/res_fx.hpp"

#include "kit/canvas.hpp"
#include "kit/errors.hpp"

namespace fuzz {

using namespace godot;

namespace {

// Each instantiation is an ordinary function, so its address fits the plain pointer in
// ObjectValidator. A failed cast has to count as holding, because failing_validator runs every
// object through every row, whatever its class.
template <typename T>
bool object_holds(Object *p_object) {
    const T *typed = Object::cast_to<T>(p_object);
    return !typed || typed->validate();
}

} // namespace

// One line per store, pool or cache of the process.
const std::vector<Validator> &validators() {
    // Built once, on the first call. The lambdas capture nothing, which is what lets them convert
    // to function pointers, so a new check must reach its store through a global or an accessor.
    // Row order decides which name is reported when several stores are broken at once. A look
    // registry that does not exist counts as holding.
    static const std::vector<Validator> list = {
        {"enemy store", [] { return oskel::enemy_store().validate(); }},
        {"once-clip table", [] { return oskel::once_clip_table.validate(); }},
        {"look registry",
         [] { return !oskel::looks_registry_instance || oskel::looks_registry_instance->validate(); }},
        {"enemy pass events", [] { return oskel::pass_events().validate(); }},
        {"shot store", [] { return oskel::shot_store().validate(); }},
        {"pickup store", [] { return oskel::pickup_store().validate(); }},
        {"relic second-frame names", [] { return oskel::relic_second_frames_hold(); }},
    };
    return list;
}

// One line per class whose objects own a store, pool or cache.
const std::vector<ObjectValidator> &object_validators() {
    // One class may take several rows: SimEnemies has three, so that the reported name tells which
    // of its parts broke.
    static const std::vector<ObjectValidator> list = {
        {"CrowdCore grids", object_holds<oskel::CrowdCore>},
        {"SpriteBatch order, lists and quad pools", object_holds<oskel::SpriteBatch>},
        {"FxDraw sprite index and span caches", object_holds<oskel::FxDraw>},
        {"ArsenalDraw painter link", object_holds<oskel::ArsenalDraw>},
        {"ZoneDraw painter link, crack generator and outline cache", object_holds<oskel::ZoneDraw>},
        {"DrawRec slots", object_holds<oskel::DrawRec>},
        {"UiMeshN arrays and circle table", object_holds<oskel::UiMeshN>},
        {"CombatSim body store", object_holds<oskel::CombatSim>},
        {"SimEnemies separation buffers and idle pass context",
         [](Object *p_object) {
             const oskel::SimEnemies *se = Object::cast_to<oskel::SimEnemies>(p_object);
             return !se || (se->separation.validate() && se->pass_context_idle());
         }},
        {"SimEnemies mirrored swarm list and cells",
         [](Object *p_object) {
             const oskel::SimEnemies *se = Object::cast_to<oskel::SimEnemies>(p_object);
             return !se || se->mirror.validate();
         }},
        {"SimEnemies swarm cells and result lists",
         [](Object *p_object) {
             const oskel::SimEnemies *se = Object::cast_to<oskel::SimEnemies>(p_object);
             return !se || se->swarm_work.validate();
         }},
        {"SimShots scratch, kinds and gun looks", object_holds<oskel::SimShots>},
        {"SimPickups looks", object_holds<oskel::SimPickups>},
        {"GunMechCore pools", object_holds<oskel::GunMechCore>},
        {"SimWeapons query scratch", object_holds<oskel::SimWeapons>},
        {"SimZones cracks and run", object_holds<oskel::SimZones>},
        {"ActClock entries", object_holds<oskel::ActClock>},
        {"MarkClock marks", object_holds<oskel::MarkClock>},
        {"PartClock timers", object_holds<oskel::PartClock>},
        {"RepCore records and codec tables", object_holds<oskel::RepCore>},
        {"SnapScan values and clocks", object_holds<oskel::SnapScan>},
        {"KitDraw links and art cache", object_holds<oskel::KitDraw>},
        {"ParticleCore pool and source counts", object_holds<oskel::ParticleCore>},
        {"FxItems items, mote FIFO and painter link", object_holds<oskel::FxItems>},
        {"ResCore heroes and reactions", object_holds<oskel::ResCore>},
        {"ResFx records and strikes", object_holds<oskel::ResFx>},
    };
    return list;
}

// An empty list still checks the process-wide stores. The returned name is a string literal from
// the tables, so it stays valid and the caller must not free it.
const char *failing_validator(const std::vector<Variant> &p_objects) {
    for (const Validator &validator : validators()) {
        if (!validator.holds()) return validator.name;
    }
    for (const Variant &value : p_objects) {
        // Null both for a value that is not an object and for an object already freed, so callers
        // can pass plain call results and stale pool entries without sorting them out first.
        Object *obj = value.get_validated_object();
        if (!obj) continue;
        for (const ObjectValidator &validator : object_validators()) {
            if (!validator.holds(obj)) return validator.name;
        }
    }
    return nullptr;
}

// The engine logs are cleared last, so that anything the shutdown or the slot releases write to
// them does not carry over into the next input.
void reset_process_state() {
    oskel::FxDraw::clock = -1.0;
    oskel::QuadBatch::inst_off = false;
    oskel::QuadBatch::rows_px = 0;
    oskel::shutdown_behaviour();
    // Slots a program allocated by handle and never released; slots with an owner go with their ref.
    oskel::EnemyStore &store = oskel::enemy_store();
    // The live test comes first, so a free slot is not released a second time, and a slot that has
    // an owner is left alone.
    for (int32_t slot = oskel::ENEMY_FIRST_SLOT; slot < store.capacity(); slot++) {
        if (store.is_live(slot) && !store.owner[size_t(slot)]) store.release(slot);
    }
    kit::clear_engine_errors();
    kit::clear_engine_warnings();
    kit::clear_printed();
    kit::clear_canvas_logs();
    kit::clear_server_calls();
    kit::clear_rid_misuses();
}

// Slots come out in ascending order: with 5 and 9 live the result is {5, 9}. ValuePool::handle
// relies on this twice, for picking the same slot again on a replay and for taking the last entry
// as the highest live slot.
std::vector<int64_t> live_handles() {
    std::vector<int64_t> out;
    const oskel::EnemyStore &store = oskel::enemy_store();
    for (int32_t slot = oskel::ENEMY_FIRST_SLOT; slot < store.capacity(); slot++) {
        if (store.is_live(slot)) out.push_back(slot);
    }
    return out;
}

} // namespace fuzz
