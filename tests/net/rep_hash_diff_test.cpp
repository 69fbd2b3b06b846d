// The structural hash that follows the encoding, the patch forms of `diff` with a receiver written here
// that applies them, and values that contain themselves.

#include "rep_test_kit.hpp"

#include "kit/fake.hpp"

#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <random>
#include <set>

namespace {

using namespace godot;
using namespace reptest;
using oskel::RepCore;

// Hashes one value from the seed with a fresh stack. The stack must come back empty, so each hash
// call also checks that value_hash takes off whatever it put on, including when it stops early at
// a limit.
class RepHash : public RepCoreTest {
protected:
    uint64_t hash(const Variant &p_v) {
        uint64_t h = RepCore::HASH_SEED;
        Dictionary stack;
        core->value_hash(p_v, stack, Callable(), h);
        EXPECT_TRUE(stack.is_empty());
        return h;
    }
};

// Pins exact results, so a change to the seed, the type step or the rounding shows up here even if
// hashes still agree with each other.
TEST_F(RepHash, KnownVectors) {
    Ref<kit::Fake> unkeyed = kit::fake();
    struct Case {
        const char *what;
        Variant v;
        uint64_t h;
    };
    // 0.1 and 0.1015 share a hash because floats are hashed on their 1/128 grid: 12.8 and 12.992
    // both round to 13. The Fake without a codec entry counts as omitted, and its hash differs
    // from that of a null object.
    const Case cases[] = {
        {"1.0", 1.0, 0x3919108b6d22e1f2ull},
        {"0.1", 0.1, 0xa8fb108a4ee6e1f2ull},
        {"0.1015", 0.1015, 0xa8fb108a4ee6e1f2ull},
        {"Vector2(0.5, -0.25)", Vector2(0.5f, -0.25f), 0x8324335752caf252ull},
        {"[]", Array(), 0x1cf24b023188beball},
        {"RID", RID(), 0xd9ab6dc9eef25273ull},
        {"{}", Dictionary(), 0x70a5d8676adc0796ull},
        {"null object", Variant(static_cast<Object *>(nullptr)), 0x01d1c4a8ebe48478ull},
        {"omitted object", unkeyed, 0xc6c1021caf0e7318ull},
        {"[1.0]", array({1.0}), 0x2473dc0376b0791dull},
        {"[0.5, Vector2(1, 2)]", array({0.5, Vector2(1, 2)}), 0x7945d6d52cf11569ull},
        {"[[0.1]]", array({array({0.1})}), 0xa4813280efa22b89ull},
        {"-0.001", -0.001, 0x6849108bcf82e1f2ull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hash(c.v), c.h);
    }
    EXPECT_NE(hash(1), hash(1.0)) << "the type step tells int from float";
}

// Generated values with no omitted parts: equal encodings hash alike, different encodings differently.
TEST_F(RepHash, HashesFollowTheEncoding) {
    Ref<Script> script;
    script.instantiate();
    Array names = array({"a", "b"});
    // Registers the script as class "thing" with fields a and b. Without it the generated objects
    // would be omitted, like the unkeyed one above, and the ASSERT in the loop would stop the
    // test.
    call("codec_setup", dict({{script, "thing"}}),
         kit::callable([names](const std::vector<Variant> &) { return Variant(names); }), Dictionary(),
         Dictionary());
    // A fixed seed, so that a failing value turns up again on the next run.
    std::mt19937 random(7);
    std::vector<Ref<kit::Fake>> keep_alive;
    std::function<Variant(int)> value = [&](int p_depth) -> Variant {
        // Past depth 2 just the four scalar cases remain, which ends the recursion: containers
        // occur at depths 0 to 2, and depth 3 holds leaves.
        switch (random() % (p_depth > 2 ? 4 : 7)) {
        case 0:
            // 0.001 is under half a step of 1/128 (about 0.0039), so it rounds back to the same
            // grid point. Different inputs thus share an encoding, which the equal-pair check
            // needs.
            return double(int(random() % 64) - 32) / 128.0 + (random() % 2 ? 0.001 : 0.0);
        case 1:
            return int64_t(random() % 5);
        case 2:
            return Vector2(float(random() % 9) / 128.0f, -float(random() % 9) / 256.0f);
        case 3:
            return String("s") + String::num_int64(random() % 3);
        case 4: {
            Array a;
            for (uint32_t i = 0, n = random() % 3; i < n; ++i) a.push_back(value(p_depth + 1));
            return a;
        }
        case 5: {
            Dictionary d;
            // Keys may repeat within the loop, so the dictionary can end up with fewer than n
            // entries.
            for (uint32_t i = 0, n = random() % 3; i < n; ++i)
                d[String("k") + String::num_int64(random() % 3)] = value(p_depth + 1);
            return d;
        }
        default: {
            Ref<kit::Fake> object = kit::fake(dict({{"a", value(p_depth + 1)}, {"b", value(p_depth + 1)}}));
            object->set_script(script);
            keep_alive.push_back(object);
            return object;
        }
        }
    };
    std::vector<std::pair<Variant, uint64_t>> seen; // encoding text with types, hash
    const auto typed_text = [](const Variant &p_v) {
        return String(p_v) + String(":") + Variant::get_type_name(p_v.get_type());
    };
    int collisions = 0, equal_pairs = 0;
    std::vector<Variant> encodings;
    std::vector<uint64_t> hashes;
    Dictionary stack;
    for (int i = 0; i < 300; ++i) {
        const Variant v = value(0);
        const Variant encoded = core->encode(v, stack, Callable());
        ASSERT_FALSE(core->is_omit(encoded));
        const uint64_t h = hash(v);
        // Compares the new value with all earlier ones, so 300 values give 44850 pairs.
        for (size_t k = 0; k < encodings.size(); ++k) {
            // Two encodings count as the same only if type, hash_compare and printed text all
            // agree. A pair that fails one of these but shares a hash is a collision.
            const bool same = encodings[k].get_type() == encoded.get_type() &&
                              encodings[k].hash_compare(encoded) &&
                              typed_text(encodings[k]) == typed_text(encoded);
            if (same) {
                ++equal_pairs;
                EXPECT_EQ(hashes[k], h) << String(encoded).utf8().get_data();
            } else if (hashes[k] == h) {
                ++collisions;
            }
        }
        encodings.push_back(encoded);
        hashes.push_back(h);
    }
    // Guards against an empty pass: with no equal pair, the hash comparison in the loop would not
    // have run at all.
    EXPECT_GT(equal_pairs, 0);
    EXPECT_EQ(collisions, 0);

    Ref<kit::Fake> object = kit::fake(dict({{"a", 1.0}, {"b", "x"}}));
    object->set_script(script);
    const uint64_t before = hash(object);
    // The object stays the same and one field changes, so a hash taken from its identity, or kept
    // from the first call, would fail.
    object->set_prop("b", "y");
    EXPECT_NE(hash(object), before) << "an object's hash moves with its fields";
    (void)seen;
}

// Pins which form diff picks. An array patch is "@p": [new length, {index: patch}], a dictionary
// patch is "@q": [{key: patch}, [removed keys]], and an object of the same class keeps "@o" and
// lists just the changed fields under "f". In the remaining cases the result is cur itself.
TEST(RepDiff, PatchForms) {
    kit::library();
    struct Case {
        const char *what;
        Variant prev, cur, out;
    };
    // In "grown array" the length becomes 6, index 4 turns to 6 and index 5 is new. "truncated
    // array" needs the length alone. Three scalars go out whole, yet two nested arrays are
    // patched, so the element count is not the sole test. A null element or an "@r" entry also
    // makes the whole array travel.
    const Case cases[] = {
        {"scalars", 5, 7, 7},
        {"types differ", 1, "a", "a"},
        {"short array", array({1, 2, 3}), array({1, 2, 4}), array({1, 2, 4})},
        {"grown array", array({1, 2, 3, 4, 5}), array({1, 2, 3, 4, 6, 7}),
         dict({{"@p", array({6, dict({{4, 6}, {5, 7}})})}})},
        {"truncated array", array({1, 2, 3, 4, 5}), array({1, 2, 3, 4}),
         dict({{"@p", array({4, Dictionary()})}})},
        {"mostly changed", array({1, 2, 3, 4}), array({5, 6, 7, 8}), array({5, 6, 7, 8})},
        {"nested containers", array({array({1}), array({2})}), array({array({1}), array({3})}),
         dict({{"@p", array({2, dict({{1, array({3})}})})}})},
        {"a hole", array({1, 2, 3, 4}), array({1, Variant(), 3, 4}), array({1, Variant(), 3, 4})},
        {"a reference", array({1, 2, 3, 4}), array({1, dict({{"@r", 1}}), 3, 4}),
         array({1, dict({{"@r", 1}}), 3, 4})},
        {"one key", dict({{"a", 1}, {"b", 2}, {"c", 3}}), dict({{"a", 1}, {"b", 5}, {"c", 3}}),
         dict({{"@q", array({dict({{"b", 5}}), Array()})}})},
        {"removed key", dict({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}), dict({{"a", 1}, {"b", 2}, {"c", 3}}),
         dict({{"@q", array({Dictionary(), array({"d"})})}})},
        {"small dictionary", dict({{"a", 1}}), dict({{"a", 2}}), dict({{"a", 2}})},
        {"object fields", dict({{"@o", "hero"}, {"f", dict({{"hp", 10}, {"lv", 2}})}}),
         dict({{"@o", "hero"}, {"f", dict({{"hp", 9}, {"lv", 2}})}}),
         dict({{"@o", "hero"}, {"f", dict({{"hp", 9}})}})},
        {"other class", dict({{"@o", "hero"}, {"f", dict({{"hp", 10}})}}),
         dict({{"@o", "imp"}, {"f", dict({{"hp", 10}})}}), dict({{"@o", "imp"}, {"f", dict({{"hp", 10}})}})},
        {"class key String after StringName",
         dict({{"@o", StringName("hero")}, {"f", dict({{"hp", 10}, {"lv", 2}})}}),
         dict({{"@o", "hero"}, {"f", dict({{"hp", 9}, {"lv", 2}})}}),
         dict({{"@o", "hero"}, {"f", dict({{"hp", 9}})}})},
        {"class key StringName after String", dict({{"@o", "hero"}, {"f", dict({{"hp", 10}, {"lv", 2}})}}),
         dict({{"@o", StringName("hero")}, {"f", dict({{"hp", 9}, {"lv", 2}})}}),
         dict({{"@o", StringName("hero")}, {"f", dict({{"hp", 9}})}})},
        {"class key of another text",
         dict({{"@o", StringName("hero")}, {"f", dict({{"hp", 10}, {"lv", 2}})}}),
         dict({{"@o", "imp"}, {"f", dict({{"hp", 9}, {"lv", 2}})}}),
         dict({{"@o", "imp"}, {"f", dict({{"hp", 9}, {"lv", 2}})}})},
        {"keyed form", dict({{"@d", array({1, 2})}}), dict({{"@d", array({1, 3})}}),
         dict({{"@d", array({1, 3})}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Calls diff by name through its binding; the round-trip test further down calls the C++
        // function directly.
        const Variant out = kit::call_static("RepCore", "diff", c.prev, c.cur);
        EXPECT_EQ(out, c.out);
        // Equality takes a String for a StringName: the class key must also keep cur's type.
        if (c.out.get_type() == Variant::DICTIONARY && Dictionary(c.out).has("@o")) {
            // Reading with a default gives a null type if the result has no "@o", so the type
            // check fails instead of the lookup.
            EXPECT_EQ(Dictionary(out).get("@o", Variant()).get_type(), Dictionary(c.out)["@o"].get_type());
        }
    }
}

// A patch names changed fields and keys as cur has them: a StringName stays a StringName.
TEST(RepDiff, PatchKeysKeepTheirStringTypes) {
    kit::library();
    // One key is a StringName and the other a String. Dictionary lookup treats equal texts of both
    // types alike, so the tests have to look at the type of the stored keys.
    const auto fields = [](const Variant &p_hp, const Variant &p_lv) {
        Dictionary d;
        d.set(StringName("hp"), p_hp);
        d.set("lv", p_lv);
        return d;
    };
    const Dictionary object_patch =
        kit::call_static("RepCore", "diff", dict({{"@o", "hero"}, {"f", fields(10, 2)}}),
                         dict({{"@o", "hero"}, {"f", fields(9, 3)}}));
    // Both fields change, so both appear, in the order in which cur holds them: hp first, then lv.
    const Dictionary changed = object_patch["f"];
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.keys()[0].get_type(), Variant::STRING_NAME);
    EXPECT_EQ(changed.keys()[1].get_type(), Variant::STRING);

    Dictionary prev = fields(10, 2), cur = fields(9, 3);
    // Three unchanged keys bring the change down to two of five. With hp and lv alone everything
    // would differ and diff could return cur whole, without the "@q" read below.
    for (const char *same : {"c", "d", "e"}) prev[same] = cur[same] = 1;
    const Dictionary dictionary_patch = kit::call_static("RepCore", "diff", prev, cur);
    const Dictionary changes = Array(dictionary_patch["@q"])[0];
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes.keys()[0].get_type(), Variant::STRING_NAME);
    EXPECT_EQ(changes.keys()[1].get_type(), Variant::STRING);
}

// The receiver's side, as the scripts apply patches.
Variant apply_patch(const Variant &p_old, const Variant &p_patch) {
    // The form is chosen by the patch's marker together with the old value's type. Whatever
    // matches no form, a scalar included, is the complete new value and replaces the old one.
    if (p_patch.get_type() != Variant::DICTIONARY) return p_patch;
    const Dictionary patch = p_patch;
    if (patch.has("@p") && p_old.get_type() == Variant::ARRAY) {
        // A shallow copy is enough: a nested container that changes is replaced by what the
        // recursion returns, so p_old stays as it was.
        Array out = Array(p_old).duplicate();
        const Array form = patch["@p"];
        // Resizing comes first so that new indices exist. With [1, 2, 3, 4, 5] and length 6, index
        // 5 starts as null and then takes its 7; a shorter length drops the tail.
        out.resize(int64_t(form[0]));
        const Dictionary changes = form[1];
        for (int64_t i = 0; i < changes.size(); ++i) {
            const int64_t index = changes.keys()[i];
            out[index] = apply_patch(out[index], changes[index]);
        }
        return out;
    }
    if (patch.has("@q") && p_old.get_type() == Variant::DICTIONARY) {
        Dictionary out = Dictionary(p_old).duplicate();
        const Array form = patch["@q"];
        const Dictionary changes = form[0];
        for (int64_t i = 0; i < changes.size(); ++i) {
            const Variant key = changes.keys()[i];
            // A key that is new has null as its old value, so its patch is taken over as a plain
            // value.
            out[key] = apply_patch(out.get(key, Variant()), changes[key]);
        }
        const Array removed = form[1];
        for (int64_t i = 0; i < removed.size(); ++i) out.erase(removed[i]);
        return out;
    }
    // Fields missing from the patch keep their old values, which is right only within one class.
    // With another class key the test fails and the patch is returned as the whole new object.
    if (patch.has("@o") && patch.size() == 2 && p_old.get_type() == Variant::DICTIONARY &&
        Dictionary(p_old).get("@o", Variant()) == patch["@o"]) {
        // Needs the deep copy: `fields` below refers to the dictionary inside `out`, and with a
        // shallow copy that would be p_old's own, so writing to it would alter the old value.
        Dictionary out = Dictionary(p_old).duplicate(true);
        Dictionary fields = out["f"];
        const Dictionary changes = patch["f"];
        for (int64_t i = 0; i < changes.size(); ++i) {
            const Variant key = changes.keys()[i];
            fields[key] = apply_patch(fields.get(key, Variant()), changes[key]);
        }
        return out;
    }
    return p_patch;
}

// Checks the round trip on random data: applying diff(prev, cur) to prev must give cur, whichever
// form diff chose.
TEST(RepDiff, PatchesTurnPrevIntoCur) {
    kit::library();
    std::mt19937 random(11);
    std::function<Variant(int)> value = [&](int p_depth) -> Variant {
        const uint32_t pick = random() % (p_depth > 2 ? 3 : 6);
        if (pick == 0) return int64_t(random() % 4);
        if (pick == 1) return String("s") + String::num_int64(random() % 3);
        if (pick == 2) return double(random() % 8) / 128.0;
        Array a;
        Dictionary d;
        // Fills both containers before choosing one. Up to six elements make room for patches as
        // well as for values that travel whole.
        for (uint32_t i = 0, n = random() % 7; i < n; ++i) {
            a.push_back(value(p_depth + 1));
            d[String("k") + String::num_int64(random() % 6)] = value(p_depth + 1);
        }
        if (pick == 3) return a;
        if (pick == 4) return d;
        // A class key stands for a field layout: every object of a class has the same fields.
        const bool hero = random() % 2;
        Dictionary fields;
        for (int k = 0; k < 3; ++k)
            fields[String(hero ? "h" : "i") + String::num_int64(k)] = value(p_depth + 1);
        return dict({{"@o", hero ? "hero" : "imp"}, {"f", fields}});
    };
    // Mutates a copy a little, so prev and cur share structure as consecutive states do. An object's
    // fields keep their names: a patch does not report removed fields.
    std::function<Variant(const Variant &, bool)> mutate = [&](const Variant &p_v,
                                                               bool p_object_fields) -> Variant {
        // One call in four replaces the value outright, often by another type. An object's field
        // dictionary is exempt, since it has to keep its names.
        if (!p_object_fields && random() % 4 == 0) return value(1);
        if (p_v.get_type() == Variant::ARRAY) {
            Array a = Array(p_v).duplicate();
            for (int64_t i = 0; i < a.size(); ++i) {
                if (random() % 3 == 0) a[i] = mutate(a[i], false);
            }
            if (random() % 4 == 0) a.push_back(value(2));
            // Both steps may hit in one call; the element just added is then the one removed.
            if (random() % 4 == 0 && !a.is_empty()) a.resize(a.size() - 1);
            return a;
        }
        if (p_v.get_type() == Variant::DICTIONARY) {
            Dictionary d = Dictionary(p_v).duplicate();
            if (d.has("@o")) {
                // The flag protects just this dictionary's set of keys. Its values are mutated
                // with false again, so they can change type or lose entries.
                d["f"] = mutate(d["f"], true);
                return d;
            }
            const Array keys = d.keys();
            for (int64_t i = 0; i < keys.size(); ++i) {
                if (random() % 3 == 0) d[keys[i]] = mutate(d[keys[i]], false);
            }
            if (!p_object_fields && random() % 4 == 0 && !keys.is_empty()) d.erase(keys[0]);
            return d;
        }
        return p_v;
    };
    int patched = 0;
    for (int i = 0; i < 400; ++i) {
        const Variant prev = value(0);
        const Variant cur = mutate(prev, false);
        const Variant patch = RepCore::diff(prev, cur);
        const Variant applied = apply_patch(prev, patch);
        // Counts the rounds in which diff returned a real patch. Returning cur each time would
        // pass the equality below without testing anything, hence the minimum of 50 at the end.
        if (patch != cur) ++patched;
        EXPECT_EQ(applied, cur) << String(prev).utf8().get_data() << " -> " << String(cur).utf8().get_data();
    }
    EXPECT_GT(patched, 50);
}

// Values that contain themselves are not expected, but must not hang or crash: past the nesting limit
// they count as values that must not travel.
TEST_F(RepHash, SelfContainingValuesEndAtTheLimits) {
    // Four shapes: an array holding itself, a dictionary holding itself, two arrays holding each
    // other, and `deep`, which has no cycle but 130 levels, so the depth limit must catch it as
    // well.
    Array self;
    self.push_back(1);
    self.push_back(self);
    Dictionary loop;
    loop["me"] = loop;
    Array a, b;
    a.push_back(b);
    b.push_back(a);
    Array deep = array({1});
    for (int i = 0; i < 129; ++i) deep = array({deep});
    for (const Variant &v : {Variant(self), Variant(loop), Variant(a), Variant(deep)}) {
        Dictionary stack;
        EXPECT_TRUE(core->is_omit(core->encode(v, stack, Callable())));
        EXPECT_TRUE(core->is_omit(call("enc_packed", v, stack, Callable())));
        // The result does not matter, but hash also expects an empty stack, so the unwinding from
        // the limit is checked. For diff it is enough that the call returns.
        hash(v);
        EXPECT_FALSE(RepCore::holds_objects(v));
        RepCore::diff(v, v);
    }
    Array wide;
    // Each push stores another handle to the same array, so it ends up holding itself 100 times. A
    // depth limit alone would let the visits multiply by 100 per level.
    for (int i = 0; i < 100; ++i) wide.push_back(wide);
    hash(wide); // a million-element budget, not 100^128 visits
    Array shallow = array({1});
    // 101 levels, under the limit that the 130 of `deep` exceeds.
    for (int i = 0; i < 100; ++i) shallow = array({shallow});
    Dictionary stack;
    EXPECT_FALSE(core->is_omit(core->encode(shallow, stack, Callable())))
        << "acyclic values below the limit pass";
    // Arrays and dictionaries are reference counted, so a cycle would keep itself alive after the
    // test. Clearing `a` is enough for the pair: it lets go of `b`, and with that the loop is
    // open.
    self.clear();
    loop.clear();
    a.clear();
    wide.clear();
}

} // namespace
