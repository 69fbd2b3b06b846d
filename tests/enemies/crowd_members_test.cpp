// CrowdCore's member half: the crowd separation and its flag rules, the radius queries over the last
// build_query and the nearest eligible member.

#include "crowd_test_kit.hpp"

#include "enemies/crowd_core.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace godot;
using crowdtest::near;
using crowdtest::packed;
using crowdtest::unpacked;

namespace {

// Tests separate_all, which returns one push per member, and the queries near, nearest and
// query_radius, which read the grid left by the last build_query. Hand-worked tables pin down
// single rules, and random crowds compare the results with plain loops over all members that apply
// the same rules without a grid. Separation takes its members as arguments on each call, while the
// queries depend on build_query having run first. Positions, radii and flags travel as parallel
// columns, matched by index.
const float DT = 1.0f / 60.0f;
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// Flags for separate_all. The values overlap with the Q_ flags below, which go to build_query: 2
// is FLY here but Q_GONE there, so the two sets must not be mixed.
enum : int32_t { HIDDEN = 1, FLY = 2, BOSS = 4, ELITE = 8, SWARM = 16 };
enum : int32_t { Q_HIDDEN = 1, Q_GONE = 2, Q_SPAWNING = 4 };

class CrowdMembers : public crowdtest::CrowdTest {
protected:
    // Returns the displacement for each member, not its new position.
    std::vector<Vector2> separate(const std::vector<Vector2> &p_pos, const std::vector<float> &p_r,
                                  const std::vector<int32_t> &p_flags, float p_dt = DT) {
        return unpacked(
            PackedVector2Array(call("separate_all", packed(p_pos), packed(p_r), packed(p_flags), p_dt)));
    }
    // Answers from the last build_query, and so is empty before the first.
    std::vector<int32_t> near_of(Vector2 p_p, float p_r) {
        return unpacked(PackedInt32Array(call("near", p_p, p_r)));
    }
    int32_t nearest(Vector2 p_p, float p_max_d) { return int32_t(int64_t(call("nearest", p_p, p_max_d))); }
    // Gives typed access for query_radius, which fills a caller's vector.
    oskel::CrowdCore *native() { return Object::cast_to<oskel::CrowdCore>(static_cast<Object *>(crowd)); }
};

TEST_F(CrowdMembers, SeparationOfPairs) {
    struct Case {
        std::vector<Vector2> pos;
        std::vector<float> r;
        std::vector<int32_t> flags;
        std::vector<Vector2> expected;
        const char *why;
    };
    // The base figure for this pair: reach is (10 + 10) x 0.8 = 16, the gap is 10, and the overlap
    // of 6 x 6 per second x 1/60 s gives 0.6.
    const Vector2 a(100, 100), b(110, 100);
    // The flags of the pusher double a push (boss or elite), and a boss being pushed takes 0.2 of
    // it, so two bosses get 0.6 x 2 x 0.2 = 0.24. The pair at 96 and 136 is within its reach of 48
    // but lies in cells 6 and 8, so the 3 x 3 search misses it.
    const Case cases[] = {
        {{a, b}, {10, 10}, {0, 0}, {{-0.6f, 0}, {0.6f, 0}}, "two walkers ten pixels apart: 0.6 each"},
        {{a, b},
         {10, 10},
         {BOSS, 0},
         {{-0.12f, 0}, {1.2f, 0}},
         "a boss yields to 0.2 and pushes twice as hard"},
        {{a, b}, {10, 10}, {BOSS, BOSS}, {{-0.24f, 0}, {0.24f, 0}}, "two bosses"},
        {{a, b}, {10, 10}, {ELITE, 0}, {{-0.6f, 0}, {1.2f, 0}}, "an elite pushes twice as hard"},
        {{a, b}, {10, 10}, {FLY, FLY}, {{-0.6f, 0}, {0.6f, 0}}, "two fliers push each other"},
        {{a, {105, 100}}, {10, 10}, {FLY, 0}, {{0, 0}, {0, 0}}, "a flier and a walker never"},
        {{a, b}, {10, 10}, {HIDDEN, 0}, {{0, 0}, {0, 0}}, "hidden: neither pushed nor pushing"},
        {{a, b}, {10, 10}, {SWARM, 0}, {{0, 0}, {0, 0}}, "swarm: left out of the grid"},
        {{a, {100.05f, 100}}, {10, 10}, {0, 0}, {{0, 0}, {0, 0}}, "closer than 0.1 px: no direction"},
        {{{96, 100}, {136, 100}}, {30, 30}, {0, 0}, {{0, 0}, {0, 0}}, "two cells apart: never searched"},
        {{a, {100, 112}}, {6, 6}, {0, 0}, {{0, 0}, {0, 0}}, "apart farther than 0.8 of the radii"},
        {{a, {100, 90}}, {10, 10}, {0, 0}, {{0, 0.6f}, {0, -0.6f}}, "vertical pair"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        const std::vector<Vector2> got = separate(c.pos, c.r, c.flags);
        // Stops here on a wrong size, since the loop below indexes both lists.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(near(got[i], c.expected[i], 1e-5f)) << "member " << i;
    }
}

TEST_F(CrowdMembers, SeparationIsCappedAt1Point5Pixels) {
    std::vector<Vector2> pos = {{100, 100}};
    std::vector<float> r = {14};
    std::vector<int32_t> flags = {0};
    for (int i = 0; i < 12; ++i) {
        // All twelve share one point, so they do not push each other. Each overlaps member 0 by
        // 22.4 - 3 = 19.4, a push of 1.94 that passes the cap even alone.
        pos.push_back({103, 100});
        r.push_back(14);
        // Every third one is an elite, which pushes twice as hard and takes the sum further past
        // the cap.
        flags.push_back(i % 3 == 0 ? ELITE : 0);
    }
    const std::vector<Vector2> got = separate(pos, r, flags);
    // The cap shortens the summed push but keeps its direction, here straight left.
    EXPECT_TRUE(near(got[0], {-1.5f, 0}, 1e-5f));
    for (const Vector2 &push : got) EXPECT_LE(push.length(), 1.5f + 1e-5f);
}

TEST_F(CrowdMembers, SeparationTakesMismatchedOrEmptyColumnsAsNoPush) {
    const std::vector<Vector2> pos = {{100, 100}, {110, 100}};
    // One radius for two members: the result still has one entry per position, all zero.
    EXPECT_EQ(separate(pos, {10}, {0, 0}), std::vector<Vector2>(2));
    EXPECT_EQ(separate(pos, {10, 10}, {0, 0, 0}), std::vector<Vector2>(2));
    EXPECT_TRUE(separate({}, {}, {}).empty());
}

TEST_F(CrowdMembers, MembersBeyondTheBucketSpanShareTheEdgeBuckets) {
    // The grid spans at most 2048 buckets of 16 px from the leftmost member's cell (6 here). Members
    // beyond the span are clamped into the edge column, where their own 3 x 3 search finds nothing.
    const std::vector<float> r = {10, 10, 10, 10};
    const std::vector<int32_t> flags = {0, 0, 0, 0};
    // With the leftmost member in cell 6, cell 2050 is column 2044 and inside the span of 2048,
    // while cell 3000 would be column 2994.
    const float inside = 16 * 2050 + 4, beyond = 16 * 3000 + 4;
    std::vector<Vector2> got =
        separate({{100, 100}, {110, 100}, {inside, 100}, {inside + 10, 100}}, r, flags);
    EXPECT_TRUE(near(got[0], {-0.6f, 0}, 1e-5f));
    EXPECT_TRUE(near(got[2], {-0.6f, 0}, 1e-3f)) << "within the span";
    EXPECT_TRUE(near(got[3], {0.6f, 0}, 1e-3f));

    // The far pair is 10 px apart and would get 0.6 each if it were inside the span.
    got = separate({{100, 100}, {110, 100}, {beyond, 100}, {beyond + 10, 100}}, r, flags);
    EXPECT_TRUE(near(got[0], {-0.6f, 0}, 1e-5f)) << "a far member does not disturb the room";
    EXPECT_TRUE(near(got[1], {0.6f, 0}, 1e-5f));
    EXPECT_EQ(got[2], Vector2(0, 0)) << "beyond the span";
    EXPECT_EQ(got[3], Vector2(0, 0));
}

TEST_F(CrowdMembers, NonFinitePositionsAreDefined) {
    // Converting NaN, infinity or 1e30 to an integer cell is undefined in C++, so such members
    // need handling before they reach the grid. The first two members must still get their usual
    // 0.6.
    const std::vector<Vector2> got =
        separate({{100, 100}, {110, 100}, {NaN, NaN}, {INF, 100}, {1e30f, 1e30f}, {100, NaN}},
                 {10, 10, 10, 10, 10, 10}, {0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(near(got[0], {-0.6f, 0}, 1e-5f));
    EXPECT_TRUE(near(got[1], {0.6f, 0}, 1e-5f));
    for (size_t i = 2; i < got.size(); ++i) EXPECT_EQ(got[i], Vector2(0, 0)) << "member " << i;
}

// The separation as the rules read, member by member: the other members of the 3 x 3 cells around its own,
// visited by rows, then columns, then ascending index, so the sums come out in the same order.
std::vector<Vector2> separation_reference(const std::vector<Vector2> &p_pos, const std::vector<float> &p_r,
                                          const std::vector<int32_t> &p_flags, float p_dt) {
    const size_t n = p_pos.size();
    // Takes finite positions of moderate size only, as the cast is undefined otherwise. Rounding
    // down rather than towards zero keeps -1 px out of cell 0.
    const auto cell = [](float p_v) { return int32_t(std::floor(p_v / 16.0f)); };
    std::vector<Vector2> out(n);
    for (size_t i = 0; i < n; ++i) {
        // Members left out get a zero push; the same flags on the other member exclude it as a
        // pusher below.
        if (p_flags[i] & (HIDDEN | SWARM)) continue;
        Vector2 acc;
        // The order of these loops matters because float addition depends on it, and the results
        // are compared for exact equality.
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                for (size_t j = 0; j < n; ++j) {
                    if (j == i || cell(p_pos[j].x) != cell(p_pos[i].x) + dx ||
                        cell(p_pos[j].y) != cell(p_pos[i].y) + dy) {
                        continue;
                    }
                    // Only the FLY bits are compared, so fliers meet fliers and walkers meet
                    // walkers, whatever other flags they carry.
                    if ((p_flags[j] & (HIDDEN | SWARM)) || (p_flags[j] & FLY) != (p_flags[i] & FLY)) continue;
                    const Vector2 d = p_pos[i] - p_pos[j];
                    const float d_sq = d.x * d.x + d.y * d.y;
                    const float reach = (p_r[i] + p_r[j]) * 0.8f;
                    // Dropping pairs within 0.1 px also keeps the division by len below away from
                    // zero.
                    if (d_sq <= 0.01f || !(d_sq < reach * reach)) continue;
                    const float len = std::sqrt(d_sq);
                    float push = (reach - len) * 6.0f * p_dt;
                    // The pusher's flags count here and the pushed member's on the next line. An
                    // elite therefore pushes harder but does not yield less.
                    if (p_flags[j] & (BOSS | ELITE)) push *= 2.0f;
                    push *= (p_flags[i] & BOSS) ? 0.2f : 1.0f;
                    acc += (d / len) * push;
                }
            }
        }
        // 2.25 is the square of the 1.5 px cap, so the root is taken only when the push has to be
        // shortened.
        if (acc.length_squared() > 2.25f) acc = acc / std::sqrt(acc.length_squared()) * 1.5f;
        out[i] = acc;
    }
    return out;
}

// A xorshift generator with a final multiplication. The state must not be zero, or it stays zero
// for good; the seeds below are non-zero because fixture starts at 1. Fixed seeds make a failing
// crowd repeatable.
uint64_t next_random(uint64_t &r_state) {
    r_state ^= r_state >> 12;
    r_state ^= r_state << 25;
    r_state ^= r_state >> 27;
    return r_state * 0x2545F4914F6CDD1Dull;
}
float random_in(uint64_t &r_state, float p_lo, float p_hi) {
    // Keeps the top 24 bits, as many as a float holds exactly, and scales them to the range.
    return p_lo + (p_hi - p_lo) * float(next_random(r_state) >> 40) / float(1 << 24);
}

TEST_F(CrowdMembers, SeparationOfRandomCrowdsMatchesTheRulesExactly) {
    // Repeated entries set the odds: 5 in 12 are plain walkers, and one entry combines FLY with
    // BOSS.
    const int32_t flag_choices[] = {0, 0, 0, 0, 0, FLY, FLY, BOSS, ELITE, HIDDEN, SWARM, FLY | BOSS};
    for (uint64_t fixture = 1; fixture <= 6; ++fixture) {
        uint64_t state = fixture * 0x9E3779B97F4A7C15ull;
        std::vector<Vector2> pos;
        std::vector<float> r;
        std::vector<int32_t> flags;
        const int n = 100 + int(next_random(state) % 300);
        for (int i = 0; i < n; ++i) {
            pos.push_back({random_in(state, 16, 400), random_in(state, 40, 300)});
            // Radii up to 14 give a reach of up to 22.4 px, more than one 16 px cell. Some
            // overlapping pairs are thus two cells apart and get no push, which the reference
            // reproduces.
            r.push_back(random_in(state, 6, 14));
            flags.push_back(flag_choices[next_random(state) % 12]);
        }
        // No tolerance: both sides have to do the same float operations in the same order.
        EXPECT_EQ(separate(pos, r, flags), separation_reference(pos, r, flags, DT)) << "fixture " << fixture;
    }
}

TEST_F(CrowdMembers, NearOfRandomCrowdsFindsEveryMemberWithinTheWidenedRadius) {
    for (uint64_t fixture = 1; fixture <= 6; ++fixture) {
        uint64_t state = fixture * 0xD1B54A32D192ED03ull;
        std::vector<Vector2> pos;
        std::vector<float> reach;
        std::vector<int32_t> flags;
        const int n = 50 + int(next_random(state) % 400);
        float reach_max = 0;
        for (int i = 0; i < n; ++i) {
            pos.push_back({random_in(state, -200, 1200), random_in(state, -100, 800)});
            reach.push_back(random_in(state, 2, 40));
            flags.push_back(next_random(state) % 8 == 0 ? Q_GONE : 0);
            // Gone members do not count towards the largest reach, which widens each query below.
            if (!flags.back()) reach_max = std::max(reach_max, reach.back());
        }
        // The cell size varies from 4 to 64 because it may affect only the speed of a query, not
        // its result.
        const float cell = random_in(state, 4, 64);
        call("build_query", packed(pos), packed(reach), packed(flags), cell);
        for (int q = 0; q < 30; ++q) {
            // The range is wider than the crowd's, so some queries start outside the grid.
            const Vector2 p(random_in(state, -300, 1300), random_in(state, -200, 900));
            const float r = random_in(state, 0, 120);
            // One shared margin for all members: the largest reach plus 8 px, not each member's
            // own reach.
            const float widened = r + reach_max + 8.0f;
            std::vector<int32_t> expected;
            for (int i = 0; i < n; ++i) {
                // The bound is inclusive, and visiting by index gives the ascending order that
                // near must return.
                if (!flags[size_t(i)] && (pos[size_t(i)] - p).length_squared() <= widened * widened)
                    expected.push_back(i);
            }
            EXPECT_EQ(near_of(p, r), expected)
                << "fixture " << fixture << ", cell " << cell << ", query " << q;
        }
    }
}

// Members of the query fixture: 1 is gone (and its large reach does not count), 2 hidden, 3 spawning,
// 5 has no reach entry, 6 no flags entry.
class CrowdQuery : public CrowdMembers {
protected:
    void SetUp() override {
        CrowdMembers::SetUp();
        build(16.0f);
    }
    void build(float p_cell) {
        // Seven positions, five reaches and six flags. Member 5 can still be found without a
        // reach, but member 6 is dropped for want of flags.
        call("build_query", packed(POS), packed(std::vector<float>{4, 50, 2, 2, 2}),
             packed(std::vector<int32_t>{0, Q_GONE, Q_HIDDEN, Q_SPAWNING, 0, 0}), p_cell);
    }

    const std::vector<Vector2> POS = {{100, 100}, {110, 100}, {100, 120}, {120, 100},
                                      {300, 300}, {90, 100},  {95, 100}};
};

TEST_F(CrowdQuery, NearReturnsGriddedMembersWithinTheWidenedRadiusAscending) {
    // The 50 of member 1 is ignored because it is gone, leaving the 4 of member 0.
    EXPECT_FLOAT_EQ(float(call("reach_max")), 4.0f);
    struct Case {
        Vector2 p;
        float r;
        std::vector<int32_t> expected;
        const char *why;
    };
    // Radius 8 widens to 8 + 4 + 8 = 20, the exact distance of members 2 and 3. Radius -30 widens
    // to -18, whose square of 324 would match members 0 and 5, so the sign has to be checked
    // before squaring.
    const Case cases[] = {
        {{100, 100}, 0, {0, 5}, "r + reach_max + 8 = 12; gone and flagless members are never returned"},
        {{100, 100}, 8, {0, 2, 3, 5}, "exactly at 20: included; hidden and spawning are returned"},
        {{100, 100}, 7.99f, {0, 5}, "just short of 20"},
        {{200, 200}, 300, {0, 2, 3, 4, 5}, "ascending although member 5's bucket comes first"},
        {{600, 600}, 10, {}, "nothing near"},
        {{NaN, 100}, 10, {}, "NaN point"},
        {{100, 100}, INF, {0, 2, 3, 4, 5}, "infinite radius: the whole grid"},
        {{100, 100}, -30, {}, "negative widened radius"},
    };
    for (const Case &c : cases) EXPECT_EQ(near_of(c.p, c.r), c.expected) << c.why;
}

TEST_F(CrowdQuery, NearestSkipsHiddenGoneSpawningAndFlaglessMembers) {
    struct Case {
        Vector2 p;
        float max_d;
        int32_t expected;
        const char *why;
    };
    // Unlike near, this measures to the member's position without widening, and max_d itself is
    // excluded: member 4 is 10 px away and needs 10.01.
    const Case cases[] = {
        {{101, 100}, 100, 0, "closest eligible"},
        {{95, 100}, 50, 0, "0 and 5 tie at 5 px: the lower index; 6 has no flags entry"},
        {{120, 100}, 15, -1, "spawning 3 and gone 1 are skipped, the rest is too far"},
        {{100, 120}, 5, -1, "hidden 2 is skipped"},
        {{300, 310}, 10, -1, "exactly at max_d: not returned"},
        {{300, 310}, 10.01f, 4, "just inside max_d"},
    };
    for (const Case &c : cases) EXPECT_EQ(nearest(c.p, c.max_d), c.expected) << c.why;
}

TEST_F(CrowdQuery, CellSizesThatAreNotPositiveUseTheDefault) {
    const Vector2 points[] = {{100, 100}, {95, 110}, {300, 300}, {200, 200}};
    std::vector<std::vector<int32_t>> expected;
    // Taken from the grid that SetUp built with 16 px cells, before the rebuilds below.
    for (const Vector2 &p : points) expected.push_back(near_of(p, 20));
    for (float cell : {0.0f, -16.0f, -0.5f, NaN, INF}) {
        build(cell);
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(near_of(points[i], 20), expected[i]) << "cell " << cell;
    }
}

TEST_F(CrowdQuery, QueryRadiusReplacesTheCallersList) {
    // Starts with stale entries to show that they are cleared and not appended to.
    std::vector<int32_t> out = {7, 7, 7};
    native()->query_radius(out, {100, 100}, 0);
    EXPECT_EQ(out, (std::vector<int32_t>{0, 5}));
    native()->query_radius(out, {600, 600}, 0);
    EXPECT_TRUE(out.empty());
}

TEST_F(CrowdQuery, NonFiniteMembersAreNeverFoundAndHideNoOne) {
    call("build_query", packed(std::vector<Vector2>{{NaN, NaN}, {100, 100}, {INF, 100}, {1e30f, 1e30f}}),
         packed(std::vector<float>{2, 2, 2, 2}), packed(std::vector<int32_t>{0, 0, 0, 0}), 16.0f);
    // The radius widens to 5 + 2 + 8 = 15, and only the finite member at the point itself
    // qualifies.
    EXPECT_EQ(near_of({100, 100}, 5), (std::vector<int32_t>{1}));
    // Even a limit of 1e9 does not bring in the member at 1e30.
    EXPECT_EQ(nearest({100, 100}, 1e9f), 1);
}

TEST_F(CrowdMembers, QueriesBeforeAnyBuildAndWithEveryoneGoneAreEmpty) {
    EXPECT_TRUE(near_of({100, 100}, 1000).empty());
    // -1 stands for no member, since 0 is a valid index.
    EXPECT_EQ(nearest({100, 100}, 1000), -1);
    EXPECT_EQ(float(call("reach_max")), 0.0f);

    // With both members gone their reach of 5 does not count, so reach_max falls back to 0 as
    // before any build.
    call("build_query", packed(std::vector<Vector2>{{100, 100}, {110, 100}}),
         packed(std::vector<float>{5, 5}), packed(std::vector<int32_t>{Q_GONE, Q_GONE}), 16.0f);
    EXPECT_TRUE(near_of({100, 100}, 1000).empty());
    EXPECT_EQ(nearest({100, 100}, 1000), -1);
    EXPECT_EQ(float(call("reach_max")), 0.0f);
}

} // namespace
