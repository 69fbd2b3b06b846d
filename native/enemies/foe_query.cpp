#include "enemies/foe_query.hpp"

#include "enemies/crowd_core.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/hit_shape.hpp"

#include <algorithm>
#include <numeric>

namespace oskel {

using namespace godot;

// Up to this many enemies a plain scan costs less than the grid query and the merge.
constexpr int64_t FOE_SCAN_MAX = 13;

std::vector<BigFoe> &big_foe_list() {
    static std::vector<BigFoe> list;
    return list;
}

std::vector<int32_t> &foe_candidates() {
    static std::vector<int32_t> list;
    return list;
}

void merge_big_foes(std::vector<int32_t> &r_list, const Vector2 &p_p, double p_r, double p_y_scale) {
    const std::vector<BigFoe> &big = big_foe_list();
    if (big.empty()) return;
    const EnemyStore &store = enemy_store();

    // The list arrives sorted; indices added here are appended and looked up in the appended tail.
    const size_t sorted_end = r_list.size();
    for (const BigFoe &foe : big) {
        if (!store.is_live(foe.slot)) continue;
        const HitShape *shape = store.hit_shape_of(foe.slot);
        if (!shape) continue;
        const Vector2 o = store.pos[size_t(foe.slot)];
        const double dx = double(o.x + shape->centre.x) - double(p_p.x);
        const double dy = (double(o.y + shape->centre.y) - double(p_p.y)) / p_y_scale;
        const double reach = double(shape->radius) + p_r;
        if (!(dx * dx + dy * dy < reach * reach)) continue;

        const auto sorted_last = r_list.begin() + ptrdiff_t(sorted_end);
        if (std::binary_search(r_list.begin(), sorted_last, foe.index)) continue;
        if (std::find(sorted_last, r_list.end(), foe.index) != r_list.end()) continue;
        r_list.push_back(foe.index);
    }
    if (r_list.size() > sorted_end) std::sort(r_list.begin(), r_list.end());
}

void gather_foe_candidates(const Array &p_enemies, Object *p_query, const Vector2 &p_p, double p_r) {
    const int64_t n = p_enemies.size();
    std::vector<int32_t> &candidates = foe_candidates();
    CrowdCore *crowd = Object::cast_to<CrowdCore>(p_query);
    if (crowd && n > FOE_SCAN_MAX) {
        crowd->query_radius(candidates, p_p, float(p_r));
        merge_big_foes(candidates, p_p, p_r, 1.0);
        return;
    }
    candidates.resize(size_t(n));
    std::iota(candidates.begin(), candidates.end(), 0);
}

} // namespace oskel
