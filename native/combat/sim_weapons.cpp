#include "combat/sim_weapons.hpp"

#include "core/packed_access.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Hit shapes are tested round: weapons do not flatten the ground as the enemies' own circle queries do.
constexpr double WEAPON_Y_SCALE = 1.0;

// States of an element in a vein call beside the slot of a pickable enemy.
constexpr int32_t VEIN_UNSEEN = -2;
constexpr int32_t VEIN_NEVER = -1; // not an eligible enemy, or outside the rectangle
constexpr int32_t VEIN_TAKEN = -3; // in the chain already

double distance_sq(const Vector2 &p_a, const Vector2 &p_b) {
    const Vector2 d = p_a - p_b;
    return double(d.x) * double(d.x) + double(d.y) * double(d.y);
}

} // namespace

// What one vein call asks of every pick.
struct SimWeapons::VeinPick {
    const Array *enemies = nullptr;
    const EnemyStore *store = nullptr;
    const CrowdCore *grid = nullptr;
    bool use_rect = false;
    Rect2 rect;
};

const CrowdCore *SimWeapons::begin_query(const Array &p_enemies, Object *p_query) {
    const CrowdCore *grid = Object::cast_to<CrowdCore>(p_query);
    if (!grid || p_enemies.size() <= FOE_SCAN_MAX) return nullptr;
    resolve_big_foes(big_foes);
    return grid;
}

void SimWeapons::gather(int64_t p_count, const CrowdCore *p_query, const Vector2 &p_c, double p_r) {
    gather_foe_candidates(candidate_indices, p_count, p_query, big_foes, p_c, p_r);
}

void SimWeapons::candidates(const Array &p_enemies, Object *p_query, const Vector2 &p_c, double p_r) {
    gather(p_enemies.size(), begin_query(p_enemies, p_query), p_c, p_r);
}

PackedInt32Array SimWeapons::enemies_in(const Array &p_enemies, Object *p_query, const Vector2 &p_p,
                                        double p_r) {
    candidates(p_enemies, p_query, p_p, p_r);
    const EnemyStore &store = enemy_store();
    found.clear();
    for (int32_t i : candidate_indices) {
        const int32_t s = hittable_foe_slot(p_enemies, i, store);
        if (s < 0) continue;
        bool taken;
        if (store.hit_shape_of(s)) {
            taken = store.shape_hit(s, nullptr, nullptr, p_p, p_r, WEAPON_Y_SCALE);
        } else {
            // The body circle is centred on the feet; the edge itself is outside.
            const double reach = double(store.r[size_t(s)]) + p_r;
            taken = reach * reach > distance_sq(store.pos[size_t(s)], p_p);
        }
        if (taken) found.push_back(i);
    }
    return packed_copy<PackedInt32Array>(found);
}

PackedInt32Array SimWeapons::touch(const Array &p_enemies, Object *p_query, const Vector2 &p_c,
                                   double p_reach, const PackedVector2Array &p_pts, double p_hit_r,
                                   bool p_air) {
    candidates(p_enemies, p_query, p_c, p_reach);
    const EnemyStore &store = enemy_store();
    const Vector2 *pts = packed_read(p_pts);
    const int64_t pt_count = p_pts.size();
    found.clear();
    for (int32_t i : candidate_indices) {
        const int32_t s = hittable_foe_slot(p_enemies, i, store);
        if (s < 0) continue;
        int64_t first = -1;
        if (store.hit_shape_of(s)) {
            for (int64_t j = 0; j < pt_count && first < 0; ++j) {
                if (store.shape_hit(s, nullptr, nullptr, pts[j], p_hit_r, WEAPON_Y_SCALE)) first = j;
            }
        } else {
            // The body circle stands on the feet; a flier's is drawn `air` higher still.
            Vector2 centre = store.pos[size_t(s)] - Vector2(0, store.r[size_t(s)]);
            if (p_air) centre.y -= store.air[size_t(s)];
            const double reach = double(store.r[size_t(s)]) + p_hit_r;
            const double reach_sq = reach * reach;
            for (int64_t j = 0; j < pt_count && first < 0; ++j) {
                if (distance_sq(centre, pts[j]) < reach_sq) first = j;
            }
        }
        if (first < 0) continue;
        found.push_back(i);
        found.push_back(int32_t(std::min<int64_t>(first, INT32_MAX)));
    }
    return packed_copy<PackedInt32Array>(found);
}

// The enemy a vein jumps to from q within r: the nearest previous target when one is in reach, else the
// nearest enemy; among equals the earlier candidate. -1 when none is in reach.
int32_t SimWeapons::pick(const VeinPick &p_ask, const Vector2 &p_q, double p_r) {
    const int64_t count = p_ask.enemies->size();
    gather(count, p_ask.grid, p_q, p_r);
    const double r_sq = p_r * p_r;
    int32_t nearest = -1, nearest_prev = -1;
    double nearest_d = INFINITY, nearest_prev_d = INFINITY;
    for (int32_t i : candidate_indices) {
        if (i < 0 || i >= count) continue;
        int32_t &state = vein_state[size_t(i)];
        if (state == VEIN_UNSEEN) {
            // The store and the Array stay as they are for the whole call, so one look at each will do.
            state = hittable_foe_slot(*p_ask.enemies, i, *p_ask.store);
            if (state >= 0 && p_ask.use_rect && !p_ask.rect.has_point(p_ask.store->pos[size_t(state)]))
                state = VEIN_NEVER;
            vein_seen.push_back(i);
        }
        const int32_t s = state;
        if (s < 0) continue;
        const Vector2 pos = p_ask.store->pos[size_t(s)];
        const double d = distance_sq(pos, p_q);
        if (!(d < r_sq)) continue;
        if (d < nearest_d) {
            nearest_d = d;
            nearest = i;
        }
        if (d < nearest_prev_d && std::binary_search(prev_slots.begin(), prev_slots.end(), s)) {
            nearest_prev_d = d;
            nearest_prev = i;
        }
    }
    return nearest_prev >= 0 ? nearest_prev : nearest;
}

PackedInt32Array SimWeapons::vein(const Array &p_enemies, Object *p_query, const Vector2 &p_from,
                                  double p_range, double p_hop, int64_t p_links, int64_t p_fork,
                                  int64_t p_cap, const Array &p_prev, const Rect2 &p_rect) {
    found.clear();
    // A chain of links, or a tree of at most cap enemies in which each may branch fork times.
    const int64_t limit = p_fork < 2 ? std::max<int64_t>(p_links, 0) : std::max<int64_t>(p_cap, 1);
    const int64_t branches = std::max<int64_t>(p_fork, 1);
    if (limit == 0) return PackedInt32Array();

    // Previous targets by slot alone: a beam held on an enemy keeps it even across a handle refresh.
    prev_slots.clear();
    for (int64_t k = 0; k < p_prev.size(); ++k) {
        if (const EnemyRef *ref = as_enemy_ref(p_prev[k])) prev_slots.push_back(ref->slot());
    }
    std::sort(prev_slots.begin(), prev_slots.end());

    const EnemyStore &store = enemy_store();
    VeinPick ask;
    ask.enemies = &p_enemies;
    ask.store = &store;
    ask.grid = begin_query(p_enemies, p_query);
    ask.use_rect = p_rect.has_area();
    ask.rect = p_rect;
    if (vein_state.size() < size_t(p_enemies.size()))
        vein_state.resize(size_t(p_enemies.size()), VEIN_UNSEEN);

    const auto chain_size = [this]() { return int64_t(found.size() / 2); };
    const auto append = [this](int32_t p_enemy, int64_t p_parent) {
        vein_state[size_t(p_enemy)] = VEIN_TAKEN;
        found.push_back(p_enemy);
        found.push_back(int32_t(p_parent));
    };

    const int32_t first = pick(ask, p_from, p_range);
    if (first >= 0) append(first, -1);
    // Breadth first: every enemy of the chain gets its branches before the enemies they lead to get theirs.
    // A node stops branching at its first miss.
    for (int64_t k = 0; k < chain_size() && chain_size() < limit; ++k) {
        const EnemyRef *ref = as_enemy_ref(p_enemies[found[size_t(2 * k)]]);
        if (!ref) continue;
        const Vector2 centre = store.pos[size_t(ref->read_slot(store))];
        for (int64_t b = 0; b < branches && chain_size() < limit; ++b) {
            const int32_t next = pick(ask, centre, p_hop);
            if (next < 0) break;
            append(next, k);
        }
    }

    for (int32_t i : vein_seen) vein_state[size_t(i)] = VEIN_UNSEEN;
    vein_seen.clear();
    return packed_copy<PackedInt32Array>(found);
}

bool SimWeapons::validate() const {
    for (size_t k = 1; k < candidate_indices.size(); ++k) {
        if (candidate_indices[k - 1] >= candidate_indices[k]) return false;
    }
    if (!candidate_indices.empty() && candidate_indices.front() < 0) return false;
    for (const BigFoeCircle &circle : big_foes.circles) {
        if (!(circle.radius <= big_foes.radius_max)) return false;
    }
    if (!std::is_sorted(prev_slots.begin(), prev_slots.end())) return false;
    if (!vein_seen.empty()) return false;
    if (std::find_if(vein_state.begin(), vein_state.end(), [](int32_t p_s) { return p_s != VEIN_UNSEEN; }) !=
        vein_state.end())
        return false;
    const int64_t points = bolt_points.size();
    return points == 0 || (points >= VeinBolt::MIN_SEGMENTS + 1 && points <= VeinBolt::MAX_SEGMENTS + 1);
}

void SimWeapons::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("enemies_in", "enemies", "query", "p", "r"), &SimWeapons::enemies_in);
    ClassDB::bind_method(D_METHOD("touch", "enemies", "query", "c", "reach", "pts", "hit_r", "air"), &SimWeapons::touch);
    ClassDB::bind_method(D_METHOD("vein", "enemies", "query", "from", "range", "hop", "links", "fork", "cap", "prev", "rect"), &SimWeapons::vein);
    ClassDB::bind_method(D_METHOD("vein_draw", "ci", "fx", "from", "chain", "par", "seed", "col", "wd"), &SimWeapons::vein_draw);
    // clang-format on
}

} // namespace oskel
