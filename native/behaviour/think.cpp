// SimEnemies' think: the one entry to the special kinds' behaviours. It runs the frame all kinds share,
// then the kind's step from the dispatch table.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "behaviour/pass_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/variant/dictionary.hpp>

namespace oskel {

using namespace godot;

// Seeds below this turn with sg = +1, the others with -1.
constexpr float SG_SEED_SPLIT = 50.0f;

bool SimEnemies::think(int32_t p_slot, int32_t p_index, PassEvents &r_events, Vector2 &r_move, bool &r_skip,
                       float p_dt, const Vector2 &p_hero, float p_dist, const Vector2 &p_dir, float p_reach) {
    EnemyStore &store = enemy_store();
    const size_t s = size_t(p_slot);
    const float speed = store.speed[s];
    const BehaviourStrings::MKeys &keys = behaviour_strings().m;
    r_skip = false;

    // A handle on the enemy's dictionary, so it stays the same object while the frame writes it.
    Dictionary m = store.m[s];
    // A script that empties `m` makes the next step a first step again.
    const bool first = !m.has(keys.init);
    if (first) {
        m[keys.init] = true;
        m[keys.sg] = store.seed[s] < SG_SEED_SPLIT ? 1.0 : -1.0;
    }
    const float sg = float(double(m.get(keys.sg, 1.0)));
    store.state_t[s] -= p_dt;
    if (first && (store.flags[s] & EnemyFlags::ELITE)) r_events.add(KindCode::ELITE_FIRST_STEP, p_index);

    const int32_t ai = store.ai[s];
    if (ai < BEHAVIOUR_FIRST_NAMED || ai > BEHAVIOUR_LAST_NAMED) return false;
    KindCtx ctx{*this,  store,  p_slot, p_index, r_events, r_move, r_skip, p_dt,
                p_hero, p_dist, p_dir,  p_reach, speed,    sg,     first};
    kind_table[ai - BEHAVIOUR_FIRST_NAMED].step(ctx);
    return true;
}

} // namespace oskel
