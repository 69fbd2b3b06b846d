#pragma once

// ShotRef: the scripts' handle to one shot. It holds only a slot number and the slot's generation at
// allocation; every shot datum lives in the ShotStore's record of that slot.
//
// Ownership: a ref takes a slot when it is made and releases it when its last reference drops; it is never
// pointed at another slot. A ref made after shutdown holds slot 0 with generation 0 and owns nothing.
//
// The handle rule, applied on every call: the ref reads its slot while 1 <= slot < slot count and the
// slot's generation equals the ref's; otherwise it reads record 0, the default record. A write through a
// failing handle first resets record 0 to the defaults and then lands there, so a stale ref never touches a
// live shot. After shutdown the store has no record at all: reads answer the defaults and writes go nowhere.
//
// Every accessor re-reads the store: dropping a replaced `target` or `hit` may run destructors that change
// the store and reallocate its records.

#include "combat/shot_store.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// Accessor types of the script types of the field list: what a getter returns, what a setter takes.
#define OSKEL_SHOT_GET_VECTOR2 godot::Vector2
#define OSKEL_SHOT_GET_FLOAT double
#define OSKEL_SHOT_GET_INT int64_t
#define OSKEL_SHOT_GET_BOOL bool
#define OSKEL_SHOT_GET_STRING godot::String
#define OSKEL_SHOT_GET_DICTIONARY godot::Dictionary
#define OSKEL_SHOT_GET_COLOR godot::Color
#define OSKEL_SHOT_GET_OBJECT godot::Variant

#define OSKEL_SHOT_ARG_VECTOR2 const godot::Vector2 &
#define OSKEL_SHOT_ARG_FLOAT double
#define OSKEL_SHOT_ARG_INT int64_t
#define OSKEL_SHOT_ARG_BOOL bool
#define OSKEL_SHOT_ARG_STRING const godot::String &
#define OSKEL_SHOT_ARG_DICTIONARY const godot::Dictionary &
#define OSKEL_SHOT_ARG_COLOR const godot::Color &
#define OSKEL_SHOT_ARG_OBJECT const godot::Variant &

class ShotRef : public godot::RefCounted {
    GDCLASS(ShotRef, godot::RefCounted)

public:
    // Takes a slot of the store, naming itself as its owner.
    ShotRef();
    // Releases the slot; once the store is closed this does nothing.
    ~ShotRef() override;

    // The slot and generation as taken, whatever their validity now.
    int32_t slot() const { return handle; }
    int32_t bound_generation() const { return generation; }
    // The slot this ref reads: its own while the handle rule holds, else 0. Only after shutdown is 0 not a
    // record of the store (slot_count() is then 0); callers treat that as "no record".
    // Inline: list walks call it once per shot.
    int32_t read_slot(const ShotStore &p_store) const {
        const bool valid =
            handle >= 1 && handle < p_store.slot_count() && p_store.generation[size_t(handle)] == generation;
        return valid ? handle : 0;
    }
    // The slot this ref writes: its own while the handle rule holds; else record 0 is reset to the
    // defaults and 0 is answered. After shutdown it resets nothing and answers 0, which is then no record.
    int32_t resolve_write_slot(ShotStore &p_store) const;

    // Script methods, in binding order.
    int64_t get_handle() const;
    static godot::Array replicated_fields();

#define OSKEL_SHOT_DECLARE_ACCESSORS(p_name, p_script, p_storage, p_default, p_replicated, p_visible)        \
    OSKEL_SHOT_WHEN_##p_visible(OSKEL_SHOT_GET_##p_script get_##p_name() const;                              \
                                void set_##p_name(OSKEL_SHOT_ARG_##p_script p_v);)
    OSKEL_SHOT_FIELDS(OSKEL_SHOT_DECLARE_ACCESSORS)
#undef OSKEL_SHOT_DECLARE_ACCESSORS

protected:
    static void _bind_methods();

private:
    int32_t handle = 0;     // the slot
    int32_t generation = 0; // the slot's generation when it was taken

    template <typename F>
    auto read(F p_read) const;
    template <typename F>
    void write(F p_write);
};

// The ShotRef a Variant holds (its class or a class derived from it), or null.
ShotRef *as_shot_ref(const godot::Variant &p_value);

} // namespace oskel
