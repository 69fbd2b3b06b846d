// Later melee and bursting kinds: they close in and hurt the hero up close.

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

// The flail ball: where it starts and how it swings.
constexpr double FLAIL_RADIUS_START = 20.0;
// This is the share of the gap to the target radius closed per second, multiplied by dt. At dt
// 0.025 a step closes a fifth of the gap, so a ball at 20 heading for 34 moves to 22.8.
constexpr float FLAIL_EASE_PER_S = 8.0f;
// The ball's ellipse is flattened in y; the hit test stretches y back a little further.
constexpr double FLAIL_Y_FLATTEN = 0.7;
// A vertical offset counts 1.25 times in the hit test, so with the 10 px limit the ball reaches 10
// px sideways but only 8 px up or down.
constexpr float FLAIL_HIT_Y_STRETCH = 1.25f;
constexpr float FLAIL_HIT_PX = 10.0f;

void step_slug(KindCtx &c) {
    const size_t s = size_t(c.slot);
    face_hero(c);
    c.store.cd2[s] -= c.dt;
    if (c.store.cd2[s] <= 0.0f) {
        // The timer is set rather than added to, so a long step reports one cue and drops the
        // overshoot.
        c.store.cd2[s] = 0.85f;
        emit(c, KindCode::SLUG_CUE);
    }
    wobble_approach(c, 1.6f);
}

// Once lit, the fuse runs to its end even if the hero walks away, because the fuse branch never
// looks at the distance.
void step_carrier(KindCtx &c) {
    const BehaviourStrings &bs = behaviour_strings();
    if (in_state(c, bs.state.fuse)) {
        charge_ramp(c, 1.0f);
        stand_still(c);
        // No state follows the fuse: until the scripts remove it, every step pops again.
        if (timed_out(c)) {
            // A Dictionary copy shares its contents with the original, so writing through this
            // local reaches the enemy's stored entry.
            Dictionary m = c.store.m[size_t(c.slot)];
            m[bs.m.popped] = true;
            emit(c, KindCode::CARRIER_POPPED);
            c.skip = true;
        }
        return;
    }
    face_hero(c);
    if (c.dist < 46.0f) {
        enter_state(c, bs.state.fuse, 1.0f);
        emit(c, KindCode::CARRIER_FUSE);
    }
    approach(c);
}

// The state branches only choose the angular speed and the target radius. None returns early,
// because the code below them must move the ball and the enemy in every state.
void step_flailer(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    Dictionary m = c.store.m[s];
    float w = 2.0f, r_target = 20.0f;
    if (in_state(c, bs.state.wind)) {
        charge_ramp(c, 0.8f);
        const float k = c.store.charge[s];
        // Speed and radius grow with the charge: at 0.5 they are 5 and 27, at 1 they are 8 and 34.
        // Those last values are the spin's own, so the ball does not jump when the spin begins.
        w = 2.0f + 6.0f * k;
        r_target = 20.0f + 14.0f * k;
        if (timed_out(c)) {
            enter_state(c, bs.state.spin, 1.8f);
            emit(c, KindCode::FLAILER_SPIN);
        }
    } else if (in_state(c, bs.state.spin)) {
        c.store.charge[s] = 1.0f;
        // The ball of the previous step; a missing angle reads 0 here, unlike in the update below.
        const double fa = double(m.get(bs.m.fa, 0.0));
        const double fr = double(m.get(bs.m.fr, FLAIL_RADIUS_START));
        const Vector2 ball =
            c.store.pos[s] + Vector2(float(fr * std::cos(fa)), float(FLAIL_Y_FLATTEN * fr * std::sin(fa)));
        const Vector2 off(ball.x - c.hero.x, (ball.y - c.hero.y) * FLAIL_HIT_Y_STRETCH);
        // This is tested on every spin step, so one pass of the ball can report several times.
        if (off.length() < FLAIL_HIT_PX) emit(c, KindCode::FLAILER_BALL_NEAR);
        w = 8.0f;
        r_target = 34.0f;
        if (timed_out(c)) {
            enter_state(c, bs.state.up, 0.0f);
            c.store.charge[s] = 0.0f;
            random_cooldown(c, 2.0f, 3.0f);
        }
    } else {
        c.store.cd[s] -= c.dt;
        // The wind-up does not stop the walk; the flailer keeps closing in at full speed until it
        // spins.
        if (c.store.cd[s] <= 0.0f && c.dist < 100.0f) enter_state(c, bs.state.wind, 0.8f);
    }

    // The first angle comes from the seed, so flailers with different seeds start with their balls
    // at different places.
    const double fa = double(m.get(bs.m.fa, double(c.store.seed[s])));
    m[bs.m.fa] = fa + double(w * c.dt * c.sg);
    const double fr = double(m.get(bs.m.fr, FLAIL_RADIUS_START));
    // The cap at 1 keeps a long step from overshooting: at dt 0.2 the factor would be 1.6, and
    // with the cap the radius lands exactly on its target.
    m[bs.m.fr] = fr + (double(r_target) - fr) * double(std::min(1.0f, FLAIL_EASE_PER_S * c.dt));
    face_hero(c);
    // The state is read again after the branches, so the slowdown starts in the step that enters
    // the spin and ends in the step that leaves it.
    c.move = c.dir * c.speed * (in_state(c, bs.state.spin) ? 0.45f : 1.0f);
}

void step_golem(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    if (in_state(c, bs.state.slam)) {
        // The clip time runs from 0 to 0.825 over the 1.1 s slam. The 1.1 here, in the charge ramp
        // and in the state's entry must change together.
        play_once_clip(c, bs.clip.golem_slam, (1.1f - c.store.state_t[s]) * 0.75f);
        charge_ramp(c, 1.1f);
        stand_still(c);
        if (timed_out(c)) {
            emit(c, KindCode::GOLEM_SLAM_LANDS);
            enter_state(c, bs.state.rest, 0.6f);
        }
        return;
    }
    if (in_state(c, bs.state.rest)) {
        // The rest holds the slam clip at one fixed time near its end, so the golem stays in its
        // landed pose.
        play_once_clip(c, bs.clip.golem_slam, 0.8f);
        stand_still(c);
        if (timed_out(c)) end_attack(c, 2.6f, 3.6f);
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    // The cooldown keeps falling while the hero is out of reach, so an overdue slam starts on the
    // first step within 90 px.
    if (c.store.cd[s] <= 0.0f && c.dist < 90.0f) {
        enter_state(c, bs.state.slam, 1.1f);
        emit(c, KindCode::GOLEM_SLAM);
        stand_still(c);
    } else {
        approach(c);
    }
}

// The swing is reported when it starts, and nothing is emitted when its 0.7 s run out. Anything
// that must happen at the end of the swing has to be timed from the start event or read from the
// state.
void step_thurifer(KindCtx &c) {
    const size_t s = size_t(c.slot);
    const BehaviourStrings &bs = behaviour_strings();
    if (in_state(c, bs.state.swing)) {
        charge_ramp(c, 0.7f);
        stand_still(c);
        // The swing leaves the clip its animation system set.
        if (timed_out(c)) {
            enter_state(c, bs.state.up, 0.0f);
            random_cooldown(c, 2.2f, 3.0f);
            c.store.charge[s] = 0.0f;
        }
        return;
    }
    c.store.cd[s] -= c.dt;
    face_hero(c);
    if (c.store.cd[s] <= 0.0f && c.dist < 62.0f) {
        enter_state(c, bs.state.swing, 0.7f);
        emit(c, KindCode::THURIFER_SWING);
        stand_still(c);
    } else {
        approach(c);
    }
}

} // namespace oskel
