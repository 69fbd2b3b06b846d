#pragma once

// The engine's float-to-text rules that the public String API does not name: the real form in double and
// in single precision (Variant text of a float, components of the math types) and the shortest digits
// behind String::num_scientific.

#include <godot_cpp/variant/string.hpp>

#include <cstdint>

namespace godot {
namespace standin {

// The engine's num_real: a whole number is its integer text (with ".0" when p_trailing); any other number
// gets String::num with 14 decimals (double) or 6 (a 32-bit real, whose power of ten is taken in float),
// less one per power of ten above 10.
String real_text(double p_num, bool p_trailing);
String real_text(float p_num, bool p_trailing);

// A finite, non-zero magnitude as digits * 10^exponent, with the fewest significant digits (count) that lie
// strictly inside its rounding interval, and of those the nearest. The sign of p_num is ignored.
struct ShortestDecimal {
    uint64_t digits;
    int exponent;
    int count;
};
ShortestDecimal shortest_decimal(double p_num);

} // namespace standin
} // namespace godot
