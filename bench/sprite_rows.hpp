#pragma once

// The FxDraw atlas of the drawer benchmarks: each sprite in a row of its own, described by its name, frame
// size, frame count and hot layer offset, stacked down one texture.

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <initializer_list>

struct SpriteRow {
    const char *name;
    float w, h;
    int count;
    float alt_dy;
};

// FxDraw.setup's sprite meta for p_rows, each row 2 h + 2 pixels below the one before.
template <size_t N>
godot::Dictionary sprite_meta(const SpriteRow (&p_rows)[N]) {
    godot::Dictionary meta;
    float y = 0;
    for (const SpriteRow &s : p_rows) {
        godot::Array row;
        for (double v : {0.0, double(y), double(s.w), double(s.h), double(s.count), 0.0, double(s.count),
                         double(s.alt_dy)})
            row.push_back(v);
        meta[godot::String(s.name)] = row;
        y += 2 * s.h + 2;
    }
    return meta;
}

inline godot::PackedInt32Array sizes(std::initializer_list<int32_t> p_values) {
    godot::PackedInt32Array a;
    for (int32_t v : p_values) a.push_back(v);
    return a;
}
