#include "combat/pickup_ref.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <utility>

namespace oskel {

using namespace godot;

namespace {

// After shutdown the store holds no slot at all, not even slot 0: reads then answer from a one-slot
// default record made for the call.
template <typename F>
auto read_default_record(F p_read) {
    PickupStore defaults;
    defaults.grow();
    return p_read(static_cast<const PickupStore &>(defaults), size_t(PICKUP_DEFAULT_SLOT));
}

} // namespace

PickupRef::PickupRef() {
    handle = pickup_store().alloc(this, &generation);
}

PickupRef::~PickupRef() {
    // Once closed, the store is empty and ignores releases; it may even be gone at process exit.
    if (pickup_store_closing) return;
    pickup_store().release(handle, generation, this);
}

int32_t PickupRef::read_slot(const PickupStore &p_store) const {
    const bool valid = handle >= PICKUP_FIRST_SLOT && handle < p_store.slot_count() &&
                       p_store.generation[size_t(handle)] == generation;
    return valid ? handle : PICKUP_DEFAULT_SLOT;
}

int32_t PickupRef::write_slot(PickupStore &p_store) const {
    const int32_t slot = read_slot(p_store);
    if (slot == PICKUP_DEFAULT_SLOT) p_store.reset_slot(PICKUP_DEFAULT_SLOT);
    return slot;
}

template <typename F>
auto PickupRef::read(F p_read) const {
    const PickupStore &store = pickup_store();
    if (store.slot_count() == 0) return read_default_record(p_read);
    return p_read(store, size_t(read_slot(store)));
}

template <typename F>
void PickupRef::write(F p_write) {
    PickupStore &store = pickup_store();
    if (store.slot_count() == 0) return;
    // The reset of slot 0 may drop an item and so re-enter the store; the slot is chosen before it and
    // the column is indexed only after it.
    const int32_t slot = write_slot(store);
    p_write(store, size_t(slot));
}

int64_t PickupRef::get_handle() const {
    return handle;
}

Array PickupRef::replicated_fields() {
    Array names;
#define OSKEL_PR_APPEND_REPLICATED(p_name, p_field, p_family, p_type, p_default, p_replicated)               \
    if (p_replicated) names.push_back(String(#p_name));
    OSKEL_PICKUP_COLUMNS(OSKEL_PR_APPEND_REPLICATED)
#undef OSKEL_PR_APPEND_REPLICATED
    return names;
}

// Field accessors, one getter and setter pair per family of column.

#define OSKEL_PR_DEFINE_GETTER(p_family, p_name, p_convert)                                                  \
    OSKEL_PR_TYPE_##p_family PickupRef::get_##p_name() const {                                               \
        return read([](const PickupStore &s, size_t i) { return OSKEL_PR_TYPE_##p_family(p_convert); });     \
    }

#define OSKEL_PR_DEFINE_KIND(p_name)                                                                         \
    OSKEL_PR_DEFINE_GETTER(KIND, p_name, s.p_name[i])                                                        \
    void PickupRef::set_##p_name(const String &p_v) {                                                        \
        write([&p_v](PickupStore &, size_t i) { pickup_kind_class(int32_t(i), p_v); });                      \
    }

#define OSKEL_PR_DEFINE_V2(p_name)                                                                           \
    OSKEL_PR_DEFINE_GETTER(V2, p_name, s.p_name[i])                                                          \
    void PickupRef::set_##p_name(const Vector2 &p_v) {                                                       \
        write([&p_v](PickupStore &s, size_t i) { s.p_name[i] = p_v; });                                      \
    }

#define OSKEL_PR_DEFINE_F64(p_name)                                                                          \
    OSKEL_PR_DEFINE_GETTER(F64, p_name, s.p_name[i])                                                         \
    void PickupRef::set_##p_name(double p_v) {                                                               \
        write([p_v](PickupStore &s, size_t i) { s.p_name[i] = p_v; });                                       \
    }

// The script's 64-bit integer keeps its low 32 bits.
#define OSKEL_PR_DEFINE_I32(p_name)                                                                          \
    OSKEL_PR_DEFINE_GETTER(I32, p_name, s.p_name[i])                                                         \
    void PickupRef::set_##p_name(int64_t p_v) {                                                              \
        write([p_v](PickupStore &s, size_t i) { s.p_name[i] = int32_t(uint32_t(uint64_t(p_v))); });          \
    }

// Shared both ways: the getter hands out the stored Dictionary, the setter stores the one it is given.
// The replaced one is dropped only once the slot holds the new one, since it may hold the last reference
// to other refs.
#define OSKEL_PR_DEFINE_DICT(p_name)                                                                         \
    OSKEL_PR_DEFINE_GETTER(DICT, p_name, s.p_name[i])                                                        \
    void PickupRef::set_##p_name(const Dictionary &p_v) {                                                    \
        write([&p_v](PickupStore &s, size_t i) { const Dictionary old = std::exchange(s.p_name[i], p_v); }); \
    }

#define OSKEL_PR_DEFINE_BOOL(p_name)                                                                         \
    OSKEL_PR_DEFINE_GETTER(BOOL, p_name, s.p_name[i] != 0)                                                   \
    void PickupRef::set_##p_name(bool p_v) {                                                                 \
        write([p_v](PickupStore &s, size_t i) { s.p_name[i] = p_v ? 1 : 0; });                               \
    }

#define OSKEL_PR_DEFINE_NONE(p_name, p_family)
#define OSKEL_PR_DEFINE_FIELD(p_name, p_family) OSKEL_PR_DEFINE_##p_family(p_name)
#define OSKEL_PR_DEFINE(p_name, p_field, p_family, p_type, p_default, p_replicated)                          \
    OSKEL_PR_DEFINE_##p_field(p_name, p_family)
OSKEL_PICKUP_COLUMNS(OSKEL_PR_DEFINE)
#undef OSKEL_PR_DEFINE

// Binding.

#define OSKEL_PR_VARIANT_KIND Variant::STRING
#define OSKEL_PR_VARIANT_V2 Variant::VECTOR2
#define OSKEL_PR_VARIANT_F64 Variant::FLOAT
#define OSKEL_PR_VARIANT_I32 Variant::INT
#define OSKEL_PR_VARIANT_DICT Variant::DICTIONARY
#define OSKEL_PR_VARIANT_BOOL Variant::BOOL

#define OSKEL_PR_BIND_NONE(p_name, p_family)
#define OSKEL_PR_BIND_FIELD(p_name, p_family)                                                                \
    ClassDB::bind_method(D_METHOD("get_" #p_name), &PickupRef::get_##p_name);                                \
    ClassDB::bind_method(D_METHOD("set_" #p_name, "v"), &PickupRef::set_##p_name);                           \
    ADD_PROPERTY(PropertyInfo(OSKEL_PR_VARIANT_##p_family, #p_name), "set_" #p_name, "get_" #p_name);
#define OSKEL_PR_BIND(p_name, p_field, p_family, p_type, p_default, p_replicated)                            \
    OSKEL_PR_BIND_##p_field(p_name, p_family)

void PickupRef::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("get_handle"), &PickupRef::get_handle);
    ClassDB::bind_static_method("PickupRef", D_METHOD("replicated_fields"), &PickupRef::replicated_fields);

    // Accessors and their properties, in field order.
    OSKEL_PICKUP_COLUMNS(OSKEL_PR_BIND)
    // clang-format on
}

PickupRef *as_pickup_ref(const Variant &p_value) {
    return Object::cast_to<PickupRef>(p_value.get_validated_object());
}

} // namespace oskel
