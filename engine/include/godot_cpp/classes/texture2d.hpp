#pragma once

#include <godot_cpp/classes/texture.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace godot {

namespace standin {
struct TextureMaker;
}

// A 2D texture. A plain one is empty (size 0, no RID); the stand-in makes textures with a size, a server
// RID and optional pixels through its own helper (standin/texture.hpp).
class Texture2D : public Texture {
    GDEXTENSION_CLASS(Texture2D, Texture)

    int32_t _width = 0;
    int32_t _height = 0;
    RID _rid;

    friend struct standin::TextureMaker;

protected:
    static void _bind_methods();

public:
    ~Texture2D() override;

    // Not virtual, as in the bindings: a texture of another kind answers through _get_width and _get_height.
    int32_t get_width() const { return _get_width(); }
    int32_t get_height() const { return _get_height(); }
    Vector2 get_size() const { return Vector2(real_t(get_width()), real_t(get_height())); }
    virtual int32_t _get_width() const { return _width; }
    virtual int32_t _get_height() const { return _height; }
    RID _get_rid() const override { return _rid; }
};

} // namespace godot
