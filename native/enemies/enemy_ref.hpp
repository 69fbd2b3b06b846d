#pragma once

// EnemyRef: the scripts' handle to one enemy. It holds only a slot number and the generation the slot had
// when the ref was bound; every enemy datum lives in the EnemyStore.
//
// Ownership: a ref owns its slot for its life. Creating one allocates a new enemy at default values, and
// dropping the last reference to it releases that enemy. This also holds for the refs that ref_for_slot()
// makes for slots allocated by script (SimEnemies.alloc_handle): get_ref and refs_of hand out such a ref
// as the slot's new owner, so a script that drops a temporary ref from them releases the enemy. Scripts
// rely on this rule; keep the ref for as long as the enemy should live.
//
// The handle rule, applied on every call: the handle is valid while 2 <= handle < capacity, the slot is
// alive and its generation equals the ref's. Reads through an invalid handle see slot 0 (the dead default
// record), writes go to slot 1 (the write sink), so a stale ref can never touch a live enemy, even after
// its slot has been reused.
//
// Every accessor re-reads the store: a destructor run by a container write, or a script attached to a new
// ref, may change the store and reallocate its columns.

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

struct EnemyStore;

// The accessors in binding order: family, name, argument of the family, property usage.
//   HANDLE  the handle member (its get_handle/set_handle pair is bound once, before the accessors)
//   F32     float column             I32  int32 column (setters keep the low 32 bits)
//   BIT     bit of the flags column  V2   Vector2 column
//   STR     String column            STRW String column set through the store's writer for it
//   DICT    Dictionary column        DICTW Dictionary column set through the store's writer for it
//   ARR     Array column             AFX  the affix bits and their cache    M  the free-form `m` entry
// The six accessors outside the field table are not stored or shown in the editor.
// clang-format off
#define OSKEL_ENEMY_REF_ACCESSORS(X)          \
    X(HANDLE, handle, _, NONE)                \
    X(I32, net_id, _, NONE)                   \
    X(I32, tgt_hero, _, NONE)                 \
    X(F32, tgt_until, _, NONE)                \
    X(AFX, afx, _, NONE)                      \
    X(F32, afx_t, _, NONE)                    \
    X(STRW, kind, set_kind, DEFAULT)          \
    X(ARR, draw_cache, _, DEFAULT)            \
    X(I32, dflags, _, DEFAULT)                \
    X(V2, sep, _, DEFAULT)                    \
    X(BIT, berserk, BERSERK, DEFAULT)         \
    X(DICTW, def, set_def, DEFAULT)           \
    X(STRW, sprite, set_sprite, DEFAULT)      \
    X(V2, pos, _, DEFAULT)                    \
    X(V2, vel, _, DEFAULT)                    \
    X(V2, kb, _, DEFAULT)                     \
    X(F32, hp, _, DEFAULT)                    \
    X(F32, max_hp, _, DEFAULT)                \
    X(F32, r, _, DEFAULT)                     \
    X(F32, speed, _, DEFAULT)                 \
    X(F32, scale, _, DEFAULT)                 \
    X(F32, t, _, DEFAULT)                     \
    X(F32, flash, _, DEFAULT)                 \
    X(F32, squash, _, DEFAULT)                \
    X(F32, spawn, _, DEFAULT)                 \
    X(F32, face, _, DEFAULT)                  \
    X(F32, air, _, DEFAULT)                   \
    X(I32, dmg, _, DEFAULT)                   \
    X(I32, xp, _, DEFAULT)                    \
    X(F32, burn, _, DEFAULT)                  \
    X(F32, burn_tick, _, DEFAULT)             \
    X(F32, poison, _, DEFAULT)                \
    X(F32, bleed, _, DEFAULT)                 \
    X(F32, dot_tick, _, DEFAULT)              \
    X(F32, slow, _, DEFAULT)                  \
    X(F32, slow_k, _, DEFAULT)                \
    X(F32, freeze, _, DEFAULT)                \
    X(F32, stun, _, DEFAULT)                  \
    X(F32, cd, _, DEFAULT)                    \
    X(F32, cd2, _, DEFAULT)                   \
    X(F32, charge, _, DEFAULT)                \
    X(STRW, state, set_state, DEFAULT)        \
    X(F32, state_t, _, DEFAULT)               \
    X(V2, aim, _, DEFAULT)                    \
    X(BIT, dead, DEAD, DEFAULT)               \
    X(DICT, hit_cd, _, DEFAULT)               \
    X(F32, seed, _, DEFAULT)                  \
    X(BIT, elite, ELITE, DEFAULT)             \
    X(BIT, boss, BOSS, DEFAULT)               \
    X(BIT, hidden, HIDDEN, DEFAULT)           \
    X(BIT, fly, FLY, DEFAULT)                 \
    X(I32, phase, _, DEFAULT)                 \
    X(STR, anim, _, DEFAULT)                  \
    X(F32, anim_t, _, DEFAULT)                \
    X(F32, hit_t, _, DEFAULT)                 \
    X(BIT, reaped, REAPED, DEFAULT)           \
    X(F32, curse, _, DEFAULT)                 \
    X(M, m, _, DEFAULT)                       \
    X(I32, swarm, _, DEFAULT)                 \
    X(ARR, look, _, DEFAULT)
// clang-format on

// Value types of the accessor families, at the script boundary.
#define OSKEL_ER_TYPE_F32 double
#define OSKEL_ER_TYPE_I32 int64_t
#define OSKEL_ER_TYPE_AFX int64_t
#define OSKEL_ER_TYPE_BIT bool
#define OSKEL_ER_TYPE_V2 godot::Vector2
#define OSKEL_ER_TYPE_STR godot::String
#define OSKEL_ER_TYPE_STRW godot::String
#define OSKEL_ER_TYPE_DICT godot::Dictionary
#define OSKEL_ER_TYPE_DICTW godot::Dictionary
#define OSKEL_ER_TYPE_M godot::Dictionary
#define OSKEL_ER_TYPE_ARR godot::Array

// Argument types of the setters: scalars by value, engine values by reference.
#define OSKEL_ER_ARG_F32 double
#define OSKEL_ER_ARG_I32 int64_t
#define OSKEL_ER_ARG_AFX int64_t
#define OSKEL_ER_ARG_BIT bool
#define OSKEL_ER_ARG_V2 const godot::Vector2 &
#define OSKEL_ER_ARG_STR const godot::String &
#define OSKEL_ER_ARG_STRW const godot::String &
#define OSKEL_ER_ARG_DICT const godot::Dictionary &
#define OSKEL_ER_ARG_DICTW const godot::Dictionary &
#define OSKEL_ER_ARG_M const godot::Dictionary &
#define OSKEL_ER_ARG_ARR const godot::Array &

// The slot that the next EnemyRef constructed adopts instead of allocating one; 0 when empty. Set only by
// EnemyRef::ref_for_slot, for the duration of one construction.
extern int32_t pending_enemy_slot;

class EnemyRef : public godot::RefCounted {
    GDCLASS(EnemyRef, godot::RefCounted)

public:
    // Binds the new object to the pending slot when there is one, else to a newly allocated slot.
    EnemyRef();
    // Releases the slot when this ref still owns it.
    ~EnemyRef() override;

    // The EnemyRef of a live slot >= 2: its owner, or a new owner carrying the store's enemy script when
    // the slot has none. Null for any other slot, and for an owner that is already being destroyed. May run
    // a script (the attached one) and so change the store.
    static godot::Ref<EnemyRef> ref_for_slot(int32_t p_slot);

    // The slot and generation as bound, whatever their validity.
    int32_t slot() const { return handle; }
    uint32_t bound_generation() const { return generation; }
    // The handle rule; the read and write slots it selects.
    bool is_valid_in(const EnemyStore &p_store) const;
    int32_t read_slot(const EnemyStore &p_store) const;
    int32_t write_slot(const EnemyStore &p_store) const;

    // Script methods, in binding order.
    void hurt_set(const godot::PackedFloat32Array &p_xyrk);
    godot::PackedFloat32Array hurt_get() const;
    int64_t hurt_count() const;
    bool hurt_touch(const godot::Vector2 &p_p, double p_r) const;
    godot::Vector2 hurt_contact(const godot::Vector2 &p_p, double p_r) const;
    double hurt_mult(const godot::Vector2 &p_p, double p_r) const;

    int64_t get_handle() const;
    void set_handle(int64_t p_v);

#define OSKEL_ER_DECLARE_HANDLE(p_name)
#define OSKEL_ER_DECLARE_VALUE(p_family, p_name)                                                             \
    OSKEL_ER_TYPE_##p_family get_##p_name() const;                                                           \
    void set_##p_name(OSKEL_ER_ARG_##p_family p_v);
#define OSKEL_ER_DECLARE_F32(p_name) OSKEL_ER_DECLARE_VALUE(F32, p_name)
#define OSKEL_ER_DECLARE_I32(p_name) OSKEL_ER_DECLARE_VALUE(I32, p_name)
#define OSKEL_ER_DECLARE_AFX(p_name) OSKEL_ER_DECLARE_VALUE(AFX, p_name)
#define OSKEL_ER_DECLARE_BIT(p_name) OSKEL_ER_DECLARE_VALUE(BIT, p_name)
#define OSKEL_ER_DECLARE_V2(p_name) OSKEL_ER_DECLARE_VALUE(V2, p_name)
#define OSKEL_ER_DECLARE_STR(p_name) OSKEL_ER_DECLARE_VALUE(STR, p_name)
#define OSKEL_ER_DECLARE_STRW(p_name) OSKEL_ER_DECLARE_VALUE(STRW, p_name)
#define OSKEL_ER_DECLARE_DICT(p_name) OSKEL_ER_DECLARE_VALUE(DICT, p_name)
#define OSKEL_ER_DECLARE_DICTW(p_name) OSKEL_ER_DECLARE_VALUE(DICTW, p_name)
#define OSKEL_ER_DECLARE_M(p_name) OSKEL_ER_DECLARE_VALUE(M, p_name)
#define OSKEL_ER_DECLARE_ARR(p_name) OSKEL_ER_DECLARE_VALUE(ARR, p_name)
#define OSKEL_ER_DECLARE(p_family, p_name, p_arg, p_usage) OSKEL_ER_DECLARE_##p_family(p_name)
    OSKEL_ENEMY_REF_ACCESSORS(OSKEL_ER_DECLARE)
#undef OSKEL_ER_DECLARE

    // The field table, by name: all 54 names, the 47 replicated ones, the steps of the replicated Vector2
    // fields and the clocks of the replicated fields that have one.
    static godot::Array field_names();
    static godot::Array replicated_fields();
    static godot::Dictionary field_steps();
    static godot::Dictionary field_clocks();

protected:
    static void _bind_methods();

private:
    int32_t handle = 0;      // the slot; 0 when unbound
    uint32_t generation = 0; // the slot's generation when the handle was bound

    template <typename F>
    auto read(F p_read) const;
    template <typename F>
    void write(F p_write);
};

// The EnemyRef a Variant holds (its class or a class derived from it), or null.
EnemyRef *as_enemy_ref(const godot::Variant &p_value);

} // namespace oskel
