/*
 * Packs 64-bit integers, stored in the same width the methods exchange, so nothing is narrowed.
 */
#pragma once

#include <cstdint>
#include <godot_cpp/variant/packed_array_base.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedInt64Array : public _PackedArrayBase<int64_t> {
    _GDE_PACKED_ARRAY_COMMON(PackedInt64Array, int64_t)
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
