#include "combat/shot_store.hpp"

#include "core/generations.hpp"

#include "combat/shot_ref.hpp"
#include "core/engine_names.hpp"

#include <utility>

namespace oskel {

bool shot_store_closing = false;

namespace {

// Constructed when the library is loaded, so that it is destroyed only when the library is unloaded, after
// the deinitialise callback has emptied it.
ShotStore the_store;

struct ElementNames {
    godot::String fire = "fire", void_ = "void", holy = "holy", storm = "storm";
};

} // namespace

ShotStore &shot_store() {
    if (the_store.records.empty() && !shot_store_closing) the_store.grow();
    return the_store;
}

void ShotStore::grow() {
    records.emplace_back();
    alive.push_back(0);
    generation.push_back(1);
    owner_ref.push_back(nullptr);
}

ShotHandle ShotStore::alloc(ShotRef *p_owner) {
    if (shot_store_closing) return ShotHandle();
    if (records.empty()) grow();
    ShotHandle handle;
    const bool reused = !free_list.empty();
    if (reused) {
        handle.slot = free_list.back();
        free_list.pop_back();
    } else {
        handle.slot = slot_count();
        grow();
    }
    const size_t slot = size_t(handle.slot);
    alive[slot] = 1;
    owner_ref[slot] = p_owner;
    live_count += 1;
    handle.generation = generation[slot];
    // The reset comes last, once the slot is fully owned; the old record dies with the statement.
    if (reused) renew_record(handle.slot);
    return handle;
}

void ShotStore::release(int64_t p_slot, int32_t p_generation, const ShotRef *p_owner) {
    if (shot_store_closing || p_slot < 1 || p_slot >= slot_count()) return;
    const size_t slot = size_t(p_slot);
    if (!alive[slot] || generation[slot] != p_generation || owner_ref[slot] != p_owner) return;
    alive[slot] = 0;
    owner_ref[slot] = nullptr;
    generation[slot] = next_generation(generation[slot]);
    live_count -= 1;
    free_list.push_back(int32_t(slot));
    // Last: the old record dies with the statement.
    renew_record(int32_t(slot));
}

void ShotStore::reset_record(int64_t p_slot) {
    if (p_slot < 0 || p_slot >= slot_count()) return;
    renew_record(int32_t(p_slot));
}

ShotEngineValues ShotStore::renew_record(int32_t p_slot) {
    // Moving engine values out drops no last reference, so no destructor of a shot runs here; the values
    // left behind are moved-from and are then overwritten with the defaults.
    ShotRecord &record = records[size_t(p_slot)];
#define OSKEL_SHOT_TAKE_ENGINE_VALUE(p_name, p_script, p_storage, p_default, p_replicated, p_visible)        \
    OSKEL_SHOT_ENGINE_##p_script(std::move(record.p_name), )
    ShotEngineValues old{OSKEL_SHOT_FIELDS(OSKEL_SHOT_TAKE_ENGINE_VALUE)};
#undef OSKEL_SHOT_TAKE_ENGINE_VALUE
#define OSKEL_SHOT_WRITE_DEFAULT(p_name, p_script, p_storage, p_default, p_replicated, p_visible)            \
    record.p_name = p_default;
    OSKEL_SHOT_FIELDS(OSKEL_SHOT_WRITE_DEFAULT)
#undef OSKEL_SHOT_WRITE_DEFAULT
    return old;
}

void ShotStore::clear() {
    shot_store_closing = true;
    // The arrays are emptied before the records die: ShotRef destructors that dying records trigger find
    // the store closed and empty.
    const std::vector<ShotRecord> old_records = std::move(records); // leaves `records` empty
    std::vector<uint8_t>().swap(alive);
    std::vector<int32_t>().swap(generation);
    std::vector<ShotRef *>().swap(owner_ref);
    std::vector<int32_t>().swap(free_list);
    live_count = 0;
}

bool ShotStore::validate() const {
    const size_t n = records.size();
    if (alive.size() != n || generation.size() != n || owner_ref.size() != n) return false;
    if (n == 0) return free_list.empty() && live_count == 0;
    if (alive[0] || owner_ref[0]) return false;

    std::vector<uint8_t> on_free_list(n, 0);
    for (int32_t slot : free_list) {
        if (slot < 1 || size_t(slot) >= n || alive[size_t(slot)]) return false;
        if (on_free_list[size_t(slot)]++) return false;
    }
    int64_t live = 0;
    for (size_t slot = 0; slot < n; ++slot) {
        if (generation[slot] == 0) return false;
        const ShotRef *owner = owner_ref[slot];
        if (!alive[slot]) {
            if (owner) return false;
            continue;
        }
        ++live;
        // A resolved look comes with its index (which may belong to another SimShots' looks).
        const ShotRecord &record = records[slot];
        if (record.look_seen != -1 && record.look_index < 0) return false;
        if (!owner || owner->slot() != int32_t(slot) || owner->bound_generation() != generation[slot])
            return false;
    }
    return live == live_count;
}

int32_t element_code(const godot::String &p_name) {
    const ElementNames &names = engine_names<ElementNames>();
    if (p_name == names.fire) return SHOT_EL_FIRE;
    if (p_name == names.void_) return SHOT_EL_VOID;
    if (p_name == names.holy) return SHOT_EL_HOLY;
    if (p_name == names.storm) return SHOT_EL_STORM;
    return SHOT_EL_OTHER;
}

void shutdown_shot_store() {
    // Straight to the store: shutdown must not append the slot 0 it is about to remove.
    the_store.clear();
}

} // namespace oskel
