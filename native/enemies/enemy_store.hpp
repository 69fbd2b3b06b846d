#pragma once

// EnemyStore: the one process-wide record of every enemy, one array per per-enemy quantity.
//
// A slot is one row across all columns. Slots are never removed and never move: the store only grows, one
// slot at a time, when an allocation finds the free list empty. Released slots go on a LIFO free list and are
// reset in place when reused.
//
// Two slots are reserved. Slot 0 is the read sink: it holds the default record with the dead bit set, so a
// read through a stale handle sees a dead enemy at default values. Slot 1 is the write sink: writes through
// stale handles land there and nothing reads it as an enemy. Both are never alive and keep generation 0.
//
// Handles:
//   script handle h (a bare slot number): valid while 2 <= h < capacity and alive[h]; no generation test.
//   EnemyRef (slot, generation): valid while the slot is a valid script handle and its generation matches.
// Generations start at 1 and change at every release and every reuse, skipping 0, so an old handle stops
// matching and the unbound EnemyRef state (slot 0, generation 0) never matches a live slot.
//
// Column groups (each column is its own contiguous array, so a pass that reads k columns streams exactly k
// arrays and nothing else):
//   header     alive, generation, owner: the handle bookkeeping, tested by every handle check;
//   motion     read and written by every movement pass and the hit queries;
//   status     clocks and countdowns lowered every frame, hit points and the hit timers;
//   identity   values derived from the definition, kind and sprite, set once at spawn;
//   network    co-op target and the position correction's residual;
//   behaviour  caches of the behaviour and drawing passes, touched by nothing else;
//   engine     String, Dictionary and Array columns: engine values, emptied at shutdown so that none
//              outlives the engine.
//
// Pointers and references into columns do not survive a grow(), and a grow can happen inside any call that
// allocates a slot, including a script's EnemyRef construction. Passes index by slot and re-read the column
// after any call that may reach a script.
//
// Everything runs on the thread that calls the script methods; there are no locks.

#include "enemies/hit_shape.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class EnemyRef;

// Reserved slots.
constexpr int32_t ENEMY_READ_SINK = 0;
constexpr int32_t ENEMY_WRITE_SINK = 1;
constexpr int32_t ENEMY_FIRST_SLOT = 2;

// Per-hero memory of the "hulk" behaviour: where each of heroes 0-3 was last seen, and how long it has
// stood still there.
struct HeroWatch {
    godot::Vector2 last_pos[4] = {godot::Vector2(1e9f, 1e9f), godot::Vector2(1e9f, 1e9f),
                                  godot::Vector2(1e9f, 1e9f), godot::Vector2(1e9f, 1e9f)};
    float still_t[4] = {0, 0, 0, 0};
};

// The slot header: element type, name, value given to a slot appended by grow(). reset_slot() leaves it
// alone.
// clang-format off
#define OSKEL_ENEMY_HEADER_COLUMNS(X)                                                                        \
    X(uint8_t, alive, 0)              /* 1 while the slot holds a live enemy */                              \
    X(uint32_t, generation, 1)        /* wraps on purpose; 0 is skipped, reserved slots hold 0 */            \
    X(EnemyRef *, owner, nullptr)     /* the bound EnemyRef, not owning; null for script-made slots */

// Plain per-slot columns: element type, name, default (appended by grow(), written back by reset_slot()).
#define OSKEL_ENEMY_VALUE_COLUMNS(X)                                                                         \
    /* motion */                                                                                             \
    X(godot::Vector2, pos, godot::Vector2(0, 0))   /* position in pixels (field 3) */                        \
    X(godot::Vector2, vel, godot::Vector2(0, 0))   /* velocity (field 4) */                                  \
    X(godot::Vector2, kb, godot::Vector2(0, 0))    /* knockback velocity (field 51) */                       \
    X(godot::Vector2, sep, godot::Vector2(0, 0))   /* crowd separation push (field 49) */                    \
    X(godot::Vector2, aim, godot::Vector2(0, 0))   /* aim direction (field 32) */                            \
    X(float, r, 8.0f)                              /* body radius (field 7) */                               \
    X(float, speed, 30.0f)                         /* movement speed (field 8) */                            \
    X(float, scale, 1.0f)                          /* scale factor (field 9) */                              \
    X(float, face, 1.0f)                           /* facing sign (field 14) */                              \
    X(float, air, 0.0f)                            /* height above the ground (field 15) */                  \
    X(uint32_t, flags, 0u)                         /* EnemyFlags; the seven bool fields are bits of it */    \
    X(int32_t, ai, 0)                              /* BehaviourKind */                                       \
    X(int32_t, motion, 0)                          /* MotionClass of `state` */                              \
    /* status */                                                                                             \
    X(float, hp, 1.0f)                             /* hit points (field 5) */                                \
    X(float, max_hp, 1.0f)                         /* (field 6) */                                           \
    X(float, t, 0.0f)                              /* age clock (field 10) */                                \
    X(float, flash, 0.0f)                          /* hit-flash timer (field 11) */                          \
    X(float, squash, 0.0f)                         /* squash timer (field 12) */                             \
    X(float, spawn, 0.0f)                          /* spawn-in timer (field 13) */                           \
    X(float, burn, 0.0f)                           /* burn time left (field 18) */                           \
    X(float, burn_tick, 0.0f)                      /* (field 19) */                                          \
    X(float, poison, 0.0f)                         /* (field 20) */                                          \
    X(float, bleed, 0.0f)                          /* (field 21) */                                          \
    X(float, dot_tick, 0.0f)                       /* damage-over-time tick timer (field 22) */              \
    X(float, slow, 0.0f)                           /* (field 23) */                                          \
    X(float, slow_k, 1.0f)                         /* speed factor while slowed (field 24) */                \
    X(float, freeze, 0.0f)                         /* (field 25) */                                          \
    X(float, stun, 0.0f)                           /* (field 26) */                                          \
    X(float, cd, 0.0f)                             /* first cooldown (field 27) */                           \
    X(float, cd2, 0.0f)                            /* second cooldown (field 28) */                          \
    X(float, charge, 0.0f)                         /* (field 29) */                                          \
    X(float, state_t, 0.0f)                        /* time left in the current state (field 31) */           \
    X(float, seed, 0.0f)                           /* per-enemy random seed (field 34) */                    \
    X(float, anim_t, 0.0f)                         /* animation clock (field 41) */                          \
    X(float, hit_t, 99.0f)                         /* time since the last hit (field 42) */                  \
    X(float, curse, 0.0f)                          /* (field 44) */                                          \
    X(float, afx_t, 3.0f)                          /* affix timer of the enemy pass */                       \
    /* identity */                                                                                           \
    X(int32_t, dmg, 1)                             /* (field 16) */                                          \
    X(int32_t, xp, 1)                              /* (field 17) */                                          \
    X(int32_t, phase, 0)                           /* (field 39) */                                          \
    X(int32_t, swarm, 0)                           /* nonzero for swarm members (field 46) */                \
    X(int32_t, dflags, -1)                         /* DFlags of the definition, -1 for an empty one (48) */  \
    X(float, def_air, 0.0f)                        /* the definition's "air" */                              \
    X(float, def_foot, 0.0f)                       /* the definition's "foot" */                             \
    X(uint8_t, sprite_family, 0)                   /* SpriteFamily of `sprite` */                            \
    X(uint8_t, affix_cache, 0)                     /* AffixBits | 0x80 once computed; 0 = not computed */    \
    X(int32_t, m_count, 0)                         /* entries of `m` after init_enemy */                     \
    X(int32_t, shape_slot, 0)                      /* 0 = no hit shape, else 1 + index into `shapes` */      \
    /* network */                                                                                            \
    X(int32_t, net_id, 0)                          /* network id matched by the position correction */       \
    X(godot::Vector2, net_err, godot::Vector2(0, 0)) /* host-position error still to work off */             \
    X(int32_t, tgt_hero, -1)                       /* co-op target hero index */                             \
    X(float, tgt_until, 0.0f)                      /* time until which the co-op target holds */             \
    /* behaviour */                                                                                          \
    X(int32_t, prev_motion, 0)                     /* `motion` at the previous mirrored movement step */     \
    X(HeroWatch, hero_watch, HeroWatch())          /* per-hero memory of the "hulk" behaviour */             \
    X(int32_t, look_sprite, -1)                    /* look index of the sprite; -1 = not resolved */         \
    X(int32_t, look_anim, -1)                      /* look index of sprite and animation */                  \
    X(int32_t, look_swarm, -1)                     /* swarm look index */                                    \
    X(int32_t, mb_frame, -1)                       /* frame number for which mb_index holds */               \
    X(int32_t, mb_index, -1)                       /* instance index in that frame's sprite batch */

// Engine-valued per-slot columns. Every slot holds its own objects: release and reset give the slot new
// empty ones, so a Dictionary or Array that a script still holds keeps its contents.
#define OSKEL_ENEMY_ENGINE_COLUMNS(X)                                                                        \
    X(godot::String, look_anim_key, godot::String())  /* the `anim` for which look_anim was resolved */      \
    X(godot::String, kind, godot::String())           /* enemy kind name (field 0) */                        \
    X(godot::String, sprite, godot::String())         /* sprite name (field 2) */                            \
    X(godot::String, state, godot::String())          /* state name (field 30) */                            \
    X(godot::String, anim, godot::String())           /* animation name (field 40) */                        \
    X(godot::Dictionary, m, godot::Dictionary())      /* free-form data of scripts and behaviours (45) */    \
    X(godot::Dictionary, def, godot::Dictionary())    /* the enemy's definition (field 50) */                \
    X(godot::Dictionary, hit_cd, godot::Dictionary()) /* hit cooldowns kept for the scripts (field 52) */    \
    X(godot::Array, look, godot::Array())             /* look data kept for the scripts (field 53) */        \
    X(godot::Array, draw_cache, godot::Array())       /* draw data kept for the scripts (field 47) */
// clang-format on

struct EnemyStore {
#define OSKEL_DECLARE_COLUMN(p_type, p_name, p_default) std::vector<p_type> p_name;
    OSKEL_ENEMY_HEADER_COLUMNS(OSKEL_DECLARE_COLUMN)
    OSKEL_ENEMY_VALUE_COLUMNS(OSKEL_DECLARE_COLUMN)
    OSKEL_ENEMY_ENGINE_COLUMNS(OSKEL_DECLARE_COLUMN)
#undef OSKEL_DECLARE_COLUMN

    std::vector<int32_t> free_list; // released slots, reused last-in first-out
    int32_t live_count = 0;         // never below 0

    std::vector<HitShape> shapes;    // hit-shape pool; never shrinks before shutdown
    std::vector<int32_t> shape_free; // shape_slot values given back, reused last-in first-out

    // Given to every EnemyRef made for an existing slot.
    godot::Ref<godot::Script> enemy_script;

    // Slot lifecycle (enemy_store.cpp).

    // Number of slots, the reserved ones included; 0 before first use and after shutdown.
    int32_t capacity() const {
        return int32_t(alive.size());
    }
    // The script-handle rule.
    bool is_live(int64_t p_slot) const {
        return p_slot >= ENEMY_FIRST_SLOT && p_slot < int64_t(alive.size()) && alive[size_t(p_slot)] != 0;
    }
    // The EnemyRef handle rule.
    bool valid_ref(int64_t p_slot, uint32_t p_generation) const {
        return is_live(p_slot) && generation[size_t(p_slot)] == p_generation;
    }

    // First use: appends and marks the two reserved slots while the store has none. Does nothing once the
    // store has been closed, so that no engine value enters it after shutdown.
    void ensure_reserved();
    // Appends one slot to every per-slot column. May reallocate every column.
    void grow();
    // Returns a live slot, the last released one first, else a new one; 0 once the store is closed.
    int32_t alloc(EnemyRef *p_owner, uint32_t *r_generation);
    void reset_slot(int32_t p_slot);
    // Frees one live slot; reserved, out-of-range and free slots and any slot after shutdown are ignored.
    void release(int64_t p_slot);
    // Frees the slot only for its owner (or when it has none), and only while the generation matches.
    void release_if_owner(int64_t p_slot, uint32_t p_generation, const EnemyRef *p_caller);
    // Empties the store at shutdown and closes it for good.
    void clear();
    // Checks the store's invariants; true when they hold. For tests and the call fuzzer: every column one
    // length, the reserved slots never alive and without owner, the free list of dead enemy slots each
    // once, live_count equal to the alive slots, no live slot at generation 0, every owner an EnemyRef bound
    // to its slot and generation, and the shape pool split between the slots and its free list.
    bool validate() const;

    // Field access (enemy_fields.cpp). Field ids are rows of the field table.

    // A slot outside the store reads slot 0. Containers of slot 0 come back as new empty objects, so that
    // a script changing what a stale read gave it cannot change the default record.
    godot::Variant get_field(int64_t p_slot, int64_t p_id) const;
    // Writes only when 1 <= slot < capacity.
    void set_field(int64_t p_slot, int64_t p_id, const godot::Variant &p_value);
    // The writer of all 54 fields. The caller applies its handle rule; a slot outside the store is ignored,
    // as it is by every slot-taking operation below.
    void write_field(int32_t p_slot, int64_t p_id, const godot::Variant &p_value);
    godot::String get_state(int32_t p_slot) const;
    void set_kind(int32_t p_slot, const godot::String &p_kind);
    void set_sprite(int32_t p_slot, const godot::String &p_sprite);
    void set_state(int32_t p_slot, const godot::String &p_state);
    void set_motion(int32_t p_slot, int32_t p_motion);
    void set_def(int32_t p_slot, const godot::Dictionary &p_def);
    // AffixBits of the slot's m["affix"], parsed once and then read from `affix_cache`.
    int32_t affix_bits(int32_t p_slot);

    // By name: null for a name that is no field; writes only when 1 <= slot < capacity.
    godot::Variant get_by_name(int64_t p_slot, const godot::StringName &p_name) const;
    void set_by_name(int64_t p_slot, const godot::StringName &p_name, const godot::Variant &p_value);
    // Writes every entry of d whose key names a field, in d's key order; live slots only.
    void apply_dict(int64_t p_slot, const godot::Dictionary &p_d);
    // Name -> value of the replicated fields of a live slot, in id order; empty for any other slot.
    godot::Dictionary snapshot_dict(int64_t p_slot) const;
    // The replicated fields of the default record (with the dead bit clear).
    godot::Dictionary defaults_dict();
    // Sets a live slot up from its kind and definition; other slots are left alone.
    void init_enemy(int64_t p_slot, const godot::String &p_kind, const godot::Dictionary &p_def,
                    const godot::Vector2 &p_pos, float p_max_hp, float p_speed, float p_t, float p_seed,
                    float p_cd, double p_born_time);

    // Hit shapes (hit_shape.cpp).

    // Sets (count >= 1, at most 24 used) or removes (count < 1) the shape of a slot 2 <= slot < capacity,
    // alive or not; xyrw holds four floats per circle.
    void set_hit_shape(int32_t p_slot, const float *p_xyrw, int32_t p_count);
    // Does the circle (p, r) touch the slot's shape, vertical distances divided by y_scale. The outputs,
    // when given, receive the touched circle's contact point and weight. False for a slot outside the store.
    bool shape_hit(int64_t p_slot, godot::Vector2 *r_point, float *r_weight, const godot::Vector2 &p_p,
                   double p_r, double p_y_scale) const;
    // Does the segment a-b widened by half touch the slot's shape. False for a slot outside the store.
    bool shape_hit_segment(int64_t p_slot, const godot::Vector2 &p_a, const godot::Vector2 &p_b,
                           double p_half) const;
    // The slot's shape record, or null when it has none or the slot is outside the store. The pointer lives
    // until the next set_hit_shape() of any slot.
    const HitShape *hit_shape_of(int64_t p_slot) const;

private:
    void give_back_shape(int32_t p_slot);
    godot::Dictionary replicated_dict(int32_t p_slot) const;
};

// Set by clear() at shutdown and never cleared: every release is ignored from then on.
extern bool enemy_store_closing;

// The process-wide store, with its reserved slots made on first use.
EnemyStore &enemy_store();

// Part of the entry's shutdown list: empties and closes the store.
void shutdown_enemy_store();

} // namespace oskel
