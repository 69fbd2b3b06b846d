// The art-sheet cache and frame drawing. The art source is a script object: each query is a dynamic call,
// so a key is asked about once per page version and every later lookup is answered from `art_cache`.
//
// Filling an entry runs script code, which may call back into this object (a `setup` flushes the cache, a
// freed source leaves nothing to ask). So the entry is filled as a local, the source is resolved again
// before every query, and the entry is inserted only after the last query, when no flush happened
// meanwhile; otherwise the lookup answers no entry.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/limits.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace oskel {

using namespace godot;

namespace {

struct ArtNames {
    StringName has = StringName("has");
    StringName size = StringName("size");
    StringName frames = StringName("frames");
    StringName fps = StringName("fps");
    StringName region = StringName("region");
    StringName tex_for = StringName("tex_for");
    StringName sheet = StringName("sheet");
    StringName glow = StringName("glow");
    StringName diffuse_texture = StringName("diffuse_texture");
};

// The resource RID of a Texture2D answer; the empty RID for anything else.
RID texture_rid(const Variant &p_answer) {
    const Texture2D *texture = Object::cast_to<Texture2D>(p_answer.get_validated_object());
    return texture != nullptr ? texture->get_rid() : RID();
}

} // namespace

void KitDraw::flush_art() {
    art_cache.clear();
    art_flushes++;
}

Object *KitDraw::art_source() {
    if (art.is_null()) return nullptr;
    Object *source = ObjectDB::get_instance(art);
    if (source == nullptr) {
        art = ObjectID();
        flush_art();
    }
    return source;
}

const ArtSheet *KitDraw::art_entry(const String &p_key) {
    // The entries' textures belong to the source: once it is gone they are not drawn.
    if (art_source() == nullptr) return nullptr;
    const auto hit = art_cache.find(p_key);
    if (hit != art_cache.end()) return &hit->second;

    const ArtNames &n = engine_names<ArtNames>();
    const uint64_t flushes = art_flushes;
    // The source as it is now, or null once a call flushed the cache or freed the source.
    auto source = [&]() -> Object * { return art_flushes == flushes ? art_source() : nullptr; };
    bool lost = false;
    auto ask = [&](const StringName &p_method, const auto &...p_args) -> Variant {
        Object *src = lost ? nullptr : source();
        if (src == nullptr) {
            lost = true;
            return Variant();
        }
        return src->call(p_method, p_args...);
    };
    auto read = [&](const StringName &p_property) -> Variant {
        Object *src = lost ? nullptr : source();
        if (src == nullptr) {
            lost = true;
            return Variant();
        }
        return src->get(p_property);
    };

    ArtSheet entry;
    entry.found = bool(ask(n.has, p_key));
    if (entry.found) {
        entry.size = ask(n.size, p_key);
        // Each frame costs one query and one region: the count is a script's, so it is capped.
        entry.frames = std::clamp<int64_t>(kit_i64(ask(n.frames, p_key)), 1, MAX_SCRIPT_COUNT);
        entry.fps = double(ask(n.fps, p_key));
        entry.regions.reserve(size_t(entry.frames));
        for (int32_t i = 0; i < entry.frames; i++) entry.regions.push_back(Rect2(ask(n.region, p_key, i)));
        const Variant sheet = read(n.sheet);
        const Variant glow = read(n.glow);
        entry.sheet_tex = texture_rid(ask(n.tex_for, sheet, p_key));
        entry.glow_tex = texture_rid(ask(n.tex_for, glow, p_key));
        if (const Object *sheet_object = sheet.get_validated_object()) {
            const Variant diffuse = sheet_object->get(n.diffuse_texture);
            if (diffuse.get_validated_object() != nullptr) {
                entry.diffuse_tex = texture_rid(ask(n.tex_for, diffuse, p_key));
            }
        }
    }
    if (lost || source() == nullptr) return nullptr;
    return &art_cache.emplace(p_key, std::move(entry)).first->second;
}

// Anchored by its bottom centre at the foot, on whole pixels.
void KitDraw::draw_art_frame(const DrawRoute &p_out, const ArtSheet &p_entry, const RID &p_tex,
                             int32_t p_frame, const Vector2 &p_foot, const Vector2 &p_scale,
                             const Color &p_mod, bool p_flip) const {
    if (p_entry.regions.empty() || !kit_finite(p_foot) || !kit_finite(p_scale) || !kit_finite(p_mod)) return;
    const Rect2 r = p_entry.regions[size_t(wrap_index(p_frame, int64_t(p_entry.regions.size())))];
    const float w = r.size.x * p_scale.x;
    const float h = r.size.y * p_scale.y;
    const float width = std::round(w);
    const float height = std::round(h);
    const float x = float(std::round(double(p_foot.x) - double(w) * 0.5));
    const float y = float(std::round(double(p_foot.y) - double(h)));
    const Rect2 dst(x, y, p_flip ? -width : width, height);
    if (!kit_finite(dst)) return;
    p_out.texture_region(dst, p_tex, r, p_mod);
}

void KitDraw::draw_art_rotated(const DrawRoute &p_out, const String &p_key, bool p_glow,
                               const Vector2 &p_centre, double p_angle, const Color &p_mod, double p_scale) {
    if (!kit_finite(p_centre) || !kit_finite(p_angle) || !kit_finite(p_scale) || !kit_finite(p_mod)) return;
    const ArtSheet *e = art_entry(p_key);
    if (e == nullptr || !e->found) return;
    const Rect2 r = e->regions[0];
    const RID tex = p_glow ? e->glow_tex : e->sheet_tex;
    const float s = float(p_scale);
    p_out.xform(Transform2D(real_t(p_angle), Vector2(s, s), 0, p_centre.round()));
    p_out.texture_region(Rect2(-r.size.x / 2, -r.size.y / 2, r.size.x, r.size.y), tex, r, p_mod);
    p_out.xform(Transform2D());
}

} // namespace oskel
