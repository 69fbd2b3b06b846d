#include "combat/pickup_store.hpp"

#include "core/engine_names.hpp"
#include "core/generations.hpp"

#include <algorithm>
#include <utility>

namespace oskel {

using namespace godot;

bool pickup_store_closing = false;

namespace {

// Constructed when the library is loaded, so that it is destroyed only at unload, after the deinitialise
// callback has emptied it.
PickupStore the_store;

struct PickupKindNames {
    String soul = "soul", soul_s = "soul_s", soul_m = "soul_m", soul_l = "soul_l", coin = "coin",
           heart_half = "heart_half", heart = "heart", key = "key", bomb = "bomb";
};

struct KindDerived {
    int32_t flags;
    int32_t kind_class;
};

KindDerived derive_kind(const String &p_kind) {
    const PickupKindNames &n = engine_names<PickupKindNames>();
    const int32_t soul = p_kind.begins_with(n.soul) ? PickupKindFlags::SOUL : 0;
    if (p_kind == n.soul_s) return {soul, PickupClass::SOUL_S};
    if (p_kind == n.soul_m) return {soul, PickupClass::SOUL_M};
    if (p_kind == n.soul_l) return {soul | PickupKindFlags::SOUL_L, PickupClass::SOUL_L};
    if (p_kind == n.coin) return {soul | PickupKindFlags::COIN, PickupClass::COIN};
    if (p_kind == n.heart_half) return {soul | PickupKindFlags::HEART, PickupClass::HEART_HALF};
    if (p_kind == n.heart) return {soul | PickupKindFlags::HEART, PickupClass::HEART};
    if (p_kind == n.key) return {soul, PickupClass::KEY};
    if (p_kind == n.bomb) return {soul, PickupClass::BOMB};
    return {soul, PickupClass::OTHER};
}

} // namespace

PickupStore &pickup_store() {
    if (the_store.alive.empty() && !pickup_store_closing) the_store.grow();
    return the_store;
}

int32_t PickupStore::alloc(PickupRef *p_owner, int32_t *r_generation) {
    // A closed store takes no new engine values: the caller stays unbound.
    if (pickup_store_closing) {
        *r_generation = 0;
        return PICKUP_DEFAULT_SLOT;
    }
    if (alive.empty()) grow();
    int32_t slot;
    if (free_list.empty()) {
        slot = slot_count();
        grow();
    } else {
        slot = free_list.back();
        free_list.pop_back();
        reset_slot(slot);
    }
    alive[size_t(slot)] = 1;
    owner_ref[size_t(slot)] = p_owner;
    live_count += 1;
    *r_generation = generation[size_t(slot)];
    return slot;
}

void PickupStore::release(int64_t p_slot, int32_t p_generation, const PickupRef *p_owner) {
    if (pickup_store_closing || p_slot < PICKUP_FIRST_SLOT || p_slot >= slot_count()) return;
    const size_t slot = size_t(p_slot);
    if (!alive[slot] || generation[slot] != p_generation || owner_ref[slot] != p_owner) return;
    alive[slot] = 0;
    owner_ref[slot] = nullptr;
    generation[slot] = next_generation(generation[slot]);
    free_list.push_back(int32_t(slot));
    live_count = std::max(0, live_count - 1);
    // The other columns keep their values until the slot is handed out again. The old item goes last: it
    // may hold the last reference to other refs, whose releases re-enter the store.
    const Dictionary old_item = std::exchange(item[slot], Dictionary());
}

void PickupStore::grow() {
    alive.push_back(0);
    generation.push_back(1);
    owner_ref.push_back(nullptr);
#define OSKEL_APPEND_PICKUP_DEFAULT(p_name, p_field, p_family, p_type, p_default, p_replicated)              \
    p_name.push_back(p_default);
    OSKEL_PICKUP_COLUMNS(OSKEL_APPEND_PICKUP_DEFAULT)
#undef OSKEL_APPEND_PICKUP_DEFAULT
}

void PickupStore::reset_slot(int32_t p_slot) {
    if (p_slot < 0 || p_slot >= slot_count()) return;
    const Dictionary old_item = item[size_t(p_slot)];
#define OSKEL_WRITE_PICKUP_DEFAULT(p_name, p_field, p_family, p_type, p_default, p_replicated)               \
    p_name[size_t(p_slot)] = p_default;
    OSKEL_PICKUP_COLUMNS(OSKEL_WRITE_PICKUP_DEFAULT)
#undef OSKEL_WRITE_PICKUP_DEFAULT
}

void PickupStore::clear() {
    pickup_store_closing = true;
    // Every column is emptied together, the numeric ones too, so that all keep one length and every
    // reader sees a store without slots. The engine values are moved out first and die last: the ref
    // destructors they trigger find the store closed and empty.
    std::vector<String> old_kind = std::move(kind);
    std::vector<Dictionary> old_item = std::move(item);
    std::vector<uint8_t>().swap(alive);
    std::vector<int32_t>().swap(generation);
    std::vector<PickupRef *>().swap(owner_ref);
#define OSKEL_EMPTY_PICKUP_COLUMN(p_name, p_field, p_family, p_type, p_default, p_replicated)                \
    std::vector<p_type>().swap(p_name);
    OSKEL_PICKUP_COLUMNS(OSKEL_EMPTY_PICKUP_COLUMN)
#undef OSKEL_EMPTY_PICKUP_COLUMN
    std::vector<int32_t>().swap(free_list);
    live_count = 0;
}

bool PickupStore::validate() const {
    const size_t n = alive.size();
    if (generation.size() != n || owner_ref.size() != n) return false;
#define OSKEL_CHECK_PICKUP_LENGTH(p_name, p_field, p_family, p_type, p_default, p_replicated)                \
    if (p_name.size() != n) return false;
    OSKEL_PICKUP_COLUMNS(OSKEL_CHECK_PICKUP_LENGTH)
#undef OSKEL_CHECK_PICKUP_LENGTH
    if (n == 0) return free_list.empty() && live_count == 0;
    if (pickup_store_closing) return false;
    if (alive[PICKUP_DEFAULT_SLOT] || owner_ref[PICKUP_DEFAULT_SLOT]) return false;

    std::vector<uint8_t> on_free_list(n, 0);
    for (int32_t slot : free_list) {
        if (slot < PICKUP_FIRST_SLOT || size_t(slot) >= n || alive[size_t(slot)] || owner_ref[size_t(slot)])
            return false;
        if (on_free_list[size_t(slot)]++) return false;
    }
    int32_t live = 0;
    for (size_t slot = 0; slot < n; ++slot) {
        if (generation[slot] == 0) return false;
        if (alive[slot] > 1) return false;
        if (alive[slot])
            ++live;
        else if (slot >= size_t(PICKUP_FIRST_SLOT) && !on_free_list[slot])
            return false;
        const KindDerived derived = derive_kind(kind[slot]);
        if (kind_flags[slot] != derived.flags || kind_class[slot] != derived.kind_class) return false;
    }
    return live == live_count;
}

void pickup_kind_class(int32_t p_slot, const String &p_kind) {
    PickupStore &store = pickup_store();
    if (p_slot < 0 || p_slot >= store.slot_count()) return;
    const KindDerived derived = derive_kind(p_kind);
    store.kind[size_t(p_slot)] = p_kind;
    store.kind_flags[size_t(p_slot)] = derived.flags;
    store.kind_class[size_t(p_slot)] = derived.kind_class;
}

void shutdown_pickup_store() {
    // Straight to the store: shutdown must not append the slot 0 it is about to remove.
    the_store.clear();
}

} // namespace oskel
