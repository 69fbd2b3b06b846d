// spawn_ash against a reference xorshift64* written here: every ash and ember field bit for bit, which
// entries are used, mirroring, the same ash from two fresh objects, and malformed entries.

#include "particle_test_kit.hpp"

#include <godot_cpp/variant/array.hpp>

using namespace godot;
using namespace ptest;

namespace {

// The generator as the game's ash is made from it: state, then one float per draw.
struct ReferenceAsh {
    uint64_t x = 0x9E3779B97F4A7C15ULL;
    float next() {
        x ^= x >> 12;
        x ^= x << 25;
        x ^= x >> 27;
        return float((x * 0x2545F4914F6CDD1DULL) >> 40) * 5.96046448e-08f;
    }
};

Array pixel(double p_x, double p_y, const Color &p_col) {
    Array e;
    e.push_back(p_x);
    e.push_back(p_y);
    e.push_back(p_col);
    return e;
}

// An 8 x 6 sprite's pixels, row by row, each its own colour.
Array sprite_pixels() {
    Array px;
    for (int y = 0; y < 6; y++) {
        for (int x = 0; x < 8; x++)
            px.push_back(pixel(x, y, Color(0.1f * float(x), 0.15f * float(y), 0.5f, 1)));
    }
    return px;
}

class ParticleAshTest : public ParticleTest {
protected:
    void ash(const Array &p_px, int32_t p_step, bool p_flip, const Variant &p_core = Variant()) {
        const Variant target = p_core.get_type() == Variant::NIL ? core : p_core;
        kit::call(target, "spawn_ash", p_px, 8.0f, 6.0f, p_step, p_flip, TOP_LEFT, 2.0f, TINT, 70.0f, 1.5f);
        EXPECT_TRUE(pc()->validate());
    }
    const Vector2 TOP_LEFT = Vector2(30, 40);
    const Color TINT = Color(0.8f, 0.9f, 1, 0.5f);
};

TEST(ParticleAshGenerator, FreshGeneratorGivesTheKnownFirstDraws) {
    ReferenceAsh r;
    for (double want : {0.0527908206, 0.3311202526, 0.6573173404, 0.4899603724, 0.5658086538, 0.6168031096})
        EXPECT_NEAR(r.next(), want, 1e-9);
}

TEST_F(ParticleAshTest, AshAndEmbersMatchTheReferenceGeneratorBitForBit) {
    const Array px = sprite_pixels();
    // Enough ash to meet several embers.
    for (int round = 0; round < 4; round++) ash(px, 1, round % 2 == 1);
    ReferenceAsh r;
    size_t next = 0;
    int embers = 0;
    for (int round = 0; round < 4; round++) {
        const bool flip = round % 2 == 1;
        for (int64_t i = 0; i < px.size(); i++) {
            const Array e = px[i];
            float x = float(double(e[0]));
            const float y = float(double(e[1]));
            if (flip) x = 8.0f - 1 - x;
            const Vector2 pos = TOP_LEFT + Vector2(x, y) * 2.0f;
            const float up = 1 - y / 6.0f;
            const float r1 = r.next(), r2 = r.next(), r3 = r.next(), r4 = r.next(), r5 = r.next();
            ASSERT_LT(next, parts().size());
            const oskel::Particle &a = parts()[next++];
            EXPECT_EQ(a.pos, pos);
            EXPECT_EQ(a.vel, Vector2(44 * r2 - 22, 36 * r1 - 30 - 30 * up));
            EXPECT_EQ(a.life, 0.32f + r3 + 0.25f * up);
            EXPECT_EQ(a.max_life, a.life);
            EXPECT_EQ(a.c0, Color(e[2]) * TINT);
            EXPECT_EQ(a.c1, Color(0.16f, 0.13f, 0.18f, 1));
            EXPECT_EQ(a.size, 2.0f);
            EXPECT_EQ(a.drag, 2.5f);
            EXPECT_EQ(a.grav, 50);
            EXPECT_EQ(a.floor_y, 70.0f + 6 * r4 - 3);
            EXPECT_EQ(a.phase, 6.2831855f * r5);
            EXPECT_TRUE(!a.add && !a.minor && !a.spark && a.shape == 0 && a.ramp_count == 0 && a.source == 0);
            if (r.next() >= 0.05f) continue;
            const float r7 = r.next(), r8 = r.next(), r9 = r.next(), r10 = r.next();
            ASSERT_LT(next, parts().size());
            const oskel::Particle &m = parts()[next++];
            embers++;
            EXPECT_EQ(m.pos, pos);
            EXPECT_EQ(m.vel, Vector2(20 * r8 - 10, 20 * r7 - 40));
            EXPECT_EQ(m.life, (0.8f + 0.40000004f * r9) * 0.6f * 1.5f);
            EXPECT_EQ(m.max_life, m.life);
            EXPECT_EQ(m.c0, Color(1, 0.55f, 0.2f, 1));
            EXPECT_EQ(m.c1, Color(0.5f, 0.1f, 0.05f, 1));
            EXPECT_EQ(m.size, 1);
            EXPECT_EQ(m.drag, 1.5f);
            EXPECT_EQ(m.grav, 0);
            EXPECT_EQ(m.floor_y, 1e9f);
            EXPECT_EQ(m.phase, 6.2831855f * r10);
            EXPECT_TRUE(m.add && !m.minor && !m.spark && m.source == 0);
        }
    }
    EXPECT_EQ(next, parts().size());
    EXPECT_GT(embers, 0);
    // Appended uncounted; the next recount takes them in.
    EXPECT_EQ(int64_t(call("src_count", 0)), 0);
    update(0.001f);
    EXPECT_EQ(int64_t(call("src_count", 0)), count());
}

TEST_F(ParticleAshTest, StrideSkipsEntriesAndFlipMirrorsTheSprite) {
    Array px;
    for (int i = 0; i < 10; i++) px.push_back(pixel(0, i, Color(1, 1, 1, 1)));
    // Step 2 uses entries 0, 2, 4, 6 and 8 (y = their index) and makes ash of size min(2, 3) x scale.
    ash(px, 2, true);
    std::vector<float> ys;
    for (const oskel::Particle &p : parts()) {
        if (p.add) continue; // embers
        ys.push_back((p.pos.y - TOP_LEFT.y) / 2);
        EXPECT_EQ(p.size, 4.0f);
        // x = 0 of a sprite 8 wide lands at the right edge when mirrored.
        EXPECT_EQ(p.pos.x, TOP_LEFT.x + 7 * 2);
    }
    EXPECT_EQ(ys, (std::vector<float>{0, 2, 4, 6, 8}));
}

TEST_F(ParticleAshTest, TwoFreshObjectsMakeTheSameAsh) {
    const Variant other = kit::make("ParticleCore");
    const Array px = sprite_pixels();
    ash(px, 1, false);
    ash(px, 1, false, other);
    const Variant mine = call("dump");
    EXPECT_EQ(PackedFloat32Array(mine), PackedFloat32Array(kit::call(other, "dump")));
    // The generator is never reset: more ash from the same object differs.
    call("clear");
    ash(px, 1, false);
    EXPECT_NE(PackedFloat32Array(call("dump")), PackedFloat32Array(mine));
}

TEST_F(ParticleAshTest, MalformedEntriesAreSkippedAndAFlatSpriteGivesNoLift) {
    Array px;
    px.push_back(Variant());
    px.push_back(3);
    Array short_entry;
    short_entry.push_back(1.0);
    short_entry.push_back(2.0);
    px.push_back(short_entry);
    px.push_back(pixel(2, 3, Color(1, 0, 0, 1)));
    kit::call(core, "spawn_ash", px, 8.0f, 0.0f, 1, false, Vector2(), 1.0f, Color(1, 1, 1, 1), 10.0f, 1.0f);
    EXPECT_TRUE(pc()->validate());
    // Only the good entry made ash, and the skipped ones drew nothing from the generator.
    ReferenceAsh r;
    const float r1 = r.next(), r2 = r.next(), r3 = r.next();
    ASSERT_GE(count(), 1);
    EXPECT_LE(count(), 2);
    EXPECT_EQ(parts()[0].pos, Vector2(2, 3));
    EXPECT_EQ(parts()[0].vel, Vector2(44 * r2 - 22, 36 * r1 - 30));
    EXPECT_EQ(parts()[0].life, 0.32f + r3);
    // An empty Array does nothing at all.
    call("clear");
    call("spawn_ash", Array(), 8.0f, 6.0f, 1, false, Vector2(), 1.0f, Color(1, 1, 1, 1), 10.0f, 1.0f);
    EXPECT_EQ(count(), 0);
}

} // namespace
