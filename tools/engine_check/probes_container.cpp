// The engine's containers as the library and its scripts use them: Array lookups (a String meets a
// StringName, an int never meets a float, NaN meets NaN), erase, sort and the extremes by the engine's <,
// indices out of range and negative; Dictionary keys of every kind (1 and 1.0 apart, -0.0 and 0.0 one key,
// the type a key keeps), insertion order through erase and re-insert, merge and duplicate; packed arrays'
// lookups with narrowed arguments, edits out of range and growth.

#include "probe_table.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <cmath>
#include <limits>

namespace engine_check {

using namespace godot;

namespace {

const double NAN_ = std::nan("");

// Inputs of a call that edits its array: the probe edits a copy, so every input stays as written.
Array copy_of(const Variant &p_value) {
    // Array(p_value) is a second handle on the same storage, and duplicate() is what separates the
    // copy. It is shallow: nested arrays stay shared, so a probe may edit only the top level.
    return Array(p_value).duplicate();
}

Dictionary dictionary_copy(const Variant &p_value) {
    return Dictionary(p_value).duplicate();
}

// The first array repeats values under several types and again near its end, so searches from the
// two ends can give different answers: int 1 stands at 0 and 14 with 1.0 at 1 between them, and
// "a" stands at 2 and 15 with its StringName at 3. The second puts the StringName and the float
// before their counterparts, so it shows which of two look-alikes is met first. The empty one
// makes every search miss.
std::vector<Variant> haystacks() {
    return {
        Array::make(1, 1.0, "a", name("a"), NAN_, Array::make(1), Array::make(1.0), Variant(), true,
                    Vector2(float(NAN_), 0), dictionary({{"a", 1}}), PackedFloat32Array{float(NAN_)}, -0.0,
                    Array::make(NAN_), 1, "a"),
        Array::make(name("b"), "b", 0.0, 0, false, Array::make(Array::make(1)), dictionary({{name("k"), 1}})),
        Array()};
}

// Look-alikes stand together: 1 and 1.0, then 0, 0.0 and -0.0, text as String and StringName,
// dictionaries that differ only in the type of their key. The int 2 is an element of no haystack,
// so it is a sure miss. With three haystacks the 23 needles give 69 inputs per lookup.
std::vector<Variant> needles() {
    return {1,
            1.0,
            0,
            0.0,
            -0.0,
            2,
            "a",
            name("a"),
            "b",
            name("b"),
            NAN_,
            Variant(),
            true,
            false,
            Array::make(1),
            Array::make(1.0),
            Array::make(NAN_),
            Array::make(Array::make(1)),
            Vector2(float(NAN_), 0),
            dictionary({{"a", 1}}),
            dictionary({{name("a"), 1}}),
            dictionary({{"k", 1}}),
            PackedFloat32Array{float(NAN_)}};
}

void add_array_lookups(Table &r_table) {
    const std::vector<Args> pairs = cross({haystacks(), needles()});
    r_table.each("array.find", pairs, "a.find(b)",
                 [](const Args &t) { return Variant(Array(t[0]).find(t[1])); });
    r_table.each("array.rfind", pairs, "a.rfind(b)",
                 [](const Args &t) { return Variant(Array(t[0]).rfind(t[1])); });
    r_table.each("array.has", pairs, "a.has(b)",
                 [](const Args &t) { return Variant(Array(t[0]).has(t[1])); });
    r_table.each("array.count", pairs, "a.count(b)",
                 [](const Args &t) { return Variant(Array(t[0]).count(t[1])); });
    // erase() edits in place and gives back nothing, so the script wraps it in an inline function
    // that returns the edited copy. What is left shows which match went: erasing 1 from the first
    // haystack removes index 0 and leaves the later 1.
    r_table.each("array.erase", pairs, "(func(x, y): var c = x.duplicate(); c.erase(y); return c).call(a, b)",
                 [](const Args &t) {
                     Array c = copy_of(t[0]);
                     c.erase(t[1]);
                     return Variant(c);
                 });
    // The searched array has five elements, so -5 to 4 are positions inside it and -6, 5, 6, -100
    // and 100 lie outside at either end. The needle 2 is absent, which tries every start position
    // without a match.
    const std::vector<Variant> froms = {-100, -6, -5, -2, -1, 0, 1, 4, 5, 6, 100};
    const std::vector<Args> from_inputs = cross({{1, "a", 2}, froms});
    r_table.each("array.find.from", from_inputs, "[1, \"a\", 1, \"a\", 1].find(a, b)",
                 [](const Args &t) { return Variant(Array::make(1, "a", 1, "a", 1).find(t[0], t[1])); });
    r_table.each("array.rfind.from", from_inputs, "[1, \"a\", 1, \"a\", 1].rfind(a, b)",
                 [](const Args &t) { return Variant(Array::make(1, "a", 1, "a", 1).rfind(t[0], t[1])); });
}

// Arrays to order: numbers across int and float with ties between them, text, NaN, types the engine has
// no < between, nested arrays, and arrays long enough that the engine's sort leaves insertion sort.
std::vector<Variant> unsorted() {
    std::vector<Variant> out = {
        Array(),
        Array::make(3, 1, 2),
        Array::make(3.5, 1, 2, 1.0, 1, -0.0, 0, 1.0),
        Array::make("b", "a", "B", "", "ab", "a"),
        Array::make(1, "a", 2.5, Variant(), true, Vector2(1, 2)),
        Array::make(NAN_, 1, NAN_, 0, -1),
        Array::make(Array::make(2), Array::make(1, 2), Array::make(1), Array(), Array::make(1.0),
                    Array::make("a")),
        Array::make(Vector2(1, 2), Vector2(1, 1), Vector2(0, 5), Vector2(float(NAN_), 0)),
        Array::make(true, false, true),
    };
    Array ties, mixed, scattered, holes, words;
    for (int i = 0; i < 40; i++) {
        // The values run 0, 2, 4, 1, 3 and repeat, so each occurs eight times. Odd steps store a
        // double, so 0 is an int at i = 0 and 0.0 at i = 5: equal to the sort, but of different
        // types in the result.
        const int64_t value = (i * 7) % 5;
        ties.push_back(i % 2 ? Variant(double(value)) : Variant(value));
        mixed.push_back(i % 3 == 0 ? Variant(value)
                                   : (i % 3 == 1 ? Variant(value + 0.5) : Variant(value * 1.0)));
    }
    // A fixed pseudo-random walk: long enough for several partitions, with ties between int and float.
    uint32_t x = 12345;
    for (int i = 0; i < 120; i++) {
        // Unsigned arithmetic wraps at 2^32 by definition, so the walk is the same on every
        // platform. The first step gives x = 3554416254; its upper half 54236 leaves 2 modulo 23,
        // and bit 0x100 is clear, so the first element is the int 2. The same step puts NaN into
        // holes and "cc" into words.
        x = x * 1103515245u + 12345u;
        const int64_t value = int64_t(x >> 16) % 23;
        scattered.push_back(x & 0x100 ? Variant(double(value)) : Variant(value));
        // NaN compares false with everything, so with one in every third place the result depends
        // on the exact comparisons the sort makes.
        if (i < 60) holes.push_back(i % 3 == 0 ? Variant(NAN_) : Variant(double(value) - 11.0));
        if (i < 33) words.push_back(String::chr('a' + value % 5) + String::chr('a' + value % 3));
    }
    // Just past insertion sort: ints and floats of three values, alternating.
    Array short_ties;
    for (int i = 0; i < 17; i++)
        short_ties.push_back(i % 2 ? Variant(double(i * 7 % 3)) : Variant(i * 7 % 3));
    for (const Array &array : {ties, mixed, scattered, holes, words, short_ties}) out.push_back(array);
    return out;
}

// Packed numbers with ties the comparison cannot see: -0.0 against 0.0 and NaN against everything.
std::vector<Variant> unsorted_packed() {
    PackedFloat64Array zeros, holes;
    for (int i = 0; i < 40; i++) {
        // Ten places hold -1, 0 or 1, ten hold -0.0 and twenty hold 0.0. The zeros compare equal
        // but differ in their sign bit, so the place of each one depends on how the sort handles
        // ties.
        zeros.push_back(i % 4 == 1 ? double(i % 3) - 1.0 : (i % 2 ? -0.0 : 0.0));
        holes.push_back(i % 5 == 0 ? NAN_ : double((i * 13) % 7));
    }
    return {zeros, holes, PackedFloat64Array{NAN_, 1, -0.0, 0.0, -1, NAN_},
            PackedInt32Array{5, -2, 9, 0, -2}};
}

void add_array_order(Table &r_table) {
    const std::vector<Args> inputs = cross({unsorted()});
    r_table.each("array.sort", inputs, "(func(x): var c = x.duplicate(); c.sort(); return c).call(a)",
                 [](const Args &t) {
                     Array c = copy_of(t[0]);
                     c.sort();
                     return Variant(c);
                 });
    r_table.each("packed.sort", cross({unsorted_packed()}),
                 "(func(x): var c = x.duplicate(); c.sort(); return c).call(a)", [](const Args &t) {
                     // unsorted_packed() yields just these two types; another packed type added
                     // there would be turned into a PackedFloat64Array here unless it gets its own
                     // branch.
                     if (t[0].get_type() == Variant::PACKED_INT32_ARRAY) {
                         PackedInt32Array c = PackedInt32Array(t[0]).duplicate();
                         c.sort();
                         return Variant(c);
                     }
                     PackedFloat64Array c = PackedFloat64Array(t[0]).duplicate();
                     c.sort();
                     return Variant(c);
                 });
    r_table.each("array.min", inputs, "a.min()", [](const Args &t) { return Array(t[0]).min(); });
    r_table.each("array.max", inputs, "a.max()", [](const Args &t) { return Array(t[0]).max(); });
}

// Positions around both ends, negative ones counting from the end.
void add_array_edits(Table &r_table) {
    const std::vector<Variant> positions = {-5, -4, -3, -1, 0, 1, 2, 3, 4, 100};
    // Against three elements, 3 is the end and a valid place to insert, but it is past the last
    // element for remove_at(). insert() reports an error code, so the probe returns it together
    // with the array; remove_at() returns nothing, and only the array can show a refusal.
    r_table.each("array.insert", cross({positions}),
                 "(func(i): var c = [0, 1, 2]; var err = c.insert(i, \"new\"); return [err, c]).call(a)",
                 [](const Args &t) {
                     Array c = Array::make(0, 1, 2);
                     const int64_t err = c.insert(t[0], "new");
                     return Variant(Array::make(err, c));
                 });
    r_table.each("array.remove_at", cross({positions}),
                 "(func(i): var c = [0, 1, 2]; c.remove_at(i); return c).call(a)", [](const Args &t) {
                     Array c = Array::make(0, 1, 2);
                     c.remove_at(t[0]);
                     return Variant(c);
                 });
    const std::vector<Variant> begins = {-10, -2, 0, 1, 5, 6, 10};
    const std::vector<Variant> ends = {-10, -1, 0, 3, 6, 10, 2147483647};
    // Seven begins, seven ends and four steps make 196 slices of six elements. Negative steps walk
    // backwards, so they give elements only where the begin lies after the end once negative
    // positions are resolved; 2147483647 is an end far past the array.
    r_table.each(
        "array.slice", cross({begins, ends, {1, 2, -1, -2}}), "[0, 1, 2, 3, 4, 5].slice(a, b, c)",
        [](const Args &t) { return Variant(Array::make(0, 1, 2, 3, 4, 5).slice(t[0], t[1], t[2])); });
    r_table.add("array.sequence",
                "var inner := [1]\n"
                "var a := [inner, 2.5, \"s\"]\n"
                "var out := [a.size()]\n"
                "var shallow := a.duplicate()\n"
                "var deep := a.duplicate(true)\n"
                "var sliced := a.slice(0, 1)\n"
                "var sliced_deep := a.slice(0, 1, 1, true)\n"
                "inner.append(2)\n"
                "out.append_array([shallow, deep, sliced, sliced_deep])\n"
                "a.push_back(&\"n\")\n"
                "a.append_array([null, [3]])\n"
                "a.reverse()\n"
                "out.append(a.duplicate())\n"
                "a.resize(8)\n"
                "out.append(a.duplicate())\n"
                "a.resize(2)\n"
                "out.append(a)\n"
                "out.append(a.size())\n"
                "return out",
                []() {
                    // The copies are taken before inner grows, so the shallow copy and the plain
                    // slice show [1, 2] inside while the deep ones keep [1]. With the three
                    // additions a has six elements, and reversed it reads [[3], null, &"n", "s",
                    // 2.5, [1, 2]]. Growing to 8 adds two nulls at the end, and shrinking to 2
                    // leaves [[3], null].
                    Array inner = Array::make(1);
                    Array a = Array::make(inner, 2.5, "s");
                    Array out = Array::make(a.size());
                    const Array shallow = a.duplicate(), deep = a.duplicate(true);
                    const Array sliced = a.slice(0, 1), sliced_deep = a.slice(0, 1, 1, true);
                    inner.push_back(2);
                    out.append_array(Array::make(shallow, deep, sliced, sliced_deep));
                    a.push_back(StringName("n"));
                    a.append_array(Array::make(Variant(), Array::make(3)));
                    a.reverse();
                    // Stored without duplicate(), this entry would be the same array as a and
                    // would change with the two resizes below. The last one needs no copy, because
                    // nothing edits a after it.
                    out.push_back(a.duplicate());
                    a.resize(8);
                    out.push_back(a.duplicate());
                    a.resize(2);
                    out.push_back(a);
                    out.push_back(a.size());
                    return Variant(out);
                });
    // A typed array converts what it can and refuses the rest, element by element.
    r_table.add(
        "array.typed",
        "var a := Array([1, 2.7, \"x\", true, 3], TYPE_INT, &\"\", null)\n"
        "var out := [a.is_typed(), a.get_typed_builtin(), a.duplicate()]\n"
        "a.push_back(4.9)\n"
        "a.push_back(\"y\")\n"
        "a.push_back(null)\n"
        "out.append(a)\n"
        "var names := Array([\"p\", &\"q\", 1], TYPE_STRING_NAME, &\"\", null)\n"
        "out.append(names)\n"
        "var nodes: Array[Node] = []\n"
        "out.append_array([nodes.is_typed(), nodes.get_typed_builtin(), nodes.get_typed_class_name()])\n"
        "return out",
        []() {
            Array a(Array::make(1, 2.7, "x", true, 3), Variant::INT, StringName(), Variant());
            // duplicate() freezes the converted elements before the three push_back() calls offer
            // a fraction, a text and null to the int array. The array itself goes into the result
            // only after them.
            Array out = Array::make(a.is_typed(), a.get_typed_builtin(), a.duplicate());
            a.push_back(4.9);
            a.push_back("y");
            a.push_back(Variant());
            out.push_back(a);
            out.push_back(
                Array(Array::make("p", StringName("q"), 1), Variant::STRING_NAME, StringName(), Variant()));
            const Array nodes(Array(), Variant::OBJECT, StringName("Node"), Variant());
            out.append_array(
                Array::make(nodes.is_typed(), nodes.get_typed_builtin(), nodes.get_typed_class_name()));
            return Variant(out);
        });
}

// Keys of every kind, each assigned twice through one form, so the probe shows which keys are one.
std::vector<Variant> key_kinds() {
    // Order matters, because the first of two keys that count as one decides the form that is
    // kept. -0.0 comes fourth and is written with n = 7 and 8, and 0.0 follows with 9 and 10;
    // being one key, they leave a single entry that holds 10.
    return {1,
            1.0,
            0,
            -0.0,
            0.0,
            NAN_,
            true,
            Variant(),
            "a",
            "",
            Array::make(1),
            Array::make(1.0),
            Array::make(NAN_),
            Vector2(),
            Vector2(-0.0f, 0),
            Vector2(float(NAN_), 0),
            dictionary({{"a", 1}}),
            PackedInt32Array{1}};
}

// p_form is pasted twice into the loop body and must use the names d, k and n. There n goes up
// before each assignment, as ++n does in the C++ probes, so both sides store the same numbers, and
// the 18 keys take n to 36.
std::string gd_assignments(const char *p_form) {
    std::string out = "var d := {}\nvar n := 0\nfor k in [";
    bool first = true;
    for (const Variant &key : key_kinds()) {
        out += (first ? "" : ", ") + gd_literal(key);
        first = false;
    }
    return out + "]:\n\tn += 1\n\t" + p_form + "\n\tn += 1\n\t" + p_form + "\nreturn [d, d.size()]";
}

void add_dictionary_keys(Table &r_table) {
    r_table.add("dictionary.index.keys", gd_assignments("d[k] = n"), []() {
        Dictionary d;
        int64_t n = 0;
        for (const Variant &key : key_kinds()) {
            // The second assignment finds out whether a key meets itself: a NaN that did not would
            // leave two entries, and d.size() would show it.
            d[key] = ++n;
            d[key] = ++n;
        }
        return Variant(Array::make(d, d.size()));
    });
    r_table.add("dictionary.set.keys", gd_assignments("d.set(k, n)"), []() {
        Dictionary d;
        int64_t n = 0;
        for (const Variant &key : key_kinds()) {
            d.set(key, ++n);
            d.set(key, ++n);
        }
        return Variant(Array::make(d, d.size()));
    });
    // A String and a StringName of one text are one key, and it keeps the type it was first inserted with.
    r_table.add("dictionary.set.string_name",
                "var d := {}\n"
                "var out := [d.set(\"a\", 1), d.set(&\"a\", 2), d.set(&\"b\", 3), d.set(\"b\", 4)]\n"
                "out.append(d)\n"
                "out.append(d.keys())\n"
                "return out",
                []() {
                    Dictionary d;
                    Array out;
                    // The results of set() are kept too. The first pair of calls leaves "a" with 2
                    // and the second leaves &"b" with 4, so two entries remain from four calls.
                    out.push_back(d.set("a", 1));
                    out.push_back(d.set(StringName("a"), 2));
                    out.push_back(d.set(StringName("b"), 3));
                    out.push_back(d.set("b", 4));
                    out.push_back(d);
                    out.push_back(d.keys());
                    return Variant(out);
                });
    // Indexing with a new StringName key, the script's d[&"k"] = v.
    r_table.add("dictionary.index.string_name",
                "var d := {}\n"
                "d[\"a\"] = 1\n"
                "d[&\"a\"] = 2\n"
                "d[&\"b\"] = 3\n"
                "d[\"b\"] = 4\n"
                "return [d, d.keys()]",
                []() {
                    Dictionary d;
                    d["a"] = 1;
                    d[StringName("a")] = 2;
                    d[StringName("b")] = 3;
                    d["b"] = 4;
                    return Variant(Array::make(d, d.keys()));
                });
}

std::vector<Variant> lookup_dictionaries() {
    // Every entry holds its own number, so the value a lookup returns tells which key it met: 1
    // gives 3 and 1.0 gives 4. In the empty dictionary every lookup misses.
    return {dictionary({{"a", 1},
                        {name("b"), 2},
                        {1, 3},
                        {1.0, 4},
                        {0.0, 5},
                        {NAN_, 6},
                        {Variant(), 7},
                        {Array::make(1), 8},
                        {Array::make(NAN_), 9},
                        {Vector2(float(NAN_), 0), 10}}),
            Dictionary()};
}

std::vector<Variant> lookup_keys() {
    // "zz" is in neither dictionary, while 0, [1.0] and true each resemble a stored key without
    // matching its types. -0.0 looks for the entry stored under 0.0.
    return {"a",
            name("a"),
            "b",
            name("b"),
            1,
            1.0,
            0,
            -0.0,
            NAN_,
            Variant(),
            Array::make(1),
            Array::make(1.0),
            Array::make(NAN_),
            Vector2(float(NAN_), 0),
            "zz",
            true};
}

void add_dictionary_lookups(Table &r_table) {
    const std::vector<Args> pairs = cross({lookup_dictionaries(), lookup_keys()});
    r_table.each("dictionary.get", pairs, "a.get(b, \"none\")",
                 [](const Args &t) { return Dictionary(t[0]).get(t[1], "none"); });
    r_table.each("dictionary.has", pairs, "a.has(b)",
                 [](const Args &t) { return Variant(Dictionary(t[0]).has(t[1])); });
    r_table.each(
        "dictionary.get_or_add", pairs,
        "(func(x, k): var c = x.duplicate(); var r = c.get_or_add(k, \"added\"); return [r, c]).call(a, b)",
        [](const Args &t) {
            Dictionary c = dictionary_copy(t[0]);
            const Variant r = c.get_or_add(t[1], "added");
            return Variant(Array::make(r, c));
        });
    r_table.each("dictionary.erase", pairs,
                 "(func(x, k): var c = x.duplicate(); var r = c.erase(k); return [r, c]).call(a, b)",
                 [](const Args &t) {
                     Dictionary c = dictionary_copy(t[0]);
                     const bool r = c.erase(t[1]);
                     return Variant(Array::make(r, c));
                 });
    // Searches by value: 1, 4 and 6 are stored, NaN and 99 are not, and 1.0 asks whether a float
    // finds the int 1. The null key holds 7, which is not asked for, so a null answer means
    // nothing was found.
    r_table.each("dictionary.find_key", cross({lookup_dictionaries(), {1, 4, 6, 1.0, NAN_, 99}}),
                 "a.find_key(b)", [](const Args &t) { return Dictionary(t[0]).find_key(t[1]); });
}

void add_dictionary_edits(Table &r_table) {
    r_table.add("dictionary.order",
                "var d := {\"a\": 1, \"b\": 2, \"c\": 3}\n"
                "var out := []\n"
                "d.erase(\"b\")\n"
                "d[\"b\"] = 4\n"
                "d[\"a\"] = 5\n"
                "out.append_array([d.keys(), d.values()])\n"
                "d.erase(\"a\")\n"
                "d.set(\"a\", 6)\n"
                "d.erase(\"missing\")\n"
                "out.append_array([d.keys(), d.values(), d.size()])\n"
                "return out",
                []() {
                    // Erasing b and assigning it again moves it to the end, whereas assigning a
                    // keeps its place: the keys are a, c, b with values 5, 3, 4. After a is erased
                    // and set again they are c, b, a with 3, 4, 6. Erasing the missing key changes
                    // nothing, so the size stays 3.
                    Dictionary d = dictionary({{"a", 1}, {"b", 2}, {"c", 3}});
                    Array out;
                    d.erase("b");
                    d["b"] = 4;
                    d["a"] = 5;
                    out.append_array(Array::make(d.keys(), d.values()));
                    d.erase("a");
                    d.set("a", 6);
                    d.erase("missing");
                    out.append_array(Array::make(d.keys(), d.values(), d.size()));
                    return Variant(out);
                });
    const std::vector<Variant> bases = {dictionary({{"a", 1}, {name("b"), 2}, {1, 3}}), Dictionary()};
    const std::vector<Variant> others = {dictionary({{name("a"), 10}, {"b", 20}, {1.0, 30}, {"c", 40}}),
                                         dictionary({{1, 50}})};
    r_table.each("dictionary.merge", cross({bases, others, {false, true}}),
                 "(func(x, y, o): var m = x.duplicate(); m.merge(y, o); return m).call(a, b, c)",
                 [](const Args &t) {
                     // Merging the first pair without overwriting keeps 1 under "a" and 2 under
                     // &"b", and adds 1.0 and "c", since 1.0 is not the key 1. With overwriting,
                     // the two text keys take 10 and 20.
                     Dictionary m = dictionary_copy(t[0]);
                     m.merge(t[1], t[2]);
                     return Variant(m);
                 });
    r_table.add("dictionary.duplicate",
                "var inner := [1]\n"
                "var d := {\"z\": inner, &\"y\": {\"k\": 1}, 3: 2.5}\n"
                "var shallow := d.duplicate()\n"
                "var deep := d.duplicate(true)\n"
                "inner.append(2)\n"
                "d[&\"y\"][\"k\"] = 9\n"
                "return [shallow, deep, shallow.keys(), deep.size()]",
                []() {
                    Array inner = Array::make(1);
                    Dictionary d = dictionary({{"z", inner}, {name("y"), dictionary({{"k", 1}})}, {3, 2.5}});
                    const Dictionary shallow = d.duplicate(), deep = d.duplicate(true);
                    // Both edits come after the copies, and nested is a handle on the dictionary
                    // stored in d. The shallow copy shares both inner containers and shows [1, 2]
                    // and 9; the deep copy keeps [1] and 1.
                    inner.push_back(2);
                    Dictionary nested = d[StringName("y")];
                    nested["k"] = 9;
                    return Variant(Array::make(shallow, deep, shallow.keys(), deep.size()));
                });
    // Objects as keys, as the library keeps a stack of the objects it walks: live, then freed.
    r_table.add("dictionary.object_keys",
                "var o := Object.new()\n"
                "var p := Object.new()\n"
                "var d := {o: 1}\n"
                "d[p] = 2\n"
                "var out := [d.has(o), d.has(p), d.has(null), d.size()]\n"
                "d.erase(o)\n"
                "out.append_array([d.has(o), d.size()])\n"
                "d[o] = 3\n"
                "o.free()\n"
                "out.append_array([d.has(o), d.get(o, \"none\"), d.size(), d.values()])\n"
                "p.free()\n"
                "return out",
                []() {
                    Object *o = memnew(Object);
                    Object *p = memnew(Object);
                    // Both Variants are made while the objects live, and the later lookups use
                    // them rather than the raw pointers, as the script keeps using o after free().
                    // Erasing and adding o again puts it after p, so values() gives [2, 3]. The
                    // results hold only flags, numbers and text, so no freed object reaches the
                    // encoder.
                    const Variant vo = o, vp = p;
                    Dictionary d;
                    d[vo] = 1;
                    d[vp] = 2;
                    Array out = Array::make(d.has(vo), d.has(vp), d.has(Variant()), d.size());
                    d.erase(vo);
                    out.append_array(Array::make(d.has(vo), d.size()));
                    d[vo] = 3;
                    memdelete(o);
                    out.append_array(Array::make(d.has(vo), d.get(vo, "none"), d.size(), d.values()));
                    memdelete(p);
                    return Variant(out);
                });
}

// One list of (packed array, needle) pairs for every packed type: the needle narrows to the element type
// on the way in (an int wraps to 32 or 8 bits, a double rounds to float32), and floats meet by ==.
std::vector<Args> packed_needles() {
    // Examples of the narrowing: 4294967297 is 2^32 + 1 and becomes 1 as int32, and 2147483648
    // becomes the lowest int32; among bytes 257 becomes 1, 256 becomes 0 and -1 becomes 255. The
    // 1.9 is cut to 1. In float32, 0.1 rounds to the stored element while 0.1000001 lands on
    // another value; in the float64 array float(0.1) no longer equals 0.1. The lowest int32 is
    // written as a subtraction because its magnitude alone does not fit an int.
    const std::vector<std::pair<Variant, std::vector<Variant>>> groups = {
        {PackedInt32Array{1, -1, 2147483647, -2147483647 - 1, 1},
         {1, -1, int64_t(4294967297LL), 2147483647, int64_t(2147483648LL), 2, 1.9}},
        {PackedInt64Array{1, int64_t(4294967297LL), -1}, {1, int64_t(4294967297LL), -1, 2}},
        {PackedByteArray{1, 255, 0, 1}, {1, 257, -1, 255, 0, 256, 2}},
        {PackedFloat32Array{0.1f, float(NAN_), -0.0f, 1.5f, 0.1f}, {0.1, NAN_, 0.0, -0.0, 1.5, 1, 0.1000001}},
        {PackedFloat64Array{1, NAN_, -0.0, 0.0, 0.1, 1}, {1, NAN_, 0.0, -0.0, 0.1, 2, float(0.1)}},
        {PackedStringArray{"a", "", "b", "a"}, {"a", name("a"), "", "c"}},
    };
    std::vector<Args> out;
    // Each array meets only the needles of its own group, 36 pairs in all, where cross() would
    // also pair texts with number arrays.
    for (const auto &group : groups) {
        for (const Variant &needle : group.second) out.push_back({group.first, needle});
    }
    return out;
}

// Turns the needle into the widest type of its family (String, double or int64_t) and leaves the
// narrowing to the container's own method, which is what the probe compares. if constexpr drops
// the branches that do not fit P, so the generic call is compiled with just one needle type for
// each array type and is not asked to search numbers for a String.
template <typename P, typename F>
Variant on_packed(const Variant &p_packed, const Variant &p_needle, F p_call) {
    const P packed = p_packed;
    if constexpr (std::is_same_v<P, PackedStringArray>) {
        return p_call(packed, String(p_needle));
    } else if constexpr (std::is_same_v<P, PackedFloat32Array> || std::is_same_v<P, PackedFloat64Array>) {
        return p_call(packed, double(p_needle));
    } else {
        return p_call(packed, int64_t(p_needle));
    }
}

// The call on whichever packed type the input holds.
template <typename F>
Variant on_any_packed(const Variant &p_packed, const Variant &p_needle, F p_call) {
    // PackedStringArray is the default, so a new packed type in packed_needles() needs a case
    // here, or it would be read as text.
    switch (p_packed.get_type()) {
    case Variant::PACKED_INT32_ARRAY:
        return on_packed<PackedInt32Array>(p_packed, p_needle, p_call);
    case Variant::PACKED_INT64_ARRAY:
        return on_packed<PackedInt64Array>(p_packed, p_needle, p_call);
    case Variant::PACKED_BYTE_ARRAY:
        return on_packed<PackedByteArray>(p_packed, p_needle, p_call);
    case Variant::PACKED_FLOAT32_ARRAY:
        return on_packed<PackedFloat32Array>(p_packed, p_needle, p_call);
    case Variant::PACKED_FLOAT64_ARRAY:
        return on_packed<PackedFloat64Array>(p_packed, p_needle, p_call);
    default:
        return on_packed<PackedStringArray>(p_packed, p_needle, p_call);
    }
}

void add_packed_lookups(Table &r_table) {
    r_table.each("packed.find", packed_needles(), "a.find(b)", [](const Args &t) {
        return on_any_packed(t[0], t[1], [](const auto &p, auto v) { return Variant(p.find(v)); });
    });
    r_table.each("packed.rfind", packed_needles(), "a.rfind(b)", [](const Args &t) {
        return on_any_packed(t[0], t[1], [](const auto &p, auto v) { return Variant(p.rfind(v)); });
    });
    r_table.each("packed.has", packed_needles(), "a.has(b)", [](const Args &t) {
        return on_any_packed(t[0], t[1], [](const auto &p, auto v) { return Variant(p.has(v)); });
    });
    r_table.each("packed.count", packed_needles(), "a.count(b)", [](const Args &t) {
        return on_any_packed(t[0], t[1], [](const auto &p, auto v) { return Variant(p.count(v)); });
    });
    const std::vector<Variant> froms = {-100, -6, -5, -2, -1, 0, 1, 4, 5, 6, 100};
    r_table.each("packed.find.from", cross({{1, 2}, froms}), "PackedInt32Array([1, 2, 1, 2, 1]).find(a, b)",
                 [](const Args &t) {
                     return Variant(PackedInt32Array{1, 2, 1, 2, 1}.find(t[0], t[1]));
                 });
    r_table.each("packed.rfind.from", cross({{1, 2}, froms}), "PackedInt32Array([1, 2, 1, 2, 1]).rfind(a, b)",
                 [](const Args &t) {
                     return Variant(PackedInt32Array{1, 2, 1, 2, 1}.rfind(t[0], t[1]));
                 });
}

void add_packed_edits(Table &r_table) {
    const std::vector<Variant> positions = {-5, -4, -3, -1, 0, 1, 2, 3, 4, 100};
    r_table.each(
        "packed.insert", cross({positions}),
        "(func(i): var c = PackedInt32Array([0, 1, 2]); var err = c.insert(i, 7); return [err, c]).call(a)",
        [](const Args &t) {
            PackedInt32Array c{0, 1, 2};
            const int64_t err = c.insert(t[0], 7);
            return Variant(Array::make(err, c));
        });
    r_table.each("packed.remove_at", cross({positions}),
                 "(func(i): var c = PackedInt32Array([0, 1, 2]); c.remove_at(i); return c).call(a)",
                 [](const Args &t) {
                     PackedInt32Array c{0, 1, 2};
                     c.remove_at(t[0]);
                     return Variant(c);
                 });
    const std::vector<Variant> begins = {-10, -2, 0, 1, 5, 6, 10};
    const std::vector<Variant> ends = {-10, -1, 0, 3, 6, 10, 2147483647};
    r_table.each("packed.slice", cross({begins, ends}), "PackedInt32Array([0, 1, 2, 3, 4, 5]).slice(a, b)",
                 [](const Args &t) {
                     return Variant(PackedInt32Array{0, 1, 2, 3, 4, 5}.slice(t[0], t[1]));
                 });
    r_table.add("packed.sequence",
                "var i := PackedInt32Array([3, 1])\n"
                "i.push_back(2147483648)\n"
                "i.append(-4294967297)\n"
                "i.resize(6)\n"
                "i.set(5, 9)\n"
                "var out := [i.duplicate()]\n"
                "i.sort()\n"
                "i.append_array(PackedInt32Array([8, 7]))\n"
                "i.reverse()\n"
                "out.append(i)\n"
                "var b := PackedByteArray([1])\n"
                "b.push_back(300)\n"
                "b.push_back(-1)\n"
                "b.resize(4)\n"
                "b.fill(513)\n"
                "out.append(b)\n"
                "var f := PackedFloat32Array([0.1])\n"
                "f.push_back(1e40)\n"
                "f.push_back(1.0000001)\n"
                "f.resize(4)\n"
                "f.sort()\n"
                "out.append(f)\n"
                "var v := PackedVector2Array([Vector2(1, 2)])\n"
                "v.resize(3)\n"
                "v.set(2, Vector2(0.1, -0.0))\n"
                "out.append(Array(v))\n"
                "var c := PackedColorArray()\n"
                "c.resize(2)\n"
                "out.append(Array(c))\n"
                "var s := PackedStringArray([\"b\", \"a\", \"B\"])\n"
                "s.resize(4)\n"
                "s.sort()\n"
                "out.append(s)\n"
                "out.append([i.size(), b.size(), v.size(), c.size(), PackedInt64Array().size()])\n"
                "return out",
                []() {
                    // 2147483648 wraps to -2147483648 and -4294967297 to -1, so after set() the
                    // array holds 3, 1, -2147483648, -1, whatever resize() put at index 4, and 9.
                    // That filler is part of what is compared. duplicate() keeps this state, since
                    // the calls below reorder the array and bring it to eight elements.
                    PackedInt32Array i{3, 1};
                    i.push_back(int64_t(2147483648LL));
                    i.append(int64_t(-4294967297LL));
                    i.resize(6);
                    i.set(5, 9);
                    Array out = Array::make(i.duplicate());
                    i.sort();
                    i.append_array(PackedInt32Array{8, 7});
                    i.reverse();
                    out.push_back(i);
                    PackedByteArray b{1};
                    b.push_back(300);
                    b.push_back(-1);
                    b.resize(4);
                    // 513 is 2 * 256 + 1, so all four bytes become 1.
                    b.fill(513);
                    out.push_back(b);
                    PackedFloat32Array f{float(0.1)};
                    // 1e40 is past the float32 range, and 1.0000001 rounds to the next float32
                    // above 1.
                    f.push_back(1e40);
                    f.push_back(1.0000001);
                    f.resize(4);
                    f.sort();
                    out.push_back(f);
                    PackedVector2Array v{Vector2(1, 2)};
                    // The middle element comes from resize() alone, as do both colours in c below,
                    // so these entries compare what growth fills in.
                    v.resize(3);
                    v.set(2, Vector2(0.1f, -0.0f));
                    out.push_back(Array(v));
                    PackedColorArray c;
                    c.resize(2);
                    out.push_back(Array(c));
                    PackedStringArray s{"b", "a", "B"};
                    // The added text is empty and sorts first, and capital letters sort before
                    // small ones: "", "B", "a", "b".
                    s.resize(4);
                    s.sort();
                    out.push_back(s);
                    out.push_back(
                        Array::make(i.size(), b.size(), v.size(), c.size(), PackedInt64Array().size()));
                    return Variant(out);
                });
}

} // namespace

// Each group builds its own inputs and carries nothing into the next. The order sets the place of
// these probes in the script and the report.
void add_container_probes(Table &r_table) {
    add_array_lookups(r_table);
    add_array_order(r_table);
    add_array_edits(r_table);
    add_dictionary_keys(r_table);
    add_dictionary_lookups(r_table);
    add_dictionary_edits(r_table);
    add_packed_lookups(r_table);
    add_packed_edits(r_table);
}

} // namespace engine_check
