#pragma once

// LooksRegistry: the process-wide state of enemy drawing. It turns look names (sprite and animation names)
// into LookRecords asked once of the scripts' art object, and owns the shadow-region cache, the reused
// sprite lists of the monster draw preparation and the swarm looks with their buffers, so that all of it
// lives in one place: made on first use, destroyed by the behaviour subsystem's shutdown, so that none of
// the engine values it holds outlives the engine.
//
// The art object. The scripts hand it over with SimEnemies' setup_looks and own it; the registry keeps only
// its instance id and fetches it through the object database before every use (art()), so an art object
// the scripts freed without handing over null counts as none: it is not called, the looks made so far stay,
// and a name met afterwards gets the no-art record. The object offers
//   properties `sheet`, `glow`, `flash` (handed back to `tex_for` unchanged), `raid_id` and `page_version`;
//   `meta`(name) -> Array, whose elements 4 and 5, when it has more than 5, are the frame count and fps;
//   `region`(name, i) -> Rect2 of frame i, and `tex_for`(page, name) -> Texture2D of a page.
//
// Art generations. The looks are valid for one art generation: the art object and the `raid_id` and
// `page_version` it had when they were made. refresh_looks() (run at the start of every look resolution,
// monster draw preparation and swarm look registration) compares the two properties and, when either
// changed, starts a new generation as setup_looks does: every look and swarm look is dropped and every
// enemy's look caches are reset, and the looks are then made again as enemies are drawn.
//
// Frame counts. A look's frame count is clamped to 1 .. MAX_SCRIPT_COUNT (4096): the count comes from the
// scripts, and a garbage value would otherwise size the regions and call `region` without bound.
//
// Script callbacks (`meta`, `region`, `tex_for`, property reads) may run any script code, including code
// that makes or drops enemies (growing the store) or calls setup_looks (emptying `looks`). No reference
// into `looks` or a store column is held across such a call.

#include "core/string_hash.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace oskel {

// One look: its frames on a page and the page textures of the three draw passes (body, glow, flash).
struct LookRecord {
    godot::String name;
    int32_t frame_count = 1;           // 1 .. MAX_SCRIPT_COUNT
    float fps = 0;                     // 0: a still look
    std::vector<godot::Rect2> regions; // exactly frame_count source rectangles
    godot::RID sheet_tex;              // empty when the art gave no texture for the pass
    godot::RID glow_tex;
    godot::RID flash_tex;
};

// A look of the swarm multimesh pages, registered by the scripts.
struct SwarmLook {
    godot::String name;
    float fps = 0;
    int32_t page = 0;
    std::vector<godot::Rect2> frames;
    std::vector<godot::Rect2> uvs;
};

// Shadow regions of the scripts' shadow texture, by size key. A key is asked of the scripts once (the
// `sh_reg` Dictionary, then the world's `_shadow_pack`) and kept until a frame passes an empty `sh_reg`.
// Keys outside 0 .. KEYS - 1 are not cached.
struct ShadowRegionCache {
    static constexpr int32_t KEYS = 512;
    static constexpr uint8_t UNKNOWN = 0;
    static constexpr uint8_t FOUND = 1;
    static constexpr uint8_t NONE = 255; // looked up, no region of positive width

    godot::Rect2 region[KEYS];
    uint8_t state[KEYS] = {};

    void reset();
    // Whether p_key's region is cached, so that lookup() reaches no script.
    bool known(int32_t p_key) const { return p_key >= 0 && p_key < KEYS && state[p_key] != UNKNOWN; }
    // The region for p_key: the cached one, else sh_reg's entry, else (with a world object alive) its
    // `_shadow_pack`(key). A region of width 0 or less means none. May run script code.
    godot::Rect2 lookup(int32_t p_key, const godot::Dictionary &p_sh_reg, uint64_t p_world_id);
    bool validate() const;
};

// The lists of one frame of the sprite batch, typed as SpriteBatch::prepare and set_shadows take them.
// Sprite i owns rects[8i .. 8i+7], mods and textures 3i .. 3i+2 (body, glow, flash), keys[i], rims[i] and
// sprite_shadows[8i .. 8i+7]. They persist so that a steady frame only rewrites them.
struct SpriteFrameLists {
    godot::PackedFloat32Array rects;
    godot::PackedColorArray mods;
    std::vector<godot::RID> textures;
    std::vector<float> keys;
    std::vector<float> rims;
    godot::PackedFloat32Array enemy_shadows; // 8 floats per shadow of a store enemy
    std::vector<float> sprite_shadows;       // 8 floats per sprite, zeros for none

    // Every list holds the same number of sprites.
    bool validate() const;
};

struct LooksRegistry {
    static constexpr int32_t SWARM_PAGES = 4;
    static constexpr int32_t SWARM_PAGE_INSTANCES = 408;
    static constexpr int32_t SWARM_SHADOW_INSTANCES = 360;
    static constexpr int32_t SWARM_INSTANCE_FLOATS = 16; // the 2D transform, the colour, the custom data

    // The art generation.
    uint64_t art_id = 0; // instance id of the art object; 0: none
    godot::Variant sheet, glow, flash;
    godot::String raid_id;
    int64_t page_version = -1;

    std::vector<LookRecord> looks; // the index here is the look index cached in the store
    std::unordered_map<godot::String, int32_t, StringHash> look_index;
    std::vector<SwarmLook> swarm_looks;
    std::unordered_map<godot::String, int32_t, StringHash> swarm_look_index;

    ShadowRegionCache shadows;

    godot::PackedFloat32Array swarm_pages[SWARM_PAGES];
    godot::PackedFloat32Array swarm_shadows;
    bool swarm_buffers_made = false;

    SpriteFrameLists frame;

    // The art object while it is alive, else null.
    godot::Object *art() const;
    // Starts a new art generation with p_art (null clears it): reads its five properties, drops every look
    // and swarm look and resets every enemy's look caches. The shadow cache, the swarm buffers and the
    // frame lists stay.
    void set_art(godot::Object *p_art);
    // Applies the refresh rule (see above). Without an art object alive nothing happens.
    void refresh();

    // The slot's cached look index while it is valid for the slot's sprite, or for its animation while one
    // plays; else -1. The part of SimEnemies::look_name that never reaches the art object.
    int32_t cached_look(const EnemyStore &p_store, int32_t p_slot) const {
        const size_t s = size_t(p_slot);
        const int32_t count = int32_t(looks.size());
        if (p_store.anim[s].is_empty()) {
            const int32_t index = p_store.look_sprite[s];
            return index >= 0 && index < count ? index : -1;
        }
        const int32_t index = p_store.look_anim[s];
        return index >= 0 && index < count && p_store.look_anim_key[s] == p_store.anim[s] ? index : -1;
    }
    // The index of a look of this generation that carries p_name, or -1.
    int32_t find_look(const godot::String &p_name) const;

    // The name map and the look list agree, every record's frame count lies in 1 .. MAX_SCRIPT_COUNT with
    // that many regions, the swarm looks and their map agree with as many uvs as frames each, the swarm
    // buffers once made hold their instances, the shadow states are known values, and the
    // frame lists agree on their sprite count.
    bool validate() const;
};

// Null until looks_registry() first runs, and again after free_looks_registry().
extern LooksRegistry *looks_registry_instance;

LooksRegistry &looks_registry();

// Destroys the registry with all its members; part of shutdown_behaviour().
void free_looks_registry();

} // namespace oskel
