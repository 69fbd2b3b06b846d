// How text gets into a String: every const char * form reads Latin-1, as the bindings' do; UTF-8 comes in
// only through String::utf8 and parse_utf8, read as the engine reads it. And what String's searches,
// cuts, splits and number readers answer at their edges, as the engine answers.

#include "kit/errors.hpp"

#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

// "caf" and the two UTF-8 bytes of U+00E9.
const char *const CAFE_UTF8 = "caf\xc3\xa9";

String cafe_latin1() {
    return String(U"caf\u00c3\u00a9");
}

TEST(StringText, CharStringsAreLatin1) {
    EXPECT_EQ(String(CAFE_UTF8), cafe_latin1()) << "one code point per byte";
    EXPECT_EQ(String(CAFE_UTF8).length(), 5);
    EXPECT_EQ(String("\xff")[0], U'\u00ff');
    EXPECT_TRUE(String(U"\u00e9") == "\xe9");
    EXPECT_TRUE("\xe9" == String(U"\u00e9"));
    EXPECT_TRUE(String(U"\u00e9") != "\xc3\xa9");
    EXPECT_EQ(String("x") + "\xe9", String(U"x\u00e9"));
    EXPECT_EQ("\xe9" + String("x"), String(U"\u00e9x"));
    String appended("x");
    appended += "\xe9";
    EXPECT_EQ(appended, String(U"x\u00e9"));
    EXPECT_EQ(StringName(CAFE_UTF8), StringName(cafe_latin1()));
    EXPECT_EQ(String(Variant(CAFE_UTF8)), cafe_latin1());
}

TEST(StringText, Utf8IsReadOnlyWhereAsked) {
    EXPECT_EQ(String::utf8(CAFE_UTF8), String(U"caf\u00e9"));
    EXPECT_EQ(String::utf8(CAFE_UTF8, 3), String("caf"));
    String parsed;
    EXPECT_EQ(parsed.parse_utf8(CAFE_UTF8), OK);
    EXPECT_EQ(parsed, String(U"caf\u00e9"));
    // Out again as UTF-8: a Latin-1 read of UTF-8 bytes does not round-trip.
    EXPECT_EQ(std::string(String(U"caf\u00e9").utf8().get_data()), CAFE_UTF8);
    EXPECT_EQ(std::string(String(CAFE_UTF8).utf8().get_data()), "caf\xc3\x83\xc2\xa9");
}

// The engine's searches: a negative start counts back from the last place the text sought could start (-1
// names it), rfind refuses a start past that place, and the empty text is never found.
TEST(StringSearch, StartsAndTheEmptyTextAsTheEngine) {
    struct Case {
        const char *text, *what;
        int64_t from, find, rfind;
    };
    const Case cases[] = {
        {"abcabc", "bc", 0, 1, -1},   {"abcabc", "bc", 3, 4, 1},  {"abcabc", "bc", 5, -1, -1},
        {"abcabc", "bc", -1, 4, 4},   {"abcabc", "bc", -2, 4, 1}, {"abcabc", "bc", -4, 1, 1},
        {"abcabc", "bc", -7, -1, -1}, {"aaa", "aa", -2, 0, 0},    {"aaa", "a", 3, -1, -1},
        {"abcabc", "", 0, -1, -1},    {"", "", 0, -1, -1},        {"abc", "abcd", -1, -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.what + " from " + std::to_string(c.from));
        EXPECT_EQ(String(c.text).find(c.what, c.from), c.find);
        EXPECT_EQ(String(c.text).rfind(c.what, c.from), c.rfind);
    }
    EXPECT_FALSE(String("abc").contains(""));
    EXPECT_TRUE(String("abc").begins_with(""));
    EXPECT_EQ(String("abcabc").count("a", 0, -1), 0) << "a negative end counts nothing";
    EXPECT_EQ(String("abcabc").count("a", 1, 0), 1) << "0 ends at the end";
}

TEST(StringCut, LengthsAndPositionsAsTheEngine) {
    kit::clear_engine_errors();
    EXPECT_EQ(String("abc").substr(1, -1), String("bc"));
    EXPECT_EQ(String("abc").substr(0, -5), String()) << "only -1 means the rest";
    EXPECT_EQ(String("a").insert(5, "-"), String("a-")) << "past the end appends";
    EXPECT_EQ(String("a").insert(-1, "-"), String("a"));
    EXPECT_EQ(String("").lpad(3, "xy"), String("xyxyxy")) << "one pad text per missing character";
    EXPECT_EQ(String("a").rpad(3, "xy"), String("axyxy"));
    EXPECT_EQ(String("a").lpad(3, ""), String("a"));
    EXPECT_EQ(String("ab").repeat(-2), String());
    ASSERT_EQ(kit::engine_errors().size(), 1u);
    EXPECT_EQ(kit::engine_errors()[0], "Parameter count should be a positive number.");
    kit::clear_engine_errors();
    struct Case {
        const char *text;
        int64_t digits;
        const char *padded;
    };
    const Case zeros[] = {{"-7", 3, "-007"},   {"3.25", 3, "003.25"}, {"x12", 3, "x012"}, {" 5", 2, " 05"},
                          {"abc", 2, "abc00"}, {".5", 3, ".5"},       {"", 3, ""},        {"12", 1, "12"}};
    for (const Case &c : zeros) EXPECT_EQ(String(c.text).pad_zeros(c.digits), String(c.padded)) << c.text;
}

std::vector<std::string> parts(const PackedStringArray &p_parts) {
    std::vector<std::string> out;
    for (int64_t i = 0; i < p_parts.size(); i++) out.push_back(p_parts[i].utf8().get_data());
    return out;
}

// Parts left out as empty do not count toward the limit; once it is reached the rest of the text, from the
// next kept part on, is the last part.
TEST(StringSplit, LimitsAndEmptyPartsAsTheEngine) {
    using Parts = std::vector<std::string>;
    struct Case {
        const char *text, *delimiter;
        bool allow_empty;
        int64_t maxsplit;
        Parts expected;
    };
    const Case cases[] = {
        {"a,b,,c", ",", true, 0, {"a", "b", "", "c"}},
        {"a,b,,c", ",", false, 2, {"a", "b", "c"}},
        {"a,,,b,,", ",", false, 1, {"a", "b,,"}},
        {"a,,,b,,", ",", false, 2, {"a", "b"}},
        {"a,", ",", true, 0, {"a", ""}},
        {"abc", "", true, 1, {"a", "bc"}},
        {"", "", true, 0, {""}},
        {"", ",", false, 0, {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(parts(String(c.text).split(c.delimiter, c.allow_empty, c.maxsplit)), c.expected)
            << c.text << " by '" << c.delimiter << "' " << c.allow_empty << " " << c.maxsplit;
    }
    EXPECT_EQ(String("abc").get_slice(",", 3), String("abc")) << "without the delimiter, every slice is all";
    EXPECT_EQ(String("a,b").get_slice(",", 2), String());
    EXPECT_EQ(String("a,b").get_slice(",", -1), String());
    EXPECT_EQ(String("abc").get_slice("", 0), String());
    EXPECT_EQ(String("abc").get_slice_count(""), 0);
    EXPECT_EQ(String("a,,b").get_slice_count(","), 3);
}

// The engine checks the 64-bit range before each digit only, so just past it the value wraps unreported.
TEST(StringNumbers, IntegersAsTheEngineReadsThem) {
    kit::clear_engine_errors();
    struct Case {
        const char *text;
        int64_t value;
        bool reported;
    };
    const Case cases[] = {
        {"9223372036854775807", INT64_MAX, false},  {"9223372036854775808", INT64_MIN, false},
        {"-9223372036854775809", INT64_MAX, false}, {"99999999999999999999", INT64_MAX, true},
        {"-99999999999999999999", INT64_MIN, true}, {"--5", 5, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(String(c.text).to_int(), c.value) << c.text;
        EXPECT_EQ(kit::engine_errors().size(), c.reported ? 1u : 0u) << c.text;
        kit::clear_engine_errors();
    }
    const Case hex[] = {
        {"0x1F", 31, false},
        {"0X1f", 31, false},
        {"-ff", -255, false},
        {"+42", 0, true},
        {"7fffffffffffffff", INT64_MAX, false},
        {"8000000000000000", INT64_MAX, true},
        {"-8000000000000000", INT64_MIN, false},
        {"-8000000000000001", INT64_MIN, true},
        {"12345678901234567890.5", INT64_MAX, true},
    };
    for (const Case &c : hex) {
        EXPECT_EQ(String(c.text).hex_to_int(), c.value) << c.text;
        EXPECT_EQ(kit::engine_errors().size(), c.reported ? 1u : 0u) << c.text;
        kit::clear_engine_errors();
    }
    EXPECT_TRUE(String("+0x1").is_valid_hex_number(true));
    EXPECT_FALSE(String("0X1f").is_valid_hex_number(true)) << "the prefix is lower case";
}

// The engine's own decimal reader: 18 digits at most, scaled by one power of ten built from 10^(2^k), so it
// underflows early and reads no word as infinity or NaN.
TEST(StringNumbers, DecimalsAsTheEngineReadsThem) {
    struct Case {
        const char *text;
        double value;
    };
    const Case cases[] = {
        {"2.5e3", 2500.0},
        {"0.1", 0.1},
        {" \t\n-.5", -0.5},
        {"\r5", 0.0},
        {"-", -0.0},
        {"--5", -0.0},
        {"1e", 1.0},
        {"inf", 0.0},
        {"nan", 0.0},
        {"1e400", std::numeric_limits<double>::infinity()},
        {"1e-320", 0.0},
        {"2.2250738585072014e-308", 0.0},
        {"0.000000000000000000001234", 0.0},
        {"123456789012345678e290", 1.234567890123457e+307},
    };
    for (const Case &c : cases) {
        const double got = String(c.text).to_float();
        EXPECT_EQ(std::memcmp(&got, &c.value, sizeof got), 0) << c.text << ": " << got;
    }
    EXPECT_TRUE(String("1e").is_valid_float());
    EXPECT_TRUE(String("1E-").is_valid_float());
    EXPECT_FALSE(String("1e5.5").is_valid_float());
    EXPECT_FALSE(String(".e5").is_valid_float());
}

TEST(StringNumbers, ABadBaseGivesNoText) {
    kit::clear_engine_errors();
    EXPECT_EQ(String::num_int64(255, 16), String("ff"));
    EXPECT_EQ(String::num_int64(255, 1), String());
    EXPECT_EQ(String::num_uint64(-1, 37), String());
    const std::vector<std::string> errors = kit::engine_errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Cannot convert to base 1, since the value is less than 2.");
    EXPECT_EQ(errors[1], "Cannot convert to base 37, since the value is greater than 36.");
    kit::clear_engine_errors();
}

// Each ill-formed piece of UTF-8 becomes U+FFFD: a byte that starts nothing, or a lead whose second byte is
// out of its range, alone; a sequence cut by a byte that does not continue it, as one; a sequence cut by
// the end, as its lead and then its stray continuation bytes. A leading byte order mark is skipped and a
// NUL ends the text.
TEST(StringUtf8, IllFormedBytesAsTheEngineReadsThem) {
    struct Case {
        const char *what;
        std::string bytes;
        std::u32string text;
    };
    const Case cases[] = {
        {"well formed", "a\xc4\xb3\xe6\x97\xa5\xf0\x9f\x98\x80", U"a\u0133\u65e5\U0001F600"},
        {"overlong two bytes", "\xc0\x80", U"\ufffd\ufffd"},
        {"overlong three bytes", "\xe0\x80\x80", U"\ufffd\ufffd\ufffd"},
        {"a surrogate", "\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd"},
        {"cut by a byte",
         "a\xe6\x97"
         "b",
         U"a\ufffdb"},
        {"cut by the end", "\xe6\x97", U"\ufffd\ufffd"},
        {"stray continuations", "\x80\xbf", U"\ufffd\ufffd"},
        {"a byte never used",
         "\xff"
         "a",
         U"\ufffda"},
        {"byte order mark",
         "\xef\xbb\xbf"
         "a",
         U"a"},
        {"a NUL ends it", std::string("a\0b", 3), U"a"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(String::utf8(c.bytes.data(), int64_t(c.bytes.size())), String(c.text.c_str()));
        String parsed;
        parsed.parse_utf8(c.bytes.data(), int64_t(c.bytes.size()));
        EXPECT_EQ(parsed, String(c.text.c_str()));
    }
    kit::clear_engine_errors();
}

// What the engine cannot hold as a character becomes U+FFFD, reported; what ASCII lacks becomes a space.
TEST(StringUtf8, CodePointsTheEngineRefuses) {
    kit::clear_engine_errors();
    for (int64_t refused : {int64_t(0), int64_t(0xD800), int64_t(0xDFFF), int64_t(0x110000), int64_t(-1)}) {
        EXPECT_EQ(String::chr(refused).unicode_at(0), 0xFFFD) << refused;
        EXPECT_EQ(kit::engine_errors().size(), 1u) << refused;
        kit::clear_engine_errors();
    }
    EXPECT_EQ(String::chr(0x1F600).unicode_at(0), 0x1F600);
    EXPECT_EQ(String(U"a\xd800"
                     "b"),
              String(U"a\ufffd"
                     "b"));
    kit::clear_engine_errors();
    EXPECT_EQ(std::string(String(U"x\u00e1\U0001F600y").ascii().get_data()), "x  y");
    EXPECT_EQ(kit::engine_errors().size(), 2u);
    kit::clear_engine_errors();
}

} // namespace
