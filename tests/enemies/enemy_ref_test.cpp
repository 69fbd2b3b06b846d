// EnemyRef as scripts see it: a new ref owns a fresh enemy until it is dropped, stale refs read the dead
// default record and write nowhere, set_handle moves ownership, SimEnemies hands out the owning ref of a
// slot, and the schema (130 methods, 60 properties, the static field lists) matches the field table.

#include "enemy_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace godot;
using namespace oskel;
using enemytest::array;
using enemytest::dict;
using enemytest::ints;
using enemytest::text;

namespace {

// Each group of four values is one hurt circle: x, y, radius and weight. For example, floats({100,
// 0, 10, 2.5}) is a circle of radius 10 with weight 2.5, offset by (100, 0) from the enemy's
// position.
PackedFloat32Array floats(std::initializer_list<float> p_items) {
    PackedFloat32Array a;
    for (float item : p_items) a.push_back(item);
    return a;
}

// Tests compare refs by object pointer, so two Variants match only when they hold the same
// instance. The raw pointer takes no reference, so it is good for comparing but does not keep a
// ref alive.
Object *object_of(const Variant &p_value) {
    return p_value.operator Object *();
}

// The fixture reads each result from two sides: through the ref, with kit::call, and through the
// slot's handle, with live and hp_at. Comparing the two shows whether a ref still reaches the slot
// that it names. alloc is made public because the case lambdas of SetHandleTable are not members
// and call it on the fixture.
class EnemyRefTest : public enemytest::SimEnemiesTest {
public:
    using SimEnemiesTest::alloc;
    // The returned Variant holds the only reference to the new ref. Assigning Variant() over it
    // therefore destroys the ref at once, which is how these tests trigger a release at an exact
    // point.
    Variant make_ref() { return kit::make("EnemyRef"); }
    static int64_t handle_of(const Variant &p_ref) { return kit::call(p_ref, "get_handle"); }
    bool live(int64_t p_h) { return call("valid_handle", p_h); }
    int64_t live_count() { return call("live_count"); }
    int64_t capacity() { return call("capacity"); }
    // Reads the slot itself and not a ref, so it shows what is stored there even when a ref to
    // that slot has gone stale.
    double hp_at(int64_t p_h) { return call("get_field", p_h, FIELD_HP); }
    // A slot that is free (released and not yet reused).
    int64_t freed_slot() {
        // The handle stays dead only until the next allocation, because the last released slot is
        // the first to be reused. A caller must use it before it makes another ref or slot.
        const int64_t h = alloc();
        call("free_handle", h);
        return h;
    }
};

TEST_F(EnemyRefTest, NewRefOwnsAFreshEnemyUntilItsLastReferenceDrops) {
    const int64_t before = live_count();
    Variant ref = make_ref();
    const int64_t h = handle_of(ref);
    // Handles 0 and 1 are the read sink and the write sink, so the first handle that a real enemy
    // can have is 2.
    EXPECT_GE(h, 2);
    EXPECT_TRUE(live(h));
    EXPECT_EQ(live_count(), before + 1);

    // These are the values of a fresh, living enemy. The default record that stale refs read
    // shares several of them, such as hp 1 and afx_t 3, but has dead set, so get_dead is what
    // tells the two apart.
    EXPECT_EQ(bool(kit::call(ref, "get_dead")), false);
    EXPECT_EQ(double(kit::call(ref, "get_hp")), 1.0);
    EXPECT_EQ(double(kit::call(ref, "get_speed")), 30.0);
    EXPECT_EQ(double(kit::call(ref, "get_hit_t")), 99.0);
    EXPECT_EQ(int64_t(kit::call(ref, "get_dmg")), 1);
    EXPECT_EQ(int64_t(kit::call(ref, "get_dflags")), -1);
    EXPECT_EQ(int64_t(kit::call(ref, "get_tgt_hero")), -1);
    EXPECT_EQ(double(kit::call(ref, "get_afx_t")), 3.0);

    // Copying the Variant adds a reference to the same ref object and makes no second enemy.
    // Release has to wait for the last of the two holders.
    Variant second_holder = ref;
    ref = Variant();
    EXPECT_TRUE(live(h)) << "another reference still holds the ref";
    second_holder = Variant();
    EXPECT_FALSE(live(h));
    EXPECT_EQ(live_count(), before);
    EXPECT_TRUE(store().validate());
}

// The new enemy in the reused slot gets values that differ from the defaults (hp 50, a circle of
// radius 30 and weight 3). A ref that checked only the slot number would show them, so reading the
// defaults proves that the ref knows its enemy is gone.
TEST_F(EnemyRefTest, RefKeptAfterFreeHandleReadsDefaultsEvenWhenTheSlotIsReused) {
    Variant ref = make_ref();
    const int64_t h = handle_of(ref);
    kit::call(ref, "set_hp", 7.0);
    kit::call(ref, "set_kind", "ghoul");
    kit::call(ref, "hurt_set", floats({0, 0, 10, 2}));
    // This frees the slot while the ref object lives on, which is what turns the ref stale.
    call("free_handle", h);

    const int64_t reused = alloc();
    // An assertion and not an expectation, because the rest of the test means nothing unless the
    // new enemy sits in the very slot that the stale ref names.
    ASSERT_EQ(reused, h) << "the last released slot is reused first";
    call("set_field", reused, FIELD_HP, 50.0);
    const float circle[4] = {0, 0, 30, 3};
    store().set_hit_shape(int32_t(reused), circle, 1);

    // The stale ref still reports its old number, and that number is a live handle again. Neither
    // the handle nor a check of it can therefore tell a script that its ref is stale; get_dead
    // can.
    EXPECT_EQ(handle_of(ref), h) << "nothing marks a stale ref";
    EXPECT_TRUE(bool(kit::call(ref, "get_dead")));
    EXPECT_EQ(double(kit::call(ref, "get_hp")), 1.0);
    EXPECT_EQ(double(kit::call(ref, "get_r")), 8.0);
    EXPECT_EQ(int64_t(kit::call(ref, "get_tgt_hero")), -1);
    EXPECT_EQ(double(kit::call(ref, "get_afx_t")), 3.0);
    EXPECT_EQ(text(kit::call(ref, "get_kind")), "");
    EXPECT_TRUE(Dictionary(kit::call(ref, "get_m")).is_empty());
    EXPECT_TRUE(Array(kit::call(ref, "get_look")).is_empty());
    EXPECT_EQ(int64_t(kit::call(ref, "hurt_count")), 0);
    EXPECT_TRUE(PackedFloat32Array(kit::call(ref, "hurt_get")).is_empty());
    // The query circle overlaps the new enemy's circle at the origin, whose weight is 3. The
    // neutral answers, a multiplier of 1 and the query point itself as the contact, show that its
    // shape was not consulted.
    EXPECT_EQ(double(kit::call(ref, "hurt_mult", Vector2(0, 0), 5.0)), 1.0);
    EXPECT_EQ(Vector2(kit::call(ref, "hurt_contact", Vector2(3, 4), 5.0)), Vector2(3, 4));

    // Its writes land in the write sink: neither the new enemy nor the default record changes.
    kit::call(ref, "set_hp", 5.0);
    kit::set(ref, "kind", "wisp");
    kit::call(ref, "hurt_set", floats({0, 0, 1, 1}));
    EXPECT_EQ(hp_at(reused), 50.0);
    // The default record is shared by all stale and unbound reads, so a single write that reached
    // it would change what every such ref sees from then on.
    EXPECT_EQ(hp_at(ENEMY_READ_SINK), 1.0);
    EXPECT_EQ(double(kit::call(ref, "get_hp")), 1.0);
    EXPECT_EQ(store().hit_shape_of(reused)->circles[0].r, 30.0f);

    // A stale read hands out a new container each time, so changing it changes no later read.
    Dictionary stale_m = kit::call(ref, "get_m");
    // A Dictionary is shared by reference. If the getter returned the default record's own
    // container, this key would turn up in later stale reads and in slot 0.
    stale_m["planted"] = 1;
    EXPECT_TRUE(Dictionary(kit::call(ref, "get_m")).is_empty());
    EXPECT_TRUE(Dictionary(call("get_field", 0, FIELD_M)).is_empty());

    // Dropping the stale ref leaves the slot's new enemy alone.
    ref = Variant();
    EXPECT_TRUE(live(reused));
    // No ref owns this slot, so no drop will release it and the test has to free it by hand.
    call("free_handle", reused);
}

// One row per target of set_handle on a ref that owns its own slot.
struct SetHandleCase {
    const char *name;
    std::function<int64_t(EnemyRefTest &, int64_t)> target; // given the ref's own slot
    // True only when the target is the ref's own live slot. Each other target releases the old
    // slot, even a target that cannot be bound.
    bool keeps_old_slot;
    bool binds_target; // else the ref ends unbound (handle 0)
};

TEST_F(EnemyRefTest, SetHandleTable) {
    // There are three outcomes: the ref's own handle changes nothing, another live slot is taken
    // over, and anything else leaves the ref unbound at handle 0. The far value is 2^40, whose low
    // 32 bits are all zero, so it also covers a handle too wide for an int32 slot number.
    const std::vector<SetHandleCase> cases = {
        {"own handle", [](EnemyRefTest &, int64_t p_own) { return p_own; }, true, true},
        {"read sink", [](EnemyRefTest &, int64_t) { return int64_t(0); }, false, false},
        {"write sink", [](EnemyRefTest &, int64_t) { return int64_t(1); }, false, false},
        {"negative", [](EnemyRefTest &, int64_t) { return int64_t(-3); }, false, false},
        {"dead slot", [](EnemyRefTest &p_t, int64_t) { return p_t.freed_slot(); }, false, false},
        {"at capacity", [](EnemyRefTest &p_t, int64_t) { return p_t.capacity(); }, false, false},
        {"far out of range", [](EnemyRefTest &, int64_t) { return int64_t(1) << 40; }, false, false},
        {"script-made slot", [](EnemyRefTest &p_t, int64_t) { return int64_t(p_t.alloc()); }, false, true},
    };
    for (const SetHandleCase &c : cases) {
        SCOPED_TRACE(c.name);
        Variant ref = make_ref();
        const int64_t own = handle_of(ref);
        // The target is worked out only after the ref exists. Were it the other way round,
        // make_ref would take the slot that freed_slot had just released, and the dead slot case
        // would be testing a live one.
        const int64_t target = c.target(*this, own);
        kit::call(ref, "set_handle", target);

        EXPECT_EQ(live(own), c.keeps_old_slot);
        EXPECT_EQ(handle_of(ref), c.binds_target ? target : 0);
        if (c.binds_target) {
            // Writing through the ref and reading through the slot shows that the binding reaches
            // the target's record and does not just store its number.
            kit::call(ref, "set_hp", 12.0);
            EXPECT_EQ(hp_at(target), 12.0);
            // The ref owns its new slot: dropping it releases the enemy.
            ref = Variant();
            EXPECT_FALSE(live(target));
        } else {
            EXPECT_TRUE(bool(kit::call(ref, "get_dead"))) << "an unbound ref reads the dead default record";
        }
        EXPECT_TRUE(store().validate());
    }
}

// The number passed equals the one that the ref already holds, so set_handle returns without
// binding, although the slot behind it is live again with another enemy. The ref gains no
// ownership either, so dropping it leaves that enemy alive.
TEST_F(EnemyRefTest, SetHandleWithItsOwnStaleHandleDoesNothing) {
    Variant ref = make_ref();
    const int64_t h = handle_of(ref);
    call("free_handle", h);
    const int64_t reused = alloc();
    ASSERT_EQ(reused, h);
    kit::call(ref, "set_handle", h);
    EXPECT_EQ(handle_of(ref), h);
    EXPECT_TRUE(bool(kit::call(ref, "get_dead"))) << "still stale: it did not take the reused slot";
    ref = Variant();
    EXPECT_TRUE(live(reused));
    call("free_handle", reused);
}

// Assigning the property has the full effect of set_handle: the ref's first enemy is released, and
// the ref then owns the other slot and releases it when dropped.
TEST_F(EnemyRefTest, HandlePropertyRebindsThroughSetHandle) {
    Variant ref = make_ref();
    const int64_t own = handle_of(ref);
    const int64_t other = alloc();
    kit::set(ref, "handle", other);
    EXPECT_EQ(int64_t(kit::get(ref, "handle")), other);
    EXPECT_FALSE(live(own));
    ref = Variant();
    EXPECT_FALSE(live(other));
}

// A slot has one owner at a time, the last ref that bound it. Losing ownership does not make a ref
// stale: while the enemy lives, the former owner still reads and writes the same record, but its
// drop releases nothing.
TEST_F(EnemyRefTest, TwoRefsOnOneSlotReleaseItWhenItsLastOwnerDrops) {
    // The second ref takes the slot over; its own slot goes.
    {
        Variant first = make_ref();
        const int64_t h = handle_of(first);
        Variant second = make_ref();
        const int64_t second_own = handle_of(second);
        kit::call(second, "set_handle", h);
        EXPECT_FALSE(live(second_own));

        // Writes pass in both directions (3 from the first ref, 4 from the second), so both refs
        // work on one record and neither keeps a copy.
        kit::call(first, "set_hp", 3.0);
        EXPECT_EQ(double(kit::call(second, "get_hp")), 3.0);
        kit::call(second, "set_hp", 4.0);
        EXPECT_EQ(double(kit::call(first, "get_hp")), 4.0);

        first = Variant();
        EXPECT_TRUE(live(h)) << "the first ref is no longer the owner";
        second = Variant();
        EXPECT_FALSE(live(h));
    }
    // The other drop order: the owner goes first and takes the enemy with it; the first ref turns stale.
    {
        Variant first = make_ref();
        const int64_t h = handle_of(first);
        Variant second = make_ref();
        kit::call(second, "set_handle", h);
        second = Variant();
        EXPECT_FALSE(live(h));
        EXPECT_TRUE(bool(kit::call(first, "get_dead")));
        // Taking the slot again gives it the number that the first ref still holds. Its drop would
        // kill the new enemy if a release went by the number alone.
        const int64_t reused = alloc();
        ASSERT_EQ(reused, h);
        first = Variant();
        EXPECT_TRUE(live(reused)) << "a stale ref releases nothing";
        call("free_handle", reused);
    }
    // A former owner moving on releases nothing of the slot it lost.
    {
        Variant first = make_ref();
        const int64_t h = handle_of(first);
        Variant second = make_ref();
        kit::call(second, "set_handle", h);
        const int64_t elsewhere = alloc();
        // On rebinding, a ref gives up its old slot only if it still owns it. The second ref took
        // h over, so h must outlive this move.
        kit::call(first, "set_handle", elsewhere);
        EXPECT_TRUE(live(h));
        first = Variant();
        EXPECT_FALSE(live(elsewhere));
        second = Variant();
        EXPECT_FALSE(live(h));
    }
    EXPECT_TRUE(store().validate());
}

TEST_F(EnemyRefTest, GetRefAnswersTheOwnerOfASlot) {
    Variant ref = make_ref();
    const int64_t h = handle_of(ref);
    EXPECT_EQ(object_of(call("get_ref", h)), object_of(ref));
    EXPECT_EQ(object_of(call("get_ref", h)), object_of(ref)) << "the same object every time";

    // The result has one entry for each handle, in the same order. A handle without an enemy
    // leaves a null in its place, and a repeated handle gives the same object again, so a script
    // can pair refs and handles by index.
    const Array refs = call("refs_of", ints({h, 0, h}));
    ASSERT_EQ(refs.size(), 3);
    EXPECT_EQ(object_of(refs[0]), object_of(ref));
    EXPECT_EQ(refs[1].get_type(), Variant::NIL);
    EXPECT_EQ(object_of(refs[2]), object_of(ref));
}

// A slot from alloc has no ref until one is asked for. get_ref then builds a ref around the
// existing record, gives it the enemy script and makes it the slot's owner, so a second call finds
// that ref and builds no other.
TEST_F(EnemyRefTest, GetRefAdoptsAScriptMadeSlotWithTheEnemyScript) {
    const Variant script = kit::make("Script");
    call("set_enemy_script", script);
    const int64_t h = alloc();
    call("set_field", h, FIELD_HP, 42.0);

    Variant ref = call("get_ref", h);
    ASSERT_NE(as_enemy_ref(ref), nullptr);
    EXPECT_EQ(handle_of(ref), h);
    EXPECT_EQ(double(kit::call(ref, "get_hp")), 42.0) << "adoption keeps the slot's record";
    EXPECT_EQ(object_of(object_of(ref)->get_script()), object_of(script));
    // Slot 0 is the read sink and never an enemy, so 0 here means that the adoption has left no
    // slot pending.
    EXPECT_EQ(pending_enemy_slot, 0);
    EXPECT_EQ(store().owner[size_t(h)], as_enemy_ref(ref));
    EXPECT_EQ(object_of(call("get_ref", h)), object_of(ref)) << "the new ref is now the slot's owner";

    // Clearing the enemy script does not disturb the ref made earlier: it still owns the slot, and
    // its drop on the next line still releases the enemy.
    call("set_enemy_script", Variant());
    ref = Variant();
    EXPECT_FALSE(live(h));
}

// get_ref and refs_of hand out owning refs: a script that drops such a temporary ref releases the enemy.
TEST_F(EnemyRefTest, DroppingATemporaryRefOfAScriptMadeSlotReleasesTheEnemy) {
    const int64_t h = alloc();
    { const Variant temporary = call("get_ref", h); }
    // The temporary died at the closing brace of its block. By adopting the slot it had become the
    // owner, so its end released an enemy that had lived without any ref until then.
    EXPECT_FALSE(live(h));

    const int64_t a = alloc();
    const int64_t b = alloc();
    { const Array temporaries = call("refs_of", ints({a, b})); }
    EXPECT_FALSE(live(a));
    EXPECT_FALSE(live(b));
    EXPECT_TRUE(store().validate());
}

// Both entry points are tried with each slot. refs_of keeps its length and puts a null where there
// is no enemy, where a shorter list would shift the entries after it.
TEST_F(EnemyRefTest, GetRefIsNullForEverySlotThatIsNotALiveEnemy) {
    const std::vector<std::pair<const char *, int64_t>> slots = {
        {"read sink", 0},
        {"write sink", 1},
        {"negative", -1},
        {"at capacity", capacity()},
        {"beyond", capacity() + 100},
        {"dead", freed_slot()},
        {"beyond int32", int64_t(1) << 40},
    };
    for (const auto &slot : slots) {
        SCOPED_TRACE(slot.first);
        EXPECT_EQ(call("get_ref", slot.second).get_type(), Variant::NIL);
        const Array refs = call("refs_of", ints({slot.second}));
        ASSERT_EQ(refs.size(), 1);
        EXPECT_EQ(refs[0].get_type(), Variant::NIL);
    }
}

TEST_F(EnemyRefTest, RefForSlotDoesNotReviveAnOwnerBeingDestroyed) {
    EnemyRef *dying = new EnemyRef; // bare: memnew would hand it back in a Ref
    // A bare new leaves the object without a counted holder. init_ref takes the first reference,
    // so that the single unreference below brings the count to zero.
    ASSERT_TRUE(dying->init_ref());
    const int32_t h = dying->slot();
    // The count reaches zero: from here on the object is being destroyed and cannot be referenced.
    ASSERT_TRUE(dying->unreference());
    // The destructor has not run yet, so the slot is still allocated and its owner is this dying
    // object. The answer must be null: a reference to the object would dangle after memdelete, and
    // a second ref would adopt a slot that is about to be released.
    EXPECT_TRUE(EnemyRef::ref_for_slot(h).is_null());
    EXPECT_EQ(call("get_ref", h).get_type(), Variant::NIL);
    // unreference only reports that the count reached zero; deleting is left to the caller. The
    // destructor that runs here is what releases the slot.
    memdelete(dying);
    EXPECT_FALSE(live(h));
}

// The accessor names in binding order; the first six are not in the field table.
const std::vector<std::string> &accessor_names() {
    // Order matters: the schema tests compare position i with the i-th property and build the
    // expected methods by walking this list. The first 6 names plus the 54 table fields make the
    // 60 properties, so a new field must be inserted at the place where it is bound.
    static const std::vector<std::string> names = {
        "handle", "net_id",  "tgt_hero", "tgt_until", "afx",    "afx_t",  "kind",     "draw_cache", "dflags",
        "sep",    "berserk", "def",      "sprite",    "pos",    "vel",    "kb",       "hp",         "max_hp",
        "r",      "speed",   "scale",    "t",         "flash",  "squash", "spawn",    "face",       "air",
        "dmg",    "xp",      "burn",     "burn_tick", "poison", "bleed",  "dot_tick", "slow",       "slow_k",
        "freeze", "stun",    "cd",       "cd2",       "charge", "state",  "state_t",  "aim",        "dead",
        "hit_cd", "seed",    "elite",    "boss",      "hidden", "fly",    "phase",    "anim",       "anim_t",
        "hit_t",  "reaped",  "curse",    "m",         "swarm",  "look"};
    return names;
}

struct ExpectedMethod {
    std::string name;
    std::vector<std::string> args;
    bool is_static;
};

TEST_F(EnemyRefTest, BindsOneHundredThirtyMethodsInAccessorOrder) {
    // The total is 8 methods listed here, 59 getter and setter pairs (118) and 4 static lists,
    // which gives 130.
    std::vector<ExpectedMethod> expected = {
        {"hurt_set", {"xyrk"}, false},       {"hurt_get", {}, false},
        {"hurt_count", {}, false},           {"hurt_touch", {"p", "r"}, false},
        {"hurt_contact", {"p", "r"}, false}, {"hurt_mult", {"p", "r"}, false},
        {"get_handle", {}, false},           {"set_handle", {"v"}, false},
    };
    for (const std::string &name : accessor_names()) {
        // The handle pair is already among the first eight, where it is bound after the hurt
        // methods. Adding it again would make 132 entries and shift all that follow.
        if (name == "handle") continue;
        expected.push_back({"get_" + name, {}, false});
        expected.push_back({"set_" + name, {"v"}, false});
    }
    for (const char *name : {"field_names", "replicated_fields", "field_steps", "field_clocks"})
        expected.push_back({name, {}, true});

    const std::vector<kit::MethodRow> bound = kit::methods_of("EnemyRef");
    // The sizes are asserted first because the loop below indexes both lists with the same i.
    ASSERT_EQ(bound.size(), 130u);
    ASSERT_EQ(expected.size(), 130u);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(bound[i].name, expected[i].name);
        EXPECT_EQ(bound[i].arg_names, expected[i].args);
        EXPECT_EQ(bound[i].is_static, expected[i].is_static);
        // No method has default arguments, so a script has to pass every argument listed.
        EXPECT_TRUE(bound[i].default_values.empty());
    }
}

TEST_F(EnemyRefTest, RegistersSixtyPropertiesWithTheFieldTableTypes) {
    int32_t count = 0;
    const EnemyFieldSpec *specs = enemy_field_specs(&count);
    const std::vector<kit::PropertyRow> properties = kit::properties_of("EnemyRef");
    ASSERT_EQ(properties.size(), 60u);
    std::set<std::string> field_names_seen;
    for (size_t i = 0; i < properties.size(); ++i) {
        const kit::PropertyRow &p = properties[i];
        SCOPED_TRACE(p.name);
        EXPECT_EQ(p.name, accessor_names()[i]);
        EXPECT_EQ(p.setter, "set_" + p.name);
        EXPECT_EQ(p.getter, "get_" + p.name);
        const int32_t id = enemy_field_id(StringName(p.name.c_str()));
        // The first six are registered with no usage flags, so they work as properties but are
        // neither stored nor shown in the editor. They have no field id, hence the -1, and their
        // types are spelled out here because the table has none for them.
        if (i < 6) {
            EXPECT_EQ(id, -1);
            EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_NONE));
            EXPECT_EQ(p.type, p.name == "tgt_until" || p.name == "afx_t" ? Variant::FLOAT : Variant::INT);
        } else {
            ASSERT_GE(id, 0);
            ASSERT_LT(id, count);
            EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
            EXPECT_EQ(int32_t(p.type), specs[id].type);
            field_names_seen.insert(p.name);
        }
    }
    // The set drops repeats, so its size reaches the field count only if the 54 table-backed
    // properties are all distinct.
    EXPECT_EQ(field_names_seen.size(), size_t(ENEMY_FIELD_COUNT)) << "every field of the table, once";
}

// A sample value of each field type, different from every default.
Variant sample_of(int32_t p_type) {
    switch (p_type) {
    case Variant::BOOL:
        return true;
    case Variant::INT:
        return 7;
    case Variant::FLOAT:
        // 2.5 is exact in a 32-bit float, so it comes back unchanged and the comparisons as text
        // hold. A value such as 0.1 would read back with extra digits.
        return 2.5;
    case Variant::STRING:
        return "lunge";
    case Variant::VECTOR2:
        return Vector2(3, -4);
    case Variant::DICTIONARY:
        return dict({{"a", 1}});
    case Variant::ARRAY:
        return array({1, 2});
    default:
        // A type without a case yields nil. If the table gains a field of a new type, it needs a
        // sample here that differs from the field's default.
        return Variant();
    }
}

// The property, the accessor pair and the store's field access agree on every field: a property name
// bound to the wrong column would show here.
TEST_F(EnemyRefTest, PropertiesAccessorsAndFieldAccessAgreeOnEveryField) {
    int32_t count = 0;
    const EnemyFieldSpec *specs = enemy_field_specs(&count);
    for (int32_t id = 0; id < count; ++id) {
        const std::string name = specs[id].name;
        SCOPED_TRACE(name);
        // Two refs keep the two ways of writing apart: one is written only through the property
        // and the other only through the setter. With a single ref, the second write would hide a
        // fault in the first.
        Variant by_property = make_ref();
        Variant by_setter = make_ref();
        const Variant value = sample_of(specs[id].type);
        kit::set(by_property, name, value);
        kit::call(by_setter, "set_" + name, value);
        const Variant stored = call("get_field", handle_of(by_property), id);
        EXPECT_EQ(text(stored), text(call("get_field", handle_of(by_setter), id)));
        EXPECT_EQ(text(kit::get(by_property, name)), text(stored));
        EXPECT_EQ(text(kit::call(by_property, "get_" + name)), text(stored));
        // A newly allocated slot supplies the field's untouched default. Without this check, a
        // setter that wrote nothing would pass, as all the reads above would agree on the default.
        EXPECT_NE(text(stored), text(call("get_field", alloc(), id))) << "the write reached the field";
    }
}

TEST_F(EnemyRefTest, SettersNarrowAndDeriveAsTheFieldWriters) {
    Variant ref = make_ref();
    const int32_t h = int32_t(handle_of(ref));

    kit::set(ref, "hp", 0.1);
    // The field is a 32-bit float, so 0.1 is rounded to the nearest such value and then widened,
    // which gives exactly this double.
    EXPECT_EQ(double(kit::call(ref, "get_hp")), 0.10000000149011612);
    // 2^32 + 1 does not fit the 32-bit column; only its low 32 bits are kept, and they hold 1.
    kit::call(ref, "set_dmg", (int64_t(1) << 32) + 1);
    EXPECT_EQ(int64_t(kit::call(ref, "get_dmg")), 1);
    kit::call(ref, "set_xp", int64_t(0xFFFFFFFF));
    EXPECT_EQ(int64_t(kit::call(ref, "get_xp")), -1) << "the low 32 bits, sign-extended";

    kit::call(ref, "set_elite", true);
    kit::call(ref, "set_berserk", true);
    EXPECT_EQ(store().flags[size_t(h)], EnemyFlags::ELITE | EnemyFlags::BERSERK);
    kit::call(ref, "set_elite", false);
    EXPECT_EQ(store().flags[size_t(h)], EnemyFlags::BERSERK) << "each bool touches only its bit";

    kit::call(ref, "set_kind", "flailer");
    // The second kind must replace the bits of the first. If set_kind only added bits, the masked
    // value would still carry those of the flailer.
    kit::call(ref, "set_kind", "haunt");
    EXPECT_EQ(store().flags[size_t(h)] & EnemyFlags::KIND_BITS, EnemyFlags::WISP_OR_HAUNT);
    kit::call(ref, "set_state", "lunge");
    EXPECT_EQ(store().motion[size_t(h)], MOTION_LUNGE);
    EXPECT_EQ(text(kit::call(ref, "get_state")), "lunge");
    // A value is planted in the look cache so that the -1 below can only come from set_sprite
    // resetting it.
    store().look_sprite[size_t(h)] = 4;
    kit::call(ref, "set_sprite", "bat");
    EXPECT_EQ(store().sprite_family[size_t(h)], SPRITE_FAMILY_BAT);
    EXPECT_EQ(store().look_sprite[size_t(h)], -1);
    // The flag follows the presence of the key and not its value: foot is 0 here and still sets
    // FOOT. Writing def also refreshes dflags, which is -1 on a fresh enemy.
    kit::call(ref, "set_def", dict({{"foot", 0}}));
    EXPECT_TRUE(store().flags[size_t(h)] & EnemyFlags::FOOT);
    EXPECT_EQ(int64_t(kit::call(ref, "get_dflags")), DFlags::FOOT);

    // The containers are the stored objects: a change in place changes the field.
    Dictionary m = kit::call(ref, "get_m");
    m["in_place"] = 1;
    EXPECT_TRUE(Dictionary(call("get_field", h, FIELD_M)).has("in_place"));
}

TEST_F(EnemyRefTest, AffixCacheFollowsSetAfxUntilMIsWritten) {
    Variant ref = make_ref();
    kit::call(ref, "set_afx", 5);
    EXPECT_EQ(int64_t(kit::call(ref, "get_afx")), 5);
    // 0x85 is binary 1000 0101. get_afx returns only the low seven bits, so the top bit is dropped
    // and 5 remains. In the same way 0x1FF is cut to 0xFF and reads back as 0x7F.
    kit::call(ref, "set_afx", 0x85);
    EXPECT_EQ(int64_t(kit::call(ref, "get_afx")), 5);
    kit::call(ref, "set_afx", 0x1FF);
    EXPECT_EQ(int64_t(kit::call(ref, "get_afx")), 0x7F) << "cut to the cache byte";

    // A planted count shows that set_m resets it. The affix bits behave alike: after the write
    // they come from the affix names in the new dictionary, and the 0x7F set before is gone.
    store().m_count[size_t(handle_of(ref))] = 3;
    kit::call(ref, "set_m", dict({{"affix", array({"gale", "hasted"})}}));
    EXPECT_EQ(store().m_count[size_t(handle_of(ref))], 0);
    EXPECT_EQ(int64_t(kit::call(ref, "get_afx")), AffixBits::GALE | AffixBits::HASTED);
}

TEST_F(EnemyRefTest, StaticSchemaListsFollowTheFieldTable) {
    const Array names = kit::call_static("EnemyRef", "field_names");
    const Array replicated = kit::call_static("EnemyRef", "replicated_fields");
    ASSERT_EQ(names.size(), 54);
    EXPECT_EQ(replicated.size(), 47);
    EXPECT_EQ(text(names[0]), "kind");
    EXPECT_EQ(text(names[53]), "look");
    EXPECT_EQ(text(replicated[46]), "swarm");
    EXPECT_EQ(names[0].get_type(), Variant::STRING);
    EXPECT_EQ(text(names), text(call("field_names")));

    const Dictionary steps = kit::call_static("EnemyRef", "field_steps");
    // A Dictionary keeps its insertion order, so comparing the keys as text checks their order as
    // well as their names.
    EXPECT_EQ(text(steps.keys()), text(array({"pos", "vel", "aim"})));
    EXPECT_EQ(double(steps["pos"]), 0.25);
    EXPECT_EQ(double(steps["vel"]), 8.0);
    // This is 0.02 held as a 32-bit float and widened to double.
    EXPECT_EQ(double(steps["aim"]), 0.019999999552965164);

    const Dictionary clocks = kit::call_static("EnemyRef", "field_clocks");
    // The two loops below name 3 clocks with rate 1 and 14 with rate -1, which together make the
    // 17, so no clock goes unchecked.
    EXPECT_EQ(clocks.size(), 17);
    for (const char *up : {"t", "anim_t", "hit_t"}) EXPECT_EQ(double(clocks[up]), 1.0) << up;
    for (const char *down : {"flash", "squash", "spawn", "burn", "poison", "bleed", "dot_tick", "slow",
                             "freeze", "stun", "cd", "cd2", "state_t", "curse"})
        EXPECT_EQ(double(clocks[down]), -1.0) << down;
}

TEST_F(EnemyRefTest, HurtSetTakesFourFloatsPerCircle) {
    Variant ref = make_ref();
    // Each pair is the number of floats passed and the number of circles kept. A rest of fewer
    // than four floats is dropped, so 5 gives 1 and 3 gives 0. The cap is 24 circles, so 100
    // floats, enough for 25, still give 24. The empty array right after the first case shows that
    // it clears the earlier shape.
    const std::vector<std::pair<int, int64_t>> cases = {{5, 1}, {0, 0}, {3, 0}, {8, 2}, {100, 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        PackedFloat32Array floats;
        for (int i = 0; i < c.first; ++i) floats.push_back(float(i + 1));
        kit::call(ref, "hurt_set", floats);
        EXPECT_EQ(int64_t(kit::call(ref, "hurt_count")), c.second);
        const PackedFloat32Array stored = kit::call(ref, "hurt_get");
        ASSERT_EQ(stored.size(), 4 * c.second);
        for (int64_t i = 0; i < stored.size(); ++i) EXPECT_EQ(stored[i], floats[i]);
    }
}

TEST_F(EnemyRefTest, HurtQueriesUseTheShapeOrTheBodyCircle) {
    Variant ref = make_ref();
    // Without a shape: the body circle of radius 8 centred 8 above pos (0, 0).
    EXPECT_TRUE(bool(kit::call(ref, "hurt_touch", Vector2(0, -8), 0.0)));
    EXPECT_FALSE(bool(kit::call(ref, "hurt_touch", Vector2(0, 8), 0.0))) << "16 away, reach 8";
    EXPECT_FALSE(bool(kit::call(ref, "hurt_touch", Vector2(0, 8), 8.0))) << "16^2 is not greater than 256";
    EXPECT_TRUE(bool(kit::call(ref, "hurt_touch", Vector2(0, 8), 8.01)));
    EXPECT_FALSE(bool(kit::call(ref, "hurt_touch", Vector2(0, -19), 0.0)));
    // The point (0, -19) is 11 from the body centre (0, -8), beyond the reach of 8. An air of 4
    // lifts the centre to (0, -12), which is 7 away, so the same query now touches.
    kit::call(ref, "set_air", 4.0);
    EXPECT_TRUE(bool(kit::call(ref, "hurt_touch", Vector2(0, -19), 0.0))) << "lifted by its height";
    EXPECT_EQ(double(kit::call(ref, "hurt_mult", Vector2(0, -8), 1.0)), 1.0);
    EXPECT_EQ(Vector2(kit::call(ref, "hurt_contact", Vector2(0, -8), 1.0)), Vector2(0, -8));

    // With a shape: one circle of radius 10 and weight 2.5 at (100, 0) from pos (10, 0).
    kit::call(ref, "set_pos", Vector2(10, 0));
    // Circle offsets count from pos, so the centre lies at x = 10 + 100 = 110. The query at x =
    // 115 with radius 6 is well within the joint reach of 16.
    kit::call(ref, "hurt_set", floats({100, 0, 10, 2.5}));
    EXPECT_TRUE(bool(kit::call(ref, "hurt_touch", Vector2(115, 0), 6.0)));
    // With pos (10, 0) and air 4, this point is the exact centre of the body circle, so a miss can
    // only mean that the shape has replaced the body.
    EXPECT_FALSE(bool(kit::call(ref, "hurt_touch", Vector2(10, -12), 1.0)))
        << "the body circle no longer counts";
    EXPECT_EQ(double(kit::call(ref, "hurt_mult", Vector2(115, 0), 6.0)), 2.5);
    EXPECT_EQ(double(kit::call(ref, "hurt_mult", Vector2(0, 0), 1.0)), 1.0) << "shape not touched";
    EXPECT_EQ(Vector2(kit::call(ref, "hurt_contact", Vector2(0, 0), 1.0)), Vector2(0, 0));
    Vector2 expected_contact;
    // The expected point comes from the store's own shape query, so this checks that the ref
    // passes pos, shape and radius on correctly, not the contact formula itself.
    ASSERT_TRUE(store().shape_hit(handle_of(ref), &expected_contact, nullptr, Vector2(115, 0), 6.0, 1.0));
    EXPECT_EQ(Vector2(kit::call(ref, "hurt_contact", Vector2(115, 0), 6.0)), expected_contact);
}

TEST_F(EnemyRefTest, EnemyListsTestTheSlotEachRefHolds) {
    Variant dead = make_ref();
    // Setting dead marks the record but does not free the slot. handles_of and regulars_of
    // therefore still accept this ref, while compact_live drops it.
    kit::call(dead, "set_dead", true);
    Variant live_ref = make_ref();
    Variant swarm_member = make_ref();
    kit::call(swarm_member, "set_swarm", 2);
    // Freed last, so that its slot stays free: these lists test no generation, and a reused slot would pass.
    Variant stale = make_ref();
    call("free_handle", handle_of(stale));
    Variant unbound = make_ref();
    kit::call(unbound, "set_handle", 0);
    const Variant not_a_ref = kit::make("SimEnemies");
    // A script may still list an object it has freed: no ref either.
    const Variant freed = kit::freed_object();

    const Array enemies = array({dead, 5, stale, live_ref, swarm_member, not_a_ref, unbound, freed});
    const PackedInt32Array handles = call("handles_of", enemies);
    EXPECT_EQ(text(handles),
              text(ints({handle_of(dead), 0, 0, handle_of(live_ref), handle_of(swarm_member), 0, 0, 0})));

    const Array regulars = call("regulars_of", enemies);
    ASSERT_EQ(regulars.size(), 2) << "the dead ref is still a live slot; swarm members are not regulars";
    EXPECT_EQ(object_of(regulars[0]), object_of(dead));
    EXPECT_EQ(object_of(regulars[1]), object_of(live_ref));

    // compact_live edits the array in place, so it gets a copy. The copy is shallow, so it holds
    // the same ref objects and the pointer comparisons still work.
    Array compacted = enemies.duplicate();
    call("compact_live", compacted);
    ASSERT_EQ(compacted.size(), 2);
    EXPECT_EQ(object_of(compacted[0]), object_of(live_ref));
    EXPECT_EQ(object_of(compacted[1]), object_of(swarm_member));

    Array spec_case = array({dead, 5, live_ref});
    call("compact_live", spec_case);
    ASSERT_EQ(spec_case.size(), 1);
    EXPECT_EQ(object_of(spec_case[0]), object_of(live_ref));
}

// Dropping the only reference to a ref while compacting releases its enemy mid-walk; the walk goes on over
// the changed store.
TEST_F(EnemyRefTest, CompactLiveSurvivesReleasesDuringTheWalk) {
    Array enemies;
    int64_t dropped = 0;
    {
        // When this block ends, the array's first entry is the only reference left to the dead
        // ref. The other two refs are also held by local variables and so outlive any overwriting
        // of the array.
        Variant only_in_array = make_ref();
        dropped = handle_of(only_in_array);
        kit::call(only_in_array, "set_dead", true);
        enemies.push_back(only_in_array);
    }
    Variant first = make_ref();
    Variant second = make_ref();
    enemies.push_back(first);
    enemies.push_back(second);
    // Moving `first` down overwrites the array's last reference to the dead ref, mid-walk.
    call("compact_live", enemies);
    ASSERT_EQ(enemies.size(), 2);
    EXPECT_EQ(object_of(enemies[0]), object_of(first));
    EXPECT_EQ(object_of(enemies[1]), object_of(second));
    EXPECT_FALSE(live(dropped));
    EXPECT_TRUE(store().validate());
}

// Stopping the library clears state that the whole process shares, so the test runs in its own
// process and does not use the fixture.
TEST(EnemyRef, LeftoverRefAfterShutdownReadsDefaultsAndReleasesNothing) {
    enemytest::in_fresh_process([] {
        kit::library();
        Variant ref = kit::make("EnemyRef");
        // native only borrows the object. The reference is held by ref, so native must not be used
        // after ref is cleared near the end.
        EnemyRef *native = as_enemy_ref(ref);
        ASSERT_NE(native, nullptr);
        // Values unlike the defaults are written while the store is up, so the defaults read after
        // the stop cannot be leftovers of this enemy.
        native->set_hp(5.0);
        native->set_m(dict({{"k", 1}}));

        kit::library().stop();

        // With a capacity of 0 there is no slot left to index, not even the read sink, so the ref
        // has to answer the reads below without one.
        EXPECT_EQ(enemy_store().capacity(), 0);
        EXPECT_TRUE(native->get_dead());
        EXPECT_EQ(native->get_hp(), 1.0);
        EXPECT_EQ(native->get_r(), 8.0);
        EXPECT_EQ(native->get_tgt_hero(), -1);
        EXPECT_TRUE(native->get_m().is_empty());
        EXPECT_EQ(native->get_afx(), 0);
        EXPECT_EQ(native->hurt_count(), 0);
        EXPECT_TRUE(native->hurt_touch(Vector2(0, -8), 0.0)) << "the default body at the origin";
        native->set_hp(9.0);
        // No slot is live after the stop, so any handle fails to bind and the ref ends at 0. Later
        // reads give the same defaults as before.
        native->set_handle(3);
        EXPECT_EQ(native->get_handle(), 0);
        EXPECT_EQ(native->get_hp(), 1.0);
        ref = Variant();
        // The drop of the last reference runs the ref's release path against an empty store, which
        // must neither touch a slot nor make the store grow again.
        EXPECT_EQ(enemy_store().capacity(), 0);
        EXPECT_TRUE(enemy_store().validate());
    });
}

} // namespace
