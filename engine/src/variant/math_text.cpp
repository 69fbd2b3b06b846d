// The engine's text forms of the math types. Real components print in the engine's single-precision real
// form (whole numbers with ".0", others with 6 decimals less their power of ten above 10); colour channels
// print as String::num(v, 4).

#include "variant/number_text.hpp"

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

#include <string>

namespace godot {

namespace {

String real(real_t p_value) {
    return standin::real_text(p_value, true);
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

// A digit of a colour code as the bindings read it: the character is cut to 8 bits (a char) first, so
// U+0133 reads as '3' and U+00E1 as nothing; anything but 0-9, a-f and A-F is -1.
int hex_digit(char32_t p_c) {
    const char c = char(p_c);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_code_length(int64_t p_length) {
    return p_length == 3 || p_length == 4 || p_length == 6 || p_length == 8;
}

// Channel p_k (0-255) of a code without "#": two digits as hi * 16 + lo, or in the 3- and 4-digit forms
// one digit doubled (d * 17). Negative when a digit is bad, but not always: hi * 16 - 1 is a channel.
int code_channel(const String &p_code, int p_k) {
    if (p_code.length() < 5) return hex_digit(p_code[p_k]) * 17;
    return hex_digit(p_code[2 * p_k]) * 16 + hex_digit(p_code[2 * p_k + 1]);
}

String strip_hash(const String &p_code) {
    return p_code.length() > 0 && p_code[0] == '#' ? p_code.substr(1) : p_code;
}

} // namespace

// The bindings' parser, which refuses a code only for its length or for a negative channel.
Color Color::html(const String &p_rgba) {
    if (p_rgba.is_empty()) return Color();
    const String code = strip_hash(p_rgba);
    const int64_t n = code.length();
    ERR_FAIL_COND_V_MSG(!is_code_length(n), Color(), "Invalid color code: " + p_rgba + ".");
    float ch[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int k = 0; k < (n == 4 || n == 8 ? 4 : 3); k++) {
        const int value = code_channel(code, k);
        ERR_FAIL_COND_V_MSG(value < 0, Color(), "Invalid color code: " + p_rgba + ".");
        ch[k] = float(value) / 255.0f;
    }
    return Color(ch[0], ch[1], ch[2], ch[3]);
}

// Strict: every character must be a digit as it stands; unlike the parser, the engine's check does not cut
// it to 8 bits, so U+0133 is no digit here.
bool Color::html_is_valid(const String &p_color) {
    const String code = strip_hash(p_color);
    if (!is_code_length(code.length())) return false;
    for (int64_t i = 0; i < code.length(); i++) {
        if (code[i] >= 0x80 || hex_digit(code[i]) < 0) return false;
    }
    return true;
}

String Color::to_html(bool p_alpha) const {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const float channels[4] = {r, g, b, a};
    for (int c = 0; c < (p_alpha ? 4 : 3); c++) {
        // The engine rounds, then clamps to 0..255; its float-to-int conversion takes a NaN to 0.
        const float scaled = Math::round(channels[c] * 255.0f);
        const int v = scaled != scaled ? 0 : int(Math::clamp(scaled, 0.0f, 255.0f));
        out.push_back(digits[v >> 4]);
        out.push_back(digits[v & 15]);
    }
    return String(out.c_str());
}

} // namespace godot
