#include "combat/shot_ref.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <utility>

namespace oskel {

using namespace godot;

namespace {

// What a write of a field derives in the same record; most fields derive nothing.
template <auto Field>
void after_write(ShotRecord &) {}

template <>
void after_write<&ShotRecord::el>(ShotRecord &r_record) {
    r_record.el_code = element_code(r_record.el);
}

// A new look name makes the cached hostile-kind flag and gun look stale.
template <>
void after_write<&ShotRecord::sprite>(ShotRecord &r_record) {
    r_record.kinds_seen = -1;
    r_record.look_seen = -1;
}

} // namespace

ShotRef::ShotRef() {
    const ShotHandle taken = shot_store().alloc(this);
    handle = taken.slot;
    generation = taken.generation;
}

ShotRef::~ShotRef() {
    // Once closed, the store is empty and ignores releases; it may even be gone at process exit.
    if (shot_store_closing) return;
    shot_store().release(handle, generation, this);
}

int32_t ShotRef::resolve_write_slot(ShotStore &p_store) const {
    const int32_t slot = read_slot(p_store);
    if (slot == 0) p_store.reset_record(0);
    return slot;
}

template <typename F>
auto ShotRef::read(F p_read) const {
    const ShotStore &store = shot_store();
    // After shutdown there is no record 0: the defaults come from a record made for the call.
    if (store.slot_count() == 0) return p_read(ShotRecord());
    return p_read(store.records[size_t(read_slot(store))]);
}

template <typename F>
void ShotRef::write(F p_write) {
    ShotStore &store = shot_store();
    if (store.slot_count() == 0) return;
    const int32_t slot = resolve_write_slot(store);
    p_write(store, size_t(slot));
}

int64_t ShotRef::get_handle() const {
    return handle;
}

Array ShotRef::replicated_fields() {
    Array names;
    for (const char *name : shot_field_names) names.push_back(String(name));
    return names;
}

// Conversions between a field's storage and its accessors: bools are bytes, everything else is stored as
// the script hands it over.
#define OSKEL_SHOT_OUT_VECTOR2(p_value) (p_value)
#define OSKEL_SHOT_OUT_FLOAT(p_value) (p_value)
#define OSKEL_SHOT_OUT_INT(p_value) (p_value)
#define OSKEL_SHOT_OUT_BOOL(p_value) ((p_value) != 0)
#define OSKEL_SHOT_OUT_STRING(p_value) (p_value)
#define OSKEL_SHOT_OUT_DICTIONARY(p_value) (p_value)
#define OSKEL_SHOT_OUT_COLOR(p_value) (p_value)
#define OSKEL_SHOT_OUT_OBJECT(p_value) (p_value)

#define OSKEL_SHOT_IN_VECTOR2(p_value) (p_value)
#define OSKEL_SHOT_IN_FLOAT(p_value) (p_value)
#define OSKEL_SHOT_IN_INT(p_value) (p_value)
#define OSKEL_SHOT_IN_BOOL(p_value) uint8_t((p_value) ? 1 : 0)
#define OSKEL_SHOT_IN_STRING(p_value) (p_value)
#define OSKEL_SHOT_IN_DICTIONARY(p_value) (p_value)
#define OSKEL_SHOT_IN_COLOR(p_value) (p_value)
#define OSKEL_SHOT_IN_OBJECT(p_value) (p_value)

// A setter swaps the new value in and drops the old one only after the record's last use: dropping a
// `target` or a `hit` Dictionary may destroy a ShotRef, whose release may reallocate the records.
// clang-format off
#define OSKEL_SHOT_DEFINE_ACCESSORS(p_name, p_script, p_storage, p_default, p_replicated, p_visible)         \
    OSKEL_SHOT_WHEN_##p_visible(                                                                             \
        OSKEL_SHOT_GET_##p_script ShotRef::get_##p_name() const {                                            \
            return read([](const ShotRecord &r) -> OSKEL_SHOT_GET_##p_script {                               \
                return OSKEL_SHOT_OUT_##p_script(r.p_name);                                                  \
            });                                                                                              \
        }                                                                                                    \
        void ShotRef::set_##p_name(OSKEL_SHOT_ARG_##p_script p_v) {                                          \
            write([&p_v](ShotStore &s, size_t i) {                                                           \
                p_storage value = OSKEL_SHOT_IN_##p_script(p_v);                                             \
                std::swap(s.records[i].p_name, value);                                                       \
                after_write<&ShotRecord::p_name>(s.records[i]);                                              \
            });                                                                                              \
        })
// clang-format on
OSKEL_SHOT_FIELDS(OSKEL_SHOT_DEFINE_ACCESSORS)
#undef OSKEL_SHOT_DEFINE_ACCESSORS

// Binding: each accessor pair is followed by its property. `target` is shown as an EnemyRef, the only
// value native readers act on, while its setter takes any value.

#define OSKEL_SHOT_CLASS_VECTOR2 StringName()
#define OSKEL_SHOT_CLASS_FLOAT StringName()
#define OSKEL_SHOT_CLASS_INT StringName()
#define OSKEL_SHOT_CLASS_BOOL StringName()
#define OSKEL_SHOT_CLASS_STRING StringName()
#define OSKEL_SHOT_CLASS_DICTIONARY StringName()
#define OSKEL_SHOT_CLASS_COLOR StringName()
#define OSKEL_SHOT_CLASS_OBJECT StringName("EnemyRef")

#define OSKEL_SHOT_BIND_ACCESSORS(p_name, p_script, p_storage, p_default, p_replicated, p_visible)           \
    OSKEL_SHOT_WHEN_##p_visible(                                                                             \
        ClassDB::bind_method(D_METHOD("get_" #p_name), &ShotRef::get_##p_name);                              \
        ClassDB::bind_method(D_METHOD("set_" #p_name, "v"), &ShotRef::set_##p_name);                         \
        ADD_PROPERTY(PropertyInfo(Variant::p_script, #p_name, PROPERTY_HINT_NONE, "",                        \
                                  PROPERTY_USAGE_DEFAULT, OSKEL_SHOT_CLASS_##p_script),                      \
                     "set_" #p_name, "get_" #p_name);)

void ShotRef::_bind_methods() {
    // clang-format off
    // Handle and schema.
    ClassDB::bind_method(D_METHOD("get_handle"), &ShotRef::get_handle);
    ClassDB::bind_static_method("ShotRef", D_METHOD("replicated_fields"), &ShotRef::replicated_fields);

    // Field accessors and their properties, in record order.
    OSKEL_SHOT_FIELDS(OSKEL_SHOT_BIND_ACCESSORS)
    // clang-format on
}

ShotRef *as_shot_ref(const Variant &p_value) {
    return Object::cast_to<ShotRef>(p_value.get_validated_object());
}

} // namespace oskel
