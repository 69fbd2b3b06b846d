#pragma once

// Stand-in only (tests and the kit; never the library): textures with a size and optional pixels.

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>

#include <cstdint>
#include <vector>

namespace godot::standin {

struct TextureMaker {
    // A texture of p_width x p_height with its own server RID. p_rgba, when given, holds p_width * p_height
    // RGBA8 pixels row by row from the top (the rasteriser samples them); a wrong size is an error and
    // leaves the texture without pixels.
    static Ref<Texture2D> make(int32_t p_width, int32_t p_height, std::vector<uint8_t> p_rgba = {});
};

inline Ref<Texture2D> make_texture(int32_t p_width, int32_t p_height, std::vector<uint8_t> p_rgba = {}) {
    return TextureMaker::make(p_width, p_height, std::move(p_rgba));
}

} // namespace godot::standin
