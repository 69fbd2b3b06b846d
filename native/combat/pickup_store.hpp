#pragma once

// PickupStore: the one process-wide record of every pickup, one array per column.
//
// A slot is one row across all columns. Slots are never removed and never move: the store grows by one
// slot whenever an allocation finds the free list empty, and released slots wait on a LIFO free list, so
// the arrays grow only to the largest number of pickups alive at once. Scripts hold slots through
// PickupRef, one ref per slot for the slot's whole life.
//
// Slot 0 exists from the first use on and is never handed out. It holds the default record, which reads
// through stale refs see, and it takes the writes made through stale refs, after being reset to the
// defaults before each such write. The first slot handed out is 1.
//
// Generations: every slot starts at 1; a release adds 1, wrapping through the unsigned range and
// skipping 0, so a released slot no longer matches the refs made for it and the unbound ref state
// (slot 0, generation 0) never matches anything. Allocation keeps the generation.
//
// Pointers into columns do not survive a grow(), and a grow can happen inside any PickupRef construction.
// Dropping a `kind` String is harmless, but dropping an `item` Dictionary can destroy refs kept inside it,
// whose destructors re-enter the store: every operation that replaces an item finishes its bookkeeping
// first and lets the old value go last.
//
// Everything runs on the thread that calls the script methods; there are no locks.

#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class PickupRef;

constexpr int32_t PICKUP_DEFAULT_SLOT = 0;
constexpr int32_t PICKUP_FIRST_SLOT = 1;

// Bits of `kind_flags`.
namespace PickupKindFlags {
constexpr int32_t SOUL = 1;   // the kind begins with "soul"
constexpr int32_t HEART = 2;  // "heart" or "heart_half"
constexpr int32_t COIN = 4;   // "coin"
constexpr int32_t SOUL_L = 8; // "soul_l"
} // namespace PickupKindFlags

// Values of `kind_class`; they select the look in draw preparation.
namespace PickupClass {
constexpr int32_t OTHER = -1;
constexpr int32_t SOUL_S = 0;
constexpr int32_t SOUL_M = 1;
constexpr int32_t SOUL_L = 2;
constexpr int32_t COIN = 3;
constexpr int32_t HEART_HALF = 4;
constexpr int32_t HEART = 5;
constexpr int32_t KEY = 6;
constexpr int32_t BOMB = 7;
} // namespace PickupClass

// Values of `state`. The step moves a pickup from IDLE to LIFT and from LIFT to FLIGHT; the scripts set
// GONE (and may set any other value, which the step only ages).
namespace PickupState {
constexpr int32_t IDLE = 0;   // resting or falling; may be attracted or touched
constexpr int32_t LIFT = 1;   // the short hop before the flight
constexpr int32_t FLIGHT = 2; // flying along a curve to a hero
constexpr int32_t GONE = 3;   // collected; compact() removes it from lists
} // namespace PickupState

// The pickup columns, in the order of the script fields (the order of PickupRef's accessors and of its
// replicated field list), each native-only column beside the field it belongs to:
//   X(name, field, family, storage type, default, replicated)
// field: FIELD when PickupRef has a get_/set_ pair and a property of that name, NONE for native columns.
// family: the accessor family at the script boundary (KIND String through pickup_kind_class, V2 Vector2,
// F64 float, I32 int keeping its low 32 bits, DICT shared Dictionary, BOOL bool stored as a byte; NATIVE
// for none).
// `val`, `price`, `item` and `open` are the scripts' data: stored and replicated, read by no native pass.
// clang-format off
#define OSKEL_PICKUP_COLUMNS(X)                                                                              \
    X(kind,        FIELD, KIND,   godot::String,     godot::String("soul_s"), true)  /* kind name */         \
    X(kind_flags,  NONE,  NATIVE, int32_t,           PickupKindFlags::SOUL,   false) /* of `kind` */         \
    X(kind_class,  NONE,  NATIVE, int32_t,           PickupClass::SOUL_S,     false) /* of `kind` */         \
    X(pos,         FIELD, V2,     godot::Vector2,    godot::Vector2(0, 0),    true)  /* ground position */   \
    X(z,           FIELD, F64,    double,            0.0,                     true)  /* height; 0 rests */   \
    X(vz,          FIELD, F64,    double,            0.0,                     true)  /* upward speed */      \
    X(vel,         FIELD, V2,     godot::Vector2,    godot::Vector2(0, 0),    true)  /* ground velocity */   \
    X(val,         FIELD, I32,    int32_t,           1,                       true)  /* amount carried */    \
    X(t,           FIELD, F64,    double,            0.0,                     true)  /* age, seconds */      \
    X(state,       FIELD, I32,    int32_t,           PickupState::IDLE,       true)  /* PickupState */       \
    X(st,          FIELD, F64,    double,            0.0,                     true)  /* time in lift/flight */ \
    X(from,        FIELD, V2,     godot::Vector2,    godot::Vector2(0, 0),    true)  /* flight start */      \
    X(ctrl,        FIELD, V2,     godot::Vector2,    godot::Vector2(0, 0),    true)  /* flight control point */ \
    X(dur,         FIELD, F64,    double,            0.3,                     true)  /* flight duration */   \
    X(price,       FIELD, I32,    int32_t,           0,                       true)  /* shop price */        \
    X(item,        FIELD, DICT,   godot::Dictionary, godot::Dictionary(),     true)  /* item description */  \
    X(open,        FIELD, BOOL,   uint8_t,           0,                       true)  /* scripts' flag */     \
    X(magnetic,    FIELD, BOOL,   uint8_t,           1,                       true)  /* pulled by magnets */ \
    X(owner,       FIELD, I32,    int32_t,           -1,                      true)  /* hero index; -1 any */ \
    X(to,          FIELD, I32,    int32_t,           -1,                      true)  /* target hero index */ \
    X(drawn_frame, NONE,  NATIVE, int64_t,           -1,                      false) /* last native draw */
// clang-format on

struct PickupStore {
    // Slot bookkeeping: one entry per slot, the same length as every column.
    std::vector<uint8_t> alive;         // 1 while a PickupRef owns the slot
    std::vector<int32_t> generation;    // never 0
    std::vector<PickupRef *> owner_ref; // the owning ref, not owning it back; null when free

#define OSKEL_DECLARE_PICKUP_COLUMN(p_name, p_field, p_family, p_type, p_default, p_replicated)              \
    std::vector<p_type> p_name;
    OSKEL_PICKUP_COLUMNS(OSKEL_DECLARE_PICKUP_COLUMN)
#undef OSKEL_DECLARE_PICKUP_COLUMN

    std::vector<int32_t> free_list; // released slots, reused last in, first out
    int32_t live_count = 0;         // slots owned by a ref

    // Number of slots, slot 0 included; 0 before first use and after shutdown.
    int32_t slot_count() const {
        return int32_t(alive.size());
    }

    // Returns a slot for a new owner and its generation: the last released one first (reset to the
    // defaults), else a new one. Slot 0 and generation 0 once the store is closed. May reallocate every
    // column, and may destroy the reused slot's old item.
    int32_t alloc(PickupRef *p_owner, int32_t *r_generation);
    // Frees the slot when it is live, its generation matches and the caller owns it; ignored otherwise and
    // after shutdown. The slot's item is dropped after its bookkeeping is done.
    void release(int64_t p_slot, int32_t p_generation, const PickupRef *p_owner);
    // Appends one slot: not alive, generation 1, every column at its default.
    void grow();
    // Writes every column's default into the slot (a new empty item); bookkeeping stays as it is.
    void reset_slot(int32_t p_slot);
    // Empties every column at shutdown and closes the store for good.
    void clear();
    // Checks the store's invariants; true when they hold. For tests.
    bool validate() const;
};

// Set by clear() at shutdown and never cleared: releases are ignored and nothing is appended from then on.
extern bool pickup_store_closing;

// The process-wide store, with slot 0 appended on first use (never after shutdown).
PickupStore &pickup_store();

// Stores a kind in an existing slot and derives its `kind_flags` and `kind_class`.
void pickup_kind_class(int32_t p_slot, const godot::String &p_kind);

// Part of the entry's shutdown list: empties and closes the store.
void shutdown_pickup_store();

} // namespace oskel
