/*
 * Keeps the looks of one art generation and answers look-ups on them. set_art() starts a
 * generation: it reads the art's properties, then empties the look lists and the store's cached
 * indices together. refresh() compares two of those properties with the stored ones and calls
 * set_art() when either differs. ShadowRegionCache::lookup() works apart from the generations and
 * remembers both found and missing regions. The single registry is reached through
 * looks_registry() and ends with free_looks_registry().
 */
#include "behaviour/looks_registry.hpp"

#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/string_name.hpp>

namespace oskel {

using namespace godot;

namespace {

struct ArtNames {
    StringName sheet = "sheet", glow = "glow", flash = "flash", raid_id = "raid_id",
               page_version = "page_version", shadow_pack = "_shadow_pack";
};

} // namespace

// Only the states are cleared: a region left from before is not read while its state is UNKNOWN.
void ShadowRegionCache::reset() {
    for (uint8_t &s : state) s = UNKNOWN;
}

Rect2 ShadowRegionCache::lookup(int32_t p_key, const Dictionary &p_sh_reg, uint64_t p_world_id) {
    const bool cached = p_key >= 0 && p_key < KEYS;
    if (cached && state[p_key] != UNKNOWN) return region[p_key];
    Rect2 r = p_sh_reg.get(p_key, Rect2());
    // A key missing from the dictionary gives an empty Rect2, so it falls through to the world
    // just as a stored region of no width does.
    if (r.size.x <= 0) {
        // The world is fetched by id: a script callback earlier in the frame may have freed it.
        Object *world = p_world_id != 0 ? ObjectDB::get_instance(p_world_id) : nullptr;
        if (world != nullptr) r = world->call(engine_names<ArtNames>().shadow_pack, p_key);
    }
    // A miss is stored as NONE too, so the next lookup of that key returns at the top without a
    // script call. A key such as 512 lies outside the arrays and is asked again each time.
    if (cached) {
        region[p_key] = r;
        state[p_key] = r.size.x > 0 ? FOUND : NONE;
    }
    return r;
}

bool ShadowRegionCache::validate() const {
    for (uint8_t s : state) {
        if (s != UNKNOWN && s != FOUND && s != NONE) return false;
    }
    return true;
}

// Two sprites, for example, need 16 rect floats, 6 mods, 6 textures, 2 keys, 2 rims and 16 sprite
// shadow floats. Enemy shadows are counted apart from the sprites, so only whole groups of 8 are
// required.
bool SpriteFrameLists::validate() const {
    const size_t n = keys.size();
    return size_t(rects.size()) == 8 * n && size_t(mods.size()) == 3 * n && textures.size() == 3 * n &&
           rims.size() == n && sprite_shadows.size() == 8 * n && enemy_shadows.size() % 8 == 0;
}

Object *LooksRegistry::art() const {
    return art_id != 0 ? ObjectDB::get_instance(art_id) : nullptr;
}

void LooksRegistry::set_art(Object *p_art) {
    art_id = p_art != nullptr ? p_art->get_instance_id() : 0;
    Variant new_sheet, new_glow, new_flash;
    String new_raid_id;
    int64_t new_page_version = -1;
    if (p_art != nullptr) {
        // Each read may run script code; the art is fetched again before each.
        const ArtNames &names = engine_names<ArtNames>();
        const StringName *const props[] = {&names.sheet, &names.glow, &names.flash, &names.raid_id,
                                           &names.page_version};
        Variant values[5];
        for (int i = 0; i < 5; i++) {
            Object *art_now = art();
            if (art_now == nullptr) break;
            values[i] = art_now->get(*props[i]);
        }
        new_sheet = values[0], new_glow = values[1], new_flash = values[2];
        new_raid_id = values[3];
        if (art() != nullptr) new_page_version = int64_t(values[4]);
    }
    sheet = new_sheet, glow = new_glow, flash = new_flash;
    raid_id = new_raid_id;
    page_version = new_page_version;
    // The store caches indices into `looks`, so both must be emptied together: a leftover index 3
    // would pass cached_look() once four new looks exist and draw the wrong one.
    looks.clear();
    look_index.clear();
    swarm_looks.clear();
    swarm_look_index.clear();

    EnemyStore &store = enemy_store();
    // The capacity is taken after the last script read, since such a read may grow the store.
    const size_t n = size_t(store.capacity());
    for (size_t s = 0; s < n; s++) {
        store.look_sprite[s] = -1;
        store.look_anim[s] = -1;
        store.look_swarm[s] = -1;
        store.look_anim_key[s] = String();
    }
}

void LooksRegistry::refresh() {
    Object *current = art();
    if (current == nullptr) return;
    const ArtNames &names = engine_names<ArtNames>();
    const String now_raid_id = current->get(names.raid_id);
    current = art();
    if (current == nullptr) return;
    const int64_t now_page_version = current->get(names.page_version);
    current = art();
    if (current == nullptr) return;
    // Reached only when both reads succeeded and the art is still alive; an art freed midway
    // leaves the present generation standing.
    if (now_page_version != page_version || now_raid_id != raid_id) set_art(current);
}

int32_t LooksRegistry::find_look(const String &p_name) const {
    const auto found = look_index.find(p_name);
    return found != look_index.end() ? found->second : -1;
}

bool LooksRegistry::validate() const {
    // Equal sizes, with each distinct name leading to a look that carries it, mean that no look is
    // missing from the map or listed twice.
    if (look_index.size() != looks.size() || swarm_look_index.size() != swarm_looks.size()) return false;
    for (const auto &[name, index] : look_index) {
        if (index < 0 || size_t(index) >= looks.size() || looks[size_t(index)].name != name) return false;
    }
    for (const LookRecord &look : looks) {
        if (look.frame_count < 1 || look.frame_count > MAX_SCRIPT_COUNT) return false;
        if (look.regions.size() != size_t(look.frame_count)) return false;
    }
    for (const auto &[name, index] : swarm_look_index) {
        if (index < 0 || size_t(index) >= swarm_looks.size() || swarm_looks[size_t(index)].name != name)
            return false;
    }
    for (const SwarmLook &look : swarm_looks) {
        if (look.uvs.size() != look.frames.size()) return false;
    }
    // A page holds 408 * 16 = 6528 floats and the shadow buffer 360 * 16 = 5760.
    if (swarm_buffers_made) {
        for (const PackedFloat32Array &page : swarm_pages) {
            if (page.size() != SWARM_PAGE_INSTANCES * SWARM_INSTANCE_FLOATS) return false;
        }
        if (swarm_shadows.size() != SWARM_SHADOW_INSTANCES * SWARM_INSTANCE_FLOATS) return false;
    }
    return shadows.validate() && frame.validate();
}

LooksRegistry *looks_registry_instance = nullptr;

LooksRegistry &looks_registry() {
    if (!looks_registry_instance) looks_registry_instance = new LooksRegistry();
    return *looks_registry_instance;
}

// Clearing the pointer lets a later looks_registry() build a fresh registry; references taken
// before this call are dead.
void free_looks_registry() {
    delete looks_registry_instance;
    looks_registry_instance = nullptr;
}

} // namespace oskel
