// The enemy field table and field access through SimEnemies' field methods: every field by id and by name,
// the writers that derive columns from kind, sprite, state and definition, the affix cache, init_enemy and
// the snapshot dictionaries.

#include "enemy_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using enemytest::array;
using enemytest::dict;
using enemytest::text;

namespace {

// Slots taken through live_slot are given back after each test. A test that frees one itself
// leaves the handle in `slots`, so free_handle then gets it a second time.
class EnemyFieldsTest : public enemytest::SimEnemiesTest {
protected:
    void TearDown() override {
        for (int32_t h : slots) call("free_handle", h);
    }
    int32_t live_slot() {
        slots.push_back(alloc());
        return slots.back();
    }
    std::vector<int32_t> slots;
};

TEST_F(EnemyFieldsTest, TableListsFiftyFourFieldsOfWhichTheFirstFortySevenAreReplicated) {
    const Array names = call("field_names");
    const Array replicated = call("replicated_fields");
    ASSERT_EQ(names.size(), 54);
    ASSERT_EQ(replicated.size(), 47);
    EXPECT_EQ(text(names[0]), "kind");
    EXPECT_EQ(text(names[53]), "look");
    EXPECT_EQ(text(replicated[46]), "swarm");

    int32_t count = 0;
    // An id is an index into this table, and field_names must list the same order, so inserting a
    // field moves each later id and can push a field across the boundary at 47.
    const EnemyFieldSpec *specs = enemy_field_specs(&count);
    ASSERT_EQ(count, 54);
    int clocks_up = 0, clocks_down = 0;
    for (int32_t id = 0; id < count; ++id) {
        SCOPED_TRACE(specs[id].name);
        EXPECT_EQ(text(names[id]), specs[id].name);
        EXPECT_EQ(specs[id].replicated, id < 47 ? 1 : 0);
        EXPECT_EQ(enemy_field_id(StringName(specs[id].name)), id);
        clocks_up += specs[id].clock > 0;
        clocks_down += specs[id].clock < 0;
    }
    EXPECT_EQ(clocks_up, 3);
    EXPECT_EQ(clocks_down, 14);
    EXPECT_EQ(specs[FIELD_POS].step, 0.25f);
    EXPECT_EQ(specs[FIELD_VEL].step, 8.0f);
    // The step is the float nearest 0.02; widened to double it shows its rounding, so the literal
    // is the widened value and not 0.02.
    EXPECT_EQ(double(specs[FIELD_AIM].step), 0.019999999552965164);
    EXPECT_EQ(specs[FIELD_HP].step, 0.0078125f);
    EXPECT_EQ(enemy_field_id(StringName("nope")), -1);
}

// What writing p_value into field p_id reads back as. Fields are written with values that differ from field
// to field, and all are read only after all are written, so a field stored in another field's column shows.
struct FieldCase {
    int32_t id;
    Variant value;
    Variant expected;
};

// Builds one case from each field's declared type. Types the switch does not know are passed over
// in silence, so the four text fields are appended by hand, and a new field of such a type needs
// its own line.
std::vector<FieldCase> field_cases() {
    std::vector<FieldCase> cases;
    int32_t count = 0;
    const EnemyFieldSpec *specs = enemy_field_specs(&count);
    for (int32_t id = 0; id < count; ++id) {
        switch (specs[id].type) {
        case Variant::FLOAT: {
            // Tenths are not exact in binary, so the narrowing is visible: id 3 writes 3.1 and
            // must read about 3.0999999, the float widened again.
            const double written = 0.1 + id;
            cases.push_back({id, written, double(float(written))});
            break;
        }
        case Variant::INT:
            // The high half is lost on storing: id 5 writes 4294967301 and reads 5.
            cases.push_back({id, (int64_t(1) << 32) + id, int64_t(id)});
            break;
        case Variant::BOOL:
            // The bools all carry the same value, so this case cannot tell two of them apart;
            // EachBoolFieldTouchesOnlyItsOwnBit does that.
            cases.push_back({id, true, true});
            break;
        case Variant::VECTOR2:
            cases.push_back({id, Vector2(id, -0.5f * id), Vector2(id, -0.5f * id)});
            break;
        case Variant::DICTIONARY: {
            const Dictionary d = dict({{"id", id}});
            cases.push_back({id, d, d});
            break;
        }
        case Variant::ARRAY: {
            const Array a = array({id});
            cases.push_back({id, a, a});
            break;
        }
        default:
            break;
        }
    }
    cases.push_back({FIELD_KIND, "flailer", "flailer"});
    cases.push_back({FIELD_SPRITE, "bat", "bat"});
    cases.push_back({FIELD_STATE, "wind", "wind"});
    cases.push_back({FIELD_ANIM, "walk", "walk"});
    // The definition goes first: writing it derives `dflags`, which is written later with its own value.
    std::stable_partition(cases.begin(), cases.end(),
                          [](const FieldCase &p_case) { return p_case.id == FIELD_DEF; });
    return cases;
}

// Containers are compared by identity, not content: Dictionary and Array copies share their
// storage, so a change made through the answer shows up in p_case.value. The check therefore
// alters the case, which serves only once.
void expect_read_back(const FieldCase &p_case, const Variant &p_read) {
    SCOPED_TRACE(enemy_field_specs(nullptr)[p_case.id].name);
    EXPECT_EQ(p_read.get_type(), p_case.expected.get_type());
    if (p_case.expected.get_type() == Variant::DICTIONARY) {
        // The stored object itself comes back: a change through the answer is a change of the caller's.
        Dictionary read = p_read;
        read["probe"] = 1;
        EXPECT_TRUE(Dictionary(p_case.value).has("probe"));
    } else if (p_case.expected.get_type() == Variant::ARRAY) {
        Array read = p_read;
        read.push_back(1);
        const Array original = p_case.value;
        EXPECT_EQ(original.size(), 2);
    } else {
        EXPECT_EQ(p_read, p_case.expected);
    }
}

TEST_F(EnemyFieldsTest, EveryFieldRoundTripsById) {
    const int32_t h = live_slot();
    const std::vector<FieldCase> cases = field_cases();
    for (const FieldCase &c : cases) call("set_field", h, c.id, c.value);
    for (const FieldCase &c : cases) expect_read_back(c, call("get_field", h, c.id));
}

TEST_F(EnemyFieldsTest, EveryFieldRoundTripsByName) {
    const int32_t h = live_slot();
    const std::vector<FieldCase> cases = field_cases();
    const EnemyFieldSpec *specs = enemy_field_specs(nullptr);
    for (const FieldCase &c : cases) call("set_by_name", h, specs[c.id].name, c.value);
    for (const FieldCase &c : cases) expect_read_back(c, call("get_by_name", h, specs[c.id].name));
}

TEST_F(EnemyFieldsTest, NumbersAreNarrowedToThirtyTwoBits) {
    const int32_t h = live_slot();
    // Floats are rounded to 32 bits, so 1e40 overflows to infinity. Integers keep their low 32
    // bits: 2^32 + 1 becomes 1, and 2^31 turns negative. Doubles going into an integer field are
    // cut toward zero, 3.9 to 3 and -3.9 to -3, NaN gives 0, and the text "12" is read as 12.
    const struct {
        int32_t id;
        Variant value;
        Variant expected;
    } cases[] = {
        {FIELD_HP, 0.1, 0.10000000149011612},
        {FIELD_HP, 3, 3.0},
        {FIELD_HP, 1e40, double(INFINITY)},
        {FIELD_DMG, (int64_t(1) << 32) + 1, 1},
        {FIELD_DMG, int64_t(1) << 31, int64_t(INT32_MIN)},
        {FIELD_DMG, -1, -1},
        {FIELD_DMG, 3.9, 3},
        {FIELD_DMG, -3.9, -3},
        {FIELD_DMG, double(NAN), 0},
        {FIELD_DMG, "12", 12},
        {FIELD_POS, Vector2(0.1f, -2.5f), Vector2(0.1f, -2.5f)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(text(c.value));
        call("set_field", h, c.id, c.value);
        EXPECT_EQ(call("get_field", h, c.id), c.expected);
    }
}

TEST_F(EnemyFieldsTest, EachBoolFieldTouchesOnlyItsOwnBit) {
    const int32_t h = live_slot();
    const struct {
        int32_t id;
        uint32_t bit;
    } cases[] = {
        {FIELD_DEAD, 0x1}, {FIELD_ELITE, 0x2},   {FIELD_BOSS, 0x4},     {FIELD_HIDDEN, 0x8},
        {FIELD_FLY, 0x10}, {FIELD_REAPED, 0x20}, {FIELD_BERSERK, 0x40},
    };
    // Bits 0, 2, 4 and 6 are set and 1, 3 and 5 clear, with more set high up, so the test notices
    // neighbours that are wrongly set as well as wrongly cleared.
    const uint32_t others = 0x0aa00055u;
    for (const auto &c : cases) {
        SCOPED_TRACE(enemy_field_specs(nullptr)[c.id].name);
        // The bit starts out opposite to the value written, here and in the second half, so a
        // write that does nothing fails.
        store().flags[size_t(h)] = others & ~c.bit;
        call("set_field", h, c.id, true);
        EXPECT_EQ(store().flags[size_t(h)], (others & ~c.bit) | c.bit);
        EXPECT_EQ(call("get_field", h, c.id), Variant(true));
        store().flags[size_t(h)] = others | c.bit;
        call("set_field", h, c.id, 0);
        EXPECT_EQ(store().flags[size_t(h)], others & ~c.bit);
        EXPECT_EQ(call("get_field", h, c.id), Variant(false));
    }
}

TEST_F(EnemyFieldsTest, UnknownIdsAndNamesReadNullAndWriteNothing) {
    const int32_t h = live_slot();
    call("set_field", h, FIELD_HP, 6.0);
    // 54 is one past the last id. 2^33 has a low half of 0, which is the id of `kind`, so the
    // range must be tested before the id is narrowed.
    for (int64_t id : {int64_t(54), int64_t(-1), int64_t(1) << 33}) {
        EXPECT_EQ(call("get_field", h, id).get_type(), Variant::NIL);
        call("set_field", h, id, 9.0);
    }
    EXPECT_EQ(call("get_by_name", h, "nope").get_type(), Variant::NIL);
    call("set_by_name", h, "nope", 9.0);
    call("set_by_name", h, "", 9.0);
    const Dictionary snapshot = call("snapshot_dict", h);
    const Array keys = snapshot.keys();
    for (int64_t i = 0; i < keys.size(); ++i) {
        const Variant value = snapshot[keys[i]];
        // 9.0 serves as a marker: it was the value of each refused write, and no float in the
        // snapshot may hold it.
        if (value.get_type() == Variant::FLOAT) {
            EXPECT_NE(double(value), 9.0) << text(keys[i]);
        }
    }
    EXPECT_EQ(call("get_field", h, FIELD_HP), Variant(6.0));
}

TEST_F(EnemyFieldsTest, HandlesOutsideTheStoreReadSlotZeroAndWriteNothing) {
    const int64_t outside = store().capacity();
    // Reads with a handle out of range answer from slot 0, the default record: hp 1, r 8, dead.
    // The capacity itself is the first index that is out of range.
    EXPECT_EQ(call("get_field", -5, FIELD_HP), Variant(1.0));
    EXPECT_EQ(call("get_field", int64_t(1) << 40, FIELD_HP), Variant(1.0));
    EXPECT_EQ(call("get_field", outside, FIELD_DEAD), Variant(true));
    EXPECT_EQ(call("get_by_name", -5, "r"), Variant(8.0));

    call("set_field", 0, FIELD_HP, 3.0);
    call("set_by_name", 0, "hp", 3.0);
    call("set_field", -1, FIELD_HP, 3.0);
    call("set_field", outside, FIELD_HP, 3.0);
    EXPECT_EQ(store().hp[0], 1.0f);
    EXPECT_EQ(store().capacity(), outside);

    // Slot 1 is the write sink: script handle 1 reaches it.
    call("set_field", 1, FIELD_HP, 3.0);
    EXPECT_EQ(store().hp[1], 3.0f);
    call("set_by_name", 1, "speed", 4.0);
    EXPECT_EQ(store().speed[1], 4.0f);
}

// Live slots hand out the stored container itself, but here the caller gets a new one each time;
// otherwise a script scribbling on the answer would change the defaults that later bad reads see.
// Handle 0 and a negative one behave alike.
TEST_F(EnemyFieldsTest, ContainersReadFromSlotZeroAreFreshObjects) {
    for (int32_t id : {FIELD_M, FIELD_DEF, FIELD_HIT_CD}) {
        Dictionary first = call("get_field", -3, id);
        first["scribble"] = 1;
        EXPECT_TRUE(Dictionary(call("get_field", -3, id)).is_empty());
        EXPECT_TRUE(Dictionary(call("get_field", 0, id)).is_empty());
    }
    for (const char *name : {"look", "draw_cache"}) {
        Array first = call("get_by_name", -3, name);
        first.push_back(1);
        const Array again = call("get_by_name", -3, name);
        EXPECT_TRUE(again.is_empty());
    }
    EXPECT_TRUE(store().m[0].is_empty());
    EXPECT_TRUE(store().look[0].is_empty());
}

// A definition as set_def sees it, and the columns it derives.
struct DefinitionCase {
    const char *label;
    Dictionary def;
    uint32_t definition_bits;
    // -1 stands for an empty definition; a filled one that sets none of these flags gives 0.
    int32_t dflags;
    int32_t ai;
    float def_air = 0;
    float def_foot = 0;
};

TEST_F(EnemyFieldsTest, DefinitionDerivesFlagsDrawBitsAndBehaviour) {
    using namespace EnemyFlags;
    // Some keys count by presence and some by value. `foot`, `biome`, `raid` and their like set
    // their bit even when 0, while `reflect`, `part` and `steady` have to be true. `hp` marks WEAK
    // below 12, so 11.5 does and 12 does not, and a missing `hp` does not either. `wisp` gets its
    // behaviour number only together with `biome`, `hop` gets 3 either way, and an unknown name
    // gives 0.
    const DefinitionCase cases[] = {
        {"empty", Dictionary(), 0, -1, 0},
        {"foot 0", dict({{"foot", 0}}), FOOT, DFlags::FOOT, 0},
        {"reflect false", dict({{"reflect", false}}), 0, 0, 0},
        {"reflect true", dict({{"reflect", true}}), REFLECT, DFlags::REFLECT, 0},
        {"hp 11.5", dict({{"hp", 11.5}}), WEAK, 0, 0},
        {"hp 12", dict({{"hp", 12}}), 0, 0, 0},
        {"wisp", dict({{"ai", "wisp"}}), 0, 0, 0},
        {"wisp biome", dict({{"ai", "wisp"}, {"biome", 1}}), BIOME, DFlags::BIOME, 16},
        {"hop", dict({{"ai", "hop"}}), 0, 0, 3},
        {"hop biome", dict({{"ai", "hop"}, {"biome", 1}}), BIOME, DFlags::BIOME, 3},
        {"unknown biome", dict({{"ai", "nobody"}, {"biome", 1}}), BIOME, DFlags::BIOME, 0},
        {"toller", dict({{"ai", "toller"}, {"biome", 0}}), BIOME, DFlags::BIOME, 52},
        {"hulk", dict({{"ai", "hulk"}, {"biome", 1}}), BIOME, DFlags::BIOME, 60},
        {"chase", dict({{"ai", "chase"}}), 0, 0, 1},
        {"weave", dict({{"ai", "weave"}}), 0, 0, 2},
        {"ranged", dict({{"ai", "ranged"}}), 0, 0, 4},
        {"air and foot", dict({{"air", 2.5}, {"foot", 3}}), FOOT, DFlags::FOOT, 0, 2.5f, 3.0f},
        {"present keys",
         dict({{"prefix", 0}, {"flash_pulse", 0}, {"raid", 0}, {"hooks", 0}, {"plate", 0}, {"goal", 0}}),
         PREFIX | FLASH_PULSE | RAID | HOOKS | PLATE | GOAL, DFlags::PREFIX | DFlags::FLASH_PULSE, 0},
        {"true keys", dict({{"part", true}, {"steady", true}}), PART | STEADY, 0, 0},
        {"false keys", dict({{"part", false}, {"steady", false}}), 0, 0, 0},
    };
    const int32_t h = live_slot();
    // Bits outside the definition bits belong to the bool fields, the kind and later use: they survive.
    const uint32_t kept = ELITE | FLAILER | 0x400000u;
    for (const DefinitionCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with the full set of definition bits, so writing the definition has to
        // clear the bits it does not call for as well as set its own.
        store().flags[size_t(h)] = kept | DEFINITION_BITS;
        call("set_field", h, FIELD_DEF, c.def);
        EXPECT_EQ(store().flags[size_t(h)], kept | c.definition_bits);
        EXPECT_EQ(store().dflags[size_t(h)], c.dflags);
        EXPECT_EQ(store().ai[size_t(h)], c.ai);
        EXPECT_EQ(store().def_air[size_t(h)], c.def_air);
        EXPECT_EQ(store().def_foot[size_t(h)], c.def_foot);
        Dictionary stored = call("get_field", h, FIELD_DEF);
        stored["probe"] = 1;
        EXPECT_TRUE(c.def.has("probe")) << "the definition is stored, not copied";
    }
}

TEST_F(EnemyFieldsTest, KindRewritesOnlyTheKindBits) {
    using namespace EnemyFlags;
    const int32_t h = live_slot();
    // One slot goes through the whole sequence, so each step also has to remove the previous
    // kind's bit: `ghoul` after `blinker` must end with no kind bit. ELITE and BIOME lie outside
    // the kind bits and stay. `haunt` and `wisp` share a bit.
    store().flags[size_t(h)] = ELITE | BIOME;
    const struct {
        const char *kind;
        uint32_t bits;
    } sequence[] = {{"flailer", FLAILER},
                    {"haunt", WISP_OR_HAUNT},
                    {"wisp", WISP_OR_HAUNT},
                    {"blinker", BLINKER},
                    {"ghoul", 0},
                    {"flailer", FLAILER},
                    {"", 0}};
    for (const auto &step : sequence) {
        SCOPED_TRACE(step.kind);
        call("set_field", h, FIELD_KIND, step.kind);
        EXPECT_EQ(store().flags[size_t(h)], ELITE | BIOME | step.bits);
        EXPECT_EQ(text(call("get_field", h, FIELD_KIND)), step.kind);
    }
}

TEST_F(EnemyFieldsTest, SpriteGivesItsFamilyAndForgetsTheLooks) {
    const int32_t h = live_slot();
    // Names are matched whole and with their case: `Bat` and `ghouls` fall to family 0, as does an
    // empty name.
    const struct {
        const char *sprite;
        int family;
    } cases[] = {
        {"cultist", 1}, {"ghoul", 2},  {"mother", 3}, {"bellringer", 4}, {"drowned", 4},
        {"warden", 4},  {"raiser", 4}, {"haunt", 4},  {"bat", 5},        {"slime", 5},
        {"wisp", 5},    {"mimic", 5},  {"Bat", 0},    {"ghouls", 0},     {"", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sprite);
        // Any values but -1 would do: they stand for looks that belong to the old sprite, which a
        // new sprite makes stale.
        store().look_sprite[size_t(h)] = 4;
        store().look_anim[size_t(h)] = 5;
        store().look_swarm[size_t(h)] = 6;
        call("set_by_name", h, "sprite", c.sprite);
        EXPECT_EQ(store().sprite_family[size_t(h)], c.family);
        EXPECT_EQ(store().look_sprite[size_t(h)], -1);
        EXPECT_EQ(store().look_anim[size_t(h)], -1);
        EXPECT_EQ(store().look_swarm[size_t(h)], -1);
    }
}

TEST_F(EnemyFieldsTest, StateAndMotionFollowEachOther) {
    const int32_t h = live_slot();
    // A state without a motion of its own gives -1, and the match is case-sensitive, so `Wind` is
    // as unknown as `jump`.
    const struct {
        const char *state;
        int32_t motion;
    } states[] = {{"", 0},     {"wind", 1}, {"lunge", 2}, {"up", 3},
                  {"land", 4}, {"air", 5},  {"jump", -1}, {"Wind", -1}};
    for (const auto &c : states) {
        SCOPED_TRACE(c.state);
        call("set_field", h, FIELD_STATE, c.state);
        EXPECT_EQ(store().motion[size_t(h)], c.motion);
    }

    const struct {
        int32_t motion;
        const char *state; // after the call, starting from "jump"
    } motions[] = {{0, ""}, {4, "land"}, {5, "air"}, {7, "jump"}, {-1, "jump"}};
    for (const auto &c : motions) {
        SCOPED_TRACE(c.motion);
        // `jump` has no motion number, so it shows whether set_motion wrote a name: 4 replaces it
        // with `land`, while 7 and -1 have no name and leave it, although the number itself is
        // stored.
        call("set_field", h, FIELD_STATE, "jump");
        store().set_motion(h, c.motion);
        EXPECT_EQ(store().motion[size_t(h)], c.motion);
        EXPECT_EQ(text(call("get_field", h, FIELD_STATE)), c.state);
        EXPECT_EQ(text(store().get_state(h)), c.state);
    }
}

TEST_F(EnemyFieldsTest, AffixBitsAreParsedOnceUntilMIsWrittenAgain) {
    const int32_t h = live_slot();
    // COMPUTED keeps a parsed result of no affixes apart from 0, which means not parsed yet;
    // without it an enemy with no affixes would be parsed on each call.
    EXPECT_EQ(store().affix_bits(h), 0);
    EXPECT_EQ(store().affix_cache[size_t(h)], AffixBits::COMPUTED);

    Array affixes = array({"gale", "hasted", "bogus", 5});
    Dictionary m = dict({{"affix", affixes}});
    // Writing `m` only empties the cache; the parsing waits for the next affix_bits call. Names it
    // does not know and entries that are not text are skipped.
    call("set_field", h, FIELD_M, m);
    EXPECT_EQ(store().affix_cache[size_t(h)], 0);
    EXPECT_EQ(store().affix_bits(h), AffixBits::GALE | AffixBits::HASTED);
    // `m` holds this same Array, so the enemy's affixes do change, but the cached 17 stands until
    // the second write of `m` drops it. Then `armored` adds 2 and gives 19.
    affixes.push_back("armored");
    EXPECT_EQ(store().affix_bits(h), 17) << "a change inside m is not seen until m is written";
    call("set_by_name", h, "m", m);
    EXPECT_EQ(store().affix_bits(h), 19);

    store().m_count[size_t(h)] = 4;
    call("set_field", h, FIELD_M, dict({{"affix", array({"splitting", "vampiric"})}}));
    EXPECT_EQ(store().m_count[size_t(h)], 0);
    EXPECT_EQ(store().affix_bits(h), AffixBits::SPLITTING | AffixBits::VAMPIRIC);
    EXPECT_EQ(store().affix_cache[size_t(h)], AffixBits::COMPUTED | 12);
}

TEST_F(EnemyFieldsTest, InitEnemySetsUpALiveSlotOnly) {
    const int32_t h = live_slot();
    // After the position come hp, speed, t, seed, cd and the value kept as `born` in `m`. hp also
    // fills max_hp, and with an empty definition r, xp and dmg fall back to 8, 1 and 1.
    call("init_enemy", h, "ghoul", Dictionary(), Vector2(10, 20), 50.0, 35.0, 1.5, 0.25, 2.0, 123.5);
    EnemyStore &s = store();
    EXPECT_EQ(text(s.kind[size_t(h)]), "ghoul");
    EXPECT_EQ(s.pos[size_t(h)], Vector2(10, 20));
    EXPECT_EQ(s.hp[size_t(h)], 50.0f);
    EXPECT_EQ(s.max_hp[size_t(h)], 50.0f);
    EXPECT_EQ(s.r[size_t(h)], 8.0f);
    EXPECT_EQ(s.speed[size_t(h)], 35.0f);
    EXPECT_EQ(s.xp[size_t(h)], 1);
    EXPECT_EQ(s.dmg[size_t(h)], 1);
    EXPECT_EQ(s.t[size_t(h)], 1.5f);
    EXPECT_EQ(s.seed[size_t(h)], 0.25f);
    EXPECT_EQ(s.spawn[size_t(h)], 0.45f);
    EXPECT_EQ(s.cd[size_t(h)], 2.0f);
    EXPECT_EQ(s.cd2[size_t(h)], 5.0f);
    EXPECT_EQ(s.motion[size_t(h)], MOTION_UP);
    EXPECT_EQ(text(s.state[size_t(h)]), "up");
    EXPECT_EQ(s.dflags[size_t(h)], -1);
    EXPECT_EQ(s.m[size_t(h)].size(), 1);
    EXPECT_EQ(s.m[size_t(h)]["born"], Variant(123.5));
    // The count must agree with the size of `m`. As a field write of `m` puts it back to 0, it has
    // to be set after such a write.
    EXPECT_EQ(s.m_count[size_t(h)], 1);

    const int32_t big = live_slot();
    // HIDDEN is set beforehand to show that init_enemy merges its bits into the flags and does not
    // start them afresh.
    store().flags[size_t(big)] = EnemyFlags::HIDDEN;
    const Dictionary def = dict({{"r", 12},
                                 {"xp", 3},
                                 {"dmg", 2},
                                 {"air", 4},
                                 {"elite", true},
                                 {"boss", 1},
                                 {"sprite", "mother"},
                                 {"foot", 1}});
    call("init_enemy", big, "brute", def, Vector2(), 80.0, 20.0, 0.0, 0.0, 0.0, 1.0);
    EXPECT_EQ(s.r[size_t(big)], 12.0f);
    EXPECT_EQ(s.xp[size_t(big)], 3);
    EXPECT_EQ(s.dmg[size_t(big)], 2);
    EXPECT_EQ(s.air[size_t(big)], 4.0f);
    EXPECT_EQ(s.def_air[size_t(big)], 4.0f);
    EXPECT_EQ(text(s.sprite[size_t(big)]), "mother");
    EXPECT_EQ(s.sprite_family[size_t(big)], SPRITE_FAMILY_MOTHER);
    // `air` brings FLY, `elite` and `boss` set their bools, and `foot` is a definition bit. Of
    // these only FOOT also shows in dflags.
    EXPECT_EQ(s.flags[size_t(big)],
              EnemyFlags::HIDDEN | EnemyFlags::FLY | EnemyFlags::ELITE | EnemyFlags::BOSS | EnemyFlags::FOOT);
    EXPECT_EQ(s.dflags[size_t(big)], DFlags::FOOT);

    // Not a live slot: nothing at all changes.
    const float sink_hp = s.hp[1];
    const int64_t sink_m_size = s.m[1].size();
    const int32_t freed = live_slot();
    call("free_handle", freed);
    // Slot 1 takes plain field writes but not an init_enemy, so its values are compared with those
    // noted above.
    for (int64_t target : {int64_t(freed), int64_t(0), int64_t(1), int64_t(-4)}) {
        call("init_enemy", target, "ghoul", def, Vector2(5, 5), 50.0, 35.0, 1.0, 1.0, 1.0, 9.0);
    }
    // A freed slot carries default values again: hp 1, no kind, an empty `m` and DEAD as its only
    // flag.
    EXPECT_EQ(s.hp[size_t(freed)], 1.0f);
    EXPECT_EQ(text(s.kind[size_t(freed)]), "");
    EXPECT_TRUE(s.m[size_t(freed)].is_empty());
    EXPECT_EQ(s.flags[size_t(freed)], EnemyFlags::DEAD);
    EXPECT_EQ(s.hp[1], sink_hp);
    EXPECT_EQ(s.m[1].size(), sink_m_size);
}

TEST_F(EnemyFieldsTest, ApplyDictWritesTheEntriesThatNameFields) {
    const int32_t h = live_slot();
    Dictionary d;
    d["hp"] = 4.0;
    d["kind"] = "blinker";
    d[StringName("speed")] = 12;
    d["nope"] = 1;
    // Not a name, even though 5 would be a valid field id.
    d[5] = 2.0;
    call("apply_dict", h, d);
    EXPECT_EQ(store().hp[size_t(h)], 4.0f);
    EXPECT_EQ(store().speed[size_t(h)], 12.0f);
    EXPECT_EQ(store().flags[size_t(h)] & EnemyFlags::KIND_BITS, EnemyFlags::BLINKER);

    const int32_t freed = live_slot();
    call("free_handle", freed);
    const float sink_hp = store().hp[1];
    call("apply_dict", freed, d);
    // Unlike set_field, apply_dict demands a live slot, so the sink stays untouched too.
    call("apply_dict", 1, d);
    EXPECT_EQ(store().hp[size_t(freed)], 1.0f);
    EXPECT_EQ(store().hp[1], sink_hp);
}

TEST_F(EnemyFieldsTest, SnapshotHoldsTheReplicatedFieldsOfALiveSlot) {
    const int32_t h = live_slot();
    call("set_field", h, FIELD_HP, 7.0);
    const Dictionary snapshot = call("snapshot_dict", h);
    const Array keys = snapshot.keys();
    ASSERT_EQ(keys.size(), 47);
    for (int32_t id = 0; id < 47; ++id) EXPECT_EQ(text(keys[id]), enemy_field_specs(nullptr)[id].name);
    EXPECT_EQ(snapshot["hp"], Variant(7.0));
    Dictionary m = snapshot["m"];
    m["probe"] = 1;
    EXPECT_TRUE(store().m[size_t(h)].has("probe")) << "the snapshot's m is the enemy's own Dictionary";

    EXPECT_EQ(Dictionary(call("snapshot_dict", h, false)).size(), 47);
    const int32_t freed = live_slot();
    call("free_handle", freed);
    // Freed, default record, sink, negative, first past the end: none is a live slot, and the
    // answer is an empty Dictionary, not the defaults.
    for (int64_t target :
         {int64_t(freed), int64_t(0), int64_t(1), int64_t(-1), int64_t(store().capacity())}) {
        EXPECT_TRUE(Dictionary(call("snapshot_dict", target)).is_empty()) << target;
    }
}

TEST_F(EnemyFieldsTest, DefaultsAreTheDefaultRecordAlive) {
    const Dictionary defaults = call("defaults_dict");
    const Array keys = defaults.keys();
    ASSERT_EQ(keys.size(), 47);
    for (int32_t id = 0; id < 47; ++id) EXPECT_EQ(text(keys[id]), enemy_field_specs(nullptr)[id].name);
    // Differs from slot 0, where `dead` is true: the defaults describe a living enemy.
    EXPECT_EQ(defaults["dead"], Variant(false));
    EXPECT_EQ(defaults["hp"], Variant(1.0));
    EXPECT_EQ(defaults["r"], Variant(8.0));
    EXPECT_EQ(defaults["speed"], Variant(30.0));
    EXPECT_EQ(defaults["hit_t"], Variant(99.0));
    EXPECT_EQ(defaults["dmg"], Variant(1));
    EXPECT_EQ(defaults["xp"], Variant(1));
    EXPECT_EQ(defaults["kind"], Variant(String()));
    EXPECT_TRUE(Dictionary(defaults["m"]).is_empty());
    // Slot 0 is the dead default record again afterwards.
    EXPECT_EQ(call("get_field", 0, FIELD_DEAD), Variant(true));
    // The whole word is compared, so a bit left over from building the defaults would show.
    EXPECT_EQ(store().flags[0], EnemyFlags::DEAD);
}

} // namespace
