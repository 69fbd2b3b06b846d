/*
 * Stores an RGBA colour and provides blending, arithmetic, comparison and conversion to and from
 * packed integers, HSV and text. The operations work directly on the float components and leave
 * the range alone, so results may go outside 0..1 until clamp() is called. Adjustments such as
 * lightened() return a changed copy, while the compound operators modify the colour in place.
 * Whether alpha takes part differs from one operation to the next.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

#include <cstdint>

namespace godot {

class String;

// Four float components, 0..1 for ordinary colours; values above 1 are allowed (overbright).
struct Color {
    // The named fields and the array share storage, so components[0] is r and components[3] is a;
    // operator[] relies on this order.
    union {
        struct {
            float r;
            float g;
            float b;
            float a;
        };
        float components[4];
    };

    // Not constexpr, as in the bindings.
    Color() : r(0), g(0), b(0), a(1) {}
    Color(float p_r, float p_g, float p_b, float p_a = 1.0f) : r(p_r), g(p_g), b(p_b), a(p_a) {}
    // Takes the red, green and blue of p_c but replaces its alpha.
    Color(const Color &p_c, float p_a) : r(p_c.r), g(p_c.g), b(p_c.b), a(p_a) {}

    // p_idx must be 0..3; it is not checked.
    float &operator[](int p_idx) { return components[p_idx]; }
    const float &operator[](int p_idx) const { return components[p_idx]; }

    // The weights add up to 1, so white gives 1. Alpha plays no part.
    float get_luminance() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
    Color lerp(const Color &p_to, float p_weight) const {
        Color res = *this;
        res.r = Math::lerp(res.r, p_to.r, p_weight);
        res.g = Math::lerp(res.g, p_to.g, p_weight);
        res.b = Math::lerp(res.b, p_to.b, p_weight);
        res.a = Math::lerp(res.a, p_to.a, p_weight);
        return res;
    }
    // Moves each colour channel the fraction p_amount of its way to 1 and keeps alpha: 0.2
    // lightened by 0.5 becomes 0.6.
    Color lightened(float p_amount) const {
        Color res = *this;
        res.r = res.r + (1.0f - res.r) * p_amount;
        res.g = res.g + (1.0f - res.g) * p_amount;
        res.b = res.b + (1.0f - res.b) * p_amount;
        return res;
    }
    // Scales the colour channels towards 0 and keeps alpha: 0.8 darkened by 0.25 becomes 0.6.
    Color darkened(float p_amount) const {
        Color res = *this;
        res.r = res.r * (1.0f - p_amount);
        res.g = res.g * (1.0f - p_amount);
        res.b = res.b * (1.0f - p_amount);
        return res;
    }
    Color inverted() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, a); }
    Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const {
        return Color(Math::clamp(r, p_min.r, p_max.r), Math::clamp(g, p_min.g, p_max.g),
                     Math::clamp(b, p_min.b, p_max.b), Math::clamp(a, p_min.a, p_max.a));
    }
    // Packs red into the top byte and alpha into the lowest: (1, 0.2, 0, 1) gives 0xFF3300FF.
    // Components are expected in 0..1, since the mask keeps just the low eight bits: 2.0 scales to
    // 510 and is stored as 254.
    uint32_t to_rgba32() const {
        uint32_t c = uint32_t(Math::round(r * 255.0f)) & 0xFF;
        c <<= 8;
        c |= uint32_t(Math::round(g * 255.0f)) & 0xFF;
        c <<= 8;
        c |= uint32_t(Math::round(b * 255.0f)) & 0xFF;
        c <<= 8;
        c |= uint32_t(Math::round(a * 255.0f)) & 0xFF;
        return c;
    }
    // Reads to_rgba32()'s layout from the low byte up, hence alpha first: 0xFF3300FF gives green
    // 0x33 / 255 = 0.2.
    static Color hex(uint32_t p_hex) {
        float a = (p_hex & 0xFF) / 255.0f;
        p_hex >>= 8;
        float b = (p_hex & 0xFF) / 255.0f;
        p_hex >>= 8;
        float g = (p_hex & 0xFF) / 255.0f;
        p_hex >>= 8;
        float r = (p_hex & 0xFF) / 255.0f;
        return Color(r, g, b, a);
    }
    static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f) {
        Color c;
        c.a = p_alpha;
        // Without saturation the hue has no effect, so the result is a grey of brightness p_v.
        if (p_s == 0.0f) {
            c.r = c.g = c.b = p_v;
            return c;
        }
        float h = p_h * 6.0f;
        // Hue is a fraction of a full turn, split into six sectors. The remainder makes 1.0 wrap
        // to 0, so both give red.
        h = Math::fmod(h, 6.0f);
        // The engine's float-to-int conversion takes a NaN to 0: a hue that is not finite picks sector 0.
        int i = h == h ? int(Math::floor(h)) : 0;
        float f = h - float(i);
        // p is the lowest channel value, q falls from p_v to p across the sector and t rises from
        // p to p_v. For hue 0.5 with full saturation and value, h is 3, f is 0, p is 0 and q is 1,
        // so case 3 gives cyan (0, 1, 1).
        float p = p_v * (1.0f - p_s);
        float q = p_v * (1.0f - p_s * f);
        float t = p_v * (1.0f - p_s * (1.0f - f));
        switch (i) {
        case 0:
            c.r = p_v, c.g = t, c.b = p;
            break;
        case 1:
            c.r = q, c.g = p_v, c.b = p;
            break;
        case 2:
            c.r = p, c.g = p_v, c.b = t;
            break;
        case 3:
            c.r = p, c.g = q, c.b = p_v;
            break;
        case 4:
            c.r = t, c.g = p, c.b = p_v;
            break;
        // Takes sector 5, where blue fades and the hue returns to red.
        default:
            c.r = p_v, c.g = p, c.b = q;
            break;
        }
        return c;
    }
    // "#" optional, then RGB, RGBA, RRGGBB or RRGGBBAA; anything else reports an engine error and gives
    // opaque black.
    static Color html(const String &p_rgba);
    static bool html_is_valid(const String &p_color);
    String to_html(bool p_alpha = true) const;

    // Compares with a tolerance, for computed colours; operator== needs exactly equal components.
    bool is_equal_approx(const Color &p_c) const {
        return Math::is_equal_approx(r, p_c.r) && Math::is_equal_approx(g, p_c.g) &&
               Math::is_equal_approx(b, p_c.b) && Math::is_equal_approx(a, p_c.a);
    }

    // Alpha is added too: two opaque colours sum to alpha 2.
    Color operator+(const Color &p_c) const { return Color(r + p_c.r, g + p_c.g, b + p_c.b, a + p_c.a); }
    void operator+=(const Color &p_c) { r += p_c.r, g += p_c.g, b += p_c.b, a += p_c.a; }
    Color operator-(const Color &p_c) const { return Color(r - p_c.r, g - p_c.g, b - p_c.b, a - p_c.a); }
    Color operator*(const Color &p_c) const { return Color(r * p_c.r, g * p_c.g, b * p_c.b, a * p_c.a); }
    Color operator*(float p_s) const { return Color(r * p_s, g * p_s, b * p_s, a * p_s); }
    void operator*=(const Color &p_c) { r *= p_c.r, g *= p_c.g, b *= p_c.b, a *= p_c.a; }
    void operator*=(float p_s) { r *= p_s, g *= p_s, b *= p_s, a *= p_s; }
    Color operator/(float p_s) const { return Color(r / p_s, g / p_s, b / p_s, a / p_s); }
    // Inverts alpha as well, unlike inverted(), so an opaque colour becomes fully transparent.
    Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }
    bool operator==(const Color &p_c) const { return r == p_c.r && g == p_c.g && b == p_c.b && a == p_c.a; }
    bool operator!=(const Color &p_c) const { return !(*this == p_c); }
    // Orders by r, then g, b and a, the first difference deciding. This serves sorting and ordered
    // containers, not brightness.
    bool operator<(const Color &p_c) const {
        if (r != p_c.r) return r < p_c.r;
        if (g != p_c.g) return g < p_c.g;
        if (b != p_c.b) return b < p_c.b;
        return a < p_c.a;
    }

    operator String() const;
};

inline Color operator*(float p_s, const Color &p_c) {
    return p_c * p_s;
}

} // namespace godot
