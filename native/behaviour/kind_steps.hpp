#pragma once

// The behaviour machine's special kinds (ai 16-60). SimEnemies::think runs the frame every kind shares and
// then hands one enemy's step to its kind through the dispatch table (kind_table.cpp), indexed by ai - 16.
//
// A kind step reads and writes its enemy's columns and `m`, appends its events through emit(), and writes
// the velocity it wants into `move` ((0, 0) stands still). It sets `skip` to tell the caller to do nothing
// more for the enemy this frame. The shared operations the kinds use are in kind_ops.hpp.
//
// Each family of kinds lives in its own kinds_*.cpp file; a kind's behaviour is the body of its function
// there, so work on one family never touches the table or these declarations.

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

class SimEnemies;
struct EnemyStore;
struct PassEvents;

// One call of a kind step: think's arguments and the values its frame prepared. The enemy is `slot` of
// `store`; columns are indexed by slot on every use, since nothing may hold a column pointer across a write
// to `m`, which can release an enemy.
struct KindCtx {
    SimEnemies &se;
    EnemyStore &store;
    int32_t slot;
    int32_t index;        // the enemy's index in the pass's enemies Array: the second number of every event
    PassEvents &events;   // appended to only
    godot::Vector2 &move; // out: wanted velocity in pixels per second
    bool &skip;           // out: false on entry
    float dt;             // the enemy's effective step
    godot::Vector2 hero;  // the hero the enemy pursues
    float dist;           // from the enemy's pos to hero
    godot::Vector2 dir;   // unit direction to hero
    float reach;          // the pass hero's contact reach
    float speed;          // the enemy's speed, read before the step
    float sg;             // turning sign, +1 or -1, from m["sg"]
    bool first;           // this is the enemy's first step
};

using KindStep = void (*)(KindCtx &);

struct KindRow {
    int32_t id;
    const char *name; // the behaviour name of the enemy store
    KindStep step;
};

constexpr int32_t KIND_COUNT = 45;
// Row i is kind 16 + i.
extern const KindRow kind_table[KIND_COUNT];

// Drifting kinds (kinds_drifting.cpp).
void step_haunt(KindCtx &c);
void step_sundered(KindCtx &c);
void step_sundered_top(KindCtx &c);
void step_sundered_legs(KindCtx &c);
void step_gnat(KindCtx &c);
void step_grub(KindCtx &c);

// Sleeping ambushers (kinds_sleeping.cpp).
void step_mimic(KindCtx &c);
void step_heap(KindCtx &c);

// Melee wind-up kinds (kinds_melee.cpp).
void step_wisp(KindCtx &c);
void step_warden(KindCtx &c);
void step_lasher(KindCtx &c);

// Leaping, charging and rolling kinds (kinds_leaping.cpp).
void step_leaper(KindCtx &c);
void step_tusker(KindCtx &c);
void step_bramble(KindCtx &c);

// Ranged and casting kinds (kinds_ranged.cpp).
void step_raiser(KindCtx &c);
void step_slinger(KindCtx &c);
void step_juggler(KindCtx &c);
void step_sapper(KindCtx &c);
void step_totem(KindCtx &c);
void step_weaver(KindCtx &c);
void step_shaman(KindCtx &c);

// Burrowing and bursting kinds (kinds_bursting.cpp).
void step_bloater(KindCtx &c);
void step_thornworm(KindCtx &c);

// Ambushers and tricksters (kinds_tricksters.cpp).
void step_cocoon(KindCtx &c);
void step_blinker(KindCtx &c);
void step_gargoyle(KindCtx &c);
void step_saint(KindCtx &c);

// Later melee and bursting kinds (kinds_later_melee.cpp).
void step_slug(KindCtx &c);
void step_carrier(KindCtx &c);
void step_flailer(KindCtx &c);
void step_golem(KindCtx &c);
void step_thurifer(KindCtx &c);

// Later ranged and casting kinds (kinds_later_ranged.cpp).
void step_lancer(KindCtx &c);
void step_drake(KindCtx &c);
void step_lodestone(KindCtx &c);
void step_chorister(KindCtx &c);
void step_mirror(KindCtx &c);
void step_toller(KindCtx &c);
void step_inquisitor(KindCtx &c);

// Boss kinds (kinds_bosses.cpp).
void step_collector(KindCtx &c);
void step_treant(KindCtx &c);
void step_forgemaster(KindCtx &c);
void step_bishop(KindCtx &c);

// Paired and watching kinds (kinds_paired.cpp).
void step_seraph(KindCtx &c);
void step_hulk(KindCtx &c);

} // namespace oskel
