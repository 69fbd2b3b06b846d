#pragma once

// The engine's float-to-text rules that the public String API does not name: the real form in double and
// in single precision (Variant text of a float, components of the math types) and the shortest digits
// behind String::num_scientific, which the kit's literal printer shares.

#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <string>

namespace godot {
namespace standin {

// Float to integer without undefined behaviour, as the engine's conversion gives it on the reference
// platform: truncation toward zero, NaN to 0, saturation outside the int64 range.
int64_t saturate_int(double p_value);

// The engine's num_real: a whole number is its integer text (with ".0" when p_trailing); any other number
// gets String::num with 14 decimals (double) or 6 (a 32-bit real, whose power of ten is taken in float),
// less one per power of ten above 10.
String real_text(double p_num, bool p_trailing);
String real_text(float p_num, bool p_trailing);

// The shortest digits of a finite number that read back as it, as the engine's num_scientific finds them
// (Grisu2), with "-" for a negative sign: positional for powers of ten from -4 up to
// p_first_exponent_power - 1 ("0.0001", "100000000000000"), otherwise as d.ddde+XX with an exponent of at
// least two digits ("1e-05"). num_scientific is this with 15; whole numbers get no ".0".
std::string shortest_text(double p_finite, int p_first_exponent_power);

} // namespace standin
} // namespace godot
