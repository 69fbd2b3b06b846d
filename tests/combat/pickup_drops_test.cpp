// SimPickups.drop_step and compact: fresh pickups fall, bounce, slide, come to rest and stay inside the
// room; collected ones leave the scripts' list in place, and the refs they held die only after the list
// has been rewritten.

#include "pickup_test_kit.hpp"

#include "../enemies/crowd_test_kit.hpp"

#include "combat/pickup_store.hpp"

#include "kit/call.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace pickuptest;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Calls go through the bound method names, as a script's would, and the store is validated after
// each one, so a step that breaks its bookkeeping fails on the spot.
class PickupDropTest : public PickupTest {
protected:
    // Leaving out p_room passes null, which means no room and so no clamping.
    void drop(const Array &p_list, double p_dt, const Variant &p_room = Variant()) {
        kit::call(sim, "drop_step", p_list, p_dt, p_room);
        EXPECT_TRUE(pickup_store().validate());
    }
    void compact(const Array &p_list) {
        kit::call(sim, "compact", p_list);
        EXPECT_TRUE(pickup_store().validate());
    }
};

// The speed changes first and the height then follows the new speed: from z 10 and vz 20, a step
// of 0.1 takes 34 off the speed, giving -14 and a height of 10 - 1.4 = 8.6.
TEST_F(PickupDropTest, FallsBouncesAndComesToRest) {
    struct Case {
        const char *what;
        double z, vz, dt;
        double z_after, vz_after;
    };
    // In the first row the speed reaches -134, the height would go below 0 and is set to 0, and
    // the pickup leaves the floor at 134 * 0.35 = 46.9. The second row lands at 6 + 34 = 40, the
    // edge that still counts as resting, so its speed becomes 0 instead of 14.
    const Case cases[] = {
        {"lands and bounces", 0.5, -100.0, 0.1, 0.0, 46.9},
        {"lands at exactly 40 and rests", 1.0, -6.0, 0.1, 0.0, 0.0},
        {"lands slowly and rests", 0.1, 0.0, 0.1, 0.0, 0.0},
        {"still in the air", 10.0, 20.0, 0.1, 10.0 + (20.0 - 34.0) * 0.1, 20.0 - 34.0},
        {"thrown up from the floor", 0.0, 50.0, 0.05, (50.0 - 17.0) * 0.05, 50.0 - 17.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Variant p = pickup(dict({{"z", c.z}, {"vz", c.vz}}));
        drop(array({p}), c.dt);
        EXPECT_NEAR(double(field(p, "z")), c.z_after, 1e-12);
        EXPECT_NEAR(double(field(p, "vz")), c.vz_after, 1e-12);
    }
    // NaN is unequal to 0 but also fails every greater or less comparison, so the way the rest
    // check is written decides this case. With z at 0 the pickup must still slide by 10 * 0.1 = 1.
    const Variant nan_speed = pickup(dict({{"vz", NaN}, {"vel", Vector2(10, 0)}}));
    drop(array({nan_speed}), 0.1);
    EXPECT_EQ(Vector2(field(nan_speed, "pos")), Vector2(1, 0)) << "a NaN speed counts as moving";
}

// The slide uses the velocity from before damping: (20, -10) * 0.1 moves the pickup by (2, -1),
// and only then is the velocity scaled by 0.7 to (14, -7).
TEST_F(PickupDropTest, SlidesOnlyWhileAirborneAndTheFloorDampsItsVelocity) {
    const Variant flying = pickup(dict({{"z", 5.0}, {"vel", Vector2(20, -10)}, {"pos", Vector2(100, 100)}}));
    const Variant resting = pickup(dict({{"vel", Vector2(20, -10)}, {"pos", Vector2(100, 100)}}));
    drop(array({flying, resting}), 0.1);
    EXPECT_EQ(Vector2(field(flying, "pos")), Vector2(102, 99));
    EXPECT_TRUE(crowdtest::near(Vector2(field(flying, "vel")), Vector2(14, -7)));
    EXPECT_EQ(Vector2(field(resting, "pos")), Vector2(100, 100)) << "a resting pickup keeps its place";
    EXPECT_EQ(Vector2(field(resting, "vel")), Vector2(20, -10));

    // The factor 0.7 at dt 0.1 fits 1 - 3 * dt, which reaches 0 at dt = 1/3. Longer steps must
    // stop at 0, because a negative factor would turn the pickup around.
    for (double dt : {1.0 / 3.0, 0.5, 2.0}) {
        const Variant p = pickup(dict({{"z", 50.0}, {"vel", Vector2(20, -10)}}));
        drop(array({p}), dt);
        EXPECT_EQ(Vector2(field(p, "vel")), Vector2()) << dt;
    }
}

// None of these states is 0, the one that drop_step moves. Entries that are no live pickup are
// skipped without ending the loop, and slot 0, which the stale ref reads, must still hold its
// defaults.
TEST_F(PickupDropTest, LeavesLiftingFlyingAndGonePickupsAndStaleRefsAlone) {
    const Variant stale = stale_pickup();
    std::vector<Variant> moving;
    for (int32_t state : {1, 2, 3, 7}) {
        moving.push_back(pickup(dict({{"state", state}, {"z", 4.0}, {"vz", -30.0}, {"vel", Vector2(5, 5)}})));
    }
    // A script may still list an object it has freed.
    Array list = array({stale, 17, Variant(), kit::freed_object()});
    for (const Variant &p : moving) list.push_back(p);
    drop(list, 0.1);
    for (const Variant &p : moving) {
        EXPECT_EQ(double(field(p, "z")), 4.0);
        EXPECT_EQ(double(field(p, "vz")), -30.0);
        EXPECT_EQ(Vector2(field(p, "pos")), Vector2());
        EXPECT_EQ(Vector2(field(p, "vel")), Vector2(5, 5));
    }
    expect_defaults(stale);
}

// The expected place is what CrowdCore's own resolve gives for the moved point with radius 3, so
// drop_step has to move first and resolve afterwards.
TEST_F(PickupDropTest, TheRoomClampsAndPushesOutOfWallsOnlyWhenItIsACrowdCore) {
    const crowdtest::Room room{{
        "......",
        "..#...",
        "......",
    }};
    const Variant crowd = kit::make("CrowdCore");
    kit::call(crowd, "set_room", room.cells(), room.cols(), room.row_count(), room.x1(), room.y1());
    const Vector2 wall = crowdtest::cell_centre(2, 1);
    struct Case {
        const char *what;
        Vector2 start, vel;
    };
    const Case cases[] = {
        {"into the wall cell", wall - Vector2(2, 0), Vector2(10, 0)},
        {"past the left limit", Vector2(20, 60), Vector2(-100, 0)},
        {"past the bottom limit", Vector2(60, room.y1() - 2), Vector2(0, 100)},
    };
    const Variant plain = kit::make("SimPickups"); // an object that is no room
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The unclamped result is compared exactly further down, so the step is a float here, like
        // the components of a Vector2 in a default build.
        const Vector2 moved = c.start + c.vel * 0.1f;
        const Vector2 resolved = kit::call(crowd, "resolve", moved, 3.0, false);
        // Without this check a change to the room layout could leave a case that touches nothing
        // and passes with or without clamping.
        ASSERT_NE(resolved, moved) << "the case must reach a limit or a wall";
        const Variant in_room = pickup(dict({{"z", 5.0}, {"pos", c.start}, {"vel", c.vel}}));
        drop(array({in_room}), 0.1, crowd);
        EXPECT_TRUE(crowdtest::near(Vector2(field(in_room, "pos")), resolved));
        for (const Variant &not_a_room : {Variant(), plain}) {
            const Variant free = pickup(dict({{"z", 5.0}, {"pos", c.start}, {"vel", c.vel}}));
            drop(array({free}), 0.1, not_a_room);
            EXPECT_EQ(Vector2(field(free, "pos")), moved);
        }
    }
}

// Pickups in the given states; state -1 stands for the plain value 42.
Array list_of(std::initializer_list<int32_t> p_states) {
    // The returned list holds the only reference to each pickup, so taking an element out is
    // enough to release its slot.
    Array list;
    for (int32_t state : p_states) list.push_back(state < 0 ? Variant(42) : pickup(dict({{"state", state}})));
    return list;
}

// From 3, 0, 42, 3, 2 the two pickups in state 3 go and the rest close up in their old order. The
// plain 42 stays, since only refs to gone pickups are removed.
TEST_F(PickupDropTest, CompactRemovesGonePickupsInPlaceAndReleasesTheirSlots) {
    Array list = list_of({3, 0, -1, 3, 2});
    Array before = list.duplicate();
    const size_t first_gone = slot_of(before[0]), second_gone = slot_of(before[3]);
    const Array alias = list; // the scripts' own Array, changed in place
    // The duplicate holds references of its own, which would keep both gone pickups alive past
    // compact.
    before.clear();

    compact(list);
    ASSERT_EQ(alias.size(), 3);
    EXPECT_EQ(int64_t(field(alias[0], "state")), 0);
    EXPECT_EQ(int64_t(alias[1]), 42);
    EXPECT_EQ(int64_t(field(alias[2], "state")), 2);
    EXPECT_EQ(pickup_store().alive[first_gone], 0);
    EXPECT_EQ(pickup_store().alive[second_gone], 0);

    // With nothing in state 3 the list must come back with the same size and the same first ref.
    const Array kept = list_of({0, 1, 2, -1});
    const Variant first = kept[0];
    compact(kept);
    EXPECT_EQ(kept.size(), 4);
    EXPECT_EQ(kept[0], first);

    const Variant stale = stale_pickup();
    const Array with_stale = array({stale, kit::freed_object()});
    compact(with_stale);
    EXPECT_EQ(with_stale.size(), 2)
        << "a stale ref reads slot 0, which is not gone; a freed object is no ref";
}

TEST_F(PickupDropTest, CompactDropsTheRefsOnlyAfterTheListIsRewritten) {
    // The gone pickup's item holds the last reference to another pickup that sits later in no list: both
    // die when compact lets go of the removed element, after the list already has its new size.
    Array list = list_of({0, 3, 0});
    Dictionary item;
    item["inner"] = pickup(dict({{"state", 3}}));
    // The slot numbers are read now because both pickups are dead by the time the store is
    // checked.
    const size_t inner = slot_of(item["inner"]), outer = slot_of(list[1]);
    kit::set(list[1], "item", item);
    // Dropping the local handle leaves the outer pickup's slot as the sole owner of the
    // Dictionary, and with it of the inner ref.
    item = Dictionary();
    compact(list);
    EXPECT_EQ(list.size(), 2);
    EXPECT_EQ(pickup_store().alive[outer], 0);
    EXPECT_EQ(pickup_store().alive[inner], 0);
}

} // namespace
