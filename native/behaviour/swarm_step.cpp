// The swarm member update, and SimEnemies' swarm_step: one frame of a swarm whose members the scripts keep
// in parallel packed arrays. Members far from the action step every third call with a tripled time step;
// separation looks only at the four 16 px cells around a member.

#include "behaviour/swarm_step.hpp"

#include "core/packed_access.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/sim_enemies.hpp"
#include "enemies/swarm_cells.hpp"

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr int64_t LOD_THIRDS = 3;
// Has to match LOD_THIRDS: a far member moves on one call in three, so three frames' time per move
// keeps its average speed equal to a near member's.
constexpr float FAR_DT_MUL = 3.0f;
// Must stay at or above CONTACT_GOAL, which is what keeps travelling members out of the contact
// test.
constexpr float NO_GOAL = 999.0f;       // the goal distance of members that only travel
// As a dot product it scales with the length of `aim`: with a length of 2, a member counts as
// passed beyond 130 px.
constexpr float STREAM_PASSED = 260.0f; // along the unnormalised `aim`
constexpr float CONTACT_GOAL = 40.0f;   // only a chaser this near its goal touches it
constexpr float CONTACT_Y_STRETCH = 1.25f;
// Separation pushes at this rate over three frames' time: one call in three separates a member.
constexpr float SEP_RATE = 7.0f;

// The spot a member heads for and its index: the nearest of two or more, the first on ties.
Vector2 target_of(const SwarmFrame &p_frame, const Vector2 &p_at, int32_t &r_spot) {
    r_spot = 0;
    // With no spots, chasers head for the origin plus their `aim`.
    if (p_frame.spot_count < 1) return Vector2(0, 0);
    float best_sq = (p_frame.spots[0] - p_at).length_squared();
    for (int64_t k = 1; k < p_frame.spot_count; ++k) {
        const float d_sq = (p_frame.spots[k] - p_at).length_squared();
        if (d_sq < best_sq) {
            best_sq = d_sq;
            r_spot = int32_t(k);
        }
    }
    return p_frame.spots[r_spot];
}

// The push away from the members in the four cells around p_at, cut to SWARM_SEPARATION_MAX_PX.
Vector2 separation_push(const SwarmColumns &p_c, const SwarmCellIndex &p_cells, size_t p_j,
                        const Vector2 &p_at, float p_ldt) {
    const size_t r = p_c.row(p_j);
    const int32_t fly = p_c.fl[p_j] & SwarmFlag::FLYER;
    const float rad = p_c.rad[r];
    // Example: radii 8 and 8 give a reach of 12; at distance 10 and a frame of 1/60 s the push is
    // 2 * 7 * 0.05 = 0.7 px.
    const float span = FAR_DT_MUL * p_ldt;
    Vector2 push;
    const auto push_from = [&](int32_t p_k) {
        const size_t k = size_t(p_k);
        if (k == p_j || (p_c.fl[k] & SwarmFlag::FLYER) != fly) return;
        const size_t o = p_c.row(k);
        const Vector2 d = p_at - p_c.pos[o];
        const float d_sq = d.length_squared();
        const float reach = (rad + p_c.rad[o]) * SWARM_SEPARATION_REACH;
        // The lower bound keeps the division below away from zero length, and the negated form
        // also turns away a NaN distance.
        if (!(d_sq > SWARM_SEPARATION_MIN_SQ && d_sq < reach * reach)) return;
        const float length = std::sqrt(d_sq);
        push += d / length * (reach - length) * SEP_RATE * span;
    };
    // Shifting by half a cell picks the 2x2 block that surrounds the point most evenly. At x = 20
    // the shifted 12 falls in cell 0, so columns 0 and 1 are searched, 0 to 32 px.
    const int64_t cx = swarm_cell(p_at.x - SWARM_CELL_HALF_PX), cy = swarm_cell(p_at.y - SWARM_CELL_HALF_PX);
    for (int64_t dy = 0; dy < 2; ++dy) {
        for (int64_t dx = 0; dx < 2; ++dx) p_cells.for_each_in(swarm_cell_key(cx + dx, cy + dy), push_from);
    }
    const float length = push.length();
    // Scaling the whole vector shortens the push but keeps its direction.
    if (length > SWARM_SEPARATION_MAX_PX) push *= SWARM_SEPARATION_MAX_PX / length;
    return push;
}

} // namespace

// Both decays are prepared once per call, since every member steps by either one frame or three.
SwarmFrame::SwarmFrame(const Vector2 *p_spots, int64_t p_spot_count, const Rect2 &p_view, const Rect2 &p_vr,
                       const Vector2 &p_half, int64_t p_lod, float p_dt, bool p_alive, float p_reach,
                       const CrowdCore *p_room)
    : spots(p_spots), spot_count(p_spot_count), view(p_view), vr(p_vr), half(p_half), lod(p_lod), dt(p_dt),
      alive(p_alive), reach(p_reach), room(p_room), near_decay(p_dt), far_decay(FAR_DT_MUL * p_dt) {}

bool swarm_inside(const Rect2 &p_rect, const Vector2 &p_p) {
    return p_rect.position.x <= p_p.x && p_rect.position.y <= p_p.y &&
           p_p.x < p_rect.position.x + p_rect.size.x && p_p.y < p_rect.position.y + p_rect.size.y;
}

void build_swarm_cells(SwarmCellIndex &r_cells, const SwarmColumns &p_columns, size_t p_n,
                       const Rect2 &p_vr) {
    r_cells.begin(p_n);
    for (size_t j = 0; j < p_n; ++j) {
        const Vector2 &at = p_columns.pos[p_columns.row(j)];
        // Flags are not looked at, so inactive members are indexed too and push others while
        // standing still. Members outside p_vr push nobody.
        if (swarm_inside(p_vr, at)) r_cells.add(swarm_cell_key(at), int32_t(j));
    }
}

void update_swarm_member(const SwarmFrame &p_frame, const SwarmColumns &p_c, const SwarmCellIndex &p_cells,
                         size_t p_j, SwarmResults &r_results) {
    const size_t r = p_c.row(p_j);
    const Vector2 at = p_c.pos[r];
    // Cleared ahead of the early returns, so a member that is not stepped reports 0 and not an old
    // facing.
    if (p_c.facing) p_c.facing[p_j] = 0.0f;
    if (swarm_inside(p_frame.view, at)) ++r_results.visible;
    const int32_t fl = p_c.fl[p_j];
    if (fl & SwarmFlag::INACTIVE) return;

    int32_t spot = 0;
    const Vector2 target = target_of(p_frame, at, spot);
    // With two or more spots, near means inside a box of `half` around the member's own nearest
    // spot; otherwise the single rectangle `vr` decides.
    const bool near = p_frame.spot_count < 2 ? swarm_inside(p_frame.vr, at)
                                             : std::fabs(at.x - target.x) < p_frame.half.x &&
                                                   std::fabs(at.y - target.y) < p_frame.half.y;
    // With lod 1, members 1, 4, 7 and so on have their turn. Near members also use the turn, to
    // spread out wall probes and separation.
    const bool turn = int64_t(p_j % LOD_THIRDS) == p_frame.lod;
    if (!near && !turn) return;
    const float ldt = near ? p_frame.dt : FAR_DT_MUL * p_frame.dt;

    Vector2 want;
    float goal = NO_GOAL;
    const Vector2 aim = p_c.aim[r];
    if (fl & SwarmFlag::DRIFTER) {
        want = aim;
    } else if (fl & SwarmFlag::STREAM) {
        want = aim;
        // Tested on the position before the move, and repeated on each call that steps the member
        // while it is still past.
        if ((at - target).dot(aim) > STREAM_PASSED) r_results.passed.push_back(int32_t(p_j));
    } else {
        const Vector2 v = aim + target - at;
        goal = v.length();
        // Within the reached distance `want` stays zero, so the chaser brakes and does not jitter
        // around its goal.
        if (goal > SWARM_GOAL_REACHED) want = v / goal;
    }

    const bool walker = !(fl & SwarmFlag::FLYER);
    if (walker && p_frame.room && want != Vector2(0, 0)) {
        // Probed on the member's turn only; the angle is kept in between.
        if (turn) p_c.charge[r] = swarm_detour_angle(*p_frame.room, at, want, p_c.seed[r]);
        if (p_c.charge[r] != 0) want = want.rotated(p_c.charge[r]);
    }

    const float tscale = p_c.tscale[p_j];
    Vector2 &vel = p_c.vel[r];
    // At 1/60 s a near member closes 0.1 of the gap to the wanted velocity and a far one 0.3. The
    // cap at 1 stops long steps from overshooting.
    vel += (want * p_c.speed[r] * tscale - vel) * std::min(SWARM_BLEND_RATE * ldt, 1.0f);
    // A member braked to a halt may still slide, but keeps the way it faced.
    if (tscale > 0) {
        const float facing = facing_of(vel.x, 0.0f);
        if (facing != 0.0f) {
            if (p_c.facing) p_c.facing[p_j] = facing;
            if (p_c.face) p_c.face[r] = facing;
        }
    }

    // Knockback is added to the move and never enters `vel`, so neither the blend nor the speed
    // factor dampens it.
    Vector2 p = at + (p_c.kb[r] + vel) * ldt;
    if (near && turn) p += separation_push(p_c, p_cells, p_j, at, ldt);
    // Comes after knockback and separation, so that a walker pushed into a wall by either is
    // resolved as well.
    if (walker && p_frame.room && !p_frame.room->walkable(p))
        p = p_frame.room->resolve(p, BODY_RESOLVE_SHARE * p_c.rad[r], false);
    p_c.pos[r] = p;
    // Decays after the move, which therefore used the full knockback, and over the same time the
    // move covered.
    p_c.kb[r] = (near ? p_frame.near_decay : p_frame.far_decay).apply(p_c.kb[r], false);

    // `goal` was measured before the move and includes the `aim` offset; the distance below uses
    // the new position and the bare spot.
    if (near && p_frame.alive && tscale > 0 && goal < CONTACT_GOAL) {
        // Stretching y flattens the contact area: a reach of 20 px sideways is 16 px up or down.
        const Vector2 v(p.x - target.x, (p.y - target.y) * CONTACT_Y_STRETCH);
        const float reach = p_frame.reach + p_c.rad[r];
        if (reach * reach > v.length_squared()) {
            r_results.contacts.push_back(int32_t(p_j));
            r_results.contacts.push_back(spot);
        }
    }
}

Array SimEnemies::swarm_step(const PackedVector2Array &p_pos, const PackedVector2Array &p_vel,
                             const PackedVector2Array &p_kb, const PackedVector2Array &p_aim,
                             const PackedFloat32Array &p_speed, const PackedFloat32Array &p_charge,
                             const PackedFloat32Array &p_seed, const PackedFloat32Array &p_rad,
                             const PackedFloat32Array &p_tscale, const PackedInt32Array &p_fl,
                             const PackedVector2Array &p_spots, const Rect2 &p_view, const Rect2 &p_vr,
                             const Vector2 &p_half, int64_t p_lod, float p_dt, bool p_alive, float p_reach,
                             Object *p_room) {
    // Members a short array cannot describe are left as they are.
    const int64_t n = std::min({p_pos.size(), p_vel.size(), p_kb.size(), p_aim.size(), p_speed.size(),
                                p_charge.size(), p_seed.size(), p_rad.size(), p_tscale.size(), p_fl.size()});
    // Copies of the caller's arrays: the first write detaches each one, so it is copied once.
    PackedVector2Array pos = p_pos, vel = p_vel, kb = p_kb;
    PackedFloat32Array charge = p_charge;
    PackedFloat32Array facing;
    // Sized by the positions and not by n, so members beyond the shortest array get a facing of 0.
    facing.resize(p_pos.size());
    facing.fill(0.0f);

    // The buffers are members shared with swarm_step_store, so each call must empty the lists
    // before filling them.
    SwarmBuffers &work = swarm_work;
    work.passed.clear();
    work.contacts.clear();
    work.members = size_t(n);
    SwarmResults results{work.passed, work.contacts};
    if (n > 0) {
        // The null `rows` puts member j in row j. The write pointers hold only while no array is
        // resized or reassigned, so the arrays are left alone until the loop ends.
        const SwarmColumns columns{pos.ptrw(),     vel.ptrw(),   kb.ptrw(),    p_aim.ptr(), p_speed.ptr(),
                                   charge.ptrw(),  p_seed.ptr(), p_rad.ptr(),  nullptr,     nullptr,
                                   p_tscale.ptr(), p_fl.ptr(),   facing.ptrw()};
        // An object that is not a CrowdCore casts to null, which means no walls.
        const SwarmFrame frame(packed_read(p_spots), p_spots.size(), p_view, p_vr, p_half, p_lod, p_dt,
                               p_alive, p_reach, Object::cast_to<CrowdCore>(p_room));
        // Must precede the updates: the index holds the cells members had at the start of the
        // call, while separation reads their current positions.
        build_swarm_cells(work.cells, columns, size_t(n), p_vr);
        for (size_t j = 0; j < size_t(n); ++j) update_swarm_member(frame, columns, work.cells, j, results);
    } else {
        // Drops the previous call's index, whose member numbers would not fit a count of zero.
        work.cells.clear();
    }

    Array result;
    result.resize(8);
    result[0] = pos;
    result[1] = vel;
    result[2] = kb;
    result[3] = charge;
    result[4] = facing;
    // Copied out because the next call reuses the lists.
    result[5] = packed_copy<PackedInt32Array>(work.passed);
    result[6] = packed_copy<PackedInt32Array>(work.contacts);
    result[7] = results.visible;
    return result;
}

bool SimEnemies::SwarmBuffers::validate() const {
    // Each member adds at most one contact pair and one passed entry per call. The last three
    // lists are filled together by the store stepper, so their sizes agree.
    return cells.validate(members) && cells.size() <= members && contacts.size() % 2 == 0 &&
           contacts.size() <= 2 * members && passed.size() <= members && tscale.size() == rows.size() &&
           modes.size() == rows.size();
}

} // namespace oskel
