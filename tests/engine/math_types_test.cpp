// The math value types where a result depends on the bindings' exact rule: vector snapping, the size
// checks of Rect2 and Rect2i in a debug build, and the parser of html colour codes.

#include "kit/errors.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

TEST(Vector2Snap, EachComponentSnapsInDouble) {
    struct Case {
        const char *what;
        Vector2 value, step, expected;
    };
    const Case cases[] = {
        {"2^23 + 1 on a unit step: a float quotient plus a half rounds to 2^23 + 2", Vector2(8388609, 0),
         Vector2(1, 1), Vector2(8388609, 0)},
        {"0.7 on a 0.2 step: the float quotient rounds up to 3.5", Vector2(0.7f, 0.7f), Vector2(0.2f, 0.2f),
         Vector2(0.6f, 0.6f)},
        {"halves go up", Vector2(2.5f, -2.5f), Vector2(1, 1), Vector2(3, -2)},
        {"the replication grid", Vector2(1.004f, -2.3f), Vector2(0.0078125f, 0.0078125f),
         Vector2(1.0078125f, -2.296875f)},
        {"a step of 0 keeps its component", Vector2(3.3f, 4.9f), Vector2(0, 0.25f), Vector2(3.3f, 5.0f)},
    };
    for (const Case &c : cases) EXPECT_EQ(c.value.snapped(c.step), c.expected) << c.what;
}

const char *const RECT2_NEGATIVE =
    "Rect2 size is negative, this is not supported. Use Rect2.abs() to get a Rect2 with a positive size.";
const char *const RECT2I_NEGATIVE =
    "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.";

// Each checked member reports a negative size of the rect it is called on, and of the other rect where it
// takes one, once per call; sizes of zero and more pass without a word.
TEST(RectChecks, CheckedMembersReportANegativeSize) {
    const Rect2 fine(0, 0, 4, 4), flat(0, 0, 0, 4), wide_flipped(4, 0, -4, 4), tall_flipped(0, 4, 4, -4);
    struct Case {
        const char *what;
        std::function<void()> call;
        const char *message; // null: no report
    };
    const std::vector<Case> cases = {
        {"has_point, positive", [&] { fine.has_point(Vector2(1, 1)); }, nullptr},
        {"has_point, zero width", [&] { flat.has_point(Vector2(0, 1)); }, nullptr},
        {"has_point, negative width", [&] { wide_flipped.has_point(Vector2(1, 1)); }, RECT2_NEGATIVE},
        {"has_point, negative height", [&] { tall_flipped.has_point(Vector2(1, 1)); }, RECT2_NEGATIVE},
        {"intersects, this flipped", [&] { wide_flipped.intersects(fine); }, RECT2_NEGATIVE},
        {"intersects, the other flipped, with borders", [&] { fine.intersects(tall_flipped, true); },
         RECT2_NEGATIVE},
        {"intersects, both fine", [&] { fine.intersects(flat); }, nullptr},
        {"intersection, through intersects", [&] { fine.intersection(wide_flipped); }, RECT2_NEGATIVE},
        {"encloses, the other flipped", [&] { fine.encloses(wide_flipped); }, RECT2_NEGATIVE},
        {"merge, this flipped", [&] { tall_flipped.merge(fine); }, RECT2_NEGATIVE},
        {"expand, this flipped", [&] { wide_flipped.expand(Vector2(9, 9)); }, RECT2_NEGATIVE},
        {"unchecked members",
         [&] { (void)wide_flipped.abs(), (void)wide_flipped.grow(1), (void)wide_flipped.has_area(); },
         nullptr},
        {"Rect2i::has_point, negative", [] { Rect2i(0, 0, -1, 3).has_point(Vector2i(0, 0)); },
         RECT2I_NEGATIVE},
        {"Rect2i::has_point, positive", [] { Rect2i(0, 0, 1, 3).has_point(Vector2i(0, 0)); }, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kit::clear_engine_errors();
        c.call();
        const std::vector<std::string> errors = kit::engine_errors();
        if (c.message == nullptr) {
            EXPECT_TRUE(errors.empty()) << errors.front();
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], c.message);
        }
    }
    kit::clear_engine_errors();
}

TEST(RectChecks, AFlippedRectAnswersAsWithoutTheCheck) {
    kit::clear_engine_errors();
    const Rect2 flipped(4, 4, -4, -4);
    for (const Vector2 &p : {Vector2(0, 0), Vector2(2, 2), Vector2(4, 4)}) EXPECT_FALSE(flipped.has_point(p));
    EXPECT_EQ(flipped.merge(Rect2(0, 0, 1, 1)), Rect2(0, 0, 1, 1)) << "its end (0, 0) is inside the other";
    EXPECT_EQ(flipped.expand(Vector2(6, 6)), Rect2(4, 4, 2, 2));
    EXPECT_EQ(kit::engine_errors().size(), 5u);
    kit::clear_engine_errors();
}

// The bindings' parser: "#" optional, then 3, 4, 6 or 8 characters, each cut to 8 bits before it is read
// as a digit (-1 when it is none); a two-digit channel is hi * 16 + lo, a one-digit channel d * 17, and only
// a negative channel refuses the code. html_is_valid asks every character to be a digit, whole.
TEST(ColorCode, HtmlParsesAsTheBindingsDo) {
    const auto c8 = [](int p_r, int p_g, int p_b, int p_a = 255) {
        return Color(float(p_r) / 255.0f, float(p_g) / 255.0f, float(p_b) / 255.0f, float(p_a) / 255.0f);
    };
    struct Case {
        const char *what;
        String code;
        Color colour;
        bool reported;
        bool valid;
    };
    const Case cases[] = {
        {"empty: opaque black, silently", String(), Color(), false, false},
        {"six digits", "ff8040", c8(255, 128, 64), false, true},
        {"with #, upper case", "#FF8040", c8(255, 128, 64), false, true},
        {"eight digits carry alpha", "#ff804080", c8(255, 128, 64, 128), false, true},
        {"three digits, each doubled", "#f84", c8(255, 136, 68), false, true},
        {"four digits carry alpha", "f840", c8(255, 136, 68, 0), false, true},
        {"a bad low digit still makes a channel", "#1g2233", c8(15, 34, 51), false, false},
        {"a bad high digit does not", "#g12233", Color(), true, false},
        {"nor a bad low digit under a 0", "#0g2233", Color(), true, false},
        {"a bad digit of a short code", "#fgf", Color(), true, false},
        {"U+0133 is cut to '3'", String(U"\u0133\u0133\u0133"), c8(51, 51, 51), false, false},
        {"U+00E1 is cut to no digit", String(U"\u00e1bc"), Color(), true, false},
        {"a second # is no digit", "##fff", Color(), true, false},
        {"# alone", "#", Color(), true, false},
        {"five digits", "#12345", Color(), true, false},
        {"seven digits", "1234567", Color(), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kit::clear_engine_errors();
        EXPECT_EQ(Color::html(c.code), c.colour);
        const std::vector<std::string> errors = kit::engine_errors();
        if (c.reported) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], "Invalid color code: " + std::string(c.code.utf8().get_data()) + ".");
        } else {
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
        kit::clear_engine_errors();
        EXPECT_EQ(Color::html_is_valid(c.code), c.valid);
        EXPECT_TRUE(kit::engine_errors().empty()) << "html_is_valid is silent";
    }
}

// Each channel is rounded first and then held to 0..255 as the engine's integer conversion saturates: NaN
// writes 00, an infinity or a huge channel 00 or ff by its sign.
TEST(ColorCode, ToHtmlHoldsEveryChannelToAByte) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Color(1, 0.5f, 0, 1).to_html(), String("ff8000ff"));
    EXPECT_EQ(Color(1, 0.5f, 0, 1).to_html(false), String("ff8000"));
    EXPECT_EQ(Color(2.0f, -1.0f, 1e20f, -1e20f).to_html(), String("ff00ff00"));
    EXPECT_EQ(Color(std::nanf(""), inf, -inf, 0.5f / 255.0f).to_html(), String("00ff0001"));
}

} // namespace
