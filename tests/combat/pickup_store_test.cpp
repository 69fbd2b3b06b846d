// The pickup store as scripts see it through PickupRef: slots handed out from 1 and reused last in, first
// out with a new generation and fresh defaults; stale refs reading slot 0 and writing there after a reset;
// kinds with their flags and classes; 32-bit integers; the shared item; the binding table; and the store
// after shutdown.

#include "pickup_test_kit.hpp"

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/sim_pickups.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/host.hpp"

#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace pickuptest;

namespace {

// For a live ref the handle is its slot number; a ref created after shutdown reports 0.
int64_t handle_of(const Variant &p_ref) {
    return kit::call(p_ref, "get_handle");
}

// Exact slot numbers hold only when nothing has been allocated before, hence the fresh process.
// The count is 2 because slot 0 is there beside the first pickup's slot 1. Slot 0 is marked not
// alive, although it holds readable defaults, so it is never handed out as a pickup.
TEST(PickupStoreLifecycle, FirstRefGetsSlotOneAndSlotZeroHoldsTheDefaults) {
    enemytest::in_fresh_process([] {
        kit::library();
        const Variant first = pickup();
        EXPECT_EQ(handle_of(first), 1);
        EXPECT_EQ(native(first)->bound_generation(), 1);
        expect_defaults(first);

        const PickupStore &store = pickup_store();
        EXPECT_EQ(store.slot_count(), 2);
        EXPECT_EQ(store.alive[0], 0);
        EXPECT_EQ(store.kind_flags[0], PickupKindFlags::SOUL);
        EXPECT_EQ(store.kind_class[0], PickupClass::SOUL_S);
        EXPECT_EQ(store.drawn_frame[0], -1);
        expect_defaults(stale_pickup());
        EXPECT_TRUE(store.validate());
    });
}

// The order of release decides the order of reuse, and the generation rises at release rather than
// at allocation. A ref that still carries the old generation therefore turns stale at once, before
// the slot has a new owner.
TEST(PickupStoreLifecycle, ReleasedSlotsComeBackLastInFirstOutWithANewGenerationAndDefaults) {
    enemytest::in_fresh_process([] {
        kit::library();
        std::vector<Variant> refs;
        for (int i = 0; i < 5; ++i) refs.push_back(pickup());
        ASSERT_EQ(handle_of(refs[2]), 3);
        Dictionary item;
        item["gold"] = 3;
        // This is a reference to the vector's element, so assigning an empty Variant to it later
        // drops the pickup's last ref.
        Variant &third = refs[2];
        // All eighteen bound fields are written, so a field that allocation or release forgets to
        // reset shows up in the defaults check on the reused slot. A new field belongs in this
        // list too.
        for (const auto &[name, value] :
             std::vector<std::pair<const char *, Variant>>{{"kind", "key"},
                                                           {"pos", Vector2(4, 5)},
                                                           {"z", 2.0},
                                                           {"vz", 1.0},
                                                           {"vel", Vector2(1, 1)},
                                                           {"val", 7},
                                                           {"t", 3.0},
                                                           {"state", 2},
                                                           {"st", 0.1},
                                                           {"from", Vector2(1, 0)},
                                                           {"ctrl", Vector2(0, 1)},
                                                           {"dur", 0.5},
                                                           {"price", 40},
                                                           {"item", item},
                                                           {"open", true},
                                                           {"magnetic", false},
                                                           {"owner", 1},
                                                           {"to", 0}}) {
            kit::set(third, name, value);
        }
        // drawn_frame has no property on the ref, so it is set in the store directly; reuse must
        // put it back to -1.
        pickup_store().drawn_frame[3] = 12;
        third = Variant();
        EXPECT_EQ(pickup_store().generation[3], 2);
        EXPECT_EQ(pickup_store().alive[3], 0);
        EXPECT_TRUE(pickup_store().validate());

        const Variant reused = pickup();
        EXPECT_EQ(handle_of(reused), 3);
        EXPECT_EQ(native(reused)->bound_generation(), 2);
        expect_defaults(reused);
        EXPECT_EQ(pickup_store().drawn_frame[3], -1);
        EXPECT_EQ(pickup_store().kind_class[3], PickupClass::SOUL_S);
        EXPECT_EQ(int64_t(item["gold"]), 3) << "the script's Dictionary keeps its contents";

        // Slot 2 is freed first and slot 5 second, so 5 lies on top of the free list and is handed
        // out first. The count stays at 6, which is slot 0 plus the five pickups.
        refs[1] = Variant(); // slot 2
        refs[4] = Variant(); // slot 5
        const Variant a = pickup(), b = pickup();
        EXPECT_EQ(handle_of(a), 5);
        EXPECT_EQ(handle_of(b), 2);
        EXPECT_EQ(pickup_store().slot_count(), 6) << "reuse appends nothing";
        EXPECT_TRUE(pickup_store().validate());
    });
}

// These tests share one store with whatever ran before them in the process, so they read slot
// numbers from the refs instead of expecting fixed ones.
class PickupRefTest : public PickupTest {};

// A stale write first restores slot 0 to its defaults and then stores its value; a read resets
// nothing. That is why (7, 8) can be read back after the first write and is gone after the second,
// which sets only val. Live pickups are untouched by either.
TEST_F(PickupRefTest, StaleRefReadsSlotZeroAndWritesThereOnlyAfterResettingIt) {
    const Variant live = pickup(dict({{"pos", Vector2(1, 2)}, {"val", 5}}));
    const Variant stale = stale_pickup();
    EXPECT_EQ(slot_of(stale), size_t(PICKUP_DEFAULT_SLOT));

    kit::set(stale, "pos", Vector2(7, 8));
    EXPECT_EQ(Vector2(field(stale, "pos")), Vector2(7, 8));
    expect_defaults(stale, {"pos"});

    kit::call(stale, "set_val", 9);
    EXPECT_EQ(int64_t(field(stale, "val")), 9);
    EXPECT_EQ(Vector2(field(stale, "pos")), Vector2()) << "the second stale write reset slot 0 first";
    EXPECT_EQ(Vector2(field(live, "pos")), Vector2(1, 2));
    EXPECT_EQ(int64_t(field(live, "val")), 5);
    kit::call(stale, "set_val", 1); // leave slot 0 as other tests expect it
}

// Script integers have 64 bits and these fields keep 32, by cutting and not by clamping: 2^32 + 5
// becomes 5, and 2^31 sets the sign bit and reads back as INT32_MIN.
TEST_F(PickupRefTest, IntegersKeepTheirLow32Bits) {
    struct Case {
        int64_t written, read;
    };
    const Case cases[] = {{(int64_t(1) << 32) + 5, 5}, {-1, -1}, {int64_t(1) << 31, INT32_MIN}, {-7, -7}};
    const Variant ref = pickup();
    for (const char *name : {"val", "state", "price", "owner", "to"}) {
        for (const Case &c : cases) {
            kit::set(ref, name, c.written);
            EXPECT_EQ(int64_t(field(ref, name)), c.read) << name << " " << c.written;
        }
    }
}

// Class and flags are derived separately. The name soul_x has no class and gets -1, yet it still
// carries the soul flag 1, while Coin and hearts match nothing because case and full spelling
// count. The 9 of soul_l is the soul flag 1 plus a further bit 8.
TEST_F(PickupRefTest, KindDerivesItsFlagsAndClass) {
    struct Case {
        const char *kind;
        int32_t kind_class, flags;
    };
    const Case cases[] = {{"soul_s", 0, 1},     {"soul_m", 1, 1}, {"soul_l", 2, 9},  {"coin", 3, 4},
                          {"heart_half", 4, 2}, {"heart", 5, 2},  {"key", 6, 0},     {"bomb", 7, 0},
                          {"soul_x", -1, 1},    {"Coin", -1, 0},  {"hearts", -1, 0}, {"", -1, 0}};
    // One ref goes through all the kinds, so each set_kind must replace the earlier result: coin
    // after soul_l has to give 4, with none of the bits of 9 left over.
    const Variant ref = pickup();
    for (const Case &c : cases) {
        kit::call(ref, "set_kind", c.kind);
        EXPECT_EQ(String(field(ref, "kind")), String(c.kind));
        EXPECT_EQ(pickup_store().kind_class[slot_of(ref)], c.kind_class) << c.kind;
        EXPECT_EQ(pickup_store().kind_flags[slot_of(ref)], c.flags) << c.kind;
        EXPECT_TRUE(pickup_store().validate()) << c.kind;
    }
}

// A Dictionary is a shared handle, so the setter and the getter both have to pass on the same one.
// The id is added after the set and the price through the value read back, and both end up in the
// script's copy.
TEST_F(PickupRefTest, ItemIsSharedBothWaysAndTheReleaseLeavesTheScriptsCopyAlone) {
    Variant ref = pickup();
    const size_t slot = slot_of(ref);
    Dictionary given;
    kit::set(ref, "item", given);
    given["id"] = "lamp";
    Dictionary read = field(ref, "item");
    read["price"] = 30;
    EXPECT_EQ(String(given["id"]), String("lamp"));
    EXPECT_EQ(int64_t(given["price"]), 30) << "the getter hands out the stored Dictionary";

    // The release has to put a new Dictionary in the slot. Clearing the stored one would also
    // empty the script's copy, which must keep its two entries.
    ref = Variant();
    EXPECT_TRUE(pickup_store().item[slot].is_empty()) << "the released slot holds a new Dictionary";
    EXPECT_EQ(given.size(), 2);
}

// A release counts only when slot, generation and owner all fit a live slot. Each row spoils one
// of these, or names a slot that can't be released, and the live count, the free list and the slot
// of ref must stay as they were.
TEST_F(PickupRefTest, ReleasesThatDoNotMatchAreIgnored) {
    const Variant ref = pickup();
    PickupRef *r = native(ref);
    const Variant other = pickup();
    PickupStore &store = pickup_store();
    const int32_t slot = r->slot(), generation = r->bound_generation();
    // slot() on a stale ref still gives the number it was bound to, whereas slot_of, used for
    // reading fields, leads to slot 0.
    const int32_t free_slot = native(stale_pickup())->slot();
    struct Case {
        const char *what;
        int64_t slot;
        int32_t generation;
        const PickupRef *owner;
    };
    // The range rows sit just outside the valid indexes, at -1 and at slot_count(). The last row
    // has the free slot's current generation, so only the check that the slot is alive can turn it
    // down; accepting it would put the slot on the free list twice.
    const Case cases[] = {
        {"wrong generation", slot, generation + 1, r},
        {"wrong owner", slot, generation, native(other)},
        {"no owner", slot, generation, nullptr},
        {"slot 0", 0, store.generation[0], nullptr},
        {"negative slot", -1, generation, r},
        {"past the end", store.slot_count(), generation, r},
        {"free slot", free_slot, store.generation[size_t(free_slot)], nullptr},
    };
    for (const Case &c : cases) {
        const int32_t live = store.live_count;
        const size_t free_count = store.free_list.size();
        store.release(c.slot, c.generation, c.owner);
        EXPECT_EQ(store.live_count, live) << c.what;
        EXPECT_EQ(store.free_list.size(), free_count) << c.what;
        EXPECT_EQ(store.alive[size_t(slot)], 1) << c.what;
        EXPECT_TRUE(store.validate()) << c.what;
    }
}

// The generation is stored signed but counts up as unsigned, so INT32_MAX is followed by INT32_MIN
// without signed overflow. After -1, which is all bits set, comes 0; that is skipped and the
// result is 1, because 0 is the generation of a ref that has no slot.
TEST_F(PickupRefTest, GenerationsWrapThroughTheUnsignedRangeAndSkipZero) {
    struct Case {
        int32_t before, after;
    };
    const Case cases[] = {{1, 2}, {INT32_MAX, INT32_MIN}, {-2, -1}, {-1, 1}};
    for (const Case &c : cases) {
        const int32_t slot = native(stale_pickup())->slot(); // on top of the free list
        // The counter is set while the slot is free, since no test could reach these values by
        // releasing pickups one at a time. The next allocation takes this slot and must bind to
        // the value as it stands.
        pickup_store().generation[size_t(slot)] = c.before;
        Variant ref = pickup();
        ASSERT_EQ(native(ref)->slot(), slot);
        EXPECT_EQ(native(ref)->bound_generation(), c.before) << "allocation keeps the generation";
        ref = Variant();
        EXPECT_EQ(pickup_store().generation[size_t(slot)], c.after) << c.before;
    }
}

// Letting go of an item can run another pickup's release in the middle of the first operation.
// Both ways in are covered, the item setter and the holder's own release, and the store must be
// consistent when the nested call arrives.
TEST_F(PickupRefTest, ReplacingAnItemThatHoldsTheLastRefToAnotherPickupReleasesItCleanly) {
    Variant holder = pickup();
    Dictionary item;
    {
        const Variant inner = pickup();
        // The local ref ends with this block, which leaves the Dictionary as the only owner of the
        // inner pickup.
        item["inner"] = inner;
    }
    const int32_t inner_slot = native(Variant(item["inner"]))->slot();
    kit::set(holder, "item", item);
    item = Dictionary();
    kit::set(holder, "item", Dictionary()); // drops the last reference to the inner pickup
    EXPECT_EQ(pickup_store().alive[size_t(inner_slot)], 0);
    EXPECT_TRUE(pickup_store().validate());

    // item has been a separate, empty Dictionary since it was reassigned, so this adds nothing to
    // the one the holder stores.
    item["inner"] = pickup();
    const int32_t second_slot = native(Variant(item["inner"]))->slot();
    kit::set(holder, "item", item);
    item = Dictionary();
    holder = Variant(); // the release drops the item after its own bookkeeping
    EXPECT_EQ(pickup_store().alive[size_t(second_slot)], 0);
    EXPECT_TRUE(pickup_store().validate());
}

// The 38 methods are get_handle, replicated_fields and a getter and setter for each of the 18
// fields. Binding order is part of the check, so a new field needs its row here at the same
// position, and both counts have to change.
TEST(PickupRefBinding, ThirtyEightMethodsEighteenPropertiesAndTheReplicatedNames) {
    kit::library();
    const std::vector<std::pair<const char *, Variant::Type>> fields = {
        {"kind", Variant::STRING},   {"pos", Variant::VECTOR2},     {"z", Variant::FLOAT},
        {"vz", Variant::FLOAT},      {"vel", Variant::VECTOR2},     {"val", Variant::INT},
        {"t", Variant::FLOAT},       {"state", Variant::INT},       {"st", Variant::FLOAT},
        {"from", Variant::VECTOR2},  {"ctrl", Variant::VECTOR2},    {"dur", Variant::FLOAT},
        {"price", Variant::INT},     {"item", Variant::DICTIONARY}, {"open", Variant::BOOL},
        {"magnetic", Variant::BOOL}, {"owner", Variant::INT},       {"to", Variant::INT},
    };
    const std::vector<kit::MethodRow> methods = kit::methods_of("PickupRef");
    ASSERT_EQ(methods.size(), 38u);
    EXPECT_EQ(methods[0].name, "get_handle");
    EXPECT_TRUE(methods[0].arg_names.empty());
    EXPECT_EQ(methods[1].name, "replicated_fields");
    EXPECT_TRUE(methods[1].is_static);
    const std::vector<kit::PropertyRow> properties = kit::properties_of("PickupRef");
    ASSERT_EQ(properties.size(), 18u);
    const Array names = kit::call_static("PickupRef", "replicated_fields");
    ASSERT_EQ(names.size(), 18);
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string name = fields[i].first;
        // Pairs start after the first two methods: pos, at index 1, has its getter at 4 and its
        // setter at 5.
        const kit::MethodRow &getter = methods[2 + 2 * i], &setter = methods[3 + 2 * i];
        EXPECT_EQ(getter.name, "get_" + name);
        EXPECT_TRUE(getter.arg_names.empty()) << name;
        EXPECT_EQ(getter.return_type, fields[i].second) << name;
        EXPECT_EQ(setter.name, "set_" + name);
        EXPECT_EQ(setter.arg_names, std::vector<std::string>{"v"}) << name;
        ASSERT_EQ(setter.arg_types.size(), 1u);
        EXPECT_EQ(setter.arg_types[0], fields[i].second) << name;
        EXPECT_TRUE(setter.default_values.empty()) << name;
        EXPECT_EQ(properties[i].name, name);
        EXPECT_EQ(properties[i].type, fields[i].second) << name;
        EXPECT_EQ(properties[i].setter, "set_" + name);
        EXPECT_EQ(properties[i].getter, "get_" + name);
        // The type is checked on its own because the String conversion on the next line would
        // accept a StringName as well.
        EXPECT_EQ(names[int64_t(i)].get_type(), Variant::STRING);
        EXPECT_EQ(String(names[int64_t(i)]), String(name.c_str()));
    }
}

// Shutdown changes the store for the whole process, so it runs in a process of its own. Afterwards
// no slot is left, not even slot 0, so the defaults that refs report can't come from there.
TEST(PickupStoreShutdown, AClosedStoreReadsDefaultsWritesNowhereAndIgnoresReleases) {
    enemytest::in_fresh_process([] {
        kit::library();
        // These values differ from the defaults, so a read that still reached the old slot would
        // be noticed.
        Variant kept = pickup(dict({{"pos", Vector2(3, 3)}, {"state", 3}, {"kind", "coin"}}));
        // An item holding the last reference to another pickup: it dies while the store closes.
        Dictionary item;
        item["inner"] = pickup();
        // The instance id is kept instead of a pointer because the inner object is freed during
        // shutdown, and an id can still be looked up then and gives null.
        const uint64_t inner_id = uint64_t(int64_t(kit::call(Variant(item["inner"]), "get_instance_id")));
        kit::set(kept, "item", item);
        item = Dictionary();
        const Variant sim = kit::make("SimPickups");

        shutdown_pickup_store();
        EXPECT_TRUE(pickup_store_closing);
        EXPECT_EQ(ObjectDB::get_instance(inner_id), nullptr);
        EXPECT_EQ(pickup_store().slot_count(), 0) << "the accessor appends nothing";
        EXPECT_TRUE(pickup_store().validate());

        expect_defaults(kept);
        kit::set(kept, "pos", Vector2(9, 9));
        kit::set(kept, "item", Dictionary());
        expect_defaults(kept);

        // A pickup can still be created after closing, but it gets no slot: handle and generation
        // are both 0.
        const Variant late = pickup();
        EXPECT_EQ(handle_of(late), 0);
        EXPECT_EQ(native(late)->bound_generation(), 0);
        expect_defaults(late);

        // Before closing, kept was in state 3 and stood where the hero is. Now it reads as a
        // default pickup, so step reports no event for it and compact, finding nothing gone,
        // leaves both entries in the list.
        const Array list = array({kept, late});
        const Heroes one = heroes({{Vector2(3, 3)}});
        const StepResult stepped =
            unpack(kit::call(sim, "step", list, 0.1, one.pos, one.fl, one.mag, false, false));
        EXPECT_TRUE(stepped.events.empty());
        kit::call(sim, "drop_step", list, 0.1, Variant());
        kit::call(sim, "compact", list);
        EXPECT_EQ(list.size(), 2);

        // This ref was bound to a real slot before the shutdown, so its release arrives with an
        // index the emptied store no longer has and must be ignored.
        kept = Variant();
        EXPECT_EQ(pickup_store().slot_count(), 0);
        EXPECT_TRUE(pickup_store().validate());
    });
}

} // namespace
