/*
 * Presents a region of another texture as a texture of its own. The size comes from the region and
 * margin, or from the atlas where the region has no extent, and the RID is passed on from the
 * atlas. An atlas may itself be an AtlasTexture, so these queries can run down a chain.
 */
#include <godot_cpp/classes/atlas_texture.hpp>

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include "core/standin.hpp"

namespace godot {

// Properties refer to their accessors by name, so the methods have to be bound first.
void AtlasTexture::_bind_methods() {
    ClassDB::bind_method(D_METHOD("set_atlas", "atlas"), &AtlasTexture::set_atlas);
    ClassDB::bind_method(D_METHOD("get_atlas"), &AtlasTexture::get_atlas);
    ClassDB::bind_method(D_METHOD("set_region", "region"), &AtlasTexture::set_region);
    ClassDB::bind_method(D_METHOD("get_region"), &AtlasTexture::get_region);
    ClassDB::bind_method(D_METHOD("set_margin", "margin"), &AtlasTexture::set_margin);
    ClassDB::bind_method(D_METHOD("get_margin"), &AtlasTexture::get_margin);
    ClassDB::bind_method(D_METHOD("set_filter_clip", "enable"), &AtlasTexture::set_filter_clip);
    ClassDB::bind_method(D_METHOD("has_filter_clip"), &AtlasTexture::has_filter_clip);

    ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "atlas", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"),
                 "set_atlas", "get_atlas");
    ADD_PROPERTY(PropertyInfo(Variant::RECT2, "region"), "set_region", "get_region");
    ADD_PROPERTY(PropertyInfo(Variant::RECT2, "margin"), "set_margin", "get_margin");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "filter_clip"), "set_filter_clip", "has_filter_clip");
}

void AtlasTexture::set_atlas(const Ref<Texture2D> &p_atlas) {
    // Follows nested atlases until one is no AtlasTexture or is empty. If A already uses B, giving
    // A to B reaches B again and is refused, keeping the old atlas; such a loop would make the
    // size queries recurse forever. Null skips the walk and clears the atlas.
    for (const Texture2D *link = p_atlas.ptr(); link;) {
        if (link == this) {
            standin::log_error("Can't self-assign atlas.");
            return;
        }
        const AtlasTexture *atlas = Object::cast_to<AtlasTexture>(const_cast<Texture2D *>(link));
        link = atlas ? atlas->_atlas.ptr() : nullptr;
    }
    _atlas = p_atlas;
}

// Sizes go through Vector2i's conversion: a script's region can be infinite or not a number, and a plain
// cast of those to int is undefined.
int32_t AtlasTexture::_get_width() const {
    // A zero width means the full atlas width, without margin. Each axis decides alone: region 32
    // by 0 on a 128 by 64 atlas gives 32 by 64.
    if (_region.size.x == 0) return _atlas.is_valid() ? _atlas->get_width() : 1;
    return Vector2i(_region.size + _margin.size).x;
}

int32_t AtlasTexture::_get_height() const {
    if (_region.size.y == 0) return _atlas.is_valid() ? _atlas->get_height() : 1;
    return Vector2i(_region.size + _margin.size).y;
}

RID AtlasTexture::_get_rid() const {
    return _atlas.is_valid() ? _atlas->get_rid() : RID();
}

} // namespace godot
