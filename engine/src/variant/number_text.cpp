// The engine's texts of numbers: String::num (fixed decimals), the real form of num_real, Variant text and
// the math types, and num_scientific (shortest digits). Every float-to-text form of the stand-in goes
// through these.

#include "variant/number_text.hpp"

#include <godot_cpp/variant/string.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
// shortest_text writes a power of ten below -4 as an exponent; num_scientific does so from 15 on too.
constexpr int LOWEST_POSITIONAL_POWER = -4;
constexpr int SCIENTIFIC_FIRST_EXPONENT_POWER = 15;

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

template <typename T>
String real_form(T p_num, int p_decimals, bool p_trailing) {
    if (!std::isfinite(p_num)) return String::num(double(p_num));
    // The engine tests wholeness by a round trip through int64. Its conversion saturates (as WebAssembly's
    // and arm64's do), so 2^63 reads as whole and prints as INT64_MAX. -0.0 is whole and prints as "0.0".
    const int64_t whole = standin::saturate_int(double(p_num));
    if (T(whole) == p_num) {
        const String digits = String::num_int64(whole);
        return p_trailing ? digits + ".0" : digits;
    }
    return String::num(double(p_num), decimals_for_magnitude(int64_t(p_decimals), std::fabs(p_num)));
}

// num_scientific's digits come from Grisu2 (Loitsch, "Printing floating-point numbers quickly and
// accurately with integers", 2010), which gives the reference engine's digits, ties included: the value and
// the ends of its rounding interval are scaled by a cached power of ten into 64-bit fixed point, the digits
// of the upper end are cut as soon as they lie inside the (slightly narrowed) interval, and the last digit
// is then walked toward the value. The approximation decides the ends and the ties: 1e23 prints as
// 9.999999999999999e+22, 2000000000000000.25 as 2.0000000000000003e+15 but 1423064172267913.75 as
// 1.4230641722679137e+15. Exact shortest digits would say 1e+23, ...02e+15 and ...38e+15.

// digits * 10^exponent, count being the number of digits.
struct ShortestDecimal {
    uint64_t digits;
    int exponent;
    int count;
};

// f * 2^e with a 64-bit significand.
struct DiyFp {
    uint64_t f;
    int e;
};

// The top 64 bits of the 128-bit product, rounded half up.
DiyFp times(const DiyFp &p_a, const DiyFp &p_b) {
    const uint64_t a_lo = p_a.f & 0xFFFFFFFFu, a_hi = p_a.f >> 32;
    const uint64_t b_lo = p_b.f & 0xFFFFFFFFu, b_hi = p_b.f >> 32;
    const uint64_t lo_lo = a_lo * b_lo, lo_hi = a_lo * b_hi, hi_lo = a_hi * b_lo, hi_hi = a_hi * b_hi;
    const uint64_t middle =
        (lo_lo >> 32) + (lo_hi & 0xFFFFFFFFu) + (hi_lo & 0xFFFFFFFFu) + (uint64_t(1) << 31);
    return DiyFp{hi_hi + (lo_hi >> 32) + (hi_lo >> 32) + (middle >> 32), p_a.e + p_b.e + 64};
}

DiyFp normalized(DiyFp p_x) {
    while ((p_x.f >> 63) == 0) p_x.f <<= 1, p_x.e--;
    return p_x;
}

struct CachedPower {
    uint64_t f;
    int e;
    int k; // f * 2^e is 10^k rounded to 64 bits
};

// 10^k for k = -300, -292, ..., 324, each rounded to the nearest 64-bit significand.
constexpr int CACHED_POWERS_FIRST_K = -300;
constexpr int CACHED_POWERS_STEP = 8;
const CachedPower CACHED_POWERS[] = {
    {0xab70fe17c79ac6ca, -1060, -300}, {0xff77b1fcbebcdc4f, -1034, -292}, {0xbe5691ef416bd60c, -1007, -284},
    {0x8dd01fad907ffc3c, -980, -276},  {0xd3515c2831559a83, -954, -268},  {0x9d71ac8fada6c9b5, -927, -260},
    {0xea9c227723ee8bcb, -901, -252},  {0xaecc49914078536d, -874, -244},  {0x823c12795db6ce57, -847, -236},
    {0xc21094364dfb5637, -821, -228},  {0x9096ea6f3848984f, -794, -220},  {0xd77485cb25823ac7, -768, -212},
    {0xa086cfcd97bf97f4, -741, -204},  {0xef340a98172aace5, -715, -196},  {0xb23867fb2a35b28e, -688, -188},
    {0x84c8d4dfd2c63f3b, -661, -180},  {0xc5dd44271ad3cdba, -635, -172},  {0x936b9fcebb25c996, -608, -164},
    {0xdbac6c247d62a584, -582, -156},  {0xa3ab66580d5fdaf6, -555, -148},  {0xf3e2f893dec3f126, -529, -140},
    {0xb5b5ada8aaff80b8, -502, -132},  {0x87625f056c7c4a8b, -475, -124},  {0xc9bcff6034c13053, -449, -116},
    {0x964e858c91ba2655, -422, -108},  {0xdff9772470297ebd, -396, -100},  {0xa6dfbd9fb8e5b88f, -369, -92},
    {0xf8a95fcf88747d94, -343, -84},   {0xb94470938fa89bcf, -316, -76},   {0x8a08f0f8bf0f156b, -289, -68},
    {0xcdb02555653131b6, -263, -60},   {0x993fe2c6d07b7fac, -236, -52},   {0xe45c10c42a2b3b06, -210, -44},
    {0xaa242499697392d3, -183, -36},   {0xfd87b5f28300ca0e, -157, -28},   {0xbce5086492111aeb, -130, -20},
    {0x8cbccc096f5088cc, -103, -12},   {0xd1b71758e219652c, -77, -4},     {0x9c40000000000000, -50, 4},
    {0xe8d4a51000000000, -24, 12},     {0xad78ebc5ac620000, 3, 20},       {0x813f3978f8940984, 30, 28},
    {0xc097ce7bc90715b3, 56, 36},      {0x8f7e32ce7bea5c70, 83, 44},      {0xd5d238a4abe98068, 109, 52},
    {0x9f4f2726179a2245, 136, 60},     {0xed63a231d4c4fb27, 162, 68},     {0xb0de65388cc8ada8, 189, 76},
    {0x83c7088e1aab65db, 216, 84},     {0xc45d1df942711d9a, 242, 92},     {0x924d692ca61be758, 269, 100},
    {0xda01ee641a708dea, 295, 108},    {0xa26da3999aef774a, 322, 116},    {0xf209787bb47d6b85, 348, 124},
    {0xb454e4a179dd1877, 375, 132},    {0x865b86925b9bc5c2, 402, 140},    {0xc83553c5c8965d3d, 428, 148},
    {0x952ab45cfa97a0b3, 455, 156},    {0xde469fbd99a05fe3, 481, 164},    {0xa59bc234db398c25, 508, 172},
    {0xf6c69a72a3989f5c, 534, 180},    {0xb7dcbf5354e9bece, 561, 188},    {0x88fcf317f22241e2, 588, 196},
    {0xcc20ce9bd35c78a5, 614, 204},    {0x98165af37b2153df, 641, 212},    {0xe2a0b5dc971f303a, 667, 220},
    {0xa8d9d1535ce3b396, 694, 228},    {0xfb9b7cd9a4a7443c, 720, 236},    {0xbb764c4ca7a44410, 747, 244},
    {0x8bab8eefb6409c1a, 774, 252},    {0xd01fef10a657842c, 800, 260},    {0x9b10a4e5e9913129, 827, 268},
    {0xe7109bfba19c0c9d, 853, 276},    {0xac2820d9623bf429, 880, 284},    {0x80444b5e7aa7cf85, 907, 292},
    {0xbf21e44003acdd2d, 933, 300},    {0x8e679c2f5e44ff8f, 960, 308},    {0xd433179d9c8cb841, 986, 316},
    {0x9e19db92b4e31ba9, 1013, 324},
};

// The cached power brings the scaled exponent into [ALPHA, -32], so the integral part of the upper end fits
// in 32 bits and ten times its fraction in 64.
constexpr int ALPHA = -60;

// The first cached power at or above 10^k, k = ceil((ALPHA - e - 1) log10 2), the ceiling taken in integers
// (78913 / 2^18 is log10 2).
const CachedPower &cached_power_for(int p_binary_exponent) {
    const int f = ALPHA - p_binary_exponent - 1;
    const int k = (f * 78913) / (1 << 18) + (f > 0 ? 1 : 0);
    const int index = (-CACHED_POWERS_FIRST_K + k + (CACHED_POWERS_STEP - 1)) / CACHED_POWERS_STEP;
    return CACHED_POWERS[index];
}

// Walks the last digit down while the candidate one unit lower is still inside and nearer the value.
void walk_toward_value(uint64_t &r_digits, uint64_t p_dist, uint64_t p_delta, uint64_t p_rest,
                       uint64_t p_unit) {
    while (p_rest < p_dist && p_delta - p_rest >= p_unit &&
           (p_rest + p_unit < p_dist || p_dist - p_rest > p_rest + p_unit - p_dist)) {
        r_digits--;
        p_rest += p_unit;
    }
}

// The digits of p_upper from the top until they lie within p_delta of it; p_value is the scaled value.
ShortestDecimal generate_digits(const DiyFp &p_lower, const DiyFp &p_value, const DiyFp &p_upper,
                                int p_exponent) {
    uint64_t delta = p_upper.f - p_lower.f;
    uint64_t dist = p_upper.f - p_value.f;
    const int shift = -p_upper.e;
    const uint64_t one = uint64_t(1) << shift;
    uint32_t integral = uint32_t(p_upper.f >> shift);
    uint64_t fraction = p_upper.f & (one - 1);

    ShortestDecimal out{0, p_exponent, 0};
    uint32_t power = 1;
    int left = 1;
    while (integral / power >= 10) power *= 10, left++;
    while (left > 0) {
        out.digits = out.digits * 10 + integral / power;
        out.count++;
        integral %= power;
        left--;
        const uint64_t rest = (uint64_t(integral) << shift) + fraction;
        if (rest <= delta) {
            out.exponent += left;
            walk_toward_value(out.digits, dist, delta, rest, uint64_t(power) << shift);
            return out;
        }
        power /= 10;
    }
    while (true) {
        fraction *= 10;
        delta *= 10;
        dist *= 10;
        out.digits = out.digits * 10 + (fraction >> shift);
        out.count++;
        out.exponent--;
        fraction &= one - 1;
        if (fraction <= delta) break;
    }
    walk_toward_value(out.digits, dist, delta, fraction, one);
    return out;
}

// The digits of a finite, non-zero magnitude (the sign of p_num is ignored).
ShortestDecimal shortest_decimal(double p_num) {
    uint64_t bits;
    const double magnitude = std::fabs(p_num);
    std::memcpy(&bits, &magnitude, sizeof(bits));
    const uint64_t stored = bits & ((uint64_t(1) << 52) - 1);
    const int biased = int(bits >> 52);
    const DiyFp value =
        biased == 0 ? DiyFp{stored, 1 - 1075} : DiyFp{stored | (uint64_t(1) << 52), biased - 1075};

    // The interval's ends are the midpoints to the neighbours; below a power of two the lower one is nearer.
    const DiyFp upper = normalized(DiyFp{2 * value.f + 1, value.e - 1});
    const bool lower_is_nearer = stored == 0 && biased > 1;
    const DiyFp lower_raw =
        lower_is_nearer ? DiyFp{4 * value.f - 1, value.e - 2} : DiyFp{2 * value.f - 1, value.e - 1};
    const DiyFp lower{lower_raw.f << (lower_raw.e - upper.e), upper.e};

    const CachedPower &cached = cached_power_for(upper.e);
    const DiyFp power{cached.f, cached.e};
    const DiyFp scaled_value = times(normalized(value), power);
    const DiyFp scaled_lower = times(lower, power), scaled_upper = times(upper, power);
    // One unit in from either end, for the error of the products.
    return generate_digits(DiyFp{scaled_lower.f + 1, scaled_lower.e}, scaled_value,
                           DiyFp{scaled_upper.f - 1, scaled_upper.e}, -cached.k);
}

} // namespace

namespace standin {

String real_text(double p_num, bool p_trailing) {
    return real_form(p_num, DOUBLE_DECIMALS, p_trailing);
}

String real_text(float p_num, bool p_trailing) {
    return real_form(p_num, FLOAT_DECIMALS, p_trailing);
}

std::string shortest_text(double p_finite, int p_first_exponent_power) {
    std::string out = std::signbit(p_finite) ? "-" : "";
    if (p_finite == 0) return out + "0";
    const ShortestDecimal shortest = shortest_decimal(p_finite);
    const std::string digits = std::to_string(shortest.digits);
    const int before_point = shortest.exponent + shortest.count;
    const int power = before_point - 1;
    if (power < LOWEST_POSITIONAL_POWER || power >= p_first_exponent_power) {
        out += digits[0];
        if (shortest.count > 1) out += "." + digits.substr(1);
        char exponent[16];
        snprintf(exponent, sizeof(exponent), "e%c%02d", power < 0 ? '-' : '+', std::abs(power));
        return out + exponent;
    }
    if (before_point <= 0) return out + "0." + std::string(size_t(-before_point), '0') + digits;
    if (before_point >= shortest.count)
        return out + digits + std::string(size_t(before_point - shortest.count), '0');
    return out + digits.substr(0, size_t(before_point)) + "." + digits.substr(size_t(before_point));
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

String String::num_scientific(double p_num) {
    if (std::isnan(p_num)) return "nan";
    if (std::isinf(p_num)) return std::signbit(p_num) ? "-inf" : "inf";
    return String(standin::shortest_text(p_num, SCIENTIFIC_FIRST_EXPONENT_POWER).c_str());
}

String rtos(double p_val) {
    return String::num(p_val);
}

String rtoss(double p_val) {
    return String::num_scientific(p_val);
}

} // namespace godot
