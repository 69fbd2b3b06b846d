// The stages of a shot step after the move: trails, walls and screen limits with bounces, the hero test of
// hostile shots and the enemy candidates of the others. The hit itself is the scripts' decision.

#include "combat/shot_step_frame.hpp"

#include "combat/shot_store.hpp"
#include "enemies/bucket_grid.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/foe_query.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr double GUN_TRAIL_EVERY = 0.035;     // seconds, times the list's trail scale
constexpr double PLAIN_TRAIL_EVERY = 0.02;    // seconds
constexpr float HEAVY_TRAIL_DIST_SQ = 400.0f; // a heavy shot trails once 20 px from its origin
constexpr double HERO_HIT_MARGIN = 5.0;       // pixels added to the shot's radius
// The reflection's own top limit, above the room's 40 px top that ends shots.
constexpr float BOUNCE_TOP = 28.0f;

// A room cell coordinate; NaN and huge positions land on defined cells like every other cell computation.
int32_t cell_x(float p_x) {
    return grid_floor((double(p_x) - ROOM_LEFT) / ROOM_CELL_PX);
}
int32_t cell_y(float p_y) {
    return grid_floor((double(p_y) - ROOM_TOP) / ROOM_CELL_PX);
}

bool inside_screen(const ShotStepArgs &p_args, const Vector2 &p_s, const Vector2 &p_p) {
    return std::fabs(p_p.x - p_s.x) <= p_args.half.x && std::fabs(p_p.y - p_s.y) <= p_args.half.y;
}

bool inside_any_screen(const ShotStepArgs &p_args, const Vector2 &p_p) {
    for (int64_t i = 0; i < p_args.screen_count; ++i)
        if (inside_screen(p_args, p_args.screens[i], p_p)) return true;
    return false;
}

} // namespace

void SimShots::lay_trail(ShotRecord &r_shot, int64_t p_index, const ShotFrame &p_frame) {
    const double dt = p_frame.args->dt;
    const Vector2 old = p_frame.old;
    if (r_shot.gun) {
        if ((r_shot.evo && p_frame.args->evo_trail) || !r_shot.brand.is_empty() ||
            (r_shot.heavy && r_shot.pos.distance_squared_to(r_shot.origin) > HEAVY_TRAIL_DIST_SQ)) {
            emit(ShotEvent::GUN_TRAIL, p_index, old, old);
            return;
        }
        if (r_shot.trail < 0.0 && r_shot.el_code == SHOT_EL_OTHER) return;
        r_shot.trail -= dt;
        if (r_shot.trail <= 0.0) {
            r_shot.trail = p_frame.trail_scale * GUN_TRAIL_EVERY;
            emit(ShotEvent::GUN_TIMED_TRAIL, p_index, old, old);
        }
        return;
    }

    r_shot.age += dt;
    if (!r_shot.brand.is_empty()) {
        emit(ShotEvent::BRAND_TRAIL, p_index, old, old);
        return;
    }
    if (r_shot.hostile) {
        // The flag follows the kinds list: recomputed once per set_hostile_kinds or change of `sprite`.
        if (r_shot.kinds_seen != kinds_version) {
            r_shot.kinds_seen = kinds_version;
            r_shot.hostile_kind = 0;
            for (const String &kind : hostile_kinds) {
                if (r_shot.sprite == kind) {
                    r_shot.hostile_kind = 1;
                    break;
                }
            }
        }
        if (r_shot.hostile_kind) {
            emit(ShotEvent::HOSTILE_TRAIL, p_index, old, old);
            return;
        }
    }
    if (!r_shot.card.is_empty()) {
        emit(ShotEvent::CARD_TRAIL, p_index, old, old);
        return;
    }
    if (r_shot.trail < 0.0) return;
    r_shot.trail -= dt;
    if (r_shot.trail <= 0.0) {
        r_shot.trail = PLAIN_TRAIL_EVERY;
        emit(ShotEvent::PLAIN_TRAIL, p_index, old, old);
    }
}

bool SimShots::meet_walls(ShotRecord &r_shot, int64_t p_index, const ShotFrame &p_frame) {
    const ShotStepArgs &args = *p_frame.args;
    // A shot with a range passes walls and screen limits.
    const bool passes = r_shot.range > 0.0;
    bool at_wall = false;
    bool at_screen_limit = false;
    if (args.room && args.room->shot_blocked(r_shot.pos)) {
        at_wall = !passes;
    } else if (args.connected && !r_shot.hostile && !inside_any_screen(args, r_shot.pos)) {
        at_screen_limit = !passes;
    }
    if (!at_wall && !at_screen_limit) return true;

    const Vector2 old = p_frame.old;
    if (r_shot.bounce <= 0) {
        emit(ShotEvent::ENDED_AT_WALL, p_index, old, old);
        r_shot.ended = 1;
        return false;
    }
    r_shot.bounce -= 1;

    const Vector2 before = r_shot.vel;
    const Vector2 p = r_shot.pos;
    bool flip_x = false, flip_y = false;
    if (at_screen_limit && args.room) {
        // The room's cells say nothing about a screen's edge: flip across the edges of the first screen that
        // held the shot, or back the way it came when none did.
        flip_x = flip_y = true;
        for (int64_t i = 0; i < args.screen_count; ++i) {
            const Vector2 s = args.screens[i];
            if (!inside_screen(args, s, old)) continue;
            flip_x = std::fabs(p.x - s.x) > args.half.x;
            flip_y = std::fabs(p.y - s.y) > args.half.y;
            break;
        }
    } else {
        // The room grid's rule; without a room its limits are 0, so both components usually flip.
        flip_x = cell_x(p.x) != cell_x(old.x) || p.x < ROOM_LEFT || p.x > p_frame.x1;
        flip_y = cell_y(p.y) != cell_y(old.y) || p.y < BOUNCE_TOP || p.y > p_frame.y1;
    }
    if (flip_x) r_shot.vel.x = -r_shot.vel.x;
    if (flip_y) r_shot.vel.y = -r_shot.vel.y;

    r_shot.pos = old;
    empty_hit(r_shot);
    if (r_shot.gun) emit(ShotEvent::BOUNCED, p_index, old, (r_shot.vel - before).normalized());
    return true;
}

void SimShots::test_heroes(const ShotRecord &p_shot, int64_t p_index, const ShotFrame &p_frame) {
    const ShotStepArgs &args = *p_frame.args;
    bool hit = args.blockers;
    for (int64_t c = 0; c < args.chest_count && !hit; ++c) {
        const Vector2 chest(args.chests[c].x, args.chests[c].y - SHOT_CHEST_RISE);
        hit = double(p_shot.pos.distance_to(chest)) < p_shot.r + HERO_HIT_MARGIN;
    }
    if (hit) emit(ShotEvent::HERO_HIT, p_index, p_frame.old, p_frame.old);
}

void SimShots::collect_candidates(const ShotRecord &p_shot, int64_t p_index, ShotFrame &r_frame) {
    const ShotStepArgs &args = *r_frame.args;
    if (!args.enemies) return;
    CandidateContext &context = r_frame.contact;
    if (!r_frame.hittable_ready) {
        resolve_hittable(*args.enemies, context.count);
        resolve_big_foes(big_foes);
        context.hittable = hittable.data();
        r_frame.hittable_ready = true;
    }
    context.shot = &p_shot;

    const size_t before = candidates.size();
    gather_foe_candidates(foe_scratch, context.count, args.query, big_foes, p_shot.pos, p_shot.r);
    for (int32_t k : foe_scratch) add_candidate(context, k);
    const size_t added = candidates.size() - before;
    if (added > 0)
        emit(ShotEvent::CANDIDATES, p_index, r_frame.old, r_frame.old, int32_t(before), int32_t(added));
}

void SimShots::resolve_hittable(const Array &p_enemies, int64_t p_count) {
    const EnemyStore &store = enemy_store();
    hittable.resize(size_t(p_count));
    for (int64_t k = 0; k < p_count; ++k) {
        int32_t slot = -1;
        if (const EnemyRef *ref = as_enemy_ref(p_enemies[k])) {
            const int32_t s = ref->read_slot(store);
            // A stale ref reads slot 0, which is dead; a closed store has no slot at all. NaN `spawn` counts
            // as spawned.
            if (s < store.capacity() && !(store.flags[size_t(s)] & (EnemyFlags::DEAD | EnemyFlags::HIDDEN)) &&
                !(store.spawn[size_t(s)] > 0))
                slot = s;
        }
        hittable[size_t(k)] = slot;
    }
}

void SimShots::add_candidate(const CandidateContext &p_context, int32_t p_k) {
    if (p_k < 0 || p_k >= p_context.count) return;
    const int32_t slot = p_context.hittable[p_k];
    if (slot < 0) return; // no EnemyRef, or dead, hidden or spawning
    const ShotRecord &shot = *p_context.shot;
    if (!shot.hit.is_empty() && shot.hit.has((*p_context.enemies)[p_k])) return;

    const EnemyStore &store = *p_context.store;
    const size_t s = size_t(slot);
    bool touches;
    if (store.shape_slot[s] != 0) {
        touches = store.shape_hit(slot, nullptr, nullptr, shot.pos, shot.r, 1.0);
    } else {
        // The body circle stands on the foot point, raised by the radius and the height of flight.
        const float er = store.r[s];
        const Vector2 centre(store.pos[s].x, store.pos[s].y - (er + store.air[s]));
        const double reach = double(er) + shot.r;
        touches = reach * reach > double(centre.distance_squared_to(shot.pos));
    }
    if (touches) p_context.candidates->push_back(p_k);
}

} // namespace oskel
