/*
 * Packs bytes behind the common packed-array body, exchanging them as int64_t, and declares three
 * const conversions that answer a String.
 */
#pragma once

#include <cstdint>
#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/string.hpp>

#include <type_traits>

namespace godot {

class Array;

class PackedByteArray : public _PackedArrayBase<uint8_t> {
    _GDE_PACKED_ARRAY_COMMON(PackedByteArray, uint8_t)

public:
    String get_string_from_utf8() const;
    String get_string_from_ascii() const;
    String hex_encode() const;
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
