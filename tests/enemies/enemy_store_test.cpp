// The enemy store's slot lifecycle: allocation, release and reuse order, generations, the reserved slots,
// and shutdown, mostly through SimEnemies' handle methods as a script calls them.

#include "enemy_test_kit.hpp"

#include "behaviour/looks_registry.hpp"
#include "behaviour/once_clip_table.hpp"
#include "core/engine_names.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

using namespace godot;
using namespace oskel;
using enemytest::in_fresh_process;

namespace {

// The value must differ from every handle and answer used in the table. -1 would not do, because
// one step passes it to free_handle as a real argument.
constexpr int64_t NONE = -1000; // "no argument" / "no check" in the tables below

// One script call and what it answers; when gen_slot is set, that slot's generation is checked afterwards.
struct LifecycleStep {
    const char *method;
    int64_t h;
    int64_t answer;
    // Slot 0 is itself checked by a step, so 0 could not mean "no slot". Rows that leave out the
    // last two fields get no generation check.
    int64_t gen_slot = NONE;
    uint32_t generation = 0;
};

// The steps are one running script, not separate cases: each answer depends on the rows before it,
// so adding or moving a row shifts later handles, counts and generations. The literal slot numbers
// hold only if nothing has allocated before, hence the process of its own.
TEST(EnemyStore, SlotLifecycleAsScriptsSeeIt) {
    in_fresh_process([] {
        kit::library();
        Variant se = kit::make("SimEnemies");
        // valid_handle gets this value while slot 2 is live, so a cut to 32 bits would answer 1
        // and fail the step.
        const int64_t far = (int64_t(1) << 32) + 2; // would be slot 2 if cut to 32 bits
        // Reuse traced: 2 and then 4 are released, so 4 comes back first, then 2, and with no free
        // slot left the next allocation adds 5. Slot 2's generation goes 1 when new, 2 on release,
        // 3 on reuse; slot 5 is new and starts at 1.
        const std::vector<LifecycleStep> steps = {
            // A new SimEnemies has made the two reserved slots and nothing else.
            {"capacity", NONE, 2},
            {"live_count", NONE, 0},
            {"valid_handle", 0, 0},
            {"valid_handle", 1, 0},
            // New slots start at generation 1 and grow the store one slot at a time.
            {"alloc_handle", NONE, 2, 2, 1},
            {"capacity", NONE, 3},
            {"alloc_handle", NONE, 3, 3, 1},
            {"alloc_handle", NONE, 4, 4, 1},
            {"live_count", NONE, 3},
            {"valid_handle", 2, 1},
            {"valid_handle", far, 0},
            // Release changes the generation; releasing again, or a reserved or outside slot, does nothing.
            {"free_handle", 2, NONE, 2, 2},
            {"valid_handle", 2, 0},
            {"free_handle", 2, NONE, 2, 2},
            {"free_handle", 0, NONE, 0, 0},
            {"free_handle", 1, NONE, 1, 0},
            {"free_handle", -1, NONE},
            {"free_handle", 99, NONE},
            {"free_handle", far, NONE},
            {"live_count", NONE, 2},
            {"free_handle", 4, NONE, 4, 2},
            {"live_count", NONE, 1},
            // Reuse is last-in first-out, and reuse changes the generation again.
            {"alloc_handle", NONE, 4, 4, 3},
            {"alloc_handle", NONE, 2, 2, 3},
            {"alloc_handle", NONE, 5, 5, 1},
            {"capacity", NONE, 6},
            {"live_count", NONE, 4},
            {"free_handle", 3, NONE},
            {"free_handle", 5, NONE},
            {"free_handle", 2, NONE},
            {"free_handle", 4, NONE},
            {"live_count", NONE, 0},
            {"free_handle", 4, NONE},
            {"live_count", NONE, 0},
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            const LifecycleStep &step = steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i << ": " << step.method << "(" << step.h << ")");
            const Variant answer =
                step.h == NONE ? kit::call(se, step.method) : kit::call(se, step.method, step.h);
            if (step.answer != NONE) {
                EXPECT_EQ(int64_t(answer), step.answer);
            }
            if (step.gen_slot != NONE) {
                // The generation is read natively from the process-wide store, the same one the
                // script calls have just changed.
                EXPECT_EQ(enemy_store().generation[size_t(step.gen_slot)], step.generation);
            }
            // Validating after every step ties a broken invariant to the step that caused it,
            // through the trace above.
            EXPECT_TRUE(enemy_store().validate());
        }
    });
}

TEST(EnemyStore, ReservedSlotsHoldTheDeadDefaultRecord) {
    EnemyStore store;
    EXPECT_EQ(store.capacity(), 0);
    // With no slots yet, slot 0 is out of range, so is_live has to check the bounds before it
    // reads a column.
    EXPECT_FALSE(store.is_live(0));
    store.ensure_reserved();
    ASSERT_EQ(store.capacity(), 2);
    for (int slot : {ENEMY_READ_SINK, ENEMY_WRITE_SINK}) {
        EXPECT_EQ(store.alive[slot], 0);
        // New slots start at generation 1 and the wrap skips 0, so generation 0 is left to the
        // reserved slots.
        EXPECT_EQ(store.generation[slot], 0u);
        EXPECT_EQ(store.flags[slot], EnemyFlags::DEAD);
        EXPECT_EQ(store.hp[slot], 1.0f);
        EXPECT_EQ(store.hit_t[slot], 99.0f);
    }
    // A second call must find the pair already there and add nothing, or ordinary slots would no
    // longer start at 2.
    store.ensure_reserved();
    EXPECT_EQ(store.capacity(), 2);
    EXPECT_TRUE(store.validate());
}

TEST(EnemyStore, GenerationWrapsPastZeroToOne) {
    EnemyStore store;
    uint32_t generation = 0;
    const int32_t slot = store.alloc(nullptr, &generation);
    // The counter is set by hand to its last value. Release adds one, which overflows to 0; a live
    // slot may not have 0, so it moves on to 1, and the next allocation makes it 2.
    store.generation[size_t(slot)] = UINT32_MAX;
    store.release(slot);
    EXPECT_EQ(store.generation[size_t(slot)], 1u);
    EXPECT_EQ(store.alloc(nullptr, &generation), slot);
    EXPECT_EQ(generation, 2u);
}

TEST(EnemyStore, ReleaseIfOwnerNeedsTheOwnerAndTheCurrentGeneration) {
    EnemyStore store;
    // Owners are only compared, never followed, so any distinct addresses serve.
    int tokens[2];
    EnemyRef *owner = reinterpret_cast<EnemyRef *>(&tokens[0]);
    EnemyRef *other = reinterpret_cast<EnemyRef *>(&tokens[1]);

    uint32_t generation = 0;
    const int32_t owned = store.alloc(owner, &generation);
    EXPECT_EQ(store.owner[size_t(owned)], owner);
    store.release_if_owner(owned, generation + 1, owner);
    EXPECT_TRUE(store.is_live(owned)) << "an old generation releases nothing";
    store.release_if_owner(owned, generation, other);
    EXPECT_TRUE(store.is_live(owned)) << "a caller that is not the owner releases nothing";
    // Only now do slot, generation and owner all match. The release must also clear the owner
    // column, or the free slot would still point at its former owner.
    store.release_if_owner(owned, generation, owner);
    EXPECT_FALSE(store.is_live(owned));
    EXPECT_EQ(store.owner[size_t(owned)], nullptr);

    // A slot made by script has no owner: any caller with the right generation may free it.
    const int32_t unowned = store.alloc(nullptr, &generation);
    store.release_if_owner(unowned, generation, other);
    EXPECT_FALSE(store.is_live(unowned));
    EXPECT_EQ(store.live_count, 0);
    // validate() runs only once no slot has a token for an owner: it checks an owner's binding,
    // and these addresses hold no EnemyRef.
    EXPECT_TRUE(store.validate());
}

// A store with live slots 2 and 4, slot 3 released, and hit shapes on slots 2 and 4; each case breaks one
// invariant and validate() must see it.
TEST(EnemyStore, ValidateSeesEachBrokenInvariant) {
    // shape_slot holds the index of a shape record plus one, with 0 for no shape, so the cases
    // subtract 1 before indexing shapes; shape_free uses the same numbering. The lambdas must
    // capture nothing, or they would not convert to the plain function pointer.
    const struct {
        const char *broken;
        void (*apply)(EnemyStore &);
    } cases[] = {
        {"a column one short", [](EnemyStore &s) { s.hp.pop_back(); }},
        {"a reserved slot alive", [](EnemyStore &s) { s.alive[ENEMY_WRITE_SINK] = 1; }},
        {"a reserved slot owned",
         [](EnemyStore &s) { s.owner[ENEMY_READ_SINK] = reinterpret_cast<EnemyRef *>(&s); }},
        {"a free slot listed twice", [](EnemyStore &s) { s.free_list.push_back(3); }},
        {"a live slot on the free list", [](EnemyStore &s) { s.free_list.push_back(2); }},
        {"a dead slot off the free list", [](EnemyStore &s) { s.free_list.clear(); }},
        {"the live count off by one", [](EnemyStore &s) { s.live_count += 1; }},
        {"a live slot at generation 0", [](EnemyStore &s) { s.generation[2] = 0; }},
        {"a shape of 25 circles", [](EnemyStore &s) { s.shapes[size_t(s.shape_slot[2] - 1)].count = 25; }},
        {"a shape on the write sink",
         [](EnemyStore &s) { std::swap(s.shape_slot[ENEMY_WRITE_SINK], s.shape_slot[4]); }},
        {"a given-back shape still holding circles",
         [](EnemyStore &s) {
             // The release puts slot 4's record on shape_free, so the back entry is that record.
             // The order matters: the count is set after the record has been given back.
             s.release(4);
             s.shapes[size_t(s.shape_free.back() - 1)].count = 2;
         }},
        {"a shape record lost to the pool", [](EnemyStore &s) { s.shape_slot[4] = 0; }},
    };
    for (const auto &c : cases) {
        // Each case gets a store of its own, so damage from one cannot make the next one pass.
        EnemyStore store;
        for (int i = 0; i < 3; ++i) store.alloc(nullptr, nullptr);
        store.release(3);
        const float circle[4] = {0, 0, 10, 1};
        store.set_hit_shape(2, circle, 1);
        store.set_hit_shape(4, circle, 1);
        // Without a valid starting point, the false expected below would prove nothing about the
        // case.
        ASSERT_TRUE(store.validate());
        c.apply(store);
        EXPECT_FALSE(store.validate()) << c.broken;
    }
}

// An owner must be a live EnemyRef bound to its slot and that slot's generation.
TEST(EnemyStore, ValidateFollowsOwnersToTheirBinding) {
    kit::library();
    EnemyStore &store = enemy_store();
    Ref<EnemyRef> a(memnew(EnemyRef));
    Ref<EnemyRef> b(memnew(EnemyRef));
    // A new EnemyRef already has a slot of its own, with itself as the owner.
    const size_t slot_a = size_t(a->slot());
    ASSERT_TRUE(store.validate());

    // b is a live EnemyRef, but its binding names its own slot, so being a real object is not
    // enough.
    store.owner[slot_a] = b.ptr();
    EXPECT_FALSE(store.validate()) << "an owner bound to another slot";
    store.owner[slot_a] = a.ptr();

    store.generation[slot_a] += 1;
    EXPECT_FALSE(store.validate()) << "an owner bound to an older generation";
    // Each change is undone before the next, which keeps the failures apart and leaves the
    // process-wide store valid for later tests.
    store.generation[slot_a] -= 1;
    EXPECT_TRUE(store.validate());
}

// GoogleTest does not allow TEST and TEST_F in one suite, so the fixture tests need a suite name
// other than EnemyStore.
class EnemyStoreTest : public enemytest::SimEnemiesTest {};

TEST_F(EnemyStoreTest, ReusedSlotStartsFromDefaultsWhileTheScriptKeepsItsOldM) {
    const int64_t h = alloc();
    // Godot Dictionaries are shared by reference, so this variable stands for a script that still
    // holds the value after the slot is freed.
    Dictionary old_m = call("get_field", h, FIELD_M);
    old_m["kept"] = 7;
    Dictionary def;
    def["foot"] = 1;
    call("set_field", h, FIELD_DEF, def);
    call("set_field", h, FIELD_HP, 5.0);
    call("set_field", h, FIELD_KIND, "wisp");
    // This value and the others set here differ from the defaults, so a column missed by the reset
    // would show after the reuse.
    store().tgt_hero[size_t(h)] = 3;
    const float circle[4] = {0, 0, 10, 1};
    store().set_hit_shape(int32_t(h), circle, 1);

    call("free_handle", h);
    // A released slot reads dead, with new containers and empty strings; its numbers wait for the reuse.
    EXPECT_EQ(call("get_field", h, FIELD_DEAD), Variant(true));
    // Release leaves the number at 5; the default of 1 returns only when the slot is allocated
    // again.
    EXPECT_EQ(call("get_field", h, FIELD_HP), Variant(5.0));
    EXPECT_EQ(call("get_field", h, FIELD_KIND), Variant(String()));
    EXPECT_TRUE(Dictionary(call("get_field", h, FIELD_M)).is_empty());
    EXPECT_EQ(store().hit_shape_of(h), nullptr);

    // The slot released last is reused first, so the same handle returns whatever else the shared
    // store holds. The checks below read h, so a different handle ends the test here.
    ASSERT_EQ(alloc(), h);
    EXPECT_EQ(call("get_field", h, FIELD_DEAD), Variant(false));
    EXPECT_EQ(call("get_field", h, FIELD_HP), Variant(1.0));
    EXPECT_EQ(call("get_field", h, FIELD_HIT_T), Variant(99.0));
    EXPECT_EQ(call("get_field", h, FIELD_DFLAGS), Variant(-1));
    EXPECT_EQ(store().tgt_hero[size_t(h)], -1);
    EXPECT_EQ(store().flags[size_t(h)], 0u);
    EXPECT_TRUE(Dictionary(call("get_field", h, FIELD_DEF)).is_empty());
    EXPECT_EQ(store().hit_shape_of(h), nullptr);

    Dictionary new_m = call("get_field", h, FIELD_M);
    EXPECT_TRUE(new_m.is_empty());
    EXPECT_EQ(old_m["kept"], Variant(7)) << "the script's old Dictionary keeps its entries";
    // A write to the new Dictionary must not appear in the old one. That holds only if reuse gave
    // the slot a new container; clearing the old one would also have lost "kept".
    new_m["fresh"] = 1;
    EXPECT_FALSE(old_m.has("fresh"));
    call("free_handle", h);
    EXPECT_TRUE(store().validate());
}

TEST(EnemyStore, ShutdownEmptiesEveryColumnAndIgnoresLaterReleases) {
    in_fresh_process([] {
        kit::library();
        {
            // The inner scope drops this Variant before the library stops.
            Variant se = kit::make("SimEnemies");
            for (int i = 0; i < 3; ++i) kit::call(se, "alloc_handle");
            kit::call(se, "get_by_name", 2, "hp"); // builds the field-name list
            const float circle[4] = {0, 0, 10, 1};
            // The shape gives the pool a record, so finding shapes empty after the stop means
            // something.
            enemy_store().set_hit_shape(3, circle, 1);
            looks_registry();
            once_clip_table.names.push_back("leaper_air");
            once_clip_table.lens.push_back(0.5f);
        }
        // Groups must exist before the stop, or the count of 0 afterwards would prove nothing.
        ASSERT_GT(engine_name_groups_made(), 0);

        kit::library().stop();

        EnemyStore &store = enemy_store();
        EXPECT_TRUE(enemy_store_closing);
        EXPECT_EQ(store.capacity(), 0);
        EXPECT_TRUE(store.validate()) << "every column has the same length, 0";
        EXPECT_TRUE(store.shapes.empty());
        EXPECT_TRUE(store.free_list.empty());
        EXPECT_EQ(store.live_count, 0);
        EXPECT_EQ(engine_name_groups_made(), 0) << "the field names and keys are freed";
        EXPECT_EQ(looks_registry_instance, nullptr);
        EXPECT_TRUE(once_clip_table.names.empty());
        EXPECT_TRUE(once_clip_table.lens.empty());

        // Leftover handles: releases do nothing, allocation gives the null slot, reads see the defaults.
        store.release(2);
        store.release_if_owner(3, 1, nullptr);
        // Starting from 7 shows that a refused allocation still writes the generation, as 0.
        uint32_t generation = 7;
        EXPECT_EQ(store.alloc(nullptr, &generation), 0);
        EXPECT_EQ(generation, 0u);
        EXPECT_EQ(store.capacity(), 0);
        // With capacity 0 the reserved slots are gone too, so the default has to come from
        // somewhere other than the columns.
        EXPECT_EQ(double(store.get_field(-5, FIELD_HP)), 1.0);
        EXPECT_TRUE(bool(store.get_field(2, FIELD_DEAD)));
        // Slot 3 had a circle before the stop; now the query must answer false without reading a
        // column.
        EXPECT_FALSE(store.shape_hit(3, nullptr, nullptr, Vector2(), 100.0, 1.0));
        EXPECT_EQ(store.defaults_dict().size(), ENEMY_REPLICATED_COUNT);
        // Checked again after the reads, because none of them may bring the reserved slots back.
        EXPECT_EQ(store.capacity(), 0);
    });
}

} // namespace
