#pragma once

// PickupRef: the scripts' handle to one pickup. It holds only a slot number and the slot's generation at
// allocation; every pickup datum lives in the PickupStore.
//
// Ownership: constructing a ref takes a slot at once (a released one first, reset to the defaults) and the
// ref keeps it for its whole life; dropping the last reference releases it. A ref cannot be pointed at
// another slot.
//
// The handle rule, applied on every call: the ref selects its slot while 1 <= handle < slot count and the
// slot's generation equals the ref's. Otherwise reads see slot 0, the default record, and a write first
// resets slot 0 to the defaults and then lands there, so a stale ref never touches a live pickup. After
// shutdown the store has no slot at all: reads answer the defaults, writes go nowhere.
//
// Every accessor re-reads the store: a destructor run by replacing an `item` may change it.

#include "combat/pickup_store.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// Value types of the accessor families at the script boundary, and the setters' argument types.
#define OSKEL_PR_TYPE_KIND godot::String
#define OSKEL_PR_TYPE_V2 godot::Vector2
#define OSKEL_PR_TYPE_F64 double
#define OSKEL_PR_TYPE_I32 int64_t
#define OSKEL_PR_TYPE_DICT godot::Dictionary
#define OSKEL_PR_TYPE_BOOL bool

#define OSKEL_PR_ARG_KIND const godot::String &
#define OSKEL_PR_ARG_V2 const godot::Vector2 &
#define OSKEL_PR_ARG_F64 double
#define OSKEL_PR_ARG_I32 int64_t
#define OSKEL_PR_ARG_DICT const godot::Dictionary &
#define OSKEL_PR_ARG_BOOL bool

class PickupRef : public godot::RefCounted {
    GDCLASS(PickupRef, godot::RefCounted)

public:
    // Takes a slot, naming itself its owner; stays unbound (slot 0, generation 0) once the store is closed.
    PickupRef();
    // Releases the slot; the store ignores it once closed.
    ~PickupRef() override;

    // The slot and generation as allocated, whatever their validity.
    int32_t slot() const { return handle; }
    int32_t bound_generation() const { return generation; }
    // The handle rule: the slot that reads through this ref, 0 when the ref is stale.
    int32_t read_slot(const PickupStore &p_store) const;
    // The same test; a stale ref gets slot 0, reset to the defaults first.
    int32_t write_slot(PickupStore &p_store) const;

    // Script methods, in binding order.
    int64_t get_handle() const;
    // The replicated field names, in accessor order.
    static godot::Array replicated_fields();

#define OSKEL_PR_DECLARE_NONE(p_name, p_family)
#define OSKEL_PR_DECLARE_FIELD(p_name, p_family)                                                             \
    OSKEL_PR_TYPE_##p_family get_##p_name() const;                                                           \
    void set_##p_name(OSKEL_PR_ARG_##p_family p_v);
#define OSKEL_PR_DECLARE(p_name, p_field, p_family, p_type, p_default, p_replicated)                         \
    OSKEL_PR_DECLARE_##p_field(p_name, p_family)
    OSKEL_PICKUP_COLUMNS(OSKEL_PR_DECLARE)
#undef OSKEL_PR_DECLARE

protected:
    static void _bind_methods();

private:
    int32_t handle = 0;     // the slot; 0 when unbound
    int32_t generation = 0; // the slot's generation at allocation

    template <typename F>
    auto read(F p_read) const;
    template <typename F>
    void write(F p_write);
};

// The PickupRef a Variant holds (its class or a class derived from it), or null.
PickupRef *as_pickup_ref(const godot::Variant &p_value);

// The rule by which the pickup passes accept an element of a scripts' list: the slot of a PickupRef that
// passes the handle rule, or 0 for a stale ref and for anything that is no PickupRef.
inline int32_t live_pickup_slot(const godot::Variant &p_element, const PickupStore &p_store) {
    const PickupRef *ref = as_pickup_ref(p_element);
    return ref ? ref->read_slot(p_store) : PICKUP_DEFAULT_SLOT;
}

} // namespace oskel
