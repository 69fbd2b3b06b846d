#pragma once

// The enemy field table: every enemy quantity that scripts or peers may name, with its replication step and
// clock direction, and the bit sets and name tables derived from an enemy's kind, sprite, state and
// definition. The field readers and writers themselves are EnemyStore members (enemy_fields.cpp).

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

// One row of the field table; the row number is the field id.
struct EnemyFieldSpec {
    const char *name;
    int32_t type;       // the engine's Variant type code of the value
    float step;         // replication quantum, 0 = not quantised
    float clock;        // +1 counts up with time, -1 counts down, 0 not a clock
    uint8_t replicated; // 1 when peers receive the field
};

constexpr int32_t ENEMY_FIELD_COUNT = 54;
constexpr int32_t ENEMY_REPLICATED_COUNT = 47; // rows 0-46

// Field ids, in table order.
enum EnemyFieldId : int32_t {
    FIELD_KIND,
    FIELD_BERSERK,
    FIELD_SPRITE,
    FIELD_POS,
    FIELD_VEL,
    FIELD_HP,
    FIELD_MAX_HP,
    FIELD_R,
    FIELD_SPEED,
    FIELD_SCALE,
    FIELD_T,
    FIELD_FLASH,
    FIELD_SQUASH,
    FIELD_SPAWN,
    FIELD_FACE,
    FIELD_AIR,
    FIELD_DMG,
    FIELD_XP,
    FIELD_BURN,
    FIELD_BURN_TICK,
    FIELD_POISON,
    FIELD_BLEED,
    FIELD_DOT_TICK,
    FIELD_SLOW,
    FIELD_SLOW_K,
    FIELD_FREEZE,
    FIELD_STUN,
    FIELD_CD,
    FIELD_CD2,
    FIELD_CHARGE,
    FIELD_STATE,
    FIELD_STATE_T,
    FIELD_AIM,
    FIELD_DEAD,
    FIELD_SEED,
    FIELD_ELITE,
    FIELD_BOSS,
    FIELD_HIDDEN,
    FIELD_FLY,
    FIELD_PHASE,
    FIELD_ANIM,
    FIELD_ANIM_T,
    FIELD_HIT_T,
    FIELD_REAPED,
    FIELD_CURSE,
    FIELD_M,
    FIELD_SWARM,
    FIELD_DRAW_CACHE,
    FIELD_DFLAGS,
    FIELD_SEP,
    FIELD_DEF,
    FIELD_KB,
    FIELD_HIT_CD,
    FIELD_LOOK,
};

// Bits of the `flags` column.
namespace EnemyFlags {
constexpr uint32_t DEAD = 0x1; // also the whole value of a released or reserved slot
constexpr uint32_t ELITE = 0x2;
constexpr uint32_t BOSS = 0x4;
constexpr uint32_t HIDDEN = 0x8;
constexpr uint32_t FLY = 0x10;
constexpr uint32_t REAPED = 0x20;
constexpr uint32_t BERSERK = 0x40;
constexpr uint32_t BIOME = 0x80;
constexpr uint32_t RAID = 0x100;
constexpr uint32_t PART = 0x200;
constexpr uint32_t STEADY = 0x400;
constexpr uint32_t PREFIX = 0x800;
constexpr uint32_t HOOKS = 0x1000;
constexpr uint32_t FOOT = 0x2000;
constexpr uint32_t REFLECT = 0x4000;
constexpr uint32_t FLASH_PULSE = 0x8000;
constexpr uint32_t WEAK = 0x10000;
constexpr uint32_t FLAILER = 0x20000;
constexpr uint32_t WISP_OR_HAUNT = 0x40000;
constexpr uint32_t BLINKER = 0x80000;
constexpr uint32_t PLATE = 0x100000;
constexpr uint32_t GOAL = 0x200000;

// The bits set_def() rewrites, and those set_kind() rewrites.
constexpr uint32_t DEFINITION_BITS = 0x1ff80 | PLATE | GOAL;
constexpr uint32_t KIND_BITS = FLAILER | WISP_OR_HAUNT | BLINKER;
} // namespace EnemyFlags

// Bits of the `dflags` column; -1 stands for an empty definition.
namespace DFlags {
constexpr int32_t FOOT = 1;
constexpr int32_t REFLECT = 2;
constexpr int32_t PREFIX = 4;
constexpr int32_t BIOME = 8;
constexpr int32_t FLASH_PULSE = 16;
} // namespace DFlags

// Values of the `motion` column, derived from the state name.
enum MotionClass : int32_t {
    MOTION_OTHER = -1, // a state outside this list
    MOTION_NONE = 0,   // the empty state
    MOTION_WIND = 1,
    MOTION_LUNGE = 2,
    MOTION_UP = 3,
    MOTION_LAND = 4,
    MOTION_AIR = 5,
};

// Values of the `sprite_family` column, each named after its first sprite name.
enum SpriteFamily : uint8_t {
    SPRITE_FAMILY_NONE = 0,
    SPRITE_FAMILY_CULTIST = 1,
    SPRITE_FAMILY_GHOUL = 2,
    SPRITE_FAMILY_MOTHER = 3,
    SPRITE_FAMILY_BELLRINGER = 4, // bellringer, drowned, warden, raiser, haunt
    SPRITE_FAMILY_BAT = 5,        // bat, slime, wisp, mimic
};

// Bits derived from the names in m["affix"].
namespace AffixBits {
constexpr int32_t HASTED = 1;
constexpr int32_t ARMORED = 2;
constexpr int32_t SPLITTING = 4;
constexpr int32_t VAMPIRIC = 8;
constexpr int32_t GALE = 16;
// Set in `affix_cache` once the bits are computed.
constexpr uint8_t COMPUTED = 0x80;
} // namespace AffixBits

// Values of the `ai` column; 16-60 are the named kinds of behaviour_names.
enum BehaviourKind : int32_t {
    BEHAVIOUR_NONE = 0,
    BEHAVIOUR_CHASE = 1,
    BEHAVIOUR_WEAVE = 2,
    BEHAVIOUR_HOP = 3,
    BEHAVIOUR_RANGED = 4,
    BEHAVIOUR_FIRST_NAMED = 16,
    BEHAVIOUR_LAST_NAMED = 60,
};

struct BehaviourName {
    const char *name;
    int32_t id;
};
constexpr int32_t BEHAVIOUR_NAME_COUNT = 45;
extern const BehaviourName behaviour_names[BEHAVIOUR_NAME_COUNT];

// The 54 rows; writes 54 to the count when one is given.
const EnemyFieldSpec *enemy_field_specs(int32_t *r_count);

// Field id of a name, -1 when no field has it. Compares StringNames, which the engine compares by identity;
// allocates only on the first call after start-up or shutdown, which makes the names.
int32_t enemy_field_id(const godot::StringName &p_name);

// The engine's conversion of a value to a 32-bit integer column, with float-to-int made total: a float is
// truncated toward zero with saturation (NaN gives 0) before the low 32 bits are kept.
int32_t variant_to_i32(const godot::Variant &p_value);

// Id of the first behaviour_names row with that name, 0 when none matches.
int32_t behaviour_id(const godot::String &p_name);

// The field names as Strings in id order: all 54, or only the replicated ones.
godot::Array enemy_field_name_array(bool p_replicated_only);

// Frees the field-name list and the other engine strings the field code keeps for the life of the library.

} // namespace oskel
