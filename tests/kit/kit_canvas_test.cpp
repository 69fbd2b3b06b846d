// The painters' shared output: ribbons handed to `tri`, the ribbon mesh built in reused buffers, and every
// command kind the kit issues itself, recorded while a DrawRec records and replayed to the same picture.

#include "kit_test_kit.hpp"

#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

using namespace godot;
using kittest::KitFixture;

namespace {

PackedVector2Array points(std::initializer_list<Vector2> p_points) {
    PackedVector2Array out;
    for (const Vector2 &p : p_points) out.push_back(p);
    return out;
}

PackedFloat32Array floats(std::initializer_list<float> p_values) {
    PackedFloat32Array out;
    for (float v : p_values) out.push_back(v);
    return out;
}

class KitRibbon : public kittest::KitTriFixture {};

TEST_F(KitRibbon, HandsTriTheCanvasItemAndTheMesh) {
    const PackedVector2Array pts = points({{0, 0}, {10, 0}, {20, 5}});
    const Color col(1, 0.5f, 0.25f, 0.8f);
    native->ribbon(node, pts, floats({0.005f, 0.5f, 3}), floats({1, 0.5f, 0.25f}), col, 0.4);
    ASSERT_EQ(tri.calls.size(), 1u);
    ASSERT_EQ(tri.calls[0].size(), 2u);
    EXPECT_EQ(tri.calls[0][0].get_validated_object(), node);
    const Array mesh = tri.calls[0][1];
    ASSERT_EQ(mesh.size(), 3);
    const PackedVector2Array v = mesh[1];
    const PackedColorArray c = mesh[2];
    ASSERT_EQ(v.size(), 9);
    // Half widths: 0.005 stays (a hairline), 0.5 rises to 0.8, 3 stays.
    EXPECT_FLOAT_EQ(v[0].distance_to(v[1]), 0.005f);
    EXPECT_FLOAT_EQ(v[3].distance_to(v[4]), 0.8f);
    EXPECT_FLOAT_EQ(v[6].distance_to(v[7]), 3.0f);
    // Alphas: col.a * al on the centre line, times hard on the edges.
    for (int i = 0; i < 3; i++) {
        const double al = i == 0 ? 1 : (i == 1 ? 0.5 : 0.25);
        EXPECT_FLOAT_EQ(c[3 * i + 1].a, float(0.8f * al));
        EXPECT_FLOAT_EQ(c[3 * i].a, float(0.8f * al * 0.4));
        EXPECT_FLOAT_EQ(c[3 * i + 2].a, float(0.8f * al * 0.4));
    }
    // The mesh is FxDraw's own ribbon, open, with the kit's minimum half width.
    EXPECT_TRUE(mesh == fx_native->ribbon_mesh(pts, floats({0.005f, 0.5f, 3}), col, floats({1, 0.5f, 0.25f}),
                                               0.4, false, 0.8));
    EXPECT_TRUE(log().empty()) << "tri draws; the ribbon itself issues nothing";
}

TEST_F(KitRibbon, CallsNothingForUnusableStrokes) {
    const Color col(1, 1, 1, 1);
    const PackedVector2Array two = points({{0, 0}, {5, 0}});
    native->ribbon(node, points({{0, 0}}), floats({1}), floats({1}), col, 1);
    native->ribbon(node, two, floats({1, 1}), floats({1}), col, 1);
    native->ribbon(node, two, floats({1}), floats({1, 1}), col, 1);
    native->ribbon(node, points({{0, 0}, {NAN, 0}}), floats({1, 1}), floats({1, 1}), col, 1);
    native->ribbon(node, two, floats({1, INFINITY}), floats({1, 1}), col, 1);
    native->ribbon(node, two, floats({1, 1}), floats({1, 1}), col, NAN);
    EXPECT_TRUE(tri.calls.empty());
    kit::call(kd, "setup", Variant(), Variant());
    native->ribbon(node, two, floats({1, 1}), floats({1, 1}), col, 1);
    EXPECT_TRUE(tri.calls.empty()) << "no fx";
    // An empty tri Callable is not called (the engine would print an error each time).
    link();
    native->tri = Callable();
    native->ribbon(node, two, floats({1, 1}), floats({1, 1}), col, 1);
}

// A mesh a script keeps is not rewritten by the next stroke.
TEST_F(KitRibbon, AKeptMeshSurvivesTheNextStroke) {
    const Color col(1, 1, 1, 1);
    native->ribbon(node, points({{0, 0}, {5, 0}}), floats({1, 1}), floats({1, 1}), col, 1);
    native->ribbon(node, points({{0, 9}, {5, 9}, {9, 9}}), floats({2, 2, 2}), floats({1, 1, 1}), col, 1);
    ASSERT_EQ(tri.calls.size(), 2u);
    const PackedVector2Array first = Array(tri.calls[0][1])[1];
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first[1], Vector2(0, 0));
    EXPECT_EQ(PackedVector2Array(Array(tri.calls[1][1])[1]).size(), 9);
}

TEST(KitRibbonInto, EqualsRibbonMesh) {
    kit::library();
    Variant fx = kit::make("FxDraw");
    oskel::FxDraw *fxn = Object::cast_to<oskel::FxDraw>(fx);
    const struct {
        PackedVector2Array pts;
        PackedFloat32Array wd, al;
        bool closed;
        double min_half;
    } cases[] = {
        {points({{0, 0}, {10, 0}}), floats({2, 2}), floats({1, 1}), false, 0},
        {points({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), floats({1, 0.5f, 0.005f, -1}),
         floats({1, 0.7f, 0.2f, 0}), true, 0.8},
        {points({{3, 1}, {4, 9}, {8, 2}}), floats({4, 4, 4, 9}), floats({1, 1, 1, 1}), false, 1.0},
    };
    PackedInt32Array idx;
    PackedVector2Array pts;
    PackedColorArray cols;
    for (const auto &c : cases) {
        const Color col(0.3f, 0.6f, 0.9f, 0.7f);
        ASSERT_TRUE(oskel::FxDraw::ribbon_into(c.pts, c.wd, c.al, c.pts.size(), col, 0.25, c.closed,
                                               c.min_half, idx, pts, cols));
        const Array mesh = fxn->ribbon_mesh(c.pts, c.wd, col, c.al, 0.25, c.closed, c.min_half);
        EXPECT_EQ(PackedInt32Array(mesh[0]), idx);
        EXPECT_EQ(PackedVector2Array(mesh[1]), pts);
        EXPECT_EQ(PackedColorArray(mesh[2]), cols);
    }
    // The first n points only; too few leaves the buffers as they were.
    ASSERT_TRUE(oskel::FxDraw::ribbon_into(cases[1].pts, cases[1].wd, cases[1].al, 2, Color(1, 1, 1), 1,
                                           false, 0, idx, pts, cols));
    EXPECT_EQ(pts.size(), 6);
    EXPECT_FALSE(oskel::FxDraw::ribbon_into(cases[1].pts, cases[1].wd, cases[1].al, 1, Color(1, 1, 1), 1,
                                            false, 0, idx, pts, cols));
    EXPECT_FALSE(oskel::FxDraw::ribbon_into(cases[1].pts, cases[1].wd, cases[1].al, 5, Color(1, 1, 1), 1,
                                            false, 0, idx, pts, cols));
    EXPECT_EQ(pts.size(), 6);
}

// Rects, texture rects, texture regions and transforms: drawn at once, and recorded then replayed.
TEST_F(KitFixture, EveryKitCommandRecordsAndReplaysTheSamePicture) {
    kittest::ArtSource src;
    src.sheets["orb"] = {2, 0, 6, 4};
    const Ref<Texture2D> tex = standin::make_texture(5, 5);
    kittest::Capture baked;
    baked.answer = Variant(tex);
    Dictionary glyphs;
    Array rows;
    rows.push_back("12");
    rows.push_back("30");
    glyphs["g"] = rows;
    kit::call(kd, "set_relic", glyphs, Dictionary(), baked.callable());
    link(Variant(src.art));
    const auto draw = [&](const oskel::DrawRoute &p_out) {
        native->check_art_version();
        const oskel::ArtSheet *e = native->art_entry("orb");
        ASSERT_NE(e, nullptr);
        native->draw_art_frame(p_out, *e, e->sheet_tex, 1, Vector2(10, 10), Vector2(1, 1), Color(1, 1, 1),
                               true);
        native->draw_art_rotated(p_out, "orb", true, Vector2(20, 20), 1.0, Color(1, 1, 1, 0.5f), 2.0);
        oskel::KitDraw::pixel_line(p_out, Vector2(30, 30), Vector2(34, 31), Color(1, 0, 0), 1.0);
        native->paint_glyph(p_out, "g", native->relic_palette("g"), false, Vector2(40, 40), 1.0, 1.0);
        native->paint_glyph(p_out, "g", native->relic_palette("g"), true, Vector2(50, 40), 2.0, 0.6);
        native->pip_row(p_out, Vector2(1, 3), "g", Vector2(60, 60), 0);
    };
    draw(route());
    const std::vector<kit::CanvasCmd> direct = log();
    EXPECT_GE(direct.size(), 20u);

    Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 2);
    draw(route());
    kit::call(rec, "end");
    EXPECT_EQ(log().size(), direct.size()) << "nothing reached the canvas while recording";
    EXPECT_EQ(int64_t(kit::call(rec, "size", 2)), int64_t(direct.size()));
    kit::call(rec, "emit", 2, expect_item, 1.0);
    // A slot that sets transforms is replayed between two identity transforms.
    std::vector<kit::CanvasCmd> replayed = expected_log();
    ASSERT_GE(replayed.size(), 2u);
    EXPECT_EQ(replayed.front().name, fxtest::XFORM);
    EXPECT_EQ(replayed.back().name, fxtest::XFORM);
    replayed = std::vector<kit::CanvasCmd>(replayed.begin() + 1, replayed.end() - 1);
    EXPECT_TRUE(kittest::same_up_to(direct, replayed));
}

} // namespace

namespace {

// The shared number and read conventions, on the values where they differ from a plain formula.
TEST(KitConventions, NumbersAndReads) {
    const double nan = std::nan("");
    EXPECT_EQ(oskel::clamp01(nan), 0.0);
    EXPECT_EQ(oskel::clamp01(-0.5), 0.0);
    EXPECT_EQ(oskel::clamp01(1.5), 1.0);
    EXPECT_EQ(oskel::clamp01(0.25), 0.25);
    EXPECT_EQ(oskel::ease_out(0.5), 0.75);
    EXPECT_DOUBLE_EQ(oskel::ease_out_pow(0.5, 1.6), 1 - std::pow(0.5, 1.6));
    // Windows of no width are steps.
    EXPECT_EQ(oskel::fade_in(0.5, 2), 0.25);
    EXPECT_EQ(oskel::fade_in(3, 2), 1.0);
    EXPECT_EQ(oskel::fade_in(0.1, 0), 1.0);
    EXPECT_EQ(oskel::fade_in(0, 0), 0.0);
    EXPECT_EQ(oskel::fade_out(1, 2, 4), 1.0);
    EXPECT_EQ(oskel::fade_out(3, 2, 4), 0.75);
    EXPECT_EQ(oskel::fade_out(9, 2, 4), 0.0);
    EXPECT_EQ(oskel::fade_out(1.9, 2, 0), 1.0);
    EXPECT_EQ(oskel::fade_out(2, 2, 0), 0.0);
    // Alphas below 0 become 0; red, green and blue are kept.
    EXPECT_EQ(oskel::kit_color(Color(0.1f, 0.2f, 0.3f, 0.9f), -0.4), Color(0.1f, 0.2f, 0.3f, 0));
    EXPECT_EQ(oskel::kit_color(Color(0.1f, 0.2f, 0.3f, 0.9f), 0.5), Color(0.1f, 0.2f, 0.3f, 0.5f));
    // An offset is made 32-bit before it is added.
    EXPECT_EQ(oskel::kit_offset(Vector2(1e8f, 0), 1.5, 0.1), Vector2(1e8f + 1.5f, 0.1f));
    // Script ints saturate; floats truncate toward zero; counts are capped.
    EXPECT_EQ(oskel::kit_i32(Variant(int64_t(1) << 40)), INT32_MAX);
    EXPECT_EQ(oskel::kit_i32(Variant(-2.7)), -2);
    EXPECT_EQ(oskel::kit_i32(Variant(nan)), 0);
    EXPECT_EQ(oskel::kit_i64(Variant(1e300)), INT64_MAX);
    EXPECT_EQ(oskel::kit_count(1e12), oskel::MAX_SCRIPT_COUNT);
    EXPECT_EQ(oskel::kit_count(-3.5), -3);
    // Reads never insert and answer nil where nothing is.
    Array a;
    a.push_back(7);
    EXPECT_EQ(int64_t(oskel::kit_at(a, 0)), 7);
    EXPECT_EQ(oskel::kit_at(a, 1).get_type(), Variant::NIL);
    EXPECT_EQ(oskel::kit_at(a, -1).get_type(), Variant::NIL);
    Dictionary d;
    EXPECT_EQ(int64_t(oskel::kit_get(d, "k", 3)), 3);
    EXPECT_TRUE(d.is_empty());
    EXPECT_EQ(oskel::kit_prop(nullptr, StringName("pos")).get_type(), Variant::NIL);
}

// Moving a figure by a multiple of 4 pixels keeps the fade pattern's phase: the same picture, shifted.
TEST_F(KitFixture, AGlyphMovedByFourPixelsIsTheSamePictureMoved) {
    Dictionary glyphs;
    Array rows;
    rows.push_back("1221");
    rows.push_back("3003");
    rows.push_back(".22.");
    glyphs["g"] = rows;
    kit::call(kd, "set_relic", glyphs, Dictionary(), Callable());
    native->paint_glyph(route(), "g", native->relic_palette("g"), false, Vector2(10, 20), 2.0, 0.6);
    native->paint_glyph(oskel::DrawRoute(expect_ci), "g", native->relic_palette("g"), false, Vector2(14, 28),
                        2.0, 0.6);
    EXPECT_FALSE(log().empty());
    EXPECT_TRUE(kittest::same_up_to(log(), expected_log(), Vector2(4, 8)));
    EXPECT_FALSE(kittest::same_up_to(log(), expected_log(), Vector2(4, 4)));
}

} // namespace
