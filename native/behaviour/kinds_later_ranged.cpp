// Later ranged and casting kinds: each keeps its distance, winds up one visible attack and reports when it
// lands; what the attack does is the scripts' business.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/enemy_store.hpp"

namespace oskel {

// The attack runs from aim to fire and back to roaming. The cooldown falls only while roaming, so
// time spent attacking does not shorten the next wait.
void step_lancer(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings::States &st = behaviour_strings().state;
    if (in_state(c, st.aim)) {
        face_along_aim(c);
        play_once_clip(c, behaviour_strings().clip.lancer_aim, 0.65f - c.store.state_t[s]);
        charge_ramp(c, 0.7f);
        stand_still(c);
        if (timed_out(c)) {
            enter_state(c, st.fire, 0.3f);
            // The fire branch plays no clip of its own, so the clip has to be started here, at the
            // change of state.
            play_once_clip(c, behaviour_strings().clip.lancer_fire, -1.0f);
            emit(c, KindCode::LANCER_FIRE);
        }
        return;
    }
    if (in_state(c, st.fire)) {
        stand_still(c);
        if (timed_out(c)) end_attack(c, 2.4f, 3.2f);
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    // With the cooldown over, distance decides: at 190 px or more it walks closer, at 50 px or
    // less it backs off, and in between it attacks. At exactly 50 it still backs off.
    if (c.store.cd[s] <= 0.0f) {
        if (c.dist >= 190.0f) {
            approach(c);
        } else if (c.dist > 50.0f) {
            // The direction is fixed when the aim begins and not updated afterwards, so the shot
            // goes where the hero stood then. It must be set before the aim state, which turns the
            // enemy along it.
            c.store.aim[s] = c.dir;
            enter_state(c, st.aim, 0.7f);
            emit(c, KindCode::LANCER_AIM);
            stand_still(c);
        } else {
            flee(c);
        }
    } else if (c.dist < 80.0f) {
        // While cooling down the lancer gives ground under 80 px, a wider margin than the 50 px it
        // accepts once it is ready to attack.
        flee(c);
    } else {
        approach(c);
    }
}

// The drake aims, breathes a stream of puffs and returns to roaming. The aim itself emits nothing,
// so the first event of an attack is its first puff.
void step_drake(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings::States &st = behaviour_strings().state;
    hover(c, 2.0f, 3.0f);
    if (in_state(c, st.aim)) {
        face_along_aim(c);
        charge_ramp(c, 0.8f);
        stand_still(c);
        if (timed_out(c)) {
            enter_state(c, st.breath, 0.6f);
            // The puff timer is cleared so that the first breath step emits at once, whatever
            // value an earlier breath left behind.
            c.store.cd2[s] = 0.0f;
            play_once_clip(c, behaviour_strings().clip.drake_breath, -1.0f);
        }
        return;
    }
    if (in_state(c, st.breath)) {
        c.store.cd2[s] -= c.dt;
        if (c.store.cd2[s] <= 0.0f) {
            // At most one puff leaves per step, and the overshoot is dropped. At 60 steps a second
            // the timer needs four steps to run out, so puffs come about every 0.067 s rather than
            // every 0.055 s.
            c.store.cd2[s] = 0.055f;
            emit(c, KindCode::DRAKE_PUFF);
        }
        stand_still(c);
        if (timed_out(c)) end_attack(c, 2.6f, 3.6f);
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    // A ready drake attacks anywhere under 170 px. While cooling down it flees under 90 px,
    // circles up to 130 px and approaches beyond that; a ready one at 170 px or more also
    // approaches.
    if (c.store.cd[s] <= 0.0f && c.dist < 170.0f) {
        c.store.aim[s] = c.dir;
        enter_state(c, st.aim, 0.8f);
        stand_still(c);
    } else if (c.store.cd[s] > 0.0f && c.dist < 90.0f) {
        flee(c);
    } else if (c.dist <= 130.0f) {
        strafe(c, 0.7f);
    } else {
        approach(c);
    }
}

// A charge leads into a pull of 1.5 s, which runs its full time whether or not the hero is inside
// the ring.
void step_lodestone(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings::States &st = behaviour_strings().state;
    hover(c, 2.0f, 2.5f);
    if (in_state(c, st.charge)) {
        play_once_clip(c, behaviour_strings().clip.lodestone_pull, -1.0f);
        charge_ramp(c, 0.9f);
        stand_still(c);
        if (timed_out(c)) {
            enter_state(c, st.pull, 1.5f);
            emit(c, KindCode::LODESTONE_PULL);
        }
        return;
    }
    if (in_state(c, st.pull)) {
        play_once_clip(c, behaviour_strings().clip.lodestone_pull, -1.0f);
        c.store.charge[s] = 1.0f;
        // Inside the ring the hero is pulled for this step's dt, which cd2 hands to the scripts.
        if (c.dist > 14.0f && c.dist < 110.0f) {
            // In this kind cd2 is not a timer but the pull time passed along with the event, so it
            // has to be written before the emit.
            c.store.cd2[s] = c.dt;
            emit(c, KindCode::LODESTONE_IN_RING);
        }
        // The threshold scales with dt, about 0.33 at 60 steps a second, which keeps the rate of
        // cues independent of the step length.
        if (next_random(c) < 20.0f * c.dt) emit(c, KindCode::LODESTONE_CUE);
        stand_still(c);
        if (timed_out(c)) end_attack(c, 3.0f, 4.0f);
        return;
    }
    c.store.cd[s] -= c.dt;
    // The charge can start from 150 px although the pull reaches only to 110 px. A hero at 140 px
    // sets it off but is not pulled unless the gap closes.
    if (c.store.cd[s] <= 0.0f && c.dist < 150.0f) {
        enter_state(c, st.charge, 0.9f);
        stand_still(c);
    } else if (c.store.cd[s] > 0.0f && c.dist < 70.0f) {
        flee(c);
    } else {
        c.move = c.dir * c.speed * 0.8f;
    }
}

// The song has no range check, so it starts as soon as the cooldown is over, however far the hero
// is. It is reported only when it ends.
void step_chorister(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings::States &st = behaviour_strings().state;
    hover(c, 2.0f, 2.6f);
    if (in_state(c, st.sing)) {
        play_once_clip(c, behaviour_strings().clip.chorister_sing, -1.0f);
        charge_ramp(c, 1.0f);
        stand_still(c);
        if (timed_out(c)) {
            emit(c, KindCode::CHORISTER_SONG_ENDS);
            end_attack(c, 3.6f, 4.6f);
        }
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    if (c.store.cd[s] <= 0.0f) {
        enter_state(c, st.sing, 1.0f);
        stand_still(c);
    } else {
        band(c, 90.0f, 140.0f, 1.0f, 0.5f);
    }
}

// The mirror goes through raise and mup and emits no event in either, so its state and charge are
// the only signs of the attack.
void step_mirror(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings::States &st = behaviour_strings().state;
    hover(c, 2.0f, 2.6f);
    if (in_state(c, st.raise)) {
        play_once_clip(c, behaviour_strings().clip.mirror_up, -1.0f);
        charge_ramp(c, 0.5f);
        stand_still(c);
        if (timed_out(c)) enter_state(c, st.mup, 1.8f);
        return;
    }
    if (in_state(c, st.mup)) {
        play_once_clip(c, behaviour_strings().clip.mirror_up, -1.0f);
        c.store.charge[s] = 1.0f;
        // With the mirror up it keeps advancing at 0.4 of its speed, following the hero's current
        // direction.
        c.move = c.dir * c.speed * 0.4f;
        if (timed_out(c)) end_attack(c, 2.4f, 3.2f);
        return;
    }
    c.store.cd[s] -= c.dt;
    if (c.store.cd[s] <= 0.0f) {
        enter_state(c, st.raise, 0.5f);
        stand_still(c);
    } else {
        band(c, 60.0f, 100.0f, 1.0f, 0.5f);
    }
}

void step_toller(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings::States &st = behaviour_strings().state;
    hover(c, 2.0f, 2.6f);
    if (in_state(c, st.toll)) {
        play_once_clip(c, behaviour_strings().clip.toller_ring, -1.0f);
        charge_ramp(c, 1.0f);
        stand_still(c);
        if (timed_out(c)) {
            emit(c, KindCode::TOLLER_TOLL_ENDS);
            end_attack(c, 3.2f, 4.2f);
        }
        return;
    }
    c.store.cd[s] -= c.dt;
    // The cooldown is not reset here but after the toll. Beyond 130 px it stays overdue, and the
    // toll starts as soon as the hero is near enough.
    if (c.store.cd[s] <= 0.0f && c.dist < 130.0f) enter_state(c, st.toll, 1.0f);
    // It keeps walking in the step that starts the toll.
    approach(c);
}

// The cast is reported at its start, and its end emits nothing. Roaming keeps the enemy between
// 100 and 150 px by strafing, fleeing when nearer and approaching when farther, while a ready cast
// takes priority under 200 px.
void step_inquisitor(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings::States &st = behaviour_strings().state;
    hover(c, 1.5f, 2.6f);
    if (in_state(c, st.cast)) {
        play_once_clip(c, behaviour_strings().clip.inquisitor_cast, -1.0f);
        charge_ramp(c, 1.0f);
        stand_still(c);
        if (timed_out(c)) end_attack(c, 3.0f, 4.0f);
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    if (c.store.cd[s] <= 0.0f && c.dist < 200.0f) {
        enter_state(c, st.cast, 1.0f);
        emit(c, KindCode::INQUISITOR_CAST);
        stand_still(c);
    } else if (c.store.cd[s] > 0.0f && c.dist < 100.0f) {
        flee(c);
    } else if (c.dist <= 150.0f) {
        strafe(c, 0.5f);
    } else {
        approach(c);
    }
}

} // namespace oskel
