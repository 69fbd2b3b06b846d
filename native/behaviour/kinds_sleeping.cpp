// Sleeping ambushers: lie harmless and still until the hero comes near, they have slept long enough, or
// nothing but sleepers is left in the pass; then they wake, turn dangerous and hunt.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/enemy_store.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

// What tells one sleeper kind from the other.
struct Sleeper {
    float near;  // wakes when the hero is nearer than this
    float limit; // or when it has slept longer than this
    float wake_s;
    int32_t wake_code;
    bool sprite_on_wake;  // shows its sprite already while waking
    const String &waking; // the waking state
    const String &sprite; // the sprite of the woken enemy
    const String &clip;   // the waking clip
    float clip_len;       // > 0: the clip spans this many seconds over the waking; else it runs with it
};

// The woken enemy draws its own look, so the sprite goes through the setter that drops the cached looks.
static void show_sprite(KindCtx &c, const Sleeper &p_kind) {
    c.store.set_sprite(c.slot, p_kind.sprite);
}

// Steps a sleeper that is not hunting; answers false when it hunts.
static bool sleeper_step(KindCtx &c, const Sleeper &p_kind) {
    const BehaviourStrings::States &st = behaviour_strings().state;
    const size_t s = size_t(c.slot);
    const String &state = c.store.state[s];
    if (state == st.up) {
        enter_state(c, st.sleep, 0.0f);
        c.store.dmg[s] = 0;
        c.store.cd2[s] = 0.0f;
    } else if (state == st.sleep) {
        c.store.cd2[s] += c.dt;
        if (asleep_for_pass(c) || c.dist < p_kind.near || c.store.cd2[s] > p_kind.limit) {
            enter_state(c, p_kind.waking, p_kind.wake_s);
            if (p_kind.sprite_on_wake) show_sprite(c, p_kind);
            emit(c, p_kind.wake_code);
        }
    } else if (state == p_kind.waking) {
        const float woken = p_kind.wake_s - c.store.state_t[s];
        play_once_clip(c, p_kind.clip,
                       p_kind.clip_len > 0.0f ? woken / p_kind.wake_s * p_kind.clip_len : woken);
        charge_ramp(c, p_kind.wake_s);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.hunt, 0.0f);
            show_sprite(c, p_kind);
            c.store.anim[s] = String();
            arm_contact(c, false);
            c.store.charge[s] = 0.0f;
        }
    } else {
        return false;
    }
    stand_still(c);
    return true;
}

void step_mimic(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const Sleeper kind{48.0f,
                       12.0f,
                       0.45f,
                       KindCode::MIMIC_WAKE,
                       true,
                       names.state.wake,
                       names.sprite.mimic,
                       names.clip.mimic_wake,
                       0.8f};
    if (sleeper_step(c, kind)) return;
    // Creeps, then bounds, in every 1.1 s of its clock.
    face_hero(c);
    const double p = std::fmod(double(c.store.t[size_t(c.slot)]), 1.1);
    c.move = c.dir * c.speed * (p >= 0.4 ? 1.5f : 0.15f);
}

void step_heap(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const Sleeper kind{38.0f,
                       10.0f,
                       0.6f,
                       KindCode::HEAP_WAKE,
                       false,
                       names.state.rise,
                       names.sprite.heap,
                       names.clip.heap_rise,
                       0.0f};
    if (sleeper_step(c, kind)) return;
    face_hero(c);
    const float surge = float(0.2 * std::sin(9.0 * double(c.store.t[size_t(c.slot)])));
    c.move = c.dir * c.speed * (1.0f + surge);
}

} // namespace oskel
