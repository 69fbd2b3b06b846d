// RepCore's record store as a script uses it: the method table, the key rules, reads of absent keys,
// erasing and retaining.

#include "rep_test_kit.hpp"

#include "kit/classes.hpp"
#include "kit/errors.hpp"

#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <vector>

namespace {

using namespace godot;
using namespace reptest;
using oskel::RepRecord;

// Rows are compared with the bound methods index by index, so the table fixes the binding order as
// well as names, argument names, defaults and the const and static flags. A method added, removed
// or moved in the binding needs the same change at the same place here.
TEST(RepCoreTable, BoundMethodsFollowTheMethodTable) {
    kit::library();
    struct Row {
        const char *name;
        std::vector<std::string> args;
        // Holds just the values bound as defaults, which belong to the last arguments: `put` lists
        // {Variant(), 0} for `patch` and `patch_pv`, and `changes` lists {32} for `cap`.
        std::vector<Variant> defaults;
        bool is_const;
        // Last in the struct and defaulted, so a row spells it out only when it is true, as
        // `keys_of`, `one_class` and `diff` do.
        bool is_static = false;
    };
    const Row rows[] = {
        {"set_tick", {"tick"}, {}, false},
        {"get_tick", {}, {}, true},
        {"has_record", {"key"}, {}, true},
        {"create_record", {"key"}, {}, false},
        {"erase_record", {"key"}, {}, false},
        {"retain_records", {"live_keys"}, {}, false},
        {"retain_entities", {"live_keys", "live_nks"}, {}, false},
        {"forget_view", {"kv", "script_recs"}, {}, true},
        {"codec_setup", {"key_of", "fields_of", "ent_lists", "nested_skip"}, {}, false},
        {"enc", {"v", "stack", "ref_of"}, {}, false},
        {"assign_ids", {"lists"}, {}, false},
        {"keys_of", {"ids", "li"}, {}, false, true},
        {"one_class", {"objs"}, {}, false, true},
        {"scan_enemies", {"refs", "ids", "now_t", "slack", "defaults"}, {}, false},
        {"set_sync_events", {"on"}, {}, false},
        {"set_sync_rev", {"rev"}, {}, false},
        {"corrections", {"view", "ids", "kv", "hero_p", "max_n", "near_every", "far_every"}, {}, false},
        {"corr_reset", {"view"}, {}, false},
        {"ref_of_obj", {"o"}, {}, true},
        {"rec_fields", {"key", "o", "snames", "steps", "stack", "ref_of"}, {}, false},
        {"rec_raw", {"key", "raw", "round_vec", "stack", "ref_of"}, {}, false},
        {"rec_anchored",
         {"key", "field", "list", "akey", "now", "links", "turning", "data_local", "stack", "ref_of"},
         {},
         false},
        {"rec_stream", {"key", "field", "skey", "list", "cap", "keep", "stack", "ref_of"}, {}, false},
        {"enc_packed", {"v", "stack", "ref_of"}, {}, false},
        {"scan_list",
         {"objs", "nks", "snames", "steps", "defaults", "clk_snames", "clk_rates", "clk_special", "now_t",
          "slack", "shot_pos", "stack", "ref_of"},
         {},
         false},
        {"top_of", {"key"}, {}, true},
        {"set_pos", {"key", "pos"}, {}, false},
        {"get_pos", {"key"}, {}, true},
        {"set_def", {"key", "def"}, {}, false},
        {"get_def", {"key"}, {}, true},
        {"put", {"key", "field", "val", "patch", "patch_pv"}, {Variant(), 0}, false},
        {"put_enc", {"key", "field", "val"}, {}, false},
        {"diff", {"prev", "cur"}, {}, false, true},
        {"set_v", {"key", "field", "val"}, {}, false},
        {"get_v", {"key", "field"}, {}, true},
        {"has_v", {"key", "field"}, {}, true},
        {"get_all_v", {"key"}, {}, true},
        {"init_from_defaults", {"key", "defaults"}, {}, false},
        {"rec_plain", {"key", "field", "raw_val", "snap_step"}, {}, false},
        {"check_hash", {"key", "field", "h"}, {}, false},
        {"reckon_clock", {"key", "field", "val", "rate", "now_t", "slack"}, {}, false},
        {"push_stream", {"key", "field", "elements", "keep_ticks"}, {}, false},
        {"changes", {"key", "kt", "cap"}, {32}, false},
        {"view_heroes",
         {"hero_keys", "kv", "stale", "view_hero", "squeeze", "part_every", "cap_own", "cap_other"},
         {},
         false},
        {"collect_entity_deltas", {"orders", "order_t", "kv", "hero_p", "squeeze", "budget"}, {}, false},
        {"scan_enemies_store", {"handles", "keys", "now_t", "slack", "defaults"}, {}, false},
        {"apply_enemy_store", {"handle", "deltas"}, {}, false},
        {"clear", {}, {}, false},
    };
    const std::vector<kit::MethodRow> bound = kit::methods_of("RepCore");
    // Must be an ASSERT: the loop below indexes `rows` with positions from `bound`, so a longer
    // bound list would read past the end of the table.
    ASSERT_EQ(bound.size(), std::size(rows));
    for (size_t i = 0; i < bound.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(bound[i].name, rows[i].name);
        EXPECT_EQ(bound[i].arg_names, rows[i].args);
        EXPECT_EQ(bound[i].default_values, rows[i].defaults);
        EXPECT_EQ(bound[i].is_static, rows[i].is_static);
        EXPECT_EQ(bound[i].is_const, rows[i].is_const);
    }
}

using RepStore = RepCoreTest;

// A key that starts with 'e' is an entity key. Its id is the rest of the key, read as a signed
// decimal that must fill the whole remainder and fit in int64_t; otherwise the id is -1. Keys with
// another first letter are not entities and have id -1 even when digits follow, as in "h1".
TEST_F(RepStore, KeysGiveEntityFlagsAndIds) {
    struct Case {
        const char *key;
        bool is_entity;
        int64_t id;
    };
    // The edges of the rule: "e7.5" gives -1 and not 7, "ex1" does not pick out its trailing 1,
    // and twenty nines give -1 instead of being clamped to INT64_MAX. INT64_MIN still parses, so a
    // negative id does not by itself mean that parsing failed.
    const Case cases[] = {
        {"e42", true, 42},
        {"e", true, -1},
        {"ex", true, -1},
        {"enemy", true, -1},
        {"ex1", true, -1},
        {"h1", false, -1},
        {"m3", false, -1},
        {"e+7", true, 7},
        {"e-5", true, -5},
        {"e-", true, -1},
        {"e+", true, -1},
        {"e9223372036854775807", true, INT64_MAX},
        {"e99999999999999999999", true, -1},
        {"e-9223372036854775808", true, INT64_MIN},
        {"e7.5", true, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Errors are dropped before each key so that the check at the end of the loop body reports
        // this key alone.
        kit::clear_engine_errors();
        call("create_record", sn(c.key));
        ASSERT_NE(record(c.key), nullptr);
        EXPECT_EQ(record(c.key)->is_entity, c.is_entity);
        EXPECT_EQ(record(c.key)->id, c.id);
        // Checks both directions at once: a record with id >= 0 must own its index entry, and one
        // with a negative id, parsed or not, must not. `count` goes first because `at` throws on a
        // missing id. The non-negative ids in the table are all different, so records left from
        // earlier cases cannot take over an entry.
        EXPECT_EQ(core->entity_index.count(c.id) && core->entity_index.at(c.id) == record(c.key), c.id >= 0);
        EXPECT_TRUE(kit::engine_errors().empty()) << "parsing a key prints nothing";
    }
}

// "e7" and "e07" are two records with the same id 7, because the store tells records apart by key
// text while the index goes by number. The later creation takes the entry over.
TEST_F(RepStore, TheLastRecordOfAnIdOwnsTheIndexEntryUntilItIsErased) {
    call("create_record", sn("e7"));
    call("create_record", sn("e07"));
    EXPECT_EQ(&core->record_for_id(7), record("e07"));
    // The record that does not own the entry goes first. Erasing by id alone would remove the
    // entry here and leave the living "e07" unreachable by number.
    call("erase_record", sn("e7"));
    EXPECT_EQ(core->entity_index.at(7), record("e07")) << "the entry points at the other record";
    call("erase_record", sn("e07"));
    EXPECT_EQ(core->entity_index.count(7), 0u);
}

// A lookup by id creates the record when there is none, with the key built as "e" plus the decimal
// id. A negative id gets a record too, but no index entry, and validate() must accept that state.
TEST_F(RepStore, RecordForIdMakesTheDecimalKeyOnce) {
    RepRecord &five = core->record_for_id(5);
    EXPECT_EQ(String(five.key), "e5");
    // Compares addresses, so a second record made for the same id would be caught even if its
    // contents were equal.
    EXPECT_EQ(&core->record_for_id(5), &five);
    EXPECT_EQ(String(core->record_for_id(-3).key), "e-3");
    EXPECT_EQ(core->entity_index.count(-3), 0u);
    EXPECT_TRUE(core->validate());
}

TEST_F(RepStore, AbsentKeysReadTheDefaultsAndCreateNothing) {
    const StringName k = sn("e1");
    EXPECT_EQ(int64_t(call("top_of", k)), 0);
    // The default position is positive infinity on both axes. The sign is tested separately
    // because isinf also accepts negative infinity.
    const Vector2 pos = call("get_pos", k);
    EXPECT_TRUE(std::isinf(pos.x) && pos.x > 0 && std::isinf(pos.y) && pos.y > 0);
    EXPECT_EQ(String(call("get_def", k)), "");
    EXPECT_EQ(call("get_v", k, sn("hp")).get_type(), Variant::NIL);
    EXPECT_FALSE(bool(call("has_v", k, sn("hp"))));
    EXPECT_TRUE(Dictionary(call("get_all_v", k)).is_empty());
    EXPECT_TRUE(Dictionary(call("changes", k, -1)).is_empty());
    // Erasing an absent key is a no-op. The empty `records` below covers this call and all the
    // reads above it.
    call("erase_record", k);
    EXPECT_FALSE(bool(call("has_record", k)));
    EXPECT_TRUE(core->records.empty());
}

TEST_F(RepStore, PlainWritesCreateTheRecordWithoutStampingIt) {
    // A tick other than 0 makes a stamp visible: a stamping write would move `top` from 0 to 9.
    call("set_tick", 9);
    call("set_pos", sn("e1"), Vector2(3, 4));
    call("set_def", sn("e1"), "imp");
    call("set_v", sn("e1"), sn("hp"), 3);
    EXPECT_TRUE(bool(call("has_record", sn("e1"))));
    EXPECT_EQ(int64_t(call("top_of", sn("e1"))), 0);
    EXPECT_FALSE(record("e1")->written);
    EXPECT_EQ(Vector2(call("get_pos", sn("e1"))), Vector2(3, 4));
    EXPECT_EQ(String(call("get_def", sn("e1"))), "imp");
    EXPECT_EQ(int64_t(call("get_v", sn("e1"), sn("hp"))), 3);
    EXPECT_TRUE(Dictionary(call("changes", sn("e1"), -1)).is_empty()) << "set_v is never a change";

    // Unlike the setters above, this stamps the record: `top` becomes 9 and `written` turns true.
    // The per-field `ticks` and the `change_log` stay empty, which is why `changes` still has
    // nothing to return. One key is passed as a String and the other as a StringName to cover both
    // forms.
    call("init_from_defaults", sn("e1"), dict({{"hp", 10.0}, {sn("speed"), 2.5}}));
    EXPECT_EQ(int64_t(call("top_of", sn("e1"))), 9);
    EXPECT_TRUE(record("e1")->written);
    EXPECT_TRUE(record("e1")->ticks.empty());
    EXPECT_TRUE(record("e1")->change_log.empty());
    EXPECT_TRUE(Dictionary(call("changes", sn("e1"), -1)).is_empty()) << "defaults are never changes";
    const Dictionary all = call("get_all_v", sn("e1"));
    // Two fields, not three: the String "hp" lands on the field that set_v made under a
    // StringName, and 10.0 replaces the 3.
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(double(all[sn("hp")]), 10.0);
    EXPECT_EQ(double(all[sn("speed")]), 2.5);
    for (int64_t i = 0; i < all.size(); ++i) EXPECT_EQ(all.keys()[i].get_type(), Variant::STRING_NAME);
}

// At tick 0 `top` stays 0 after a write; `written` is what says the record has been written.
TEST_F(RepStore, WrittenFollowsExactlyTheStampingWrites) {
    struct Case {
        const char *what;
        // A plain function pointer, so the lambdas cannot capture and get the fixture as their
        // argument.
        void (*write)(RepCoreTest &);
        bool written;
    };
    // Every write here creates the record "k", but set_v, set_pos and check_hash leave it
    // unwritten. A new writing method belongs in this list with the side it falls on.
    const Case cases[] = {
        {"set_v", [](RepCoreTest &t) { t.call("set_v", sn("k"), sn("f"), 1); }, false},
        {"set_pos", [](RepCoreTest &t) { t.call("set_pos", sn("k"), Vector2()); }, false},
        {"put", [](RepCoreTest &t) { t.call("put", sn("k"), sn("f"), 1); }, true},
        {"rec_plain", [](RepCoreTest &t) { t.call("rec_plain", sn("k"), sn("f"), 1.0, 0.0); }, true},
        {"reckon_clock",
         [](RepCoreTest &t) { t.call("reckon_clock", sn("k"), sn("f"), 1.0, -1.0, 0.0, 0.5); }, true},
        {"push_stream", [](RepCoreTest &t) { t.call("push_stream", sn("k"), sn("s"), array({1}), 10); },
         true},
        {"init_from_defaults",
         [](RepCoreTest &t) {
             t.call("init_from_defaults", sn("k"), dict({{"f", 1}}));
         },
         true},
        {"check_hash", [](RepCoreTest &t) { t.call("check_hash", sn("k"), sn("f"), 5); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Gives each case an empty store at tick 0. Without it a `written` flag set by one case
        // would carry over to the next, since they all use the key "k".
        call("clear");
        c.write(*this);
        ASSERT_NE(record("k"), nullptr);
        EXPECT_EQ(record("k")->top, 0);
        EXPECT_EQ(record("k")->written, c.written);
    }
}

// The live list decides only about entity records: "e2" goes because it is not named, while "h0"
// stays without being named.
TEST_F(RepStore, RetainRecordsKeepsLiveEntitiesAndEveryOtherRecord) {
    for (const char *key : {"e1", "e2", "h0"}) call("create_record", sn(key));
    call("retain_records", array({"e1"}));
    EXPECT_TRUE(bool(call("has_record", sn("e1"))));
    EXPECT_FALSE(bool(call("has_record", sn("e2"))));
    EXPECT_TRUE(bool(call("has_record", sn("h0"))));
    // The index holds pointers to records, so the entry has to go together with its record or it
    // would dangle.
    EXPECT_EQ(core->entity_index.count(2), 0u);
}

// An entity record stays if its key is in the first list or its id is in the second. The two calls
// each leave one list empty, so each way of naming a record is tested alone. Records such as "h9"
// are outside the rule.
TEST_F(RepStore, RetainEntitiesKeepsRecordsNamedByKeyOrNumber) {
    for (const char *key : {"e2000005", "e3", "e", "ex", "h9"}) call("create_record", sn(key));
    PackedInt64Array numbers;
    numbers.push_back(2000005);
    call("retain_entities", Array(), numbers);
    EXPECT_TRUE(bool(call("has_record", sn("e2000005"))));
    EXPECT_FALSE(bool(call("has_record", sn("e3"))));
    EXPECT_FALSE(bool(call("has_record", sn("e")))) << "entity keys without an id go unless named";
    EXPECT_FALSE(bool(call("has_record", sn("ex"))));
    EXPECT_TRUE(bool(call("has_record", sn("h9"))));

    // The first call dropped "ex", so it is made again. Having no usable id, it can be kept by key
    // only, and "e2000005" now goes because neither list names it.
    call("create_record", sn("ex"));
    call("retain_entities", array({sn("ex")}), PackedInt64Array());
    EXPECT_TRUE(bool(call("has_record", sn("ex"))));
    EXPECT_FALSE(bool(call("has_record", sn("e2000005"))));
}

TEST_F(RepStore, ClearEmptiesTheStoreAndResetsTheTickButKeepsTheFlags) {
    call("set_tick", 50);
    call("set_sync_events", true);
    call("set_sync_rev", 3);
    call("put", sn("e4"), sn("hp"), 2);
    // Filled in directly so that there is an entry for clear() to remove; together with the put
    // above, each container checked below starts out non-empty.
    core->view_corrections[1][4] = 50;
    call("clear");
    EXPECT_EQ(int64_t(call("get_tick")), 0);
    EXPECT_TRUE(core->records.empty());
    EXPECT_TRUE(core->entity_index.empty());
    EXPECT_TRUE(core->view_corrections.empty());
    // clear() drops data, not settings: `sync_events` and `sync_rev` keep their values, so a
    // caller need not set them again, whereas the tick has to be set anew.
    EXPECT_TRUE(core->sync_events);
    EXPECT_EQ(core->sync_rev, 3);
}

} // namespace
