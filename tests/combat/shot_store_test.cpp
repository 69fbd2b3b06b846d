// The shot store's slot lifecycle: slots handed out from 1, generations moved on by every release (and
// wrapped without overflow), last-in first-out reuse, releases that do not match ignored, dying records
// that release further shots while the store is mid-operation, and the closed store after shutdown.

#include "shot_test_kit.hpp"

#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace shottest;

namespace {

// A snapshot of what a release could disturb, compared before and after a call that should do
// nothing. It does not hold the record's fields or the order of the free list, so the tests call
// validate() beside it.
struct SlotState {
    uint8_t alive;
    int32_t generation;
    size_t free_count;
    int32_t live_count;
};

// Indexes the store's arrays directly, so p_slot must lie inside the store: a negative slot would
// turn into a huge index through the size_t cast. The values are copied, so a later release cannot
// change a snapshot already taken.
SlotState state_of(int32_t p_slot) {
    const ShotStore &store = shot_store();
    return {store.alive[size_t(p_slot)], store.generation[size_t(p_slot)], store.free_list.size(),
            store.live_count};
}

bool operator==(const SlotState &p_a, const SlotState &p_b) {
    return p_a.alive == p_b.alive && p_a.generation == p_b.generation && p_a.free_count == p_b.free_count &&
           p_a.live_count == p_b.live_count;
}

TEST(ShotStore, SlotsAreHandedOutFromOneAndReusedLastInFirstOut) {
    // The exact handles below hold only in a store that has handed out nothing yet: in a used one
    // the first ref could get any freed slot.
    in_fresh_process([] {
        kit::library();
        std::vector<Variant> refs;
        for (int i = 0; i < 5; ++i) refs.push_back(make_ref());
        EXPECT_EQ(handle_of(refs[0]), 1);
        EXPECT_EQ(native(refs[0]).bound_generation(), 1);
        EXPECT_EQ(shot_store().slot_count(), 6) << "slot 0 and the five shots";
        EXPECT_FALSE(shot_store().alive[0]);
        EXPECT_TRUE(shot_store().validate());

        // Slot 3: its generation moves on and its record is reset when the ref dies, not at reuse.
        kit::set(refs[2], "life", 9.0);
        // refs[2] is the third shot and so sits in slot 3. Life and sprite are moved off their
        // defaults first, so that finding 1.0 and "spark" afterwards proves a reset.
        kit::set(refs[2], "sprite", "bolt");
        refs[2] = Variant();
        EXPECT_EQ(shot_store().generation[3], 2);
        EXPECT_FALSE(shot_store().alive[3]);
        EXPECT_EQ(shot_store().records[3].life, 1.0);
        EXPECT_EQ(shot_store().records[3].sprite, String("spark"));
        EXPECT_TRUE(shot_store().validate());
        // Slot 3 is the one free slot here, so the new ref must take it. The generation went from
        // 1 to 2 at the release and is not raised again by the allocation.
        refs[2] = make_ref();
        EXPECT_EQ(handle_of(refs[2]), 3);
        EXPECT_EQ(native(refs[2]).bound_generation(), 2) << "allocation keeps the generation";

        // Slot 2 is freed before slot 5, so 5 is the newest free slot and comes back first, then
        // 2. The count ends at 5: refs 0, 2 and 3 plus the two new ones.
        refs[1] = Variant(); // slot 2
        refs[4] = Variant(); // slot 5
        const Variant first = make_ref();
        const Variant second = make_ref();
        EXPECT_EQ(handle_of(first), 5);
        EXPECT_EQ(handle_of(second), 2);
        EXPECT_EQ(shot_store().live_count, 5);
        EXPECT_TRUE(shot_store().validate());
    });
}

// One call that must be refused. The callable is given the slot's true owner, and a case that
// tests the owner ignores it and passes another pointer.
struct ReleaseCase {
    const char *name;
    std::function<void(ShotRef &)> release;
};

TEST(ShotStore, ReleasesThatDoNotMatchChangeNothing) {
    kit::library();
    const Variant ref = make_ref();
    const Variant other = make_ref();
    ShotRef &own = native(ref);
    // Copied before any release, because the cases and the checks after make_stale need the
    // original pair even once the store has moved the slot's generation on.
    const int32_t slot = own.slot(), generation = own.bound_generation();
    const ReleaseCase cases[] = {
        {"wrong owner", [&](ShotRef &) { shot_store().release(slot, generation, &native(other)); }},
        {"no owner", [&](ShotRef &) { shot_store().release(slot, generation, nullptr); }},
        {"wrong generation", [&](ShotRef &r) { shot_store().release(slot, generation + 1, &r); }},
        {"slot 0", [&](ShotRef &r) { shot_store().release(0, shot_store().generation[0], &r); }},
        {"negative slot", [&](ShotRef &r) { shot_store().release(-1, generation, &r); }},
        {"slot out of range", [&](ShotRef &r) { shot_store().release(shot_store().slot_count(), 1, &r); }},
        {"slot far out of range", [&](ShotRef &r) { shot_store().release(INT64_MAX, generation, &r); }},
    };
    // The cases share one live ref, so a release that wrongly succeeded would also spoil the rows
    // after it. The trace names the row that failed first.
    for (const ReleaseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const SlotState before = state_of(slot);
        c.release(own);
        EXPECT_TRUE(state_of(slot) == before);
        EXPECT_TRUE(shot_store().validate());
    }
    // A slot already released is not released twice.
    make_stale(ref);
    // The first repeat below carries the outdated generation. The second carries the one the slot
    // has now, for example 2 after a release at 1, so a matching generation and the former owner
    // must still not free a slot that is already free.
    const SlotState released = state_of(slot);
    shot_store().release(slot, generation, &own);
    shot_store().release(slot, generation + 1, &own);
    EXPECT_TRUE(state_of(slot) == released);
    EXPECT_TRUE(shot_store().validate());
}

TEST(ShotStore, GenerationsWrapWithoutOverflowAndSkipZero) {
    kit::library();
    // Each pair is the generation before and after one release. Adding 1 to INT32_MAX is undefined
    // for a signed integer in C++, so the step has to wrap explicitly to INT32_MIN. From -1 the
    // next value would be 0, which is skipped, giving 1.
    const struct { int32_t before, after; } cases[] = {{INT32_MAX, INT32_MIN}, {-1, 1}, {-2, -1}, {1, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        // The probe only finds out which slot is next: once it dies, its slot is the last one
        // freed, so the following make_ref gets it back. The ASSERT_EQ below stops the test if
        // that does not hold.
        Variant probe = make_ref();
        const int32_t slot = native(probe).slot();
        probe = Variant();
        // The slot waits on the free list: give it the generation under test, then reuse and free it.
        shot_store().generation[size_t(slot)] = c.before;
        Variant ref = make_ref();
        ASSERT_EQ(native(ref).slot(), slot);
        EXPECT_EQ(native(ref).bound_generation(), c.before);
        EXPECT_TRUE(shot_store().validate());
        ref = Variant();
        EXPECT_EQ(shot_store().generation[size_t(slot)], c.after);
        EXPECT_FALSE(shot_store().alive[size_t(slot)]);
        EXPECT_TRUE(shot_store().validate());
    }
}

TEST(ShotStore, ResetRecordWritesTheDefaultsAndIgnoresSlotsOutsideTheStore) {
    kit::library();
    const Variant ref = make_ref();
    const int32_t slot = native(ref).slot();
    kit::set(ref, "life", 0.25);
    kit::set(ref, "el", "holy");
    // Godot Dictionaries share their contents when copied, so the write to kept also lands in the
    // record's own hit. The reset must therefore give the record another Dictionary; clearing the
    // shared one would empty kept as well.
    Dictionary kept = kit::get(ref, "hit");
    kept[1] = 2;
    shot_store().reset_record(slot);
    const ShotRecord &record = shot_store().records[size_t(slot)];
    EXPECT_EQ(record.life, 1.0);
    EXPECT_EQ(record.el_code, SHOT_EL_OTHER);
    EXPECT_TRUE(record.hit.is_empty());
    EXPECT_EQ(kept.size(), 1) << "a Dictionary a script holds keeps its contents";
    EXPECT_TRUE(shot_store().alive[size_t(slot)]) << "the slot stays owned";
    // The slot just below the range, the first one past its end, and a value that would become -1
    // if it were narrowed to 32 bits before the range check.
    for (int64_t outside : {int64_t(-1), int64_t(shot_store().slot_count()), INT64_MAX})
        shot_store().reset_record(outside);
    EXPECT_TRUE(shot_store().validate());
}

TEST(ShotStore, ElementCodesMatchWholeNamesOnly) {
    kit::library();
    // Code 4 stands for every name that is not one of the four. The near misses cover case, a
    // trailing space, a longer word and a prefix, so neither a prefix comparison nor a trimmed one
    // would pass.
    const struct {
        const char *name;
        int32_t code;
    } cases[] = {{"fire", 0}, {"void", 1},  {"holy", 2},   {"storm", 3}, {"Fire", 4},
                 {"", 4},     {"fire ", 4}, {"stormy", 4}, {"hol", 4}};
    for (const auto &c : cases) EXPECT_EQ(element_code(String(c.name)), c.code) << c.name;
}

// A ref whose `target` holds the last reference to a second ref and whose `hit` has a third as a key.
struct Chain {
    Variant head;
    // The slots of the head, the aimed ref and the struck ref, in that order. The fourth, deeper
    // ref is not noted here and shows up only in the live count.
    int32_t slots[3] = {};
};

// On return the local Variants die, which leaves the records as the holders of the inner refs.
// Keeping another reference to one of them would stop it from being released with the head.
Chain make_chain() {
    Chain chain;
    chain.head = make_ref();
    Variant aimed = make_ref();
    Variant struck = make_ref();
    // The second ref holds a fourth in turn, so releases nest two deep.
    Variant deeper = make_ref();
    kit::set(aimed, "target", deeper);
    deeper = Variant();
    kit::set(chain.head, "target", aimed);
    // Filling the Dictionary read from the head is enough, with no write back, because it shares
    // its contents with the one in the record.
    Dictionary hit = kit::get(chain.head, "hit");
    hit[struck] = true;
    chain.slots[0] = native(chain.head).slot();
    chain.slots[1] = native(aimed).slot();
    chain.slots[2] = native(struck).slot();
    return chain;
}

TEST(ShotStore, DroppingAShotReleasesTheShotsItsRecordHeld) {
    kit::library();
    const int32_t live_before = shot_store().live_count;
    Chain chain = make_chain();
    EXPECT_EQ(shot_store().live_count, live_before + 4);
    // The head's release drops its target and its hit, whose refs then release their own slots
    // before the first release is done. All four must be gone when this line ends.
    chain.head = Variant();
    EXPECT_EQ(shot_store().live_count, live_before);
    for (int32_t slot : chain.slots) EXPECT_FALSE(shot_store().alive[size_t(slot)]) << slot;
    EXPECT_TRUE(shot_store().validate());

    // Writing over a `target` or a `hit` releases what they held, too.
    Chain again = make_chain();
    // The head itself stays alive, so one shot more than at the start remains once both fields are
    // overwritten.
    kit::set(again.head, "target", Variant());
    kit::set(again.head, "hit", Dictionary());
    EXPECT_EQ(shot_store().live_count, live_before + 1);
    EXPECT_TRUE(shot_store().validate());
}

TEST(ShotStore, ShutdownEmptiesTheStoreWhileChainsOfShotsAreAlive) {
    in_fresh_process([] {
        kit::library();
        Chain chain = make_chain();
        Variant stale = make_ref();
        make_stale(stale);
        // Closes the store while four refs are still bound and a fifth is already stale. Their
        // destructors run afterwards, against an empty store, and must leave it valid.
        shutdown_shot_store();
        EXPECT_TRUE(shot_store_closing);
        EXPECT_EQ(shot_store().slot_count(), 0) << "a closed store takes no slot 0";
        EXPECT_TRUE(shot_store().validate());
        chain.head = Variant();
        stale = Variant();
        EXPECT_TRUE(shot_store().validate());
    });
}

TEST(ShotStore, AfterShutdownRefsReadDefaultsWriteNowhereAndDieSilently) {
    in_fresh_process([] {
        kit::library();
        Variant ref = make_ref();
        kit::set(ref, "life", 0.5);
        kit::set(ref, "el", "void");
        Variant stale = make_ref();
        make_stale(stale);
        // Closes the store by stopping the whole library, where the test above calls the store's
        // own shutdown. The life and element written before must not be readable afterwards.
        kit::library().stop();
        ASSERT_TRUE(shot_store_closing);

        ShotRef &live = native(ref);
        EXPECT_EQ(live.get_life(), 1.0);
        EXPECT_EQ(live.get_sprite(), String("spark"));
        EXPECT_EQ(live.get_owner(), -1);
        EXPECT_TRUE(live.get_hit().is_empty());
        live.set_life(3.0);
        live.set_hit(Dictionary());
        native(stale).set_r(9.0);
        EXPECT_EQ(live.get_life(), 1.0);
        EXPECT_EQ(native(stale).get_r(), 4.0);
        // Slot 0 is the answer for "no slot" to both a reader and a writer. Resolving a slot for
        // writing must not open one again in the closed store.
        EXPECT_EQ(live.read_slot(shot_store()), 0);
        EXPECT_EQ(live.resolve_write_slot(shot_store()), 0);
        EXPECT_EQ(shot_store().slot_count(), 0);

        // A ref created after the shutdown gets no slot: it stays at slot 0 with generation 0,
        // reads defaults and drops its writes, as the older refs do.
        Ref<ShotRef> late = memnew(ShotRef);
        EXPECT_EQ(late->slot(), 0);
        EXPECT_EQ(late->bound_generation(), 0);
        late->set_pos(Vector2(1, 2));
        EXPECT_EQ(late->get_pos(), Vector2(0, 0));
        late.unref();

        ref = Variant();
        stale = Variant();
        EXPECT_EQ(shot_store().slot_count(), 0);
        EXPECT_TRUE(shot_store().validate());
    });
}

} // namespace
