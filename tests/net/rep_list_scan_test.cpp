// Scanning lists of shots, pickups and plain script objects into their records: the native readers of the
// two stores, clocks of every kind, shot keyframes, the airborne-pickup rule and script code run mid-scan.

#include "rep_test_kit.hpp"

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "core/engine_names.hpp"
#include "net/rep_list_readers.hpp"

#include "kit/fake.hpp"

#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace godot;
using namespace reptest;

// Each test hands a list to scan(), which gives element i the key i + 1, and reads the outcome
// through recorded() or record(). The first element is therefore record "e1", and element numbers
// in the tests start at 1. Tests that run several cases call clear between them, because the cases
// share "e1" and an old record would hide what the new scan wrote.
class RepListScan : public RepCoreTest {
protected:
    // The three arrays run in parallel: entry i of each describes one clock field by name, rate
    // and kind. A default Clocks is empty, so a plain scan() has no clocks.
    struct Clocks {
        Array names;
        PackedFloat64Array rates;
        PackedInt32Array kinds;
    };

    // Scans one list with the same step for every field.
    void scan(const Array &p_objs, const Array &p_fields, double p_now = 0, const Clocks &p_clocks = Clocks(),
              bool p_shot_pos = false, double p_slack = 0.01) {
        PackedInt64Array keys;
        PackedFloat64Array steps;
        for (int64_t i = 0; i < p_objs.size(); ++i) keys.push_back(i + 1);
        // 0.0078125 is 1/128, the same grid that encoding rounds to without a step. A vector
        // scanned with it can therefore be compared with a plain encode() of the same value.
        for (int64_t k = 0; k < p_fields.size(); ++k) steps.push_back(0.0078125);
        call("scan_list", p_objs, keys, p_fields, steps, Dictionary(), p_clocks.names, p_clocks.rates,
             p_clocks.kinds, p_now, p_slack, p_shot_pos, stack, Callable());
        // The stack is lent to the encoder for the length of the call, so anything left in it
        // would leak into the next scan. Both stores are validated after each scan too, since some
        // tests change them from script code while the list is being read.
        EXPECT_TRUE(stack.is_empty());
        EXPECT_TRUE(oskel::shot_store().validate());
        EXPECT_TRUE(oskel::pickup_store().validate());
    }

    Variant recorded(int p_index, const char *p_field) {
        return call("get_v", StringName(String("e") + String::num_int64(p_index)), sn(p_field));
    }

    // A value of the field's type that is not its default.
    static Variant other_value(const Variant &p_default, int p_salt) {
        // The salt, the field's index in the caller, keeps most fields of one type apart, so a
        // reader that returns its neighbour's field is noticed. Colours share one value, a bool
        // can only be flipped, and types not listed here keep their default. The fractions 3.3 and
        // 7.3 lie off the 1/128 grid, so rounding is exercised as well.
        switch (p_default.get_type()) {
        case Variant::VECTOR2:
            return Vector2(3.3f + p_salt, -1.7f);
        case Variant::FLOAT:
            return 7.3 + p_salt;
        case Variant::INT:
            return int64_t(11 + p_salt);
        case Variant::BOOL:
            return !bool(p_default);
        case Variant::STRING:
            return String("v") + String::num_int64(p_salt);
        case Variant::COLOR:
            return Color(0.25f, 0.5f, 0.75f, 1.0f);
        default:
            return p_default;
        }
    }

    Dictionary stack;
};

// Every name of the two tables records what the Ref's own getter answers, encoded as any value is.
TEST_F(RepListScan, StoreReadersMatchTheRefsOwnGetters) {
    struct Table {
        const char *ref_class;
        size_t rows;
    };
    for (const Table &table : {Table{"ShotRef", 66}, Table{"PickupRef", 18}}) {
        SCOPED_TRACE(table.ref_class);
        call("clear");
        const Variant ref = kit::make(table.ref_class);
        const Array names = kit::call_static(table.ref_class, "replicated_fields");
        ASSERT_EQ(size_t(names.size()), table.rows);
        for (int64_t k = 0; k < names.size(); ++k) {
            const std::string name = String(names[k]).utf8().get_data();
            // These three keep the value a fresh Ref has. They are still scanned and compared
            // below, only without a changed value.
            if (name == "target" || name == "item" || name == "kind") continue;
            kit::set(ref, name, other_value(kit::get(ref, name), int(k)));
        }
        scan(array({ref}), names);
        for (int64_t k = 0; k < names.size(); ++k) {
            const std::string name = String(names[k]).utf8().get_data();
            SCOPED_TRACE(name);
            Dictionary no_stack;
            // The expected value takes the slow path, property getter then encode(), while the
            // scan went through the native readers. Type and value are compared separately, so
            // that an int and a float of equal value do not pass as the same.
            const Variant expected = core->encode(kit::get(ref, name), no_stack, Callable());
            const Variant got = recorded(1, name.c_str());
            EXPECT_EQ(got.get_type(), expected.get_type());
            EXPECT_EQ(got, expected);
        }
    }
    // Collecting the names into sets makes the counts below count distinct names. They must equal
    // the row counts checked against replicated_fields above, so a field added on one side only
    // fails here.
    std::set<std::string> shot_names, pickup_names;
    for (const auto &[name, reader] : oskel::engine_names<oskel::ShotFieldReaders>().by_name)
        shot_names.insert(String(name).utf8().get_data());
    for (const auto &[name, reader] : oskel::engine_names<oskel::PickupFieldReaders>().by_name)
        pickup_names.insert(String(name).utf8().get_data());
    EXPECT_EQ(shot_names.size(), 66u);
    EXPECT_EQ(pickup_names.size(), 18u);
    EXPECT_EQ(shot_names.count("hit") + shot_names.count("ended"), 0u);
}

TEST_F(RepListScan, AStaleShotReadsTheDefaultRecord) {
    const Variant shot = kit::make("ShotRef");
    kit::set(shot, "dmg", 9.0);
    // The typed pointer is needed for the slot and the generation the ref was bound with. Both are
    // passed to release() so that the slot is given up while the script-side ref still points at
    // it.
    oskel::ShotRef *ref = oskel::as_shot_ref(shot);
    // Released behind the ref's back and handed to another shot: the ref's generation no longer matches.
    oskel::shot_store().release(ref->slot(), ref->bound_generation(), ref);
    const Variant other = kit::make("ShotRef");
    // Three different values tell the outcomes apart: 9.0 would be the old contents, 5.0 the
    // record of the other shot, and 1.0 is the default a stale ref must read.
    kit::set(other, "dmg", 5.0);
    // The shot comes first, so the list is read as a list of shots. The nil and the 7 behind it
    // check that elements of another type do not upset such a scan.
    scan(array({shot, Variant(), 7}), array({"dmg", "name_outside_the_table"}));
    EXPECT_EQ(recorded(1, "dmg"), Variant(1.0)) << "slot 0's default";
    EXPECT_EQ(recorded(1, "name_outside_the_table").get_type(), Variant::NIL)
        << "falls back to the property get";
}

TEST_F(RepListScan, PlainObjectsAreReadThroughTheirProperties) {
    const Ref<kit::Fake> plain = kit::fake(dict({{"hp", 3}, {"pos", Vector2(1, 2)}}));
    const Variant shot = kit::make("ShotRef");
    kit::set(shot, "dmg", 4.0);
    // The first element decides: a null first makes a plain list, the ShotRef is read by property.
    scan(array({Variant(), shot, plain}), array({"dmg", "hp"}));
    EXPECT_EQ(recorded(2, "dmg"), Variant(4.0));
    EXPECT_EQ(recorded(3, "hp"), Variant(3));
    // "pos" is not among the scanned fields. The scan fills the record's own position from the
    // object regardless of the field list.
    EXPECT_EQ(record("e3")->pos, Vector2(1, 2));
    EXPECT_EQ(record("e1"), nullptr) << "a null element is skipped";
}

TEST_F(RepListScan, ClocksOfEveryKind) {
    struct Case {
        const char *what;
        int32_t kind;
        double rate;
        double spin;
        bool gun;
        double base, base_t, now, value, slack;
        bool written;
    };
    // Each row scans base at base_t, then value at now, and expects a write only if value is off
    // the prediction. Kind 2 runs at the shot's spin: 1.0 + 3.0 * (2.5 - 2.0) = 2.5, so 2.5 is
    // silent and 2.0 is written. Kind 1 runs only while gun is set: 1.0 + 1 * 2.0 = 3.0, otherwise
    // it stays at 1.0. Kind 0 uses its rate as given, and 0.5 - 2.0 is clamped to 0.
    const Case cases[] = {
        {"spin drives kind 2", 2, 0, 3.0, false, 1.0, 2.0, 2.5, 2.5, 0.01, false},
        {"spin off the prediction", 2, 0, 3.0, false, 1.0, 2.0, 2.5, 2.0, 0.01, true},
        {"gun clear holds kind 1", 1, 1, 0, false, 1.0, 0.0, 5.0, 1.0, 0.01, false},
        {"gun clear: a change is written", 1, 1, 0, false, 1.0, 0.0, 5.0, 1.5, 0.01, true},
        {"gun set runs kind 1", 1, 1, 0, true, 1.0, 0.0, 2.0, 3.0, 0.01, false},
        {"count-down clamps at 0", 0, -1, 0, false, 0.5, 0.0, 2.0, 0.0, 0.1, false},
        {"count-up", 0, 1, 0, false, 0.5, 0.0, 2.0, 2.5, 0.1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        call("clear");
        const Variant shot = kit::make("ShotRef");
        kit::set(shot, "spin", c.spin);
        kit::set(shot, "gun", c.gun);
        Clocks clocks;
        clocks.names = array({"life"});
        clocks.rates.push_back(c.rate);
        clocks.kinds.push_back(c.kind);
        kit::set(shot, "life", c.base);
        // The field list is empty, so "life" reaches the record as a clock only. This scan sets
        // the base, and its own log entries are counted before the second scan so that they do not
        // blur the result.
        scan(array({shot}), Array(), c.base_t, clocks);
        const size_t log = record("e1")->change_log.size();
        kit::set(shot, "life", c.value);
        scan(array({shot}), Array(), c.now, clocks, false, c.slack);
        EXPECT_EQ(record("e1")->change_log.size(), log + (c.written ? 1 : 0));
    }
}

TEST_F(RepListScan, AStraightShotSendsOneKeyframeUntilItDrifts) {
    const Variant shot = kit::make("ShotRef");
    kit::set(shot, "vel", Vector2(100, 0));
    int keyframes = 0;
    for (int frame = 0; frame < 10; ++frame) {
        const double now = frame * 0.1;
        Vector2 pos(float(100 * now), 0);
        // Sidesteps by 1 (within the drift), then by 2, and flies straight on from there.
        if (frame >= 6) pos.y = frame == 6 ? 1.0f : 2.0f;
        kit::set(shot, "pos", pos);
        const size_t before = record("e1") ? record("e1")->change_log.size() : 0;
        scan(array({shot}), Array(), now, Clocks(), true);
        if (record("e1")->change_log.size() > before) ++keyframes;
        EXPECT_EQ(record("e1")->pos, pos) << "the record keeps the unsnapped position";
    }
    EXPECT_EQ(keyframes, 2) << "the first scan, then once the drift reaches 1.5";
    // 0.7 would become 0.703125 on the 1/128 grid, so this also shows that the keyframe time is
    // not rounded to that grid.
    EXPECT_DOUBLE_EQ(double(recorded(1, "@pt")), 0.7)
        << "the time of the second keyframe, to the millisecond";
}

TEST_F(RepListScan, AirbornePickupsSkipTheirMotionFromRevisionTwo) {
    const Variant pickup = kit::make("PickupRef");
    const Array fields = array({"pos", "z", "val"});
    // p_val doubles as the x position, so each step moves the pickup to a new place. A skipped
    // motion then shows as a recorded "pos" that still holds an earlier step's x.
    const auto airborne_step = [&](double p_z, double p_vz, int p_val) {
        kit::set(pickup, "z", p_z);
        kit::set(pickup, "vz", p_vz);
        kit::set(pickup, "pos", Vector2(float(p_val), 0));
        kit::set(pickup, "val", p_val);
        scan(array({pickup}), fields);
    };
    struct Step {
        double z, vz;
        int val;
        bool motion_recorded;
    };
    for (int rev : {2, 1}) {
        SCOPED_TRACE(rev);
        call("clear");
        call("set_sync_rev", rev);
        // With revision 2 the first scan records the position even in the air, since nothing is
        // known yet. Step 2 is airborne and leaves (1, 0) in place, the two steps on the ground
        // record again, and step 5 leaves (4, 0). Revision 1 records all five.
        const Step steps[] = {
            {5, 1, 1, true}, {6, 1, 2, rev < 2}, {0, 0, 3, true}, {0, 0, 4, true}, {2, 3, 5, rev < 2}};
        for (const Step &s : steps) {
            airborne_step(s.z, s.vz, s.val);
            EXPECT_EQ(recorded(1, "val"), Variant(s.val)) << "other fields always";
            EXPECT_EQ(recorded(1, "pos") == Variant(Vector2(float(s.val), 0)), s.motion_recorded) << s.val;
        }
    }
}

TEST_F(RepListScan, ShortArraysAreCutAndTickZeroKeepsScannedValues) {
    const Ref<kit::Fake> a = kit::fake(dict({{"hp", 3}}));
    const Ref<kit::Fake> b = kit::fake(dict({{"hp", 4}}));
    PackedInt64Array keys;
    keys.push_back(1);
    // Every group of parallel arrays is cut to its shortest member: two objects but one key, two
    // fields but one step, one clock name but no rate. So "e2", "x" and "t" must all stay absent.
    call("scan_list", array({a, b}), keys, array({"hp", "x"}), PackedFloat64Array({0.0}), dict({{"hp", 1}}),
         array({"t"}), PackedFloat64Array(), PackedInt32Array({0, 0}), 0.0, 0.01, false, stack, Callable());
    EXPECT_EQ(recorded(1, "hp"), Variant(3));
    EXPECT_FALSE(bool(call("has_record", sn("e2")))) << "one key: one object";
    EXPECT_FALSE(bool(call("has_v", sn("e1"), sn("x"))));
    EXPECT_FALSE(bool(call("has_v", sn("e1"), sn("t"))));
    call("scan_list", array({a}), keys, array({"hp"}), PackedFloat64Array({0.0}), dict({{"hp", 1}}), Array(),
         PackedFloat64Array(), PackedInt32Array(), 0.0, 0.01, false, stack, Callable());
    EXPECT_EQ(recorded(1, "hp"), Variant(3)) << "at tick 0 the defaults are not applied again";
}

// A field whose encoding runs script code that grows the shot store (moving every record) and frees
// other shots: the scan goes on reading the right record.
TEST_F(RepListScan, ShotsMadeAndFreedMidScan) {
    Ref<Script> script;
    script.instantiate();
    std::vector<Variant> made;
    // The callable is asked for the field list of a "thing" while the scan is encoding one, which
    // puts its body in the middle of the walk.
    call("codec_setup", dict({{script, "thing"}}), kit::callable([&made](const std::vector<Variant> &) {
             for (int i = 0; i < 300; ++i) made.push_back(kit::make("ShotRef"));
             // Of the 300 new shots the first 150 are dropped again, so the store has both grown
             // and taken back slots before the scan reads on.
             made.erase(made.begin(), made.begin() + 150);
             return Variant(reptest::array({"n"}));
         }),
         Dictionary(), Dictionary());
    const Ref<kit::Fake> thing = kit::fake(dict({{"n", 1}}));
    thing->set_script(script);
    const Variant shot = kit::make("ShotRef");
    kit::set(shot, "target", thing);
    kit::set(shot, "dmg", 6.5);
    kit::set(shot, "life", 2.5);
    // "target" comes first on purpose: its encoding runs the callback, and "dmg" and "life" are
    // read from the moved record afterwards.
    scan(array({shot}), array({"target", "dmg", "life"}));
    EXPECT_EQ(recorded(1, "dmg"), Variant(6.5));
    EXPECT_EQ(recorded(1, "life"), Variant(2.5));
    // 300 new shots and the scanned one need more than 300 slots, which proves that the callback
    // really ran.
    EXPECT_GT(oskel::shot_store().slot_count(), 300);
    made.clear();
}

// A field whose encoding runs script code that empties the scanned list: the scan ends where the list now
// ends, and what it read before stays recorded.
TEST_F(RepListScan, TheListEmptiedMidScan) {
    // An Array shares its contents with its copies, and the callback captures this variable by
    // reference. Clearing it therefore empties the very list the scan is walking.
    Array list;
    Ref<Script> script;
    script.instantiate();
    call("codec_setup", dict({{script, "thing"}}), kit::callable([&list](const std::vector<Variant> &) {
             list.clear();
             return Variant(reptest::array({"n"}));
         }),
         Dictionary(), Dictionary());
    const Ref<kit::Fake> thing = kit::fake(dict({{"n", 1}}));
    thing->set_script(script);
    const Ref<kit::Fake> first = kit::fake(dict({{"hp", 3}, {"gem", thing}}));
    const Ref<kit::Fake> second = kit::fake(dict({{"hp", 4}, {"gem", thing}}));
    list = array({first, second});
    // "hp" is recorded before "gem" runs the callback. The keys for both elements were built
    // before the call, so only a fresh look at the list's size keeps the scan from reaching the
    // second one.
    scan(list, array({"hp", "gem"}));
    EXPECT_EQ(recorded(1, "hp"), Variant(3));
    EXPECT_FALSE(bool(call("has_record", sn("e2"))));
}

} // namespace
