#pragma once

// ShotStore: the one process-wide pool of shot records, one whole ShotRecord per slot.
//
// Layout: an array of structures, not columns. A shot step reads and writes most of a shot's fields
// together, so one record per shot touches one run of memory; the enemy store's columns suit passes that
// read a few fields of many enemies, which no shot pass does.
//
// Deletion policy: stable slots with a LIFO free list. Scripts hold ShotRefs (slot, generation) for the
// whole life of a shot, so slots never move; the array grows only to the largest number of shots alive at
// once, one slot at a time.
//
// Slot 0 is the default record. It is never handed out: stale handles read it, and a write through a stale
// handle first resets it to the defaults and then lands there. The first slot handed to a ShotRef is 1.
//
// Generations: 1 when a slot is appended, one more at every release (wrapping through uint32, 0 becoming
// 1), unchanged by allocation. A ShotRef matches its slot while the generations are equal, so a released
// slot stops matching at once.
//
// Re-entrancy: destroying a record's `target`, its `hit` keys or its Strings can run another ShotRef's
// destructor, and through it release(), a new allocation (which may reallocate the record array) or a
// script. The operations below therefore finish their bookkeeping first and destroy old values last, and
// no reference into `records` is held across a destruction or across any call that may reach a script.
// Pointers and references into the arrays do not survive a grow() either.
//
// Everything runs on the thread that calls the script methods; there are no locks.

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class ShotRef;

// The shot record's fields in record order: X(name, script type, storage type, default, replicated,
// script-visible). The script type is the engine Variant type of the field's accessors and property (NIL
// for the native bookkeeping at the end); bools are stored as one byte. The record, its reset, the ShotRef
// accessors and property table, the replicated names and the replication's readers all walk this list.
// clang-format off
#define OSKEL_SHOT_FIELDS(X)                                                                                 \
    X(pos,            VECTOR2,    godot::Vector2,    godot::Vector2(0, 0),                     1, 1)         \
    X(vel,            VECTOR2,    godot::Vector2,    godot::Vector2(0, 0),                     1, 1)         \
    X(life,           FLOAT,      double,            1.0,                                      1, 1)         \
    X(dmg,            FLOAT,      double,            1.0,                                      1, 1)         \
    X(pierce,         INT,        int64_t,           0,                                        1, 1)         \
    X(hostile,        BOOL,       uint8_t,           0,                                        1, 1)         \
    X(sprite,         STRING,     godot::String,     godot::String("spark"),                   1, 1)         \
    X(src,            STRING,     godot::String,     godot::String(),                          1, 1)         \
    X(hit,            DICTIONARY, godot::Dictionary, godot::Dictionary(),                      0, 1)         \
    X(r,              FLOAT,      double,            4.0,                                      1, 1)         \
    X(rot,            FLOAT,      double,            0.0,                                      1, 1)         \
    X(spin,           FLOAT,      double,            0.0,                                      1, 1)         \
    X(face_vel,       BOOL,       uint8_t,           1,                                        1, 1)         \
    X(home,           FLOAT,      double,            0.0,                                      1, 1)         \
    X(bounce,         INT,        int64_t,           0,                                        1, 1)         \
    X(kb,             FLOAT,      double,            40.0,                                     1, 1)         \
    X(color,          COLOR,      godot::Color,      godot::Color(1.0f, 0.7f, 0.28f, 1.0f),    1, 1)         \
    X(trail,          FLOAT,      double,            0.0,                                      1, 1)         \
    X(glow,           BOOL,       uint8_t,           1,                                        1, 1)         \
    X(explode,        FLOAT,      double,            0.0,                                      1, 1)         \
    X(boom_every,     INT,        int64_t,           1,                                        1, 1)         \
    X(burn,           BOOL,       uint8_t,           0,                                        1, 1)         \
    X(bleed,          FLOAT,      double,            0.0,                                      1, 1)         \
    X(freeze,         FLOAT,      double,            0.0,                                      1, 1)         \
    X(reap,           BOOL,       uint8_t,           0,                                        1, 1)         \
    X(brand,          STRING,     godot::String,     godot::String(),                          1, 1)         \
    X(evo,            BOOL,       uint8_t,           0,                                        1, 1)         \
    X(back,           BOOL,       uint8_t,           0,                                        1, 1)         \
    X(origin,         VECTOR2,    godot::Vector2,    godot::Vector2(0, 0),                     1, 1)         \
    X(range,          FLOAT,      double,            0.0,                                      1, 1)         \
    X(curve,          FLOAT,      double,            0.0,                                      1, 1)         \
    X(target,         OBJECT,     godot::Variant,    godot::Variant(),                         1, 1)         \
    X(z,              FLOAT,      double,            0.0,                                      1, 1)         \
    X(gun,            BOOL,       uint8_t,           0,                                        1, 1)         \
    X(pw,             FLOAT,      double,            1.0,                                      1, 1)         \
    X(el,             STRING,     godot::String,     godot::String(),                          1, 1)         \
    X(sc,             FLOAT,      double,            1.0,                                      1, 1)         \
    X(area,           FLOAT,      double,            1.0,                                      1, 1)         \
    X(speed0,         FLOAT,      double,            0.0,                                      1, 1)         \
    X(age,            FLOAT,      double,            0.0,                                      1, 1)         \
    X(split,          INT,        int64_t,           0,                                        1, 1)         \
    X(cluster,        INT,        int64_t,           0,                                        1, 1)         \
    X(chain,          INT,        int64_t,           0,                                        1, 1)         \
    X(ric,            INT,        int64_t,           0,                                        1, 1)         \
    X(boom,           FLOAT,      double,            0.0,                                      1, 1)         \
    X(patch,          FLOAT,      double,            0.0,                                      1, 1)         \
    X(wave,           FLOAT,      double,            0.0,                                      1, 1)         \
    X(wave_off,       FLOAT,      double,            0.0,                                      1, 1)         \
    X(accel,          FLOAT,      double,            0.0,                                      1, 1)         \
    X(grow,           FLOAT,      double,            0.0,                                      1, 1)         \
    X(mine,           FLOAT,      double,            0.0,                                      1, 1)         \
    X(drill,          BOOL,       uint8_t,           0,                                        1, 1)         \
    X(drill_t,        FLOAT,      double,            0.0,                                      1, 1)         \
    X(pull,           BOOL,       uint8_t,           0,                                        1, 1)         \
    X(seek_t,         FLOAT,      double,            0.0,                                      1, 1)         \
    X(spent,          BOOL,       uint8_t,           0,                                        1, 1)         \
    X(heavy,          BOOL,       uint8_t,           0,                                        1, 1)         \
    X(orbit_t,        FLOAT,      double,            0.0,                                      1, 1)         \
    X(orbit_a,        FLOAT,      double,            0.0,                                      1, 1)         \
    X(lob,            BOOL,       uint8_t,           0,                                        1, 1)         \
    X(sky,            BOOL,       uint8_t,           0,                                        1, 1)         \
    X(lob_from,       VECTOR2,    godot::Vector2,    godot::Vector2(0, 0),                     1, 1)         \
    X(lob_to,         VECTOR2,    godot::Vector2,    godot::Vector2(0, 0),                     1, 1)         \
    X(lob_t,          FLOAT,      double,            0.0,                                      1, 1)         \
    X(lob_dur,        FLOAT,      double,            0.5,                                      1, 1)         \
    X(owner,          INT,        int64_t,           -1,                                       1, 1)         \
    X(card,           STRING,     godot::String,     godot::String(),                          1, 1)         \
    X(ended,          BOOL,       uint8_t,           0,                                        0, 1)         \
    /* native bookkeeping */                                                                                 \
    X(special_motion, NIL,        uint8_t,           0,                                        0, 0)         \
    X(step_stamp,     NIL,        int64_t,           -1,                                       0, 0)         \
    X(el_code,        NIL,        int32_t,           4,                                        0, 0)         \
    X(kinds_seen,     NIL,        int32_t,           -1,                                       0, 0)         \
    X(hostile_kind,   NIL,        uint8_t,           0,                                        0, 0)         \
    X(look_index,     NIL,        int32_t,           -1,                                       0, 0)         \
    X(look_seen,      NIL,        int32_t,           -1,                                       0, 0)
// clang-format on

// Expands its arguments only when the flag of the field list is 1, so walkers can pick rows by a flag.
#define OSKEL_SHOT_WHEN_1(...) __VA_ARGS__
#define OSKEL_SHOT_WHEN_0(...)

// One shot. A default-constructed record holds every default of the field list, with a new empty `hit`
// Dictionary and a null `target`.
struct ShotRecord {
#define OSKEL_SHOT_DECLARE_FIELD(p_name, p_script, p_storage, p_default, p_replicated, p_visible)            \
    p_storage p_name = p_default;
    OSKEL_SHOT_FIELDS(OSKEL_SHOT_DECLARE_FIELD)
#undef OSKEL_SHOT_DECLARE_FIELD
};

// Expands its arguments only for the script types held as engine values (the Strings, the `hit`
// Dictionary, the `target` Variant); dropping the last two may destroy other shots.
#define OSKEL_SHOT_ENGINE_VECTOR2(...)
#define OSKEL_SHOT_ENGINE_FLOAT(...)
#define OSKEL_SHOT_ENGINE_INT(...)
#define OSKEL_SHOT_ENGINE_BOOL(...)
#define OSKEL_SHOT_ENGINE_STRING(...) __VA_ARGS__
#define OSKEL_SHOT_ENGINE_DICTIONARY(...) __VA_ARGS__
#define OSKEL_SHOT_ENGINE_COLOR(...)
#define OSKEL_SHOT_ENGINE_OBJECT(...) __VA_ARGS__
#define OSKEL_SHOT_ENGINE_NIL(...)

// The engine values of one record, taken out when the record is reset so that they can die last.
struct ShotEngineValues {
#define OSKEL_SHOT_DECLARE_ENGINE_VALUE(p_name, p_script, p_storage, p_default, p_replicated, p_visible)     \
    OSKEL_SHOT_ENGINE_##p_script(p_storage p_name;)
    OSKEL_SHOT_FIELDS(OSKEL_SHOT_DECLARE_ENGINE_VALUE)
#undef OSKEL_SHOT_DECLARE_ENGINE_VALUE
};

// The replicated field names in record order: the script fields without `hit` and `ended`.
#define OSKEL_SHOT_REPLICATED_NAME(p_name, p_script, p_storage, p_default, p_replicated, p_visible)          \
    OSKEL_SHOT_WHEN_##p_replicated(#p_name, )
inline constexpr const char *shot_field_names[] = {OSKEL_SHOT_FIELDS(OSKEL_SHOT_REPLICATED_NAME)};
#undef OSKEL_SHOT_REPLICATED_NAME
constexpr int32_t SHOT_REPLICATED_COUNT = int32_t(sizeof(shot_field_names) / sizeof(shot_field_names[0]));

// Element codes of `el`, kept in `el_code`.
enum ShotElement : int32_t {
    SHOT_EL_FIRE = 0,
    SHOT_EL_VOID = 1,
    SHOT_EL_HOLY = 2,
    SHOT_EL_STORM = 3,
    SHOT_EL_OTHER = 4,
};

// A slot and the generation it had when it was handed out.
struct ShotHandle {
    int32_t slot = 0;
    int32_t generation = 0;
};

struct ShotStore {
    std::vector<ShotRecord> records;
    std::vector<uint8_t> alive;       // 1 while a ShotRef owns the slot; 0 for slot 0 and released slots
    std::vector<int32_t> generation;  // see the generation rule above; never 0
    std::vector<ShotRef *> owner_ref; // the owning ShotRef, not owning it in turn; null when free
    std::vector<int32_t> free_list;   // released slots, reused last in, first out
    int32_t live_count = 0;           // slots owned by a ShotRef

    // Slots, slot 0 included; 0 before first use and after shutdown.
    int32_t slot_count() const { return int32_t(records.size()); }

    // Appends one default slot: not alive, generation 1, no owner. May reallocate every array.
    void grow();
    // A slot for a new owner, the last released one first (reset to the defaults), else a new one. Once the
    // store is closed it appends nothing and answers slot 0 with generation 0.
    ShotHandle alloc(ShotRef *p_owner);
    // Frees the slot when it is alive, its generation matches and p_owner owns it; anything else, and every
    // release once the store is closed, is ignored. The freed slot holds a default record at once.
    void release(int64_t p_slot, int32_t p_generation, const ShotRef *p_owner);
    // Writes a default record into one slot; a slot outside the store is ignored.
    void reset_record(int64_t p_slot);
    // Empties the store at shutdown and closes it for good.
    void clear();
    // Checks the store's invariants; true when they hold. For tests and the call fuzzer.
    bool validate() const;

private:
    // Writes the defaults into the slot's record and hands back its old engine values, for the caller to
    // drop last.
    ShotEngineValues renew_record(int32_t p_slot);
};

// Set by clear() at shutdown and never cleared: every release is ignored from then on, and the store takes
// no slot again.
extern bool shot_store_closing;

// The process-wide store, with slot 0 appended on first use (never once closed). Allocates only then.
ShotStore &shot_store();

// The element code of an element name: whole, case-sensitive names; anything else, "" too, is SHOT_EL_OTHER.
int32_t element_code(const godot::String &p_name);

// Part of the entry's shutdown list: empties and closes the store.
void shutdown_shot_store();

} // namespace oskel
