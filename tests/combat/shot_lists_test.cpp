// The list methods around a shot step as scripts call them: wants_target before it, quiet_ends and compact
// after it, on one mixed list; compact releasing what it drops only after the list is rewritten; and the
// hostile-kind flag recomputed once per set_hostile_kinds.

#include "sim_shots_test_kit.hpp"

#include "combat/shot_store.hpp"
#include "combat/sim_shots.hpp"

using namespace godot;
using namespace oskel;
using namespace shottest;
using crowdtest::Room;

namespace {

std::vector<int32_t> ints_of(const Variant &p_packed) {
    return crowdtest::unpacked(PackedInt32Array(p_packed));
}

TEST_F(SimShotsTest, ListMethodsSeeOnlyWhatTheLatestStepStamped) {
    const Room room{{"........", "....#...", "........"}};
    const Variant live = enemy(Foe(Vector2(40, 60)));
    const Variant stale = make_ref();
    make_stale(stale);
    Array list = array({
        5,                                                                        // 0 not a shot
        stale,                                                                    // 1 stale
        shot(dict({{"owner", 1}, {"life", 0.0}, {"home", 1.0}})),                 // 2 another pass
        shot(dict({{"gun", true}, {"orbit_t", 0.01}, {"life", 0.01}})),           // 3 orbit ending
        shot(dict({{"gun", true}, {"lob", true}, {"life", 0.0}, {"home", 1.0}})), // 4 lob
        shot(dict({{"back", true}, {"pos", Vector2(105, 80)}, {"trail", -1.0}})), // 5 arriving back
        shot(dict({{"pos", Vector2(70, 64)},
                   {"vel", Vector2(600, 0)},
                   {"life", 0.01},
                   {"trail", -1.0}})),                                            // 6 walled
        shot(dict({{"pos", Vector2(30, 50)}, {"life", 0.01}, {"home", 1.0}})),    // 7 expiring
        shot(dict({{"gun", true}, {"seek_t", 0.01}, {"pos", Vector2(30, 50)}})),  // 8 seeking
        shot(dict({{"home", 1.0}, {"target", live}, {"pos", Vector2(30, 50)}})),  // 9 well aimed
        shot(dict({{"hostile", true}, {"home", 1.0}, {"pos", Vector2(30, 50)}})), // 10 hostile
        shot(dict(
            {{"gun", true}, {"home", 1.0}, {"target", make_ref()}, {"pos", Vector2(30, 50)}})), // 11 bad aim
    });
    Step st;
    st.pass = 0;
    st.heroes = 2;
    st.hc = Vector2(100, 80);
    st.room = room_with_query(room, Array());

    EXPECT_EQ(ints_of(kit::call(sim, "wants_target", list, st.dt, st.pass, st.heroes)),
              (std::vector<int32_t>{3, 1, 7, 0, 8, 0, 11, 0}));
    EXPECT_EQ(ints_of(kit::call(sim, "wants_target", list, st.dt, 1, 2)), (std::vector<int32_t>{2, 0}));

    const StepResult r = step(list, st);
    EXPECT_EQ(r.codes_of(6), std::vector<int32_t>{ShotEvent::ENDED_AT_WALL});
    EXPECT_EQ(ints_of(kit::call(sim, "quiet_ends", list)), std::vector<int32_t>{7})
        << "not the walled, returned, orbiting, lobbed or unstepped shots";

    std::vector<int32_t> removed_slots;
    for (const int i : {5, 6, 7}) removed_slots.push_back(native(list[i]).slot());
    const Variant kept_second = list[1], kept_last = list[11];
    kit::call(sim, "compact", list);
    ASSERT_EQ(list.size(), 9);
    EXPECT_EQ(int64_t(list[0]), 5);
    EXPECT_EQ(list[1], kept_second);
    EXPECT_EQ(list[8], kept_last);
    for (const int32_t slot : removed_slots) EXPECT_FALSE(shot_store().alive[size_t(slot)]) << "released";
    EXPECT_TRUE(valid());

    // The next step stamps again; compacting twice after one step removes nothing more.
    kit::call(sim, "compact", list);
    EXPECT_EQ(list.size(), 9);
}

// A script may still hand on objects it has freed, in the list, as a shot's target or among the enemies:
// each counts as nil in its place.
TEST_F(SimShotsTest, FreedObjectsCountAsNil) {
    const auto run = [&](const Variant &p_gone) {
        Array list = array({p_gone, shot(dict({{"home", 1.0}, {"target", p_gone}, {"pos", Vector2(30, 50)}})),
                            shot(dict({{"gun", true}, {"orbit_t", 0.01}, {"life", 0.01}}))});
        Step st;
        st.pass = 0;
        st.heroes = 2;
        st.enemies = array({p_gone});
        std::vector<int32_t> seen = ints_of(kit::call(sim, "wants_target", list, st.dt, st.pass, st.heroes));
        for (const int32_t code : step(list, st).codes()) seen.push_back(code);
        kit::call(sim, "compact", list);
        seen.push_back(int32_t(list.size()));
        return seen;
    };
    EXPECT_EQ(run(kit::freed_object()), run(Variant()));
    EXPECT_TRUE(valid());
}

TEST_F(SimShotsTest, CompactReleasesAShotHeldOnlyByARemovedShotsTarget) {
    Variant held = make_ref();
    const int32_t held_slot = native(held).slot();
    Variant holder = shot(dict({{"life", 0.0}, {"target", held}}));
    const int32_t holder_slot = native(holder).slot();
    Array list = array({holder, shot()});
    held = Variant();
    holder = Variant();

    step(list);
    kit::call(sim, "compact", list);
    EXPECT_EQ(list.size(), 1);
    EXPECT_FALSE(shot_store().alive[size_t(holder_slot)]);
    EXPECT_FALSE(shot_store().alive[size_t(held_slot)]);
    EXPECT_TRUE(native(list[0]).read_slot(shot_store()) != 0);
    EXPECT_TRUE(valid());
}

TEST_F(SimShotsTest, HostileKindsAreRecomputedOncePerChange) {
    const Variant bolt = shot(dict({{"hostile", true}, {"sprite", "bolt"}, {"trail", -1.0}}));
    const Array list = array({bolt});
    const PackedStringArray kinds({"bolt"});
    EXPECT_TRUE(step(list).events.empty());
    EXPECT_EQ(record(bolt).kinds_seen, 0);

    for (int32_t version = 1; version <= 2; ++version) {
        kit::call(sim, "set_hostile_kinds", kinds); // the same list twice
        EXPECT_EQ(native_sim().get_kinds_version(), version);
        EXPECT_EQ(step(list).codes(), std::vector<int32_t>{ShotEvent::HOSTILE_TRAIL});
        EXPECT_EQ(record(bolt).kinds_seen, version);
    }
    // Between changes the flag is not looked at again: a flag cleared behind its back stays cleared.
    shot_store().records[size_t(native(bolt).read_slot(shot_store()))].hostile_kind = 0;
    EXPECT_TRUE(step(list).events.empty());
    // A new sprite asks again.
    kit::set(bolt, "sprite", String("bolt"));
    EXPECT_EQ(step(list).codes(), std::vector<int32_t>{ShotEvent::HOSTILE_TRAIL});
}

} // namespace
