// The engine 4.7 text forms of the math types. Real components print with the engine's single-precision
// form (whole numbers keep a trailing ".0", others at most 6 significant decimals of the 32-bit value);
// colour channels print as String::num(v, 4), without the trailing ".0".

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cmath>
#include <string>

namespace godot {

namespace {

// The single-precision form: at most 6 significant decimals, counted on the 32-bit value.
String real(real_t p_value) {
    if (std::isfinite(p_value) && std::fabs(p_value) < 9.2e18f && p_value == float(int64_t(p_value))) {
        String whole =
            std::signbit(p_value) && p_value == 0 ? String("-0") : String::num_int64(int64_t(p_value));
        return whole + ".0";
    }
    if (!std::isfinite(p_value)) return String::num(p_value, -1);
    int decimals = 6;
    const float abs_value = std::fabs(p_value);
    if (abs_value > 10) decimals -= int(std::floor(std::log10(abs_value)));
    if (decimals < 0) decimals = 0;
    return String::num(double(p_value), decimals);
}

} // namespace

Vector2::operator String() const {
    return "(" + real(x) + ", " + real(y) + ")";
}

Vector2i::operator String() const {
    return "(" + itos(x) + ", " + itos(y) + ")";
}

Rect2::operator String() const {
    return "[P: " + String(position) + ", S: " + String(size) + "]";
}

Rect2i::operator String() const {
    return "[P: " + String(position) + ", S: " + String(size) + "]";
}

Vector3::operator String() const {
    return "(" + real(x) + ", " + real(y) + ", " + real(z) + ")";
}

AABB::operator String() const {
    return "[P: " + String(position) + ", S: " + String(size) + "]";
}

Transform2D::operator String() const {
    return "[X: " + String(columns[0]) + ", Y: " + String(columns[1]) + ", O: " + String(columns[2]) + "]";
}

Color::operator String() const {
    return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " +
           String::num(a, 4) + ")";
}

} // namespace godot

namespace godot {

namespace {

int hex_digit(char32_t p_c) {
    if (p_c >= '0' && p_c <= '9') return int(p_c - '0');
    if (p_c >= 'a' && p_c <= 'f') return int(p_c - 'a' + 10);
    if (p_c >= 'A' && p_c <= 'F') return int(p_c - 'A' + 10);
    return -1;
}

// Channels of an html colour code (without "#"), or false when it is not one.
bool parse_html(const String &p_code, float r_channels[4]) {
    const int64_t n = p_code.length();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    const bool shorthand = n < 5;
    const int channels = (n == 4 || n == 8) ? 4 : 3;
    r_channels[3] = 1.0f;
    for (int c = 0; c < channels; c++) {
        if (shorthand) {
            int d = hex_digit(p_code[c]);
            if (d < 0) return false;
            r_channels[c] = float(d) / 15.0f;
        } else {
            int hi = hex_digit(p_code[2 * c]), lo = hex_digit(p_code[2 * c + 1]);
            if (hi < 0 || lo < 0) return false;
            r_channels[c] = float(hi * 16 + lo) / 255.0f;
        }
    }
    return true;
}

String strip_hash(const String &p_code) {
    return p_code.length() > 0 && p_code[0] == '#' ? p_code.substr(1) : p_code;
}

} // namespace

Color Color::html(const String &p_rgba) {
    if (p_rgba.is_empty()) return Color();
    float ch[4];
    ERR_FAIL_COND_V_MSG(!parse_html(strip_hash(p_rgba), ch), Color(), "Invalid color code: " + p_rgba + ".");
    return Color(ch[0], ch[1], ch[2], ch[3]);
}

bool Color::html_is_valid(const String &p_color) {
    float ch[4];
    return parse_html(strip_hash(p_color), ch);
}

String Color::to_html(bool p_alpha) const {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const float channels[4] = {r, g, b, a};
    for (int c = 0; c < (p_alpha ? 4 : 3); c++) {
        int v = int(Math::round(Math::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 15]);
    }
    return String(out.c_str());
}

} // namespace godot
