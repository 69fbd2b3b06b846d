#include "register_types.hpp"

#include "behaviour/act_clock.hpp"
#include "behaviour/behaviour_shutdown.hpp"
#include "behaviour/mark_clock.hpp"
#include "behaviour/part_clock.hpp"
#include "combat/gun_mech_core.hpp"
#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "combat/sim_pickups.hpp"
#include "combat/sim_shots.hpp"
#include "combat/sim_weapons.hpp"
#include "combat/sim_zones.hpp"
#include "core/engine_names.hpp"
#include "draw/draw_rec.hpp"
#include "draw/fx_draw.hpp"
#include "draw/shape_gen.hpp"
#include "draw/sprite_batch.hpp"
#include "draw/ui_mesh.hpp"
#include "effects/arsenal_draw.hpp"
#include "effects/fury_embers.hpp"
#include "effects/fx_items.hpp"
#include "effects/particle_core.hpp"
#include "effects/zone_draw.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"
#include "frame/boot_present.hpp"
#include "frame/combat_sim.hpp"
#include "frame/nprof_api.hpp"
#include "frame/sampler.hpp"
#include "frame/sim_fx.hpp"
#include "frame/sim_module.hpp"
#include "kit/kit_draw.hpp"
#include "net/rep_core.hpp"
#include "net/snap_scan.hpp"
#include "reactions/res_core.hpp"
#include "reactions/res_fx.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <iterator>

namespace oskel {

using namespace godot;

// The registration order is fixed: scripts and saved data see the classes in this order, and a base class
// must come before the classes derived from it. Each class joins the list at its own position.
//
//   1 BootPresent      12 ArsenalDraw    23 CombatSim
//   2 CrowdCore        13 ShapeGen       24 SimModule (abstract)
//   3 ParticleCore     14 ZoneDraw       25 EnemyRef
//   4 SpriteBatch      15 FxItems        26 SimEnemies
//   5 SnapScan         16 FuryEmbers     27 SimShots
//   6 PartClock        17 KitDraw        28 ShotRef
//   7 MarkClock        18 UiMeshN        29 SimWeapons
//   8 ActClock         19 DrawRec        30 SimFx
//   9 GunMechCore      20 ResCore        31 SimPickups
//  10 RepCore          21 ResFx          32 PickupRef
//  11 FxDraw           22 NProfApi       33 SimZones
void register_classes() {
    GDREGISTER_CLASS(BootPresent);
    GDREGISTER_CLASS(CrowdCore);
    GDREGISTER_CLASS(ParticleCore);
    GDREGISTER_CLASS(SpriteBatch);
    GDREGISTER_CLASS(SnapScan);
    GDREGISTER_CLASS(PartClock);
    GDREGISTER_CLASS(MarkClock);
    GDREGISTER_CLASS(ActClock);
    GDREGISTER_CLASS(GunMechCore);
    GDREGISTER_CLASS(RepCore);
    GDREGISTER_CLASS(FxDraw);
    GDREGISTER_CLASS(ArsenalDraw);
    GDREGISTER_CLASS(ShapeGen);
    GDREGISTER_CLASS(ZoneDraw);
    GDREGISTER_CLASS(FxItems);
    GDREGISTER_CLASS(FuryEmbers);
    GDREGISTER_CLASS(KitDraw);
    GDREGISTER_CLASS(UiMeshN);
    GDREGISTER_CLASS(DrawRec);
    GDREGISTER_CLASS(ResCore);
    GDREGISTER_CLASS(ResFx);
    register_nprof();
    GDREGISTER_CLASS(CombatSim);
    GDREGISTER_ABSTRACT_CLASS(SimModule);
    GDREGISTER_CLASS(EnemyRef);
    GDREGISTER_CLASS(SimEnemies);
    GDREGISTER_CLASS(SimShots);
    GDREGISTER_CLASS(ShotRef);
    GDREGISTER_CLASS(SimWeapons);
    GDREGISTER_CLASS(SimFx);
    GDREGISTER_CLASS(SimPickups);
    GDREGISTER_CLASS(PickupRef);
    GDREGISTER_CLASS(SimZones);
}

// The sampler goes first, so that no sample can arrive while the stores are being emptied. Then each
// subsystem empties its process-wide state, the enemy behaviour caches before the enemy store and later the
// pickup and shot stores; the engine names go last, since the steps before may still compare with them.
const ShutdownStep SHUTDOWN_STEPS[] = {
    {"sampler", stop_sampling},
    {"behaviour caches", shutdown_behaviour},
    {"enemy store", shutdown_enemy_store},
    {"pickup store", shutdown_pickup_store},
    {"shot store", shutdown_shot_store},
    {"engine names", free_engine_names},
};

const ShutdownStep *shutdown_steps(int *r_count) {
    *r_count = int(std::size(SHUTDOWN_STEPS));
    return SHUTDOWN_STEPS;
}

void shut_down() {
    for (const ShutdownStep &step : SHUTDOWN_STEPS) step.run();
}

} // namespace oskel
