/*
 * Packs 32-bit floats whose methods take and return double, so values are rounded on storing.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedFloat32Array : public _PackedArrayBase<float> {
    _GDE_PACKED_ARRAY_COMMON(PackedFloat32Array, float)
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
