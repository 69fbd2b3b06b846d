#include <godot_cpp/variant/string.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace godot {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

std::string hex_of(uint32_t p_value) {
    char buf[16];
    snprintf(buf, sizeof(buf), "%x", p_value);
    return buf;
}

void unicode_error(const std::string &p_problem, bool p_replaced = true) {
    const std::string text = (p_replaced ? "Unicode parsing error, some characters were replaced with "
                                           "\xef\xbf\xbd (U+FFFD): "
                                         : "Unicode parsing error: ") +
                             p_problem;
    ERR_PRINT(String::utf8(text.c_str()));
}

// A code point as the engine keeps it: a NUL, a surrogate or a value past U+10FFFF becomes U+FFFD, reported.
char32_t checked_code_point(char32_t p_c) {
    if (p_c == 0) {
        unicode_error("Unexpected NUL character");
    } else if ((p_c & 0xFFFFF800) == 0xD800) {
        unicode_error("Unpaired surrogate (" + hex_of(p_c) + ")");
    } else if (p_c > 0x10FFFF) {
        unicode_error("Invalid unicode codepoint (" + hex_of(p_c) + ")");
    } else {
        return p_c;
    }
    return REPLACEMENT;
}

// The length of the UTF-8 sequence a byte starts and the range its second byte must be in, which keeps out
// overlong forms (C0, C1, E0 below A0, F0 below 90), surrogates (ED from A0) and values past U+10FFFF (F4
// from 90, F5-F7). Zero for a byte that starts nothing.
int sequence_length(unsigned char p_lead, unsigned char &r_low, unsigned char &r_high) {
    r_low = 0x80;
    r_high = 0xBF;
    if (p_lead >= 0xC0 && p_lead < 0xE0) {
        if (p_lead < 0xC2) r_low = 0xFF, r_high = 0;
        return 2;
    }
    if (p_lead >= 0xE0 && p_lead < 0xF0) {
        if (p_lead == 0xE0) r_low = 0xA0;
        if (p_lead == 0xED) r_high = 0x9F;
        return 3;
    }
    if (p_lead >= 0xF0 && p_lead < 0xF8) {
        if (p_lead == 0xF0) r_low = 0x90;
        if (p_lead == 0xF4) r_high = 0x8F;
        if (p_lead > 0xF4) r_low = 0xFF, r_high = 0;
        return 4;
    }
    return 0;
}

// The engine's reading of UTF-8. A byte order mark at the start is skipped and a NUL ends the text. What is
// not UTF-8 becomes U+FFFD: a byte that starts no sequence, or a lead byte whose second byte is out of its
// range, is replaced alone and reading goes on at the next byte; a sequence cut by a byte that does not
// continue it is replaced as a whole and reading goes on at that byte; a sequence cut by the end replaces its
// lead byte only, so that the bytes after it are read again (and replaced as stray continuation bytes).
std::u32string decode_utf8(const char *p_utf8, int64_t p_len) {
    std::u32string out;
    if (!p_utf8) return out;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p_utf8);
    size_t len = 0;
    while ((p_len < 0 || len < size_t(p_len)) && s[len] != 0) len++;
    size_t i = len >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF ? 3 : 0;
    while (i < len) {
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            out.push_back(lead);
            i++;
            continue;
        }
        unsigned char low, high;
        const int length = sequence_length(lead, low, high);
        if (length == 0) {
            unicode_error("Invalid UTF-8 leading byte (" + hex_of(lead) + ")");
            out.push_back(REPLACEMENT);
            i++;
            continue;
        }
        char32_t cp = lead & (0x7F >> length);
        int k = 1;
        for (; k < length && i + k < len; k++) {
            const unsigned char c = s[i + k];
            const bool continues = k == 1 ? c >= low && c <= high : (c & 0xC0) == 0x80;
            if (!continues) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (k == length) {
            out.push_back(cp);
            i += size_t(length);
        } else if (i + k == len) {
            unicode_error("Missing UTF-8 continuation byte after " + hex_of(lead));
            out.push_back(REPLACEMENT);
            i++;
        } else {
            unicode_error("Byte " + hex_of(s[i + k]) + " is not a correct continuation byte after " +
                              hex_of(lead),
                          false);
            out.push_back(REPLACEMENT);
            i += size_t(k);
        }
    }
    return out;
}

// Pairs of surrogates join into one code point; a lone surrogate becomes the replacement character.
std::u32string decode_utf16(const char16_t *p_utf16) {
    std::u32string out;
    if (!p_utf16) return out;
    for (; *p_utf16; p_utf16++) {
        const char32_t c = *p_utf16;
        const bool high = c >= 0xD800 && c < 0xDC00;
        const bool low_next = high && p_utf16[1] >= 0xDC00 && p_utf16[1] < 0xE000;
        if (low_next) {
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (char32_t(p_utf16[1]) - 0xDC00));
            p_utf16++;
        } else {
            out.push_back(c >= 0xD800 && c < 0xE000 ? REPLACEMENT : c);
        }
    }
    return out;
}

std::string encode_utf8(const std::u32string &p_s) {
    std::string out;
    out.reserve(p_s.size());
    for (char32_t c : p_s) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x110000) {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out += "\xEF\xBF\xBD";
        }
    }
    return out;
}

bool is_digit(char32_t c) {
    return c >= '0' && c <= '9';
}

// A base the number forms write in; any other is reported, and the text is empty.
bool is_base(int64_t p_base) {
    ERR_FAIL_COND_V_MSG(p_base < 2, false,
                        "Cannot convert to base " + itos(p_base) + ", since the value is less than 2.");
    ERR_FAIL_COND_V_MSG(p_base > 36, false,
                        "Cannot convert to base " + itos(p_base) + ", since the value is greater than 36.");
    return true;
}

} // namespace

// Latin-1, as the bindings read a char string: each byte is one code point. UTF-8 text goes through utf8().
String::String(const char *p_latin1) {
    if (!p_latin1) return;
    for (; *p_latin1; p_latin1++) _s.push_back(char32_t(static_cast<unsigned char>(*p_latin1)));
}
String::String(const char16_t *p_utf16) : _s(decode_utf16(p_utf16)) {}
String::String(const char32_t *p_utf32) {
    if (!p_utf32) return;
    for (; *p_utf32; p_utf32++) _s.push_back(checked_code_point(*p_utf32));
}
String::String(const wchar_t *p_wide) {
    if (!p_wide) return;
    for (; *p_wide; p_wide++) _s.push_back(char32_t(*p_wide));
}
String::String(const StringName &p_name) {
    if (p_name._entry) _s = p_name._entry->name._s;
}
String::String(const NodePath &p_path) : _s(p_path._path._s) {}

String String::utf8(const char *p_utf8, int64_t p_len) {
    return String(decode_utf8(p_utf8, p_len));
}

String String::chr(int64_t p_char) {
    return String(std::u32string(1, checked_code_point(char32_t(p_char))));
}

String String::num_int64(int64_t p_num, int64_t p_base, bool p_capitalize_hex) {
    if (!is_base(p_base)) return String();
    bool negative = p_num < 0;
    uint64_t n = negative ? uint64_t(0) - uint64_t(p_num) : uint64_t(p_num);
    String s = num_uint64(int64_t(n), p_base, p_capitalize_hex);
    return negative ? String("-") + s : s;
}

String String::num_uint64(int64_t p_num, int64_t p_base, bool p_capitalize_hex) {
    if (!is_base(p_base)) return String();
    uint64_t value = uint64_t(p_num);
    std::u32string digits;
    do {
        int d = int(value % uint64_t(p_base));
        digits.push_back(char32_t(d < 10 ? '0' + d : (p_capitalize_hex ? 'A' : 'a') + d - 10));
        value /= uint64_t(p_base);
    } while (value);
    return String(std::u32string(digits.rbegin(), digits.rend()));
}

CharString String::utf8() const {
    return CharString(encode_utf8(_s));
}

// What ASCII lacks becomes a space, reported.
CharString String::ascii() const {
    std::string out;
    for (char32_t c : _s) {
        if (c >= 0x80)
            unicode_error("Invalid unicode codepoint (" + hex_of(c) + "), cannot represent as ASCII/Latin-1",
                          false);
        out.push_back(c < 0x80 ? char(c) : ' ');
    }
    return CharString(out);
}

Error String::parse_utf8(const char *p_utf8, int64_t p_len) {
    _s = decode_utf8(p_utf8, p_len);
    return OK;
}

// The engine answers null for an index past the terminating zero, after its report; an empty text has no
// storage, so its pointer is null even at index 0, where the index passed the check and nothing is reported.
void String::_bad_index(int64_t p_index) const {
    if (p_index < 0 || p_index > length())
        _standin_crash_bad_index("operator[]", p_index, length() + 1, "length() + 1");
    _standin_crash("operator[]");
}

int64_t String::unicode_at(int64_t p_index) const {
    ERR_FAIL_INDEX_V(p_index, length(), 0);
    return _s[size_t(p_index)];
}

bool String::begins_with(const String &p_text) const {
    return _s.size() >= p_text._s.size() && _s.compare(0, p_text._s.size(), p_text._s) == 0;
}

bool String::ends_with(const String &p_text) const {
    return _s.size() >= p_text._s.size() &&
           _s.compare(_s.size() - p_text._s.size(), p_text._s.size(), p_text._s) == 0;
}

bool String::contains(const String &p_text) const {
    return find(p_text) != -1;
}

namespace {

// A negative start counts back from the last place the text sought could start, which -1 names.
int64_t search_start(const String &p_text, const String &p_what, int64_t p_from) {
    return p_from < 0 ? p_text.length() - p_what.length() + 1 + p_from : p_from;
}

} // namespace

// Nothing, not even the empty text, is found outside the text.
int64_t String::find(const String &p_what, int64_t p_from) const {
    const int64_t from = search_start(*this, p_what, p_from);
    if (p_what.is_empty() || from < 0 || from > length()) return -1;
    size_t at = _s.find(p_what._s, size_t(from));
    return at == std::u32string::npos ? -1 : int64_t(at);
}

int64_t String::rfind(const String &p_what, int64_t p_from) const {
    const int64_t from = search_start(*this, p_what, p_from);
    if (p_what.is_empty() || from < 0 || from > length() - p_what.length()) return -1;
    size_t at = _s.rfind(p_what._s, size_t(from));
    return at == std::u32string::npos ? -1 : int64_t(at);
}

int64_t String::_find_char(char32_t p_char, int64_t p_from) const {
    if (p_from < 0 || p_from > length()) return -1;
    size_t at = _s.find(p_char, size_t(p_from));
    return at == std::u32string::npos ? -1 : int64_t(at);
}

// Counts in [p_from, p_to), p_to 0 meaning the end; a negative bound counts nothing.
int64_t String::count(const String &p_what, int64_t p_from, int64_t p_to) const {
    if (p_what.is_empty() || p_from < 0 || p_to < 0) return 0;
    if (p_to == 0) p_to = length();
    if (p_from >= p_to) return 0;
    const String part = substr(p_from, p_to - p_from);
    int64_t n = 0;
    size_t at = 0;
    while ((at = part._s.find(p_what._s, at)) != std::u32string::npos) {
        n++;
        at += p_what._s.size();
    }
    return n;
}

// A length of -1 takes the rest; any other negative length takes nothing.
String String::substr(int64_t p_from, int64_t p_len) const {
    if (p_len == -1) p_len = length() - p_from;
    if (p_from < 0 || p_from >= length() || p_len <= 0) return String();
    return String(_s.substr(size_t(p_from), size_t(p_len)));
}

String String::left(int64_t p_length) const {
    if (p_length < 0) p_length = std::max<int64_t>(0, length() + p_length);
    return String(_s.substr(0, size_t(std::min(p_length, length()))));
}

String String::right(int64_t p_length) const {
    if (p_length < 0) p_length = std::max<int64_t>(0, length() + p_length);
    p_length = std::min(p_length, length());
    return String(_s.substr(size_t(length() - p_length)));
}

// Past the end, the text is appended.
String String::insert(int64_t p_position, const String &p_what) const {
    if (p_position < 0) return *this;
    std::u32string s = _s;
    s.insert(size_t(std::min(p_position, length())), p_what._s);
    return String(s);
}

String String::replace(const String &p_what, const String &p_forwhat) const {
    if (p_what.is_empty()) return *this;
    std::u32string out;
    size_t at = 0;
    while (true) {
        size_t next = _s.find(p_what._s, at);
        if (next == std::u32string::npos) break;
        out.append(_s, at, next - at);
        out += p_forwhat._s;
        at = next + p_what._s.size();
    }
    out.append(_s, at, std::u32string::npos);
    return String(out);
}

String String::repeat(int64_t p_count) const {
    ERR_FAIL_COND_V_MSG(p_count < 0, String(), "Parameter count should be a positive number.");
    std::u32string out;
    for (int64_t i = 0; i < p_count; i++) out += _s;
    return String(out);
}

String String::strip_edges(bool p_left, bool p_right) const {
    size_t begin = 0, end = _s.size();
    if (p_left) {
        while (begin < end && _s[begin] <= 32) begin++;
    }
    if (p_right) {
        while (end > begin && _s[end - 1] <= 32) end--;
    }
    return String(_s.substr(begin, end - begin));
}

String String::trim_prefix(const String &p_prefix) const {
    return begins_with(p_prefix) && !p_prefix.is_empty() ? substr(p_prefix.length()) : *this;
}

String String::trim_suffix(const String &p_suffix) const {
    return ends_with(p_suffix) && !p_suffix.is_empty() ? left(length() - p_suffix.length()) : *this;
}

// One copy of p_character (however long) for each character short of p_min_length.
String String::lpad(int64_t p_min_length, const String &p_character) const {
    return p_character.repeat(std::max<int64_t>(0, p_min_length - length())) + *this;
}

String String::rpad(int64_t p_min_length, const String &p_character) const {
    return *this + p_character.repeat(std::max<int64_t>(0, p_min_length - length()));
}

// Zeros go before the first digit, up to p_digits digits before the point; a text starting with its point
// is left alone, and one without digits before the point gets its zeros at the point (or the end).
String String::pad_zeros(int64_t p_digits) const {
    size_t end = _s.find('.');
    if (end == std::u32string::npos) end = _s.size();
    if (end == 0) return *this;
    size_t begin = 0;
    while (begin < end && !is_digit(_s[begin])) begin++;
    const int64_t missing = p_digits - int64_t(end - begin);
    if (missing <= 0) return *this;
    std::u32string s = _s;
    s.insert(begin, size_t(missing), U'0');
    return String(s);
}

// An empty delimiter splits between characters. With p_maxsplit > 0, once that many parts are kept the
// rest of the text from the next kept part on is the last part; parts left out as empty do not count.
PackedStringArray String::split(const String &p_delimiter, bool p_allow_empty, int64_t p_maxsplit) const {
    PackedStringArray out;
    if (is_empty()) {
        if (p_allow_empty) out.push_back(String());
        return out;
    }
    int64_t from = 0;
    while (true) {
        int64_t end = p_delimiter.is_empty() ? from + 1 : find(p_delimiter, from);
        if (end < 0) end = length();
        if (p_allow_empty || end > from) {
            if (p_maxsplit > 0 && out.size() == p_maxsplit) {
                out.push_back(substr(from));
                break;
            }
            out.push_back(substr(from, end - from));
        }
        if (end == length()) break;
        from = end + p_delimiter.length();
    }
    return out;
}

// A text without the delimiter is its own every slice.
String String::get_slice(const String &p_delimiter, int64_t p_slice) const {
    if (is_empty() || p_delimiter.is_empty() || p_slice < 0) return String();
    if (find(p_delimiter) < 0) return *this;
    int64_t from = 0;
    for (int64_t i = 0;; i++) {
        int64_t end = find(p_delimiter, from);
        if (end < 0) end = length();
        if (i == p_slice) return substr(from, end - from);
        if (end == length()) return String();
        from = end + p_delimiter.length();
    }
}

int64_t String::get_slice_count(const String &p_delimiter) const {
    if (is_empty() || p_delimiter.is_empty()) return 0;
    int64_t slices = 1;
    for (int64_t at = find(p_delimiter); at >= 0; at = find(p_delimiter, at + p_delimiter.length())) slices++;
    return slices;
}

String String::join(const PackedStringArray &p_parts) const {
    std::u32string out;
    for (int64_t i = 0; i < p_parts.size(); i++) {
        if (i > 0) out += _s;
        out += p_parts[i]._s;
    }
    return String(out);
}

PackedByteArray String::to_utf8_buffer() const {
    std::string bytes = encode_utf8(_s);
    PackedByteArray out;
    out.resize(int64_t(bytes.size()));
    for (size_t i = 0; i < bytes.size(); i++) out.set(int64_t(i), uint8_t(bytes[i]));
    return out;
}

// The digits before the first point, other characters skipped; a '-' before the first non-zero digit flips
// the sign. The engine checks the range only before taking a digit, so a value just past it (a 19-digit
// 9223372036854775808 or 9) wraps around instead of being reported.
int64_t String::to_int() const {
    if (is_empty()) return 0;
    int64_t to = _find_char('.');
    if (to < 0) to = length();
    uint64_t integer = 0;
    bool negative = false;
    for (int64_t i = 0; i < to; i++) {
        const char32_t c = _s[size_t(i)];
        if (is_digit(c)) {
            ERR_FAIL_COND_V_MSG(integer > uint64_t(INT64_MAX / 10), negative ? INT64_MIN : INT64_MAX,
                                "Cannot represent " + *this +
                                    " as a 64-bit signed integer, since the value is " +
                                    (negative ? "too small." : "too large."));
            integer = integer * 10 + uint64_t(c - '0');
        } else if (integer == 0 && c == '-') {
            negative = !negative;
        }
    }
    return int64_t(negative ? uint64_t(0) - integer : integer);
}

namespace {

// 10^(2^k), the factors the engine's reader builds a power of ten from.
const double POWERS_OF_TEN[] = {1e1, 1e2, 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256};
constexpr int MAX_DECIMAL_EXPONENT = 511;
constexpr int MAX_MANTISSA_DIGITS = 18;

} // namespace

// The engine's own reader of decimals, which is not always the nearest double: after spaces, tabs and
// newlines and a sign, it keeps the first 18 digits (leading zeros among them) as two integers, and scales
// them by one power of ten, the product of the factors above for the exponent held to 511. Small results
// therefore underflow early (1e-320 and even the smallest normal double read as 0) and no word reads as
// infinity or NaN. An 'e' or 'E' without digits after it (and its sign) is left unread.
double String::to_float() const {
    const size_t n = _s.size();
    size_t i = 0;
    while (i < n && (_s[i] == ' ' || _s[i] == '\t' || _s[i] == '\n')) i++;
    const bool negative = i < n && _s[i] == '-';
    if (i < n && (_s[i] == '-' || _s[i] == '+')) i++;
    std::u32string digits;
    int64_t point = -1;
    for (; i < n; i++) {
        if (is_digit(_s[i])) {
            digits.push_back(_s[i]);
        } else if (_s[i] == '.' && point < 0) {
            point = int64_t(digits.size());
        } else {
            break;
        }
    }
    if (point < 0) point = int64_t(digits.size());
    double fraction = 0.0;
    if (!digits.empty()) {
        const size_t used = std::min<size_t>(digits.size(), MAX_MANTISSA_DIGITS);
        int32_t exponent = int32_t(point - int64_t(used));
        const size_t high_digits = used > 9 ? used - 9 : 0;
        int32_t high = 0, low = 0;
        for (size_t k = 0; k < used; k++) {
            int32_t &part = k < high_digits ? high : low;
            part = part * 10 + int32_t(digits[k] - '0');
        }
        fraction = 1.0e9 * double(high);
        fraction += double(low);
        if (i < n && (_s[i] == 'e' || _s[i] == 'E')) {
            size_t at = i + 1;
            const bool exponent_negative = at < n && _s[at] == '-';
            if (at < n && (_s[at] == '-' || _s[at] == '+')) at++;
            const size_t first_digit = at;
            // Wraps as the engine's int does on an absurd exponent.
            uint32_t written = 0;
            for (; at < n && is_digit(_s[at]); at++) written = written * 10 + uint32_t(_s[at] - '0');
            if (at > first_digit)
                exponent = int32_t(uint32_t(exponent) + (exponent_negative ? 0u - written : written));
        }
        const bool divide = exponent < 0;
        uint32_t magnitude = divide ? 0u - uint32_t(exponent) : uint32_t(exponent);
        if (magnitude > uint32_t(MAX_DECIMAL_EXPONENT)) magnitude = MAX_DECIMAL_EXPONENT;
        double scale = 1.0;
        for (int k = 0; magnitude != 0; magnitude >>= 1, k++) {
            if (magnitude & 1) scale *= POWERS_OF_TEN[k];
        }
        fraction = divide ? fraction / scale : fraction * scale;
    }
    return negative ? -fraction : fraction;
}

bool String::is_valid_int() const {
    if (is_empty()) return false;
    size_t from = (_s[0] == '-' || _s[0] == '+') ? 1 : 0;
    if (from == _s.size()) return false;
    for (size_t i = from; i < _s.size(); i++) {
        if (!is_digit(_s[i])) return false;
    }
    return true;
}

// Digits with at most one point before an optional exponent, whose digits may be missing ("1e" and "1e+"
// are floats to the engine); there must be a digit before the exponent.
bool String::is_valid_float() const {
    if (is_empty()) return false;
    bool digits = false, point = false, exponent = false, exponent_sign = false, exponent_digits = false;
    for (size_t i = (_s[0] == '+' || _s[0] == '-') ? 1 : 0; i < _s.size(); i++) {
        const char32_t c = _s[i];
        if (is_digit(c)) {
            (exponent ? exponent_digits : digits) = true;
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
        } else if (c == '.' && !point && !exponent) {
            point = true;
        } else if ((c == '+' || c == '-') && exponent && !exponent_digits && !exponent_sign) {
            exponent_sign = true;
        } else {
            return false;
        }
    }
    return digits;
}

namespace {

int hex_value(char32_t p_c) {
    if (is_digit(p_c)) return int(p_c - '0');
    if (p_c >= 'a' && p_c <= 'f') return int(p_c - 'a' + 10);
    if (p_c >= 'A' && p_c <= 'F') return int(p_c - 'A' + 10);
    return -1;
}

} // namespace

// Only '-' is a sign, and "0x" or "0X" after it is skipped when the text is longer than two characters. A
// character that is no digit gives 0, a value past the 64-bit range the nearest end, both reported; the range
// is checked before each digit, letting the lowest value through.
int64_t String::hex_to_int() const {
    const int64_t n = length();
    if (n == 0) return 0;
    const bool negative = _s[0] == '-';
    size_t i = negative ? 1 : 0;
    if (n > 2 && i + 1 < _s.size() && _s[i] == '0' && (_s[i + 1] == 'x' || _s[i + 1] == 'X')) i += 2;
    const uint64_t lowest_top = (uint64_t(INT64_MAX) >> 4) + 1;
    uint64_t hex = 0;
    for (; i < _s.size(); i++) {
        const int digit = hex_value(_s[i]);
        ERR_FAIL_COND_V_MSG(digit < 0, 0,
                            "Invalid hexadecimal notation character \"" + chr(_s[i]) + "\" (U+" +
                                num_int64(_s[i], 16, true).lpad(4, "0") + ") in string \"" + *this + "\".");
        const bool over = int64_t(hex) > INT64_MAX / 16 && (!negative || hex != lowest_top);
        const bool past_lowest = negative && hex == lowest_top && digit > 0;
        ERR_FAIL_COND_V_MSG(over || past_lowest, negative ? INT64_MIN : INT64_MAX,
                            "Cannot represent " + *this + " as a 64-bit signed integer, since the value is " +
                                (negative ? "too small." : "too large."));
        hex = hex * 16 + uint64_t(digit);
    }
    return int64_t(negative ? uint64_t(0) - hex : hex);
}

// A sign may lead; the prefix, where asked for, is "0x" in lower case.
bool String::is_valid_hex_number(bool p_with_prefix) const {
    size_t i = 0;
    if (i < _s.size() && (_s[i] == '-' || _s[i] == '+')) i++;
    if (p_with_prefix) {
        if (i + 1 >= _s.size() || _s[i] != '0' || _s[i + 1] != 'x') return false;
        i += 2;
    }
    if (i >= _s.size()) return false;
    for (; i < _s.size(); i++) {
        if (hex_value(_s[i]) < 0) return false;
    }
    return true;
}

int64_t String::casecmp_to(const String &p_to) const {
    return _s < p_to._s ? -1 : (_s > p_to._s ? 1 : 0);
}

int64_t String::hash() const {
    uint32_t h = 5381;
    for (char32_t c : _s) h = ((h << 5) + h) + uint32_t(c);
    return int64_t(h);
}

String &String::operator+=(const String &p_str) {
    _s += p_str._s;
    return *this;
}
String &String::operator+=(const char *p_str) {
    return *this += String(p_str);
}
String &String::operator+=(char32_t p_char) {
    _s.push_back(checked_code_point(p_char));
    return *this;
}
String String::operator+(const String &p_str) const {
    return String(_s + p_str._s);
}
String String::operator+(const StringName &p_name) const {
    return *this + String(p_name);
}
String String::operator+(const char *p_str) {
    return *this + String(p_str);
}
String String::operator+(const wchar_t *p_str) {
    return *this + String(p_str);
}
String String::operator+(const char16_t *p_str) {
    return *this + String(p_str);
}
String String::operator+(const char32_t *p_str) {
    return *this + String(p_str);
}
String String::operator+(char32_t p_char) {
    return String(_s + checked_code_point(p_char));
}
bool String::operator==(const char *p_str) const {
    return *this == String(p_str);
}

bool String::operator==(const StringName &p_name) const {
    return *this == String(p_name);
}

String operator+(const char *p_chr, const String &p_str) {
    return String(p_chr) + p_str;
}
String operator+(char32_t p_chr, const String &p_str) {
    return String::chr(p_chr) + p_str;
}
bool operator==(const char *p_chr, const String &p_str) {
    return p_str == p_chr;
}
bool operator!=(const char *p_chr, const String &p_str) {
    return !(p_str == p_chr);
}

String itos(int64_t p_val) {
    return String::num_int64(p_val);
}
String uitos(uint64_t p_val) {
    return String::num_uint64(int64_t(p_val));
}

} // namespace godot
