// Position corrections of net-local enemies: peers move their own copies of these enemies, and each view is
// sent the host's positions now and then, more often near its hero and every tick for nearby enemies that
// are flung or lunging. The longest waiting come first, at most max_n per call.

#include "net/rep_core.hpp"

#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/net_pos.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The age of an enemy the view was never corrected for: longer than any wait that counts.
constexpr int64_t NEVER_CORRECTED = 1000000;
// Waits count toward the priority up to this many ticks.
constexpr int64_t LONGEST_COUNTED_WAIT = 1000;
// Ages entries of enemies whose records are gone are dropped once per this many ticks.
constexpr int64_t PRUNE_MASK = 63;

} // namespace

PackedInt32Array RepCore::corrections(int32_t p_view, const PackedInt32Array &p_ids, const Dictionary &p_kv,
                                      const Vector2 &p_hero_p, int32_t p_max_n, int32_t p_near_every,
                                      int32_t p_far_every) {
    PackedInt32Array out;
    if (p_max_n <= 0) return out;
    const EnemyStore &store = enemy_store();
    std::unordered_map<int64_t, int64_t> &ages = view_corrections[p_view];
    if ((tick & PRUNE_MASK) == 0) {
        for (auto it = ages.begin(); it != ages.end();) {
            it = entity_index.count(it->first) ? std::next(it) : ages.erase(it);
        }
    }
    const bool hero_ok = p_hero_p.is_finite();

    BorrowedBuffer<CorrectionCandidate> buffer(correction_candidates);
    std::vector<CorrectionCandidate> &candidates = buffer.items;
    const int32_t *ids = packed_read(p_ids);
    for (int64_t i = 0; i < p_ids.size(); ++i) {
        const int32_t id = ids[i];
        const auto found = entity_index.find(int64_t(id));
        if (found == entity_index.end()) continue;
        const RepRecord &rec = *found->second;
        if (!rec.net_local || !std::isfinite(rec.pos.x) || !p_kv.has(rec.key)) continue;
        const auto last = ages.find(int64_t(id));
        const int64_t age = last == ages.end() ? NEVER_CORRECTED : sat_sub_i64(tick, last->second);
        const bool far = hero_ok && outside_near_box(rec.pos, p_hero_p);
        const int32_t slot = rec.slot;
        const bool urgent = store.is_live(slot) && (store.kb[size_t(slot)] != Vector2() ||
                                                    store.motion[size_t(slot)] == MOTION_LUNGE);
        const int64_t required = far ? p_far_every : (urgent ? 1 : p_near_every);
        if (age < required) continue;
        const float wait = float(std::min(age, LONGEST_COUNTED_WAIT)) * 1000.0f;
        const float prio =
            ((far ? 10000000.0f : 0.0f) - wait) + (hero_ok ? rec.pos.distance_to(p_hero_p) : 100.0f);
        candidates.push_back({prio, candidates.size(), id, rec.pos});
    }

    sort_by_priority(candidates, &CorrectionCandidate::prio);
    const size_t n = std::min(candidates.size(), size_t(p_max_n));
    if (n == 0) return out;
    out.resize(int64_t(2 * n));
    int32_t *pairs = packed_write(out);
    for (size_t k = 0; k < n; ++k) {
        pairs[2 * k] = candidates[k].id;
        pairs[2 * k + 1] = pack_net_pos(candidates[k].pos);
        ages[int64_t(candidates[k].id)] = tick;
    }
    return out;
}

void RepCore::corr_reset(int32_t p_view) {
    view_corrections.erase(p_view);
}

} // namespace oskel
