// The foe queries: the big-foe merge (bounding circles, vertical scale, no index twice, the list kept
// ascending) and the candidate gathering (grid query plus big foes above 13 enemies, every index otherwise),
// called natively as the shot and weapon code calls them; then build_query_list, foes_in and foes_on as
// scripts call them, with the grid path, the scan path and a brute-force reference agreeing on random crowds.

#include "crowd_test_kit.hpp"

#include "enemies/crowd_core.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/foe_query.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using crowdtest::packed;

namespace {

class FoeQuery : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        big_foe_list().clear();
    }
    void TearDown() override {
        big_foe_list().clear();
        for (int32_t slot : slots) enemy_store().release(slot);
    }

    // A live enemy at p_pos with one hit circle of radius p_radius at p_offset from it.
    int32_t big_enemy(Vector2 p_pos, Vector2 p_offset, float p_radius) {
        EnemyStore &store = enemy_store();
        const int32_t slot = store.alloc(nullptr, nullptr);
        slots.push_back(slot);
        store.pos[size_t(slot)] = p_pos;
        const float circle[4] = {p_offset.x, p_offset.y, p_radius, 1.0f};
        store.set_hit_shape(slot, circle, 1);
        return slot;
    }

    std::vector<int32_t> slots;
};

TEST_F(FoeQuery, MergeAddsBigFoesWhoseBoundingCircleTouches) {
    // The shape's circle sits 40 px above the enemy: its bounding circle is (100, 60) with radius 10.
    const int32_t slot = big_enemy({100, 100}, {0, -40}, 10);
    big_foe_list() = {{7, slot}};
    struct Case {
        Vector2 p;
        double r, y_scale;
        bool added;
        const char *why;
    };
    const Case cases[] = {
        {{100, 75}, 6, 1.0, true, "15 px from the centre, reach 16"},
        {{100, 75}, 5, 1.0, false, "15 px from the centre, reach 15: not strictly inside"},
        {{100, 90}, 6, 2.0, true, "30 px vertically, halved by the vertical scale"},
        {{100, 70}, 6, 0.5, false, "10 px vertically, doubled by the vertical scale"},
        {{100, 100}, 6, 1.0, false, "at the enemy's own position, far from its shape"},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> list = {2, 9};
        merge_big_foes(list, c.p, c.r, c.y_scale);
        EXPECT_EQ(list, c.added ? std::vector<int32_t>({2, 7, 9}) : std::vector<int32_t>({2, 9})) << c.why;
    }
}

TEST_F(FoeQuery, MergeNeverListsAnIndexTwiceAndSkipsStaleEntries) {
    const int32_t a = big_enemy({100, 100}, {0, 0}, 10);
    const int32_t b = big_enemy({105, 100}, {0, 0}, 10);
    const int32_t plain = big_enemy({100, 100}, {0, 0}, 10);
    enemy_store().set_hit_shape(plain, nullptr, 0);
    const int32_t dead = big_enemy({100, 100}, {0, 0}, 10);
    enemy_store().release(dead);

    big_foe_list() = {{5, a}, {3, b}, {5, b}, {1, dead}, {0, plain}, {4, 0}, {6, 1}, {8, 1 << 30}, {9, -3}};
    std::vector<int32_t> list = {3};
    merge_big_foes(list, {100, 100}, 1, 1.0);
    EXPECT_EQ(list, (std::vector<int32_t>{3, 5}))
        << "index 3 was there, 5 comes once; dead, shapeless, reserved and outside slots are skipped";

    std::vector<int32_t> empty;
    big_foe_list().clear();
    merge_big_foes(empty, {100, 100}, 1000, 1.0);
    EXPECT_TRUE(empty.empty());
}

TEST_F(FoeQuery, GatherUsesTheGridAbove13EnemiesWithACrowdCore) {
    // Fourteen members in a row 20 px apart; the big foe at index 13 has its shape far above it.
    std::vector<Vector2> pos;
    for (int i = 0; i < 14; ++i) pos.push_back({100.0f + 20.0f * float(i), 300});
    const int32_t far_shape = big_enemy(pos[13], {-260, -200}, 12);
    big_foe_list() = {{13, far_shape}};

    const Variant crowd = kit::make("CrowdCore");
    kit::call(crowd, "build_query", packed(pos), packed(std::vector<float>(14, 4.0f)),
              packed(std::vector<int32_t>(14, 0)), 16.0f);
    const CrowdCore *query = Object::cast_to<CrowdCore>(static_cast<Object *>(crowd));
    std::vector<int32_t> list = {99}; // a caller's list, replaced by every gathering
    BigFoeCircles big;
    resolve_big_foes(big);

    // Around (100, 300): reach_max 4 + 8 + r 4 = 16 px of the grid, so member 0 only, and the big foe's
    // shape at (100, 100) is far away.
    gather_foe_candidates(list, 14, query, big, {100, 300}, 4);
    EXPECT_EQ(list, (std::vector<int32_t>{0}));
    // Around (100, 110): no grid member, but the big foe's bounding circle reaches.
    gather_foe_candidates(list, 14, query, big, {100, 110}, 4);
    EXPECT_EQ(list, (std::vector<int32_t>{13}));

    std::vector<int32_t> every(14);
    std::iota(every.begin(), every.end(), 0);
    gather_foe_candidates(list, 14, nullptr, big, {100, 300}, 4);
    EXPECT_EQ(list, every) << "no query grid: every element";

    every.pop_back();
    gather_foe_candidates(list, 13, query, big, {100, 300}, 4);
    EXPECT_EQ(list, every) << "13 enemies: every element";
    gather_foe_candidates(list, -1, query, big, {100, 300}, 4);
    EXPECT_TRUE(list.empty());
}

// Random crowds of EnemyRefs as scripts make them, with the elements the queries must skip.
class FoeScript : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        se = kit::make("SimEnemies");
        crowd = kit::make("CrowdCore");
    }

    Variant enemy(Vector2 p_pos, float p_r) {
        Variant ref = kit::make("EnemyRef");
        kit::call(ref, "set_pos", p_pos);
        kit::call(ref, "set_r", p_r);
        return ref;
    }

    // A big foe: its circles lie up to 200 px from its position, farther than the crowd grid searches.
    void give_shape(const Variant &p_ref, uint64_t &r_seed) {
        PackedFloat32Array xyrw;
        const int circles = 1 + int(next(r_seed) % 4);
        const float ox = range(r_seed, -200, 200), oy = range(r_seed, -200, 200);
        for (int c = 0; c < circles; ++c) {
            xyrw.push_back(ox + range(r_seed, -30, 30));
            xyrw.push_back(oy + range(r_seed, -30, 30));
            xyrw.push_back(range(r_seed, 6, 30));
            xyrw.push_back(1.0f);
        }
        kit::call(p_ref, "hurt_set", xyrw);
    }

    // 30-60 elements: mostly plain enemies, some big foes, dead, hidden, spawning and stale refs, and
    // elements that are no EnemyRef at all.
    Array random_crowd(uint64_t p_seed) {
        uint64_t seed = p_seed;
        Array enemies;
        const int n = 30 + int(next(seed) % 31);
        for (int i = 0; i < n; ++i) {
            const uint64_t kind = next(seed) % 20;
            if (kind == 0) {
                enemies.push_back(int64_t(i));
                continue;
            }
            if (kind == 1) {
                enemies.push_back(kind % 2 ? crowd : Variant());
                continue;
            }
            Variant ref = enemy({range(seed, 16, 976), range(seed, 40, 680)}, range(seed, 6, 14));
            if (next(seed) % 4 == 0) kit::call(ref, "set_air", range(seed, 0, 12));
            if (kind <= 4) give_shape(ref, seed);
            if (kind == 5) kit::call(ref, "set_dead", true);
            if (kind == 6) kit::call(ref, "set_hidden", true);
            if (kind == 7) kit::call(ref, "set_spawn", 0.5f);
            if (kind == 8) kit::call(se, "free_handle", kit::call(ref, "get_handle")); // stale from now on
            enemies.push_back(ref);
        }
        return enemies;
    }

    // What a script would read of each element through the refs' own getters.
    struct Seen {
        bool hittable = false;
        Vector2 pos;
        float r = 0;
        PackedFloat32Array circles;
    };
    std::vector<Seen> seen(const Array &p_enemies) {
        std::vector<Seen> out(size_t(p_enemies.size()));
        for (int32_t i = 0; i < int32_t(p_enemies.size()); ++i) {
            const Variant el = p_enemies[i];
            Object *object = el.get_type() == Variant::OBJECT ? static_cast<Object *>(el) : nullptr;
            if (!object || !object->is_class("EnemyRef")) continue;
            Seen &e = out[size_t(i)];
            e.hittable = !bool(kit::call(el, "get_dead")) && !bool(kit::call(el, "get_hidden")) &&
                         !(double(kit::call(el, "get_spawn")) > 0);
            e.pos = Vector2(kit::call(el, "get_pos"));
            e.r = float(double(kit::call(el, "get_r")));
            e.circles = kit::call(el, "hurt_get");
        }
        return out;
    }

    // The queries computed element by element.
    static std::vector<int32_t> brute_in(const std::vector<Seen> &p_seen, Vector2 p_c, double p_r) {
        return brute(p_seen, [&](const Seen &p_e) {
            if (p_e.circles.is_empty()) {
                const double dx = double(p_e.pos.x - p_c.x), dy = double(p_e.pos.y - p_c.y) / 0.82;
                return std::sqrt(dx * dx + dy * dy) < double(p_e.r) + p_r;
            }
            for (int64_t k = 0; k + 3 < p_e.circles.size(); k += 4) {
                const double dx = double(p_e.pos.x + p_e.circles[k] - p_c.x);
                const double dy = double(p_e.pos.y + p_e.circles[k + 1] - p_c.y) / 0.82;
                const double reach = double(p_e.circles[k + 2]) + p_r;
                if (dx * dx + dy * dy < reach * reach) return true;
            }
            return false;
        });
    }
    static std::vector<int32_t> brute_on(const std::vector<Seen> &p_seen, Vector2 p_a, Vector2 p_b,
                                         double p_half) {
        const auto distance = [&](Vector2 p_p) {
            const Vector2 ab = p_b - p_a;
            const float len_sq = std::max(ab.length_squared(), 1.0f);
            const float t = std::clamp((p_p - p_a).dot(ab) / len_sq, 0.0f, 1.0f);
            return double((p_a + ab * t - p_p).length());
        };
        return brute(p_seen, [&](const Seen &p_e) {
            if (p_e.circles.is_empty()) return distance(p_e.pos) < double(p_e.r) + p_half;
            for (int64_t k = 0; k + 3 < p_e.circles.size(); k += 4) {
                const Vector2 centre = p_e.pos + Vector2(p_e.circles[k], p_e.circles[k + 1]);
                if (distance(centre) < double(p_e.circles[k + 2]) + p_half) return true;
            }
            return false;
        });
    }
    template <typename F>
    static std::vector<int32_t> brute(const std::vector<Seen> &p_seen, F p_touches) {
        std::vector<int32_t> hits;
        for (size_t i = 0; i < p_seen.size(); ++i) {
            if (p_seen[i].hittable && p_touches(p_seen[i])) hits.push_back(int32_t(i));
        }
        return hits;
    }

    std::vector<int32_t> foes_in(const Array &p_enemies, const Variant &p_query, Vector2 p_c, double p_r) {
        return crowdtest::unpacked(PackedInt32Array(kit::call(se, "foes_in", p_enemies, p_query, p_c, p_r)));
    }
    std::vector<int32_t> foes_on(const Array &p_enemies, const Variant &p_query, Vector2 p_a, Vector2 p_b,
                                 double p_half) {
        return crowdtest::unpacked(
            PackedInt32Array(kit::call(se, "foes_on", p_enemies, p_query, p_a, p_b, p_half)));
    }

    static uint64_t next(uint64_t &r_seed) {
        r_seed ^= r_seed >> 12;
        r_seed ^= r_seed << 25;
        r_seed ^= r_seed >> 27;
        return r_seed * 0x2545F4914F6CDD1Dull;
    }
    static float range(uint64_t &r_seed, float p_lo, float p_hi) {
        return p_lo + (p_hi - p_lo) * float(next(r_seed) >> 40) / float(1 << 24);
    }

    Variant se;
    Variant crowd;
};

TEST_F(FoeScript, GridScanAndBruteForceAgreeOnRandomCrowds) {
    int64_t found = 0;
    for (uint64_t fixture = 1; fixture <= 12; ++fixture) {
        SCOPED_TRACE("fixture " + std::to_string(fixture));
        const Array enemies = random_crowd(fixture * 0x9E3779B97F4A7C15ull);
        const std::vector<Seen> elements = seen(enemies);
        kit::call(se, "build_query_list", enemies, crowd, 16.0f);
        uint64_t seed = fixture;
        for (int q = 0; q < 40; ++q) {
            const Vector2 c(range(seed, 0, 1000), range(seed, 20, 700));
            const double r = range(seed, 2, 90);
            const std::vector<int32_t> expected = brute_in(elements, c, r);
            EXPECT_EQ(foes_in(enemies, crowd, c, r), expected) << "grid, circle " << q;
            EXPECT_EQ(foes_in(enemies, Variant(), c, r), expected) << "scan, circle " << q;
            found += int64_t(expected.size());

            const Vector2 a(range(seed, 0, 1000), range(seed, 20, 700));
            const Vector2 b = q % 5 == 0 ? a : a + Vector2(range(seed, -300, 300), range(seed, -300, 300));
            const double half = range(seed, 1, 30);
            const std::vector<int32_t> on = brute_on(elements, a, b, half);
            EXPECT_EQ(foes_on(enemies, crowd, a, b, half), on) << "grid, segment " << q;
            EXPECT_EQ(foes_on(enemies, Variant(), a, b, half), on) << "scan, segment " << q;
            found += int64_t(on.size());
        }
    }
    EXPECT_GT(found, 200) << "the fixtures should make the queries find something";
}

TEST_F(FoeScript, FarShapedBigFoeIsFoundOnceThroughTheBigFoeList) {
    Array enemies;
    for (int i = 0; i < 14; ++i) enemies.push_back(enemy({100.0f + 30.0f * float(i), 600}, 8));
    const Variant big = enemies[13];
    kit::call(big, "hurt_set", packed(std::vector<float>{-490, -500, 20, 1, -470, -500, 20, 1}));
    kit::call(se, "build_query_list", enemies, crowd, 16.0f);

    // The shape sits around (20, 100); the grid knows only the enemies' own positions at y = 600.
    EXPECT_EQ(foes_in(enemies, crowd, {20, 100}, 5), (std::vector<int32_t>{13}));
    EXPECT_EQ(foes_on(enemies, crowd, {0, 90}, {60, 90}, 2), (std::vector<int32_t>{13}));
    // Found by the grid through its position and by the big-foe list through its shape: reported once.
    kit::call(big, "hurt_set", packed(std::vector<float>{0, -20, 20, 1}));
    kit::call(se, "build_query_list", enemies, crowd, 16.0f);
    EXPECT_EQ(foes_in(enemies, crowd, {490, 590}, 12), (std::vector<int32_t>{13}));
}

TEST_F(FoeScript, SegmentOfZeroLengthIsACircleOfRadiusHalf) {
    Array enemies;
    enemies.push_back(enemy({100, 100}, 5));
    enemies.push_back(enemy({115, 100}, 5));
    // Body radius 5 + half 8: reached below 13 px.
    EXPECT_EQ(foes_on(enemies, Variant(), {102.5f, 100}, {102.5f, 100}, 8), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(foes_on(enemies, Variant(), {101.9f, 100}, {101.9f, 100}, 8), (std::vector<int32_t>{0}));
    // No vertical scaling on segments, unlike circles.
    EXPECT_EQ(foes_on(enemies, Variant(), {100, 112}, {100, 112}, 8), (std::vector<int32_t>{0}));
    EXPECT_TRUE(foes_in(enemies, Variant(), {100, 112}, 8).empty());
}

TEST_F(FoeScript, QueryListMarksWhatTheGridMayReturn) {
    Array enemies;
    enemies.push_back(enemy({100, 100}, 10)); // 0: plain, reach 2 r + air = 25
    kit::call(enemies[0], "set_air", 5.0f);
    enemies.push_back(int64_t(7));           // 1: no EnemyRef: gone
    enemies.push_back(enemy({100, 100}, 4)); // 2: dead: gone
    kit::call(enemies[2], "set_dead", true);
    enemies.push_back(enemy({104, 100}, 4)); // 3: hidden
    kit::call(enemies[3], "set_hidden", true);
    enemies.push_back(enemy({103, 100}, 4)); // 4: spawning
    kit::call(enemies[4], "set_spawn", 1.0f);
    enemies.push_back(enemy({100, 100}, 40)); // 5: stale: gone, and its radius does not count
    kit::call(se, "free_handle", kit::call(enemies[5], "get_handle"));

    kit::call(se, "build_query_list", enemies, crowd, 16.0f);
    EXPECT_FLOAT_EQ(float(kit::call(crowd, "reach_max")), 25.0f);
    EXPECT_EQ(crowdtest::unpacked(PackedInt32Array(kit::call(crowd, "near", Vector2(100, 100), 1.0f))),
              (std::vector<int32_t>{0, 3, 4}));
    EXPECT_EQ(int64_t(kit::call(crowd, "nearest", Vector2(104, 100), 50.0f)), 0)
        << "hidden and spawning skipped";

    // Without a CrowdCore nothing changes: the grid and the big-foe list keep the last build.
    kit::call(enemies[3], "hurt_set", packed(std::vector<float>{0, 0, 5, 1}));
    kit::call(se, "build_query_list", Array(), kit::make("SimEnemies"), 16.0f);
    kit::call(se, "build_query_list", Array(), Variant(), 16.0f);
    EXPECT_EQ(crowdtest::unpacked(PackedInt32Array(kit::call(crowd, "near", Vector2(100, 100), 1.0f))),
              (std::vector<int32_t>{0, 3, 4}));
    EXPECT_TRUE(big_foe_list().empty());
    kit::call(se, "build_query_list", enemies, crowd, 16.0f);
    ASSERT_EQ(big_foe_list().size(), 1u);
    EXPECT_EQ(big_foe_list()[0].index, 3);
}

} // namespace
