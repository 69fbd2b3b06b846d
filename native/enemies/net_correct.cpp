// Co-op client ownership and position correction. A client moves the enemies the local-simulation rule
// picks itself (mirrored movement) and corrects them from the host's positions: far off, an enemy snaps to
// the host position; near, the difference is kept as a residual for the movement to work off.

#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/net_pos.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>
#include <vector>

namespace oskel {

using namespace godot;

namespace {

// Enemies with any of these bits are never simulated by a client, nor moved by the native passes on the
// host. Named kinds: boss, raid, part, steady, goal. Basic kinds: those and elite and biome too.
constexpr uint32_t NAMED_KIND_HOST_BITS =
    EnemyFlags::BOSS | EnemyFlags::RAID | EnemyFlags::PART | EnemyFlags::STEADY | EnemyFlags::GOAL;
constexpr uint32_t BASIC_KIND_HOST_BITS = NAMED_KIND_HOST_BITS | EnemyFlags::ELITE | EnemyFlags::BIOME;
static_assert(NAMED_KIND_HOST_BITS == 0x200704 && BASIC_KIND_HOST_BITS == 0x200786, "host-owned masks");

struct NetIdSlot {
    int32_t net_id;
    int32_t slot;
};

} // namespace

bool SimEnemies::natively_stepped(const EnemyStore &p_store, int32_t p_slot) {
    const size_t s = size_t(p_slot);
    const int32_t ai = p_store.ai[s];
    const uint32_t flags = p_store.flags[s];
    if (ai >= BEHAVIOUR_FIRST_NAMED && ai <= BEHAVIOUR_LAST_NAMED) return (flags & NAMED_KIND_HOST_BITS) == 0;
    return (flags & BASIC_KIND_HOST_BITS) == 0 && ai >= BEHAVIOUR_CHASE && ai <= BEHAVIOUR_RANGED &&
           p_store.motion[s] != MOTION_OTHER;
}

bool SimEnemies::net_local(int64_t p_h) {
    const EnemyStore &store = enemy_store();
    // Neither the generation nor the dead bit is tested.
    if (p_h <= ENEMY_WRITE_SINK || p_h >= store.capacity() || !store.alive[size_t(p_h)]) return false;
    return store.swarm[size_t(p_h)] > 0 || natively_stepped(store, int32_t(p_h));
}

bool SimEnemies::net_local_ref(Object *p_o) {
    const EnemyRef *ref = Object::cast_to<EnemyRef>(p_o);
    return ref && net_local(ref->slot());
}

int64_t SimEnemies::net_correct(const Array &p_enemies, const PackedInt32Array &p_cx, float p_snap_px) {
    EnemyStore &store = enemy_store();
    const int64_t n = p_enemies.size();
    const int64_t pairs = p_cx.size() / 2; // a trailing unpaired element is ignored
    if (n == 0 || pairs == 0) return 0;

    // Network id -> slot, sorted by id; a stable sort keeps array order among equal ids, so the last entry
    // of an id is the later element, which wins.
    std::vector<NetIdSlot> ids;
    ids.reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const EnemyRef *ref = as_enemy_ref(p_enemies[i]);
        if (!ref || !store.is_live(ref->slot())) continue;
        const int32_t net_id = store.net_id[size_t(ref->slot())];
        if (net_id != 0) ids.push_back({net_id, ref->slot()});
    }
    std::stable_sort(ids.begin(), ids.end(),
                     [](const NetIdSlot &p_a, const NetIdSlot &p_b) { return p_a.net_id < p_b.net_id; });

    const float snap_sq = p_snap_px * p_snap_px;
    const int32_t *cx = packed_read(p_cx);
    int64_t snapped = 0;
    for (int64_t k = 0; k < pairs; ++k) {
        const int32_t net_id = cx[2 * k];
        const auto after =
            std::upper_bound(ids.begin(), ids.end(), net_id,
                             [](int32_t p_id, const NetIdSlot &p_e) { return p_id < p_e.net_id; });
        if (after == ids.begin() || (after - 1)->net_id != net_id) continue;
        const int32_t slot = (after - 1)->slot;
        const size_t s = size_t(slot);
        if ((store.flags[s] & EnemyFlags::DEAD) || !net_local(slot)) continue;

        const Vector2 host = unpack_net_pos(cx[2 * k + 1]);
        const Vector2 err = host - store.pos[s];
        if (err.length_squared() > snap_sq) {
            store.pos[s] = host;
            store.net_err[s] = Vector2();
            ++snapped;
        } else {
            store.net_err[s] = err;
        }
    }
    return snapped;
}

} // namespace oskel
