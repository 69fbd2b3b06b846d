// How text gets into a String: every const char * form reads Latin-1, as the bindings' do; UTF-8 comes in
// only through String::utf8 and parse_utf8.

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <string>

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

} // namespace
