#pragma once

// The engine's float-to-text rules that the public String API does not name: the real form in double and
// in single precision (Variant text of a float, components of the math types) and the shortest digits
// behind String::num_scientific, which the kit's literal printer shares.

#include <godot_cpp/variant/string.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace godot {
namespace standin {

// Float to integer without undefined behaviour, as the engine's conversion gives it on the reference
// platform (WebAssembly; x86 answers the lowest value instead): truncation toward zero, NaN to 0,
// saturation outside the target's range.
template <typename T = int64_t>
T saturate_int(double p_value) {
    if (std::isnan(p_value)) return 0;
    // The bounds as doubles: the top one rounds up to 2^63 for int64, so it is compared with >=.
    if (p_value >= double(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    if (p_value <= double(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    return T(p_value);
}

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
