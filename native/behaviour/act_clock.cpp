/*
 * Keeps one ActEntry of timing, movement, height and hp settings per key, and gives scripts the
 * calls that fill it. reg creates the entry, and the setters look it up through find and leave
 * everything alone when the key is unknown. begin wipes what belongs to a single action, so cues,
 * poses, tweens, arcs and the action's movement have to be added after it; finish closes the
 * action through end_action. Current hp and position come from the shared enemy store, where the
 * key doubles as the array index, so they are read only after is_live.
 */
#include "behaviour/act_clock.hpp"

#include "core/packed_access.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>

namespace oskel {

using namespace godot;

// The parameter array of a strafe spec given through act_move_p / idle_move_p: ring distance, ring gain,
// sideways speed, side-switch frequency, then the speed factor (1.0 when left out).
constexpr int64_t STRAFE_SPEC_VALUES = 4;
constexpr float STRAFE_DEFAULT_SPEED_FACTOR = 1.0f;

// Upper bound of p_t in the sorted range [p_from, end): the insertion point after every element whose time
// is at most p_t, so equal times keep their insertion order.
template <typename Record>
static size_t upper_bound_by_time(const std::vector<Record> &p_sorted, size_t p_from, float p_t) {
    // With times 1, 2, 2, 3 and p_t = 2 the search stops at index 3, behind both equal times.
    const auto it = std::upper_bound(p_sorted.begin() + ptrdiff_t(p_from), p_sorted.end(), p_t,
                                     [](float p_value, const Record &p_r) { return p_value < p_r.t; });
    // The index counts from the start of the vector, not from p_from, so callers can add it to
    // begin() as it is.
    return size_t(it - p_sorted.begin());
}

// Poses are searched whole, so equal start times keep the order in which they were added.
static void insert_pose(ActEntry &r_entry, const Pose &p_pose) {
    const size_t at = upper_bound_by_time(r_entry.poses, 0, p_pose.t);
    r_entry.poses.insert(r_entry.poses.begin() + ptrdiff_t(at), p_pose);
}

// Registry.

void ActClock::reg(int64_t p_key, float p_cd, const PackedFloat32Array &p_phases, bool p_death) {
    ActEntry &e = entries[p_key];
    // Registering a key again starts from defaults: pins, idle movement, guards, watches and cues
    // of the earlier entry are all forgotten.
    e = ActEntry();
    e.death = p_death;
    e.cd = p_cd;
    const EnemyStore &store = enemy_store();
    // Without a live enemy prev_hp stays at its default; sync_prev can fill it later.
    if (store.is_live(p_key)) e.prev_hp = store.hp[size_t(p_key)];
    const float *phases = packed_read(p_phases);
    e.phases.assign(phases, phases + p_phases.size());
}

void ActClock::drop(int64_t p_key) {
    entries.erase(p_key);
}

void ActClock::clear() {
    entries.clear();
}

bool ActClock::has(int64_t p_key) const {
    return find(p_key) != nullptr;
}

// Action.

void ActClock::begin(int64_t p_key, float p_dur, float p_end_cd) {
    // Starting an action leaves the cooldown, idle movement, idle animation, pin, air settings, hp
    // guards and pull as they were; only the state of one action is reset.
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->acting = true;
    e->act_t = 0.0f;
    e->dur = p_dur;
    e->end_cd = p_end_cd;
    e->timeline.clear();
    // The cursor has to return to 0 together with the emptied timeline, or it would point past the
    // end and break the rule that validate checks. The same holds for pose_index and poses.
    e->cursor = 0;
    e->reps.clear();
    e->poses.clear();
    e->pose_index = 0;
    e->charge_on = false;
    e->act_spec = MoveSpec();
    e->bump_fired = false;
    e->shake = 0.0f;
    // The watches go back to -1 here, so bump_watch, arrive and hp_watch count for an action only
    // when called after begin.
    e->bump_grace = -1.0f;
    e->tweens.clear();
    e->arcs.clear();
    e->arrive_grace = -1.0f;
    e->watch_drop = -1.0f;
    // Cues that belong to one action go with it; the others keep their order.
    e->ambients.erase(std::remove_if(e->ambients.begin(), e->ambients.end(),
                                     [](const AmbientCue &p_cue) { return p_cue.when == 3; }),
                      e->ambients.end());
    const EnemyStore &store = enemy_store();
    // The bump reference is the position at the start of the action, so movement made before it is
    // not measured.
    if (store.is_live(p_key)) e->bump_last = store.pos[size_t(p_key)];
}

// Changes the planned length and closing cooldown without touching act_t, so the time already
// spent in the action still counts. The next begin overwrites both values.
void ActClock::set_end(int64_t p_key, float p_dur, float p_end_cd) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->dur = p_dur;
    e->end_cd = p_end_cd;
}

void ActClock::finish(int64_t p_key, float p_cd) {
    ActEntry *e = find(p_key);
    // The cooldown is the one passed in, not the end_cd stored by begin or set_end.
    if (e != nullptr) end_action(*e, p_key, p_cd);
}

void ActClock::set_cd(int64_t p_key, float p_cd) {
    if (ActEntry *e = find(p_key)) e->cd = p_cd;
}

float ActClock::get_cd(int64_t p_key) const {
    const ActEntry *e = find(p_key);
    // An unknown key reads as 0, the same as a cooldown of zero; has tells the two apart.
    return e == nullptr ? 0.0f : e->cd;
}

float ActClock::get_t(int64_t p_key) const {
    const ActEntry *e = find(p_key);
    // 0 can mean an unknown key, an action that just began or one that ended, since end_action
    // resets the time. Ask acting to tell them apart.
    return e == nullptr ? 0.0f : e->act_t;
}

bool ActClock::acting(int64_t p_key) const {
    const ActEntry *e = find(p_key);
    return e != nullptr && e->acting;
}

// Cues and animation.

void ActClock::wake(int64_t p_key, float p_t, int32_t p_id) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    // Only the cues not yet fired are searched, so a cue already in the past fires at the next step.
    const size_t at = upper_bound_by_time(e->timeline, e->cursor, p_t);
    // Only the part from the cursor on is kept sorted. With times 1, 2, 5 and cursor 2, a cue for
    // 0.5 goes in at index 2, ahead of 5, and the cursor now points at it.
    e->timeline.insert(e->timeline.begin() + ptrdiff_t(at), TimelineCue{p_t, p_id});
}

void ActClock::rep(int64_t p_key, float p_t0, float p_t1, float p_period, int32_t p_id) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    RepeatCue cue;
    cue.t0 = p_t0;
    cue.t1 = p_t1;
    // Written so that a NaN period also becomes the minimum.
    cue.period = std::max(MIN_REPEAT_PERIOD, p_period);
    // The first repeat is set for t0 itself, not one period later.
    cue.next_t = p_t0;
    cue.id = p_id;
    e->reps.push_back(cue);
}

void ActClock::pose(int64_t p_key, float p_t, const String &p_anim, int32_t p_frame, float p_fps) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    Pose p;
    p.t = p_t;
    p.frame = p_frame;
    p.fps = p_fps;
    p.anim = p_anim;
    insert_pose(*e, p);
}

// Shares the sorted list with pose; the run flag tells the two kinds apart, and frame and fps keep
// their defaults.
void ActClock::pose_run(int64_t p_key, float p_t, const String &p_anim, float p_cap) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    Pose p;
    p.t = p_t;
    p.anim = p_anim;
    p.run = true;
    p.cap = p_cap;
    insert_pose(*e, p);
}

void ActClock::idle_anim(int64_t p_key, const String &p_moving, const String &p_still, float p_thresh) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->moving = p_moving;
    e->still = p_still;
    e->thresh = p_thresh;
}

void ActClock::mirror(int64_t p_key, int64_t p_of) {
    // The other key is stored without a lookup, so it need not be registered yet.
    if (ActEntry *e = find(p_key)) e->mirror_of = p_of;
}

void ActClock::charge(int64_t p_key, float p_t0, float p_t1, float p_t2, float p_fall) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->charge_t0 = p_t0;
    e->charge_t1 = p_t1;
    e->charge_t2 = p_t2;
    e->charge_fall = p_fall;
    // The flag stays set until the next begin or end_action clears it; the four values themselves
    // are left behind.
    e->charge_on = true;
}

// Movement and position.

static MoveSpec plain_spec(int32_t p_mode, float p_a, float p_b, float p_c, float p_d, int32_t p_face) {
    // The spec starts fresh, so its params are empty and values left by an earlier act_move_p or
    // idle_move_p do not survive the assignment.
    MoveSpec spec;
    spec.mode = p_mode;
    spec.a = p_a;
    spec.b = p_b;
    spec.c = p_c;
    spec.d = p_d;
    spec.face = p_face;
    return spec;
}

void ActClock::act_move(int64_t p_key, int32_t p_mode, float p_a, float p_b, float p_c, float p_d,
                        int32_t p_face) {
    // begin replaces act_spec with a default one, so this call belongs after it. The idle spec set
    // by idle_move lasts across actions.
    if (ActEntry *e = find(p_key)) e->act_spec = plain_spec(p_mode, p_a, p_b, p_c, p_d, p_face);
}

void ActClock::idle_move(int64_t p_key, int32_t p_mode, float p_a, float p_b, float p_c, float p_d,
                         int32_t p_face) {
    if (ActEntry *e = find(p_key)) e->idle_spec = plain_spec(p_mode, p_a, p_b, p_c, p_d, p_face);
}

void ActClock::act_move_p(int64_t p_key, int32_t p_mode, const PackedFloat32Array &p_p, int32_t p_face) {
    if (ActEntry *e = find(p_key)) set_spec_from_params(e->act_spec, p_mode, p_p, p_face);
}

void ActClock::idle_move_p(int64_t p_key, int32_t p_mode, const PackedFloat32Array &p_p, int32_t p_face) {
    if (ActEntry *e = find(p_key)) set_spec_from_params(e->idle_spec, p_mode, p_p, p_face);
}

void ActClock::walk_by(int64_t p_key, const Vector2 &p_to, float p_secs) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->walk_to = p_to;
    e->walk_left = p_secs;
    // This replaces whatever idle movement was set, and the former spec is not kept anywhere. The
    // numbers 1, 0, 0, 1 are the same neutral ones set_spec_from_params uses outside strafing.
    e->idle_spec = plain_spec(MoveMode::WALK, 1.0f, 0.0f, 0.0f, 1.0f, 0);
}

void ActClock::tween(int64_t p_key, float p_t0, float p_t1, const Vector2 &p_from, const Vector2 &p_to,
                     float p_curve) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    Tween tw;
    tw.t0 = p_t0;
    tw.t1 = p_t1;
    tw.from = p_from;
    tw.to = p_to;
    tw.curve = p_curve;
    // Tweens are appended in call order, not sorted by time, and stay in the list until the next
    // begin; end_action does not remove them.
    e->tweens.push_back(tw);
}

void ActClock::pin(int64_t p_key, const Vector2 &p_at) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    // A pin outlasts begin and end_action; unpin or a new reg lifts it.
    e->pinned = true;
    e->pin_at = p_at;
}

void ActClock::unpin(int64_t p_key) {
    if (ActEntry *e = find(p_key)) e->pinned = false;
}

void ActClock::act_shake(int64_t p_key, float p_amp) {
    // begin sets the shake back to 0 but end_action does not, so the value remains after an action
    // has finished.
    if (ActEntry *e = find(p_key)) e->shake = p_amp;
}

// Height.

void ActClock::air(int64_t p_key, float p_base, float p_bob_amp, float p_bob_f) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->air_on = true;
    e->base = p_base;
    e->bob_amp = p_bob_amp;
    e->bob_f = p_bob_f;
}

void ActClock::air_off(int64_t p_key) {
    if (ActEntry *e = find(p_key)) e->air_on = false;
}

void ActClock::arc(int64_t p_key, float p_t0, float p_t1, float p_h) {
    // Arcs are dropped by the next begin, while the base height and bob from air stay in force
    // until air_off or reg.
    if (ActEntry *e = find(p_key)) e->arcs.push_back(AirArc{p_t0, p_t1, p_h});
}

// Watches, random cues and tick.

void ActClock::bump_watch(int64_t p_key, float p_grace, float p_k) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    // Arming again clears an earlier hit and takes the present position as the new reference, so a
    // watch can be restarted in the middle of an action.
    e->bump_fired = false;
    e->bump_grace = p_grace;
    e->bump_k = p_k;
    const EnemyStore &store = enemy_store();
    if (store.is_live(p_key)) e->bump_last = store.pos[size_t(p_key)];
}

void ActClock::arrive(int64_t p_key, float p_grace, const Vector2 &p_to, float p_r) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->arrive_grace = p_grace;
    e->arrive_to = p_to;
    e->arrive_r = p_r;
}

void ActClock::hp_watch(int64_t p_key, float p_drop) {
    ActEntry *e = find(p_key);
    const EnemyStore &store = enemy_store();
    // The watch measures from the hp it sees now; without a live enemy there is none to see.
    if (e == nullptr || !store.is_live(p_key)) return;
    e->watch_drop = p_drop;
    e->watch_ref = store.hp[size_t(p_key)];
}

void ActClock::ambient(int64_t p_key, int32_t p_id, float p_rate, float p_per_phase, int32_t p_when) {
    // Each call adds a cue, so the same id given twice is held twice. Cues with p_when 3 go at the
    // next begin; the others stay until ambient_clear or reg.
    if (ActEntry *e = find(p_key)) e->ambients.push_back(AmbientCue{p_id, p_rate, p_per_phase, p_when});
}

void ActClock::ambient_clear(int64_t p_key) {
    if (ActEntry *e = find(p_key)) e->ambients.clear();
}

void ActClock::set_tick(int64_t p_key, float p_hz) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    // Dropping the collected time keeps a part of the old period from shortening the first tick at
    // the new rate.
    e->tick_acc = 0.0f;
    // 20 Hz gives a period of 0.05. Zero, negative and NaN rates fail the comparison and give 0
    // instead of a division.
    e->tick_period = p_hz > 0.0f ? 1.0f / p_hz : 0.0f;
}

// Hp guards.

void ActClock::set_mult(int64_t p_key, float p_mult) {
    if (ActEntry *e = find(p_key)) e->mult = p_mult;
}

void ActClock::sync_prev(int64_t p_key) {
    ActEntry *e = find(p_key);
    const EnemyStore &store = enemy_store();
    // Moves the remembered hp up to the present value, so a change made before this call no longer
    // shows as a difference from prev_hp.
    if (e != nullptr && store.is_live(p_key)) e->prev_hp = store.hp[size_t(p_key)];
}

void ActClock::set_lock(int64_t p_key, float p_hp) {
    if (ActEntry *e = find(p_key)) e->lock_hp = p_hp;
}

void ActClock::burst_cap(int64_t p_key, float p_rate, float p_keep) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->cap_rate = p_rate;
    e->cap_keep = p_keep;
    // The reference and budget are reset along with the new limits, so nothing counted under the
    // former rate carries over. cap_sync is the call that sets the reference to the enemy's
    // present hp.
    e->cap_ref = -1.0f;
    e->cap_budget = 0.0f;
}

void ActClock::cap_free(int64_t p_key, bool p_on) {
    if (ActEntry *e = find(p_key)) e->cap_free = p_on;
}

void ActClock::cap_sync(int64_t p_key) {
    ActEntry *e = find(p_key);
    const EnemyStore &store = enemy_store();
    if (e == nullptr || !store.is_live(p_key)) return;
    // Only the reference and budget change; the rate and keep values from burst_cap stay. Without
    // a live enemy nothing is touched.
    e->cap_ref = store.hp[size_t(p_key)];
    e->cap_budget = 0.0f;
}

void ActClock::set_morph(int64_t p_key, bool p_on) {
    if (ActEntry *e = find(p_key)) e->morph = p_on;
}

void ActClock::set_turn_block(int64_t p_key, bool p_on) {
    if (ActEntry *e = find(p_key)) e->turn_block = p_on;
}

void ActClock::gate(int64_t p_key, bool p_on) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->gate = p_on;
    // The gate time is reset on every call, also when the gate already had the requested state.
    e->gate_t = -1.0f;
}

void ActClock::death_final(int64_t p_key, bool p_on) {
    if (ActEntry *e = find(p_key)) e->death_final = p_on;
}

// Hero pull.

void ActClock::pull(int64_t p_key, const Vector2 &p_to, float p_speed, float p_dur, bool p_dash_breaks) {
    ActEntry *e = find(p_key);
    if (e == nullptr) return;
    e->pull_to = p_to;
    e->pull_speed = p_speed;
    // A new pull replaces the running one, and its duration is not added to what was left. Neither
    // begin nor end_action stops a pull.
    e->pull_left = p_dur;
    e->pull_breaks = p_dash_breaks;
}

void ActClock::pull_stop(int64_t p_key) {
    if (ActEntry *e = find(p_key)) e->pull_left = -1.0f;
}

bool ActClock::pulling(int64_t p_key) const {
    const ActEntry *e = find(p_key);
    // The comparison is strict, so a pull given a duration of 0 or less never counts as running.
    return e != nullptr && e->pull_left > 0.0f;
}

// Native only.

ActEntry *ActClock::find(int64_t p_key) {
    // The pointer leads into the map itself, so it must not be used after drop, clear or anything
    // else that erases the entry.
    const auto it = entries.find(p_key);
    return it == entries.end() ? nullptr : &it->second;
}

const ActEntry *ActClock::find(int64_t p_key) const {
    const auto it = entries.find(p_key);
    return it == entries.end() ? nullptr : &it->second;
}

bool ActClock::validate() const {
    for (const auto &item : entries) {
        const ActEntry &e = item.second;
        // An index equal to the size is allowed: it means the list is used up, or empty.
        if (e.cursor > e.timeline.size() || e.pose_index > e.poses.size()) return false;
        for (const RepeatCue &cue : e.reps) {
            // The negated comparison also rejects a NaN period, which a plain less-than test would
            // let through.
            if (!(cue.period >= MIN_REPEAT_PERIOD)) return false;
        }
    }
    return true;
}

// Clears the timeline, repeats, poses and charge, but leaves tweens, arcs, act_spec, shake and
// watches for the next begin to reset.
void ActClock::end_action(ActEntry &r_entry, int64_t p_key, float p_cd) {
    r_entry.acting = false;
    r_entry.act_t = 0.0f;
    r_entry.cd = p_cd;
    r_entry.timeline.clear();
    r_entry.cursor = 0;
    r_entry.reps.clear();
    r_entry.poses.clear();
    r_entry.pose_index = 0;
    r_entry.charge_on = false;
    EnemyStore &store = enemy_store();
    // The entry is already closed at this point, so an action also ends properly when its enemy is
    // gone; only the store arrays need a live slot.
    if (!store.is_live(p_key)) return;
    const size_t s = size_t(p_key);
    // Empties the animation and charge the store holds for this enemy, so nothing from the
    // finished action remains there.
    store.anim[s] = String();
    store.anim_t[s] = 0.0f;
    store.charge[s] = 0.0f;
}

void ActClock::set_spec_from_params(MoveSpec &r_spec, int32_t p_mode, const PackedFloat32Array &p_p,
                                    int32_t p_face) {
    const float *p = packed_read(p_p);
    const int64_t n = p_p.size();
    r_spec.mode = p_mode;
    r_spec.face = p_face;
    // Values 120, 2, 80, 0.5 fill a to d and leave params as {1.0}; a fifth value of 1.5 makes it
    // {1.5}, and further ones are ignored. A strafe array with fewer than four values takes the
    // general path below.
    if (p_mode == MoveMode::STRAFE && n >= STRAFE_SPEC_VALUES) {
        r_spec.a = p[0];
        r_spec.b = p[1];
        r_spec.c = p[2];
        r_spec.d = p[3];
        r_spec.params.assign(1, n > STRAFE_SPEC_VALUES ? p[STRAFE_SPEC_VALUES] : STRAFE_DEFAULT_SPEED_FACTOR);
        return;
    }
    // For other modes the four numbers are neutral and the whole array goes to params. All of them
    // are written because the spec is changed in place and may still hold values from an earlier
    // call.
    r_spec.a = 1.0f;
    r_spec.b = 0.0f;
    r_spec.c = 0.0f;
    r_spec.d = 1.0f;
    r_spec.params.assign(p, p + n);
}

// The script method table: one line per method, in table order.
#define AC_BIND(p_method, ...) ClassDB::bind_method(D_METHOD(#p_method, ##__VA_ARGS__), &ActClock::p_method)

// clang-format off
void ActClock::_bind_methods() {
    // Registry.
    AC_BIND(reg, "key", "cd", "phases", "death");
    // The script name is the C++ name turned into text, so renaming a method here also renames it
    // for every script that calls it.
    AC_BIND(drop, "key");
    // With no argument names, the ## before __VA_ARGS__ removes the comma that would otherwise be
    // left dangling.
    AC_BIND(clear);
    AC_BIND(has, "key");

    // Action.
    AC_BIND(begin, "key", "dur", "end_cd");
    AC_BIND(set_end, "key", "dur", "end_cd");
    AC_BIND(finish, "key", "cd");
    AC_BIND(set_cd, "key", "cd");
    AC_BIND(get_cd, "key");
    AC_BIND(get_t, "key");
    AC_BIND(acting, "key");

    // Cues and animation.
    AC_BIND(wake, "key", "t", "id");
    AC_BIND(rep, "key", "t0", "t1", "period", "id");
    AC_BIND(pose, "key", "t", "anim", "frame", "fps");
    AC_BIND(pose_run, "key", "t", "anim", "cap");
    AC_BIND(idle_anim, "key", "moving", "still", "thresh");
    AC_BIND(mirror, "key", "of");
    AC_BIND(charge, "key", "t0", "t1", "t2", "fall");

    // Movement and position.
    AC_BIND(act_move, "key", "mode", "a", "b", "c", "d", "face");
    AC_BIND(idle_move, "key", "mode", "a", "b", "c", "d", "face");
    AC_BIND(act_move_p, "key", "mode", "p", "face");
    AC_BIND(idle_move_p, "key", "mode", "p", "face");
    AC_BIND(walk_by, "key", "to", "secs");
    AC_BIND(tween, "key", "t0", "t1", "from", "to", "curve");
    AC_BIND(pin, "key", "at");
    AC_BIND(unpin, "key");
    AC_BIND(act_shake, "key", "amp");

    // Height.
    AC_BIND(air, "key", "base", "bob_amp", "bob_f");
    AC_BIND(air_off, "key");
    AC_BIND(arc, "key", "t0", "t1", "h");

    // Watches, random cues and tick.
    AC_BIND(bump_watch, "key", "grace", "k");
    // Argument names are matched to the C++ parameters by position alone; swapped names still
    // compile but mislabel the arguments.
    AC_BIND(arrive, "key", "grace", "to", "r");
    AC_BIND(hp_watch, "key", "drop");
    AC_BIND(ambient, "key", "id", "rate", "per_phase", "when");
    AC_BIND(ambient_clear, "key");
    AC_BIND(set_tick, "key", "hz");

    // Hp guards.
    AC_BIND(set_mult, "key", "mult");
    AC_BIND(sync_prev, "key");
    AC_BIND(set_lock, "key", "hp");
    AC_BIND(burst_cap, "key", "rate", "keep");
    AC_BIND(cap_free, "key", "on");
    AC_BIND(cap_sync, "key");
    AC_BIND(set_morph, "key", "on");
    AC_BIND(set_turn_block, "key", "on");
    AC_BIND(gate, "key", "on");
    AC_BIND(death_final, "key", "on");

    // Hero pull.
    AC_BIND(pull, "key", "to", "speed", "dur", "dash_breaks");
    AC_BIND(pull_stop, "key");
    AC_BIND(pulling, "key");

    // Frame.
    AC_BIND(step, "key", "dt", "hero", "flags");
}
// clang-format on

#undef AC_BIND

} // namespace oskel
