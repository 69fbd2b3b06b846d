/*
 * Packs String elements, passed by const reference; sort() follows String's <, which orders by
 * code point.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/string.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedStringArray : public _PackedArrayBase<String> {
    _GDE_PACKED_ARRAY_COMMON(PackedStringArray, String)
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
