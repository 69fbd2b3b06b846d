#pragma once

// ActClock: the action clocks of the enemies that the scripts drive themselves, such as bosses. The scripts
// register an enemy under its slot, start timed actions on it, schedule cues, poses, movement, tweens,
// vertical arcs, watches and hp guards, and call step() once per frame; step() writes the enemy's
// animation, hp, position and height columns in the EnemyStore and returns the events the scripts act on,
// with the velocity to give the enemy and the displacement to give the hero.
//
// Keys are the scripts' 64-bit integers. Only a key that is a live slot of the store (see enemy_store.hpp)
// reaches the columns; any other key, among them every value outside the int32 range, still has a working
// entry whose store reads and writes are skipped.
//
// Floats are 32-bit throughout, like the enemy columns they feed. Script thread only; nothing native calls
// this class.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace oskel {

struct EnemyStore;

// Values of ActEvent, the first element of each (code, value) pair that step() reports.
namespace ActEvent {
constexpr int32_t COOLDOWN = 1; // idle and the cooldown is at or below 0
constexpr int32_t CUE = 2;      // a timeline or repeating cue fired; value: its id
constexpr int32_t END = 3;      // the action's duration is over
constexpr int32_t PHASE = 4;    // a new phase was reached; value: thresholds at or above the hp ratio
constexpr int32_t TICK = 5;     // periodic tick; value: whole milliseconds since the previous one
constexpr int32_t SCALED = 6;   // damage scaled by the multiplier; value: 1 when it was reduced
constexpr int32_t PULL_END = 7; // the hero pull ended; value: 1 broken by a dash, 0 timed out
constexpr int32_t BUMP = 8;     // the enemy moved much less than its velocity asked
constexpr int32_t DEATH = 9;
constexpr int32_t ARRIVED = 10;
constexpr int32_t AMBIENT = 11; // value: the ambient cue's id
constexpr int32_t HP_DROP = 12;
} // namespace ActEvent

// Values of MoveSpec::mode.
namespace MoveMode {
constexpr int32_t NONE = 0;
constexpr int32_t CHASE = 1;
constexpr int32_t BAND = 2;
constexpr int32_t OFFSET = 3;
constexpr int32_t CONSTANT = 4;
constexpr int32_t CIRCLE = 5;
constexpr int32_t POINT = 6;
constexpr int32_t PATH = 7;
constexpr int32_t STRAFE = 8;
constexpr int32_t WALK = 9;
} // namespace MoveMode

// Values of MoveSpec::face.
namespace FaceRule {
constexpr int32_t TOWARD_HERO = 1;
constexpr int32_t RIGHT = 2;
constexpr int32_t TOWARD_TARGET = 3; // only the offset mode has a target to face
} // namespace FaceRule

struct TimelineCue {
    float t = 0.0f; // action time
    int32_t id = 0;
};

// Fires at next_t while next_t < t1, once per period.
struct RepeatCue {
    float t0 = 0.0f;
    float t1 = 0.0f;
    float period = 0.001f;
    float next_t = 0.0f;
    int32_t id = 0;
    int32_t fired = 0; // firings within the running step, for the per-step cap
};

struct Pose {
    float t = 0.0f; // start in action time
    int32_t frame = 0;
    float fps = 1.0f;
    godot::String anim;
    bool run = false; // anim_t runs with the action time, up to cap
    float cap = 0.0f;
};

struct MoveSpec {
    int32_t mode = MoveMode::NONE;
    float a = 1.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 1.0f;
    int32_t face = 0;
    std::vector<float> params;
};

struct Tween {
    float t0 = 0.0f;
    float t1 = 0.0f;
    godot::Vector2 from;
    godot::Vector2 to;
    float curve = 1.0f;
    bool done = false;
};

struct AirArc {
    float t0 = 0.0f;
    float t1 = 0.0f;
    float h = 0.0f;
};

// when: 0 or less always, 1 only while idle, 2 or more only while acting, 3 also removed by begin().
struct AmbientCue {
    int32_t id = 0;
    float rate = 0.0f;
    float per_phase = 0.0f;
    int32_t when = 0;
};

// One enemy's clock. The fields that switch something off by a negative value say so.
struct ActEntry {
    bool acting = false;
    float cd = 2.2f;    // idle cooldown, counting down while idle
    float act_t = 0.0f; // seconds since begin()
    float dur = -1.0f;  // negative: the action never ends by itself
    float end_cd = 1.0f;
    std::vector<TimelineCue> timeline; // sorted by time
    uint32_t cursor = 0;               // first timeline cue not yet fired
    std::vector<RepeatCue> reps;       // in the order added
    std::vector<Pose> poses;           // sorted by start time
    uint32_t pose_index = 0;           // poses whose start time has passed
    float charge_t0 = 0.0f;
    float charge_t1 = 0.0f;
    float charge_t2 = 0.0f;
    float charge_fall = 0.0f;
    bool charge_on = false;
    MoveSpec act_spec;
    MoveSpec idle_spec;
    float prev_hp = -1.0f; // negative: not yet known
    float mult = 1.0f;
    float lock_hp = -1.0f;   // hp floor, active when > 0
    bool morph = false;      // no phase gate and no phase events
    bool turn_block = false; // no phase events
    bool death = false;
    bool died = false;
    bool death_final = false; // death only after the last phase
    float shake = 0.0f;
    float bump_grace = -1.0f; // negative: off
    float bump_k = 0.3f;
    bool bump_fired = false;
    godot::Vector2 bump_last;
    std::vector<Tween> tweens;
    std::vector<float> phases; // hp-ratio thresholds
    float tick_period = 0.0f;  // 0: off
    float tick_acc = 0.0f;
    float circle_timer = 0.0f; // 0, so a fresh entry draws its first circle direction at once
    float circle_sign = 1.0f;
    godot::String moving;
    godot::String still;
    float thresh = -1.0f; // negative: no idle animation
    bool air_on = false;
    float base = 0.0f;
    float bob_amp = 0.0f;
    float bob_f = 0.0f; // radians per second of the enemy's clock
    std::vector<AirArc> arcs;
    float arrive_grace = -1.0f; // negative: off
    float arrive_r = 0.0f;
    godot::Vector2 arrive_to;
    std::vector<AmbientCue> ambients;
    float cap_rate = 0.0f; // burst cap: hp per second let through; 0: off
    float cap_keep = 0.25f;
    float cap_ref = -1.0f; // negative: not yet taken
    float cap_budget = 0.0f;
    bool cap_free = false;
    bool pinned = false;
    godot::Vector2 pin_at;
    godot::Vector2 walk_to;
    float walk_left = 0.0f;
    int64_t mirror_of = -1;   // a script integer, so that only a real slot matches
    float watch_drop = -1.0f; // negative: off
    float watch_ref = 0.0f;
    bool gate = false;
    float gate_t = -1.0f;    // -1: hp not held at the threshold
    float pull_left = -1.0f; // at or below 0: off
    float pull_speed = 0.0f;
    bool pull_breaks = false;
    godot::Vector2 pull_to;
};

// The velocity of a spec for the entry's enemy at p_slot, a live slot, with the facing rule applied to the
// enemy's `face` column (act_clock_moves.cpp). May advance the entry's circle and walk state.
godot::Vector2 spec_velocity(ActEntry &r_entry, const MoveSpec &p_spec, EnemyStore &r_store, int32_t p_slot,
                             float p_dt, const godot::Vector2 &p_hero);

class ActClock : public godot::RefCounted {
    GDCLASS(ActClock, godot::RefCounted)

public:
    static constexpr float MIN_REPEAT_PERIOD = 0.001f;
    // A repeating cue fires at most this often in one step; the rest of a backlog is dropped.
    static constexpr int32_t MAX_REPEAT_FIRINGS = 10000;

    // Script methods, in binding order.

    // Registry.
    void reg(int64_t p_key, float p_cd, const godot::PackedFloat32Array &p_phases, bool p_death);
    void drop(int64_t p_key);
    void clear();
    bool has(int64_t p_key) const;

    // Action.
    void begin(int64_t p_key, float p_dur, float p_end_cd);
    void set_end(int64_t p_key, float p_dur, float p_end_cd);
    void finish(int64_t p_key, float p_cd);
    void set_cd(int64_t p_key, float p_cd);
    float get_cd(int64_t p_key) const;
    float get_t(int64_t p_key) const;
    bool acting(int64_t p_key) const;

    // Cues and animation.
    void wake(int64_t p_key, float p_t, int32_t p_id);
    void rep(int64_t p_key, float p_t0, float p_t1, float p_period, int32_t p_id);
    void pose(int64_t p_key, float p_t, const godot::String &p_anim, int32_t p_frame, float p_fps);
    void pose_run(int64_t p_key, float p_t, const godot::String &p_anim, float p_cap);
    void idle_anim(int64_t p_key, const godot::String &p_moving, const godot::String &p_still,
                   float p_thresh);
    void mirror(int64_t p_key, int64_t p_of);
    void charge(int64_t p_key, float p_t0, float p_t1, float p_t2, float p_fall);

    // Movement and position.
    void act_move(int64_t p_key, int32_t p_mode, float p_a, float p_b, float p_c, float p_d, int32_t p_face);
    void idle_move(int64_t p_key, int32_t p_mode, float p_a, float p_b, float p_c, float p_d, int32_t p_face);
    void act_move_p(int64_t p_key, int32_t p_mode, const godot::PackedFloat32Array &p_p, int32_t p_face);
    void idle_move_p(int64_t p_key, int32_t p_mode, const godot::PackedFloat32Array &p_p, int32_t p_face);
    void walk_by(int64_t p_key, const godot::Vector2 &p_to, float p_secs);
    void tween(int64_t p_key, float p_t0, float p_t1, const godot::Vector2 &p_from,
               const godot::Vector2 &p_to, float p_curve);
    void pin(int64_t p_key, const godot::Vector2 &p_at);
    void unpin(int64_t p_key);
    void act_shake(int64_t p_key, float p_amp);

    // Height.
    void air(int64_t p_key, float p_base, float p_bob_amp, float p_bob_f);
    void air_off(int64_t p_key);
    void arc(int64_t p_key, float p_t0, float p_t1, float p_h);

    // Watches, random cues and tick.
    void bump_watch(int64_t p_key, float p_grace, float p_k);
    void arrive(int64_t p_key, float p_grace, const godot::Vector2 &p_to, float p_r);
    void hp_watch(int64_t p_key, float p_drop);
    void ambient(int64_t p_key, int32_t p_id, float p_rate, float p_per_phase, int32_t p_when);
    void ambient_clear(int64_t p_key);
    void set_tick(int64_t p_key, float p_hz);

    // Hp guards.
    void set_mult(int64_t p_key, float p_mult);
    void sync_prev(int64_t p_key);
    void set_lock(int64_t p_key, float p_hp);
    void burst_cap(int64_t p_key, float p_rate, float p_keep);
    void cap_free(int64_t p_key, bool p_on);
    void cap_sync(int64_t p_key);
    void set_morph(int64_t p_key, bool p_on);
    void set_turn_block(int64_t p_key, bool p_on);
    void gate(int64_t p_key, bool p_on);
    void death_final(int64_t p_key, bool p_on);

    // Hero pull.
    void pull(int64_t p_key, const godot::Vector2 &p_to, float p_speed, float p_dur, bool p_dash_breaks);
    void pull_stop(int64_t p_key);
    bool pulling(int64_t p_key) const;

    // Frame (act_clock_step.cpp): [events, move, pull].
    godot::Array step(int64_t p_key, float p_dt, const godot::Vector2 &p_hero, int64_t p_flags);

    // Native only.

    // The entry of a key, or null.
    ActEntry *find(int64_t p_key);
    const ActEntry *find(int64_t p_key) const;
    int64_t entry_count() const { return int64_t(entries.size()); }
    // Checks every entry: cursor and pose index within their sequences, no repeat period below the
    // minimum. True when they hold. For tests and the call fuzzer.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    // Ends the action as finish() does; the columns are reset only for a live slot.
    static void end_action(ActEntry &r_entry, int64_t p_key, float p_cd);
    static void set_spec_from_params(MoveSpec &r_spec, int32_t p_mode, const godot::PackedFloat32Array &p_p,
                                     int32_t p_face);

    std::unordered_map<int64_t, ActEntry> entries;
};

} // namespace oskel
