// Ranged and casting kinds: keep their distance and announce shots and casts to the scripts, which make
// the projectiles, plants, heals and raised enemies. While their cooldown runs they hold a band around the
// hero: backing off when it is near, circling at middle distance, closing in from far away.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

namespace oskel {

using namespace godot;

// The distance band a kind holds while roaming: flee(kf) nearer than `near`, strafe(ks) up to `far`.
struct Band {
    float near, far, kf, ks;
};

// The roaming step's end: stand still when the attack test fired, else hold the band. A kind whose
// cooldown is out never flees: it only circles or closes in until it can attack.
static void roam(KindCtx &c, bool p_attacked, const Band &p_band) {
    if (p_attacked) {
        stand_still(c);
        return;
    }
    const float near = c.store.cd[size_t(c.slot)] > 0.0f ? p_band.near : 0.0f;
    band(c, near, p_band.far, p_band.kf, p_band.ks);
}

// Back to roaming after an attack, with the kind's cooldown.
static void leave(KindCtx &c, float p_lo, float p_hi, bool p_reset_charge = true) {
    return_to_up(c);
    if (p_reset_charge) c.store.charge[size_t(c.slot)] = 0.0f;
    random_cooldown(c, p_lo, p_hi);
}

// True, and the event, once the attack state's timer has run out.
static bool done(KindCtx &c, int32_t p_code) {
    if (c.store.state_t[size_t(c.slot)] > 0.0f) return false;
    emit(c, p_code);
    return true;
}

// A caster whose cooldown is out reports it every step and waits for the scripts to start the cast.
static void caster_roam(KindCtx &c, int32_t p_ready, const Band &p_band) {
    const size_t s = size_t(c.slot);
    c.store.cd[s] -= c.dt;
    face_hero(c);
    const bool ready = c.store.cd[s] <= 0.0f;
    if (ready) emit(c, p_ready);
    roam(c, ready, p_band);
}

// The slinger's and juggler's throw: the aim follows the hero until `freeze` before the release.
struct Thrower {
    float range, throw_s, clip_s, freeze, lo, hi;
    int32_t code;
    const String &clip;
    Band band;
};

static void thrower_step(KindCtx &c, const Thrower &p_kind) {
    const BehaviourStrings::States &st = behaviour_strings().state;
    const size_t s = size_t(c.slot);
    if (c.store.state[s] == st.throw_) {
        face_hero(c);
        play_once_clip(c, p_kind.clip, p_kind.clip_s - c.store.state_t[s]);
        charge_ramp(c, p_kind.throw_s);
        if (c.store.state_t[s] > p_kind.freeze) c.store.aim[s] = c.dir;
        stand_still(c);
        if (done(c, p_kind.code)) leave(c, p_kind.lo, p_kind.hi);
        return;
    }
    c.store.cd[s] -= c.dt;
    const bool attack = c.store.cd[s] <= 0.0f && c.dist < p_kind.range;
    if (attack) {
        c.store.aim[s] = c.dir;
        enter_state(c, st.throw_, p_kind.throw_s);
    }
    roam(c, attack, p_kind.band);
}

void step_raiser(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const size_t s = size_t(c.slot);
    if (c.store.state[s] == names.state.channel) {
        // The clip's 1.1428572 s play over the 1.2 s of the channel.
        play_once_clip(c, names.clip.raiser_channel, (1.2f - c.store.state_t[s]) * 1.1428572f / 1.2f);
        charge_ramp(c, 1.2f);
        stand_still(c);
        if (done(c, KindCode::RAISER_DONE)) leave(c, 3.6f, 4.6f);
        return;
    }
    caster_roam(c, KindCode::RAISER_READY, {90.0f, 150.0f, 1.0f, 0.5f});
}

void step_slinger(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    thrower_step(c, {170.0f,
                     0.5f,
                     0.5f,
                     0.15f,
                     2.6f,
                     3.4f,
                     KindCode::SLINGER_THROW,
                     names.clip.slinger_throw,
                     {70.0f, 110.0f, 0.9f, 0.45f}});
}

void step_juggler(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    thrower_step(c, {180.0f,
                     0.45f,
                     0.4f,
                     0.12f,
                     2.4f,
                     3.2f,
                     KindCode::JUGGLER_THROW,
                     names.clip.juggler_throw,
                     {80.0f, 125.0f, 0.9f, 0.45f}});
}

void step_sapper(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const size_t s = size_t(c.slot);
    if (c.store.state[s] == names.state.plant) {
        play_once_clip(c, names.clip.sapper_plant, 0.4f - c.store.state_t[s]);
        stand_still(c);
        if (done(c, KindCode::SAPPER_PLANT)) leave(c, 2.6f, 3.6f, false);
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    const bool attack = c.store.cd[s] <= 0.0f;
    if (attack) enter_state(c, names.state.plant, 0.4f);
    roam(c, attack, {60.0f, 100.0f, 0.9f, 0.45f});
}

void step_totem(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const BehaviourStrings::States &st = names.state;
    const size_t s = size_t(c.slot);
    // The totem never moves.
    stand_still(c);
    const String &state = c.store.state[s];
    if (state == st.charge) {
        charge_ramp(c, 0.9f);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.fire, 1.9f);
            c.store.phase[s] = 0;
            c.store.cd2[s] = 0.0f;
        }
    } else if (state == st.fire) {
        // The first shot comes at once, then one every 0.13 s; `phase` numbers them from 1.
        play_once_clip(c, names.clip.totem_fire, -1.0f);
        if (c.store.cd2[s] - c.dt <= 0.0f) {
            c.store.cd2[s] = 0.13f;
            c.store.phase[s] += 1;
            emit(c, KindCode::TOTEM_SHOT);
        } else {
            c.store.cd2[s] -= c.dt;
        }
        if (c.store.state_t[s] <= 0.0f) leave(c, 2.0f, 2.8f);
    } else {
        c.store.cd[s] -= c.dt;
        if (c.store.cd[s] <= 0.0f && c.dist < 220.0f) enter_state(c, st.charge, 0.9f);
    }
}

void step_weaver(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const size_t s = size_t(c.slot);
    if (c.store.state[s] == names.state.spit) {
        face_aim_point(c);
        play_once_clip(c, names.clip.weaver_spit, 0.55f - c.store.state_t[s]);
        charge_ramp(c, 0.55f);
        stand_still(c);
        if (done(c, KindCode::WEAVER_SPIT)) leave(c, 2.8f, 3.8f);
        return;
    }
    c.store.cd[s] -= c.dt;
    const bool attack = c.store.cd[s] <= 0.0f && c.dist < 190.0f;
    if (attack) {
        // Spits at where the hero will be, pulled out of any wall as a walker would be.
        Vector2 p = c.hero + c.se.hero_vel * 0.35f;
        if (c.se.crowd) p = c.se.crowd->resolve(p, 4.0f, false);
        c.store.aim[s] = p;
        enter_state(c, names.state.spit, 0.55f);
    } else {
        face_hero(c);
    }
    roam(c, attack, {80.0f, 130.0f, 1.0f, 0.6f});
}

void step_shaman(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const size_t s = size_t(c.slot);
    if (c.store.state[s] == names.state.heal) {
        play_once_clip(c, names.clip.shaman_heal, -1.0f);
        charge_ramp(c, 0.9f);
        stand_still(c);
        if (done(c, KindCode::SHAMAN_DONE)) leave(c, 3.0f, 4.0f);
        return;
    }
    caster_roam(c, KindCode::SHAMAN_READY, {100.0f, 160.0f, 1.0f, 0.4f});
}

} // namespace oskel
