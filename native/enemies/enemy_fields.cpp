/*
 * Gives enemy fields their ids, names and value types, and maps reads and writes by id or name
 * onto the store's columns and flag bits. get_field and write_field check the id, take its type
 * from field_specs and then pick the column through a switch for that type. Writes to kind,
 * sprite, state and def pass through setters that also refresh what is derived from them, such as
 * flag bits, the sprite family, the motion class and the behaviour id, so assigning those columns
 * directly leaves the derived data behind. The dictionary methods are built on the same two paths,
 * and init_enemy fills a live slot from a definition.
 */
#include "enemies/enemy_fields.hpp"

#include "core/engine_names.hpp"
#include "core/saturate.hpp"
#include "enemies/enemy_mates.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/variant.hpp>

namespace oskel {

using godot::Array;
using godot::Dictionary;
using godot::String;
using godot::StringName;
using godot::Variant;
using godot::Vector2;

static_assert(Variant::BOOL == 1 && Variant::INT == 2 && Variant::FLOAT == 3 && Variant::STRING == 4 &&
                  Variant::VECTOR2 == 5 && Variant::DICTIONARY == 27 && Variant::ARRAY == 28,
              "field types are stored as the engine's Variant type codes");

namespace {

constexpr float Q = 0.0078125f; // 1/128

// clang-format off
const EnemyFieldSpec field_specs[ENEMY_FIELD_COUNT] = {
    {"kind", Variant::STRING, 0, 0, 1},
    {"berserk", Variant::BOOL, 0, 0, 1},
    {"sprite", Variant::STRING, 0, 0, 1},
    {"pos", Variant::VECTOR2, 0.25f, 0, 1},
    {"vel", Variant::VECTOR2, 8.0f, 0, 1},
    {"hp", Variant::FLOAT, Q, 0, 1},
    {"max_hp", Variant::FLOAT, Q, 0, 1},
    {"r", Variant::FLOAT, Q, 0, 1},
    {"speed", Variant::FLOAT, Q, 0, 1},
    {"scale", Variant::FLOAT, Q, 0, 1},
    {"t", Variant::FLOAT, Q, 1, 1},
    {"flash", Variant::FLOAT, Q, -1, 1},
    {"squash", Variant::FLOAT, Q, -1, 1},
    {"spawn", Variant::FLOAT, Q, -1, 1},
    {"face", Variant::FLOAT, Q, 0, 1},
    {"air", Variant::FLOAT, Q, 0, 1},
    {"dmg", Variant::INT, 0, 0, 1},
    {"xp", Variant::INT, 0, 0, 1},
    {"burn", Variant::FLOAT, Q, -1, 1},
    {"burn_tick", Variant::FLOAT, Q, 0, 1},
    {"poison", Variant::FLOAT, Q, -1, 1},
    {"bleed", Variant::FLOAT, Q, -1, 1},
    {"dot_tick", Variant::FLOAT, Q, -1, 1},
    {"slow", Variant::FLOAT, Q, -1, 1},
    {"slow_k", Variant::FLOAT, Q, 0, 1},
    {"freeze", Variant::FLOAT, Q, -1, 1},
    {"stun", Variant::FLOAT, Q, -1, 1},
    {"cd", Variant::FLOAT, Q, -1, 1},
    {"cd2", Variant::FLOAT, Q, -1, 1},
    {"charge", Variant::FLOAT, Q, 0, 1},
    {"state", Variant::STRING, 0, 0, 1},
    {"state_t", Variant::FLOAT, Q, -1, 1},
    {"aim", Variant::VECTOR2, 0.02f, 0, 1},
    {"dead", Variant::BOOL, 0, 0, 1},
    {"seed", Variant::FLOAT, Q, 0, 1},
    {"elite", Variant::BOOL, 0, 0, 1},
    {"boss", Variant::BOOL, 0, 0, 1},
    {"hidden", Variant::BOOL, 0, 0, 1},
    {"fly", Variant::BOOL, 0, 0, 1},
    {"phase", Variant::INT, 0, 0, 1},
    {"anim", Variant::STRING, 0, 0, 1},
    {"anim_t", Variant::FLOAT, Q, 1, 1},
    {"hit_t", Variant::FLOAT, Q, 1, 1},
    {"reaped", Variant::BOOL, 0, 0, 1},
    {"curse", Variant::FLOAT, Q, -1, 1},
    {"m", Variant::DICTIONARY, 0, 0, 1},
    {"swarm", Variant::INT, 0, 0, 1},
    {"draw_cache", Variant::ARRAY, 0, 0, 0},
    {"dflags", Variant::INT, 0, 0, 0},
    {"sep", Variant::VECTOR2, Q, 0, 0},
    {"def", Variant::DICTIONARY, 0, 0, 0},
    {"kb", Variant::VECTOR2, Q, 0, 0},
    {"hit_cd", Variant::DICTIONARY, 0, 0, 0},
    {"look", Variant::ARRAY, 0, 0, 0},
};
// clang-format on

// Names tested in this order; the first match gives the family.
const struct {
    // Compared with the whole sprite name, not with a part of it: "ghoul" finds its family, while
    // a longer name that merely contains "ghoul" finds none.
    const char *name;
    SpriteFamily family;
} SPRITE_FAMILY_NAMES[] = {
    {"cultist", SPRITE_FAMILY_CULTIST},
    {"ghoul", SPRITE_FAMILY_GHOUL},
    {"mother", SPRITE_FAMILY_MOTHER},
    {"bellringer", SPRITE_FAMILY_BELLRINGER},
    {"drowned", SPRITE_FAMILY_BELLRINGER},
    {"warden", SPRITE_FAMILY_BELLRINGER},
    {"raiser", SPRITE_FAMILY_BELLRINGER},
    {"haunt", SPRITE_FAMILY_BELLRINGER},
    {"bat", SPRITE_FAMILY_BAT},
    {"slime", SPRITE_FAMILY_BAT},
    {"wisp", SPRITE_FAMILY_BAT},
    {"mimic", SPRITE_FAMILY_BAT},
};
constexpr int SPRITE_FAMILY_NAME_COUNT = int(sizeof(SPRITE_FAMILY_NAMES) / sizeof(SPRITE_FAMILY_NAMES[0]));

// State names of MotionClass 0-5.
const char *const MOTION_STATE_NAMES[6] = {"", "wind", "lunge", "up", "land", "air"};
// Affix names in bit order: bit i is the name at i.
const char *const AFFIX_NAMES[5] = {"hasted", "armored", "splitting", "vampiric", "gale"};
// The basic behaviours, ids 1-4.
const char *const BASIC_BEHAVIOUR_NAMES[4] = {"chase", "weave", "hop", "ranged"};

// The engine strings the field code compares with or uses as keys.
struct EnemyKeys {
    // Indexed by field id, like field_specs. The other arrays below also keep the order of their C
    // string tables, because the position of a match is what the setters turn into a motion class,
    // an affix bit or a behaviour id.
    String field_names[ENEMY_FIELD_COUNT];
    String kind_flailer = "flailer", kind_wisp = "wisp", kind_haunt = "haunt", kind_blinker = "blinker";
    String motion_states[6];
    String sprite_family_names[SPRITE_FAMILY_NAME_COUNT];
    String affix_names[5];
    String basic_behaviours[4];
    String behaviours[BEHAVIOUR_NAME_COUNT];
    // Keys of a definition.
    Variant air = String("air"), foot = String("foot"), reflect = String("reflect"),
            prefix = String("prefix"), biome = String("biome"), flash_pulse = String("flash_pulse"),
            raid = String("raid"), part = String("part"), steady = String("steady"), hooks = String("hooks"),
            plate = String("plate"), goal = String("goal"), hp = String("hp"), ai = String("ai"),
            sprite = String("sprite"), r = String("r"), xp = String("xp"), dmg = String("dmg"),
            elite = String("elite"), boss = String("boss");
    // Keys of `m`.
    Variant affix = String("affix"), born = String("born");

    // The tables above hold plain C strings because a godot String cannot be built before the
    // engine has initialised the extension. The String forms are therefore made here, when an
    // EnemyKeys is constructed, and not during static initialisation.
    EnemyKeys() {
        for (int i = 0; i < ENEMY_FIELD_COUNT; ++i) field_names[i] = field_specs[i].name;
        for (int i = 0; i < 6; ++i) motion_states[i] = MOTION_STATE_NAMES[i];
        for (int i = 0; i < SPRITE_FAMILY_NAME_COUNT; ++i)
            sprite_family_names[i] = SPRITE_FAMILY_NAMES[i].name;
        for (int i = 0; i < 5; ++i) affix_names[i] = AFFIX_NAMES[i];
        for (int i = 0; i < 4; ++i) basic_behaviours[i] = BASIC_BEHAVIOUR_NAMES[i];
        for (int i = 0; i < BEHAVIOUR_NAME_COUNT; ++i) behaviours[i] = behaviour_names[i].name;
    }
};

const EnemyKeys &keys() {
    return engine_names<EnemyKeys>();
}

// A Variant holds its floating-point number as a double, while the columns are single precision,
// so a value can come back slightly changed: 0.1 written to a float field reads back as about
// 0.1000000015.
float to_f32(const Variant &p_value) {
    return float(double(p_value));
}

// The column behind each field id, by value type; null for an id of another type.
template <typename Store>
auto float_column(Store &p_store, int64_t p_id) -> decltype(&p_store.hp) {
    // Store is deduced as const EnemyStore when get_field calls this and as plain EnemyStore when
    // write_field does, so one switch yields a read-only or a writable column pointer. The other
    // column lookups work the same way.
    switch (p_id) {
    case FIELD_HP:
        return &p_store.hp;
    case FIELD_MAX_HP:
        return &p_store.max_hp;
    case FIELD_R:
        return &p_store.r;
    case FIELD_SPEED:
        return &p_store.speed;
    case FIELD_SCALE:
        return &p_store.scale;
    case FIELD_T:
        return &p_store.t;
    case FIELD_FLASH:
        return &p_store.flash;
    case FIELD_SQUASH:
        return &p_store.squash;
    case FIELD_SPAWN:
        return &p_store.spawn;
    case FIELD_FACE:
        return &p_store.face;
    case FIELD_AIR:
        return &p_store.air;
    case FIELD_BURN:
        return &p_store.burn;
    case FIELD_BURN_TICK:
        return &p_store.burn_tick;
    case FIELD_POISON:
        return &p_store.poison;
    case FIELD_BLEED:
        return &p_store.bleed;
    case FIELD_DOT_TICK:
        return &p_store.dot_tick;
    case FIELD_SLOW:
        return &p_store.slow;
    case FIELD_SLOW_K:
        return &p_store.slow_k;
    case FIELD_FREEZE:
        return &p_store.freeze;
    case FIELD_STUN:
        return &p_store.stun;
    case FIELD_CD:
        return &p_store.cd;
    case FIELD_CD2:
        return &p_store.cd2;
    case FIELD_CHARGE:
        return &p_store.charge;
    case FIELD_STATE_T:
        return &p_store.state_t;
    case FIELD_SEED:
        return &p_store.seed;
    case FIELD_ANIM_T:
        return &p_store.anim_t;
    case FIELD_HIT_T:
        return &p_store.hit_t;
    case FIELD_CURSE:
        return &p_store.curse;
    default:
        return nullptr;
    }
}

// Each Variant::INT row of field_specs needs a case here, because get_field and write_field choose
// this lookup by the row's type and dereference the result without a null check. The same rule
// ties the float, vector, string, dictionary and array lookups to their rows.
template <typename Store>
auto int_column(Store &p_store, int64_t p_id) -> decltype(&p_store.dmg) {
    switch (p_id) {
    case FIELD_DMG:
        return &p_store.dmg;
    case FIELD_XP:
        return &p_store.xp;
    case FIELD_PHASE:
        return &p_store.phase;
    case FIELD_SWARM:
        return &p_store.swarm;
    case FIELD_DFLAGS:
        return &p_store.dflags;
    default:
        return nullptr;
    }
}

template <typename Store>
auto vector2_column(Store &p_store, int64_t p_id) -> decltype(&p_store.pos) {
    switch (p_id) {
    case FIELD_POS:
        return &p_store.pos;
    case FIELD_VEL:
        return &p_store.vel;
    case FIELD_AIM:
        return &p_store.aim;
    case FIELD_SEP:
        return &p_store.sep;
    case FIELD_KB:
        return &p_store.kb;
    default:
        return nullptr;
    }
}

template <typename Store>
auto string_column(Store &p_store, int64_t p_id) -> decltype(&p_store.kind) {
    switch (p_id) {
    case FIELD_KIND:
        return &p_store.kind;
    case FIELD_SPRITE:
        return &p_store.sprite;
    case FIELD_STATE:
        return &p_store.state;
    case FIELD_ANIM:
        return &p_store.anim;
    default:
        return nullptr;
    }
}

template <typename Store>
auto dictionary_column(Store &p_store, int64_t p_id) -> decltype(&p_store.m) {
    switch (p_id) {
    case FIELD_M:
        return &p_store.m;
    case FIELD_DEF:
        return &p_store.def;
    case FIELD_HIT_CD:
        return &p_store.hit_cd;
    default:
        return nullptr;
    }
}

template <typename Store>
auto array_column(Store &p_store, int64_t p_id) -> decltype(&p_store.look) {
    switch (p_id) {
    case FIELD_LOOK:
        return &p_store.look;
    case FIELD_DRAW_CACHE:
        return &p_store.draw_cache;
    default:
        return nullptr;
    }
}

// Unlike a missing column, a missing case here does not crash: with bit 0 a read gives false and a
// write changes nothing. A new Variant::BOOL field therefore seems to work but stays false until
// its bit is added.
uint32_t flag_bit(int64_t p_id) {
    switch (p_id) {
    case FIELD_DEAD:
        return EnemyFlags::DEAD;
    case FIELD_ELITE:
        return EnemyFlags::ELITE;
    case FIELD_BOSS:
        return EnemyFlags::BOSS;
    case FIELD_HIDDEN:
        return EnemyFlags::HIDDEN;
    case FIELD_FLY:
        return EnemyFlags::FLY;
    case FIELD_REAPED:
        return EnemyFlags::REAPED;
    case FIELD_BERSERK:
        return EnemyFlags::BERSERK;
    default:
        return 0;
    }
}

bool is_field_id(int64_t p_id) {
    return p_id >= 0 && p_id < ENEMY_FIELD_COUNT;
}

} // namespace

// A float is first saturated to 64 bits, since converting an out-of-range double directly is
// undefined. The result is then cut to its low 32 bits, so large integers wrap instead of
// clamping: 4294967301 becomes 5 and 3000000000 becomes -1294967296.
int32_t variant_to_i32(const Variant &p_value) {
    const int64_t wide = p_value.get_type() == Variant::FLOAT ? sat_i64(double(p_value)) : int64_t(p_value);
    return int32_t(uint32_t(uint64_t(wide)));
}

// Each entry carries its own id, so the order of the list does not matter, but the names must be
// unique because the first match wins. These names are matched against a definition's "ai" value;
// "wisp" and "haunt" also occur as kinds and sprites, which are compared separately and have their
// own effects.
const BehaviourName behaviour_names[BEHAVIOUR_NAME_COUNT] = {
    {"wisp", 16},          {"warden", 17},      {"haunt", 18},     {"mimic", 19},      {"raiser", 20},
    {"heap", 21},          {"slinger", 22},     {"leaper", 23},    {"sundered", 24},   {"sundered_top", 25},
    {"sundered_legs", 26}, {"juggler", 27},     {"tusker", 28},    {"sapper", 29},     {"totem", 30},
    {"gnat", 31},          {"grub", 32},        {"weaver", 33},    {"bloater", 34},    {"bramble", 35},
    {"thornworm", 36},     {"shaman", 37},      {"lasher", 38},    {"cocoon", 39},     {"slug", 40},
    {"carrier", 41},       {"blinker", 42},     {"lancer", 43},    {"flailer", 44},    {"drake", 45},
    {"lodestone", 46},     {"golem", 47},       {"chorister", 48}, {"thurifer", 49},   {"gargoyle", 50},
    {"mirror", 51},        {"toller", 52},      {"saint", 53},     {"inquisitor", 54}, {"collector", 55},
    {"treant", 56},        {"forgemaster", 57}, {"bishop", 58},    {"seraph", 59},     {"hulk", 60},
};

// The field names as StringNames, so a lookup by name compares interned pointers and allocates nothing.
struct EnemyFieldNames {
    StringName names[ENEMY_FIELD_COUNT];

    // The position in the array is the field id that enemy_field_id returns, so the names must be
    // filled in the order of field_specs.
    EnemyFieldNames() {
        for (int32_t id = 0; id < ENEMY_FIELD_COUNT; ++id) names[id] = StringName(field_specs[id].name);
    }
};

// r_count may be null when the caller does not need the number of rows. The returned table is
// indexed by field id.
const EnemyFieldSpec *enemy_field_specs(int32_t *r_count) {
    if (r_count) *r_count = ENEMY_FIELD_COUNT;
    return field_specs;
}

int32_t enemy_field_id(const StringName &p_name) {
    const StringName *names = engine_names<EnemyFieldNames>().names;
    for (int32_t id = 0; id < ENEMY_FIELD_COUNT; ++id) {
        if (names[id] == p_name) return id;
    }
    return -1;
}

// Knows only the names in behaviour_names: "chase" and the other basic behaviours give 0 here,
// like an unknown or empty name. set_def looks for the basic ones itself before it calls this.
int32_t behaviour_id(const String &p_name) {
    const EnemyKeys &k = keys();
    for (int i = 0; i < BEHAVIOUR_NAME_COUNT; ++i) {
        if (p_name == k.behaviours[i]) return behaviour_names[i].id;
    }
    return 0;
}

// The names come out in ascending id order, with or without the filter, so an unfiltered array can
// be indexed by field id.
Array enemy_field_name_array(bool p_replicated_only) {
    const EnemyKeys &k = keys();
    Array names;
    for (int id = 0; id < ENEMY_FIELD_COUNT; ++id) {
        if (!p_replicated_only || field_specs[id].replicated) names.push_back(k.field_names[id]);
    }
    return names;
}

Variant EnemyStore::get_field(int64_t p_slot, int64_t p_id) const {
    if (!is_field_id(p_id)) return Variant();
    if (alive.empty()) {
        // Before first use and after shutdown there is no slot 0 to read: answer from a one-slot default
        // record made for this call.
        EnemyStore defaults;
        // grow() has to come first: it gives the temporary store its default record, and with
        // alive no longer empty the nested get_field takes the normal path instead of coming back
        // here. The flags are then overwritten as a whole, so the answer reads as dead with every
        // other flag off.
        defaults.grow();
        defaults.flags[0] = EnemyFlags::DEAD;
        return defaults.get_field(ENEMY_READ_SINK, p_id);
    }
    // A negative slot or one past the end is redirected, not refused, so a script holding an
    // outdated slot number still gets a value of the field's usual type. An unknown field id, by
    // contrast, gives a null Variant above.
    const size_t s = p_slot >= 0 && p_slot < capacity() ? size_t(p_slot) : size_t(ENEMY_READ_SINK);
    switch (field_specs[p_id].type) {
    case Variant::BOOL:
        return (flags[s] & flag_bit(p_id)) != 0;
    case Variant::INT:
        return int64_t((*int_column(*this, p_id))[s]);
    case Variant::FLOAT:
        return double((*float_column(*this, p_id))[s]);
    case Variant::STRING:
        return (*string_column(*this, p_id))[s];
    case Variant::VECTOR2:
        return (*vector2_column(*this, p_id))[s];
    // The default record's containers stay private: a script that changes what a stale read handed it
    // would otherwise change what every later stale read sees.
    case Variant::DICTIONARY:
        // For any other slot the Dictionary handed out shares its contents with the column, as
        // engine Dictionaries are references. A script that edits it in place changes the store
        // without passing through write_field, so nothing derived from it is refreshed.
        return s == ENEMY_READ_SINK ? Dictionary() : (*dictionary_column(*this, p_id))[s];
    case Variant::ARRAY:
        return s == ENEMY_READ_SINK ? Array() : (*array_column(*this, p_id))[s];
    default:
        return Variant();
    }
}

// Writes outside the range are dropped, not redirected as reads are, and slots below
// ENEMY_WRITE_SINK are refused here although write_field itself accepts them. The bounds are
// tested on the 64-bit value before it is narrowed; otherwise 4294967299 would wrap to slot 3.
void EnemyStore::set_field(int64_t p_slot, int64_t p_id, const Variant &p_value) {
    if (p_slot >= ENEMY_WRITE_SINK && p_slot < capacity()) write_field(int32_t(p_slot), p_id, p_value);
}

// Fields with derived data are handled by id in the first switch and must return there. Falling
// through to the second switch would store the value by type alone; a kind, for example, would
// change its text but keep the flag bits of the old one.
void EnemyStore::write_field(int32_t p_slot, int64_t p_id, const Variant &p_value) {
    if (p_slot < 0 || p_slot >= capacity() || !is_field_id(p_id)) return;
    const size_t s = size_t(p_slot);
    switch (p_id) {
    case FIELD_KIND:
        set_kind(p_slot, p_value);
        return;
    case FIELD_SPRITE:
        set_sprite(p_slot, p_value);
        return;
    case FIELD_STATE:
        set_state(p_slot, p_value);
        return;
    case FIELD_DEF:
        set_def(p_slot, p_value);
        return;
    // Both values derived from the old contents are zeroed together with the replacement. Without
    // clearing affix_cache, affix_bits would go on answering for the previous Dictionary.
    case FIELD_M: {
        // The old Dictionary is dropped only after the slot is consistent again.
        const Dictionary old = m[s];
        m[s] = p_value.operator Dictionary();
        m_count[s] = 0;
        affix_cache[s] = 0;
        return;
    }
    default:
        break;
    }
    switch (field_specs[p_id].type) {
    case Variant::BOOL: {
        const uint32_t bit = flag_bit(p_id);
        flags[s] = bool(p_value) ? flags[s] | bit : flags[s] & ~bit;
        // The flag is set before the links are cut, so cut_mate_links already finds this slot
        // marked dead. It runs on every write of true, even to a slot that was dead before;
        // writing false only clears the bit and does not bring links back.
        if (bit == EnemyFlags::DEAD && bool(p_value)) cut_mate_links(*this, p_slot);
        return;
    }
    case Variant::INT:
        (*int_column(*this, p_id))[s] = variant_to_i32(p_value);
        return;
    case Variant::FLOAT:
        (*float_column(*this, p_id))[s] = to_f32(p_value);
        return;
    case Variant::STRING:
        (*string_column(*this, p_id))[s] = p_value.operator String();
        return;
    case Variant::VECTOR2:
        (*vector2_column(*this, p_id))[s] = p_value.operator Vector2();
        return;
    case Variant::DICTIONARY: {
        std::vector<Dictionary> &column = *dictionary_column(*this, p_id);
        // Holding the old value keeps it alive until the new one is in place. Dropping the last
        // reference to a Dictionary frees what it contains, and freeing an object can run script
        // code, which must not find the column half changed. The array case below follows the same
        // order.
        const Dictionary old = column[s];
        column[s] = p_value.operator Dictionary();
        return;
    }
    case Variant::ARRAY: {
        std::vector<Array> &column = *array_column(*this, p_id);
        const Array old = column[s];
        column[s] = p_value.operator Array();
        return;
    }
    default:
        return;
    }
}

// An invalid slot gives an empty string here, without going through the default record that
// get_field uses.
String EnemyStore::get_state(int32_t p_slot) const {
    if (p_slot < 0 || p_slot >= capacity()) return String();
    return state[size_t(p_slot)];
}

void EnemyStore::set_kind(int32_t p_slot, const String &p_kind) {
    if (p_slot < 0 || p_slot >= capacity()) return;
    const size_t s = size_t(p_slot);
    const EnemyKeys &k = keys();
    kind[s] = p_kind;
    // The old kind bits are cleared before at most one new bit is set, so a slot changed from
    // "flailer" to "blinker" does not keep both. Flags that do not depend on the kind are carried
    // over unchanged.
    uint32_t f = flags[s] & ~EnemyFlags::KIND_BITS;
    if (p_kind == k.kind_flailer) {
        f |= EnemyFlags::FLAILER;
    } else if (p_kind == k.kind_wisp || p_kind == k.kind_haunt) {
        f |= EnemyFlags::WISP_OR_HAUNT;
    } else if (p_kind == k.kind_blinker) {
        f |= EnemyFlags::BLINKER;
    }
    flags[s] = f;
}

void EnemyStore::set_sprite(int32_t p_slot, const String &p_sprite) {
    if (p_slot < 0 || p_slot >= capacity()) return;
    const size_t s = size_t(p_slot);
    const EnemyKeys &k = keys();
    sprite[s] = p_sprite;
    // These three go back to -1 on every sprite write, even when the name is the same as before.
    look_sprite[s] = -1;
    look_anim[s] = -1;
    look_swarm[s] = -1;
    uint8_t family = SPRITE_FAMILY_NONE;
    for (int i = 0; i < SPRITE_FAMILY_NAME_COUNT; ++i) {
        if (p_sprite == k.sprite_family_names[i]) {
            family = SPRITE_FAMILY_NAMES[i].family;
            break;
        }
    }
    sprite_family[s] = family;
}

void EnemyStore::set_state(int32_t p_slot, const String &p_state) {
    if (p_slot < 0 || p_slot >= capacity()) return;
    const size_t s = size_t(p_slot);
    const EnemyKeys &k = keys();
    state[s] = p_state;
    // An empty state is settled here, so the loop starts at MOTION_WIND. The loop runs only while
    // the class is still MOTION_OTHER and thus stops at the first match: "lunge" matches at index
    // 2, while an unlisted state such as "spin" keeps its text and stays MOTION_OTHER.
    int32_t motion_class = p_state.is_empty() ? MOTION_NONE : MOTION_OTHER;
    for (int32_t i = MOTION_WIND; i <= MOTION_AIR && motion_class == MOTION_OTHER; ++i) {
        if (p_state == k.motion_states[i]) motion_class = i;
    }
    motion[s] = motion_class;
}

// The reverse of set_state: the class is given and the text follows from it. A class outside
// MOTION_NONE to MOTION_AIR, such as MOTION_OTHER, has no single name, so the previous state text
// stays.
void EnemyStore::set_motion(int32_t p_slot, int32_t p_motion) {
    if (p_slot < 0 || p_slot >= capacity()) return;
    const size_t s = size_t(p_slot);
    motion[s] = p_motion;
    if (p_motion >= MOTION_NONE && p_motion <= MOTION_AIR) state[s] = keys().motion_states[p_motion];
}

void EnemyStore::set_def(int32_t p_slot, const Dictionary &p_def) {
    if (p_slot < 0 || p_slot >= capacity()) return;
    const size_t s = size_t(p_slot);
    const EnemyKeys &k = keys();
    // Keeps the previous definition alive until the function returns, when the flags, dflags and
    // ai all match the new one.
    const Dictionary old = def[s];
    def[s] = p_def;
    def_air[s] = to_f32(p_def.get(k.air, 0.0));
    def_foot[s] = to_f32(p_def.get(k.foot, 0.0));

    // A key that is present counts whatever its value; "reflect", "part" and "steady" count only when true.
    uint32_t f = flags[s] & ~EnemyFlags::DEFINITION_BITS;
    // Five of the marks are recorded twice, in the flags column and in this separate value for
    // dflags. A new mark that dflags should report must be added to both, while those from "raid"
    // down live in the flags alone.
    int32_t d = 0;
    if (p_def.has(k.foot)) {
        f |= EnemyFlags::FOOT;
        d |= DFlags::FOOT;
    }
    if (bool(p_def.get(k.reflect, false))) {
        f |= EnemyFlags::REFLECT;
        d |= DFlags::REFLECT;
    }
    if (p_def.has(k.prefix)) {
        f |= EnemyFlags::PREFIX;
        d |= DFlags::PREFIX;
    }
    if (p_def.has(k.biome)) {
        f |= EnemyFlags::BIOME;
        d |= DFlags::BIOME;
    }
    if (p_def.has(k.flash_pulse)) {
        f |= EnemyFlags::FLASH_PULSE;
        d |= DFlags::FLASH_PULSE;
    }
    if (p_def.has(k.raid)) f |= EnemyFlags::RAID;
    if (bool(p_def.get(k.part, false))) f |= EnemyFlags::PART;
    if (bool(p_def.get(k.steady, false))) f |= EnemyFlags::STEADY;
    if (p_def.has(k.hooks)) f |= EnemyFlags::HOOKS;
    if (p_def.has(k.plate)) f |= EnemyFlags::PLATE;
    if (p_def.has(k.goal)) f |= EnemyFlags::GOAL;
    // A definition without "hp" counts as 12 and so is not weak. The comparison is strict: 11.5
    // sets the bit, 12 does not.
    if (to_f32(p_def.get(k.hp, 12.0)) < 12.0f) f |= EnemyFlags::WEAK;
    flags[s] = f;
    // -1 tells an empty definition from one that merely has none of the five marks, which gives 0.
    dflags[s] = p_def.is_empty() ? -1 : d;

    // The has() test leaves a missing "ai" as an empty string, where converting a null Variant
    // would produce a text of its own.
    const String ai_name = p_def.has(k.ai) ? p_def.get(k.ai, Variant()).operator String() : String();
    int32_t kind_id = BEHAVIOUR_NONE;
    for (int32_t i = 0; i < 4 && kind_id == BEHAVIOUR_NONE; ++i) {
        // Basic names are tried first and their ids follow their order: "hop" is at index 2 and
        // becomes BEHAVIOUR_CHASE + 2, which is 3.
        if (ai_name == k.basic_behaviours[i]) kind_id = BEHAVIOUR_CHASE + i;
    }
    // The named behaviours count only for definitions with a "biome" key. With "ai" set to
    // "golem", a definition that has the key gets id 47, and one without it stays at
    // BEHAVIOUR_NONE.
    if (kind_id == BEHAVIOUR_NONE && (f & EnemyFlags::BIOME)) kind_id = behaviour_id(ai_name);
    ai[s] = kind_id;
}

int32_t EnemyStore::affix_bits(int32_t p_slot) {
    if (p_slot < 0 || p_slot >= capacity()) return 0;
    const size_t s = size_t(p_slot);
    const uint8_t cached = affix_cache[s];
    // The COMPUTED mark shares the byte with the affix bits and is masked off here. It is what
    // distinguishes "no affixes" from "not looked up yet", so an enemy without affixes is not
    // searched again on each call.
    if (cached & AffixBits::COMPUTED) return cached & 0x7f;
    const EnemyKeys &k = keys();
    int32_t bits = 0;
    if (m[s].has(k.affix)) {
        const Array names = m[s].get(k.affix, Variant());
        for (int64_t i = 0; i < names.size(); ++i) {
            const String name = names[i];
            for (int bit = 0; bit < 5; ++bit) {
                // Repeated names set the same bit again and unknown names are ignored, so
                // ["armored", "gale", "gale"] gives 2 + 16 = 18.
                if (name == k.affix_names[bit]) bits |= 1 << bit;
            }
        }
    }
    affix_cache[s] = uint8_t(bits | AffixBits::COMPUTED);
    return bits;
}

Variant EnemyStore::get_by_name(int64_t p_slot, const StringName &p_name) const {
    const int32_t id = enemy_field_id(p_name);
    return id < 0 ? Variant() : get_field(p_slot, id);
}

// Applies the same slot limits as set_field, since write_field alone would also accept the slots
// below ENEMY_WRITE_SINK. Unknown names are dropped silently.
void EnemyStore::set_by_name(int64_t p_slot, const StringName &p_name, const Variant &p_value) {
    const int32_t id = enemy_field_id(p_name);
    if (id >= 0 && p_slot >= ENEMY_WRITE_SINK && p_slot < capacity())
        write_field(int32_t(p_slot), id, p_value);
}

void EnemyStore::apply_dict(int64_t p_slot, const Dictionary &p_d) {
    if (!is_live(p_slot)) return;
    const Array keys = p_d.keys();
    // Fields are written in the Dictionary's own key order, which matters where two keys touch the
    // same data: "def" recomputes dflags, so a "dflags" entry survives only if it comes after
    // "def". Keys that name no field are skipped.
    for (int64_t i = 0; i < keys.size(); ++i) {
        const Variant key = keys[i];
        const int32_t id = enemy_field_id(key.operator StringName());
        if (id >= 0) write_field(int32_t(p_slot), id, p_d.get(key, Variant()));
    }
}

Dictionary EnemyStore::replicated_dict(int32_t p_slot) const {
    const EnemyKeys &k = keys();
    Dictionary d;
    // Counts on the replicated fields filling the first ids of field_specs, as the table lists
    // them now; a replicated field added after the others would be missed here, though
    // enemy_field_name_array would list it. For a live slot, "m" in the result is the slot's own
    // Dictionary, not a copy.
    for (int32_t id = 0; id < ENEMY_REPLICATED_COUNT; ++id) d[k.field_names[id]] = get_field(p_slot, id);
    return d;
}

Dictionary EnemyStore::snapshot_dict(int64_t p_slot) const {
    return is_live(p_slot) ? replicated_dict(int32_t(p_slot)) : Dictionary();
}

Dictionary EnemyStore::defaults_dict() {
    ensure_reserved();
    if (alive.empty()) {
        EnemyStore defaults;
        defaults.grow();
        return defaults.replicated_dict(ENEMY_READ_SINK);
    }
    // The shared default record serves as scratch and is read between the reset and the new DEAD
    // mark, so the result shows the values of a fresh slot. The mark must be restored afterwards
    // because stale reads are answered from this record and should report a dead enemy.
    reset_slot(ENEMY_READ_SINK);
    const Dictionary d = replicated_dict(ENEMY_READ_SINK);
    flags[ENEMY_READ_SINK] = EnemyFlags::DEAD;
    return d;
}

// Expects a slot that has just been reset: fields not written here, such as vel, aim and the burn
// or freeze timers, keep whatever the slot held. A slot that is not live is left untouched.
void EnemyStore::init_enemy(int64_t p_slot, const String &p_kind, const Dictionary &p_def,
                            const Vector2 &p_pos, float p_max_hp, float p_speed, float p_t, float p_seed,
                            float p_cd, double p_born_time) {
    if (!is_live(p_slot)) return;
    const int32_t slot = int32_t(p_slot);
    const size_t s = size_t(slot);
    const EnemyKeys &k = keys();
    set_kind(slot, p_kind);
    set_def(slot, p_def);
    set_sprite(slot, p_def.get(k.sprite, String()).operator String());
    pos[s] = p_pos;
    hp[s] = p_max_hp;
    max_hp[s] = p_max_hp;
    r[s] = to_f32(p_def.get(k.r, 8.0));
    speed[s] = p_speed;
    xp[s] = variant_to_i32(p_def.get(k.xp, 1));
    dmg[s] = variant_to_i32(p_def.get(k.dmg, 1));
    t[s] = p_t;
    seed[s] = p_seed;
    spawn[s] = 0.45f;
    air[s] = to_f32(p_def.get(k.air, 0.0));
    // These bits are only added here, never cleared.
    if (air[s] > 0.0f) flags[s] |= EnemyFlags::FLY;
    if (bool(p_def.get(k.elite, false))) flags[s] |= EnemyFlags::ELITE;
    if (bool(p_def.get(k.boss, false))) flags[s] |= EnemyFlags::BOSS;
    cd[s] = p_cd;
    cd2[s] = 5.0f;
    set_motion(slot, MOTION_UP);
    m[s][k.born] = p_born_time;
    // Taken after "born" has been added, so that the count includes it. The key is written into
    // the slot's existing Dictionary, which keeps any other entries.
    m_count[s] = int32_t(m[s].size());
}

} // namespace oskel
