#include "net/rep_list_readers.hpp"

namespace oskel {

using namespace godot;

namespace {

// A field's value as the scanner records it: bools are stored as bytes, everything else as its own type.
template <typename T>
Variant field_value(const T &p_value) {
    return Variant(p_value);
}
Variant field_value(const uint8_t &p_flag) {
    return p_flag != 0;
}
Variant field_value(const int32_t &p_value) {
    return int64_t(p_value);
}
// Items are handed out as copies, so a scan never shares the store's Dictionary.
Variant field_value(const Dictionary &p_item) {
    return p_item.duplicate();
}

} // namespace

ShotFieldReaders::ShotFieldReaders() {
#define OSKEL_SHOT_READER(p_name, p_script, p_storage, p_default, p_replicated, p_visible)                   \
    OSKEL_SHOT_WHEN_##p_replicated(                                                                          \
        by_name[StringName(#p_name)] = [](const ShotStore &p_store, int32_t p_slot) {                        \
            return field_value(p_store.records[size_t(p_slot)].p_name);                                      \
        };)
    OSKEL_SHOT_FIELDS(OSKEL_SHOT_READER)
#undef OSKEL_SHOT_READER
}

PickupFieldReaders::PickupFieldReaders() {
#define OSKEL_PICKUP_READER_true(p_name)                                                                     \
    by_name[StringName(#p_name)] = [](const PickupStore &p_store, int32_t p_slot) {                          \
        return field_value(p_store.p_name[size_t(p_slot)]);                                                  \
    };
#define OSKEL_PICKUP_READER_false(p_name)
#define OSKEL_PICKUP_READER(p_name, p_field, p_family, p_type, p_default, p_replicated)                      \
    OSKEL_PICKUP_READER_##p_replicated(p_name)
    OSKEL_PICKUP_COLUMNS(OSKEL_PICKUP_READER)
#undef OSKEL_PICKUP_READER
#undef OSKEL_PICKUP_READER_true
#undef OSKEL_PICKUP_READER_false
}

} // namespace oskel
