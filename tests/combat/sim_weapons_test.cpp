// SimWeapons' enemy queries as scripts call them: the enemies in a circle, the enemies a sweep touches and
// the vein's chains and trees, on small fixtures and on seeded crowds where the grid path, the scan path and
// a reference written here from the rules must agree.

#include "sim_shots_test_kit.hpp"

#include "combat/sim_weapons.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/classes.hpp"

#include <algorithm>
#include <deque>
#include <random>

using namespace godot;
using namespace oskel;
using namespace shottest;
using crowdtest::Room;
using crowdtest::unpacked;

namespace {

// Calls SimWeapons the way a script does and compares the enemy indices it returns with expected
// lists and with plain reference loops. The fixture makes a module, unpacks its flat results and
// validates both the module and the shared enemy store after a query. Enemies are passed as an
// Array of refs, with either no query or a CrowdCore built over that Array. Such a query keeps the
// positions it was built with, so enemies must be placed before it is built; one test moves an
// enemy afterwards to tell the two paths apart.
const Room OPEN_ROOM{std::vector<std::string>(36, std::string(50, '.'))};

// Enemies far from everything the tests ask about, to lift a crowd above the 13 of the plain scan.
std::vector<Foe> padding(int p_count) {
    std::vector<Foe> foes;
    for (int i = 0; i < p_count; ++i) foes.push_back(Foe(Vector2(600.0f + 30.0f * float(i), 600)));
    return foes;
}

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Splits a flat result into pairs. For touch a pair is enemy index and point index; for vein it is
// enemy index and the chain position of its parent, -1 for the first. An odd last value would be
// dropped.
Pairs pairs_of(const std::vector<int32_t> &p_flat) {
    Pairs out;
    for (size_t k = 0; k + 1 < p_flat.size(); k += 2) out.push_back({p_flat[k], p_flat[k + 1]});
    return out;
}

class SimWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        sim = kit::make("SimWeapons");
    }
    void TearDown() override { EXPECT_TRUE(valid()); }

    bool valid() {
        // Both are checked because the queries read enemies from the store that other tests share,
        // so damage to it would otherwise surface in a later test.
        return Object::cast_to<SimWeapons>(static_cast<Object *>(sim))->validate() &&
               enemy_store().validate();
    }

    std::vector<int32_t> enemies_in(const Array &p_enemies, const Variant &p_query, Vector2 p_p, double p_r) {
        const std::vector<int32_t> out =
            unpacked(PackedInt32Array(kit::call(sim, "enemies_in", p_enemies, p_query, p_p, p_r)));
        EXPECT_TRUE(valid());
        return out;
    }
    Pairs touch(const Array &p_enemies, const Variant &p_query, Vector2 p_c, double p_reach,
                const std::vector<Vector2> &p_pts, double p_hit_r, bool p_air) {
        const Variant out = kit::call(sim, "touch", p_enemies, p_query, p_c, p_reach,
                                      crowdtest::packed(p_pts), p_hit_r, p_air);
        EXPECT_TRUE(valid());
        return pairs_of(unpacked(PackedInt32Array(out)));
    }
    // One vein request. The range limits the first pick from the starting point and the hop limits
    // each later pick from the enemy before it. The default rect has no area and so filters
    // nothing, and fork 1 makes a chain limited by links.
    struct Vein {
        Vector2 from;
        double range = 25, hop = 25;
        int64_t links = 3, fork = 1, cap = 0;
        Array prev;
        Rect2 rect;
    };
    Pairs vein(const Array &p_enemies, const Variant &p_query, const Vein &p_v) {
        const Variant out = kit::call(sim, "vein", p_enemies, p_query, p_v.from, p_v.range, p_v.hop,
                                      p_v.links, p_v.fork, p_v.cap, p_v.prev, p_v.rect);
        EXPECT_TRUE(valid());
        return pairs_of(unpacked(PackedInt32Array(out)));
    }

    Variant sim;
};

TEST_F(SimWeaponsTest, TheModuleRunsFirstAndBindsItsFourQueriesWithoutDefaults) {
    EXPECT_EQ(Object::cast_to<SimWeapons>(static_cast<Object *>(sim))->get_order(), 10);
    const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"enemies_in", {"enemies", "query", "p", "r"}},
        {"touch", {"enemies", "query", "c", "reach", "pts", "hit_r", "air"}},
        {"vein", {"enemies", "query", "from", "range", "hop", "links", "fork", "cap", "prev", "rect"}},
        {"vein_draw", {"ci", "fx", "from", "chain", "par", "seed", "col", "wd"}},
    };
    const std::vector<kit::MethodRow> methods = kit::methods_of("SimWeapons");
    // The lengths must match before the loop, which indexes both lists with the same i. Rows are
    // compared by position, so the table has to keep the order in which methods_of returns the
    // methods.
    ASSERT_EQ(methods.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(methods[i].name, table[i].first);
        EXPECT_EQ(methods[i].arg_names, table[i].second) << table[i].first;
        EXPECT_TRUE(methods[i].default_values.empty()) << table[i].first;
    }
}

TEST_F(SimWeaponsTest, EnemiesInTakesBodiesStrictlyInsideAndShapesWhereverTheyReach) {
    // The body circle (r 8) is centred on the feet, 10 px from the point asked about.
    const Array body = crowd({Foe(Vector2(110, 100))});
    // The radii 8 + 2 equal the distance of 10, and circles that just touch do not count. With
    // 2.01 the sum is 10.01 and the enemy is taken.
    EXPECT_TRUE(enemies_in(body, Variant(), Vector2(100, 100), 2.0).empty()) << "the edge is outside";
    EXPECT_EQ(enemies_in(body, Variant(), Vector2(100, 100), 2.01), std::vector<int32_t>{0});
    // A hit shape 200 px above the feet is hit there, and only there.
    const Array shaped = crowd({Foe(Vector2(300, 400), 8, 0, false, false, 0, {0, -200, 10, 1})});
    // The shape's circle has its centre at (300, 200) and radius 10, so the point 5 px below it is
    // well within 10 + 2.
    EXPECT_EQ(enemies_in(shaped, Variant(), Vector2(300, 205), 2.0), std::vector<int32_t>{0});
    // Asked at the feet, where the body circle of radius 8 would match at once. A shape replaces
    // the body circle, and its own circle is 200 px away.
    EXPECT_TRUE(enemies_in(shaped, Variant(), Vector2(300, 400), 4.0).empty());
}

// Elements the queries must skip around the one live enemy at `at`, with padding enough to take the crowd
// above 13 enemies when asked.
struct Skippers {
    Array enemies;
    int32_t live_index = -1;

    // Puts the live enemy and its ineligible copies on the same spot, so only their state can tell
    // them apart. In order they are live, dead, hidden, spawning, stale, a number and an object of
    // another class.
    Skippers(int p_pad, Vector2 p_at) {
        enemies = crowd(padding(p_pad));
        // Taken before the push, so it is the index the live enemy is about to get: 0 without
        // padding, 20 with 20 padding enemies.
        live_index = int32_t(enemies.size());
        enemies.push_back(enemy(Foe(p_at)));
        enemies.push_back(enemy(Foe(p_at, 8, 0, true)));
        enemies.push_back(enemy(Foe(p_at, 8, 0, false, true)));
        enemies.push_back(enemy(Foe(p_at, 8, 0, false, false, 0.5f)));
        const Variant stale = enemy(Foe(p_at));
        // Releasing the slot while the ref still exists is what makes the ref stale.
        enemy_store().release(as_enemy_ref(stale)->slot());
        enemies.push_back(stale);
        enemies.push_back(5);
        enemies.push_back(kit::make("RefCounted"));
    }
};

TEST_F(SimWeaponsTest, EveryQuerySkipsStaleDeadHiddenSpawningAndForeignElements) {
    const Vector2 at(100, 300);
    // Without padding the list has 7 elements and with it 27, one on each side of the limit of 13.
    // Together with the query flag this covers four combinations.
    for (const int pad : {0, 20}) {
        for (const bool with_query : {false, true}) {
            SCOPED_TRACE(std::to_string(pad) + " padding, query " + std::to_string(with_query));
            const Skippers scene(pad, at);
            const Variant query = with_query ? room_with_query(OPEN_ROOM, scene.enemies) : Variant();
            const int32_t live = scene.live_index;
            EXPECT_EQ(enemies_in(scene.enemies, query, at, 4.0), std::vector<int32_t>{live});
            // Touch places the body circle r above the feet, so the point 8 px up is exactly its
            // centre.
            EXPECT_EQ(touch(scene.enemies, query, at, 10.0, {at - Vector2(0, 8)}, 2.0, false),
                      (Pairs{{live, 0}}));
            Vein v;
            v.from = at;
            // The default of 3 links still gives a single pair: the copies are ineligible, and the
            // padding is far outside the hop of 25.
            EXPECT_EQ(vein(scene.enemies, query, v), (Pairs{{live, -1}}));
        }
    }
}

TEST_F(SimWeaponsTest, AboveThirteenEnemiesOnlyACrowdCoreQueryNarrowsTheCandidates) {
    for (const int count : {13, 14}) {
        SCOPED_TRACE(std::to_string(count) + " enemies");
        const Array enemies = crowd(padding(count));
        const Variant query = room_with_query(OPEN_ROOM, enemies);
        // Moved onto the asked point after the query was built: only a plain scan finds it.
        kit::set(enemies[0], "pos", Vector2(100, 300));
        const std::vector<int32_t> scan{0};
        // With 13 enemies the query is ignored and the scan sees the new position. With 14 the
        // query is used, and it still has enemy 0 at (600, 600), so nothing is found.
        EXPECT_EQ(enemies_in(enemies, query, Vector2(100, 300), 4.0),
                  count == 13 ? scan : std::vector<int32_t>{});
        // An object that is not a CrowdCore counts as no query, so the scan finds the moved enemy
        // at either count.
        EXPECT_EQ(enemies_in(enemies, kit::make("RefCounted"), Vector2(100, 300), 4.0), scan);
        EXPECT_EQ(enemies_in(enemies, Variant(), Vector2(100, 300), 4.0), scan);
    }
}

TEST_F(SimWeaponsTest, TouchReportsEachEnemyOnceAtItsFirstTouchingPoint) {
    // Body centres at (100, 92) and (140, 92); points 10 px apart along y = 92.
    const Array enemies = crowd({Foe(Vector2(100, 100)), Foe(Vector2(140, 100))});
    const std::vector<Vector2> sweep = {Vector2(60, 92), Vector2(70, 92), Vector2(95, 92), Vector2(100, 92),
                                        Vector2(138, 92)};
    // A touch needs a distance below 8 + 2 = 10. Enemy 0 is first touched by point 2, 5 px away,
    // and keeps it although point 3 hits its centre. Enemy 1 is touched only by point 4, 2 px
    // away.
    EXPECT_EQ(touch(enemies, Variant(), Vector2(100, 92), 60.0, sweep, 2.0, false), (Pairs{{0, 2}, {1, 4}}));
    // Points far from the body miss, whatever the reach.
    EXPECT_TRUE(touch(enemies, Variant(), Vector2(100, 92), 60.0, {Vector2(100, 70)}, 2.0, false).empty());
    // A shape is touched through its own circles.
    const Array shaped = crowd({Foe(Vector2(300, 400), 8, 0, false, false, 0, {0, -200, 10, 1})});
    // Point 0 lies on the body circle's centre and misses, because the shape replaces the body.
    // Point 1 is 30 px from the shape's centre at (300, 200), beyond 10 + 4, and point 2 is on it.
    EXPECT_EQ(touch(shaped, Variant(), Vector2(300, 300), 150.0,
                    {Vector2(300, 392), Vector2(300, 230), Vector2(300, 200)}, 4.0, false),
              (Pairs{{0, 2}}));
}

TEST_F(SimWeaponsTest, TouchWithAirLiftsAFliersBodyToWhereItIsDrawn) {
    // A flier 20 px up: its body is drawn around (100, 72), its unlifted body circle lies around (100, 92).
    const Array enemies = crowd({Foe(Vector2(100, 100), 8, 20)});
    const std::vector<Vector2> on_drawn_body = {Vector2(100, 72)};
    EXPECT_EQ(touch(enemies, Variant(), Vector2(100, 80), 30.0, on_drawn_body, 2.0, true), (Pairs{{0, 0}}));
    // Without air the centre stays at y 92, which is 20 px from the point and beyond 8 + 2.
    EXPECT_TRUE(touch(enemies, Variant(), Vector2(100, 80), 30.0, on_drawn_body, 2.0, false).empty());
}

TEST_F(SimWeaponsTest, VeinBuildsChainsAndTreesByItsRules) {
    // Four enemies in a line 20 px apart.
    const std::vector<Foe> line = {Foe(Vector2(100, 100)), Foe(Vector2(120, 100)), Foe(Vector2(140, 100)),
                                   Foe(Vector2(160, 100))};
    struct Case {
        const char *what;
        std::vector<Foe> foes;
        Vector2 from;
        // With fork below 2 the length is limited by links and cap is ignored; from 2 on, cap
        // limits the tree and links is ignored.
        int64_t links, fork, cap;
        std::vector<int> prev; // indices of the enemies to name as previous targets
        Pairs expected;
    };
    // Range and hop are both 25 and exclude a distance of exactly 25: from (95, 100) enemy 1 is
    // out of range, so the chain starts at enemy 0. In the breadth-first tree enemy 0 takes 1 and
    // 2, then 1 takes 3, then 2 takes 4.
    const std::vector<Case> cases = {
        {"a chain of 3", line, Vector2(95, 100), 3, 1, 0, {}, {{0, -1}, {1, 0}, {2, 1}}},
        {"fork 0 is a chain", line, Vector2(95, 100), 2, 0, 0, {}, {{0, -1}, {1, 0}}},
        // From the middle enemy both neighbours are 20 px away: the earlier one comes first.
        {"a tree of 3",
         {Foe(Vector2(100, 100)), Foe(Vector2(120, 100)), Foe(Vector2(80, 100)), Foe(Vector2(140, 100))},
         Vector2(100, 100),
         0,
         2,
         3,
         {},
         {{0, -1}, {1, 0}, {2, 0}}},
        {"a tree goes breadth first",
         {Foe(Vector2(100, 100)), Foe(Vector2(120, 100)), Foe(Vector2(80, 100)), Foe(Vector2(140, 100)),
          Foe(Vector2(60, 100))},
         Vector2(100, 100),
         0,
         2,
         9,
         {},
         {{0, -1}, {1, 0}, {2, 0}, {3, 1}, {4, 2}}},
        {"links 0 and fork 0", line, Vector2(95, 100), 0, 0, 5, {}, {}},
        {"cap 0 still takes one", line, Vector2(95, 100), 0, 2, 0, {}, {{0, -1}}},
        {"a previous target beats a nearer enemy", line, Vector2(100, 100), 1, 1, 0, {1}, {{1, -1}}},
        {"a previous target out of range does not", line, Vector2(100, 100), 1, 1, 0, {3}, {{0, -1}}},
        {"the chain ends at the first enemy without a next hop",
         {Foe(Vector2(100, 100)), Foe(Vector2(120, 100)), Foe(Vector2(200, 100)), Foe(Vector2(220, 100))},
         Vector2(95, 100),
         5,
         1,
         0,
         {},
         {{0, -1}, {1, 0}}},
        {"nothing in range", line, Vector2(40, 100), 3, 1, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Array enemies = crowd(c.foes);
        Vein v;
        v.from = c.from;
        v.links = c.links;
        v.fork = c.fork;
        v.cap = c.cap;
        // Previous targets are passed as the same refs that stand in the crowd, not as indices.
        for (int k : c.prev) v.prev.push_back(enemies[k]);
        v.prev.push_back(7); // not an EnemyRef: ignored
        EXPECT_EQ(vein(enemies, Variant(), v), c.expected);
    }
}

TEST_F(SimWeaponsTest, VeinRectangleKeepsItsLeftAndTopEdgesAndDropsItsRightAndBottomEdges) {
    // Keeps x from 100 up to but not including 150, and y from 100 up to but not including 140.
    // The feet decide: at (120, 100) the body's centre is above the rectangle, yet the enemy is
    // kept.
    const Rect2 rect(100, 100, 50, 40);
    struct Case {
        Vector2 at;
        bool kept;
    };
    const Case cases[] = {{Vector2(100, 120), true},  {Vector2(120, 100), true},
                          {Vector2(149, 139), true},  {Vector2(150, 120), false},
                          {Vector2(120, 140), false}, {Vector2(99.9f, 120), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(crowdtest::text(c.at));
        const Array enemies = crowd({Foe(c.at)});
        Vein v;
        // Starting on the enemy itself puts it at distance 0, so only the rectangle can reject it.
        v.from = c.at;
        v.rect = rect;
        EXPECT_EQ(vein(enemies, Variant(), v).size(), c.kept ? 1u : 0u);
        // A rectangle without area filters nothing.
        v.rect = Rect2(100, 100, 0, 40);
        EXPECT_EQ(vein(enemies, Variant(), v).size(), 1u);
    }
}

// ---- Seeded crowds: grid, scan and a reference written from the rules ------------------------------------

struct SeededCrowd {
    std::vector<Foe> foes;
    Array enemies;
    Variant query;

    // Builds the same crowd for a seed on each run with a given toolchain. Another standard
    // library may draw other numbers, which the comparisons tolerate because their expected values
    // are computed from the same foes.
    explicit SeededCrowd(uint32_t p_seed) {
        std::mt19937 rng(p_seed);
        const auto uniform = [&rng](float p_lo, float p_hi) {
            return std::uniform_real_distribution<float>(p_lo, p_hi)(rng);
        };
        // At least 30 enemies keeps the list above 13, so passing the query really takes the grid
        // path.
        const int count = std::uniform_int_distribution<int>(30, 60)(rng);
        for (int i = 0; i < count; ++i) {
            Foe foe(Vector2(uniform(40, 360), uniform(60, 300)), uniform(4, 12),
                    uniform(0, 1) < 0.2f ? 16 : 0);
            // One roll falls into one band, so no enemy gets two of these states: 0.07, for
            // example, is hidden only. About 85 in 100 stay eligible.
            const float roll = uniform(0, 1);
            foe.dead = roll < 0.05f;
            foe.hidden = roll >= 0.05f && roll < 0.1f;
            foe.spawn = roll >= 0.1f && roll < 0.15f ? 0.3f : 0.0f;
            // Big foes: a circle near the feet and one far from them.
            if (i % 9 == 4) foe.shape = {0, -6, 10, 1, uniform(-90, 90), uniform(-90, 90), 14, 1};
            foes.push_back(foe);
        }
        enemies = crowd(foes);
        // Built last, once the positions are final. Moving an enemy after this would make the grid
        // and scan results differ.
        query = room_with_query(OPEN_ROOM, enemies);
    }

    bool eligible(size_t p_i) const { return !foes[p_i].dead && !foes[p_i].hidden && !(foes[p_i].spawn > 0); }
    // The store's shape test takes a store slot, not the index in the list.
    int32_t slot(size_t p_i) const { return as_enemy_ref(enemies[int64_t(p_i)])->slot(); }
    bool has_shape(size_t p_i) const { return !foes[p_i].shape.empty(); }
};

double distance_sq(Vector2 p_a, Vector2 p_b) {
    const Vector2 d = p_a - p_b;
    return double(d.x) * d.x + double(d.y) * d.y;
}

std::vector<int32_t> brute_enemies_in(const SeededCrowd &p_crowd, Vector2 p_p, double p_r) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < p_crowd.foes.size(); ++i) {
        if (!p_crowd.eligible(i)) continue;
        const Foe &foe = p_crowd.foes[i];
        // A shape is tested by the store's own shape_hit, so for those enemies the comparison
        // checks which candidates are considered. The body circle rule is written out here,
        // centred on the feet.
        const bool taken = p_crowd.has_shape(i)
                               ? enemy_store().shape_hit(p_crowd.slot(i), nullptr, nullptr, p_p, p_r, 1.0)
                               : (foe.r + p_r) * (foe.r + p_r) > distance_sq(foe.pos, p_p);
        if (taken) out.push_back(int32_t(i));
    }
    return out;
}

Pairs brute_touch(const SeededCrowd &p_crowd, const std::vector<Vector2> &p_pts, double p_hit_r, bool p_air) {
    Pairs out;
    for (size_t i = 0; i < p_crowd.foes.size(); ++i) {
        if (!p_crowd.eligible(i)) continue;
        const Foe &foe = p_crowd.foes[i];
        // Unlike the circle query, touch centres the body r above the feet. With feet at y 100, r
        // 8 and air 16 the centre is at 92, or at 76 when air counts.
        Vector2 centre = foe.pos - Vector2(0, foe.r);
        if (p_air) centre.y -= foe.air;
        // Looks at each point without regard to a reach, so a caller must give the real query a
        // reach that covers the whole sweep or the results will differ.
        for (size_t j = 0; j < p_pts.size(); ++j) {
            const bool hit =
                p_crowd.has_shape(i)
                    ? enemy_store().shape_hit(p_crowd.slot(i), nullptr, nullptr, p_pts[j], p_hit_r, 1.0)
                    : distance_sq(centre, p_pts[j]) < (foe.r + p_hit_r) * (foe.r + p_hit_r);
            if (hit) {
                out.push_back({int32_t(i), int32_t(j)});
                break;
            }
        }
    }
    return out;
}

// The vein's six steps over every element, the expansion kept in an explicit queue of chain positions.
Pairs reference_vein(const SeededCrowd &p_crowd, Vector2 p_from, double p_range, double p_hop,
                     int64_t p_links, int64_t p_fork, int64_t p_cap, const std::vector<int> &p_prev) {
    // Negative links count as 0 and give an empty result, while a tree always has room for one
    // enemy, even with cap 0.
    const int64_t limit = p_fork < 2 ? std::max<int64_t>(p_links, 0) : std::max<int64_t>(p_cap, 1);
    const int64_t branches = std::max<int64_t>(p_fork, 1);
    std::vector<int32_t> chain;
    // Finds the nearest eligible enemy not yet in the chain, and beside it the nearest one among
    // the previous targets, which wins if there is one. The strict comparisons keep the lower
    // index on equal distances.
    const auto pick = [&](Vector2 p_q, double p_r) {
        int32_t best = -1, best_prev = -1;
        double best_d = 1e300, best_prev_d = 1e300;
        for (size_t i = 0; i < p_crowd.foes.size(); ++i) {
            if (!p_crowd.eligible(i) || std::count(chain.begin(), chain.end(), int32_t(i))) continue;
            const double d = distance_sq(p_crowd.foes[i].pos, p_q);
            if (!(d < p_r * p_r)) continue;
            if (d < best_d) best_d = d, best = int32_t(i);
            if (d < best_prev_d && std::count(p_prev.begin(), p_prev.end(), int(i)))
                best_prev_d = d, best_prev = int32_t(i);
        }
        return best_prev >= 0 ? best_prev : best;
    };
    Pairs out;
    const int32_t first = limit > 0 ? pick(p_from, p_range) : -1;
    if (first < 0) return out;
    chain.push_back(first);
    out.push_back({first, -1});
    // Holds positions in the chain, not enemy indices. Taking them from the front gives
    // breadth-first order; with one branch the same loop builds a plain chain.
    std::deque<int32_t> queue{0};
    while (!queue.empty() && int64_t(chain.size()) < limit) {
        const int32_t k = queue.front();
        queue.pop_front();
        for (int64_t b = 0; b < branches && int64_t(chain.size()) < limit; ++b) {
            const int32_t next = pick(p_crowd.foes[size_t(chain[size_t(k)])].pos, p_hop);
            // Candidates only become fewer as the chain grows, so further branches from this enemy
            // would fail too. Other queued positions still get their turn.
            if (next < 0) break;
            // Must come before the push to chain, since the current size is the position the new
            // enemy will get.
            queue.push_back(int32_t(chain.size()));
            chain.push_back(next);
            out.push_back({next, k});
        }
    }
    return out;
}

TEST_F(SimWeaponsTest, GridScanAndReferenceAgreeOnSeededCrowds) {
    size_t found = 0, touched = 0, linked = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const SeededCrowd scene(seed);
        std::mt19937 rng(seed * 7919u);
        const auto uniform = [&rng](float p_lo, float p_hi) {
            return std::uniform_real_distribution<float>(p_lo, p_hi)(rng);
        };
        for (int ask = 0; ask < 8; ++ask) {
            const Vector2 p(uniform(40, 360), uniform(60, 300));
            const double r = uniform(5, 60);
            const std::vector<int32_t> expected = brute_enemies_in(scene, p, r);
            EXPECT_EQ(enemies_in(scene.enemies, scene.query, p, r), expected);
            EXPECT_EQ(enemies_in(scene.enemies, Variant(), p, r), expected);
            found += expected.size();

            // 16 points along a 90 px arc around a hero at p; the reach around the arc's centre covers every
            // point widened by hit_r, as a weapon asks.
            std::vector<Vector2> arc;
            const float a0 = uniform(0, 6.283f);
            for (int j = 0; j < 16; ++j) {
                const float a = a0 + 1.57f * float(j) / 15.0f;
                arc.push_back(p + Vector2(std::cos(a), std::sin(a)) * 57.0f);
            }
            // The midpoint of the chord, not of the arc. The ends are farthest from it, about 40.3
            // px for radius 57, so the reach comes to about 47.3 with the hit radius of 6 and 1 to
            // spare.
            const Vector2 c = (arc.front() + arc.back()) * 0.5f;
            double reach = 0;
            for (const Vector2 &q : arc) reach = std::max(reach, double(q.distance_to(c)) + 6 + 1);
            const bool air = ask % 2 == 1;
            const Pairs expected_touch = brute_touch(scene, arc, 6.0, air);
            EXPECT_EQ(touch(scene.enemies, scene.query, c, reach, arc, 6.0, air), expected_touch);
            EXPECT_EQ(touch(scene.enemies, Variant(), c, reach, arc, 6.0, air), expected_touch);
            touched += expected_touch.size();

            Vein v;
            v.from = p;
            v.range = uniform(20, 80);
            v.hop = uniform(20, 70);
            // The eight asks mix both modes: asks 0, 1, 4 and 5 have fork 0 or 1 and make chains
            // of up to that many links, while 2, 3, 6 and 7 make trees with caps of 7, 9, 15 and
            // 17.
            v.links = ask;
            v.fork = ask % 4;
            v.cap = 3 + ask * 2;
            std::vector<int> prev;
            // May name an enemy twice or one that is dead or hidden, which must not change the
            // outcome. The reference gets the indices and the module gets the refs.
            for (int k = 0; k < 4; ++k) prev.push_back(int(rng() % scene.foes.size()));
            for (int k : prev) v.prev.push_back(scene.enemies[k]);
            const Pairs expected_vein =
                reference_vein(scene, v.from, v.range, v.hop, v.links, v.fork, v.cap, prev);
            EXPECT_EQ(vein(scene.enemies, scene.query, v), expected_vein);
            EXPECT_EQ(vein(scene.enemies, Variant(), v), expected_vein);
            linked += expected_vein.size();
        }
    }
    // The scenes really exercised the queries.
    EXPECT_GT(found, 100u);
    EXPECT_GT(touched, 30u);
    EXPECT_GT(linked, 60u);
}

} // namespace
