// SimEnemies' looks: setup_looks, and the natives that give an enemy its look index. A name is asked of the
// art object once per art generation; the enemy store caches each enemy's indices (look_sprite, look_anim
// with the look_anim_key it was chosen for), so a frame costs an integer compare per enemy, and a String
// compare while an animation plays.

#include "behaviour/looks_registry.hpp"
#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <algorithm>

namespace oskel {

using namespace godot;

namespace {

struct LookNames {
    StringName meta = "meta", region = "region", tex_for = "tex_for";
    String rise = "rise", sink = "sink", ring = "ring", cast = "cast", underscore = "_";
    String drowned_rise = "drowned_rise", bellringer_ring = "bellringer_ring", mother_cast = "mother_cast";
};

// The elements of a `meta` answer that carry the frame count and the fps, present when it is longer.
constexpr int64_t META_COUNT = 4;
constexpr int64_t META_FPS = 5;

// The RID of a `tex_for` answer; anything that is not a texture gives the empty RID.
RID texture_rid(const Variant &p_answer) {
    const Texture2D *texture = Object::cast_to<Texture2D>(p_answer.get_validated_object());
    return texture != nullptr ? texture->get_rid() : RID();
}

// A look made from the art object's answers. The art is fetched again before every call, since any call may
// free it; once it is gone the remaining answers stay empty.
LookRecord ask_art(LooksRegistry &p_registry, const String &p_name) {
    const LookNames &names = engine_names<LookNames>();
    LookRecord look;
    look.name = p_name;
    Object *art = p_registry.art();
    if (art == nullptr) {
        look.regions.push_back(Rect2(0, 0, 1, 1));
        return look;
    }
    const Array meta = art->call(names.meta, p_name);
    if (meta.size() > META_FPS) {
        const int64_t count = int64_t(meta[META_COUNT]);
        look.frame_count = int32_t(std::clamp<int64_t>(count, 1, MAX_SCRIPT_COUNT));
        look.fps = float(double(meta[META_FPS]));
    }
    look.regions.resize(size_t(look.frame_count));
    for (int32_t i = 0; i < look.frame_count; i++) {
        art = p_registry.art();
        if (art == nullptr) return look;
        look.regions[size_t(i)] = art->call(names.region, p_name, i);
    }
    // The page Variants are copied: a callback may start a new generation and replace them.
    const Variant pages[3] = {p_registry.sheet, p_registry.glow, p_registry.flash};
    RID *const textures[3] = {&look.sheet_tex, &look.glow_tex, &look.flash_tex};
    for (int pass = 0; pass < 3; pass++) {
        art = p_registry.art();
        if (art == nullptr) return look;
        *textures[pass] = texture_rid(art->call(names.tex_for, pages[pass], p_name));
    }
    return look;
}

} // namespace

void SimEnemies::setup_looks(Object *p_art) {
    looks_registry().set_art(p_art);
}

int32_t SimEnemies::resolve_look(const String &p_name) {
    LooksRegistry &registry = looks_registry();
    registry.refresh();
    const int32_t known = registry.find_look(p_name);
    if (known >= 0) return known;
    LookRecord look = ask_art(registry, p_name);
    // The answers may have run code that resolved the same name; the first record made for it stands.
    const int32_t made_meanwhile = registry.find_look(p_name);
    if (made_meanwhile >= 0) return made_meanwhile;
    const int32_t index = int32_t(registry.looks.size());
    registry.looks.push_back(std::move(look));
    registry.look_index.emplace(p_name, index);
    return index;
}

int32_t SimEnemies::look_name(int32_t p_slot, int32_t p_dflags) {
    EnemyStore &store = enemy_store();
    const size_t s = size_t(p_slot);
    const int32_t cached = looks_registry().cached_look(store, p_slot);
    if (cached >= 0) return cached;

    // Copies from here on: resolving may run script code that grows the store's columns.
    const String sprite = store.sprite[s];
    const String anim = store.anim[s];
    if (anim.is_empty()) {
        const int32_t index = resolve_look(sprite);
        store.look_sprite[s] = index;
        return index;
    }
    const LookNames &names = engine_names<LookNames>();
    const String *look = &sprite;
    if ((p_dflags & DFlags::BIOME) != 0 || anim.begins_with(sprite + names.underscore)) {
        look = &anim;
    } else if (anim == names.rise || anim == names.sink) {
        look = &names.drowned_rise;
    } else if (anim == names.ring) {
        look = &names.bellringer_ring;
    } else if (anim == names.cast) {
        look = &names.mother_cast;
    }
    const int32_t index = resolve_look(*look);
    store.look_anim[s] = index;
    store.look_anim_key[s] = anim;
    return index;
}

} // namespace oskel
