// Boss kinds: each cycles through two attacks chosen by a counter in `m`, rests after every attack and
// attacks more often below half health. The boss flag is not read: these steps run for whatever enemy
// carries the kind.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>
#include <cstdint>

namespace oskel {

using namespace godot;

// Below half health the fixed cooldown between attacks shortens to this.
constexpr float BOSS_HURT_COOLDOWN_S = 1.8f;

namespace {

bool below_half(const KindCtx &c) {
    const size_t s = size_t(c.slot);
    return c.store.hp[s] < 0.5f * c.store.max_hp[s];
}

// The next value of the attack counter m["n"], stored back. It counts in unsigned 64-bit so that a
// script's INT64_MAX wraps instead of overflowing.
int64_t count_attack(KindCtx &c) {
    const StringName &key = behaviour_strings().m.n;
    Dictionary m = c.store.m[size_t(c.slot)];
    const int64_t n = int64_t(uint64_t(int64_t(m.get(key, 0))) + 1u);
    m[key] = n;
    return n;
}

// The rest after an attack; once over, back to roaming with the fixed cooldown.
void rest(KindCtx &c, bool p_hurt, float p_calm_cd) {
    stand_still(c);
    if (!timed_out(c)) return;
    return_to_up(c);
    c.store.charge[size_t(c.slot)] = 0.0f;
    c.store.cd[size_t(c.slot)] = p_hurt ? BOSS_HURT_COOLDOWN_S : p_calm_cd;
}

// An attack phase: its clip (none when p_clip is null) and charge ramp while standing, then the rest.
// Answers whether the attack ended in this step, so the kind can report its landing first.
bool attack(KindCtx &c, const String *p_clip, float p_clip_t, float p_len, float p_rest) {
    if (p_clip) play_once_clip(c, *p_clip, p_clip_t);
    charge_ramp(c, p_len);
    stand_still(c);
    if (!timed_out(c)) return false;
    enter_state(c, behaviour_strings().state.rest, p_rest);
    return true;
}

// The half-health cue: fires at once when cd2 has run out below half, then every p_every seconds.
void half_health_cue(KindCtx &c, bool p_hurt, float p_every, int32_t p_code) {
    float &cd2 = c.store.cd2[size_t(c.slot)];
    if (!p_hurt || cd2 > 0.0f) return;
    cd2 = p_every;
    emit(c, p_code);
}

} // namespace

void step_collector(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    const bool hurt = below_half(c);
    c.store.cd2[s] -= c.dt;
    const float state_t = c.store.state_t[s];
    if (in_state(c, bs.state.slam)) {
        // The landing is reported before the state changes, so it sits in the same step as the rest.
        if (state_t <= 0.0f) emit(c, KindCode::COLLECTOR_SLAM_LANDS);
        attack(c, &bs.clip.collector_slam, (1.0f - state_t) * 0.67f, 1.0f, 0.7f);
        return;
    }
    if (in_state(c, bs.state.throw_)) {
        // The direction follows the hero until 0.2 s before the release.
        if (state_t > 0.2f) c.store.aim[s] = c.dir;
        if (state_t <= 0.0f) emit(c, KindCode::COLLECTOR_THROW);
        attack(c, &bs.clip.collector_throw, 0.6f - state_t, 0.6f, 0.5f);
        return;
    }
    if (in_state(c, bs.state.rest)) {
        rest(c, hurt, 2.5f);
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    half_health_cue(c, hurt, 9.0f, KindCode::COLLECTOR_HALF_HEALTH);
    if (c.store.cd[s] > 0.0f) {
        approach(c);
        return;
    }
    const int64_t n = count_attack(c);
    if (n % 2 == 1 && c.dist < 120.0f) {
        Dictionary m = c.store.m[s];
        m[bs.m.target] = c.store.pos[s] + c.dir * std::min(c.dist, 30.0f);
        enter_state(c, bs.state.slam, 1.0f);
        emit(c, KindCode::COLLECTOR_SLAM);
    } else {
        c.store.aim[s] = c.dir;
        enter_state(c, bs.state.throw_, 0.6f);
    }
    stand_still(c);
}

void step_treant(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    const bool hurt = below_half(c);
    const float state_t = c.store.state_t[s];
    if (in_state(c, bs.state.slam)) {
        if (state_t <= 0.0f) emit(c, KindCode::TREANT_SLAM_LANDS);
        attack(c, &bs.clip.treant_slam, (1.0f - state_t) * 0.8f, 1.0f, 0.7f);
        return;
    }
    if (in_state(c, bs.state.pods)) {
        attack(c, nullptr, 0.0f, 0.8f, 0.5f);
        return;
    }
    if (in_state(c, bs.state.rest)) {
        rest(c, hurt, 2.6f);
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    if (c.store.cd[s] > 0.0f) {
        approach(c);
        return;
    }
    const int64_t r = count_attack(c) % 3;
    if (r == 1 || (r == 2 && !hurt)) {
        c.store.aim[s] = c.dir;
        enter_state(c, bs.state.slam, 1.0f);
        emit(c, KindCode::TREANT_SLAM);
    } else if (r == 2) {
        enter_state(c, bs.state.pods, 0.8f);
        emit(c, KindCode::TREANT_PODS_HURT);
    } else {
        enter_state(c, bs.state.pods, 0.8f);
        emit(c, KindCode::TREANT_PODS);
    }
    stand_still(c);
}

void step_forgemaster(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    const bool hurt = below_half(c);
    const float state_t = c.store.state_t[s];
    if (in_state(c, bs.state.slam)) {
        if (state_t <= 0.0f) emit(c, KindCode::FORGEMASTER_SLAM_LANDS);
        attack(c, &bs.clip.forgemaster_slam, (1.1f - state_t) * 0.8f, 1.1f, 0.7f);
        return;
    }
    if (in_state(c, bs.state.cast)) {
        attack(c, &bs.clip.forgemaster_cast, (0.9f - state_t) * 0.45f, 0.9f, 0.5f);
        return;
    }
    if (in_state(c, bs.state.rest)) {
        rest(c, hurt, 2.5f);
        return;
    }
    c.store.cd[s] -= c.dt;
    c.store.cd2[s] -= c.dt;
    face_hero(c);
    half_health_cue(c, hurt, 10.0f, KindCode::FORGEMASTER_HALF_HEALTH);
    if (c.store.cd[s] > 0.0f) {
        approach(c);
        return;
    }
    const int64_t n = count_attack(c);
    if (n % 2 == 1 && c.dist < 130.0f) {
        Dictionary m = c.store.m[s];
        m[bs.m.target] = c.store.pos[s] + c.dir * std::min(c.dist, 34.0f);
        enter_state(c, bs.state.slam, 1.1f);
        emit(c, KindCode::FORGEMASTER_SLAM);
    } else {
        enter_state(c, bs.state.cast, 0.9f);
        emit(c, KindCode::FORGEMASTER_CAST);
    }
    stand_still(c);
}

void step_bishop(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    const bool hurt = below_half(c);
    hover(c, 2.0f, 2.6f);
    if (in_state(c, bs.state.sun)) {
        attack(c, &bs.clip.bishop_cast, -1.0f, 1.1f, 0.8f);
        return;
    }
    if (in_state(c, bs.state.pillars)) {
        attack(c, &bs.clip.bishop_cast, -1.0f, 1.0f, 0.6f);
        return;
    }
    if (in_state(c, bs.state.rest)) {
        rest(c, hurt, 2.6f);
        return;
    }
    c.store.cd[s] -= c.dt;
    c.store.cd2[s] -= c.dt;
    face_hero(c);
    half_health_cue(c, hurt, 12.0f, KindCode::BISHOP_HALF_HEALTH);
    if (c.store.cd[s] > 0.0f) {
        band(c, 90.0f, 140.0f, 1.0f, 0.5f);
        return;
    }
    if (count_attack(c) % 2 == 1) {
        enter_state(c, bs.state.sun, 1.1f);
        emit(c, KindCode::BISHOP_SUN);
    } else {
        enter_state(c, bs.state.pillars, 1.0f);
        emit(c, KindCode::BISHOP_PILLARS);
    }
    stand_still(c);
}

} // namespace oskel
