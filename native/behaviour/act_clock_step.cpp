// ActClock::step, the frame of one entry. The order of the stages is part of the contract: hp guards see
// the damage before the phase and death tests, a death or a new phase ends the frame at once, and the
// global random generator is drawn in a fixed order (ambient cues here, then the circle mode).

#include "behaviour/act_clock.hpp"

#include "core/saturate.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace oskel {

using namespace godot;

constexpr uint64_t DASH_FLAG = 1; // bit of step's flags while the hero dashes

constexpr float BURST_BUDGET_CAP_SECONDS = 1.5f; // the budget holds at most this much time of cap_rate
constexpr float BURST_DT_CAP = 1.5f;             // one frame adds at most this much time to it
constexpr float DEATH_HP = 1.0f;
constexpr float GATE_HOLD_SECONDS = 1.0f; // a gate held this long lifts the turn block
constexpr float PULL_MIN_DISTANCE = 6.0f;
constexpr float AMBIENT_DT_CAP = 0.25f;
constexpr float MS_PER_SECOND = 1000.0f;
constexpr float POSE_FRAME_MIDDLE = 0.2f; // a frame is shown from a little after its start
constexpr float MIN_SPAN = 0.001f;        // the shortest charge rise, tween or arc
constexpr float SHAKE_RATE = 70.0f;       // radians per second of the enemy's clock

namespace {

// The stages share one view of the enemy: the entry, its live slot and the frame's result.
struct StepFrame {
    ActEntry &e;
    EnemyStore &store;
    size_t s;
    float dt;
    PackedInt32Array &events;

    void emit(int32_t p_code, int32_t p_value) {
        events.push_back(p_code);
        events.push_back(p_value);
    }
    float hp() const { return store.hp[s]; }
    void set_hp(float p_hp) { store.hp[s] = p_hp; }
};

// The number of thresholds at or above the hp ratio.
int32_t phase_reached(const std::vector<float> &p_phases, float p_ratio) {
    int32_t n = 0;
    for (float threshold : p_phases) n += threshold >= p_ratio ? 1 : 0;
    return n;
}

void mirror_animation(StepFrame &f) {
    const int64_t of = f.e.mirror_of;
    if (!f.store.is_live(of)) return;
    f.store.anim[f.s] = f.store.anim[size_t(of)];
    f.store.anim_t[f.s] = f.store.anim_t[size_t(of)];
}

void apply_burst_cap(StepFrame &f) {
    ActEntry &e = f.e;
    if (!(e.cap_rate > 0.0f)) return;
    float hp = f.hp();
    if (e.cap_ref < 0.0f) {
        e.cap_ref = hp;
        if (e.cap_free) e.cap_budget = 0.0f;
        return;
    }
    if (e.cap_free) {
        e.cap_ref = hp;
        e.cap_budget = 0.0f;
        return;
    }
    if (e.died || f.dt <= 0.0f) {
        e.cap_ref = hp;
        return;
    }
    e.cap_budget = std::min(BURST_BUDGET_CAP_SECONDS * e.cap_rate,
                            e.cap_budget + e.cap_rate * std::min(f.dt, BURST_DT_CAP));
    const float taken = e.cap_ref - hp;
    if (taken > e.cap_budget) {
        // What exceeds the budget lands only in part.
        hp = e.cap_ref - e.cap_budget - (taken - e.cap_budget) * e.cap_keep;
        f.set_hp(hp);
        e.cap_budget = 0.0f;
    } else if (taken > 0.0f) {
        e.cap_budget -= taken;
    }
    e.cap_ref = hp;
}

void apply_multiplier(StepFrame &f) {
    ActEntry &e = f.e;
    float hp = f.hp();
    const float d = e.prev_hp - hp;
    if (d > 0.0f && e.mult != 1.0f) {
        hp = e.prev_hp - e.mult * d;
        f.set_hp(hp);
        f.emit(ActEvent::SCALED, e.mult < 1.0f ? 1 : 0);
    }
    e.prev_hp = hp;
}

void apply_floor(StepFrame &f) {
    ActEntry &e = f.e;
    if (e.lock_hp > 0.0f && f.hp() < e.lock_hp) {
        f.set_hp(e.lock_hp);
        e.prev_hp = e.lock_hp;
    }
}

// True when the death event was sent.
bool check_death(StepFrame &f) {
    ActEntry &e = f.e;
    if (!e.death || e.died || !(f.hp() <= DEATH_HP)) return false;
    const int32_t phase = f.store.phase[f.s];
    // A negative phase counts as past the last one.
    const bool last_phase = phase < 0 || int64_t(phase) >= int64_t(e.phases.size());
    if (e.death_final && !last_phase) return false;
    e.died = true;
    f.emit(ActEvent::DEATH, 0);
    return true;
}

void hold_gate(StepFrame &f) {
    ActEntry &e = f.e;
    if (!e.gate || e.died) return;
    const int32_t i = f.store.phase[f.s];
    if (i < 0 || int64_t(i) >= int64_t(e.phases.size())) return;
    const float threshold = e.phases[size_t(i)] * f.store.max_hp[f.s];
    if (f.hp() <= threshold && e.acting) {
        f.set_hp(threshold);
        e.prev_hp = threshold;
        if (e.gate_t < 0.0f) {
            e.gate_t = 0.0f;
        } else {
            e.gate_t += f.dt;
            if (e.gate_t > GATE_HOLD_SECONDS) e.turn_block = false;
        }
    } else {
        e.gate_t = -1.0f;
    }
}

// True when a new phase was reported.
bool check_phase(StepFrame &f) {
    const ActEntry &e = f.e;
    if (e.turn_block || e.died || e.phases.empty()) return false;
    const float max_hp = f.store.max_hp[f.s];
    const float ratio = max_hp <= 0.0f ? 1.0f : f.hp() / max_hp;
    const int32_t n = phase_reached(e.phases, ratio);
    if (f.store.phase[f.s] >= n) return false;
    f.emit(ActEvent::PHASE, n);
    return true;
}

void check_hp_watch(StepFrame &f) {
    ActEntry &e = f.e;
    if (e.watch_drop > 0.0f && e.watch_ref - f.hp() >= e.watch_drop) {
        e.watch_drop = -1.0f;
        f.emit(ActEvent::HP_DROP, 0);
    }
}

Vector2 run_pull(StepFrame &f, const Vector2 &p_hero, uint64_t p_flags) {
    ActEntry &e = f.e;
    if (!(e.pull_left > 0.0f)) return Vector2();
    e.pull_left -= f.dt;
    if (e.pull_breaks && (p_flags & DASH_FLAG) != 0) {
        e.pull_left = -1.0f;
        f.emit(ActEvent::PULL_END, 1);
        return Vector2();
    }
    if (e.pull_left <= 0.0f) {
        f.emit(ActEvent::PULL_END, 0);
        return Vector2();
    }
    const Vector2 to_target = e.pull_to - p_hero;
    if (to_target.length() < PULL_MIN_DISTANCE) return Vector2();
    return to_target.normalized() * e.pull_speed * f.dt;
}

// One draw of the global generator per cue that can fire, in cue order.
void roll_ambients(StepFrame &f) {
    const ActEntry &e = f.e;
    const float phase = float(f.store.phase[f.s]);
    const float dt = std::min(f.dt, AMBIENT_DT_CAP);
    for (const AmbientCue &cue : e.ambients) {
        const bool allowed = cue.when <= 0 || (cue.when == 1 ? !e.acting : e.acting);
        if (!allowed) continue;
        const float chance = (phase * cue.per_phase + cue.rate) * dt;
        if (chance > 0.0f && UtilityFunctions::randf() < double(chance)) f.emit(ActEvent::AMBIENT, cue.id);
    }
}

void run_tick(StepFrame &f) {
    ActEntry &e = f.e;
    if (!(e.tick_period > 0.0f)) return;
    e.tick_acc += f.dt;
    if (e.tick_acc >= e.tick_period) {
        // dt is not clamped, so the elapsed time can be anything; the conversion saturates.
        f.emit(ActEvent::TICK, sat_i32(MS_PER_SECOND * e.tick_acc));
        e.tick_acc = 0.0f;
    }
}

void apply_pose(StepFrame &f) {
    ActEntry &e = f.e;
    while (e.pose_index < e.poses.size() && e.act_t >= e.poses[e.pose_index].t) e.pose_index++;
    if (e.pose_index == 0) return;
    const Pose &p = e.poses[e.pose_index - 1];
    f.store.anim[f.s] = p.anim;
    float anim_t;
    if (p.run) {
        anim_t = std::min(p.cap, e.act_t - p.t);
    } else if (p.fps >= 1.0f) {
        anim_t = (float(p.frame) + POSE_FRAME_MIDDLE) / p.fps;
    } else {
        anim_t = float(p.frame) + POSE_FRAME_MIDDLE;
    }
    f.store.anim_t[f.s] = anim_t;
}

void apply_charge(StepFrame &f) {
    const ActEntry &e = f.e;
    if (!e.charge_on) return;
    float charge;
    if (e.act_t < e.charge_t1) {
        const float rise = (e.act_t - e.charge_t0) / std::max(MIN_SPAN, e.charge_t1 - e.charge_t0);
        charge = std::clamp(rise, 0.0f, 1.0f);
    } else if (e.charge_fall > 0.0f) {
        charge = std::max(0.0f, 1.0f - (e.act_t - e.charge_t1) * e.charge_fall);
    } else {
        charge = e.act_t < e.charge_t2 ? 1.0f : 0.0f;
    }
    f.store.charge[f.s] = charge;
}

// The eased share of a tween at u in [0, 1].
float ease(float p_u, float p_curve) {
    if (p_curve >= 1.0f) return std::pow(p_u, p_curve);
    if (p_curve > 0.0f) return 1.0f - std::pow(1.0f - p_u, 1.0f / p_curve);
    if (p_curve < 0.0f) {
        // In and out: the first half eases in, the second mirrors it.
        const float k = -p_curve;
        if (p_u < 0.5f) return 0.5f * std::pow(2.0f * p_u, k);
        return 0.5f + 0.5f * (1.0f - std::pow(2.0f - 2.0f * p_u, k));
    }
    return 0.0f; // curve 0 (and NaN) holds the start
}

// True when a tween set the position this frame.
bool apply_tweens(StepFrame &f) {
    ActEntry &e = f.e;
    bool applied = false;
    for (Tween &tw : e.tweens) {
        if (tw.done || !(e.act_t >= tw.t0)) continue;
        const float u = std::min(1.0f, (e.act_t - tw.t0) / std::max(MIN_SPAN, tw.t1 - tw.t0));
        const float w = ease(u, tw.curve);
        f.store.pos[f.s] = tw.from + (tw.to - tw.from) * w;
        f.store.vel[f.s] = Vector2();
        tw.done = u >= 1.0f;
        applied = true;
    }
    return applied;
}

void check_bump(StepFrame &f, const Vector2 &p_move) {
    ActEntry &e = f.e;
    if (!(e.bump_grace >= 0.0f) || e.bump_fired) return;
    const Vector2 pos = f.store.pos[f.s];
    const float moved = (pos - e.bump_last).length();
    if (e.act_t > e.bump_grace && p_move.length() * f.dt * e.bump_k > moved) {
        e.bump_fired = true;
        f.emit(ActEvent::BUMP, 0);
    }
    e.bump_last = pos;
}

void check_arrive(StepFrame &f) {
    ActEntry &e = f.e;
    if (!(e.arrive_grace >= 0.0f) || !(e.act_t > e.arrive_grace)) return;
    if ((f.store.pos[f.s] - e.arrive_to).length() < e.arrive_r) {
        e.arrive_grace = -1.0f;
        f.emit(ActEvent::ARRIVED, 0);
    }
}

void apply_height(StepFrame &f) {
    const ActEntry &e = f.e;
    if (!e.air_on) return;
    const float t = f.store.t[f.s];
    float a = e.base + e.bob_amp * float(std::sin(double(t * e.bob_f)));
    if (e.acting) {
        for (const AirArc &arc : e.arcs) {
            if (!(arc.t0 <= e.act_t && e.act_t < arc.t1)) continue;
            const float k = (e.act_t - arc.t0) / std::max(MIN_SPAN, arc.t1 - arc.t0);
            a = e.base + arc.h * float(std::sin(Math::PI * double(k)));
        }
    }
    f.store.air[f.s] = a;
}

// The repeating and timeline cues due at the action time, in time order.
void fire_due_cues(StepFrame &f) {
    ActEntry &e = f.e;
    for (RepeatCue &cue : e.reps) cue.fired = 0;
    for (;;) {
        const bool timeline_due = e.cursor < e.timeline.size() && e.timeline[e.cursor].t <= e.act_t;
        RepeatCue *earliest = nullptr;
        for (RepeatCue &cue : e.reps) {
            const bool due = e.act_t >= cue.next_t && cue.next_t < cue.t1;
            if (due && (earliest == nullptr || cue.next_t < earliest->next_t)) earliest = &cue;
        }
        // On equal times the timeline cue goes first.
        if (earliest != nullptr && (!timeline_due || earliest->next_t < e.timeline[e.cursor].t)) {
            f.emit(ActEvent::CUE, earliest->id);
            const float next = earliest->next_t + earliest->period;
            // A long frame, or a time so large that the period no longer changes it, would keep the cue
            // due for millions of firings or for ever: drop the backlog instead, so it fires again only
            // after the action time has moved on.
            if (++earliest->fired >= ActClock::MAX_REPEAT_FIRINGS || next == earliest->next_t)
                earliest->next_t = std::nextafter(e.act_t, std::numeric_limits<float>::infinity());
            else
                earliest->next_t = next;
        } else if (timeline_due) {
            f.emit(ActEvent::CUE, e.timeline[e.cursor].id);
            e.cursor++;
        } else {
            return;
        }
    }
}

Array make_result(const PackedInt32Array &p_events, const Vector2 &p_move, const Vector2 &p_pull) {
    Array result;
    result.push_back(p_events);
    result.push_back(p_move);
    result.push_back(p_pull);
    return result;
}

} // namespace

Array ActClock::step(int64_t p_key, float p_dt, const Vector2 &p_hero, int64_t p_flags) {
    PackedInt32Array events;
    ActEntry *entry = find(p_key);
    EnemyStore &store = enemy_store();
    if (entry == nullptr || !store.is_live(p_key)) return make_result(events, Vector2(), Vector2());
    ActEntry &e = *entry;
    const size_t s = size_t(p_key);
    StepFrame f{e, store, s, p_dt, events};

    mirror_animation(f);
    if (e.pinned) {
        store.pos[s] = e.pin_at;
        store.vel[s] = Vector2();
        store.kb[s] = Vector2();
    }
    if (e.prev_hp < 0.0f) e.prev_hp = f.hp();
    apply_burst_cap(f);
    apply_multiplier(f);
    apply_floor(f);
    if (check_death(f)) return make_result(events, Vector2(), Vector2());
    if (!e.morph) {
        hold_gate(f);
        if (check_phase(f)) return make_result(events, Vector2(), Vector2());
    }
    check_hp_watch(f);
    const Vector2 pull = run_pull(f, p_hero, uint64_t(p_flags));
    roll_ambients(f);
    run_tick(f);

    Vector2 move;
    if (e.acting) {
        e.act_t += p_dt;
        apply_pose(f);
        apply_charge(f);
        fire_due_cues(f);
        move = spec_velocity(e, e.act_spec, store, int32_t(s), p_dt, p_hero);
        if (e.shake > 0.0f) store.pos[s].x += e.shake * float(std::sin(double(SHAKE_RATE * store.t[s])));
        if (apply_tweens(f)) move = Vector2();
        check_bump(f, move);
        check_arrive(f);
        if (e.dur >= 0.0f && e.act_t > e.dur) {
            f.emit(ActEvent::END, 0);
            end_action(e, p_key, e.end_cd);
        }
    } else {
        move = spec_velocity(e, e.idle_spec, store, int32_t(s), p_dt, p_hero);
        if (e.thresh >= 0.0f) store.anim[s] = move.length() > e.thresh ? e.moving : e.still;
        e.cd -= p_dt;
        if (e.cd <= 0.0f) f.emit(ActEvent::COOLDOWN, 0);
    }
    apply_height(f);
    return make_result(events, move, pull);
}

} // namespace oskel
