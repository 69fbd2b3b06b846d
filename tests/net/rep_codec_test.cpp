// The replication value forms as a script sees them through `enc`, `enc_packed`, `assign_ids` and the
// static helpers, on a small fixture of keyed script objects.

#include "rep_test_kit.hpp"

#include "kit/fake.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/typed_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <map>
#include <vector>

namespace {

using namespace godot;
using namespace reptest;

// Script objects of the classes "hero" (expanded), "imp" (never expanded inside another value), "shot"
// (referenced) and "ghost" (keyed with no fields); plus a Node and a Resource that carry keyed scripts.
class RepCodec : public RepCoreTest {
protected:
    // The base fixture goes first because call needs its core. The configuration maps scripts to
    // keys, supplies field lists on demand, and marks "shot" as sent by reference and "imp" as
    // skipped when nested.
    void SetUp() override {
        RepCoreTest::SetUp();
        hero_script = new_script("hero", {"hp", "pos", "name"});
        imp_script = new_script("imp", {"hp"});
        shot_script = new_script("shot", {"pos"});
        Dictionary ent_lists = dict({{"shot", true}});
        Dictionary nested_skip = dict({{"imp", true}});
        // Counts its calls so tests can prove the field lists are cached. It captures this, so it
        // reads the fixture's current fields map; a script without an entry there yields an empty
        // Array.
        call("codec_setup", key_of, kit::callable([this](const std::vector<Variant> &p_args) {
                 ++fields_of_calls;
                 return fields[Object::cast_to<Object>(p_args[0].get_validated_object())];
             }),
             ent_lists, nested_skip);
    }

    // Registers the script under its key and field list. The order of p_fields matters: packed
    // objects carry values by position. Key_of holds the script itself and so keeps it alive while
    // fields has just its raw pointer.
    Ref<Script> new_script(const char *p_key, std::initializer_list<const char *> p_fields) {
        Ref<Script> script;
        script.instantiate();
        key_of[script] = p_key;
        Array names;
        for (const char *name : p_fields) names.push_back(name);
        fields[script.ptr()] = names;
        return script;
    }

    Ref<kit::Fake> make(const Ref<Script> &p_script, Dictionary p_props = Dictionary()) {
        Ref<kit::Fake> object = kit::fake(p_props);
        // An invalid Ref leaves the object without a script, which the codec treats as a case of
        // its own.
        if (p_script.is_valid()) object->set_script(p_script);
        return object;
    }

    // Encodes with the shared stack and checks that the walk took off whatever it pushed. An entry
    // left behind would make a later encoding of the same object look like a self-reference.
    Variant enc(const Variant &p_v, const Callable &p_ref_of = Callable()) {
        const Variant out = call("enc", p_v, stack, p_ref_of);
        EXPECT_TRUE(stack.is_empty()) << "the stack is as the caller gave it";
        return out;
    }

    // The marker for "do not send this value", distinct from nil, which is a value that does
    // travel.
    Variant omit() const { return core->omit_sentinel; }

    // A Dictionary shares its storage between copies, so a script registered after codec_setup, as
    // "named" is below, is still found.
    Dictionary key_of;
    // Keyed by script pointer. The Arrays are shared with whatever fields_of hands out, so a test
    // that changes one in place changes the script's own list.
    std::map<Object *, Array> fields;
    Ref<Script> hero_script, imp_script, shot_script;
    Dictionary stack;
    int fields_of_calls = 0;
};

// The expected form of an expanded object: its class key under "@o" and its encoded fields by name
// under "f".
Dictionary object_form(const char *p_key, const Dictionary &p_fields) {
    return dict({{"@o", p_key}, {"f", p_fields}});
}

TEST_F(RepCodec, ValuesEncodeByType) {
    const Ref<kit::Fake> hero =
        make(hero_script, dict({{"hp", 10}, {"pos", Vector2(1.004f, -2.3f)}, {"name", "Ada"}}));
    // Keeps its element type when assigned to a plain Array, so the codec receives a typed one.
    Array typed_floats = TypedArray<double>();
    typed_floats.push_back(0.1);
    struct Case {
        const char *what;
        Variant in, out;
    };
    // Floats round to the nearest 1/128: 0.1 * 128 = 12.8 becomes 13 / 128 = 0.1015625, and -2.3 *
    // 128 = -294.4 becomes -294 / 128 = -2.296875. One RID inside an Array omits the whole Array
    // instead of shortening it. A null object is nil, while an object without a script is omitted.
    const Case cases[] = {
        {"float", 0.1, 0.1015625},
        {"small negative float", -0.001, 0.0},
        {"large float", 100000.3, 100000.296875},
        {"vector", Vector2(1.004f, -2.3f), Vector2(1.0078125f, -2.296875f)},
        {"int", 7, 7},
        {"string", "abc", "abc"},
        {"rid", RID(), omit()},
        {"signal", Signal(hero.ptr(), "hit"), omit()},
        {"callable", kit::callable([](const std::vector<Variant> &) { return Variant(); }), omit()},
        {"array with an rid", array({1, RID(), 2}), omit()},
        {"typed array becomes untyped", typed_floats, array({0.1015625})},
        {"dictionary", dict({{"a", 0.1}, {2, "x"}}), dict({{"a", 0.1015625}, {2, "x"}})},
        {"the omission text itself", StringName(String(U"\u0001omit")), omit()},
        {"null object", Variant(static_cast<Object *>(nullptr)), Variant()},
        {"object", hero,
         object_form("hero", dict({{"hp", 10}, {"pos", Vector2(1.0078125f, -2.296875f)}, {"name", "Ada"}}))},
        {"object without a script", make(Ref<Script>()), omit()},
        {"nested-skip class", make(imp_script, dict({{"hp", 3}})), omit()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Variant out = enc(c.in);
        // Checked apart from the value because Variant equality lets an int equal a float and a
        // String equal a StringName.
        EXPECT_EQ(out.get_type(), c.out.get_type());
        EXPECT_EQ(out, c.out);
    }
    // get_type reports ARRAY for typed and untyped alike, so the table cannot show this
    // difference.
    const Array untyped = enc(typed_floats);
    EXPECT_FALSE(untyped.is_typed());
}

TEST_F(RepCodec, OmittedFieldsAreLeftOutButTheObjectTravels) {
    // Of the three fields, hp holds an RID and name gets an "imp", so pos alone remains. Omission
    // inside a field drops that field, not the object around it.
    const Ref<kit::Fake> hero = make(hero_script, dict({{"hp", array({1, RID(), 2})}, {"pos", Vector2()}}));
    hero->set_prop("name", make(imp_script));
    EXPECT_EQ(enc(hero), Variant(object_form("hero", dict({{"pos", Vector2()}}))))
        << "an Array with an RID and a nested-skip object are omitted; a missing field reads nil";
}

// Field names travel as fields_of returns them and a Dictionary keeps its keys: a StringName stays a
// StringName.
TEST_F(RepCodec, FieldNamesAndKeysKeepTheirStringTypes) {
    const Ref<Script> named = new_script("named", {});
    // Replaces the empty list before the first encoding, since the list is cached from then on.
    // One name is a StringName and the other a String on purpose.
    fields[named.ptr()] = array({StringName("hp"), "pos"});
    const Dictionary f = Dictionary(enc(make(named, dict({{"hp", 1}, {"pos", 2}}))))["f"];
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f.keys()[0].get_type(), Variant::STRING_NAME);
    EXPECT_EQ(f.keys()[1].get_type(), Variant::STRING);
    Dictionary keyed;
    keyed.set(StringName("a"), 1);
    keyed.set("b", 2);
    const Dictionary d = enc(keyed);
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d.keys()[0].get_type(), Variant::STRING_NAME);
    EXPECT_EQ(d.keys()[1].get_type(), Variant::STRING);
}

// A Node or Resource is omitted even when its script has a key. The node is not reference counted,
// so the Variant taken before memdelete is left pointing at a dead object, and that must encode as
// nil instead of being read.
TEST_F(RepCodec, NodesResourcesAndFreedObjectsNeverTravel) {
    Node *node = memnew(Node);
    node->set_script(hero_script);
    Ref<Resource> resource;
    resource.instantiate();
    resource->set_script(hero_script);
    EXPECT_EQ(enc(node), omit());
    EXPECT_EQ(enc(resource), omit());
    const Variant freed = node;
    memdelete(node);
    EXPECT_EQ(enc(freed).get_type(), Variant::NIL) << "an object that no longer exists encodes as nil";
}

TEST_F(RepCodec, ASelfReferenceIsOmittedInside) {
    const Ref<kit::Fake> hero = make(hero_script, dict({{"hp", 1}}));
    // While the hero is being expanded it is on the stack, so meeting it again ends in an
    // omission, not in endless recursion. The unset pos still travels as nil.
    hero->set_prop("name", hero);
    EXPECT_EQ(enc(hero), Variant(object_form("hero", dict({{"hp", 1}, {"pos", Variant()}}))));
}

TEST_F(RepCodec, ReferencesComeFromRefOfUntilIdsAreAssigned) {
    const Ref<kit::Fake> shot = make(shot_script);
    EXPECT_EQ(enc(shot).get_type(), Variant::NIL) << "no ids and no ref_of";
    // Incremented by the callable, so the test can tell when the id table answers instead of
    // ref_of.
    int asked = 0;
    const Callable ref_of = kit::callable([](const std::vector<Variant> &) { return Variant(41); }, &asked);
    EXPECT_EQ(enc(shot, ref_of), Variant(dict({{"@r", 41}})));
    EXPECT_EQ(asked, 1);

    // The first list takes id 1 and the second id 2, so shot is referenced as list 1, id 2. Once
    // there is a table, an object in none of its lists encodes as nil and ref_of is not consulted.
    call("assign_ids", array({array({make(shot_script)}), array({shot})}));
    EXPECT_EQ(enc(shot, ref_of), Variant(dict({{"@r", array({1, 2})}})));
    EXPECT_EQ(enc(make(shot_script), ref_of).get_type(), Variant::NIL) << "in none of the lists";
    EXPECT_EQ(asked, 1) << "ref_of is not asked once ids are assigned";
}

TEST_F(RepCodec, ObjectKeyedDictionariesBecomeFlatPairs) {
    const Ref<kit::Fake> hero = make(hero_script, dict({{"hp", 2}}));
    Dictionary d;
    d[hero] = 5;
    // The pair with a null object as its key is dropped as a whole, value 6 included.
    d[Variant(static_cast<Object *>(nullptr))] = 6;
    d["plain"] = 0.1;
    // Two pairs survive, laid out as key, value, key, value: the expanded hero with 5, then
    // "plain" with the rounded 0.1. Keys are encoded like values, so the hero's unset fields show
    // as nil.
    EXPECT_EQ(
        enc(d),
        Variant(dict(
            {{"@d", array({object_form("hero", dict({{"hp", 2}, {"pos", Variant()}, {"name", Variant()}})), 5,
                           "plain", 0.1015625})}})));
}

TEST_F(RepCodec, PackedObjectsKeepFieldPositions) {
    const Ref<kit::Fake> hero = make(hero_script, dict({{"hp", 0.1}}));
    // A callable and a self-reference would both be left out of the plain form. Here they become
    // nil, because a dropped slot would shift later values onto the wrong field.
    hero->set_prop("pos", kit::callable([](const std::vector<Variant> &) { return Variant(); }));
    hero->set_prop("name", hero);
    const Variant out = call("enc_packed", hero, stack, Callable());
    EXPECT_EQ(out, Variant(dict({{"@O", array({"hero", array({0.1015625, Variant(), Variant()})})}})));
    EXPECT_TRUE(stack.is_empty());
    EXPECT_EQ(call("enc_packed", 0.1, stack, Callable()), Variant(0.1015625))
        << "anything else encodes plainly";
    // A "shot" is sent by reference in this form as well, and with neither ids nor ref_of that
    // gives nil.
    EXPECT_EQ(call("enc_packed", make(shot_script), stack, Callable()).get_type(), Variant::NIL);
}

TEST_F(RepCodec, FieldListsAreAskedOncePerScriptUntilTheNextSetup) {
    const Ref<kit::Fake> a = make(hero_script), b = make(hero_script);
    enc(a);
    enc(b);
    // Both objects have the same script, so the second reuses the list fetched for the first.
    EXPECT_EQ(fields_of_calls, 1);
    call("codec_setup", key_of, Callable(), Dictionary(), Dictionary());
    // A new setup must drop the cached lists, or objects would go on being encoded with fields of
    // the old configuration.
    EXPECT_TRUE(core->field_list_cache.empty());
    EXPECT_EQ(enc(a), Variant(object_form("hero", Dictionary()))) << "without fields_of the list is empty";
}

// A field list whose script empties the container being encoded: the walk ends where the container now
// ends, and the element being expanded is not read from the emptied storage.
TEST_F(RepCodec, AFieldListThatEmptiesTheEncodedContainer) {
    const Ref<kit::Fake> imp = make(imp_script, dict({{"hp", 3}}));
    const Dictionary form = object_form("imp", dict({{"hp", 3}}));
    // The expanded object comes out whole, and what was to be read after it comes out as nil. With
    // the object as a key, even its own value 1 is lost, because keys are encoded before their
    // values are read.
    const std::vector<std::pair<Variant, Variant>> cases = {
        {array({imp, 2}), array({form, Variant()})},
        {dict({{"a", imp}, {"b", 2}}), dict({{"a", form}, {"b", Variant()}})},
        {dict({{imp, 1}, {"b", 2}}), dict({{"@d", array({form, Variant(), "b", Variant()})}})},
    };
    for (const auto &[given, expected] : cases) {
        // A shallow copy is emptied instead of given, so given stays intact for the failure
        // message while the object inside is the same.
        const Variant walked = given.duplicate();
        // A fresh setup for each: the field list is asked for on the first expansion only.
        call("codec_setup", key_of, kit::callable([this, walked](const std::vector<Variant> &p_args) {
                 // Array(walked) and Dictionary(walked) refer to the same storage as the Variant
                 // being encoded, so clear empties it in the middle of the walk.
                 if (walked.get_type() == Variant::ARRAY) Array(walked).clear();
                 if (walked.get_type() == Variant::DICTIONARY) Dictionary(walked).clear();
                 return fields[p_args[0].get_validated_object()];
             }),
             Dictionary(), Dictionary());
        EXPECT_EQ(enc(walked), expected) << enemytest::text(given);
    }
    // Takes the last callable, which captures this and the walked container, out of the
    // configuration.
    call("codec_setup", key_of, Callable(), Dictionary(), Dictionary());
}

// The script keeps the Array that fields_of returns and may change it later; the cached list stays whole.
TEST_F(RepCodec, AFieldListTheScriptChangesLaterStaysAsFirstAsked) {
    const Ref<kit::Fake> hero = make(hero_script, dict({{"hp", 3}, {"name", "ana"}}));
    const Variant first = enc(hero);
    // The same storage that fields_of returned. If the cache shared it, the clear would empty "f",
    // and the two names pushed back would lose pos.
    Array held = fields[hero_script.ptr()];
    held.clear();
    EXPECT_EQ(enc(hero), first);
    held.push_back("hp");
    held.push_back("name");
    EXPECT_EQ(enc(hero), first);
    EXPECT_EQ(fields_of_calls, 1);
}

TEST_F(RepCodec, AssignIdsKeepsIdsPerListAndNeverReusesThem) {
    const Ref<kit::Fake> a = make(hero_script), b = make(hero_script), c = make(hero_script),
                         d = make(hero_script);
    // Turns the packed lists of the result into plain nested Arrays, so they can be compared with
    // literals.
    const auto ids = [this](const Array &p_lists) {
        const Array result = call("assign_ids", p_lists);
        Array plain;
        for (int64_t i = 0; i < result.size(); ++i) {
            const PackedInt32Array list = result[i];
            Array ids;
            for (int64_t k = 0; k < list.size(); ++k) ids.push_back(list[k]);
            plain.push_back(ids);
        }
        return plain;
    };
    // Ids run on across the lists: 1 and 2 for a and b, then 3 for c. Clear keeps them, so in the
    // next call b, a and c find their old ids and d gets 4.
    EXPECT_EQ(ids(array({array({a, b}), array({c})})), array({array({1, 2}), array({3})}));
    call("clear");
    EXPECT_EQ(ids(array({array({b, a}), array({d, c})})), array({array({2, 1}), array({4, 3})}));
    // An id belongs to an object within one list, so moving c to list 0 gives it the fresh id 5
    // instead of its old 3.
    EXPECT_EQ(ids(array({array({c})})), array({array({5})})) << "c moved to list 0";
    EXPECT_EQ(call("ref_of_obj", c), Variant(array({0, 5})));
    EXPECT_EQ(call("ref_of_obj", a).get_type(), Variant::NIL) << "in no list any more";
}

TEST_F(RepCodec, FreshIdsWrapPastTheLastIdAndSkipHeldOnes) {
    const Ref<kit::Fake> a = make(hero_script), b = make(hero_script), c = make(hero_script);
    call("assign_ids", array({array({a, b})})); // 1, 2
    // Jumps to the end of the range so that c takes the last id. The next fresh one wraps to 1,
    // finds 1 and 2 held, and settles on 3 for d and then 4 for e.
    core->next_object_id = oskel::RepCore::MAX_OBJECT_ID;
    const Array first = call("assign_ids", array({array({a, b, c})}));
    EXPECT_EQ(PackedInt32Array(first[0])[2], oskel::RepCore::MAX_OBJECT_ID);
    const Ref<kit::Fake> d = make(hero_script), e = make(hero_script);
    const Array second = call("assign_ids", array({array({a, b, c, d, e})}));
    const PackedInt32Array ids = second[0];
    EXPECT_EQ(ids[3], 3) << "1 and 2 are held by a and b";
    EXPECT_EQ(ids[4], 4);
    const PackedInt64Array keys = call_static("keys_of", ids, 2);
    // A key is list * 1000000 + id, here 2 * 1000000 + 4.
    EXPECT_EQ(keys[4], 2000004);
}

TEST_F(RepCodec, StaticHelpers) {
    const PackedInt64Array keys = call_static("keys_of", PackedInt32Array({7, 12}), 3);
    EXPECT_EQ(keys, PackedInt64Array({3000007, 3000012}));
    // The size is checked, not the key, because the product with this index cannot be represented.
    const PackedInt64Array wrapped = call_static("keys_of", PackedInt32Array({1}), INT64_MAX);
    EXPECT_EQ(wrapped.size(), 1) << "an absurd list index wraps instead of overflowing";

    const Ref<kit::Fake> h1 = make(hero_script), h2 = make(hero_script), imp = make(imp_script);
    const Ref<kit::Fake> plain1 = make(Ref<Script>()), plain2 = make(Ref<Script>());
    const Variant null_object = static_cast<Object *>(nullptr);
    struct OneClassCase {
        Array objs;
        bool one;
    };
    // True needs at least one element, objects throughout and the same script on each; having no
    // script counts as the same. The mixed pairs are tried in both orders, so the result cannot
    // hang on which object comes first.
    const OneClassCase one_class[] = {
        {Array(), false},
        {array({h1}), true},
        {array({h1, h2}), true},
        {array({h1, imp}), false},
        {array({h1, null_object}), false},
        {array({1, h1}), false},
        {array({plain1, plain2}), true},
        {array({plain1, h1}), false},
        {array({h1, plain1}), false},
    };
    for (const OneClassCase &c : one_class) EXPECT_EQ(bool(call_static("one_class", c.objs)), c.one);

    struct HoldsCase {
        Variant v;
        bool holds;
    };
    // Empty, yet it counts as holding objects by its declared element type; an untyped empty Array
    // does not.
    Array typed_objects = TypedArray<Object>();
    Dictionary object_key;
    object_key[h1] = 1;
    // The question is about containers, so a bare object answers false, and so does an Array with
    // an int ahead of its object. Nesting is followed through Arrays and Dictionaries, and object
    // keys count as well as values.
    const HoldsCase holds[] = {
        {array({1, h1}), false},
        {array({array({h1})}), true},
        {typed_objects, true},
        {Array(), false},
        {dict({{"a", h1}}), true},
        {object_key, true},
        {dict({{"a", array({dict({{"b", h1}})})}}), true},
        {h1, false},
    };
    for (const HoldsCase &c : holds) EXPECT_EQ(oskel::RepCore::holds_objects(c.v), c.holds);
}

// Script code runs mid-walk: field lists and references. A nested call that replaces the
// configuration or the id table, or empties the store, must not free what the walk is using.
TEST_F(RepCodec, NestedCallsMidWalkLeaveTheWalkSound) {
    oskel::RepCore *c = core;
    const Ref<kit::Fake> inner = make(hero_script, dict({{"hp", 2}}));
    const Ref<kit::Fake> outer = make(hero_script, dict({{"hp", 1}, {"pos", inner}}));
    // Field lists: the first fetch sets the codec up again, which empties the cache holding the list.
    Dictionary keys = key_of;
    // A copy for the callable to read, independent of the fixture's map.
    std::map<Object *, Array> lists = fields;
    int setups = 0;
    const Callable reentrant_fields =
        kit::callable([c, keys, lists, &setups](const std::vector<Variant> &p_args) {
            // Runs on the first fetch only. It replaces the configuration, including this very
            // callable, by one without fields_of while the outer object is still being expanded.
            if (setups++ == 0) c->codec_setup(keys, Callable(), Dictionary(), Dictionary());
            return lists.at(p_args[0].get_validated_object());
        });
    call("codec_setup", key_of, reentrant_fields, Dictionary(), Dictionary());
    // Gives the store a record, so that the clear made by ref_of further down has something to
    // remove.
    call("put", sn("e1"), sn("hp"), 1);
    const Variant first = enc(outer);
    // Checks just that the object was expanded: the setup was replaced during the walk, so the
    // fields of the inner object are not pinned.
    EXPECT_TRUE(Dictionary(first).has("f"));

    // References: ref_of clears the store and hands out ids while an object is being expanded.
    call("codec_setup", key_of, kit::callable([this](const std::vector<Variant> &p_args) {
             return fields[p_args[0].get_validated_object()];
         }),
         dict({{"shot", true}}), Dictionary());
    const Ref<kit::Fake> shot = make(shot_script);
    // Two references to one object in a single field: the table does not exist for the first and
    // does for the second.
    const Ref<kit::Fake> holder = make(hero_script, dict({{"hp", array({shot, shot})}}));
    int refs = 0;
    const Callable ref_of = kit::callable([c, shot, &refs](const std::vector<Variant> &) {
        ++refs;
        c->clear();
        c->assign_ids(reptest::array({reptest::array({shot})}));
        return Variant(7);
    });
    const Dictionary second = enc(holder, ref_of);
    EXPECT_EQ(refs, 1) << "after assign_ids the table answers, not ref_of";
    // The first shot carries the 7 that ref_of returned. By the second, assign_ids has put shot in
    // list 0 with id 1, so the table gives [0, 1].
    EXPECT_EQ(Variant(Dictionary(second["f"])["hp"]),
              Variant(array({dict({{"@r", 7}}), dict({{"@r", array({0, 1})}})})));
    EXPECT_TRUE(core->records.empty());
}

} // namespace
