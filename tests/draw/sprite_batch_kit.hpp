#pragma once

// Shared fixtures of the SpriteBatch tests: a frame built the way the scripts build one, and readers of the
// texture regions and multimesh draws in a canvas log.

#include "draw/sprite_batch.hpp"

#include "draw_base_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace spritetest {

constexpr const char *REGION = "canvas_item_add_texture_rect_region";
constexpr const char *MULTIMESH = "canvas_item_add_multimesh";
constexpr const char *XFORM = "canvas_item_add_set_transform";

inline oskel::SpriteBatch *native(const godot::Variant &p_batch) {
    return godot::Object::cast_to<oskel::SpriteBatch>(static_cast<godot::Object *>(p_batch));
}

// One canvas_item_add_texture_rect_region as a viewer sees it.
struct Region {
    godot::Rect2 dst;
    godot::RID tex;
    godot::Rect2 src;
    godot::Color col;

    bool operator==(const Region &p_other) const {
        return dst == p_other.dst && tex == p_other.tex && src == p_other.src && col == p_other.col;
    }
};

inline void PrintTo(const Region &p_region, std::ostream *p_out) {
    const godot::Rect2 &d = p_region.dst, &s = p_region.src;
    const godot::Color &c = p_region.col;
    *p_out << "dst(" << d.position.x << ", " << d.position.y << ", " << d.size.x << ", " << d.size.y
           << ") tex " << p_region.tex.get_id() << " src(" << s.position.x << ", " << s.position.y << ", "
           << s.size.x << ", " << s.size.y << ") col(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a
           << ")";
}

// The texture regions of a log, in order; every one must be drawn untransposed with UV clipping.
inline std::vector<Region> regions_of(const std::vector<kit::CanvasCmd> &p_log) {
    std::vector<Region> out;
    for (const kit::CanvasCmd &cmd : p_log) {
        if (cmd.name != REGION) continue;
        EXPECT_FALSE(bool(cmd.args[4]));
        EXPECT_TRUE(bool(cmd.args[5]));
        out.push_back(Region{cmd.args[0], cmd.args[1], cmd.args[2], cmd.args[3]});
    }
    return out;
}

struct MultimeshDraw {
    godot::RID multimesh;
    godot::RID texture;
};

inline std::vector<MultimeshDraw> multimeshes_of(const std::vector<kit::CanvasCmd> &p_log) {
    std::vector<MultimeshDraw> out;
    for (const kit::CanvasCmd &cmd : p_log) {
        if (cmd.name == MULTIMESH) out.push_back(MultimeshDraw{cmd.args[0], cmd.args[1]});
    }
    return out;
}

// The names of a log's commands, in order.
inline std::vector<std::string> names_of(const std::vector<kit::CanvasCmd> &p_log) {
    std::vector<std::string> out;
    for (const kit::CanvasCmd &cmd : p_log) out.push_back(cmd.name);
    return out;
}

inline std::array<float, 16> instance_of(const godot::PackedFloat32Array &p_buffer, int64_t p_index) {
    std::array<float, 16> out{};
    for (int64_t i = 0; i < 16; i++) out[size_t(i)] = p_buffer[p_index * 16 + i];
    return out;
}

inline void append_quad(godot::PackedFloat32Array &r_to, const godot::Rect2 &p_dst,
                        const godot::Rect2 &p_src) {
    for (float f : {p_dst.position.x, p_dst.position.y, p_dst.size.x, p_dst.size.y, p_src.position.x,
                    p_src.position.y, p_src.size.x, p_src.size.y}) {
        r_to.push_back(f);
    }
}

// One frame in the script-side formats: 8 floats, 3 modulates and 3 textures, a key and a rim alpha per
// sprite.
struct Frame {
    godot::PackedFloat32Array rects;
    godot::PackedColorArray mods;
    godot::Array tex;
    godot::PackedFloat32Array keys;
    godot::PackedFloat32Array rims;

    // Returns the sprite's index.
    int add(const godot::Rect2 &p_dst, const godot::Rect2 &p_src, const std::array<godot::RID, 3> &p_tex,
            const std::array<godot::Color, 3> &p_mods, float p_key, float p_rim = 0) {
        append_quad(rects, p_dst, p_src);
        for (int pass = 0; pass < 3; pass++) {
            mods.push_back(p_mods[size_t(pass)]);
            tex.push_back(p_tex[size_t(pass)]);
        }
        keys.push_back(p_key);
        rims.push_back(p_rim);
        return int(keys.size()) - 1;
    }

    // Hands the frame over as the scripts do: set_frame, set_rims, sort_keys.
    void load(const godot::Variant &p_batch, const godot::PackedVector2Array &p_offsets = {},
              const godot::Color &p_rim = godot::Color(0, 0, 0, 1)) const {
        kit::call(p_batch, "set_frame", rects, mods, tex);
        kit::call(p_batch, "set_rims", rims, p_offsets, p_rim);
        kit::call(p_batch, "sort_keys", keys);
    }
};

} // namespace spritetest
