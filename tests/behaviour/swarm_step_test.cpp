// swarm_step by method name, as the scripts call it: seeded swarms against a reference written out here
// (which finds neighbours by scanning every member instead of using the cell index), then the rules one by
// one: level of detail, separation and goals, wall detours, spots, the result lists and hostile input.

#include "behaviour_test_kit.hpp"

#include "enemies/crowd_core.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Steps small enemy swarms through the bound name swarm_step and checks the eight results it
// returns. A Swarm holds the input of one call, step_swarm packs it and unpacks the answer into a
// Step, and the tests compare that Step with a computed expectation. For the seeded swarms the
// expectation comes from reference, which must add and multiply in the same order as the tested
// step because the comparison is exact. The remaining tests use a handful of members whose outcome
// can be worked out by hand. Members update in index order and see earlier members already moved,
// so the order of add calls matters.
constexpr float DT = 1.0f / 60.0f;

// Parallel arrays: index i is the same member in each, while spots is a separate list of targets.
// The bits of fl, as reference reads them: 1 ignores walls, 2 flies along aim and can be reported
// as passed, 4 is counted but not stepped, 8 flies along aim without being reported.
struct Swarm {
    std::vector<Vector2> pos, vel, kb, aim;
    std::vector<float> speed, charge, seed, rad, tscale;
    std::vector<int32_t> fl;
    std::vector<Vector2> spots;
    Rect2 view = Rect2(0, 0, 400, 300);
    Rect2 vr = Rect2(0, 0, 400, 300);
    Vector2 half = Vector2(100, 100);
    // Member i has its turn when i % 3 equals this, so 0, 1 and 2 in succession give each member
    // one turn. Another value gives nobody a turn.
    int64_t lod = 0;
    float dt = DT;
    bool alive = true;
    float reach = 10;

    // Grows the ten member arrays together so they stay equally long, and returns the new member's
    // index. That index also fixes its turn: the fourth member added has index 3 and shares a turn
    // with index 0.
    size_t add(const Vector2 &p_pos, const Vector2 &p_aim = {}, int32_t p_fl = 0, float p_speed = 40) {
        pos.push_back(p_pos);
        vel.push_back({});
        kb.push_back({});
        aim.push_back(p_aim);
        speed.push_back(p_speed);
        charge.push_back(0);
        seed.push_back(0);
        rad.push_back(6);
        tscale.push_back(1);
        fl.push_back(p_fl);
        return pos.size() - 1;
    }
};

// Fields stand in the order of the returned array, because step_swarm fills this by position.
// contacts is flat, two numbers per contact: member index, then spot index.
struct Step {
    std::vector<Vector2> pos, vel, kb;
    std::vector<float> charge, facing;
    std::vector<int32_t> passed, contacts;
    int64_t visible = 0;
};

// Packed appears only as the return type, so callers must name it; T is deduced from the vector.
template <typename Packed, typename T>
Packed packed(const std::vector<T> &p_values) {
    Packed out;
    for (const T &v : p_values) out.push_back(v);
    return out;
}

template <typename T, typename Packed>
std::vector<T> plain(const Packed &p_values) {
    std::vector<T> out;
    for (int64_t i = 0; i < p_values.size(); ++i) out.push_back(p_values[i]);
    return out;
}

// Half-open: the left and top edges belong to the rectangle, the right and bottom ones do not.
// With a width of 400 from 0, x = 0 is inside and x = 400 is outside. A NaN coordinate fails the
// comparisons and counts as outside.
bool inside(const Rect2 &p_r, const Vector2 &p_p) {
    return p_r.position.x <= p_p.x && p_r.position.y <= p_p.y && p_p.x < p_r.position.x + p_r.size.x &&
           p_p.y < p_r.position.y + p_r.size.y;
}

// Cells are 16 px wide and x is the high part of the key: (40, 20) gives cell (2, 1) and key 2 *
// 65536 + 1 = 131073. Truncation goes toward zero, so -15 and 15 both fall in cell 0.
int64_t cell_key(float p_x, float p_y) {
    return int64_t(std::trunc(p_x * 0.0625f)) * 65536 + int64_t(std::trunc(p_y * 0.0625f));
}

// The member update written out plainly, one member after another over the whole swarm.
Step reference(const Swarm &p_s, const CrowdCore *p_room) {
    const size_t n = p_s.pos.size();
    // Starts as a copy of the input, so a member that is skipped below comes back unchanged with
    // facing 0.
    Step out{p_s.pos, p_s.vel, p_s.kb, p_s.charge, std::vector<float>(n, 0.0f), {}, {}, 0};
    // Cell membership is taken from where members stood before the call, while distances use
    // out.pos, where lower indices have already moved. Using one array for both would change the
    // pushes.
    const std::vector<Vector2> start = p_s.pos;
    for (size_t i = 0; i < n; ++i) {
        const Vector2 p0 = out.pos[i];
        // Counted before the skip below, so inactive members in view still add to visible.
        if (inside(p_s.view, p0)) ++out.visible;
        if (p_s.fl[i] & 4) continue;
        Vector2 target;
        int32_t s = 0;
        if (p_s.spots.size() == 1) target = p_s.spots[0];
        if (p_s.spots.size() >= 2) {
            for (size_t k = 1; k < p_s.spots.size(); ++k) {
                // Strictly less, so the lower spot index wins a tie.
                if ((p_s.spots[k] - p0).length_squared() < (p_s.spots[size_t(s)] - p0).length_squared())
                    s = int32_t(k);
            }
            target = p_s.spots[size_t(s)];
        }
        // With fewer than two spots, near means inside vr. With two or more it means inside a box
        // of half extents around the member's own nearest spot.
        const bool near = p_s.spots.size() < 2 ? inside(p_s.vr, p0)
                                               : std::fabs(p0.x - target.x) < p_s.half.x &&
                                                     std::fabs(p0.y - target.y) < p_s.half.y;
        const bool turn = int64_t(i % 3) == p_s.lod;
        if (!near && !turn) continue;
        // A far member moves in one call out of three, so it covers three frames at once. Near
        // members move in each call with a single dt.
        const float ldt = near ? p_s.dt : 3 * p_s.dt;
        Vector2 want;
        // Stays 999 for members flying along aim, which keeps them out of the d < 40 contact test
        // at the end.
        float d = 999;
        if (p_s.fl[i] & 8) {
            want = p_s.aim[i];
        } else if (p_s.fl[i] & 2) {
            want = p_s.aim[i];
            // aim is not normalised here, so the distance at which a member counts as passed
            // shrinks as aim gets longer: with length 2 it is 130 px.
            if ((p0 - target).dot(p_s.aim[i]) > 260) out.passed.push_back(int32_t(i));
        } else {
            // aim is an offset from the spot. With no spots target is zero, and aim becomes the
            // absolute goal.
            const Vector2 v = p_s.aim[i] + target - p0;
            d = v.length();
            if (d > 0.5f) want = v / d;
        }
        const bool walker = !(p_s.fl[i] & 1);
        // Without a room, or with nothing wanted, charge is left as it came in, neither probed nor
        // cleared.
        if (walker && p_room && want != Vector2()) {
            if (turn) {
                // Cleared first, so a way that has become free ends the detour on the member's
                // next turn.
                out.charge[i] = 0;
                if (!p_room->walkable(p0 + want * 12)) {
                    // fmod keeps the sign of the seed, so a negative seed is below 1 and gets
                    // +1.1: -0.5 stays -0.5. A seed of 3.2 gives 1.2 and starts with -1.1.
                    const float first = std::fmod(p_s.seed[i], 2.0f) < 1 ? 1.1f : -1.1f;
                    // The opposite side is taken without a probe of its own when the first one is
                    // blocked.
                    out.charge[i] = p_room->walkable(p0 + want.rotated(first) * 12) ? first : -first;
                }
            }
            // Applied off the turn too, so the angle found by the last probe steers the member
            // until the next one.
            if (out.charge[i] != 0) want = want.rotated(out.charge[i]);
        }
        // Closes a share of the gap to the wanted velocity: 0.1 for a near member at 1/60 s, 0.3
        // for a far one. The cap at 1 keeps a long step from overshooting.
        out.vel[i] += (want * p_s.speed[i] * p_s.tscale[i] - out.vel[i]) * std::min(6 * ldt, 1.0f);
        if (std::fabs(out.vel[i].x) > 4 && p_s.tscale[i] > 0) out.facing[i] = out.vel[i].x > 0 ? 1.0f : -1.0f;
        // Knockback moves the member but is not mixed into vel, and tscale does not slow it.
        Vector2 p = p0 + (out.kb[i] + out.vel[i]) * ldt;
        if (near && turn) {
            // Going back half a cell makes the two by two block reach at least 8 px to each side.
            // For x = 100, (100 - 8) / 16 truncates to 5, so cells 5 and 6 cover 80 to 112.
            const int64_t cx = int64_t(std::trunc((p0.x - 8) * 0.0625f));
            const int64_t cy = int64_t(std::trunc((p0.y - 8) * 0.0625f));
            Vector2 push;
            // The cell order, and index order within a cell, fix the order in which pushes are
            // added. Float sums depend on it, so reordering would break the exact comparison.
            for (const auto &c :
                 {std::pair<int64_t, int64_t>{cx, cy}, {cx + 1, cy}, {cx, cy + 1}, {cx + 1, cy + 1}}) {
                for (size_t j = 0; j < n; ++j) {
                    if (!inside(p_s.vr, start[j]) ||
                        cell_key(start[j].x, start[j].y) != c.first * 65536 + c.second)
                        continue;
                    // Walkers separate from walkers, and wall-ignoring members from their own
                    // sort. Bit 4 is not tested, so an inactive neighbour still pushes.
                    if (j == i || (p_s.fl[j] & 1) != (p_s.fl[i] & 1)) continue;
                    const Vector2 delta = p0 - out.pos[j];
                    const float r = (p_s.rad[i] + p_s.rad[j]) * 0.75f;
                    const float dsq = delta.length_squared();
                    // The lower bound skips pairs closer than 0.1 px, where there is no usable
                    // direction and the division could be by zero.
                    if (dsq > 0.01f && dsq < r * r) {
                        const float len = std::sqrt(dsq);
                        // Separation runs on one call in three, so each push carries three frames'
                        // worth.
                        push += delta / len * (r - len) * 7.0f * (3.0f * ldt);
                    }
                }
            }
            // The cut applies to the sum of the pushes, after the last neighbour, and not to each
            // one.
            if (push.length() > 2) push *= 2 / push.length();
            p += push;
        }
        // Tested after both movement and push, since either can carry a walker into a wall.
        if (walker && p_room && !p_room->walkable(p)) p = p_room->resolve(p, 0.7f * p_s.rad[i], false);
        out.pos[i] = p;
        // Decays after it has been used for this step. Below 2 px/s it snaps to exactly zero, so
        // it does not linger as an endless tiny remainder.
        if (out.kb[i] != Vector2()) {
            out.kb[i] *= std::exp(-10.0f * ldt);
            if (out.kb[i].length_squared() < 4) out.kb[i] = Vector2();
        }
        if (near && p_s.alive && p_s.tscale[i] > 0 && d < 40) {
            // Measured from the new position, with height stretched. For reach 10 and radius 6 a
            // touch needs less than 16 px sideways but less than 12.8 px up or down.
            const Vector2 v(p.x - target.x, (p.y - target.y) * 1.25f);
            if ((p_s.reach + p_s.rad[i]) * (p_s.reach + p_s.rad[i]) > v.length_squared()) {
                out.contacts.push_back(int32_t(i));
                out.contacts.push_back(s);
            }
        }
    }
    return out;
}

class SwarmStep : public StoreFixture {
protected:
    // Arguments go by position, so their order here has to match the bound method. An empty p_room
    // means no walls. The working storage is validated after each call, which also covers tests
    // that ignore the returned step.
    Step step_swarm(const Swarm &p_s, const Variant &p_room = Variant()) {
        const Array r = call("swarm_step", packed<PackedVector2Array>(p_s.pos),
                             packed<PackedVector2Array>(p_s.vel), packed<PackedVector2Array>(p_s.kb),
                             packed<PackedVector2Array>(p_s.aim), packed<PackedFloat32Array>(p_s.speed),
                             packed<PackedFloat32Array>(p_s.charge), packed<PackedFloat32Array>(p_s.seed),
                             packed<PackedFloat32Array>(p_s.rad), packed<PackedFloat32Array>(p_s.tscale),
                             packed<PackedInt32Array>(p_s.fl), packed<PackedVector2Array>(p_s.spots),
                             p_s.view, p_s.vr, p_s.half, p_s.lod, p_s.dt, p_s.alive, p_s.reach, p_room);
        EXPECT_TRUE(sim()->swarm_work.validate());
        EXPECT_EQ(r.size(), 8);
        return {plain<Vector2>(PackedVector2Array(r[0])), plain<Vector2>(PackedVector2Array(r[1])),
                plain<Vector2>(PackedVector2Array(r[2])), plain<float>(PackedFloat32Array(r[3])),
                plain<float>(PackedFloat32Array(r[4])),   plain<int32_t>(PackedInt32Array(r[5])),
                plain<int32_t>(PackedInt32Array(r[6])),   int64_t(r[7])};
    }
    // An empty Variant yields a null pointer, which reference takes as having no room.
    static const CrowdCore *crowd_of(const Variant &p_room) {
        return Object::cast_to<CrowdCore>(p_room.operator Object *());
    }
};

const crowdtest::Room ROOM = {{
    "########################",
    "#......................#",
    "#......#...............#",
    "#......#.......+++.....#",
    "#......#...............#",
    "#..............####....#",
    "#......................#",
    "#......................#",
    "########################",
}};

// Compares floats exactly, and the two index lists in order as well. ASSERT leaves this helper at
// the first differing member but not the calling test, which goes on with its next call.
void expect_same(const Step &p_got, const Step &p_want) {
    ASSERT_EQ(p_got.pos.size(), p_want.pos.size());
    for (size_t i = 0; i < p_want.pos.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(p_got.pos[i], p_want.pos[i]);
        ASSERT_EQ(p_got.vel[i], p_want.vel[i]);
        ASSERT_EQ(p_got.kb[i], p_want.kb[i]);
        ASSERT_EQ(p_got.charge[i], p_want.charge[i]);
        ASSERT_EQ(p_got.facing[i], p_want.facing[i]);
    }
    EXPECT_EQ(p_got.passed, p_want.passed);
    EXPECT_EQ(p_got.contacts, p_want.contacts);
    EXPECT_EQ(p_got.visible, p_want.visible);
}

// A fixed generator seed makes each run build the same swarms, growing from 150 to 480 members
// over the twelve trials.
TEST_F(SwarmStep, SeededSwarmsMatchTheReferenceBitForBit) {
    const Variant walls = room(ROOM);
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    size_t contacts = 0, passed = 0, detours = 0;
    for (int trial = 0; trial < 12; ++trial) {
        SCOPED_TRACE(trial);
        Swarm s;
        const int n = 150 + 30 * trial;
        for (int i = 0; i < n; ++i) {
            // Clustered in a third of the room, so cells hold several members; some beyond vr.
            const Vector2 at(24 + u(gen) * 140, 48 + u(gen) * 110);
            const float mode = u(gen);
            const int32_t fl = (u(gen) < 0.15f ? 1 : 0) |
                               (mode < 0.2f    ? 2
                                : mode < 0.35f ? 8
                                               : 0) |
                               (u(gen) < 0.05f ? 4 : 0);
            // The mask 10 catches bits 2 and 8, whose aim is a direction with parts up to 3 either
            // way. The others get a goal offset of up to 30 px.
            const Vector2 aim =
                (fl & 10) ? Vector2(u(gen) - 0.5f, u(gen) - 0.5f) * 6 : Vector2(u(gen), u(gen)) * 30;
            const size_t j = s.add(at, aim, fl, 20 + 40 * u(gen));
            s.vel[j] = Vector2(u(gen) - 0.5f, u(gen) - 0.5f) * 60;
            if (u(gen) < 0.3f) s.kb[j] = Vector2(u(gen) - 0.5f, u(gen) - 0.5f) * 200;
            s.seed[j] = u(gen) * 10;
            s.rad[j] = 4 + 6 * u(gen);
            s.tscale[j] = u(gen) < 0.1f ? 0.0f : 0.5f + u(gen);
            s.charge[j] = u(gen) < 0.2f ? 1.1f : 0.0f;
        }
        // Zero to three spots, so both meanings of near get used. Twelve trials pair each spot
        // count once with each remainder of trial % 3, so each count also runs without walls.
        for (int k = 0; k < trial % 4; ++k) s.spots.push_back(Vector2(40 + u(gen) * 300, 60 + u(gen) * 80));
        s.vr = Rect2(30, 40, 110, 90);
        s.view = Rect2(20, 50, 200, 60);
        s.half = Vector2(50, 40);
        const Variant room_arg = trial % 3 == 2 ? Variant() : walls;
        // Several calls in a row, each from the last one's results, with the level of detail rotating.
        for (int call_no = 0; call_no < 4; ++call_no) {
            SCOPED_TRACE(call_no);
            // Gives 0, 1, 2, 0: the fourth call returns to the first group, which by then carries
            // angles and velocities from earlier calls.
            s.lod = call_no % 3;
            const Step want = reference(s, crowd_of(room_arg));
            const Step got = step_swarm(s, room_arg);
            expect_same(got, want);
            contacts += got.contacts.size();
            passed += got.passed.size();
            detours +=
                size_t(std::count_if(got.charge.begin(), got.charge.end(), [](float c) { return c != 0; }));
            // Feeding the results back lets a small difference in one call show up in the next.
            // facing is not an input, so it is not carried over.
            s.pos = got.pos;
            s.vel = got.vel;
            s.kb = got.kb;
            s.charge = got.charge;
        }
    }
    // The swarms exercise every result.
    EXPECT_GT(contacts, 0u);
    EXPECT_GT(passed, 0u);
    EXPECT_GT(detours, 0u);
}

TEST_F(SwarmStep, FarMembersStepOnTheirTurnWithThreeFramesWorth) {
    Swarm s;
    s.vr = Rect2(0, 0, 50, 50);
    const size_t far = s.add(Vector2(200, 100), Vector2(300, 100));
    s.add(Vector2(10, 10), Vector2(10, 10)); // a near one keeps the call busy
    s.vel[far] = Vector2(30, 0);
    s.kb[far] = Vector2(50, 0);
    for (int64_t lod : {1, 2}) {
        SCOPED_TRACE(lod);
        s.lod = lod;
        const Step off = step_swarm(s);
        EXPECT_EQ(off.pos[far], s.pos[far]);
        EXPECT_EQ(off.vel[far], s.vel[far]);
        EXPECT_EQ(off.kb[far], s.kb[far]);
        EXPECT_EQ(off.facing[far], 0.0f);
    }
    s.lod = 0;
    const Step on = step_swarm(s);
    const float ldt = 3 * DT;
    // With ldt = 0.05 the share is 0.3, so the speed goes from 30 to 30 + 10 * 0.3 = 33. The
    // position then moves by (50 + 33) * 0.05 = 4.15 px.
    const Vector2 vel = s.vel[far] + (Vector2(1, 0) * 40 - s.vel[far]) * std::min(6 * ldt, 1.0f);
    EXPECT_EQ(on.vel[far], vel);
    EXPECT_EQ(on.pos[far], s.pos[far] + (s.kb[far] + vel) * ldt);
    EXPECT_EQ(on.kb[far], s.kb[far] * std::exp(-10.0f * ldt));
    EXPECT_EQ(on.facing[far], 1.0f);
}

TEST_F(SwarmStep, SeparationIsCutToTwoPixelsAndGoalsWithinHalfAPixelAreReached) {
    // Two walkers 1 px apart with radius 20: a push of 5 px per call and member before the cut.
    Swarm s;
    s.dt = 5.0f / (7.0f * 3.0f * 29.0f); // (R - d) x 7 x 3 dt = 5 with R = 30, d = 1
    // Speed 0 and a goal at its own place leave the push as the sole cause of movement.
    const size_t a = s.add(Vector2(100, 100), Vector2(100, 100), 0, 0);
    const size_t b = s.add(Vector2(101, 100), Vector2(101, 100), 0, 0);
    s.rad[a] = s.rad[b] = 20;
    Step got = step_swarm(s);
    EXPECT_TRUE(crowdtest::near(got.pos[a], Vector2(98, 100), 1e-4f));
    EXPECT_EQ(got.pos[b], s.pos[b]); // not its turn
    // On its turn the second is pushed off the first's new place, as far as the cut allows.
    s.pos = got.pos;
    // Index 1 now has its turn. The gap has grown to 3 px, which still gives a push of about 4.7
    // px before the cut.
    s.lod = 1;
    got = step_swarm(s);
    EXPECT_TRUE(crowdtest::near(got.pos[b], Vector2(103, 100), 1e-4f));
    EXPECT_EQ(got.pos[a], s.pos[a]);
    // A member within half a pixel of its goal (aim is the absolute goal with no spot) wants nothing and
    // brakes.
    s.lod = 0;
    s.pos[a] = Vector2(100, 100);
    s.vel[a] = Vector2(20, 0);
    s.speed[a] = 40;
    s.aim[a] = Vector2(100.4f, 100);
    // Outside vr and in another cell, so it no longer pushes the first member.
    s.pos[b] = Vector2(300, 300);
    const Step braking = step_swarm(s);
    EXPECT_EQ(braking.vel[a], Vector2(20, 0) + (Vector2() - Vector2(20, 0)) * std::min(6 * s.dt, 1.0f));
}

TEST_F(SwarmStep, WallDetoursPickASideBySeedAndHoldItBetweenProbes) {
    // A wall column at x 128-144 (col 7, rows 1-3); members head right into it.
    const Variant walls = room(ROOM);
    struct Row {
        float seed;
        float expect;
    };
    for (const Row row : {Row{0.5f, 1.1f}, Row{1.5f, -1.1f}, Row{-0.5f, 1.1f}, Row{3.2f, -1.1f}}) {
        SCOPED_TRACE(row.seed);
        Swarm s;
        const size_t m = s.add(Vector2(120, 80), Vector2(1, 0), 8);
        // Bit 8 makes aim the direction itself, so the straight probe lands at x = 132, inside the
        // wall. Turned by 1.1 it reaches only 120 + 12 * cos(1.1), about 125.4, which is short of
        // 128.
        s.seed[m] = row.seed;
        const Step probed = step_swarm(s, walls);
        // Either side of the column is open, so the first side is kept.
        EXPECT_EQ(probed.charge[m], row.expect);
        s.lod = 1; // off its turn: no probe, the angle is kept
        // The opposite sign of what a probe would choose, so a probe made off the turn would be
        // noticed.
        s.charge[m] = -row.expect;
        EXPECT_EQ(step_swarm(s, walls).charge[m], -row.expect);
        s.lod = 0; // on its turn with a clear way: back to 0
        s.aim[m] = Vector2(-1, 0);
        EXPECT_EQ(step_swarm(s, walls).charge[m], 0.0f);
        // Without a room nothing is probed and the angle stays.
        s.aim[m] = Vector2(1, 0);
        EXPECT_EQ(step_swarm(s).charge[m], -row.expect);
    }
}

TEST_F(SwarmStep, MembersTakeTheNearestSpotAndReportIt) {
    Swarm s;
    const size_t chaser = s.add(Vector2(50, 50), Vector2(100, 0));
    EXPECT_TRUE(
        crowdtest::near(step_swarm(s).vel[chaser], Vector2(50, -50).normalized() * 40 * (6 * DT), 1e-5f));

    // Two spots: the first is nearer for member 0, they tie for member 1, the second wins for member 2.
    Swarm two;
    two.spots = {Vector2(100, 100), Vector2(200, 100)};
    two.half = Vector2(400, 400);
    // The middle member is 50 px from both spots, beyond the 40 px limit for contacts, so it is
    // missing from the list below.
    for (const float x : {110.0f, 150.0f, 195.0f}) two.add(Vector2(x, 100), Vector2());
    const Step got = step_swarm(two);
    // Two pairs: member 0 with spot 0, and member 2 with spot 1.
    EXPECT_EQ(got.contacts, std::vector<int32_t>({0, 0, 2, 1}));
    EXPECT_LT(got.vel[1].x, 0.0f); // the tie goes to the first spot, to the left
}

TEST_F(SwarmStep, PassedContactsAndVisibleCounts) {
    Swarm s;
    s.spots = {Vector2(100, 100)};
    const size_t stream = s.add(Vector2(100, 100 + 131), Vector2(0, 2), 2); // 131 x 2 > 260
    const size_t short_stream = s.add(Vector2(100, 100 + 129), Vector2(0, 2), 2);
    // 160 * 2 = 320 is past the limit of 260, but bit 8 is not reported.
    const size_t drifter = s.add(Vector2(100, 260), Vector2(0, 2), 8);
    const size_t toucher = s.add(Vector2(102, 100), Vector2());
    const size_t braking = s.add(Vector2(98, 100), Vector2());
    // Only 2 px from the spot, yet a speed factor of 0 rules out contact as well as a change of
    // facing.
    s.tscale[braking] = 0;
    s.vel[braking] = Vector2(-30, 0);
    const size_t inactive = s.add(Vector2(10, 10), Vector2(), 4);
    s.add(Vector2(500, 500), Vector2(), 4); // outside view: not counted
    Step got = step_swarm(s);
    EXPECT_EQ(got.passed, std::vector<int32_t>({int32_t(stream)}));
    EXPECT_EQ(got.contacts, std::vector<int32_t>({int32_t(toucher), 0}));
    EXPECT_EQ(got.visible, 6);
    EXPECT_EQ(got.facing[braking], 0.0f); // braking from -30 px/s, but it keeps its facing
    EXPECT_EQ(got.pos[inactive], s.pos[inactive]);
    EXPECT_NE(got.pos[short_stream], s.pos[short_stream]); // moving, not yet past
    EXPECT_NE(got.pos[drifter], s.pos[drifter]);           // past, but never reported
    s.alive = false;
    got = step_swarm(s);
    EXPECT_TRUE(got.contacts.empty());
}

// A member lacking an entry in one input array is not stepped, but the results still have as many
// entries as pos.
TEST_F(SwarmStep, ShortArraysLeaveTheRestAsItWas) {
    Swarm s;
    for (int i = 0; i < 4; ++i) s.add(Vector2(20 + 20 * i, 50), Vector2(200, 50));
    s.tscale.resize(2); // members 2 and 3 have no speed factor
    const Step got = step_swarm(s);
    ASSERT_EQ(got.pos.size(), 4u);
    ASSERT_EQ(got.facing.size(), 4u);
    EXPECT_NE(got.pos[1], s.pos[1]);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(got.pos[i], s.pos[i]);
        EXPECT_EQ(got.vel[i], s.vel[i]);
        EXPECT_EQ(got.facing[i], 0.0f);
    }
}

TEST_F(SwarmStep, HostilePositionsAndLevelsStayDefined) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Variant walls = room(ROOM);
    Swarm s;
    // Wide enough to take in the members at 1e30, so their enormous cell numbers reach the
    // neighbour search. NaN and infinite x remain outside.
    s.vr = Rect2(-1e38f, -1e38f, 2e38f, 2e38f);
    for (const Vector2 at : {Vector2(nan, nan), Vector2(1e30f, -1e30f), Vector2(inf, 5), Vector2(100, 100),
                             Vector2(101, 100), Vector2(1e30f, -1e30f)})
        s.add(at, Vector2(50, 50));
    for (int64_t lod : {0, 1, 2}) {
        s.lod = lod;
        // No expected values here: the call has to return, and step_swarm validates the working
        // storage.
        step_swarm(s, walls);
    }
    // A level outside 0-2: far members stand, nobody separates or probes.
    s.vr = Rect2(90, 90, 20, 20);
    s.lod = 7;
    s.charge[4] = 1.1f;
    const Step got = step_swarm(s, walls);
    EXPECT_TRUE(std::isnan(got.pos[0].x));
    EXPECT_EQ(got.pos[1], s.pos[1]);
    EXPECT_EQ(got.pos[5], s.pos[5]);
    EXPECT_EQ(got.charge[4], 1.1f);
    // Members 3 and 4 overlap but do not push: each just moves toward its goal.
    const Vector2 vel = Vector2(-50, -50).normalized() * 40 * (6 * DT);
    // One step from rest moves it about 0.07 px. A push from its neighbour 1 px away would reach
    // the 2 px cut, far beyond the tolerance.
    EXPECT_TRUE(crowdtest::near(got.pos[3], Vector2(100, 100) + vel * DT, 1e-4f));
}

} // namespace
