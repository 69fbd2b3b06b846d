#pragma once

// The fixture shared by the tests of the drawers that paint through FxDraw: the drawer and an FxDraw made
// by name, the FxDraw set up on a decoding atlas (each sprite at its own place, so a source rectangle tells
// sprite, frame and layer), and two canvas items: the one the method draws into and one for the commands
// the test expects, issued directly through FxDraw's natives and the routing helper. The two logs must
// match command for command.

#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"

#include "../draw/fx_test_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace fxtest {

inline godot::PackedInt32Array sizes(std::initializer_list<int32_t> p_values) {
    godot::PackedInt32Array a;
    for (int32_t v : p_values) a.push_back(v);
    return a;
}

template <typename Drawer>
class PainterFixture : public ::testing::Test {
protected:
    // p_class is made by name; the atlas's glow and star sprites are prepared at p_glow_r and p_star_s.
    PainterFixture(const char *p_class, Atlas p_atlas, godot::PackedInt32Array p_glow_r,
                   godot::PackedInt32Array p_star_s)
        : drawer_class(p_class), atlas(std::move(p_atlas)), glow_r(std::move(p_glow_r)),
          star_s(std::move(p_star_s)) {}

    const char *drawer_class;
    godot::Variant drawer;
    Drawer *native = nullptr;
    godot::Variant fx;
    oskel::FxDraw *fx_native = nullptr;
    Atlas atlas;
    godot::PackedInt32Array glow_r, star_s;
    godot::Ref<godot::Texture2D> atlas_tex = godot::standin::make_texture(16000, 256);
    godot::Node2D *node = nullptr;
    godot::Node2D *expect_node = nullptr;
    godot::Variant item;
    godot::RID ci;
    godot::RID expect_ci;

    void SetUp() override {
        kit::library();
        kit::clear_engine_errors();
        oskel::FxDraw::clock = -1.0;
        drawer = kit::make(drawer_class);
        native = godot::Object::cast_to<Drawer>(drawer);
        fx = kit::make("FxDraw");
        fx_native = godot::Object::cast_to<oskel::FxDraw>(fx);
        set_atlas(atlas);
        node = memnew(godot::Node2D);
        expect_node = memnew(godot::Node2D);
        item = godot::Variant(node);
        ci = node->get_canvas_item();
        expect_ci = expect_node->get_canvas_item();
        clear_logs();
    }

    void TearDown() override {
        EXPECT_TRUE(native->validate());
        drawer = godot::Variant();
        fx = godot::Variant();
        item = godot::Variant();
        memdelete(node);
        memdelete(expect_node);
        EXPECT_TRUE(kit::engine_errors().empty()) << kit::engine_errors().front();
    }

    void set_atlas(const Atlas &p_atlas) {
        atlas = p_atlas;
        kit::call(fx, "setup", atlas.meta, atlas_tex->get_rid(), godot::PackedInt32Array(), glow_r, star_s,
                  godot::PackedInt32Array(), godot::PackedInt32Array());
    }
    void link() { kit::call(drawer, "setup", fx); }
    void clear_logs() {
        kit::clear_canvas_log(ci);
        kit::clear_canvas_log(expect_ci);
        kit::clear_canvas_log(godot::RID());
    }
    const std::vector<kit::CanvasCmd> &log() { return kit::canvas_log(ci); }
    const std::vector<kit::CanvasCmd> &expected() { return kit::canvas_log(expect_ci); }
    oskel::DrawRoute expect_route() const { return oskel::DrawRoute(expect_ci); }
    int32_t sprite(const char *p_name) const { return fx_native->find_sprite(p_name); }

    // Links the same FxDraw twice: one reference is held, and it alone keeps the painter alive for
    // p_draw_all.
    void expect_one_reference_per_painter(const std::function<void()> &p_draw_all) {
        godot::RefCounted *rc = godot::Object::cast_to<godot::RefCounted>(fx);
        const int alone = rc->get_reference_count();
        link();
        EXPECT_EQ(rc->get_reference_count(), alone + 1);
        link();
        EXPECT_EQ(rc->get_reference_count(), alone + 1);
        fx = godot::Variant();
        EXPECT_EQ(fx_native->get_reference_count(), 1);
        p_draw_all();
        EXPECT_FALSE(log().empty());
    }

    // Hands the drawer another RefCounted, a plain Object and null in turn: each unlinks the painter, only
    // the RefCounted is held, and p_after then checks the drawer (its sprite indices kept, say).
    // p_draw_all must draw nothing once the painter is unlinked.
    void expect_non_painters_unlink(const std::function<void()> &p_draw_all,
                                    const std::function<void()> &p_after) {
        const godot::Variant other = kit::make("DrawRec");
        godot::RefCounted *other_rc = godot::Object::cast_to<godot::RefCounted>(other);
        const godot::Variant plain = kit::make("Object");
        struct Case {
            const char *what;
            godot::Variant object;
            int held; // references the drawer adds to `other`
        };
        const Case cases[] = {
            {"another RefCounted", other, 1}, {"a plain Object", plain, 0}, {"null", godot::Variant(), 0}};
        const int before = other_rc->get_reference_count();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            kit::call(drawer, "setup", c.object);
            EXPECT_EQ(other_rc->get_reference_count(), before + c.held);
            p_after();
            EXPECT_TRUE(native->validate());
            clear_logs();
            p_draw_all();
            EXPECT_TRUE(log().empty());
        }
        kit::free(plain);
    }
};

} // namespace fxtest
