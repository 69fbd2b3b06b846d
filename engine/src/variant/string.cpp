/*
 * Holds text as a sequence of code points and converts at the edges: UTF-8 and UTF-16 input is
 * decoded into _s on the way in, and utf8(), to_utf8_buffer() and to_float() encode it again on
 * the way out. Searches, cuts and replacements therefore count positions in code points, not
 * bytes. Editing methods such as insert() and replace() build a new String, while parse_utf8() and
 * the += operators change the object itself. Number formatting ends in fixed(), the digit loop of
 * num_uint64() or the precision search of num_scientific(), and the free functions at the end
 * forward to these.
 */
#include <godot_cpp/variant/string.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>

namespace godot {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// A negative p_len means the text ends at its first zero byte; with an explicit length, zero bytes
// are kept as code points. A malformed byte gives one replacement character and decoding resumes
// at the very next byte, so E2 82 41 becomes two replacements and then 'A'.
std::u32string decode_utf8(const char *p_utf8, int64_t p_len) {
    std::u32string out;
    if (!p_utf8) return out;
    size_t len = p_len < 0 ? std::char_traits<char>::length(p_utf8) : size_t(p_len);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p_utf8);
    size_t i = 0;
    while (i < len) {
        unsigned char c = s[i];
        if (c == 0 && p_len < 0) break;
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, extra = 3;
        } else {
            out.push_back(REPLACEMENT);
            i++;
            continue;
        }
        bool bad = false;
        for (int k = 1; k <= extra; k++) {
            // The length is tested first, so a sequence cut off by the end of the input counts as
            // bad and nothing behind the buffer is read.
            if (i + size_t(k) >= len || (s[i + k] & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        if (bad) {
            out.push_back(REPLACEMENT);
            i++;
            continue;
        }
        out.push_back(cp);
        i += size_t(extra) + 1;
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
        // Looking one unit ahead stays inside the text, because the terminating zero follows the
        // last unit and is no low surrogate.
        const bool low_next = high && p_utf16[1] >= 0xDC00 && p_utf16[1] < 0xE000;
        if (low_next) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600. The extra increment below skips the low half.
            out.push_back(0x10000 + ((c - 0xD800) << 10) + (char32_t(p_utf16[1]) - 0xDC00));
            p_utf16++;
        } else {
            out.push_back(c >= 0xD800 && c < 0xE000 ? REPLACEMENT : c);
        }
    }
    return out;
}

// The size of the code point picks one to four bytes, with six bits in each byte after the first:
// 0x20AC becomes E2 82 AC. Values from 0x110000 up have no encoding and are written as the three
// bytes of the replacement character.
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

// Only the ASCII digits count, so digits of other scripts are not read as numbers by the parsers
// below.
bool is_digit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool is_space(char32_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The engine's fixed-decimals form with trailing zeros (and a trailing point) removed.
String fixed(double p_num, int p_decimals) {
    // The largest double has 309 digits before the point; with a sign, the point and the 32
    // decimals that num() allows, that makes 343 characters, which fit.
    char buf[512];
    snprintf(buf, sizeof(buf), "%.*f", p_decimals, p_num);
    std::string s(buf);
    // Zeros are removed only behind a point: "2.500" becomes "2.5" and "3.000" becomes "3", but
    // "100" printed without decimals must keep its zeros.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return String(s.c_str());
}

} // namespace

// Latin-1, as the bindings read a char string: each byte is one code point. UTF-8 text goes through utf8().
String::String(const char *p_latin1) {
    if (!p_latin1) return;
    // Going through unsigned char keeps bytes from 0x80 up in the range 128 to 255; where char is
    // signed, a direct cast would turn them into huge code points.
    for (; *p_latin1; p_latin1++) _s.push_back(char32_t(static_cast<unsigned char>(*p_latin1)));
}
String::String(const char16_t *p_utf16) : _s(decode_utf16(p_utf16)) {}
String::String(const char32_t *p_utf32) : _s(p_utf32 ? std::u32string(p_utf32) : std::u32string()) {}
String::String(const wchar_t *p_wide) {
    if (!p_wide) return;
    for (; *p_wide; p_wide++) _s.push_back(char32_t(*p_wide));
}
String::String(const StringName &p_name) {
    // The empty name has no entry, and the text then stays empty.
    if (p_name._entry) _s = p_name._entry->name._s;
}
String::String(const NodePath &p_path) : _s(p_path._path._s) {}

String String::utf8(const char *p_utf8, int64_t p_len) {
    return String(decode_utf8(p_utf8, p_len));
}

String String::chr(int64_t p_char) {
    return String(std::u32string(1, char32_t(p_char)));
}

String String::num(double p_num, int64_t p_decimals) {
    if (std::isnan(p_num)) return "nan";
    if (std::isinf(p_num)) return std::signbit(p_num) ? "-inf" : "inf";
    // A negative count asks for about fifteen significant digits: 14 decimals, less the power of
    // ten for numbers above 10. For 1234.5 the logarithm is 3.09, so 11 decimals remain.
    if (p_decimals < 0) {
        p_decimals = 14;
        const double abs_num = std::fabs(p_num);
        if (abs_num > 10) p_decimals -= int64_t(std::floor(std::log10(abs_num)));
        // From 1e15 up the subtraction falls below zero, and printf takes a negative precision as
        // a missing one, which would print six decimals.
        if (p_decimals < 0) p_decimals = 0;
    }
    if (p_decimals > 32) p_decimals = 32;
    return fixed(p_num, int(p_decimals));
}

String String::num_int64(int64_t p_num, int64_t p_base, bool p_capitalize_hex) {
    bool negative = p_num < 0;
    // Negating in unsigned arithmetic gives the lowest int64 its true magnitude 2^63, where a
    // signed negation would overflow.
    uint64_t n = negative ? uint64_t(0) - uint64_t(p_num) : uint64_t(p_num);
    String s = num_uint64(int64_t(n), p_base, p_capitalize_hex);
    return negative ? String("-") + s : s;
}

// The bits of p_num are read as unsigned, so -1 prints as 18446744073709551615. A base outside 2
// to 36 falls back to 10.
String String::num_uint64(int64_t p_num, int64_t p_base, bool p_capitalize_hex) {
    if (p_base < 2 || p_base > 36) p_base = 10;
    uint64_t value = uint64_t(p_num);
    std::u32string digits;
    // The body runs at least once, so that zero gives "0". Digits come out lowest first and are
    // reversed at the end: 26 in base 16 yields 'a', then '1', and the result is "1a".
    do {
        int d = int(value % uint64_t(p_base));
        digits.push_back(char32_t(d < 10 ? '0' + d : (p_capitalize_hex ? 'A' : 'a') + d - 10));
        value /= uint64_t(p_base);
    } while (value);
    return String(std::u32string(digits.rbegin(), digits.rend()));
}

String String::num_real(double p_num, bool p_trailing) {
    // The tests must run in this order: the cast to int64_t is defined only for a finite number
    // inside the range, and 9.2e18 lies just below 2^63. Everything that fails here, infinities
    // and NaN included, goes to num().
    if (std::isfinite(p_num) && std::fabs(p_num) < 9.2e18 && p_num == double(int64_t(p_num))) {
        // An integer has no negative zero, so its sign has to be written by hand.
        String whole = std::signbit(p_num) && p_num == 0 ? String("-0") : num_int64(int64_t(p_num));
        return p_trailing ? whole + ".0" : whole;
    }
    return num(p_num, -1);
}

String String::num_scientific(double p_num) {
    if (std::isnan(p_num)) return "nan";
    if (std::isinf(p_num)) return std::signbit(p_num) ? "-inf" : "inf";
    char buf[64];
    snprintf(buf, sizeof(buf), "%.17g", p_num);
    // Tries ever more significant digits until the text reads back as the same double; 17 are
    // enough for every finite one. 0.1 stops at the first step, while 0.1 + 0.2 needs all 17 and
    // gives "0.30000000000000004".
    for (int precision = 1; precision <= 17; precision++) {
        snprintf(buf, sizeof(buf), "%.*g", precision, p_num);
        if (std::strtod(buf, nullptr) == p_num) break;
    }
    return String(buf);
}

CharString String::utf8() const {
    return CharString(encode_utf8(_s));
}

// Code points outside ASCII become '?', so the result has exactly one byte for each code point.
CharString String::ascii() const {
    std::string out;
    for (char32_t c : _s) out.push_back(c < 0x80 ? char(c) : '?');
    return CharString(out);
}

// The old text is replaced. Malformed bytes show up as replacement characters in the text, not as
// an error code.
Error String::parse_utf8(const char *p_utf8, int64_t p_len) {
    _s = decode_utf8(p_utf8, p_len);
    return OK;
}

// The engine answers null for an index past the terminating zero, after its report; an empty text has no
// storage, so its pointer is null even at index 0, where the index passed the check and nothing is reported.
void String::_bad_index(int64_t p_index) const {
    // The index length() names the terminating zero and is within bounds, which is why the bound
    // handed on is length() + 1.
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
    // The size test has to come first: the start offset is unsigned, and a suffix longer than the
    // text would wrap it around and make compare() throw.
    return _s.size() >= p_text._s.size() &&
           _s.compare(_s.size() - p_text._s.size(), p_text._s.size(), p_text._s) == 0;
}

bool String::contains(const String &p_text) const {
    return _s.find(p_text._s) != std::u32string::npos;
}

// A start equal to length() is allowed, and an empty p_what is found right at p_from. A start
// outside the text gives -1.
int64_t String::find(const String &p_what, int64_t p_from) const {
    if (p_from < 0 || p_from > length()) return -1;
    size_t at = _s.find(p_what._s, size_t(p_from));
    return at == std::u32string::npos ? -1 : int64_t(at);
}

// p_from is the highest index at which a match may begin; any negative value searches from the
// end.
int64_t String::rfind(const String &p_what, int64_t p_from) const {
    size_t from = p_from < 0 ? std::u32string::npos : size_t(p_from);
    size_t at = _s.rfind(p_what._s, from);
    return at == std::u32string::npos ? -1 : int64_t(at);
}

int64_t String::_find_char(char32_t p_char, int64_t p_from) const {
    if (p_from < 0 || p_from > length()) return -1;
    size_t at = _s.find(p_char, size_t(p_from));
    return at == std::u32string::npos ? -1 : int64_t(at);
}

int64_t String::count(const String &p_what, int64_t p_from, int64_t p_to) const {
    // An empty pattern would match without moving the position, and the loop below would not end.
    if (p_what.is_empty()) return 0;
    int64_t to = p_to <= 0 ? length() : std::min<int64_t>(p_to, length());
    String part = substr(p_from, to - p_from);
    int64_t n = 0;
    size_t at = 0;
    while ((at = part._s.find(p_what._s, at)) != std::u32string::npos) {
        n++;
        // Stepping over the whole match makes the count one of separate matches: "aa" occurs twice
        // in "aaaa", not three times.
        at += p_what._s.size();
    }
    return n;
}

// A negative p_len takes the rest of the text, and one that reaches too far is cut at the end. The
// start is checked beforehand because the standard substr() throws for one past the end.
String String::substr(int64_t p_from, int64_t p_len) const {
    if (p_from < 0 || p_from >= length() || p_len == 0) return String();
    size_t len = p_len < 0 ? std::u32string::npos : size_t(p_len);
    return String(_s.substr(size_t(p_from), len));
}

String String::left(int64_t p_length) const {
    // A negative length leaves out that many characters at the end: "hello".left(-2) keeps 5 - 2 =
    // 3 and gives "hel". Dropping more than there are gives an empty text.
    if (p_length < 0) p_length = std::max<int64_t>(0, length() + p_length);
    return String(_s.substr(0, size_t(std::min(p_length, length()))));
}

String String::right(int64_t p_length) const {
    // Mirrors left(): "hello".right(-2) leaves out the first two characters and gives "llo".
    if (p_length < 0) p_length = std::max<int64_t>(0, length() + p_length);
    p_length = std::min(p_length, length());
    return String(_s.substr(size_t(length() - p_length)));
}

String String::insert(int64_t p_position, const String &p_what) const {
    // A position equal to length() appends; one outside the text leaves it unchanged.
    if (p_position < 0 || p_position > length()) return *this;
    std::u32string s = _s;
    s.insert(size_t(p_position), p_what._s);
    return String(s);
}

String String::replace(const String &p_what, const String &p_forwhat) const {
    // An empty pattern would be found at each position without moving on, so the loop would not
    // end.
    if (p_what.is_empty()) return *this;
    std::u32string out;
    size_t at = 0;
    while (true) {
        size_t next = _s.find(p_what._s, at);
        if (next == std::u32string::npos) break;
        out.append(_s, at, next - at);
        out += p_forwhat._s;
        // The search goes on behind the match in the source text and does not look at what was
        // inserted, so replacing "a" with "aa" comes to an end.
        at = next + p_what._s.size();
    }
    out.append(_s, at, std::u32string::npos);
    return String(out);
}

String String::repeat(int64_t p_count) const {
    std::u32string out;
    for (int64_t i = 0; i < p_count; i++) out += _s;
    return String(out);
}

// Everything up to code 32 is cut, control characters as well as blanks, but a no-break space
// (160) stays. Each loop stops where the other boundary stands, so a text of blanks alone ends up
// empty.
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

// Takes off one occurrence at most: "aab" without the prefix "a" is "ab".
String String::trim_prefix(const String &p_prefix) const {
    return begins_with(p_prefix) && !p_prefix.is_empty() ? substr(p_prefix.length()) : *this;
}

String String::trim_suffix(const String &p_suffix) const {
    return ends_with(p_suffix) && !p_suffix.is_empty() ? left(length() - p_suffix.length()) : *this;
}

// The mapping follows the current C locale and turns one code point into one, so the length stays
// the same.
String String::to_lower() const {
    std::u32string s = _s;
    for (char32_t &c : s) c = char32_t(std::towlower(wint_t(c)));
    return String(s);
}

String String::to_upper() const {
    std::u32string s = _s;
    for (char32_t &c : s) c = char32_t(std::towupper(wint_t(c)));
    return String(s);
}

// The whole of p_character is added each time, so a longer one can overshoot: "7" padded to 4 with
// "ab" becomes "abab7". An empty one is refused because the loop would make no progress.
String String::lpad(int64_t p_min_length, const String &p_character) const {
    String s = *this;
    while (s.length() < p_min_length && !p_character.is_empty()) s = p_character + s;
    return s;
}

String String::rpad(int64_t p_min_length, const String &p_character) const {
    String s = *this;
    while (s.length() < p_min_length && !p_character.is_empty()) s += p_character;
    return s;
}

// Only the digits between the sign and the point count toward p_digits: "-7.5" padded to 3 becomes
// "-007.5". A number already wide enough is not cut.
String String::pad_zeros(int64_t p_digits) const {
    std::u32string s = _s;
    size_t begin = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    size_t end = s.find('.', begin);
    if (end == std::u32string::npos) end = s.size();
    int64_t have = int64_t(end - begin);
    if (have < p_digits) s.insert(begin, size_t(p_digits - have), U'0');
    return String(s);
}

PackedStringArray String::split(const String &p_delimiter, bool p_allow_empty, int64_t p_maxsplit) const {
    PackedStringArray out;
    // Without a delimiter the text falls apart into its single characters.
    if (p_delimiter.is_empty()) {
        for (char32_t c : _s) out.push_back(chr(c));
        return out;
    }
    size_t at = 0;
    while (true) {
        // Once p_maxsplit parts are stored, the rest is added uncut: "a,b,c" with a limit of 1
        // gives "a" and "b,c". Empty parts that were left out do not count toward the limit.
        if (p_maxsplit > 0 && out.size() >= p_maxsplit) {
            String rest(_s.substr(at));
            if (p_allow_empty || !rest.is_empty()) out.push_back(rest);
            break;
        }
        size_t next = _s.find(p_delimiter._s, at);
        // When the text ends with the delimiter, the position equals the size here and the last
        // part is empty; the standard substr() still accepts that position.
        String part(_s.substr(at, next == std::u32string::npos ? std::u32string::npos : next - at));
        if (p_allow_empty || !part.is_empty()) out.push_back(part);
        if (next == std::u32string::npos) break;
        at = next + p_delimiter._s.size();
    }
    return out;
}

// Splits the whole text on each call, so a loop over many slices is cheaper with split(). An index
// out of range gives an empty text.
String String::get_slice(const String &p_delimiter, int64_t p_slice) const {
    PackedStringArray parts = split(p_delimiter);
    return p_slice >= 0 && p_slice < parts.size() ? parts[p_slice] : String();
}

int64_t String::get_slice_count(const String &p_delimiter) const {
    if (is_empty()) return 0;
    return split(p_delimiter).size();
}

// This text is the separator: ", " joining "a" and "b" gives "a, b".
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

// Reads the digits before the first point and skips other characters, so "a1b2.9" gives 12. A
// value out of range is reported and answered with the nearest limit.
int64_t String::to_int() const {
    if (is_empty()) return 0;
    int64_t to = _find_char('.');
    if (to < 0) to = length();
    uint64_t magnitude = 0;
    bool negative = false;
    for (int64_t i = 0; i < to; i++) {
        char32_t c = _s[size_t(i)];
        if (is_digit(c)) {
            uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
            uint64_t digit = uint64_t(c - '0');
            // Tests for overflow before multiplying. With 922337203685477580 read so far, a 7
            // still fits a positive number and an 8 does not; a negative one has a limit one
            // higher and takes the 8.
            if (magnitude > (limit - digit) / 10) {
                ERR_PRINT("Cannot represent " + *this + " as a 64-bit signed integer, since the value is " +
                          (negative ? "too small." : "too big."));
                return negative ? INT64_MIN : INT64_MAX;
            }
            magnitude = magnitude * 10 + digit;
        } else if (magnitude == 0 && c == '-') {
            // A minus counts until the first digit other than zero, and each one flips the sign:
            // "--5" is 5, while "5-3" reads as 53.
            negative = !negative;
        }
    }
    // The magnitude 2^63 has no positive int64, so the lowest value is returned directly and not
    // by negation.
    if (negative) return magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude);
    return int64_t(magnitude);
}

double String::to_float() const {
    std::string s = encode_utf8(_s);
    size_t begin = 0;
    while (begin < s.size() && is_space(char32_t(s[begin]))) begin++;
    const char *start = s.c_str() + begin;
    // strtod's words and hexadecimal are not numbers to the engine: "inf", "nan" and "0x10" read as 0.
    const char *digits = start + (*start == '+' || *start == '-' ? 1 : 0);
    if (!is_digit(char32_t(*digits)) && *digits != '.') return 0;
    if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) return 0;
    // Parsing begins at the sign, not at the digits, and stops at the first character that does
    // not belong to the number: "-1.5abc" gives -1.5.
    return std::strtod(start, nullptr);
}

bool String::is_valid_int() const {
    if (is_empty()) return false;
    size_t from = (_s[0] == '-' || _s[0] == '+') ? 1 : 0;
    // A sign on its own is no number.
    if (from == _s.size()) return false;
    for (size_t i = from; i < _s.size(); i++) {
        if (!is_digit(_s[i])) return false;
    }
    return true;
}

bool String::is_valid_float() const {
    size_t i = 0, n = _s.size();
    if (n == 0) return false;
    if (_s[i] == '+' || _s[i] == '-') i++;
    // One flag serves both sides of the point, so "5." and ".5" pass but "." does not.
    bool digits = false;
    while (i < n && is_digit(_s[i])) i++, digits = true;
    if (i < n && _s[i] == '.') {
        i++;
        while (i < n && is_digit(_s[i])) i++, digits = true;
    }
    if (!digits) return false;
    if (i < n && (_s[i] == 'e' || _s[i] == 'E')) {
        i++;
        if (i < n && (_s[i] == '+' || _s[i] == '-')) i++;
        bool exp_digits = false;
        while (i < n && is_digit(_s[i])) i++, exp_digits = true;
        // An exponent needs digits of its own, so "1e" and "1e+" fail.
        if (!exp_digits) return false;
    }
    // Anything left over, even a trailing blank, makes the text invalid.
    return i == n;
}

// Accepts an optional sign and an optional prefix: "-0x1F" gives -31. Unlike to_int(), a single
// foreign character makes the whole result 0.
int64_t String::hex_to_int() const {
    std::u32string s = _s;
    bool negative = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) i += 2;
    uint64_t v = 0;
    for (; i < s.size(); i++) {
        char32_t c = s[i];
        int d = is_digit(c)              ? int(c - '0')
                : (c >= 'a' && c <= 'f') ? int(c - 'a' + 10)
                : (c >= 'A' && c <= 'F') ? int(c - 'A' + 10)
                                         : -1;
        if (d < 0) return 0;
        v = (v << 4) | uint64_t(d);
    }
    return negative ? -int64_t(v) : int64_t(v);
}

// With p_with_prefix the "0x" is required; without it the 'x' fails as a foreign character.
bool String::is_valid_hex_number(bool p_with_prefix) const {
    size_t i = 0;
    if (i < _s.size() && (_s[i] == '-' || _s[i] == '+')) i++;
    if (p_with_prefix) {
        if (i + 1 >= _s.size() || _s[i] != '0' || (_s[i + 1] != 'x' && _s[i + 1] != 'X')) return false;
        i += 2;
    }
    // A sign or a prefix with no digits behind it is not a number.
    if (i >= _s.size()) return false;
    for (; i < _s.size(); i++) {
        char32_t c = _s[i];
        if (!(is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

// Compares by code point, so "Z" comes before "a", and a text comes before any longer one that
// begins with it.
int64_t String::casecmp_to(const String &p_to) const {
    return _s < p_to._s ? -1 : (_s > p_to._s ? 1 : 0);
}

int64_t String::nocasecmp_to(const String &p_to) const {
    return to_lower().casecmp_to(p_to.to_lower());
}

// Each step is h * 33 + c modulo 2^32: "a" gives 5381 * 33 + 97 = 177670. The 32-bit type makes
// the sum wrap and keeps the result from being negative.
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
    _s.push_back(p_char);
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
    return String(_s + p_char);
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
    // The cast only carries the bits over; num_uint64() reads them as unsigned again.
    return String::num_uint64(int64_t(p_val));
}
String rtos(double p_val) {
    return String::num(p_val);
}
String rtoss(double p_val) {
    return String::num_scientific(p_val);
}

} // namespace godot
