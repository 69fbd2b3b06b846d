// swarm_step_store by method name, as the scripts call it: the scripts' list compacted and sorted in place,
// the members' clocks and statuses with their events, and their movement, which must agree bit for bit with
// swarm_step over the same members in packed arrays.

#include "behaviour_test_kit.hpp"

#include "behaviour/pass_events.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Steps swarm members held in the enemy store and checks the list, the clocks, the events and the
// movement after each step. step_store makes the call with the fixture's settings, so a test
// changes those fields first and then steps. The step drops dead and foreign entries from the
// list, makes one sorting pass by y and then advances the members, and the list it returns is the
// caller's own. The last test runs the packed swarm_step beside it as the reference and repeats
// the sorting pass on the arrays, because the indices in the results refer to the sorted order.
constexpr float DT = 1.0f / 60.0f;

// `events` is flat and holds pairs of a code and a member's index; `dots` has one amount for each
// damage tick among them. `list` shares its storage with the Array passed in.
struct StoreStep {
    Array list;
    std::vector<int32_t> passed, contacts, events;
    std::vector<float> dots;
    int64_t visible = 0;
};

class SwarmStore : public StoreFixture {
protected:
    // Arguments of the next step. The defaults put the whole 400 x 300 area in both rectangles and
    // leave out spots and room; a test overrides what it needs before calling step_store.
    PackedVector2Array spots;
    Rect2 view = Rect2(0, 0, 400, 300), vr = Rect2(0, 0, 400, 300);
    Vector2 half = Vector2(100, 100);
    int64_t lod = 0, depth = 0;
    float dt = DT;
    bool alive = true;
    Variant room_arg;

    // The results are read by position, and the seventh is expected to be the float 0 in all these
    // tests. The work arrays, the store and the event list are validated after each step, so a
    // broken invariant shows at the step that caused it.
    StoreStep step_store(const Array &p_list, bool p_has_shatter = false) {
        const Array r = call("swarm_step_store", p_list, spots, view, vr, half, lod, dt, depth, alive, 10.0f,
                             room_arg, p_has_shatter);
        EXPECT_TRUE(sim()->swarm_work.validate());
        EXPECT_TRUE(store().validate());
        EXPECT_TRUE(pass_events().validate());
        EXPECT_EQ(r.size(), 7);
        EXPECT_EQ(r[6].get_type(), Variant::FLOAT);
        EXPECT_EQ(double(r[6]), 0.0);
        StoreStep out{r[0],
                      crowdtest::unpacked(PackedInt32Array(r[1])),
                      crowdtest::unpacked(PackedInt32Array(r[2])),
                      crowdtest::unpacked(PackedInt32Array(r[4])),
                      {},
                      int64_t(r[3])};
        const PackedFloat32Array dots = r[5];
        for (int64_t i = 0; i < dots.size(); ++i) out.dots.push_back(dots[i]);
        return out;
    }

    // The extra columns are set after the spawn and can therefore replace the default speed.
    int32_t member(const Vector2 &p_at, std::initializer_list<Column> p_more = {}) {
        const int32_t index = spawn({{"swarm", 1}, {"pos", p_at}, {"speed", 40.0}});
        for (const Column &c : p_more) set(slot(index), c.first, c.second);
        return index;
    }
    EnemyStore &st() { return store(); }
    size_t s_of(int32_t p_index) const { return size_t(slot(p_index)); }
};

TEST_F(SwarmStore, TheScriptsListIsCompactedAndBubbledInPlace) {
    for (int i = 0; i < 5; ++i) member(Vector2(20 + 10 * i, 50 + 10 * i));
    const int32_t dead_slot = slot(2);
    st().flags[size_t(dead_slot)] |= EnemyFlags::DEAD;
    // A duplicate, so that the step shortens this list while `enemies` keeps its five entries and
    // its indices stay usable below.
    Array list = enemies.duplicate();
    list.insert(1, Variant()); // null and a plain value are dropped too
    list.push_back(7);
    const StoreStep got = step_store(list);
    EXPECT_TRUE(UtilityFunctions::is_same(got.list, list)); // the same Array, not a copy
    ASSERT_EQ(list.size(), 4);
    // The remaining members already stand in order of y, so compacting has to keep their order.
    const int32_t kept[4] = {0, 1, 3, 4};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(as_enemy_ref(list[k])->slot(), slot(kept[k])) << k;

    // Sorted in reverse by y: one pass carries only the lowest member (largest y) to the end.
    Array reverse;
    // Gives the order 4, 3, 1, 0 with y 90, 80, 60, 50. A single pass swaps 4 past the three
    // others and leaves those unsorted, hence 3, 1, 0, 4; a full sort would give 0, 1, 3, 4.
    for (int k = 4; k >= 0; --k) {
        if (k != 2) reverse.push_back(enemies[k]);
    }
    step_store(reverse);
    const int32_t expect[4] = {3, 1, 0, 4};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(as_enemy_ref(reverse[k])->slot(), slot(expect[k])) << k;
}

TEST_F(SwarmStore, TheLastHoldOnADroppedMemberReleasesItCleanly) {
    member(Vector2(50, 50));
    const int32_t doomed = member(Vector2(60, 50));
    member(Vector2(70, 50));
    // Read before the removal below, after which the same index in `enemies` would name the next
    // member.
    const int32_t s = slot(doomed);
    st().flags[size_t(s)] |= EnemyFlags::DEAD;
    Array list = enemies.duplicate();
    enemies.remove_at(doomed); // the list now holds the only reference
    const StoreStep got = step_store(list);
    EXPECT_EQ(got.list.size(), 2);
    // Dropping the entry released the last reference in the middle of the step, and the slot must
    // be free afterwards.
    EXPECT_FALSE(st().is_live(s));
    EXPECT_EQ(got.visible, 2);
}

TEST_F(SwarmStore, StatusesTickAsInTheEnemyPassesWithTheirEvents) {
    depth = 2;
    const int32_t m = member(Vector2(100, 100), {{"burn", 3.0}, {"poison", 3.0}});
    // A reference generator started from the same state as the simulation's, so it predicts the
    // draws one by one.
    RefRng ref;
    set_rng(ref.state);
    int ticks = 0;
    int burn_puffs = 0;
    // 120 frames of 1/60 are 2 seconds, which takes burn from 3 down to 1, so both statuses last
    // through the whole run.
    for (int frame = 0; frame < 120; ++frame) {
        const StoreStep got = step_store(enemies);
        // One draw per burning frame, in the passes' order: the puff appears exactly when it wins.
        const bool puff = ref.chance(18.0f, DT);
        int codes8 = 0;
        bool saw_puff = false;
        // Events come in pairs, hence the step of two. The second value is the member's index,
        // which is 0 for the only member.
        for (size_t k = 0; k < got.events.size(); k += 2) {
            EXPECT_EQ(got.events[k + 1], 0);
            codes8 += got.events[k] == PassCode::DOT_TICK;
            saw_puff |= got.events[k] == PassCode::BURN_PUFF;
        }
        EXPECT_EQ(saw_puff, puff) << frame;
        burn_puffs += puff;
        // An assert, since the amounts can be matched to ticks only when there are as many of
        // them.
        ASSERT_EQ(size_t(codes8), got.dots.size());
        for (float d : got.dots) EXPECT_FLOAT_EQ(d, 11.0f);
        ticks += codes8;
    }
    // Equal states at the end show that the step drew exactly as often as the reference; one extra
    // draw would shift all random numbers after it.
    EXPECT_EQ(rng(), ref.state);
    // Burn and poison run together but share one tick each half second, so the count is 4 and not
    // 8.
    EXPECT_EQ(ticks, 4); // at 0 s, 0.5 s, 1 s and 1.5 s
    EXPECT_GT(burn_puffs, 0);
    EXPECT_NEAR(st().burn[s_of(m)], 1.0f, 1e-4f);
}

TEST_F(SwarmStore, SpawningFrozenAndStillMembers) {
    // While `spawn` runs, the clock and the spawn, flash, squash and stun timers move on, but
    // burn, position and velocity have to stay as they are.
    const int32_t rising = member(Vector2(100, 100), {{"spawn", 0.5},
                                                      {"burn", 2.0},
                                                      {"stun", 0.3},
                                                      {"flash", 0.2},
                                                      {"squash", 0.1},
                                                      {"vel", Vector2(30, 0)}});
    const Vector2 vel(40, 0), kb(60, 0);
    const int32_t frozen =
        member(Vector2(200, 100),
               {{"freeze", 1.0}, {"vel", vel}, {"kb", kb}, {"aim", Vector2(300, 100)}, {"face", -1.0}});
    // Its aim is its own position, so it gains no horizontal speed.
    const int32_t idle = member(Vector2(150, 150), {{"aim", Vector2(150, 150)}, {"face", -1.0}});
    const StoreStep got = step_store(enemies);
    EXPECT_EQ(got.visible, 3);
    const size_t r = s_of(rising);
    EXPECT_EQ(st().t[r], DT);
    EXPECT_EQ(st().spawn[r], 0.5f - DT);
    EXPECT_EQ(st().flash[r], 0.2f - DT);
    EXPECT_EQ(st().squash[r], 0.1f - DT);
    EXPECT_EQ(st().stun[r], 0.3f - DT);
    EXPECT_EQ(st().burn[r], 2.0f); // its statuses wait
    EXPECT_EQ(st().pos[r], Vector2(100, 100));
    EXPECT_EQ(st().vel[r], Vector2(30, 0));
    EXPECT_TRUE(got.events.empty());

    const size_t f = s_of(frozen);
    // Frozen, the member steers towards zero velocity: 6 x DT is 0.1, so 40 becomes 36. The
    // position then moves by the full knockback plus the new velocity, (60 + 36) / 60 = 1.6.
    const Vector2 v = vel + (Vector2() - vel) * std::min(6 * DT, 1.0f);
    EXPECT_EQ(st().vel[f], v);
    EXPECT_EQ(st().pos[f], Vector2(200, 100) + (kb + v) * DT);
    // The aim lies to the right, so a member that was still steering would have turned to face it.
    EXPECT_EQ(st().face[f], -1.0f); // a zero speed factor sets no facing

    EXPECT_EQ(st().face[s_of(idle)], -1.0f); // no horizontal speed: `face` is left
    // A second step with the shatter flag set still sees all three members.
    EXPECT_EQ(step_store(enemies, true).visible, 3);
}

TEST_F(SwarmStore, MovesExactlyAsThePackedStepOnTheSameMembers) {
    const crowdtest::Room walls = {{
        "####################",
        "#..................#",
        "#......#...........#",
        "#......#.....++....#",
        "#..................#",
        "#..................#",
        "####################",
    }};
    room_arg = room(walls);
    spots.push_back(Vector2(120, 80));
    spots.push_back(Vector2(250, 120));
    half = Vector2(60, 50);
    // Members start between x 40 and 240, while `view` ends at 190 and `vr` at 220, so they can
    // lie inside or outside either rectangle.
    vr = Rect2(20, 40, 200, 120);
    view = Rect2(40, 40, 150, 80);
    // A fixed seed repeats the run. The order in which function arguments draw from it is up to
    // the compiler, which does no harm, as the packed arrays are copied from the store afterwards.
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const int n = 90;
    for (int i = 0; i < n; ++i) {
        const float mode = u(gen);
        // About a fifth of the members get swarm 2, a tenth 3 and the rest 1.
        const int64_t swarm = mode < 0.2f ? 2 : mode < 0.3f ? 3 : 1;
        const Vector2 aim = swarm == 1 ? Vector2(u(gen) - 0.5f, u(gen) - 0.5f) * 30
                                       : Vector2(u(gen) - 0.5f, u(gen) - 0.5f) * 12;
        member(Vector2(40 + 200 * u(gen), 56 + 70 * u(gen)),
               {{"aim", aim},
                {"fly", u(gen) < 0.15f},
                {"seed", 10.0 * u(gen)},
                {"r", 4.0 + 5.0 * u(gen)},
                {"kb", u(gen) < 0.3f ? Vector2(u(gen) - 0.5f, u(gen) - 0.5f) * 150 : Vector2()},
                {"speed", 30.0 + 30.0 * u(gen)}});
        set(slot(i), "swarm", swarm);
    }
    // The same members as parallel arrays: one index means one member in all of them, and `slots`
    // remembers which store slot it came from.
    struct Packed {
        PackedVector2Array pos, vel, kb, aim;
        PackedFloat32Array speed, charge, seed, rad, tscale;
        PackedInt32Array fl;
        std::vector<int32_t> slots;
    } p;
    for (int64_t i = 0; i < enemies.size(); ++i) {
        const size_t s = s_of(int32_t(i));
        p.pos.push_back(st().pos[s]);
        p.vel.push_back(st().vel[s]);
        p.kb.push_back(st().kb[s]);
        p.aim.push_back(st().aim[s]);
        p.speed.push_back(st().speed[s]);
        p.charge.push_back(st().charge[s]);
        p.seed.push_back(st().seed[s]);
        p.rad.push_back(st().r[s]);
        p.tscale.push_back(1.0f);
        // Bit 1 stands for flying, 2 for swarm 2 and 8 for swarm 3, so a flying member of swarm 3
        // gets 9.
        p.fl.push_back(((st().flags[s] & EnemyFlags::FLY) ? 1 : 0) | (st().swarm[s] == 2 ? 2 : 0) |
                       (st().swarm[s] == 3 ? 8 : 0));
        p.slots.push_back(int32_t(s));
    }
    // The store step's bubble pass, done on the packed arrays, keeps their indices the list's.
    const auto bubble = [&p] {
        for (int64_t j = 0; j + 1 < p.pos.size(); ++j) {
            // Only a strictly larger y swaps, so members level with each other keep their order,
            // as the list's pass has to do too.
            if (!(p.pos[j].y > p.pos[j + 1].y)) continue;
            const auto swap_at = [j](auto &r_array) {
                const auto held = r_array[j];
                r_array.set(j, r_array[j + 1]);
                r_array.set(j + 1, held);
            };
            // Everything that differs between members has to move along; `tscale` is 1 throughout
            // and can stay.
            swap_at(p.pos), swap_at(p.vel), swap_at(p.kb), swap_at(p.aim), swap_at(p.speed);
            swap_at(p.charge), swap_at(p.seed), swap_at(p.rad), swap_at(p.fl);
            std::swap(p.slots[size_t(j)], p.slots[size_t(j + 1)]);
        }
    };
    size_t contacts = 0, passed = 0;
    for (int call_no = 0; call_no < 120; ++call_no) {
        SCOPED_TRACE(call_no);
        // Cycles through 0, 1 and 2, so the two versions are compared at each of these levels in
        // turn.
        lod = call_no % 3;
        // Sorted before the packed step, because the store step also sorts its list before it
        // moves the members.
        bubble();
        const Array packed = call("swarm_step", p.pos, p.vel, p.kb, p.aim, p.speed, p.charge, p.seed, p.rad,
                                  p.tscale, p.fl, spots, view, vr, half, lod, dt, alive, 10.0f, room_arg);
        // The results feed the next call, so both versions carry their own state through all 120
        // steps and a difference in one would carry on into the next.
        p.pos = packed[0];
        p.vel = packed[1];
        p.kb = packed[2];
        p.charge = packed[3];
        const StoreStep got = step_store(enemies);
        for (int64_t i = 0; i < enemies.size(); ++i) {
            const size_t s = s_of(int32_t(i));
            // The slot comes first: if the orders differed, the values below would belong to
            // different members.
            ASSERT_EQ(int32_t(s), p.slots[size_t(i)]) << i;
            ASSERT_EQ(st().pos[s], p.pos[i]) << i;
            ASSERT_EQ(st().vel[s], p.vel[i]) << i;
            ASSERT_EQ(st().kb[s], p.kb[i]) << i;
            ASSERT_EQ(st().charge[s], p.charge[i]) << i;
        }
        EXPECT_EQ(got.passed, crowdtest::unpacked(PackedInt32Array(packed[5])));
        EXPECT_EQ(got.contacts, crowdtest::unpacked(PackedInt32Array(packed[6])));
        EXPECT_EQ(got.visible, int64_t(packed[7]));
        contacts += got.contacts.size();
        passed += got.passed.size();
    }
    // Guards against an empty comparison: spots were passed and contacts made at least once in the
    // run.
    EXPECT_GT(passed, 0u);
    EXPECT_GT(contacts, 0u);
    EXPECT_GT(contacts, 0u);
}

} // namespace
