// The engine's texts of numbers: String::num (fixed decimals), the real form of num_real, Variant text and
// the math types, and num_scientific (shortest digits). Every float-to-text form of the stand-in goes
// through these.

#include "variant/number_text.hpp"

#include <godot_cpp/variant/string.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace godot {

namespace {

// Decimals of the real form before its power-of-ten correction, in double and in single precision.
constexpr int DOUBLE_DECIMALS = 14;
constexpr int FLOAT_DECIMALS = 6;
constexpr int MAX_DECIMALS = 32;
// printf's default precision: the engine's fixed form falls back to it when the count of decimals comes out
// negative (magnitudes of 1e15 and more), so 1e20 prints as "100000000000000000000.0".
constexpr int FALLBACK_DECIMALS = 6;
// num_scientific writes a power of ten below -4 or from 15 on as an exponent.
constexpr int LOWEST_POSITIONAL_POWER = -4;
constexpr int FIRST_EXPONENT_POWER = 15;
// How far below a candidate's last digit strictly_inside nudges it to tell a tie from an inner point.
constexpr int NUDGE_DIGITS = 40;

// "%.*f" with the engine's trim: trailing zeros go, but one digit stays after the point ("1.0", "0.5");
// with no decimals there is no point to trim ("1").
String fixed(double p_num, int p_decimals) {
    char buf[512]; // 309 integer digits of the largest double, sign, point and MAX_DECIMALS fit
    snprintf(buf, sizeof(buf), "%.*f", p_decimals, p_num);
    std::string s(buf);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0' && s[s.size() - 2] != '.') s.pop_back();
    }
    return String(s.c_str());
}

// p_decimals less one per power of ten of a magnitude above 10, the power taken in p_abs's own precision:
// log10 of 999999.94f rounds to 6 in float, so that 32-bit value keeps no decimals.
template <typename T>
int64_t decimals_for_magnitude(int64_t p_decimals, T p_abs) {
    return p_abs > T(10) ? p_decimals - int64_t(std::floor(std::log10(p_abs))) : p_decimals;
}

// The engine tests wholeness by a round trip through int64. The reference engine's conversion saturates
// (as WebAssembly's and arm64's do), so 2^63 reads as whole and prints as INT64_MAX; in C++ the conversion
// of anything past the int64 range is undefined, so the saturation is spelled out.
int64_t saturated_int64(double p_finite) {
    if (p_finite >= 9223372036854775808.0) return INT64_MAX;
    if (p_finite < -9223372036854775808.0) return INT64_MIN;
    return int64_t(p_finite);
}

template <typename T>
String real_form(T p_num, int p_decimals, bool p_trailing) {
    if (!std::isfinite(p_num)) return String::num(double(p_num));
    const int64_t whole = saturated_int64(double(p_num));
    // -0.0 is whole and prints as "0.0", without its sign.
    if (T(whole) == p_num) {
        const String digits = String::num_int64(whole);
        return p_trailing ? digits + ".0" : digits;
    }
    return String::num(double(p_num), decimals_for_magnitude(int64_t(p_decimals), std::fabs(p_num)));
}

std::string decimal_text(uint64_t p_digits, const char *p_tail, int p_exponent) {
    char buf[96];
    snprintf(buf, sizeof(buf), "%llu%se%d", static_cast<unsigned long long>(p_digits), p_tail, p_exponent);
    return buf;
}

bool reads_as(const std::string &p_text, double p_value) {
    return std::strtod(p_text.c_str(), nullptr) == p_value;
}

// Whether p_digits * 10^p_exponent reads back as p_magnitude without being a tie between it and a
// neighbour (a tie reads as the even one; the engine keeps only inner points, so 1e23 has no 1-digit form).
// A tie's reading changes when it is nudged a hair up or down; an inner point's does not.
bool strictly_inside(uint64_t p_digits, int p_exponent, double p_magnitude) {
    if (p_digits == 0 || !reads_as(decimal_text(p_digits, "", p_exponent), p_magnitude)) return false;
    const std::string one_up = std::string(NUDGE_DIGITS - 1, '0') + "1";
    const std::string one_down(NUDGE_DIGITS, '9');
    return reads_as(decimal_text(p_digits, one_up.c_str(), p_exponent - NUDGE_DIGITS), p_magnitude) &&
           reads_as(decimal_text(p_digits - 1, one_down.c_str(), p_exponent - NUDGE_DIGITS), p_magnitude);
}

// The correctly rounded decimal of p_count significant digits.
standin::ShortestDecimal rounded_decimal(double p_magnitude, int p_count) {
    char buf[64];
    snprintf(buf, sizeof(buf), "%.*e", p_count - 1, p_magnitude);
    uint64_t digits = 0;
    const char *at = buf;
    for (; *at != 'e'; at++) {
        if (*at != '.') digits = digits * 10 + uint64_t(*at - '0');
    }
    return standin::ShortestDecimal{digits, std::atoi(at + 1) - (p_count - 1), p_count};
}

standin::ShortestDecimal without_trailing_zeros(uint64_t p_digits, int p_exponent) {
    standin::ShortestDecimal out{p_digits, p_exponent, 1};
    while (out.digits % 10 == 0) out.digits /= 10, out.exponent++;
    for (uint64_t rest = out.digits; rest >= 10; rest /= 10) out.count++;
    return out;
}

} // namespace

namespace standin {

String real_text(double p_num, bool p_trailing) {
    return real_form(p_num, DOUBLE_DECIMALS, p_trailing);
}

String real_text(float p_num, bool p_trailing) {
    return real_form(p_num, FLOAT_DECIMALS, p_trailing);
}

// For each count of digits, the correctly rounded decimal is the nearest candidate; where it falls on or
// past the narrow side of the interval (next to a power of two), its neighbour on the other side may be
// inside, so both neighbours are tried after it.
ShortestDecimal shortest_decimal(double p_num) {
    const double magnitude = std::fabs(p_num);
    for (int count = 1; count < 17; count++) {
        const ShortestDecimal rounded = rounded_decimal(magnitude, count);
        for (uint64_t digits : {rounded.digits, rounded.digits - 1, rounded.digits + 1}) {
            if (strictly_inside(digits, rounded.exponent, magnitude))
                return without_trailing_zeros(digits, rounded.exponent);
        }
    }
    // Seventeen digits name every double.
    const ShortestDecimal rounded = rounded_decimal(magnitude, 17);
    return without_trailing_zeros(rounded.digits, rounded.exponent);
}

} // namespace standin

String String::num(double p_num, int64_t p_decimals) {
    if (std::isnan(p_num)) return "nan";
    if (std::isinf(p_num)) return std::signbit(p_num) ? "-inf" : "inf";
    if (p_decimals < 0) p_decimals = decimals_for_magnitude(int64_t(DOUBLE_DECIMALS), std::fabs(p_num));
    if (p_decimals > MAX_DECIMALS) p_decimals = MAX_DECIMALS;
    if (p_decimals < 0) p_decimals = FALLBACK_DECIMALS;
    return fixed(p_num, int(p_decimals));
}

String String::num_real(double p_num, bool p_trailing) {
    return standin::real_text(p_num, p_trailing);
}

// The shortest digits, positional for powers of ten from -4 to 14 ("100000000000000", "0.0001") and with
// an exponent of at least two digits otherwise ("1e+15", "1e-05"); whole numbers get no ".0".
String String::num_scientific(double p_num) {
    if (std::isnan(p_num)) return "nan";
    if (std::isinf(p_num)) return std::signbit(p_num) ? "-inf" : "inf";
    std::string out = std::signbit(p_num) ? "-" : "";
    if (p_num == 0) return String((out + "0").c_str());
    const standin::ShortestDecimal shortest = standin::shortest_decimal(p_num);
    const std::string digits = std::to_string(shortest.digits);
    const int before_point = shortest.exponent + shortest.count;
    const int power = before_point - 1;
    if (power < LOWEST_POSITIONAL_POWER || power >= FIRST_EXPONENT_POWER) {
        out += digits[0];
        if (shortest.count > 1) out += "." + digits.substr(1);
        char exponent[16];
        snprintf(exponent, sizeof(exponent), "e%c%02d", power < 0 ? '-' : '+', std::abs(power));
        out += exponent;
    } else if (before_point <= 0) {
        out += "0." + std::string(size_t(-before_point), '0') + digits;
    } else if (before_point >= shortest.count) {
        out += digits + std::string(size_t(before_point - shortest.count), '0');
    } else {
        out += digits.substr(0, size_t(before_point)) + "." + digits.substr(size_t(before_point));
    }
    return String(out.c_str());
}

String rtos(double p_val) {
    return String::num(p_val);
}

String rtoss(double p_val) {
    return String::num_scientific(p_val);
}

} // namespace godot
