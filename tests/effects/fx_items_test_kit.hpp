#pragma once

// An FxItems made by name as the scripts make it, driven through its bound methods with the store's
// validator run after every call, linked to an FxDraw on a decoding atlas (each source rectangle tells the
// sprite and frame drawn), and a second canvas item into which a test draws, through the FxDraw natives,
// what it expects the painter to have drawn.

#include "effects/fx_items.hpp"

#include "../draw/fx_test_kit.hpp"

#include <godot_cpp/variant/transform2d.hpp>

#include <cmath>
#include <string>

namespace fxitest {

using godot::Color;
using godot::Rect2;
using godot::Variant;
using godot::Vector2;

inline bool near(float p_a, float p_b) {
    if (std::isnan(p_a) || std::isnan(p_b)) return std::isnan(p_a) && std::isnan(p_b);
    return std::abs(p_a - p_b) <= 1e-6f * std::max(1.0f, std::abs(p_a));
}

// Values of two canvas commands' arguments, positions, sizes and colours to 1e-6.
inline bool near(const Variant &p_a, const Variant &p_b) {
    if (p_a.get_type() != p_b.get_type()) return false;
    switch (p_a.get_type()) {
    case Variant::VECTOR2: {
        const Vector2 a = p_a, b = p_b;
        return near(a.x, b.x) && near(a.y, b.y);
    }
    case Variant::RECT2: {
        const Rect2 a = p_a, b = p_b;
        return near(a.position.x, b.position.x) && near(a.position.y, b.position.y) &&
               near(a.size.x, b.size.x) && near(a.size.y, b.size.y);
    }
    case Variant::COLOR: {
        const Color a = p_a, b = p_b;
        return near(a.r, b.r) && near(a.g, b.g) && near(a.b, b.b) && near(a.a, b.a);
    }
    case Variant::TRANSFORM2D: {
        const godot::Transform2D a = p_a, b = p_b;
        for (int c = 0; c < 3; c++) {
            if (!near(a.columns[c].x, b.columns[c].x) || !near(a.columns[c].y, b.columns[c].y)) return false;
        }
        return true;
    }
    case Variant::RID:
        return true; // each log belongs to its own canvas item
    default:
        return p_a == p_b;
    }
}

// Empty when the two logs agree; otherwise where they first differ.
inline std::string log_difference(const std::vector<kit::CanvasCmd> &p_got,
                                  const std::vector<kit::CanvasCmd> &p_want) {
    for (size_t i = 0; i < std::max(p_got.size(), p_want.size()); i++) {
        if (i >= p_got.size()) return "missing command " + std::to_string(i) + " " + p_want[i].name;
        if (i >= p_want.size()) return "extra command " + std::to_string(i) + " " + p_got[i].name;
        const kit::CanvasCmd &g = p_got[i], &w = p_want[i];
        if (g.name != w.name || g.args.size() != w.args.size())
            return "command " + std::to_string(i) + ": " + g.name + " instead of " + w.name;
        for (size_t a = 0; a < g.args.size(); a++) {
            if (!near(g.args[a], w.args[a])) {
                return "command " + std::to_string(i) + " " + g.name + " argument " + std::to_string(a) +
                       ": " + std::string(godot::String(g.args[a]).utf8().get_data()) + " instead of " +
                       std::string(godot::String(w.args[a]).utf8().get_data());
            }
        }
    }
    return "";
}

class FxItemsTest : public fxtest::FxFixture {
public:
    fxtest::Atlas atlas;
    Variant items;
    godot::Node2D *want_node = nullptr;
    Variant want_item;
    godot::RID want_ci;

    void SetUp() override {
        FxFixture::SetUp();
        for (int s : {8, 16, 32}) atlas.add("ring_" + std::to_string(s), 2.0f * s, 1.4f * s, 4, 0, 100);
        for (int s : {8, 16, 32}) atlas.add("glow_" + std::to_string(s), 2.0f * s, 2.0f * s, 6, 6, 100);
        for (int s : {8, 16}) {
            atlas.add("star_" + std::to_string(s), s, s, 3);
            atlas.add("starx_" + std::to_string(s), s, s, 3);
        }
        atlas.add("smear", 34, 12, 4, 0, 20).add("smear_s", 18, 8, 4, 0, 20).add("tracer", 16, 4, 1, 0, 10);
        atlas.add("pillar_body", 16, 16, 3, 8, 16).add("pillar_base", 12, 6, 2, 6);
        atlas.add("billow_s", 6, 6, 5).add("billow_m", 10, 10, 5).add("billow_l", 16, 16, 5);
        atlas.add("mk_scorch", 16, 8, 1, 0, 8);
        setup(atlas.meta, {8, 16, 32}, {8, 16, 32}, {8, 16});
        items = kit::make("FxItems");
        ASSERT_NE(store(), nullptr);
        call("setup", fx);
        want_node = memnew(godot::Node2D);
        want_item = Variant(want_node);
        want_ci = want_node->get_canvas_item();
        oskel::FxDraw::clock = 0;
    }
    void TearDown() override {
        EXPECT_TRUE(store()->validate());
        items = Variant();
        want_item = Variant();
        memdelete(want_node);
        FxFixture::TearDown();
    }

    oskel::FxItems *store() const {
        return godot::Object::cast_to<oskel::FxItems>(static_cast<godot::Object *>(items));
    }
    const std::vector<kit::CanvasCmd> &want_log() { return kit::canvas_log(want_ci); }

    // A script call, followed by the validator.
    template <typename... Args>
    Variant call(const char *p_method, const Args &...p_args) {
        const kit::CallResult result = kit::try_call(items, p_method, p_args...);
        EXPECT_TRUE(result.ok()) << p_method << ": " << result.message;
        EXPECT_TRUE(store()->validate()) << "after " << p_method;
        return result.value;
    }

    // Sets the only item's age, as steps would, without expiring it.
    void age_to(double p_age) {
        ASSERT_EQ(store()->all_items().size(), 1u);
        const_cast<oskel::FxItem &>(store()->all_items()[0]).age = p_age;
    }
};

} // namespace fxitest
