#pragma once

// Native readers of the replicated fields of shots and pickups, so that scanning a ShotRef or PickupRef
// list reads the stores directly instead of making an engine property call per field. Both maps are built
// once, from the stores' own field lists, and live in the engine-name table (their keys are StringNames).

#include "combat/pickup_store.hpp"
#include "combat/shot_store.hpp"
#include "net/rep_record.hpp"

#include <godot_cpp/variant/variant.hpp>

namespace oskel {

// A reader takes the store and the slot to read, resolved by the caller at each read: the store may grow
// (and move its records) between two reads.
using ShotFieldReader = godot::Variant (*)(const ShotStore &, int32_t);
using PickupFieldReader = godot::Variant (*)(const PickupStore &, int32_t);

struct ShotFieldReaders {
    FieldMap<ShotFieldReader> by_name; // the 66 replicated shot fields
    ShotFieldReaders();
};

struct PickupFieldReaders {
    FieldMap<PickupFieldReader> by_name; // the 18 replicated pickup fields
    PickupFieldReaders();
};

} // namespace oskel
