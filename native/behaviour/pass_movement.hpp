#pragma once

// The movement half of the enemy passes: the four basic movements, the flank rotation that fans far
// enemies out, the knockback decay and the contact test, shared by every pass that moves enemies (the end
// pass here, the monster and mirrored passes on their own records), and the movement steps of the end
// pass's natively stepped and external enemies.

#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>

namespace oskel {

class CrowdCore;
class SimEnemies;
struct EnemyStore;
struct PassEvents;

// The basic movements (ai 1 chase, 2 weave, 3 hop, 4 ranged) over one enemy's values, wherever they are
// stored. Each answers the wanted move in pixels per second; `motion` is the caller's copy of the enemy's
// MotionClass, which the movement may change (the caller stores a change). Timers run on `step`, the
// enemy's effective time step; the chance draws come from the SimEnemies' generator, and events go to
// r_events under p_index.
struct BasicMover {
    SimEnemies &se;
    float &cd;
    float &state_t;
    float &charge;
    int32_t &motion;
    const float &speed;
    const float &seed;
    float &air;
    const float &base_air; // the definition's height, the weave's bob is around it
    const godot::Vector2 &aim;
    float &squash;
    const float &t;
    godot::Vector2 &vel;

    // The move of `ai`: one of the four, (0, 0) for -1, straight at the hero for any other id.
    godot::Vector2 move(int32_t p_ai, float p_step, float p_dist, const godot::Vector2 &p_dir,
                        PassEvents &r_events, int32_t p_index);

    // Walks in, winds up near the hero, lunges along `aim` and recovers.
    godot::Vector2 chase(float p_step, float p_dist, const godot::Vector2 &p_dir, PassEvents &r_events,
                         int32_t p_index);
    // Sways from side to side on the way in, bobbing in the air.
    godot::Vector2 weave(const godot::Vector2 &p_dir);
    // Creeps and hops in a one-second cycle of `t`.
    godot::Vector2 hop(const godot::Vector2 &p_dir);
    // The ranged enemy's move by distance: back off when near, strafe within its band, approach when far.
    godot::Vector2 ranged_band(float p_dist, const godot::Vector2 &p_dir) const;
    // Holds a distance band, aims and fires.
    godot::Vector2 ranged(float p_step, float p_dist, const godot::Vector2 &p_dir, PassEvents &r_events,
                          int32_t p_index);

    // The move of ai 1-4 on a client, which only reads the phase the host replicated: no timer runs, no
    // motion changes, nothing is drawn or reported. A chaser whose motion has just turned to lunge
    // (p_prev_motion, the motion of its previous mirrored step, was not) starts at full lunge speed.
    godot::Vector2 mirrored(int32_t p_ai, int32_t p_prev_motion, float p_dist, const godot::Vector2 &p_dir);
};

// The flank angle of an enemy, in radians: far enemies approach this far off the straight line. Taken
// from |int(seed)| mod 6; a NaN or huge seed saturates first.
float flank_angle(float p_seed);
// Turns a move that heads at the hero (within about 37 degrees, at most 1.3 x speed) by p_w radians at
// 126 px and beyond, less on the way in, not at all within 36 px.
godot::Vector2 flank_rotate(const godot::Vector2 &p_desired, const godot::Vector2 &p_to_hero, float p_dist,
                            float p_speed, float p_w);

// Knockback dies off as exp(-10 t), faster against a wall, and stops below 2 px/s. One instance per frame
// step, so every pass decays knockback with the same single-precision factor.
struct KnockbackDecay {
    float factor;
    explicit KnockbackDecay(float p_dt) : factor(std::exp(-10.0f * p_dt)) {}
    // p_wall_pushed: the wall resolution moved the body by more than half a pixel.
    godot::Vector2 apply(godot::Vector2 p_kb, bool p_wall_pushed) const;
};

// The wall resolution treats a body as this share of its radius.
constexpr float BODY_RESOLVE_SHARE = 0.7f;

// Facing follows the velocity only above 4 px/s horizontally: +1 moving right, -1 left, else p_face.
inline float facing_of(float p_vx, float p_face) {
    if (!(std::fabs(p_vx) > 4.0f)) return p_face;
    return p_vx > 0 ? 1.0f : -1.0f;
}
// Where a body that moved to p_p comes to rest: pushed out of the room's walls as 0.7 of its radius (as it
// is without a room), its knockback r_kb decayed and damped when a wall pushed it back.
godot::Vector2 settle_body(const CrowdCore *p_room, const KnockbackDecay &p_decay, const godot::Vector2 &p_p,
                           float p_r, bool p_fly, godot::Vector2 &r_kb);

// What one end pass call hands every enemy it moves.
struct PassFrame {
    SimEnemies &se;
    EnemyStore &store;
    PassEvents &events;
    CrowdCore *room; // null: no steering, no wall resolution
    bool field_on;   // the room has a distance field to steer by
    godot::Vector2 hero;
    float dt;
    float tempo;
    float depth_blend; // scales the flank angle: 0 at depth 0, full from depth 2
    float reach;
    bool alive;  // the hero can be touched
    float blend; // the velocity blend of this frame, min(7 dt, 1)
    KnockbackDecay decay;
};

// Field steering of the wanted move, for walkers outside boss fights, while the room has a field.
godot::Vector2 steer_move(const PassFrame &p_frame, int32_t p_slot, const godot::Vector2 &p_desired);
// Facing, position with knockback and separation, wall resolution, knockback decay, then the clip.
void integrate_move(PassFrame &p_frame, int32_t p_slot);

// The movement half of a natively stepped enemy after its affixes: the wanted move (think for the special
// kinds), flank rotation and steering, then velocity, position, knockback, clip and contact (event 3).
void move_native_enemy(PassFrame &p_frame, int32_t p_slot, int32_t p_index);
// The same steps for a script-driven enemy with the scripts' wanted move and time scale, around its
// affixes (event index -1 - p_ext_index). True when it touches the hero.
bool move_external_enemy(PassFrame &p_frame, int32_t p_slot, int32_t p_ext_index, godot::Vector2 p_want,
                         float p_ts);

// The affix cues and effects of one enemy in this frame, events under p_index.
void run_affixes(PassFrame &p_frame, int32_t p_slot, int32_t p_index);

} // namespace oskel
