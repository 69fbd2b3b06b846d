// The script surface of the part and mark clocks: where they sit in the registration list and their method
// tables, compared with what the class database lists.

#include "kit/classes.hpp"
#include "kit/host.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(ClockBindings, PartClockAndMarkClockFollowSpriteBatchInThatOrder) {
    kit::library();
    const std::vector<kit::ClassRow> rows = kit::classes();
    auto position = [&](const char *p_name) {
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const kit::ClassRow &p_row) { return p_row.name == p_name; });
        EXPECT_NE(it, rows.end()) << p_name;
        if (it != rows.end()) {
            EXPECT_EQ(it->parent, "RefCounted") << p_name;
        }
        return it - rows.begin();
    };
    const auto sprite_batch = position("SpriteBatch"), part = position("PartClock"),
               mark = position("MarkClock");
    EXPECT_LT(sprite_batch, part);
    EXPECT_EQ(mark, part + 1);
}

// A bound method as "name(arg, ...)", with its flags after it when it has any.
std::vector<std::string> signatures(const char *p_class) {
    std::vector<std::string> out;
    for (const kit::MethodRow &row : kit::methods_of(p_class)) {
        std::string text = row.name + "(";
        for (size_t k = 0; k < row.arg_names.size(); k++) text += (k ? ", " : "") + row.arg_names[k];
        text += ")";
        if (!row.default_values.empty()) text += " with defaults";
        if (row.is_static) text += " static";
        out.push_back(text);
    }
    return out;
}

TEST(ClockBindings, BoundMethodsMatchTheMethodTables) {
    kit::library();
    EXPECT_EQ(signatures("PartClock"),
              (std::vector<std::string>{"define(periods, parts, needs)", "tick(dt, worn, ctx)", "reset()"}));
    EXPECT_EQ(signatures("MarkClock"),
              (std::vector<std::string>{"add(kind, warn, owner)", "set_f(id, field, v)", "get_f(id, field)",
                                        "remove(id)", "clear()", "step(dt, boss)"}));
}

} // namespace
