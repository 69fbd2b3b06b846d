// Art-sheet objects and after-images: growth out of the ground and back into it, ghosts and glow passes,
// frames, the rotated form, and after-images with and without a painter.

#include "kit_test_kit.hpp"

#include <godot_cpp/variant/transform2d.hpp>

using namespace godot;
using kittest::ArtSource;
using kittest::KitFixture;

namespace {

const Vector2 FOOT(100, 120);

class KitObjects : public KitFixture {
protected:
    ArtSource src;

    void SetUp() override {
        KitFixture::SetUp();
        src.sheets["totem"] = {3, 8, 10, 20};
        src.sheets["after"] = {1, 0, 16, 24};
        link(Variant(src.art));
    }
    Dictionary object(std::initializer_list<std::pair<const char *, Variant>> p_extra) {
        Dictionary d;
        d["name"] = "totem";
        d["t"] = 1.0;
        d["alpha"] = 0.8;
        d["life"] = 3.0;
        d["sink"] = 0.5;
        d["rise"] = 0.0;
        d["sc"] = 2.0;
        d["frame"] = 0;
        d["z"] = 4.0;
        d["c"] = FOOT;
        d["tint"] = Color(1, 0.5f, 0.5f, 0.2f);
        for (const auto &[key, value] : p_extra) d[String(key)] = value;
        return d;
    }
    std::vector<const kit::CanvasCmd *> regions() {
        std::vector<const kit::CanvasCmd *> out;
        for (const kit::CanvasCmd &cmd : log()) {
            if (cmd.name == fxtest::REGION) out.push_back(&cmd);
        }
        return out;
    }
    Vector2 size() {
        native->check_art_version();
        return native->art_entry("totem")->size;
    }
};

TEST_F(KitObjects, ObjectsGrowOutOfTheGroundAndSinkBack) {
    const Vector2 s = size();
    struct Case {
        const char *what;
        Dictionary d;
        int pass;
        double g;     // the shown part of the height
        float alpha;  // of the drawn colour
        bool on_glow; // the glow page
    };
    const Case cases[] = {
        {"rising, t 0.25 of 0.5", object({{"rise", 0.5}, {"t", 0.25}}), 0, 0.875, 0.8f, false},
        {"standing", object({}), 0, 1.0, 0.8f, false},
        {"sinking halfway", object({{"t", 2.75}}), 0, 0.5, 0.4f, false},
        {"a sinking ghost in pass 0", object({{"t", 2.75}, {"ghost", true}}), 0, 0.5, 0.8f * 0.8f * 0.5f,
         true},
        {"a ghost's glow pass", object({{"ghost", true}, {"glow", true}}), 1, 1.0, 0.55f * 0.8f, true},
        {"pass 3 needs no glow key", object({}), 3, 1.0, 0.8f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_obj", item, c.d, c.pass);
        const auto drawn = regions();
        ASSERT_EQ(drawn.size(), 1u);
        const Rect2 dst = drawn[0]->args[0], from = drawn[0]->args[2];
        const float w = 2 * s.x, h = float(2 * s.y * c.g);
        EXPECT_EQ(dst, Rect2(FOOT.x - w / 2, float(FOOT.y - 4 - h), w, h)) << "standing on c.y - z";
        EXPECT_EQ(from, Rect2(src.region("totem", 0).position, Vector2(10, float(20 * c.g))));
        EXPECT_NEAR(Color(drawn[0]->args[3]).a, c.alpha, 1e-6);
        EXPECT_EQ(Color(drawn[0]->args[3]).r, 1.0f);
        EXPECT_EQ(RID(drawn[0]->args[1]), c.on_glow ? src.glow_tex->get_rid() : src.sheet_tex->get_rid());
    }

    struct Nothing {
        const char *what;
        Dictionary d;
        int pass;
    };
    const Nothing nothing[] = {
        {"rise 0.5 at t 0", object({{"rise", 0.5}, {"t", 0.0}}), 0},
        {"before its rise", object({{"rise", 0.5}, {"t", -0.1}}), 0},
        {"past its life", object({{"t", 3.2}}), 0},
        {"pass 1 without glow", object({}), 1},
        {"pass 2", object({{"glow", true}}), 2},
        {"an unknown sheet", object({{"name", "nothing"}}), 0},
    };
    for (const Nothing &c : nothing) {
        SCOPED_TRACE(c.what);
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_obj", item, c.d, c.pass);
        EXPECT_TRUE(log().empty());
    }
    kit::call(kd, "setup", Variant(), Variant(src.art));
    kit::call(kd, "cfx_obj", item, object({}), 0);
    EXPECT_TRUE(log().empty()) << "no painter";
}

TEST_F(KitObjects, FramesAndTheRotatedForm) {
    struct Case {
        int64_t frame;
        double t;
        int region;
    };
    // Frame 5 of 3 is region 2; animated at 8 fps, t 0.5 is frame 4 = region 1; a negative time still lands
    // on a frame (floor(-2.4) = -3, region 0).
    for (const Case &c : {Case{5, 1.0, 2}, Case{-1, 0.5, 1}, Case{-1, -0.3, 0}, Case{INT64_MIN, 1.0, 2}}) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_obj", item, object({{"frame", c.frame}, {"t", c.t}, {"life", 3.0}, {"sink", 0.0}}),
                  0);
        ASSERT_EQ(regions().size(), 1u) << c.frame << " at " << c.t;
        EXPECT_EQ(Rect2(regions()[0]->args[2]).position, src.region("totem", c.region).position) << c.frame;
    }

    // 0.0005 is upright; 0.002 turns the whole frame about its middle, whatever its growth.
    kit::clear_canvas_log(ci);
    kit::call(kd, "cfx_obj", item, object({{"rot", 0.0005}}), 0);
    EXPECT_EQ(fxtest::count_named(log(), fxtest::XFORM), 0u);
    kit::clear_canvas_log(ci);
    kit::call(kd, "cfx_obj", item, object({{"rot", 0.002}, {"rise", 0.5}, {"t", 0.25}, {"flip", true}}), 0);
    ASSERT_EQ(log().size(), 3u);
    const Transform2D xf = log()[0].args[0];
    // Mirrored by the negative x scale, about the frame's middle.
    EXPECT_EQ(
        xf, Transform2D(0.002f, Vector2(-2, 2), 0, Vector2(FOOT.x, float(FOOT.y - 4 - 0.5 * 2 * size().y))));
    EXPECT_EQ(Rect2(log()[1].args[0]), Rect2(-5, -10, 10, 20));
    EXPECT_EQ(Transform2D(log()[2].args[0]), Transform2D());
}

TEST_F(KitObjects, AfterImagesStandOnTheirFoot) {
    kit::call(kd, "cfx_after", item, String("after"), Vector2(50, 80), false, Color(1, 1, 1, 0.5f));
    kit::call(kd, "cfx_after", item, String("after"), Vector2(50, 80), true, Color(1, 1, 1, 0.5f));
    kit::call(kd, "setup", Variant(), Variant(src.art));
    kit::call(kd, "cfx_after", item, String("after"), Vector2(50, 80), false, Color(1, 1, 1, 0.5f));
    kit::call(kd, "cfx_after", item, String("nothing"), Vector2(50, 80), false, Color(1, 1, 1, 0.5f));
    const auto drawn = regions();
    ASSERT_EQ(drawn.size(), 3u) << "without a painter too";
    EXPECT_EQ(Rect2(drawn[0]->args[0]), Rect2(42, 56, 16, 24));
    EXPECT_EQ(Rect2(drawn[1]->args[0]), Rect2(42, 56, -16, 24));
    EXPECT_EQ(Rect2(drawn[2]->args[0]), Rect2(42, 56, 16, 24));
}

TEST_F(KitObjects, RecordedObjectsReplayToTheSameCommands) {
    const auto draw = [&](const Variant &p_item) {
        kit::call(kd, "cfx_obj", p_item, object({{"rot", 0.4}}), 0);
        kit::call(kd, "cfx_obj", p_item, object({{"rise", 0.5}, {"t", 0.3}}), 0);
        kit::call(kd, "cfx_after", p_item, String("after"), Vector2(50, 80), true, Color(1, 1, 1, 1));
    };
    draw(item);
    record_and_replay(draw);
    // The replay wraps the slot in transforms of its own; the regions and their transforms are the same.
    const auto regions_of = [](const std::vector<kit::CanvasCmd> &p_log) {
        std::vector<kit::CanvasCmd> out;
        for (const kit::CanvasCmd &cmd : p_log) {
            if (cmd.name == fxtest::REGION) out.push_back(cmd);
        }
        return out;
    };
    EXPECT_EQ(regions_of(log()).size(), 3u);
    EXPECT_TRUE(kittest::same_up_to(regions_of(log()), regions_of(expected_log())));
}

} // namespace
