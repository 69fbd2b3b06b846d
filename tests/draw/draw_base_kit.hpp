#pragma once

// Shared fixtures of the DrawRec, QuadBatch and rasteriser tests: a canvas item to draw into, textures with
// known pixels, and readers of the canvas log.

#include "kit/call.hpp"
#include "kit/canvas.hpp"

#include <godot_cpp/classes/atlas_texture.hpp>
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <standin/texture.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace drawtest {

// A Node2D made by name, as the scripts make one, with the canvas item it draws into.
struct CanvasTarget {
    godot::Variant node;
    godot::RID rid;

    CanvasTarget() : node(kit::make("Node2D")) {
        godot::CanvasItem *item =
            godot::Object::cast_to<godot::CanvasItem>(static_cast<godot::Object *>(node));
        if (item != nullptr) rid = item->get_canvas_item();
    }
    ~CanvasTarget() { kit::free(node); }
    CanvasTarget(const CanvasTarget &) = delete;
    CanvasTarget &operator=(const CanvasTarget &) = delete;
};

// Pixel (x, y) of the test pattern: every texel a different colour, so a sample tells where it came from.
inline uint32_t pattern_texel(int p_x, int p_y) {
    const uint32_t r = uint32_t(p_x * 16 + 8) & 0xFF;
    const uint32_t g = uint32_t(p_y * 16 + 8) & 0xFF;
    const uint32_t b = uint32_t((p_x ^ p_y) * 37) & 0xFF;
    return r << 24 | g << 16 | b << 8 | 0xFF;
}

// A texture of the test pattern, with its server RID.
struct TestTexture {
    godot::Ref<godot::Texture2D> texture;
    godot::Variant object;
    godot::RID rid;

    TestTexture(int p_width, int p_height) {
        std::vector<uint8_t> rgba;
        rgba.reserve(size_t(p_width) * size_t(p_height) * 4);
        for (int y = 0; y < p_height; y++) {
            for (int x = 0; x < p_width; x++) {
                const uint32_t c = pattern_texel(x, y);
                for (int shift : {24, 16, 8, 0}) rgba.push_back(uint8_t(c >> shift));
            }
        }
        texture = godot::standin::make_texture(p_width, p_height, std::move(rgba));
        object = godot::Variant(texture);
        rid = texture->get_rid();
    }
};

inline godot::Variant atlas_texture(const TestTexture &p_atlas, const godot::Rect2 &p_region,
                                    const godot::Rect2 &p_margin, bool p_filter_clip) {
    godot::Ref<godot::AtlasTexture> at;
    at.instantiate();
    at->set_atlas(p_atlas.texture);
    at->set_region(p_region);
    at->set_margin(p_margin);
    at->set_filter_clip(p_filter_clip);
    return godot::Variant(at);
}

inline size_t count_named(const std::vector<kit::CanvasCmd> &p_log, const std::string &p_name) {
    size_t n = 0;
    for (const kit::CanvasCmd &cmd : p_log) n += cmd.name == p_name;
    return n;
}

inline size_t count_calls(const std::string &p_name) {
    size_t n = 0;
    for (const kit::ServerCall &call : kit::server_calls()) n += call.name == p_name;
    return n;
}

} // namespace drawtest
