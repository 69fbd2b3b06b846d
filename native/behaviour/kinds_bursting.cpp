// Burrowing and bursting kinds: attack with their own bodies. The bloater walks up, lights a fuse and pops;
// the thornworm tunnels harmless toward the hero, marks the spot and bursts out.

#include "behaviour/behaviour_strings.hpp"
#include "behaviour/kind_events.hpp"
#include "behaviour/kind_ops.hpp"
#include "behaviour/kind_steps.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/dictionary.hpp>

namespace oskel {

using namespace godot;

constexpr float THORNWORM_REST_S = 3.2f;

void step_bloater(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const size_t s = size_t(c.slot);
    if (c.store.state[s] == names.state.fuse) {
        play_once_clip(c, names.clip.bloater_fuse, -1.0f);
        charge_ramp(c, 0.9f);
        c.move = c.dir * c.speed * 0.3f;
        // Popped: it stays in "fuse" and reports on every step until the scripts remove it.
        if (c.store.state_t[s] <= 0.0f) {
            Dictionary m = c.store.m[s];
            m[names.m.popped] = true;
            emit(c, KindCode::BLOATER_POPPED);
            c.skip = true;
        }
        return;
    }
    face_hero(c);
    if (c.dist < 38.0f) {
        enter_state(c, names.state.fuse, 0.9f);
        emit(c, KindCode::BLOATER_FUSE);
    }
    approach(c);
}

void step_thornworm(KindCtx &c) {
    const BehaviourStrings &names = behaviour_strings();
    const BehaviourStrings::States &st = names.state;
    const size_t s = size_t(c.slot);
    const String &state = c.store.state[s];
    if (state == st.under) {
        play_once_clip(c, names.clip.thornworm_mound, -1.0f);
        arm_contact(c, true);
        if (next_random(c) < 8.0f * c.dt) emit(c, KindCode::THORNWORM_DUST);
        c.move = c.dir * c.speed * 2.4f;
        if (c.store.state_t[s] <= 0.0f || c.dist < 16.0f) {
            enter_state(c, st.mark, 0.85f);
            emit(c, KindCode::THORNWORM_MARK);
        }
    } else if (state == st.mark) {
        play_once_clip(c, names.clip.thornworm_mound, -1.0f);
        charge_ramp(c, 0.85f);
        stand_still(c);
        if (c.store.state_t[s] <= 0.0f) {
            enter_state(c, st.burst, 0.35f);
            emit(c, KindCode::THORNWORM_BURST);
            arm_contact(c, false);
        }
    } else if (state == st.burst) {
        play_once_clip(c, names.clip.thornworm_burst, 0.35f - c.store.state_t[s]);
        stand_still(c);
        // `charge` keeps the mark's last value until the next mark.
        if (c.store.state_t[s] <= 0.0f) {
            return_to_up(c);
            c.store.cd[s] = THORNWORM_REST_S;
        }
    } else {
        face_hero(c);
        c.store.cd[s] -= c.dt;
        if (c.store.cd[s] <= 0.0f) {
            enter_state(c, st.under, 2.2f);
            stand_still(c);
        } else {
            approach(c);
        }
    }
}

} // namespace oskel
