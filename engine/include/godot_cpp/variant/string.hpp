#pragma once

// The engine's text type: a sequence of UTF-32 code points with value semantics. Every const char * form
// (constructor, comparison, concatenation) reads the bytes as Latin-1, as the bindings do; UTF-8 text comes
// in through utf8() and parse_utf8().

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/variant/char_string.hpp>

#include <cstdint>
#include <string>

namespace godot {

class Variant;
class StringName;
class NodePath;
class PackedStringArray;
class PackedByteArray;

class String {
    std::u32string _s;

    explicit String(std::u32string p_data) : _s(std::move(p_data)) {}
    [[noreturn]] void _bad_index(int64_t p_index) const;
    int64_t _find_char(char32_t p_char, int64_t p_from = 0) const;

public:
    String() = default;
    String(const char *p_latin1);
    String(const wchar_t *p_wide);
    String(const char16_t *p_utf16);
    String(const char32_t *p_utf32);
    String(const StringName &p_name);
    String(const NodePath &p_path);

    static String utf8(const char *p_utf8, int64_t p_len = -1);
    static String chr(int64_t p_char);
    // Fixed decimals, trimmed to one digit after the point; -1 is 14 less one per power of ten above 10.
    static String num(double p_num, int64_t p_decimals = -1);
    static String num_int64(int64_t p_num, int64_t p_base = 10, bool p_capitalize_hex = false);
    // An int64_t read as unsigned, as in the bindings.
    static String num_uint64(int64_t p_num, int64_t p_base = 10, bool p_capitalize_hex = false);
    // A whole number as its integer (p_trailing adds ".0"), any other as num with 14 decimals less one per
    // power of ten above 10: the text of a float Variant.
    static String num_real(double p_num, bool p_trailing = true);
    // Shortest digits that read back as the same value, with an exponent below 1e-4 and from 1e15.
    static String num_scientific(double p_num);

    CharString utf8() const;
    CharString ascii() const;
    Error parse_utf8(const char *p_utf8, int64_t p_len = -1);

    int64_t length() const { return int64_t(_s.size()); }
    bool is_empty() const { return _s.empty(); }
    const char32_t *ptr() const { return _s.c_str(); }
    char32_t *ptrw() { return &_s[0]; }
    // The engine lets the index reach the terminating zero; past it, or on an empty text, the bindings
    // dereference null.
    const char32_t &operator[](int64_t p_index) const {
        if (p_index < 0 || p_index > length() || _s.empty()) _bad_index(p_index);
        return _s[size_t(p_index)];
    }
    char32_t &operator[](int64_t p_index) {
        if (p_index < 0 || p_index > length() || _s.empty()) _bad_index(p_index);
        return _s[size_t(p_index)];
    }
    int64_t unicode_at(int64_t p_index) const;

    bool begins_with(const String &p_text) const;
    bool ends_with(const String &p_text) const;
    bool contains(const String &p_text) const;
    int64_t find(const String &p_what, int64_t p_from = 0) const;
    int64_t rfind(const String &p_what, int64_t p_from = -1) const;
    int64_t count(const String &p_what, int64_t p_from = 0, int64_t p_to = 0) const;
    String substr(int64_t p_from, int64_t p_len = -1) const;
    String left(int64_t p_length) const;
    String right(int64_t p_length) const;
    String insert(int64_t p_position, const String &p_what) const;
    String replace(const String &p_what, const String &p_forwhat) const;
    String repeat(int64_t p_count) const;
    String strip_edges(bool p_left = true, bool p_right = true) const;
    String trim_prefix(const String &p_prefix) const;
    String trim_suffix(const String &p_suffix) const;
    String lpad(int64_t p_min_length, const String &p_character = " ") const;
    String rpad(int64_t p_min_length, const String &p_character = " ") const;
    String pad_zeros(int64_t p_digits) const;
    PackedStringArray split(const String &p_delimiter = "", bool p_allow_empty = true,
                            int64_t p_maxsplit = 0) const;
    String get_slice(const String &p_delimiter, int64_t p_slice) const;
    int64_t get_slice_count(const String &p_delimiter) const;
    String join(const PackedStringArray &p_parts) const;
    PackedByteArray to_utf8_buffer() const;

    // The engine's parsers: to_int keeps the digits before the first '.', ignoring other characters, and
    // answers the nearest end (with an engine error) well past the 64-bit range; to_float is the engine's
    // own reader, not always the nearest double.
    int64_t to_int() const;
    double to_float() const;
    bool is_valid_int() const;
    bool is_valid_float() const;
    int64_t hex_to_int() const;
    bool is_valid_hex_number(bool p_with_prefix = false) const;

    int64_t casecmp_to(const String &p_to) const;
    int64_t hash() const;

    String &operator+=(const String &p_str);
    String &operator+=(const char *p_str);
    String &operator+=(char32_t p_char);
    String operator+(const String &p_str) const;
    String operator+(const StringName &p_name) const;
    // Non-const, as in the bindings: on a const String, `text + "..."` is ambiguous between the String and
    // StringName forms above, so such code builds the String it appends.
    String operator+(const char *p_str);
    String operator+(const wchar_t *p_str);
    String operator+(const char16_t *p_str);
    String operator+(const char32_t *p_str);
    String operator+(char32_t p_char);

    bool operator==(const String &p_str) const { return _s == p_str._s; }
    bool operator!=(const String &p_str) const { return _s != p_str._s; }
    bool operator==(const char *p_str) const;
    bool operator!=(const char *p_str) const { return !(*this == p_str); }
    // The text of both, as the engine compares them.
    bool operator==(const StringName &p_name) const;
    bool operator!=(const StringName &p_name) const { return !(*this == p_name); }
    _STANDIN_VARIANT_COMPARE
    bool operator<(const String &p_str) const { return _s < p_str._s; }
    bool operator<=(const String &p_str) const { return _s <= p_str._s; }
    bool operator>(const String &p_str) const { return _s > p_str._s; }
    bool operator>=(const String &p_str) const { return _s >= p_str._s; }

    const std::u32string &_standin_data() const { return _s; }
};

String operator+(const char *p_chr, const String &p_str);
String operator+(char32_t p_chr, const String &p_str);
bool operator==(const char *p_chr, const String &p_str);
bool operator!=(const char *p_chr, const String &p_str);

String itos(int64_t p_val);
String uitos(uint64_t p_val);
String rtos(double p_val);
String rtoss(double p_val);

} // namespace godot
