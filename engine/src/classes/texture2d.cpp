/*
 * Creates textures from raw pixels and ties each one's rendering server RID to the object's
 * lifetime.
 */
#include <godot_cpp/classes/texture2d.hpp>

#include <standin/rendering.hpp>
#include <standin/texture.hpp>

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>

namespace godot {

Texture2D::~Texture2D() {
    // The RID is set by TextureMaker::make; without a valid one there is nothing to free.
    if (_rid.is_valid()) RenderingServer::get_singleton()->free_rid(_rid);
}

void Texture2D::_bind_methods() {
    ClassDB::bind_method(D_METHOD("get_width"), &Texture2D::get_width);
    ClassDB::bind_method(D_METHOD("get_height"), &Texture2D::get_height);
    ClassDB::bind_method(D_METHOD("get_size"), &Texture2D::get_size);
}

namespace standin {

Ref<Texture2D> TextureMaker::make(int32_t p_width, int32_t p_height, std::vector<uint8_t> p_rgba) {
    Ref<Texture2D> tex(memnew(Texture2D));
    // Negative sizes become 0 here, before the conversion to size_t below could turn them into
    // huge values.
    tex->_width = p_width < 0 ? 0 : p_width;
    tex->_height = p_height < 0 ? 0 : p_height;
    // Four bytes per pixel: a 2 by 3 texture expects 24.
    const size_t expected = size_t(tex->_width) * size_t(tex->_height) * 4;
    // An empty buffer is accepted at any size; a mismatched one is reported and then treated as
    // empty, so a texture still comes back.
    if (!p_rgba.empty() && p_rgba.size() != expected) {
        ERR_PRINT("Texture pixels do not match the texture's size.");
        p_rgba.clear();
    }
    tex->_rid = texture_create(tex->_width, tex->_height, std::move(p_rgba));
    return tex;
}

} // namespace standin

} // namespace godot
