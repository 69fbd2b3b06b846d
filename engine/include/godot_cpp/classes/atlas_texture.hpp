#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/rect2.hpp>

namespace godot {

// A region of another texture (the atlas), with a margin around it. It has no RID of its own: it answers
// its atlas's.
class AtlasTexture : public Texture2D {
    GDEXTENSION_CLASS(AtlasTexture, Texture2D)

    Ref<Texture2D> _atlas;
    Rect2 _region;
    Rect2 _margin;
    bool _filter_clip = false;

protected:
    static void _bind_methods();

public:
    // The engine refuses an atlas that is this texture; the stand-in refuses any atlas chain that comes back
    // to it, which would make the size and RID lookups recurse for ever.
    void set_atlas(const Ref<Texture2D> &p_atlas);
    Ref<Texture2D> get_atlas() const { return _atlas; }
    void set_region(const Rect2 &p_region) { _region = p_region; }
    Rect2 get_region() const { return _region; }
    void set_margin(const Rect2 &p_margin) { _margin = p_margin; }
    Rect2 get_margin() const { return _margin; }
    void set_filter_clip(bool p_enable) { _filter_clip = p_enable; }
    bool has_filter_clip() const { return _filter_clip; }

    // The region's size plus the margin's; without a region, the atlas's size (1 without an atlas).
    int32_t _get_width() const override;
    int32_t _get_height() const override;
    RID _get_rid() const override;
};

} // namespace godot
