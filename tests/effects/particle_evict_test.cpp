// Eviction: how many go, which go (minor ones first, else the oldest), and that the rest keep their order
// and their counts.

#include "particle_test_kit.hpp"

#include <godot_cpp/variant/array.hpp>

using namespace godot;
using namespace ptest;

namespace {

using ParticleEvictTest = ParticleTest;

// The x positions left in the pool; spawn_n gives each particle its index as x.
std::vector<float> xs(const std::vector<oskel::Particle> &p_parts) {
    std::vector<float> out;
    for (const oskel::Particle &p : p_parts) out.push_back(p.pos.x);
    return out;
}

TEST_F(ParticleEvictTest, EvictTakesOneFromASmallPoolAndATenthFromALargerOne) {
    struct Case {
        int pool;
        int64_t removed;
    };
    for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{19, 1}, Case{20, 2}, Case{199, 19}}) {
        call("clear");
        spawn_n(c.pool);
        call("evict");
        EXPECT_EQ(count(), c.pool - c.removed) << c.pool;
        // The oldest went; the rest kept their order.
        if (count() > 0) {
            EXPECT_EQ(parts().front().pos.x, float(c.removed)) << c.pool;
        }
    }
}

TEST_F(ParticleEvictTest, EvictNTakesOnlyMinorParticlesWhileThereAreAny) {
    call("set_src", 4);
    spawn_n(3);
    SpawnArgs minor;
    minor.flags = oskel::ParticleFlag::MINOR;
    call("set_src", 5);
    minor.pos = Vector2(100, 0);
    spawn(minor);
    call("set_src", 4);
    spawn_n(2);
    minor.pos = Vector2(101, 0);
    spawn(minor);
    // Pool x: 0 1 2 100m 0 1 101m.
    call("evict_n", 5);
    EXPECT_EQ(xs(parts()), (std::vector<float>{0, 1, 2, 0, 1}));
    EXPECT_EQ(int64_t(call("minor_count")), 0);
    EXPECT_EQ(int64_t(call("src_count", 5)), 0);
    EXPECT_EQ(int64_t(call("src_count", 4)), 5);
    // Without minor particles the oldest go.
    call("evict_n", 2);
    EXPECT_EQ(xs(parts()), (std::vector<float>{2, 0, 1}));
    call("evict_n", 50);
    EXPECT_EQ(count(), 0);
}

TEST_F(ParticleEvictTest, EvictNStopsAtNAmongTheMinorParticles) {
    for (int i = 0; i < 6; i++) {
        SpawnArgs a;
        a.pos = Vector2(float(i), 0);
        a.flags = i % 2 ? oskel::ParticleFlag::MINOR : 0;
        spawn(a);
    }
    call("evict_n", 2);
    EXPECT_EQ(xs(parts()), (std::vector<float>{0, 2, 4, 5}));
    EXPECT_EQ(int64_t(call("minor_count")), 1);
}

TEST_F(ParticleEvictTest, EvictNOfZeroOrLessRemovesNothingButRecounts) {
    spawn_n(4, true);
    // Ash joins source 0's count only at a recount.
    Array pixel;
    pixel.push_back(1.0);
    pixel.push_back(1.0);
    pixel.push_back(Color(1, 1, 1, 1));
    Array px;
    px.push_back(pixel);
    call("spawn_ash", px, 4.0f, 4.0f, 1, false, Vector2(), 1.0f, Color(1, 1, 1, 1), 50.0f, 1.0f);
    const int64_t ash = count() - 4;
    EXPECT_EQ(int64_t(call("src_count", 0)), 4);
    for (int32_t n : {0, -3, INT32_MIN}) {
        call("evict_n", n);
        EXPECT_EQ(count(), 4 + ash) << n;
        EXPECT_EQ(int64_t(call("src_count", 0)), 4 + ash) << n;
        EXPECT_EQ(int64_t(call("minor_count")), 4) << n;
    }
}

} // namespace
