#include "enemies/enemy_store.hpp"

#include "core/generations.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_mates.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>

namespace oskel {

bool enemy_store_closing = false;

namespace {

// Constructed when the library is loaded, so that it is destroyed only when the library is unloaded, after
// the deinitialise callback has emptied it (a function-local static made during a script call could be
// destroyed before that callback runs at process exit).
EnemyStore the_store;

// The engine values of one slot, held while the slot gets new ones. Dropping a Dictionary or Array can
// destroy an EnemyRef kept inside it, and that destructor re-enters the store; holding the old values until
// the caller's bookkeeping is complete keeps the store consistent when that happens.
struct OldEngineValues {
#define OSKEL_DECLARE_VALUE(p_type, p_name, p_default) p_type p_name;
    OSKEL_ENEMY_ENGINE_COLUMNS(OSKEL_DECLARE_VALUE)
#undef OSKEL_DECLARE_VALUE
};

void renew_engine_values(EnemyStore &p_store, int32_t p_slot, OldEngineValues &r_old) {
#define OSKEL_RENEW_VALUE(p_type, p_name, p_default)                                                         \
    r_old.p_name = p_store.p_name[size_t(p_slot)];                                                           \
    p_store.p_name[size_t(p_slot)] = p_default;
    OSKEL_ENEMY_ENGINE_COLUMNS(OSKEL_RENEW_VALUE)
#undef OSKEL_RENEW_VALUE
}

} // namespace

EnemyStore &enemy_store() {
    the_store.ensure_reserved();
    return the_store;
}

void EnemyStore::ensure_reserved() {
    if (!alive.empty() || enemy_store_closing) return;
    grow();
    grow();
    for (int32_t slot : {ENEMY_READ_SINK, ENEMY_WRITE_SINK}) {
        flags[slot] = EnemyFlags::DEAD;
        generation[slot] = 0;
        alive[slot] = 0;
    }
}

void EnemyStore::grow() {
#define OSKEL_APPEND_DEFAULT(p_type, p_name, p_default) p_name.push_back(p_default);
    OSKEL_ENEMY_HEADER_COLUMNS(OSKEL_APPEND_DEFAULT)
    OSKEL_ENEMY_VALUE_COLUMNS(OSKEL_APPEND_DEFAULT)
    OSKEL_ENEMY_ENGINE_COLUMNS(OSKEL_APPEND_DEFAULT)
#undef OSKEL_APPEND_DEFAULT
}

int32_t EnemyStore::alloc(EnemyRef *p_owner, uint32_t *r_generation) {
    ensure_reserved();
    // A closed store takes no new engine values; the caller gets the null slot and stays unbound.
    if (enemy_store_closing) {
        if (r_generation) *r_generation = 0;
        return ENEMY_READ_SINK;
    }
    int32_t slot;
    if (free_list.empty()) {
        // A new slot already holds the defaults and generation 1.
        slot = capacity();
        grow();
    } else {
        slot = free_list.back();
        free_list.pop_back();
        generation[size_t(slot)] = next_generation(generation[size_t(slot)]);
        reset_slot(slot);
    }
    alive[size_t(slot)] = 1;
    owner[size_t(slot)] = p_owner;
    live_count += 1;
    if (r_generation) *r_generation = generation[size_t(slot)];
    return slot;
}

void EnemyStore::reset_slot(int32_t p_slot) {
    if (p_slot < 0 || p_slot >= capacity()) return;
    const CutMateLinks cut = cut_mate_links(*this, p_slot);
    // The shape goes back before shape_slot takes its default, or the record would be lost to the pool.
    give_back_shape(p_slot);
#define OSKEL_WRITE_DEFAULT(p_type, p_name, p_default) p_name[size_t(p_slot)] = p_default;
    OSKEL_ENEMY_VALUE_COLUMNS(OSKEL_WRITE_DEFAULT)
#undef OSKEL_WRITE_DEFAULT
    OldEngineValues old;
    renew_engine_values(*this, p_slot, old);
}

void EnemyStore::release(int64_t p_slot) {
    if (enemy_store_closing || !is_live(p_slot)) return;
    const int32_t slot = int32_t(p_slot);
    alive[size_t(slot)] = 0;
    owner[size_t(slot)] = nullptr;
    generation[size_t(slot)] = next_generation(generation[size_t(slot)]);
    // Cut while `ai` and `m` still name the enemy; the slot is no longer live, so the cut values' release
    // of this slot at the end is ignored.
    const CutMateLinks cut = cut_mate_links(*this, slot);
    flags[size_t(slot)] = EnemyFlags::DEAD;
    give_back_shape(slot);
    // Number and vector columns keep their values until the slot is reused.
    OldEngineValues old;
    renew_engine_values(*this, slot, old);
    free_list.push_back(slot);
    live_count = std::max(0, live_count - 1);
}

void EnemyStore::release_if_owner(int64_t p_slot, uint32_t p_generation, const EnemyRef *p_caller) {
    if (enemy_store_closing || !is_live(p_slot)) return;
    const size_t slot = size_t(p_slot);
    if (generation[slot] != p_generation) return;
    if (p_caller && owner[slot] && owner[slot] != p_caller) return;
    release(p_slot);
}

void EnemyStore::clear() {
    enemy_store_closing = true;
    // Every column is emptied, not only those holding engine values, so that all columns keep one length
    // and every reader sees a store without slots. The engine values are moved out first and die at the end:
    // EnemyRef destructors they trigger find the store already closed and empty.
#define OSKEL_MOVE_OUT(p_type, p_name, p_default) std::vector<p_type> old_##p_name = std::move(p_name);
    OSKEL_ENEMY_ENGINE_COLUMNS(OSKEL_MOVE_OUT)
#undef OSKEL_MOVE_OUT
    godot::Ref<godot::Script> old_script = enemy_script;
    enemy_script.unref();
#define OSKEL_EMPTY(p_type, p_name, p_default) std::vector<p_type>().swap(p_name);
    OSKEL_ENEMY_HEADER_COLUMNS(OSKEL_EMPTY)
    OSKEL_ENEMY_VALUE_COLUMNS(OSKEL_EMPTY)
    OSKEL_ENEMY_ENGINE_COLUMNS(OSKEL_EMPTY)
#undef OSKEL_EMPTY
    std::vector<int32_t>().swap(free_list);
    live_count = 0;
    std::vector<HitShape>().swap(shapes);
    std::vector<int32_t>().swap(shape_free);
}

bool EnemyStore::validate() const {
    const size_t n = alive.size();
#define OSKEL_CHECK_LENGTH(p_type, p_name, p_default)                                                        \
    if (p_name.size() != n) return false;
    OSKEL_ENEMY_HEADER_COLUMNS(OSKEL_CHECK_LENGTH)
    OSKEL_ENEMY_VALUE_COLUMNS(OSKEL_CHECK_LENGTH)
    OSKEL_ENEMY_ENGINE_COLUMNS(OSKEL_CHECK_LENGTH)
#undef OSKEL_CHECK_LENGTH
    if (n == 0) return free_list.empty() && live_count == 0;
    if (n < 2) return false;
    // The write sink's flags are scripts' to scribble on; the read sink's are not.
    if (alive[0] || alive[1] || generation[0] || generation[1] || flags[0] != EnemyFlags::DEAD) return false;

    std::vector<uint8_t> on_free_list(n, 0);
    for (int32_t slot : free_list) {
        if (slot < ENEMY_FIRST_SLOT || size_t(slot) >= n || alive[size_t(slot)] || owner[size_t(slot)])
            return false;
        if (on_free_list[size_t(slot)]++) return false;
    }
    if (owner[ENEMY_READ_SINK] || owner[ENEMY_WRITE_SINK]) return false;
    int64_t live = 0;
    for (size_t slot = ENEMY_FIRST_SLOT; slot < n; ++slot) {
        if (alive[slot]) {
            ++live;
            if (generation[slot] == 0) return false;
            // An owner is a live EnemyRef bound to this very slot and generation. A dangling owner is read
            // here on purpose: the sanitizer build reports it as the use after free it is.
            const EnemyRef *ref = owner[slot];
            if (ref && (ref->slot() != int32_t(slot) || ref->bound_generation() != generation[slot]))
                return false;
        } else if (!on_free_list[slot]) {
            return false;
        }
    }
    if (live != live_count) return false;

    std::vector<uint8_t> record_used(shapes.size(), 0);
    for (size_t slot = 0; slot < n; ++slot) {
        const int32_t value = shape_slot[slot];
        if (value == 0) continue;
        // Only enemy slots take shapes, and a record in use holds 1 to 24 circles.
        if (slot < size_t(ENEMY_FIRST_SLOT) || value < 0 || size_t(value) > shapes.size()) return false;
        const int32_t circles = shapes[size_t(value - 1)].count;
        if (circles < 1 || circles > HIT_SHAPE_MAX_CIRCLES || record_used[size_t(value - 1)]++) return false;
    }
    for (int32_t value : shape_free) {
        if (value < 1 || size_t(value) > shapes.size() || record_used[size_t(value - 1)]++) return false;
        if (shapes[size_t(value - 1)].count != 0) return false;
    }
    return std::all_of(record_used.begin(), record_used.end(), [](uint8_t p_used) { return p_used == 1; });
}

void EnemyStore::give_back_shape(int32_t p_slot) {
    const int32_t value = shape_slot[size_t(p_slot)];
    if (value == 0) return;
    shapes[size_t(value - 1)].count = 0;
    shape_free.push_back(value);
    shape_slot[size_t(p_slot)] = 0;
}

void shutdown_enemy_store() {
    // Straight to the store: shutdown must not create the reserved slots it is about to remove.
    the_store.clear();
}

} // namespace oskel
