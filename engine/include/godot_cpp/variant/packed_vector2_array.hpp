/*
 * Packs Vector2 elements, passed to the methods by const reference; equality and searches use
 * Vector2's own ==.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedVector2Array : public _PackedArrayBase<Vector2> {
    _GDE_PACKED_ARRAY_COMMON(PackedVector2Array, Vector2)
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
