// Melee wind-up kinds: close in, wind up visibly (filling `charge` and fixing `aim`) and strike.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/dictionary.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

// The wisp orbits the hero at about this distance.
constexpr float WISP_ORBIT_PX = 62.0f;
constexpr float WISP_DASH_K = 4.4f;
// The one warden clip covers wind-up, bash and rest: the bash starts and the rest starts at these times.
constexpr float WARDEN_BASH_AT_S = 0.5f;
constexpr float WARDEN_REST_AT_S = 0.74f;

void step_wisp(KindCtx &c) {
    const BehaviourStrings::States &st = behaviour_strings().state;
    const size_t s = size_t(c.slot);
    c.store.air[s] =
        c.store.def_air[s] + float(2.0 * std::sin(5.0 * double(c.store.t[s]) + double(c.store.seed[s])));
    const String &state = c.store.state[s];
    if (state == st.aim) {
        charge_ramp(c, 0.55f);
        if (c.store.state_t[s] > 0.2f) c.store.aim[s] = lunge_lead(c, c.speed * WISP_DASH_K);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.dash, 0.5f);
            emit(c, KindCode::WISP_DASH);
        }
    } else if (state == st.dash) {
        c.store.charge[s] = 1.0f;
        if (next_random(c) < 0.7f) emit(c, KindCode::WISP_TRAIL);
        // Through the hero: the scripts take over for this step, and the dash goes on while they let it.
        if (c.dist < c.reach + c.store.r[s] + 2.0f) {
            emit(c, KindCode::WISP_DASH_HIT);
            c.skip = true;
            stand_still(c);
            return;
        }
        c.move = c.store.aim[s] * c.speed * WISP_DASH_K;
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.up, 0.0f);
            random_cooldown(c, 2.6f, 3.6f);
            c.store.charge[s] = 0.0f;
        }
    } else {
        c.store.cd[s] -= c.dt;
        if (c.store.cd[s] <= 0.0f && c.dist < 150.0f) {
            c.store.aim[s] = c.dir;
            enter_state(c, st.aim, 0.55f);
            stand_still(c);
            return;
        }
        // Drifts inward when farther than the orbit, outward when nearer.
        const float drift = std::clamp((c.dist - WISP_ORBIT_PX) * 0.05f, -1.0f, 1.0f);
        c.move = (perp(c.dir) * c.sg + c.dir * drift).normalized() * c.speed;
    }
}

void step_warden(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const BehaviourStrings::States &st = names.state;
    const size_t s = size_t(c.slot);
    const String &state = c.store.state[s];
    if (state == st.wind) {
        charge_ramp(c, 0.5f);
        play_once_clip(c, names.clip.warden_bash, WARDEN_BASH_AT_S - c.store.state_t[s]);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.bash, 0.24f);
            Dictionary m = c.store.m[s];
            m.erase(names.m.hit);
            emit(c, KindCode::WARDEN_BASH);
        }
    } else if (state == st.bash) {
        play_once_clip(c, names.clip.warden_bash, (0.24f - c.store.state_t[s]) + WARDEN_BASH_AT_S);
        // "hit" stays until the next bash, so each bash reaches the hero once.
        Dictionary m = c.store.m[s];
        if (!m.has(names.m.hit) && c.dist < c.reach + c.store.r[s] + 6.0f) {
            m[names.m.hit] = true;
            emit(c, KindCode::WARDEN_BASH_HIT);
        }
        c.move = c.store.aim[s] * c.speed * 7.0f;
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.rest, 0.6f);
            c.store.charge[s] = 0.0f;
        }
    } else if (state == st.rest) {
        play_once_clip(c, names.clip.warden_bash, (0.6f - c.store.state_t[s]) + WARDEN_REST_AT_S);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            return_to_up(c);
            random_cooldown(c, 2.2f, 3.2f);
        }
    } else {
        c.store.cd[s] -= c.dt;
        face_hero(c);
        if (c.dist < 42.0f && c.store.cd[s] <= 0.0f) {
            c.store.aim[s] = c.dir;
            enter_state(c, st.wind, 0.5f);
            stand_still(c);
        } else {
            approach(c);
        }
    }
}

void step_lasher(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const BehaviourStrings::States &st = names.state;
    const size_t s = size_t(c.slot);
    const String &state = c.store.state[s];
    if (state == st.wind) {
        face_along_aim(c);
        charge_ramp(c, 0.7f);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.lash, 0.4f);
            emit(c, KindCode::LASHER_LASH);
        }
    } else if (state == st.lash) {
        play_once_clip(c, names.clip.lasher_sweep, 0.4f - c.store.state_t[s]);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            return_to_up(c);
            random_cooldown(c, 1.6f, 2.4f);
            c.store.charge[s] = 0.0f;
        }
    } else {
        c.store.cd[s] -= c.dt;
        face_hero(c);
        // The sweep keeps the aim of its start: the hero can step out of it.
        if (c.store.cd[s] <= 0.0f && c.dist < 64.0f) {
            c.store.aim[s] = c.dir;
            enter_state(c, st.wind, 0.7f);
            stand_still(c);
        } else {
            approach(c);
        }
    }
}

} // namespace oskel
