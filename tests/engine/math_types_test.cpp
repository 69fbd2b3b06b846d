// The math value types where a result depends on the bindings' exact rule: vector snapping.

#include "kit/errors.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <functional>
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

} // namespace
