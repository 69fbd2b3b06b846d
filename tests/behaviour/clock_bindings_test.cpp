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

TEST(ClockBindings, BoundMethodsMatchTheMethodTables) {
    kit::library();
    struct MethodSpec {
        const char *name;
        std::vector<std::string> args;
    };
    struct ClassSpec {
        const char *name;
        std::vector<MethodSpec> methods;
    };
    const ClassSpec classes[] = {
        {"PartClock",
         {{"define", {"periods", "parts", "needs"}}, {"tick", {"dt", "worn", "ctx"}}, {"reset", {}}}},
        {"MarkClock",
         {{"add", {"kind", "warn", "owner"}},
          {"set_f", {"id", "field", "v"}},
          {"get_f", {"id", "field"}},
          {"remove", {"id"}},
          {"clear", {}},
          {"step", {"dt", "boss"}}}},
    };
    for (const ClassSpec &spec : classes) {
        SCOPED_TRACE(spec.name);
        const std::vector<kit::MethodRow> rows = kit::methods_of(spec.name);
        ASSERT_EQ(rows.size(), spec.methods.size());
        for (size_t k = 0; k < rows.size(); k++) {
            SCOPED_TRACE(spec.methods[k].name);
            EXPECT_EQ(rows[k].name, spec.methods[k].name);
            EXPECT_EQ(rows[k].arg_names, spec.methods[k].args);
            EXPECT_TRUE(rows[k].default_values.empty());
            EXPECT_FALSE(rows[k].is_static);
        }
    }
}

} // namespace
