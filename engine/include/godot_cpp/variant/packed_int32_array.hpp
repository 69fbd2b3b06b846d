/*
 * Packs 32-bit integers exchanged as int64_t, so a value beyond 32 bits is narrowed on storing.
 */
#pragma once

#include <cstdint>
#include <godot_cpp/variant/packed_array_base.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedInt32Array : public _PackedArrayBase<int32_t> {
    _GDE_PACKED_ARRAY_COMMON(PackedInt32Array, int32_t)
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
