/*
 * Packs Vector3 elements, passed to the methods by const reference; equality and searches use
 * Vector3's own ==.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedVector3Array : public _PackedArrayBase<Vector3> {
    _GDE_PACKED_ARRAY_COMMON(PackedVector3Array, Vector3)
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
