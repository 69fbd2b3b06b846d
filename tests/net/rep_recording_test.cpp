// Recording script objects field by field: the pair protocol, raw Dictionaries, anchored lists, element
// streams from growing lists and patched writes.

#include "rep_test_kit.hpp"

#include "kit/fake.hpp"

#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <map>
#include <vector>

namespace {

using namespace godot;
using namespace reptest;

// SetUp registers two scripts with one callback that answers their field lists from the fields
// map, and the tests record into the records "h1" and "k". Floats and other plain values are
// written to the record at once. Containers and objects come back as pairs, which the caller must
// store with put_enc. Tests that need a callback with side effects extend key_of and call
// codec_setup again, which replaces this setup.
class RepRecording : public RepCoreTest {
protected:
    void SetUp() override {
        RepCoreTest::SetUp();
        gem_script.instantiate();
        item_script.instantiate();
        key_of[gem_script] = "gem";
        key_of[item_script] = "item";
        // The map is keyed by raw pointers, which stay valid because the Ref members below keep
        // both scripts alive.
        fields[gem_script.ptr()] = array({"lv"});
        fields[item_script.ptr()] = array({"n"});
        call("codec_setup", key_of, kit::callable([this](const std::vector<Variant> &p_args) {
                 // The first argument is the script whose fields are wanted. A script that is not
                 // in the map gets an empty list, since operator[] inserts a default Array.
                 return fields[p_args[0].get_validated_object()];
             }),
             Dictionary(), Dictionary());
    }

    Array rec_fields(const Variant &p_o, const Array &p_snames, const PackedFloat64Array &p_steps) {
        // The result is one flat array, name, value, name, value, and not an array of two-element
        // arrays.
        const Array pairs = call("rec_fields", sn("h1"), p_o, p_snames, p_steps, stack, Callable());
        EXPECT_TRUE(stack.is_empty());
        return pairs;
    }

    Ref<Script> gem_script, item_script;
    Dictionary key_of;
    std::map<Object *, Array> fields;
    Dictionary stack;
};

TEST_F(RepRecording, FieldsAreRecordedByKind) {
    const Ref<kit::Fake> hero =
        kit::fake(dict({{"a", 0.1},
                        {"b", 5},
                        {"cb", kit::callable([](const std::vector<Variant> &) { return Variant(); })},
                        {"list", array({1, 2})}}));
    // Fields and steps are cut to the shorter of the two, so "b" is not looked at. The step of
    // 0.25 has no effect on a float either: 0.1 * 128 = 12.8 rounds to 13, and 13 / 128 =
    // 0.1015625.
    EXPECT_EQ(rec_fields(hero, array({"a", "b"}), PackedFloat64Array({0.25})), Array()) << "only a: one step";
    EXPECT_EQ(Variant(call("get_v", sn("h1"), sn("a"))), Variant(0.1015625)) << "a float is written at once";
    EXPECT_FALSE(bool(call("has_v", sn("h1"), sn("b"))));

    // The two cases differ in the record. A Callable leaves no entry at all, while a missing
    // property leaves an entry that holds nil.
    EXPECT_EQ(rec_fields(hero, array({"cb", "missing"}), PackedFloat64Array({0, 0})), Array());
    EXPECT_FALSE(bool(call("has_v", sn("h1"), sn("cb")))) << "a Callable is never written";
    EXPECT_TRUE(bool(call("has_v", sn("h1"), sn("missing"))));
    EXPECT_EQ(call("get_v", sn("h1"), sn("missing")).get_type(), Variant::NIL)
        << "a missing property reads nil";

    EXPECT_EQ(rec_fields(Variant(static_cast<Object *>(nullptr)), array({"a"}), PackedFloat64Array({0})),
              Array());
    // The calls above created "h1", so it has to go first. Otherwise the check below could not
    // tell whether the null object made a record.
    call("erase_record", sn("h1"));
    rec_fields(Variant(static_cast<Object *>(nullptr)), array({"a"}), PackedFloat64Array({0}));
    EXPECT_FALSE(bool(call("has_record", sn("h1")))) << "a null object creates no record";
}

// A container is compared with a memo, not with the stored value alone. Until the field has been
// written once, each call returns the pair again. After that a change is returned a single time,
// so a caller that drops that pair does not get it again while the value stays the same.
TEST_F(RepRecording, PairsAreReturnedUntilTheCallerWritesThem) {
    const Ref<kit::Fake> hero = kit::fake(dict({{"list", array({1, 2})}}));
    const Array names = array({"list"});
    const PackedFloat64Array steps({0});
    EXPECT_EQ(rec_fields(hero, names, steps), array({sn("list"), array({1, 2})}));
    EXPECT_EQ(rec_fields(hero, names, steps), array({sn("list"), array({1, 2})})) << "never written: again";
    call("put_enc", sn("h1"), sn("list"), array({1, 2}));
    EXPECT_EQ(rec_fields(hero, names, steps), Array()) << "written: silent";
    hero->set_prop("list", array({1, 3}));
    EXPECT_EQ(rec_fields(hero, names, steps), array({sn("list"), array({1, 3})}));
    EXPECT_EQ(Variant(call("get_v", sn("h1"), sn("list"))), Variant(array({1, 2}))) << "stored until written";
    EXPECT_EQ(rec_fields(hero, names, steps), Array()) << "handed back once: the memo moved";
}

TEST_F(RepRecording, UnchangedObjectsCostOneWalkOfTheirFields) {
    const Ref<kit::Fake> gem = kit::fake(dict({{"lv", 1}}));
    gem->set_script(gem_script);
    const Ref<kit::Fake> hero = kit::fake(dict({{"gem", gem}}));
    const Array names = array({"gem"});
    const PackedFloat64Array steps({0});
    const Array first = rec_fields(hero, names, steps);
    EXPECT_EQ(first, array({sn("gem"), dict({{"@o", "gem"}, {"f", dict({{"lv", 1}})}})}));
    call("put_enc", sn("h1"), sn("gem"), first[1]);
    // The counter is taken after the first encoding and the write, so the difference below belongs
    // to one call. One read means that the hash alone found the object unchanged, as encoding it
    // would read "lv" again.
    const int reads = gem->reads("lv");
    EXPECT_EQ(rec_fields(hero, names, steps), Array());
    EXPECT_EQ(gem->reads("lv"), reads + 1) << "the hash reads it; nothing is encoded";
    // The hero still refers to the same gem object. Only a hash that goes into the gem's own
    // fields can notice this change.
    gem->set_prop("lv", 2);
    EXPECT_EQ(rec_fields(hero, names, steps),
              array({sn("gem"), dict({{"@o", "gem"}, {"f", dict({{"lv", 2}})}})}));
}

TEST_F(RepRecording, RawDictionariesQuantiseAndStepOnlyVectors) {
    // Both "x" and "p" have a step of 0.25, but only the vector uses it: (3.3, 4.9) becomes (3.25,
    // 5.0). "x" goes to the 1/128 grid, 1.3 to 166 / 128 = 1.296875, and so does "v", which has no
    // step: 1.004 to 129 / 128. All three are written at once, hence no pairs.
    EXPECT_EQ(Array(call("rec_raw", sn("k"),
                         dict({{"x", 1.3}, {"p", Vector2(3.3f, 4.9f)}, {"v", Vector2(1.004f, 0)}}),
                         dict({{"x", 0.25}, {"p", 0.25}}), stack, Callable())),
              Array());
    EXPECT_EQ(Variant(call("get_v", sn("k"), sn("x"))), Variant(1.296875));
    EXPECT_EQ(Variant(call("get_v", sn("k"), sn("p"))), Variant(Vector2(3.25f, 5.0f)));
    EXPECT_EQ(Variant(call("get_v", sn("k"), sn("v"))), Variant(Vector2(1.0078125f, 0)));
}

TEST_F(RepRecording, AnchoredListsRecordCopiesWithAbsoluteTimes) {
    const Dictionary data = dict({{"keep", 1}, {"local", 2}});
    const Dictionary element = dict({{"t", 0.12345},
                                     {"id", 3},
                                     {"owner", 9},
                                     {"angle", 1.5},
                                     {"def", dict({{"arch", "spinner"}})},
                                     {"data", data}});
    const Array list = array({element, 7});
    // The copy has to be deep. A shallow one would share the nested dictionaries, and a change
    // made inside "data" would show in both and go unnoticed.
    const Array before = list.duplicate(true);
    const Array pairs = call("rec_anchored", sn("k"), sn("marks"), list, "t", 10.0, array({"owner", "def"}),
                             array({"spinner"}), array({"local"}), stack, Callable());
    ASSERT_EQ(pairs.size(), 2);
    const Dictionary recorded = Array(pairs[1])[0];
    // "t" is replaced by "t@", the anchor 10.0 plus 0.12345. "owner" and "def" are dropped by
    // name, "local" is dropped from inside "data", and "angle" is gone for this element, whose def
    // has the listed arch "spinner".
    EXPECT_EQ(recorded, dict({{"id", 3}, {"data", dict({{"keep", 1}})}, {"t@", 10.125}}))
        << "10.123 to the millisecond, then on the replication grid";
    EXPECT_EQ(Variant(Array(pairs[1])[1]), Variant(Dictionary())) << "a non-Dictionary element reads as {}";
    EXPECT_TRUE(Variant(list).hash_compare(Variant(before))) << "the caller's list is untouched";
    EXPECT_TRUE(Dictionary(element["data"]).has("local"));
}

TEST_F(RepRecording, StreamsSendOnlyTheNewElementsOfAGrowingList) {
    std::vector<Ref<kit::Fake>> items;
    for (int i = 0; i < 40; ++i) {
        Ref<kit::Fake> item = kit::fake(dict({{"n", i}}));
        item->set_script(item_script);
        items.push_back(item);
    }
    // Each call builds a new Array, so a grown list can only be recognised by its elements, not by
    // being the same Array.
    const auto list_of = [&](std::initializer_list<int> p_indices) {
        Array list;
        for (int i : p_indices) list.push_back(items[size_t(i)]);
        return list;
    };
    const auto packed = [](int p_n) { return Variant(dict({{"@O", array({"item", array({p_n})})}})); };
    const auto last_entry = [this]() {
        const std::vector<oskel::StreamEntry> &stream = record("k")->streams.at(sn("s"));
        return stream.back().elements;
    };
    const auto stream = [&](const Array &p_list, int p_cap, int p_keep) {
        return bool(
            call("rec_stream", sn("k"), sn("s"), sn("feed"), p_list, p_cap, p_keep, stack, Callable()));
    };
    call("set_tick", 1);
    EXPECT_TRUE(stream(list_of({0, 1, 2}), 2, 100));
    EXPECT_EQ(last_entry(), array({packed(1), packed(2)})) << "cap 2 keeps the newest";
    call("set_tick", 2);
    EXPECT_TRUE(stream(list_of({0, 1, 2, 3}), 2, 100));
    EXPECT_EQ(last_entry(), array({packed(3)}));
    call("set_tick", 3);
    EXPECT_TRUE(stream(list_of({30}), 2, 100));
    EXPECT_EQ(last_entry(), array({packed(30)})) << "a replaced list: everything is new";

    // The list starts with 30, the last element taken from the feed, so the 20 behind it are new.
    // Items 0 to 3 were sent earlier and are sent again, because the list that held them has since
    // been replaced.
    Array grown = list_of({30});
    for (int i = 0; i < 20; ++i) grown.push_back(items[size_t(i)]);
    call("set_tick", 4);
    EXPECT_TRUE(stream(grown, 100, 100));
    EXPECT_EQ(last_entry().size(), 20) << "the remembered tail still matches";
    EXPECT_FALSE(stream(grown, 100, 100)) << "nothing new";
    EXPECT_FALSE(stream(list_of({5}), 0, 100)) << "cap 0 appends nothing";
    EXPECT_FALSE(stream(list_of({6}), INT32_MIN, 100));
    // What is remembered of a feed is bounded, however long the list gets.
    EXPECT_LE(core->stream_tails.at(sn("feed")).size(), oskel::RepCore::STREAM_TAIL);

    const size_t entries = record("k")->streams.at(sn("s")).size();
    // The entries date from ticks 1 to 4. At tick 40 with 30 ticks kept they are all too old, and
    // they are dropped even though this call appends nothing.
    call("set_tick", 40);
    EXPECT_FALSE(stream(list_of({6}), 0, 30)) << "nothing appended";
    EXPECT_LT(record("k")->streams.at(sn("s")).size(), entries) << "but entries older than 30 ticks go";
    // The lowest tick minus the longest keep time does not fit in 64 bits. The call must still
    // return normally and append nothing.
    call("set_tick", INT64_MIN);
    EXPECT_FALSE(stream(list_of({7}), 0, INT32_MAX));
}

TEST_F(RepRecording, PutEncKeepsAPatchAgainstTheLastTicksValue) {
    const Dictionary first = dict({{"a", 1}, {"b", 2}, {"c", 3}});
    const Dictionary second = dict({{"a", 1}, {"b", 5}, {"c", 3}});
    call("set_tick", 10);
    call("put_enc", sn("k"), sn("d"), first);
    call("set_tick", 12);
    call("put_enc", sn("k"), sn("d"), second);
    // This refers into the record's patch map, so it is only read before the next put_enc, which
    // removes the entry.
    const oskel::FieldPatch &patch = record("k")->patches.at(sn("d"));
    EXPECT_EQ(patch.base_tick, 10);
    EXPECT_EQ(patch.patch, kit::call_static("RepCore", "diff", first, second));
    // The patch turns the value of tick 10 into that of tick 12. It helps only a reader that holds
    // tick 10; one that stopped at 5, or that has nothing (-1), gets the whole value.
    EXPECT_EQ(Variant(Dictionary(call("changes", sn("k"), 10))[sn("d")]), patch.patch);
    EXPECT_EQ(Variant(Dictionary(call("changes", sn("k"), 5))[sn("d")]), Variant(second));
    EXPECT_EQ(Variant(Dictionary(call("changes", sn("k"), -1))[sn("d")]), Variant(second));
    call("put_enc", sn("k"), sn("d"), first);
    EXPECT_EQ(record("k")->patches.count(sn("d")), 0u) << "a second write in the tick goes whole";
}

TEST_F(RepRecording, AFieldListThatErasesTheRecordMidWalk) {
    oskel::RepCore *c = core;
    Ref<Script> eraser;
    eraser.instantiate();
    key_of[eraser] = "eraser";
    // The callback runs while "gem" is encoded, after "a" has been written to "h1" and before "z"
    // is reached. The walk must neither use the erased record nor bring it back for "z".
    call("codec_setup", key_of, kit::callable([c](const std::vector<Variant> &) {
             c->erase_record(StringName("h1"));
             return Variant(reptest::array({"lv"}));
         }),
         Dictionary(), Dictionary());
    const Ref<kit::Fake> gem = kit::fake(dict({{"lv", 4}}));
    gem->set_script(eraser);
    const Ref<kit::Fake> hero = kit::fake(dict({{"a", 1.0}, {"gem", gem}, {"z", 2.0}}));
    rec_fields(hero, array({"a", "gem", "z"}), PackedFloat64Array({0, 0, 0}));
    EXPECT_FALSE(bool(call("has_record", sn("h1")))) << "erased mid-walk; the walk went on safely";
}

// A field list whose script empties the list the call walks: the walk ends where the list now ends.
TEST_F(RepRecording, AFieldListThatEmptiesTheWalkedListMidWalk) {
    Array walked;
    Ref<Script> emptier;
    emptier.instantiate();
    key_of[emptier] = "emptier";
    // Each setup empties the field-list cache, so the next walk asks again.
    const auto setup = [&]() {
        call("codec_setup", key_of, kit::callable([&walked](const std::vector<Variant> &) {
                 walked.clear();
                 return Variant(reptest::array({"lv"}));
             }),
             Dictionary(), Dictionary());
    };
    setup();
    const Ref<kit::Fake> gem = kit::fake(dict({{"lv", 4}}));
    gem->set_script(emptier);

    const Ref<kit::Fake> hero = kit::fake(dict({{"a", 1.0}, {"gem", gem}, {"z", 2.0}}));
    walked = array({"a", "gem", "z"});
    const Variant gem_form = dict({{"@o", "emptier"}, {"f", dict({{"lv", 4}})}});
    // "a" was written before the callback emptied the list, and "gem" is still completed because
    // its encoding had begun. "z" is no longer in the list.
    EXPECT_EQ(rec_fields(hero, walked, PackedFloat64Array({0, 0, 0})), array({sn("gem"), gem_form}));
    EXPECT_TRUE(bool(call("has_v", sn("h1"), sn("a"))));
    EXPECT_FALSE(bool(call("has_v", sn("h1"), sn("z"))));

    // A field holding the list: its elements are hashed before the field is encoded.
    walked = array({gem, 2});
    const Ref<kit::Fake> holder = kit::fake(dict({{"list", walked}}));
    setup();
    // Hashing the gem inside the list asks for its fields, and that empties the list. The encoding
    // that follows finds it empty, so the pair holds an empty Array.
    EXPECT_EQ(rec_fields(holder, array({"list"}), PackedFloat64Array({0})), array({sn("list"), Array()}));

    const Ref<kit::Fake> second = kit::fake(dict({{"lv", 5}}));
    second->set_script(emptier);
    walked = array({gem, second});
    setup();
    call("set_tick", 1);
    // The first element's field list is requested while it is being packed. It is still sent with
    // lv 4, and the second element, with lv 5, is gone before its turn.
    EXPECT_TRUE(bool(call("rec_stream", sn("k"), sn("s"), sn("feed"), walked, 10, 100, stack, Callable())));
    EXPECT_EQ(Variant(record("k")->streams.at(sn("s")).back().elements),
              Variant(array({dict({{"@O", array({"emptier", array({4})})}})})));
}

TEST_F(RepRecording, SelfContainingValuesAreNeitherWrittenNorReturned) {
    Array self;
    self.push_back(self);
    const Ref<kit::Fake> hero = kit::fake(dict({{"loop", self}}));
    EXPECT_EQ(rec_fields(hero, array({"loop"}), PackedFloat64Array({0})), Array());
    EXPECT_FALSE(bool(call("has_v", sn("h1"), sn("loop"))));
    // An Array that contains itself holds a reference to itself and would not be freed. Taking it
    // off the hero and clearing it breaks the cycle.
    hero->set_prop("loop", Variant());
    self.clear();
}

} // namespace
