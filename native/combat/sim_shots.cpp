/*
 * Advances a list of shots by one time step and reports what happened as flat arrays. step_list
 * packs the script's arguments into ShotStepArgs and calls step_native, which resolves each list
 * entry to a record in the shared shot store and hands it to step_shot for motion, trail, walls
 * and contact. Results gather in events, positions and candidates, which the next step clears, so
 * a caller of the native form must read them before stepping again. validate checks that the three
 * still agree.
 */
#include "combat/sim_shots.hpp"

#include "combat/shot_ref.hpp"
#include "combat/shot_step_frame.hpp"
#include "combat/shot_store.hpp"
#include "core/packed_access.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <utility>

namespace oskel {

using namespace godot;

namespace {

// Gun trails come less often in long lists: every 0.035 s times the list's size / 30, at least 1.
constexpr double TRAIL_SCALE_SHOTS = 30.0;

} // namespace

// A friendly shot belongs to its owner's pass; hostile shots and owners outside 0..p_heroes-1 fall
// to pass 0, so no shot is left without one. With two heroes, owner 1 gives 1 and owner 2 gives 0.
int64_t shot_pass(const ShotRecord &p_shot, int64_t p_heroes) {
    if (p_shot.hostile || p_shot.owner < 0 || p_shot.owner >= p_heroes) return 0;
    return p_shot.owner;
}

void SimShots::set_hostile_kinds(const PackedStringArray &p_kinds) {
    hostile_kinds.assign(packed_read(p_kinds), packed_read(p_kinds) + p_kinds.size());
    // Rises on each call, even when the new list equals the old one.
    kinds_version += 1;
}

Array SimShots::step_list(const Array &p_list, double p_dt, int64_t p_pass, int64_t p_heroes,
                          const Vector2 &p_hc, const Vector2 &p_hero_pos, const PackedVector2Array &p_chests,
                          Object *p_room, bool p_connected, const Vector2 &p_half,
                          const PackedVector2Array &p_screens, const Array &p_enemies, Object *p_query,
                          bool p_evo_trail, bool p_blockers) {
    ShotStepArgs args;
    args.dt = p_dt;
    args.pass = p_pass;
    args.heroes = p_heroes;
    args.hc = p_hc;
    args.hero_pos = p_hero_pos;
    // Borrowed, not copied: the pointers into the arrays stay good because the parameters outlive
    // the step_native call below.
    args.chests = packed_read(p_chests);
    args.chest_count = p_chests.size();
    // Null when p_room is null or not a CrowdCore; step_native then leaves the frame's x1 and y1
    // at their defaults.
    args.room = Object::cast_to<CrowdCore>(p_room);
    args.connected = p_connected;
    args.half = p_half;
    args.screens = packed_read(p_screens);
    args.screen_count = p_screens.size();
    args.enemies = &p_enemies;
    args.query = Object::cast_to<CrowdCore>(p_query);
    args.evo_trail = p_evo_trail;
    args.blockers = p_blockers;
    step_native(p_list, args);

    Array result;
    result.push_back(packed_copy<PackedInt32Array>(events));
    result.push_back(packed_copy<PackedVector2Array>(positions));
    result.push_back(packed_copy<PackedInt32Array>(candidates));
    return result;
}

void SimShots::step_native(const Array &p_list, const ShotStepArgs &p_args) {
    events.clear();
    positions.clear();
    candidates.clear();
    step_counter += 1;

    ShotStore &store = shot_store();
    const int64_t n = p_list.size();
    ShotFrame frame;
    frame.args = &p_args;
    frame.enemies = &enemy_store();
    // n counts the whole list, skipped entries included: 60 entries give 2.0, 30 or fewer give
    // 1.0.
    frame.trail_scale = std::max(double(n) / TRAIL_SCALE_SHOTS, 1.0);
    if (p_args.room) {
        frame.x1 = p_args.room->x1();
        frame.y1 = p_args.room->y1();
    }
    frame.contact.enemies = p_args.enemies;
    frame.contact.count = p_args.enemies ? p_args.enemies->size() : 0;
    frame.contact.store = frame.enemies;
    frame.contact.candidates = &candidates;

    // Nothing in the walk reaches a script or drops an engine value (emptied `hit` keys wait in
    // release_hold), so the records and the enemy columns stay where they are throughout.
    for (int64_t i = 0; i < n; ++i) {
        // Skipped entries still advance i, so the index in an event is the position in p_list.
        const ShotRef *ref = as_shot_ref(p_list[i]);
        if (!ref) continue;
        const int32_t slot = ref->read_slot(store);
        if (slot == 0) continue;
        ShotRecord &shot = store.records[size_t(slot)];
        // A negative pass steps the shots of all passes. Otherwise one call per pass, with the
        // same hero count, moves each shot once.
        if (p_args.pass >= 0 && shot_pass(shot, p_args.heroes) != p_args.pass) continue;
        step_shot(shot, i, frame);
    }

    // Last: dropping the held values may destroy refs, which re-enter the stores. The storage is kept.
    std::vector<Variant> dropped = std::move(release_hold);
    // A moved-from vector has unspecified contents, so it is emptied explicitly before the
    // destructors run on the local one.
    release_hold.clear();
    dropped.clear();
    release_hold = std::move(dropped);
}

void SimShots::step_shot(ShotRecord &r_shot, int64_t p_index, ShotFrame &r_frame) {
    const double dt = r_frame.args->dt;
    r_shot.life -= dt;
    r_shot.special_motion = 0;
    r_shot.step_stamp = step_counter;
    if (r_shot.gun) {
        r_shot.age += dt;
        // True ends the step for this shot: steering, the ordinary move, trail, walls and contact
        // are skipped, while life, age and stamp are already updated.
        if (step_special_motion(r_shot, p_index, r_frame)) return;
        step_gun_modifiers(r_shot, p_index, dt);
    }
    steer(r_shot, r_frame);

    // Taken after steering and before the move, so old to pos is this step's straight path.
    r_frame.old = r_shot.pos;
    r_shot.pos += r_shot.vel * float(dt);
    r_shot.rot += r_shot.spin * dt;

    lay_trail(r_shot, p_index, r_frame);
    // False ends the step before contact with heroes or enemies is tested.
    if (!meet_walls(r_shot, p_index, r_frame)) return;
    if (r_shot.hostile) {
        test_heroes(r_shot, p_index, r_frame);
    } else {
        collect_candidates(r_shot, p_index, r_frame);
    }
}

void SimShots::empty_hit(ShotRecord &r_shot) {
    // In place, so that a script holding the Dictionary sees it empty; a copy keeps the keys alive until
    // the walk is over.
    if (r_shot.hit.is_empty()) return;
    // Dictionary handles share their contents, so holding r_shot.hit itself would leave the hold
    // empty after clear(). The duplicate has its own entries and must be made first.
    release_hold.push_back(r_shot.hit.duplicate());
    r_shot.hit.clear();
}

// Each event adds four ints and two points, which keeps the arrays aligned: event 3, counted from
// 0, starts at events[12] and positions[6].
void SimShots::emit(int32_t p_code, int64_t p_index, const Vector2 &p_p1, const Vector2 &p_p2, int32_t p_a,
                    int32_t p_b) {
    events.insert(events.end(), {p_code, int32_t(p_index), p_a, p_b});
    positions.push_back(p_p1);
    positions.push_back(p_p2);
}

// Meant for between steps, since release_hold may be filled during a walk.
bool SimShots::validate() const {
    if (!release_hold.empty() || !gun_looks.validate() || !mark_names_hold()) return false;
    // The parity test is needed because the division would hide a stray point: 7 / 2 and 6 / 2 are
    // both 3.
    if (positions.size() % 2 != 0 || events.size() != positions.size() / 2 * SHOT_EVENT_INTS) return false;
    for (size_t e = 0; e < events.size(); e += SHOT_EVENT_INTS) {
        const int32_t code = events[e], a = events[e + 2], b = events[e + 3];
        if (code < ShotEvent::ORBIT_LAUNCH || code > ShotEvent::BOUNCED) return false;
        // For CANDIDATES, a is the start of a range in candidates and b its length, which must not
        // be zero. With 10 candidates, a = 7 and b = 3 pass, a = 8 and b = 3 fail. The sign tests
        // precede the casts to size_t, which would turn a negative into a huge value.
        if (code != ShotEvent::CANDIDATES) {
            if (a != 0 || b != 0) return false;
        } else if (a < 0 || b <= 0 || size_t(a) + size_t(b) > candidates.size()) {
            return false;
        }
    }
    return true;
}

void SimShots::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("set_gun_look", "sprite", "regions", "fps", "sheet", "glow", "halo", "version"), &SimShots::set_gun_look);
    ClassDB::bind_method(D_METHOD("has_gun_look", "sprite", "version"), &SimShots::has_gun_look);
    ClassDB::bind_method(D_METHOD("draw_run", "ci", "list", "from", "pass", "skip_other", "cur", "fx", "w_time", "halo_on", "version", "only"), &SimShots::draw_run);
    ClassDB::bind_method(D_METHOD("set_hostile_kinds", "kinds"), &SimShots::set_hostile_kinds);
    ClassDB::bind_method(D_METHOD("wants_target", "list", "dt", "pass", "heroes"), &SimShots::wants_target);
    // The names must keep the order of step_list's parameters, because arguments are passed by
    // position.
    ClassDB::bind_method(D_METHOD("step", "list", "dt", "pass", "heroes", "hc", "hero_pos", "chests", "room", "connected", "half", "screens", "enemies", "query", "evo_trail", "blockers"), &SimShots::step_list);
    ClassDB::bind_method(D_METHOD("quiet_ends", "list"), &SimShots::quiet_ends);
    ClassDB::bind_method(D_METHOD("compact", "list"), &SimShots::compact);
    ClassDB::bind_method(D_METHOD("draw_hostile", "ci", "fx", "names", "ints", "nums", "cols", "mark_col", "rim"), &SimShots::draw_hostile);
    // clang-format on
}

} // namespace oskel
