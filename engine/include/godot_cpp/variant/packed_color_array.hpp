/*
 * Packs Color elements behind the common packed-array body; searches and equality use Color's own
 * ==.
 */
#pragma once

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_array_base.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedColorArray : public _PackedArrayBase<Color> {
    _GDE_PACKED_ARRAY_COMMON(PackedColorArray, Color)
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
