// SimEnemies' group_glow_marks: the mark set of a frame, the enemies that carry status marks at their feet
// with their foot points and one index list per mark layer, gathered from the scripts' glow queue (taken
// only while they carry a status or a brand) and their marked list (all taken).

#include "behaviour/enemy_extras.hpp"
#include "behaviour/pass_context.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

namespace oskel {

using namespace godot;

namespace {

// The mark layers, in the order the set carries them; burning has two, its flames and its glow.
enum MarkLayer : int32_t {
    LAYER_FROZEN,
    LAYER_FLAMES,
    LAYER_GLOW,
    LAYER_POISONED,
    LAYER_CURSED,
    LAYER_BRANDED,
    LAYER_COUNT
};

struct MarkSet {
    Array marked;
    PackedVector2Array feet;
    PackedInt32Array layers[LAYER_COUNT];
    Array lift_ended;

    void group(const EnemyStore &p_store, const Variant &p_element, bool p_filter, bool p_brands,
               double p_w_time) {
        const int32_t slot = live_enemy_slot(p_store, p_element);
        if (slot == 0) return;
        const size_t s = size_t(slot);
        const Dictionary &m = p_store.m[s];
        const bool extras = m.size() > p_store.m_count[s];
        const bool frozen = p_store.freeze[s] > 0, burning = p_store.burn[s] > 0,
                   poisoned = p_store.poison[s] > 0, cursed = p_store.curse[s] > 0;
        if (p_filter) {
            if (p_store.spawn[s] > 0) return;
            const bool brand = p_brands && extras && branded(m);
            if (!(frozen || burning || poisoned || cursed || brand)) return;
        }
        const int32_t k = int32_t(marked.size());
        marked.push_back(p_element);
        Lift lift;
        if (extras) {
            lift = lift_of(m, p_w_time);
            if (lift.ended) lift_ended.push_back(p_element);
        }
        const float foot = (p_store.dflags[s] & DFlags::FOOT) ? p_store.def_foot[s] : 0.0f;
        const Vector2 at = p_store.pos[s];
        feet.push_back(Vector2(at.x, at.y + foot - p_store.air[s] - lift.height));
        if (frozen) layers[LAYER_FROZEN].push_back(k);
        if (burning) {
            layers[LAYER_FLAMES].push_back(k);
            layers[LAYER_GLOW].push_back(k);
        }
        if (poisoned) layers[LAYER_POISONED].push_back(k);
        if (cursed) layers[LAYER_CURSED].push_back(k);
        if (p_brands) layers[LAYER_BRANDED].push_back(k);
    }
};

} // namespace

Array SimEnemies::group_glow_marks(const Array &p_glow_queue, const Array &p_mb_marked, bool p_brands,
                                   double p_w_time) {
    const EnemyStore &store = enemy_store();
    MarkSet set;
    const int64_t queued = p_glow_queue.size();
    for (int64_t i = 0; i < queued; ++i) set.group(store, p_glow_queue[i], true, p_brands, p_w_time);
    const int64_t marked = p_mb_marked.size();
    for (int64_t i = 0; i < marked; ++i) set.group(store, p_mb_marked[i], false, p_brands, p_w_time);

    Array by;
    for (const PackedInt32Array &layer : set.layers) by.push_back(layer);
    Array result;
    result.resize(4);
    result[0] = set.marked;
    result[1] = set.feet;
    result[2] = by;
    result[3] = set.lift_ended;
    return result;
}

} // namespace oskel
