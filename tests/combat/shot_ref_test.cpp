// ShotRef as scripts see it: the defaults of record 0, the widths the fields keep, the derived element
// code and look caches, the stale rules (reads of record 0, writes that reset it first), the shared `hit`
// Dictionary, and the binding listing of 138 methods and 68 properties.

#include "shot_test_kit.hpp"

#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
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
using namespace shottest;
using enemytest::text;

namespace {

// Checks the whole store after each test. The refs a test holds are locals and are gone before
// TearDown runs, so the check also covers the slots they gave back.
class ShotRefTest : public ::testing::Test {
protected:
    void SetUp() override { kit::library(); }
    void TearDown() override { EXPECT_TRUE(shot_store().validate()); }
};

// Every script field of the ref, read through its getter and through its property.
std::vector<Variant> read_all(const Variant &p_ref) {
    // Values come back in the order of script_fields(), and the tests below rely on that to pair
    // values[i] with script_fields()[i].
    std::vector<Variant> values;
    for (const ScriptField &field : script_fields()) {
        const Variant by_getter = kit::call(p_ref, "get_" + field.name);
        const Variant by_property = kit::get(p_ref, field.name);
        EXPECT_TRUE(same_value(field, by_property, by_getter)) << field.name;
        values.push_back(by_getter);
    }
    return values;
}

TEST_F(ShotRefTest, FreshAndStaleRefsReadEveryDefault) {
    // Earlier stale writes in this process may have left values in record 0.
    shot_store().reset_record(0);
    const Variant fresh = make_ref();
    const Variant stale = make_ref();
    make_stale(stale);
    // A stale ref resolves to slot 0, so its reads below come from the shared record 0, while the
    // fresh ref reads a record of its own.
    EXPECT_EQ(native(stale).read_slot(shot_store()), 0);
    for (const Variant &ref : {fresh, stale}) {
        const std::vector<Variant> values = read_all(ref);
        for (size_t i = 0; i < values.size(); ++i) {
            const ScriptField &field = script_fields()[i];
            EXPECT_TRUE(same_value(field, values[i], field.value))
                << field.name << " reads " << text(values[i]);
        }
    }
    // These members are not among the script fields, so they are checked in the record itself. The
    // -1 in kinds_seen differs from the kinds version a simulation starts with, 0, so the first
    // step works out the hostile flag instead of trusting the default.
    const ShotRecord &record = shot_store().records[size_t(native(fresh).slot())];
    EXPECT_EQ(record.el_code, SHOT_EL_OTHER);
    EXPECT_EQ(record.step_stamp, -1);
    EXPECT_EQ(record.kinds_seen, -1);
    EXPECT_EQ(record.look_index, -1);
    EXPECT_EQ(record.look_seen, -1);
    EXPECT_FALSE(record.special_motion || record.hostile_kind);
}

TEST_F(ShotRefTest, FieldsKeepTheirStoredWidths) {
    const Variant ref = make_ref();
    // This is 2^40 + 3, too large for 32 bits and not exact as a float, so any narrowing on the
    // way in or out would change it. INT64_MIN and 1e300 do the same for the other wide fields.
    const int64_t big = (int64_t(1) << 40) + 3;
    const struct {
        const char *field;
        Variant written;
        Variant read;
    } cases[] = {
        {"pierce", big, big},
        {"owner", INT64_MIN, INT64_MIN},
        {"life", 1e300, 1e300},
        {"rot", 0.1, 0.1}, // the double itself, not its float
        {"pos", Vector2(0.1f, -0.1f), Vector2(0.1f, -0.1f)},
        {"color", Color(0.1f, 0.2f, 0.3f, 0.4f), Color(0.1f, 0.2f, 0.3f, 0.4f)},
        {"hostile", true, true},
        {"card", String("ace"), String("ace")},
        {"ended", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        kit::set(ref, c.field, c.written);
        const Variant read = kit::get(ref, c.field);
        // The type is compared separately because Variant equality treats an int and a float of
        // the same value as equal.
        EXPECT_EQ(read.get_type(), c.read.get_type());
        EXPECT_TRUE(read == c.read) << text(read);
    }
    EXPECT_NE(double(Vector2(kit::get(ref, "pos")).x), 0.1) << "vectors are float32";
    // An int written as a float and a float as an int convert as the engine converts them.
    kit::set(ref, "bounce", 2.9);
    kit::set(ref, "z", int64_t(3));
    // The fraction is cut off, not rounded: 2.9 becomes 2 and not 3.
    EXPECT_EQ(int64_t(kit::get(ref, "bounce")), 2);
    EXPECT_EQ(double(kit::get(ref, "z")), 3.0);
}

TEST_F(ShotRefTest, WritingElSetsTheElementCode) {
    const Variant ref = make_ref();
    const struct {
        const char *el;
        int32_t code;
    } cases[] = {{"fire", 0}, {"void", 1}, {"holy", 2}, {"storm", 3}, {"Fire", 4}, {"", 4}};
    // Matching is case sensitive: "Fire" names no known element and gets the fallback code 4,
    // while the getter still returns the text exactly as written.
    for (const auto &c : cases) {
        kit::set(ref, "el", c.el);
        EXPECT_EQ(shot_store().records[size_t(native(ref).slot())].el_code, c.code) << c.el;
        EXPECT_EQ(String(kit::call(ref, "get_el")), String(c.el));
    }
}

TEST_F(ShotRefTest, WritingSpriteMakesTheLookCachesStale) {
    const Variant ref = make_ref();
    const size_t slot = size_t(native(ref).slot());
    ShotRecord &record = shot_store().records[slot];
    // Values are planted straight into the record so that a reset can be told from a default. The
    // write to life is the control, and the write to sprite must put both seen markers back to -1,
    // which makes the next lookup start afresh even though the sprite text may be the same.
    record.kinds_seen = 5;
    record.look_seen = 6;
    record.look_index = 2;
    kit::call(ref, "set_life", 0.5);
    EXPECT_EQ(shot_store().records[slot].kinds_seen, 5) << "other fields leave the caches alone";
    kit::call(ref, "set_sprite", "bolt");
    EXPECT_EQ(shot_store().records[slot].kinds_seen, -1);
    EXPECT_EQ(shot_store().records[slot].look_seen, -1);
    EXPECT_EQ(String(kit::get(ref, "sprite")), String("bolt"));
}

TEST_F(ShotRefTest, StaleWritesResetRecordZeroAndNeverReachALiveShot) {
    const Variant first = make_ref();
    const Variant second = make_ref();
    // Both live shots get values that differ from the defaults, so a stale write that reset or
    // overwrote the wrong record would show up. Dictionary and object fields are left out of this.
    for (const Variant &ref : {first, second}) {
        for (const ScriptField &field : script_fields())
            if (field.type != Variant::DICTIONARY && field.type != Variant::OBJECT)
                kit::set(ref, field.name, changed_value(field));
    }
    const std::vector<Variant> first_before = read_all(first), second_before = read_all(second);
    const Variant stale = make_ref();
    make_stale(stale);

    // A stale write first resets record 0 and then stores its value, so life is the one field that
    // differs from the defaults afterwards, whatever earlier stale writes left there.
    kit::call(stale, "set_life", 0.5);
    const std::vector<Variant> stale_values = read_all(stale);
    for (size_t i = 0; i < stale_values.size(); ++i) {
        const ScriptField &field = script_fields()[i];
        const Variant expected = field.name == "life" ? Variant(0.5) : field.value;
        EXPECT_TRUE(same_value(field, stale_values[i], expected)) << field.name;
    }
    kit::set(stale, "r", 9.0);
    // Two stale writes therefore never add up: setting r brings life back to 1.0.
    EXPECT_EQ(double(kit::get(stale, "life")), 1.0) << "the second stale write reset the first";
    EXPECT_EQ(double(kit::get(stale, "r")), 9.0);
    kit::set(stale, "el", "storm");
    EXPECT_EQ(shot_store().records[0].el_code, SHOT_EL_STORM) << "derived in record 0, too";

    const std::vector<Variant> first_after = read_all(first), second_after = read_all(second);
    for (size_t i = 0; i < first_before.size(); ++i) {
        const ScriptField &field = script_fields()[i];
        EXPECT_TRUE(same_value(field, first_after[i], first_before[i])) << field.name;
        EXPECT_TRUE(same_value(field, second_after[i], second_before[i])) << field.name;
    }
    // Writing through a stale ref must not turn record 0 into a live shot.
    EXPECT_FALSE(shot_store().alive[0]);
}

TEST_F(ShotRefTest, HitIsSharedWithTheRecordUntilTheShotDies) {
    Variant ref = make_ref();
    const size_t slot = size_t(native(ref).slot());
    const Variant enemy = kit::make("EnemyRef");
    // A Dictionary is a handle to shared contents, so a key added here lands in the record without
    // calling a setter.
    Dictionary hit = kit::call(ref, "get_hit");
    hit[enemy] = true;
    EXPECT_TRUE(shot_store().records[slot].hit.has(enemy)) << "the native tests see the script's key";
    EXPECT_TRUE(Dictionary(kit::call(ref, "get_hit")).has(enemy));

    Dictionary given;
    kit::call(ref, "set_hit", given);
    // The key is added after set_hit, so the record can have it only if it kept the same
    // Dictionary and not a copy.
    given[1] = 2;
    EXPECT_TRUE(shot_store().records[slot].hit.has(1)) << "set_hit stores the Dictionary itself";

    // This drops the last reference to the shot, which frees its slot.
    ref = Variant();
    EXPECT_TRUE(shot_store().records[slot].hit.is_empty());
    // On death the record takes a new Dictionary instead of clearing the old one, because clearing
    // would also empty the one the script still holds. This is the opposite of a running step,
    // which empties the hit list in place.
    EXPECT_NE(shot_store().records[slot].hit._standin_id(), given._standin_id());
    EXPECT_TRUE(hit.has(enemy)) << "the script's copy keeps its keys";
    EXPECT_EQ(given.size(), 1);
}

TEST_F(ShotRefTest, TargetStoresAnyValueAndHandsItBackUnchanged) {
    const Variant ref = make_ref();
    const Variant enemy = kit::make("EnemyRef");
    // The property is declared with the class EnemyRef, but the setter does not enforce it: an
    // int, a string or nil is kept as it is, so code reading target must check what it got.
    const Variant values[] = {enemy, int64_t(4), String("boss"), Variant()};
    for (const Variant &value : values) {
        kit::set(ref, "target", value);
        EXPECT_TRUE(kit::get(ref, "target") == value) << text(value);
    }
}

// The method table: get_handle, replicated_fields, then a get_/set_ pair per script field.
TEST_F(ShotRefTest, BindsOneHundredThirtyEightMethodsInRecordOrder) {
    struct Expected {
        std::string name;
        std::vector<std::string> args;
        bool is_static;
    };
    // Two methods come first, then two for each of the 68 script fields, which makes 2 + 2 * 68 =
    // 138. Adding a field changes the count asserted below.
    std::vector<Expected> expected = {{"get_handle", {}, false}, {"replicated_fields", {}, true}};
    for (const ScriptField &field : script_fields()) {
        expected.push_back({"get_" + field.name, {}, false});
        expected.push_back({"set_" + field.name, {"v"}, false});
    }
    const std::vector<kit::MethodRow> bound = kit::methods_of("ShotRef");
    ASSERT_EQ(expected.size(), 138u);
    // The sizes must match before the loop, since it uses one index for both lists.
    ASSERT_EQ(bound.size(), expected.size());
    for (size_t i = 0; i < bound.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(bound[i].name, expected[i].name);
        EXPECT_EQ(bound[i].arg_names, expected[i].args);
        EXPECT_EQ(bound[i].is_static, expected[i].is_static);
        EXPECT_TRUE(bound[i].default_values.empty());
    }
}

TEST_F(ShotRefTest, RegistersSixtyEightPropertiesTypedAsTheirFields) {
    const std::vector<kit::PropertyRow> properties = kit::properties_of("ShotRef");
    // The 68 of the test's name follows from the method count asserted above: (138 - 2) / 2.
    ASSERT_EQ(properties.size(), script_fields().size());
    for (size_t i = 0; i < properties.size(); ++i) {
        const kit::PropertyRow &p = properties[i];
        const ScriptField &field = script_fields()[i];
        SCOPED_TRACE(field.name);
        EXPECT_EQ(p.name, field.name);
        EXPECT_EQ(p.type, field.type);
        EXPECT_EQ(p.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
        EXPECT_EQ(p.setter, "set_" + field.name);
        EXPECT_EQ(p.getter, "get_" + field.name);
        // Just target carries a class name; the other properties are described by their type
        // alone.
        EXPECT_EQ(p.class_name, field.name == "target" ? "EnemyRef" : "");
    }
}

TEST_F(ShotRefTest, ReplicatedFieldsAreTheScriptFieldsWithoutHitAndEnded) {
    // The call needs no instance, as the method is static.
    const kit::CallResult result = kit::try_call_static("ShotRef", "replicated_fields");
    ASSERT_TRUE(result.ok()) << result.message;
    const Array names = result.value;
    std::vector<std::string> expected;
    // Leaving out two of the 68 fields gives the 66 names asserted below.
    for (const ScriptField &field : script_fields())
        if (field.name != "hit" && field.name != "ended") expected.push_back(field.name);
    ASSERT_EQ(names.size(), 66);
    ASSERT_EQ(size_t(SHOT_REPLICATED_COUNT), expected.size());
    for (int64_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i].get_type(), Variant::STRING);
        EXPECT_EQ(text(names[i]), expected[size_t(i)]);
        // The native name table must start with the replicated fields in this same order, because
        // one index serves both lists. A field that is not replicated may not be placed among its
        // first 66 entries.
        EXPECT_EQ(std::string(shot_field_names[i]), expected[size_t(i)]);
    }
}

TEST_F(ShotRefTest, AsShotRefAcceptsOnlyShotRefs) {
    const Variant ref = make_ref();
    // The result is the native object behind the Variant itself. Another class, nil or a plain
    // number gives null, so a caller has to test the pointer before using it.
    EXPECT_EQ(as_shot_ref(ref), &native(ref));
    EXPECT_EQ(as_shot_ref(kit::make("EnemyRef")), nullptr);
    EXPECT_EQ(as_shot_ref(Variant()), nullptr);
    EXPECT_EQ(as_shot_ref(int64_t(1)), nullptr);
}

} // namespace
