// SnapScan: change pairs of script objects, dead-reckoned values, timers run forward, copies in and out,
// and EnemyRef fields read and written in the enemy store.

#include "rep_test_kit.hpp"

#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "net/snap_scan.hpp"

#include "kit/classes.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <vector>

namespace {

using namespace godot;
using namespace reptest;

// Holds one SnapScan twice: snap for calls by name, as a script makes them, and native for the
// state that has no script face. native is a plain pointer into the object that snap holds, so
// snap must outlive its use.
class SnapScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        snap = kit::make("SnapScan");
        native = Object::cast_to<oskel::SnapScan>(snap.operator Object *());
    }
    void TearDown() override { EXPECT_TRUE(native->validate()); }

    // Checks the scanner's own invariants after every call, so a test that expects nothing of a
    // result still fails if the call leaves the state broken.
    template <typename... Args>
    Variant call(const std::string &p_method, const Args &...p_args) {
        const Variant out = kit::call(snap, p_method, p_args...);
        EXPECT_TRUE(native->validate()) << p_method;
        return out;
    }
    static PackedInt64Array keys(std::initializer_list<int64_t> p_keys) { return PackedInt64Array(p_keys); }

    Variant snap;
    oskel::SnapScan *native = nullptr;
};

// The order of the rows counts as well as their content. advance, copy_out and copy_in are const
// although they may write to the script objects or the Dictionary: what they leave alone is the
// scanner's memory. No method has default values, so callers pass every argument.
TEST_F(SnapScanTest, MethodTable) {
    const std::vector<kit::MethodRow> rows = kit::methods_of("SnapScan");
    const char *names[] = {"scan", "reckon", "retain", "advance", "clear", "copy_out", "copy_in"};
    const bool is_const[] = {false, false, false, true, false, true, true};
    // Must stop the test on a mismatch, because the loop indexes both arrays by row.
    ASSERT_EQ(rows.size(), std::size(names));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, names[i]);
        EXPECT_EQ(rows[i].is_const, is_const[i]);
        EXPECT_TRUE(rows[i].default_values.empty());
    }
}

TEST_F(SnapScanTest, ScanReportsFieldsThatChangedAtTheirPrecision) {
    const Ref<kit::Fake> o = kit::fake(dict({{"hp", 10.0}, {"pos", Vector2(0.2f, 0.2f)}}));
    const Array names = array({"hp", "pos"});
    const PackedFloat64Array steps({0, 0.5});
    // A first sighting is compared with these blanks. hp equals its blank, and 0.2 at a step of
    // 0.5 is 0.4 steps, which snaps to 0, so the first scan reports nothing.
    const Array blank = array({10.0, Vector2(0, 0)});
    EXPECT_EQ(PackedInt32Array(call("scan", array({o}), keys({1}), names, steps, blank)).size(), 0);
    // 0.3 is 0.6 steps and snaps to 0.5, so pos now differs. The result is a flat list of pairs,
    // object index then name index: {0, 1} is the first object's second name. The key 1 does not
    // appear in it.
    o->set_prop("pos", Vector2(0.2f, 0.3f));
    EXPECT_EQ(PackedInt32Array(call("scan", array({o}), keys({1}), names, steps, blank)),
              PackedInt32Array({0, 1}));

    const Ref<kit::Fake> holder =
        kit::fake(dict({{"obj", o}, {"list", array({1, 2, 3})}, {"objs", array({o})}}));
    const Array fields = array({"obj", "list", "objs"});
    // With no blanks given, every field of a new key is reported once.
    EXPECT_EQ(
        PackedInt32Array(call("scan", array({holder}), keys({2}), fields, PackedFloat64Array(), Array())),
        PackedInt32Array({0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(
        PackedInt32Array(call("scan", array({holder}), keys({2}), fields, PackedFloat64Array(), Array())),
        PackedInt32Array({0, 0, 0, 2}))
        << "objects and object Arrays every scan, the plain Array only when it changes";
    // One element differs from the array of the last scan, which brings the pair {0, 1} back.
    holder->set_prop("list", array({1, 2, 4}));
    EXPECT_EQ(
        PackedInt32Array(call("scan", array({holder}), keys({2}), fields, PackedFloat64Array(), Array())),
        PackedInt32Array({0, 0, 0, 1, 0, 2}));
    EXPECT_EQ(PackedInt32Array(call("scan", array({holder, Variant()}), keys({-1, 3}), fields,
                                    PackedFloat64Array(), Array()))
                  .size(),
              0)
        << "a negative key and a null object are skipped";
}

TEST_F(SnapScanTest, ReckonReportsFirstSightingsAndDrift) {
    const Ref<kit::Fake> o = kit::fake(dict({{"cd", 3.0}}));
    struct Step {
        double now, value;
        PackedFloat64Array expected;
    };
    // A report is four numbers: object index, name index, value, and 1 for a first sighting or 0
    // for drift. From 3.0 at rate -1 the clock predicts 2.0 at time 1, and at time 5 it is held at
    // 0 instead of -2. At time 6 the prediction is still 0, so 2.5 misses by far more than the
    // slack of 0.05.
    const Step steps[] = {
        {0.0, 3.0, PackedFloat64Array({0, 0, 3.0, 1.0})},
        {1.0, 2.0, PackedFloat64Array()},
        {5.0, 0.0, PackedFloat64Array()},
        {6.0, 2.5, PackedFloat64Array({0, 0, 2.5, 0.0})},
    };
    for (const Step &s : steps) {
        o->set_prop("cd", s.value);
        EXPECT_EQ(PackedFloat64Array(call("reckon", array({o}), keys({7}), array({"cd"}),
                                          PackedFloat64Array({-1}), s.now, 0.05)),
                  s.expected)
            << s.now;
    }
    // Four numbers are one report, that of cd. x has no rate, so the pass ends before it.
    EXPECT_EQ(PackedFloat64Array(call("reckon", array({o}), keys({7}), array({"cd", "x"}),
                                      PackedFloat64Array({-1}), 7.0, 0.05))
                  .size(),
              4)
        << "another name count resets the key; a missing rate ends the fields";
}

TEST_F(SnapScanTest, AdvanceRunsTimersForward) {
    const Ref<kit::Fake> o =
        kit::fake(dict({{"a", 0.25}, {"g", 1.0}, {"s", 1.0}, {"gun", false}, {"spin", 2.0}}));
    // The int array picks what drives each timer: 0 is the plain rate, 1 runs only while gun is
    // set, 2 takes the rate from spin. Over 0.5, a would reach 0.25 - 0.5 = -0.25 and is held at
    // 0, while s gains 2.0 * 0.5 = 1 despite its own rate of 0.
    call("advance", array({o}), array({"a", "g", "s"}), PackedFloat64Array({-1, 1, 0}),
         PackedInt32Array({0, 1, 2}), 0.5);
    EXPECT_EQ(Variant(o->prop("a")), Variant(0.0)) << "a count-down stops at 0";
    EXPECT_EQ(Variant(o->prop("g")), Variant(1.0)) << "gated by gun";
    EXPECT_EQ(Variant(o->prop("s")), Variant(2.0)) << "driven by spin";
    // Fewer rates than names. The check inside call is the only one made here.
    call("advance", array({o}), array({"a", "g"}), PackedFloat64Array({-1}), PackedInt32Array({0, 1}), 0.5);
}

TEST_F(SnapScanTest, CopiesAndRetain) {
    const Ref<kit::Fake> o = kit::fake(dict({{"hp", 4}}));
    // A Dictionary is shared by reference, so what copy_out writes is visible in this variable
    // after the call.
    Dictionary out;
    call("copy_out", o, array({"hp"}), out, array({"h"}));
    EXPECT_EQ(Variant(out["h"]), Variant(4));
    call("copy_in", o, array({"hp"}), Dictionary(), array({"h"}));
    EXPECT_EQ(o->prop("hp").get_type(), Variant::NIL) << "a key missing from the Dictionary sets nil";
    // scan and reckon remember keys in separate maps, last_values and clocks. A retain with no
    // keys has to empty both, or objects that are gone would keep their entries.
    call("scan", array({o}), keys({1}), array({"hp"}), PackedFloat64Array(), Array());
    call("reckon", array({o}), keys({1}), array({"hp"}), PackedFloat64Array({0}), 0.0, 0.1);
    call("retain", PackedInt64Array());
    EXPECT_TRUE(native->last_values.empty() && native->clocks.empty());
}

TEST_F(SnapScanTest, EnemyRefFieldsGoStraightToTheStore) {
    const Variant enemy = kit::make("EnemyRef");
    oskel::EnemyRef *ref = oskel::as_enemy_ref(enemy);
    const size_t slot = size_t(ref->slot());
    // Set before the first scan, so that scan remembers 6 and the next one has a difference to
    // find.
    oskel::enemy_store().hp[slot] = 6.0f;
    const Array names = array({"hp", "stun"});
    // The result is dropped on purpose: this scan only sets what the next one compares against.
    call("scan", array({enemy}), keys({1}), names, PackedFloat64Array(), Array());
    oskel::enemy_store().hp[slot] = 5.0f;
    EXPECT_EQ(PackedInt32Array(call("scan", array({enemy}), keys({1}), names, PackedFloat64Array(), Array())),
              PackedInt32Array({0, 0}))
        << "a column changed natively shows at the next scan";
    oskel::enemy_store().stun[slot] = 1.0f;
    // hp has rate 0 and stays. stun goes from 1 to 1 - 0.25 = 0.75, read back from the store's
    // column and not through the reference.
    call("advance", array({enemy}), names, PackedFloat64Array({0, -1}), PackedInt32Array({0, 0}), 0.25);
    EXPECT_EQ(oskel::enemy_store().stun[slot], 0.75f);
}

} // namespace
