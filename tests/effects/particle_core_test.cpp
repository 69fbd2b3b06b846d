// ParticleCore's script surface, sources and quotas, clear and the dump format.

#include "particle_test_kit.hpp"

#include "kit/classes.hpp"

#include <godot_cpp/variant/packed_float32_array.hpp>

#include <string>

using namespace godot;
using namespace ptest;

namespace {

using ParticleCoreTest = ParticleTest;

// A bound method as "name(arg, ...)", marked const or with defaults when it is.
std::vector<std::string> signatures() {
    std::vector<std::string> out;
    for (const kit::MethodRow &row : kit::methods_of("ParticleCore")) {
        std::string text = row.name + "(";
        for (size_t k = 0; k < row.arg_names.size(); k++) text += (k ? ", " : "") + row.arg_names[k];
        text += ")";
        if (row.is_const) text += " const";
        // Only the presence of defaults is noted. No expected entry ends in "with defaults", so
        // giving any argument a default fails the comparison.
        if (!row.default_values.empty()) text += " with defaults";
        out.push_back(text);
    }
    return out;
}

// The class rows are read by index and the methods compared as one ordered list, so a renamed
// argument, a lost const, a moved method or a class registered ahead of these two fails the test.
TEST(ParticleCoreBindings, RegisteredAfterCrowdCoreWithItsMethodTable) {
    kit::library();
    const std::vector<kit::ClassRow> rows = kit::classes();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].name, "CrowdCore");
    EXPECT_EQ(rows[2].name, "ParticleCore");
    EXPECT_EQ(rows[2].parent, "RefCounted");
    EXPECT_EQ(signatures(),
              (std::vector<std::string>{
                  "particle(pos, vel, life, c0, c1, opts, force_minor, tagged, cap)",
                  "spawn(pos, vel, life, max_life, c0, c1, size, flags, drag, grav, floor_y, shape, "
                  "swirl, sway, phase, ramp)",
                  "spawn_ash(px, w, h, step, flip, top_left, scale, tint, foot_y, ember_life_k)",
                  "update(dt, clock, cull)",
                  "burst(pos, n, dir, spread, speed, up, life, life_add, c0, c1, size, flags, drag, "
                  "grav, floor_y, shape, swirl, sway, ramp, cap, minor_in)",
                  "spark(pos, n, base, power, col, ramp, floor_y, cap, minor_in)",
                  "dump() const",
                  "evict()",
                  "evict_n(n)",
                  "clear()",
                  "count() const",
                  "set_src(src)",
                  "room(cap, share) const",
                  "src_count(src) const",
                  "minor_count() const",
                  "draw(ci, add, clock) const",
              }));
}

TEST_F(ParticleCoreTest, SpawnCountsUnderTheCurrentSourceAndMinorFlag) {
    // The source is no argument of spawn: a particle takes the one set_src last chose, so this
    // call must come first.
    call("set_src", 7);
    SpawnArgs a;
    a.flags = oskel::ParticleFlag::MINOR | oskel::ParticleFlag::ADD | 8; // bit 3 is ignored
    a.shape = 0x1203;
    spawn(a);
    EXPECT_EQ(int64_t(call("src_count", 7)), 1);
    EXPECT_EQ(int64_t(call("minor_count")), 1);
    EXPECT_TRUE(last().add && last().minor && !last().spark);
    EXPECT_EQ(last().shape, 3); // the low 8 bits
    EXPECT_EQ(last().source, 7);
}

TEST_F(ParticleCoreTest, RoomHonoursTheCapAndTheSourceShare) {
    struct Case {
        int32_t cap, share;
        int64_t want;
    };
    // Source 7 holds 10 of 50 particles.
    call("set_src", 7);
    spawn_n(10);
    call("set_src", 2);
    spawn_n(40);
    // Back to source 7, because room measures the share against the current source; the 40
    // particles of source 2 would use up every share below.
    call("set_src", 7);
    // The result is the smaller of cap - 50 and share - 10, but not below 0. {100, 12} gives
    // min(50, 2) = 2 and {55, 30} gives min(5, 20) = 5; {40, 30} is over the cap and {100, 5} over
    // the share. With INT32_MIN both subtractions would overflow in 32 bits, and the answer must
    // still be 0.
    for (const Case &c : {Case{100, 12, 2}, Case{55, 30, 5}, Case{40, 30, 0}, Case{100, 5, 0},
                          Case{INT32_MIN, INT32_MIN, 0}}) {
        EXPECT_EQ(int64_t(call("room", c.cap, c.share)), c.want) << c.cap << " " << c.share;
    }
    // Sources 0 and 255 take only from the cap; set_src clamps into 0..255.
    for (int64_t src : {int64_t(0), int64_t(300)}) {
        call("set_src", src);
        spawn_n(0);
        // The cap leaves 90 - 50 = 40; a share of 5, if it applied, would allow 5 at most.
        EXPECT_EQ(int64_t(call("room", 90, 5)), 40) << src;
    }
    EXPECT_EQ(int64_t(call("src_count", 300)), int64_t(call("src_count", 255)));
    EXPECT_EQ(int64_t(call("src_count", -4)), int64_t(call("src_count", 0)));
    EXPECT_EQ(int64_t(call("src_count", 2)), 40);
}

TEST_F(ParticleCoreTest, ClearEmptiesThePoolButKeepsTheSource) {
    call("set_src", 9);
    spawn_n(5, true);
    call("clear");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(int64_t(call("minor_count")), 0);
    EXPECT_EQ(int64_t(call("src_count", 9)), 0);
    // No new set_src after clear, so this particle counts under 9 only if the source was kept. A
    // count of 1 instead of 6 shows the old five left the tally.
    spawn_n(1);
    EXPECT_EQ(int64_t(call("src_count", 9)), 1);
}

TEST_F(ParticleCoreTest, DumpWritesEveryFieldThenTheRampColours) {
    SpawnArgs a;
    a.pos = Vector2(1.5f, -2);
    a.vel = Vector2(3, 4);
    a.life = 0.75f;
    a.max_life = 0.5f;
    a.size = 6;
    a.flags = oskel::ParticleFlag::ADD | oskel::ParticleFlag::SPARK;
    a.drag = 0.25f;
    a.grav = 9;
    a.floor_y = 120;
    a.shape = 2;
    a.swirl = 0.5f;
    a.sway = 1.25f;
    a.phase = 2;
    a.ramp =
        PackedColorArray({Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0.5f, 0.6f, 0.7f, 0.8f), Color(1, 0, 1, 1)});
    spawn(a);
    const PackedFloat32Array d = call("dump");
    ASSERT_EQ(d.size(), 38);
    // A record is 26 values plus four per ramp colour, here 26 + 3 * 4 = 38. The colours c0 and c1
    // start at 6 and 10, size is at 14 and the flags at 15 to 17, with minor in the middle. Index
    // 25 holds the number of ramp colours, which a reader needs to find the next record.
    const std::vector<float> want = {
        1.5f, -2,  3, 4,    0.75f, 0.5f, 1, 0.5f, 0.25f, 1,    0.2f, 0.1f, 0.4f, 1,    6,    1, 0, 1, 0.25f,
        9,    120, 2, 0.5f, 1.25f, 2,    3, 0.1f, 0.2f,  0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1, 0, 1, 1};
    for (int64_t i = 0; i < d.size(); i++) EXPECT_EQ(d[i], want[size_t(i)]) << "value " << i;

    // Records have variable length; a ramp of more than 8 colours is cut to 8.
    a.ramp = PackedColorArray();
    for (int i = 0; i < 10; i++) a.ramp.push_back(Color(float(i) / 10, 0, 0, 1));
    spawn(a);
    a.ramp = PackedColorArray();
    spawn(a);
    const PackedFloat32Array all = call("dump");
    // The second record stores 8 colours, 26 + 32 values, and the third none, so they start at 38
    // and 96. The red of the eighth stored colour, 7 / 10, shows that the cut drops the end of the
    // ramp.
    ASSERT_EQ(all.size(), 38 + 26 + 32 + 26);
    EXPECT_EQ(all[38 + 25], 8);
    EXPECT_EQ(all[38 + 26 + 7 * 4], 0.7f);
    EXPECT_EQ(all[38 + 26 + 32 + 25], 0);
    call("clear");
    EXPECT_EQ(PackedFloat32Array(call("dump")).size(), 0);
}

} // namespace
