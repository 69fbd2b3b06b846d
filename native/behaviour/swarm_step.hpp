#pragma once

// The update of one swarm member, shared by the swarm stepper over packed arrays and the one over the enemy
// store: its target spot and level of detail, the wanted heading with its wall detour, the velocity blend,
// separation in the four cells around it, the walls, the knockback decay and the contact with its spot.
// Both steppers hand it column pointers: the packed one with member j in row j, the store one with a map
// from member j to the member's slot.

#include "behaviour/pass_movement.hpp"

#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oskel {

class CrowdCore;
class SwarmCellIndex;

// The member flags: the swarm's movement modes. A member with neither STREAM nor DRIFTER is a chaser,
// heading for its target spot plus its own offset `aim`.
namespace SwarmFlag {
constexpr int32_t FLYER = 1;    // no wall probes or resolution; separates only from other flyers
constexpr int32_t STREAM = 2;   // travels along `aim`, reported once well past its target
constexpr int32_t INACTIVE = 4; // not moved, not reported; still counted as visible
constexpr int32_t DRIFTER = 8;  // travels along `aim`, never reported
} // namespace SwarmFlag

// The swarm rules every swarm mover follows (the steppers here and a client's mirrored swarm):
// the velocity blends toward the wanted move at this rate per second, and an offset goal nearer than
// SWARM_GOAL_REACHED is reached.
constexpr float SWARM_BLEND_RATE = 6.0f;
constexpr float SWARM_GOAL_REACHED = 0.5f;
// Separation: members overlap within this share of their summed radii, do not push from the same spot, and
// move at most SWARM_SEPARATION_MAX_PX per call; the four cells searched start half a cell up and left.
constexpr float SWARM_SEPARATION_REACH = 0.75f;
constexpr float SWARM_SEPARATION_MIN_SQ = 0.01f;
constexpr float SWARM_SEPARATION_MAX_PX = 2.0f;
constexpr float SWARM_CELL_HALF_PX = 8.0f;

struct SwarmColumns {
    // Per row.
    godot::Vector2 *pos;
    godot::Vector2 *vel;
    godot::Vector2 *kb;
    const godot::Vector2 *aim;
    const float *speed;
    float *charge; // the wall detour angle, kept between probes
    const float *seed;
    const float *rad;
    float *face; // written only when the update sets a facing; may be null
    // Per member.
    const int32_t *rows; // member j's row; null: row j
    const float *tscale; // speed factor, 0 brakes to a halt
    const int32_t *fl;   // SwarmFlag bits
    float *facing;       // +1 or -1 when set, else 0; may be null

    size_t row(size_t p_j) const { return rows ? size_t(rows[p_j]) : p_j; }
};

// What one call hands every member.
struct SwarmFrame {
    const godot::Vector2 *spots;
    int64_t spot_count;
    godot::Rect2 view; // only counted
    godot::Rect2 vr;   // near members, stepped every frame, and the cell index
    godot::Vector2 half;
    int64_t lod; // which third of the far members steps this call; outside 0-2 none does
    float dt;
    bool alive; // false: no contacts
    float reach;
    const CrowdCore *room; // null: no walls
    KnockbackDecay near_decay, far_decay;

    SwarmFrame(const godot::Vector2 *p_spots, int64_t p_spot_count, const godot::Rect2 &p_view,
               const godot::Rect2 &p_vr, const godot::Vector2 &p_half, int64_t p_lod, float p_dt,
               bool p_alive, float p_reach, const CrowdCore *p_room);
};

// What a call reports; the lists are the caller's reused storage.
struct SwarmResults {
    std::vector<int32_t> &passed;   // stream members well past their target, in member order
    std::vector<int32_t> &contacts; // pairs (member, spot index)
    int64_t visible = 0;            // members in `view` before moving
};

// A half-open rectangle test that no NaN passes.
bool swarm_inside(const godot::Rect2 &p_rect, const godot::Vector2 &p_p);

// The cell index over the members 0 .. p_n - 1 inside p_vr, from their positions as they are now.
void build_swarm_cells(SwarmCellIndex &r_cells, const SwarmColumns &p_columns, size_t p_n,
                       const godot::Rect2 &p_vr);

// Updates member p_j. Members before it have been updated already, and separation sees their new
// positions.
void update_swarm_member(const SwarmFrame &p_frame, const SwarmColumns &p_columns,
                         const SwarmCellIndex &p_cells, size_t p_j, SwarmResults &r_results);

} // namespace oskel
