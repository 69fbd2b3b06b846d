/*
 * Packs doubles at full width, so values pass in and out without any rounding.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedFloat64Array : public _PackedArrayBase<double> {
    _GDE_PACKED_ARRAY_COMMON(PackedFloat64Array, double)
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
