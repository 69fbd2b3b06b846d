// DrawRec as the scripts and the drawers use it: recording through the script methods and the native
// operations, replay with a fade into a canvas item, slot comparison, and the process-wide active recorder.

#include "draw/draw_rec.hpp"

#include "draw_base_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/classes.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace godot;
using oskel::DrawRec;

namespace {

using drawtest::CanvasTarget;
using drawtest::TestTexture;

const Color COL(0.25f, 0.5f, 0.75f, 0.8f);
// Halving is exact in float32, so faded alphas compare exactly.
constexpr double FADE = 0.5;
// COL with its alpha multiplied by FADE, 0.8 * 0.5 = 0.4; a fade leaves red, green and blue alone.
const Color FADED(0.25f, 0.5f, 0.75f, 0.4f);

PackedVector2Array points(std::initializer_list<Vector2> p_points) {
    return PackedVector2Array(p_points);
}
PackedColorArray colors(std::initializer_list<Color> p_colors) {
    return PackedColorArray(p_colors);
}

// The pointer is borrowed: it is valid only while some Variant still holds the recorder. It is
// null for anything that is not a DrawRec, and the callers dereference it unchecked, so pass only
// what recorder() returned.
DrawRec *native(const Variant &p_rec) {
    return Object::cast_to<DrawRec>(static_cast<Object *>(p_rec));
}

std::string text(const Variant &p_value) {
    return std::string(p_value.stringify().utf8().get_data());
}

// DrawRec::active is shared by the whole process, so a recorder left open by one test would catch
// the drawing of the next. The fixture therefore checks that none is active both before and after
// each test, and a test that calls begin must also call end or free the recorder.
class DrawRecTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        // Errors logged by earlier tests are dropped here, so a test that expects an empty error
        // list sees only its own.
        kit::clear_engine_errors();
        ASSERT_EQ(DrawRec::active, nullptr);
    }
    void TearDown() override { EXPECT_EQ(DrawRec::active, nullptr) << "a test left a recorder active"; }

    static Variant recorder() { return kit::make("DrawRec"); }
};

// The library's classes in their fixed registration order.
const std::vector<std::string> REGISTRATION_ORDER = {
    "BootPresent", "CrowdCore",   "ParticleCore", "SpriteBatch", "SnapScan",    "PartClock", "MarkClock",
    "ActClock",    "GunMechCore", "RepCore",      "FxDraw",      "ArsenalDraw", "ShapeGen",  "ZoneDraw",
    "FxItems",     "FuryEmbers",  "KitDraw",      "UiMeshN",     "DrawRec",     "ResCore",   "ResFx",
    "NProfApi",    "CombatSim",   "SimModule",    "EnemyRef",    "SimEnemies",  "SimShots",  "ShotRef",
    "SimWeapons",  "SimFx",       "SimPickups",   "PickupRef",   "SimZones"};

TEST_F(DrawRecTest, RegisteredAtItsPositionWithItsMethodTable) {
    // Every class registered before DrawRec has an earlier position, every one after it a later one.
    const auto position = [](const std::string &p_name) {
        // A name missing from the list gets the list's size as its position, which is later than
        // DrawRec. A class unknown to the list therefore passes only if it is registered after
        // DrawRec.
        return std::find(REGISTRATION_ORDER.begin(), REGISTRATION_ORDER.end(), p_name) -
               REGISTRATION_ORDER.begin();
    };
    const std::vector<kit::ClassRow> classes = kit::classes();
    const auto at = std::find_if(classes.begin(), classes.end(),
                                 [](const kit::ClassRow &c) { return c.name == "DrawRec"; });
    // The iterator is dereferenced on the next lines, so a missing class has to stop the test
    // here.
    ASSERT_NE(at, classes.end());
    EXPECT_EQ(at->parent, "RefCounted");
    EXPECT_FALSE(at->is_abstract);
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it == at) continue;
        // Only the side of DrawRec on which a class falls is compared. Two classes on the same
        // side may swap places without failing this test.
        EXPECT_EQ(position(it->name) < position("DrawRec"), it < at) << it->name;
    }

    struct Row {
        std::string name;
        std::vector<std::string> args;
    };
    // Bound methods are matched to these rows by index, so the order of binding is checked as well
    // as the names. A new script method needs a row at the same place.
    const std::vector<Row> table = {
        {"same", {"a", "b", "eps"}},
        {"begin", {"slot"}},
        {"end", {}},
        {"clear", {}},
        {"size", {"slot"}},
        {"emit", {"slot", "ci", "fade"}},
        {"xform", {"xf"}},
        {"tex_region", {"tex", "dst", "src", "col", "transpose", "clip"}},
        {"tex_rect", {"tex", "dst", "tile", "col", "transpose"}},
        {"rect", {"dst", "col"}},
        {"line", {"a", "b", "col", "width", "aa"}},
        {"circle", {"c", "radius", "col", "aa"}},
        {"polyline", {"pts", "cols", "width", "aa"}},
        {"multiline", {"pts", "cols", "width", "aa"}},
        {"polygon", {"pts", "cols", "uvs", "tex"}},
        {"tris", {"idx", "pts", "cols"}},
    };
    const std::vector<kit::MethodRow> bound = kit::methods_of("DrawRec");
    ASSERT_EQ(bound.size(), table.size());
    for (size_t i = 0; i < table.size(); i++) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(bound[i].name, table[i].name);
        EXPECT_EQ(bound[i].arg_names, table[i].args);
        // No method has default values, so a script has to pass every argument listed in the
        // table.
        EXPECT_TRUE(bound[i].default_values.empty());
        EXPECT_FALSE(bound[i].is_static);
        EXPECT_FALSE(bound[i].is_const);
    }
}

// One row per op: the same command recorded through the script method and through the native operation,
// and the server call its replay must make with the fade applied.
struct OpCase {
    // The script and native functions each record exactly one command into a slot that is already
    // open. The args function gives the arguments expected after a fade of FADE, without the
    // leading canvas item.
    std::string name;
    std::function<void(const Variant &rec, const TestTexture &tex)> script;
    std::function<void(DrawRec &rec, const TestTexture &tex)> native;
    std::string call;
    std::function<std::vector<Variant>(const TestTexture &tex)> args;
};

// The lambdas capture the local fixtures by value, because they run after this function has
// returned. Capturing by reference would leave them reading destroyed rectangles and arrays.
std::vector<OpCase> op_cases() {
    const Rect2 dst(1.5f, 2.5f, 8, 6);
    const Rect2 src(4, 8, 8, 6);
    const Vector2 a(1, 2);
    const Vector2 b(30.5f, 4);
    const PackedVector2Array pts = points({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const PackedColorArray cols = colors({COL, Color(1, 0, 0, 1), Color(0, 1, 0, 0.5f), COL});
    // The fade multiplies each colour's own alpha: 1 becomes 0.5, and 0.5 becomes 0.25.
    const PackedColorArray faded_cols = colors({FADED, Color(1, 0, 0, 0.5f), Color(0, 1, 0, 0.25f), FADED});
    // Four points make two separate segments in a multiline, hence two colours where the polyline
    // has four.
    const PackedColorArray seg_cols = colors({COL, Color(1, 0, 0, 1)});
    const PackedColorArray faded_seg_cols = colors({FADED, Color(1, 0, 0, 0.5f)});
    const PackedVector2Array uvs = points({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const PackedInt32Array idx = {0, 1, 2, 0, 2, 3};
    const Transform2D xf(Vector2(2, 0.5f), Vector2(-0.5f, 3), Vector2(10, 20));
    return {
        {"xform", [=](const Variant &r, const TestTexture &) { kit::call(r, "xform", xf); },
         [=](DrawRec &r, const TestTexture &) { r.record_xform(xf); }, "canvas_item_add_set_transform",
         [=](const TestTexture &) { return std::vector<Variant>{xf}; }},
        {"tex_region",
         [=](const Variant &r, const TestTexture &t) {
             // The script method takes the texture object and the native operation its server RID,
             // yet both must replay with the same RID. Transpose and clip are given opposite
             // values, so swapping the two flags would show up in the replayed arguments.
             kit::call(r, "tex_region", t.object, dst, src, COL, true, false);
         },
         [=](DrawRec &r, const TestTexture &t) { r.record_tex_region(dst, t.rid, src, COL, true, false); },
         "canvas_item_add_texture_rect_region",
         [=](const TestTexture &t) { return std::vector<Variant>{dst, t.rid, src, FADED, true, false}; }},
        {"tex_rect",
         [=](const Variant &r, const TestTexture &t) {
             kit::call(r, "tex_rect", t.object, dst, true, COL, true);
         },
         [=](DrawRec &r, const TestTexture &t) { r.record_tex_rect(dst, t.rid, true, COL, true); },
         "canvas_item_add_texture_rect",
         [=](const TestTexture &t) {
             return std::vector<Variant>{dst, t.rid, true, FADED, true};
         }},
        {"rect", [=](const Variant &r, const TestTexture &) { kit::call(r, "rect", dst, COL); },
         [=](DrawRec &r, const TestTexture &) { r.record_rect(dst, COL, false); }, "canvas_item_add_rect",
         [=](const TestTexture &) {
             // The script's rect has no antialiasing argument, so the native call passes false to
             // match it.
             return std::vector<Variant>{dst, FADED, false};
         }},
        {"line", [=](const Variant &r, const TestTexture &) { kit::call(r, "line", a, b, COL, 2.5, true); },
         [=](DrawRec &r, const TestTexture &) { r.record_line(a, b, COL, true, 2.5f); },
         "canvas_item_add_line",
         [=](const TestTexture &) {
             // The width 2.5 is exact in float32, so it comes back unchanged and can be compared
             // with the double. The native operation takes the antialiasing flag before the width,
             // the reverse of the script method and of the server call.
             return std::vector<Variant>{a, b, FADED, 2.5, true};
         }},
        {"polyline",
         [=](const Variant &r, const TestTexture &) { kit::call(r, "polyline", pts, cols, 1.5, true); },
         [=](DrawRec &r, const TestTexture &) {
             r.record_lines(oskel::DRAW_OP_POLYLINE, pts, cols, true, 1.5f);
         },
         "canvas_item_add_polyline",
         [=](const TestTexture &) {
             return std::vector<Variant>{pts, faded_cols, 1.5, true};
         }},
        // A multiline takes one colour per segment.
        {"multiline",
         [=](const Variant &r, const TestTexture &) { kit::call(r, "multiline", pts, seg_cols, 3.0, false); },
         [=](DrawRec &r, const TestTexture &) {
             r.record_lines(oskel::DRAW_OP_MULTILINE, pts, seg_cols, false, 3.0f);
         },
         "canvas_item_add_multiline",
         [=](const TestTexture &) {
             return std::vector<Variant>{pts, faded_seg_cols, 3.0, false};
         }},
        {"polygon",
         [=](const Variant &r, const TestTexture &t) { kit::call(r, "polygon", pts, cols, uvs, t.object); },
         [=](DrawRec &r, const TestTexture &t) {
             // A polygon has no index list of its own, so the mesh operation gets an empty one;
             // only the triangle op below fills it.
             r.record_mesh(oskel::DRAW_OP_POLYGON, PackedInt32Array(), pts, cols, uvs, t.rid);
         },
         "canvas_item_add_polygon",
         [=](const TestTexture &t) {
             return std::vector<Variant>{pts, faded_cols, uvs, t.rid};
         }},
        {"tris", [=](const Variant &r, const TestTexture &) { kit::call(r, "tris", idx, pts, cols); },
         [=](DrawRec &r, const TestTexture &) {
             r.record_mesh(oskel::DRAW_OP_TRIS, idx, pts, cols, PackedVector2Array(), RID());
         },
         "canvas_item_add_triangle_array",
         [=](const TestTexture &) {
             // The script method takes only indices, points and colours. The replay has to fill in
             // the rest of the server call: empty uvs, bones and weights, no texture, and -1 as
             // the count, which tells the server to use all the indices.
             return std::vector<Variant>{
                 idx,   pts, faded_cols, PackedVector2Array(), PackedInt32Array(), PackedFloat32Array(),
                 RID(), -1};
         }},
        {"circle", [=](const Variant &r, const TestTexture &) { kit::call(r, "circle", a, 4.5, COL, true); },
         [=](DrawRec &r, const TestTexture &) { r.record_circle(a, 4.5f, COL, true); },
         "canvas_item_add_circle",
         [=](const TestTexture &) {
             return std::vector<Variant>{a, 4.5, FADED, true};
         }},
    };
}

// The size check guards the indexing below it. A failed ASSERT leaves only this helper, not the
// calling test, so the caller carries on with its next check.
void expect_args(const kit::CanvasCmd &p_cmd, const std::string &p_call, const std::vector<Variant> &p_args) {
    EXPECT_EQ(p_cmd.name, p_call);
    ASSERT_EQ(p_cmd.args.size(), p_args.size()) << p_call;
    for (size_t i = 0; i < p_args.size(); i++) {
        EXPECT_EQ(p_cmd.args[i], p_args[i])
            << p_call << " argument " << i << ": " << text(p_cmd.args[i]) << " vs " << text(p_args[i]);
    }
}

// Each op is recorded twice, once through each entry point, into a fresh recorder and replayed
// into a fresh canvas item. Both passes are held to the same expected call, so the two ways of
// recording cannot drift apart.
TEST_F(DrawRecTest, EveryOpReplaysAsItsServerCallWithTheFade) {
    const TestTexture tex(16, 16);
    for (const OpCase &c : op_cases()) {
        SCOPED_TRACE(c.name);
        for (bool through_script : {true, false}) {
            SCOPED_TRACE(through_script ? "script method" : "native operation");
            const Variant rec = recorder();
            kit::call(rec, "begin", 3);
            if (through_script) {
                c.script(rec, tex);
            } else {
                c.native(*native(rec), tex);
            }
            kit::call(rec, "end");
            ASSERT_EQ(int64_t(kit::call(rec, "size", 3)), 1);

            CanvasTarget target;
            // The result counts replayed commands, not server calls: a lone transform returns 1
            // although three calls reach the canvas.
            EXPECT_EQ(int64_t(kit::call(rec, "emit", 3, target.node, FADE)), 1);
            const std::vector<kit::CanvasCmd> &log = kit::canvas_log(target.rid);
            const bool framed = c.name == "xform";
            // A transform logs identity, the recorded transform and identity again; any other op
            // logs one call. The command under test is therefore at index 1 or index 0.
            ASSERT_EQ(log.size(), framed ? 3u : 1u);
            if (framed) {
                // A recorded transform is framed by the identity, so it cannot leak into later drawing.
                expect_args(log[0], c.call, {Transform2D()});
                expect_args(log[2], c.call, {Transform2D()});
            }
            expect_args(log[framed ? 1 : 0], c.call, c.args(tex));
        }
    }
    EXPECT_TRUE(kit::engine_errors().empty());
}

// Three rects are replayed at three different fades from one recording. The fade must apply to the
// outgoing calls only, so no replay may change what a later one draws.
TEST_F(DrawRecTest, ReplayRepeatsAndLeavesTheSlotAsItWas) {
    const Variant rec = recorder();
    kit::call(rec, "begin", 2);
    for (int i = 0; i < 3; i++) kit::call(rec, "rect", Rect2(float(i), 0, 1, 1), COL);
    kit::call(rec, "end");

    CanvasTarget first;
    CanvasTarget second;
    EXPECT_EQ(int64_t(kit::call(rec, "emit", 2, first.node, FADE)), 3);
    EXPECT_EQ(int64_t(kit::call(rec, "emit", 2, first.node, 1.0)), 3);
    EXPECT_EQ(int64_t(kit::call(rec, "emit", 2, second.node, 2.0)), 3);
    EXPECT_EQ(int64_t(kit::call(rec, "size", 2)), 3);

    // Both replays into the first item land in one log: entries 0 to 2 come from the fade of 0.5
    // and entries 3 to 5 from the fade of 1.
    const std::vector<kit::CanvasCmd> &log = kit::canvas_log(first.rid);
    ASSERT_EQ(log.size(), 6u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Color(log[size_t(i)].args[1]).a, 0.4f);
        // The second replay is back at 0.8. Had the first one written its fade into the slot, this
        // would be 0.4.
        EXPECT_EQ(Color(log[size_t(i) + 3].args[1]).a, 0.8f);
    }
    // No clamping: a fade above 1 lifts alpha above 1.
    EXPECT_EQ(Color(kit::canvas_log(second.rid)[0].args[1]).a, 1.6f);
}

// Slot 0 holds a command, so the first two calls return 0 because of their target alone. With a
// good target, slots 8 and -1 are out of range and slot 1 is in range but was never recorded.
TEST_F(DrawRecTest, EmitDrawsNothingForBadTargetsSlotsAndEmptySlots) {
    const Variant rec = recorder();
    kit::call(rec, "begin", 0);
    kit::call(rec, "rect", Rect2(0, 0, 1, 1), COL);
    kit::call(rec, "end");
    CanvasTarget target;
    // A DrawRec is a live object but not a CanvasItem, so this covers a failed cast as well as the
    // null case.
    const Variant not_canvas = recorder();

    EXPECT_EQ(int64_t(kit::call(rec, "emit", 0, Variant(), FADE)), 0);
    EXPECT_EQ(int64_t(kit::call(rec, "emit", 0, not_canvas, FADE)), 0);
    EXPECT_EQ(int64_t(kit::call(rec, "emit", 8, target.node, FADE)), 0);
    EXPECT_EQ(int64_t(kit::call(rec, "emit", -1, target.node, FADE)), 0);
    EXPECT_EQ(int64_t(kit::call(rec, "emit", 1, target.node, FADE)), 0);
    EXPECT_TRUE(kit::canvas_log(target.rid).empty());
    EXPECT_EQ(int64_t(kit::call(rec, "size", 8)), 0);
    EXPECT_EQ(int64_t(kit::call(rec, "size", -1)), 0);
}

// A polygon's uvs are found at the same offset as its points, so uv i belongs to point i
// throughout the slot. Commands recorded earlier without uvs have to be padded for that to hold.
TEST_F(DrawRecTest, PolygonUvsShareThePointOffset) {
    const Variant rec = recorder();
    kit::call(rec, "begin", 0);
    kit::call(rec, "polyline", points({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), colors({COL}), 1.0, false);
    const PackedVector2Array uvs = points({{0.5f, 0.5f}, {1, 0}, {0, 1}});
    kit::call(rec, "polygon", points({{0, 0}, {4, 0}, {0, 4}}), colors({COL}), uvs, Variant());
    kit::call(rec, "end");

    const oskel::DrawSlot *slot = native(rec)->slot(0);
    // The polyline's 4 points bring no uvs, so 4 zero vectors stand ahead of the polygon's 3,
    // making 7. The polygon's first uv is thus at index 4, as is its first point.
    ASSERT_EQ(slot->uvs.size(), 7u);
    for (int i = 0; i < 4; i++) EXPECT_EQ(slot->uvs[size_t(i)], Vector2());
    EXPECT_EQ(slot->uvs[4], Vector2(0.5f, 0.5f));

    CanvasTarget target;
    kit::call(rec, "emit", 0, target.node, 1.0);
    const std::vector<kit::CanvasCmd> &log = kit::canvas_log(target.rid);
    ASSERT_EQ(log.size(), 2u);
    // The padding stays inside the slot; the server receives only the polygon's own three uvs.
    EXPECT_EQ(PackedVector2Array(log[1].args[2]), uvs);
    EXPECT_EQ(RID(log[1].args[3]), RID());
}

// More uvs than points used to spill into the next command's range, and a later command then cut the shared
// list, so the first polygon's replay read past its end.
TEST_F(DrawRecTest, ReplayNeverReadsPastTheUvList) {
    const Variant rec = recorder();
    kit::call(rec, "begin", 0);
    const PackedVector2Array tri = points({{0, 0}, {4, 0}, {0, 4}});
    const PackedVector2Array five = points({{0, 0}, {1, 0}, {0, 1}, {9, 9}, {9, 9}});
    kit::call(rec, "polygon", tri, colors({COL}), five, Variant());
    kit::call(rec, "polygon", tri, colors({COL}), points({{0.5f, 0.5f}}), Variant());
    kit::call(rec, "end");
    const oskel::DrawSlot *slot = native(rec)->slot(0);
    // Five uvs for three points are cut to three, one for each point. The single uv of the second
    // polygon is kept as one and is not stretched to match its points.
    EXPECT_EQ(slot->cmds[0].uv_count, 3);
    EXPECT_EQ(slot->cmds[1].uv_count, 1);

    CanvasTarget target;
    EXPECT_EQ(int64_t(kit::call(rec, "emit", 0, target.node, 1.0)), 2);
    const std::vector<kit::CanvasCmd> &log = kit::canvas_log(target.rid);
    ASSERT_GE(log.size(), 1u);
    // The two surplus (9, 9) entries are gone, and the second polygon's uv has not overwritten any
    // of these three.
    EXPECT_EQ(PackedVector2Array(log[0].args[2]), points({{0, 0}, {1, 0}, {0, 1}}));
}

TEST_F(DrawRecTest, ScriptRecordingConvertsLikeTheNatives) {
    const Variant rec = recorder();
    kit::call(rec, "begin", 0);
    // Widths and radii are stored as float32; rect is never antialiased.
    kit::call(rec, "line", Vector2(), Vector2(1, 1), COL, 0.1, false);
    kit::call(rec, "rect", Rect2(0, 0, 1, 1), COL);
    kit::call(rec, "end");
    const oskel::DrawSlot *slot = native(rec)->slot(0);
    ASSERT_EQ(slot->cmds.size(), 2u);
    // The script passes 0.1 as a double, which differs from 0.1f. Equality here shows that the
    // width was narrowed when it was recorded.
    EXPECT_EQ(slot->cmds[0].width, 0.1f);
    EXPECT_EQ(slot->cmds[1].flags, 0);
}

// Texture regions of an AtlasTexture are recorded on its atlas, clipped to its region.
TEST_F(DrawRecTest, AtlasRegionsResolveToTheAtlas) {
    const TestTexture atlas(128, 64);
    // The wanted rectangles are read only when recorded is true; the rows that expect no command
    // leave them empty.
    struct Case {
        std::string name;
        Rect2 region;
        Rect2 margin;
        bool filter_clip;
        Rect2 dst;
        Rect2 src;
        bool recorded;
        Rect2 want_dst;
        Rect2 want_src;
    };
    // A source rectangle is relative to the AtlasTexture, so the region's origin is added and the
    // margin subtracted. In the first row x runs from 24 to 40 but the region is 32 wide, so 8 of
    // 16 pixels remain: the destination width halves to 8, and the source starts at 16 + 24 = 40.
    // In the left-clipped row the scale is 2, so cutting 8 source pixels moves the destination by
    // 16. In the mirrored row the surviving left half is drawn on the right, at x 8 with width -8.
    const std::vector<Case> cases = {
        {"inside the region", Rect2(16, 16, 32, 32), Rect2(), false, Rect2(0, 0, 16, 16),
         Rect2(24, 0, 16, 16), true, Rect2(0, 0, 8, 16), Rect2(40, 16, 8, 16)},
        {"margin shifts the source", Rect2(16, 16, 32, 32), Rect2(4, 2, 8, 4), true, Rect2(0, 0, 8, 8),
         Rect2(4, 2, 8, 8), true, Rect2(0, 0, 8, 8), Rect2(16, 16, 8, 8)},
        {"empty source takes the region", Rect2(8, 4, 16, 8), Rect2(), false, Rect2(10, 10, 32, 16), Rect2(),
         true, Rect2(10, 10, 32, 16), Rect2(8, 4, 16, 8)},
        {"scaled, clipped on the left", Rect2(16, 16, 32, 32), Rect2(), false, Rect2(0, 0, 32, 32),
         Rect2(-8, 0, 16, 16), true, Rect2(16, 0, 16, 32), Rect2(16, 16, 8, 16)},
        {"mirrored keeps the clipped side", Rect2(16, 16, 32, 32), Rect2(), false, Rect2(0, 0, -16, 16),
         Rect2(24, 0, 16, 16), true, Rect2(8, 0, -8, 16), Rect2(40, 16, 8, 16)},
        {"outside the region", Rect2(16, 16, 32, 32), Rect2(), false, Rect2(0, 0, 16, 16),
         Rect2(40, 0, 16, 16), false, Rect2(), Rect2()},
        // Nothing has a size here: the scale would divide by zero.
        {"zero height source and region", Rect2(16, 16, 32, 0), Rect2(), false, Rect2(0, 0, 16, 16),
         Rect2(0, 0, 16, 0), false, Rect2(), Rect2()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Variant at = drawtest::atlas_texture(atlas, c.region, c.margin, c.filter_clip);
        const Variant rec = recorder();
        kit::call(rec, "begin", 0);
        // The clip argument is always the opposite of the texture's own filter clip, so a recorder
        // that used the argument would fail the flag check in every recorded row.
        kit::call(rec, "tex_region", at, c.dst, c.src, COL, false, !c.filter_clip);
        kit::call(rec, "end");
        const oskel::DrawSlot *slot = native(rec)->slot(0);
        // This must be an ASSERT, since the code below reads the first command of the slot.
        ASSERT_EQ(slot->cmds.size(), c.recorded ? 1u : 0u);
        if (!c.recorded) continue;
        const oskel::DrawCmd &cmd = slot->cmds[0];
        EXPECT_EQ(cmd.op, oskel::DRAW_OP_TEX_REGION);
        EXPECT_EQ(cmd.texture, atlas.rid);
        EXPECT_EQ(Rect2(cmd.dst[0], cmd.dst[1], cmd.dst[2], cmd.dst[3]), c.want_dst);
        EXPECT_EQ(Rect2(cmd.src[0], cmd.src[1], cmd.src[2], cmd.src[3]), c.want_src);
        // The clip flag follows the AtlasTexture's own filter clip, not the argument.
        EXPECT_EQ(cmd.flags, c.filter_clip ? oskel::DRAW_FLAG_CLIP_UV : 0);
    }
}

TEST_F(DrawRecTest, TexturesThatCannotBeDrawnRecordNothing) {
    const TestTexture tex(8, 8);
    const Variant no_atlas = kit::make("AtlasTexture");
    const Variant not_texture = recorder();
    const Variant rec = recorder();
    kit::call(rec, "begin", 0);
    // Three values fail in different ways: null, an object that is no texture, and an AtlasTexture
    // with no atlas set. None of them may leave a command behind, whether it comes through
    // tex_region or tex_rect.
    for (const Variant &t : {Variant(), not_texture, no_atlas}) {
        kit::call(rec, "tex_region", t, Rect2(0, 0, 4, 4), Rect2(0, 0, 4, 4), COL, false, true);
        kit::call(rec, "tex_rect", t, Rect2(0, 0, 4, 4), false, COL, false);
    }
    EXPECT_EQ(int64_t(kit::call(rec, "size", 0)), 0);

    // A polygon with something other than a texture is recorded untextured.
    kit::call(rec, "polygon", points({{0, 0}, {1, 0}, {0, 1}}), colors({COL}), PackedVector2Array(),
              not_texture);
    kit::call(rec, "end");
    ASSERT_EQ(int64_t(kit::call(rec, "size", 0)), 1);
    // The polygon still counts as one command. A bad texture costs it only its texture, whereas
    // the texture ops above are dropped whole.
    EXPECT_FALSE(native(rec)->slot(0)->cmds[0].texture.is_valid());
}

// A plain texture rect would draw the whole atlas, so the op changes to a region draw whose source
// is the AtlasTexture's region.
TEST_F(DrawRecTest, TexRectOfAnAtlasTextureIsAClippedRegion) {
    const TestTexture atlas(64, 64);
    const Variant at = drawtest::atlas_texture(atlas, Rect2(8, 8, 16, 16), Rect2(), false);
    const Variant rec = recorder();
    kit::call(rec, "begin", 0);
    kit::call(rec, "tex_rect", at, Rect2(0, 0, 32, 32), true, COL, true);
    kit::call(rec, "end");
    const oskel::DrawSlot *slot = native(rec)->slot(0);
    ASSERT_EQ(slot->cmds.size(), 1u);
    const oskel::DrawCmd &cmd = slot->cmds[0];
    EXPECT_EQ(cmd.op, oskel::DRAW_OP_TEX_REGION);
    EXPECT_EQ(cmd.texture, atlas.rid);
    EXPECT_EQ(Rect2(cmd.src[0], cmd.src[1], cmd.src[2], cmd.src[3]), Rect2(8, 8, 16, 16));
    // The destination stays at 32 by 32 while the source is 16 by 16, so the region is stretched
    // over it even though tile was requested.
    EXPECT_EQ(Rect2(cmd.dst[0], cmd.dst[1], cmd.dst[2], cmd.dst[3]), Rect2(0, 0, 32, 32));
    // Transpose is kept, the tile flag has no place in a region.
    EXPECT_EQ(cmd.flags, oskel::DRAW_FLAG_TRANSPOSE);
}

// Fills slots 0 and 1 of a recorder with one command each, made by the two functions.
std::string compare(const std::function<void(DrawRec &)> &p_a, const std::function<void(DrawRec &)> &p_b,
                    double p_eps) {
    const Variant rec = kit::make("DrawRec");
    DrawRec &r = *native(rec);
    r.begin(0);
    p_a(r);
    // Calling begin again without an end moves recording to slot 1 and leaves slot 0 as it was
    // filled. One end then closes the recorder, which the fixture requires.
    r.begin(1);
    p_b(r);
    r.end();
    return text(kit::call(rec, "same", 0, 1, p_eps));
}

// The values are captured by copy, since the returned function runs after this one has ended.
std::function<void(DrawRec &)> rect_at(float p_x, bool p_aa = false) {
    return [=](DrawRec &r) { r.record_rect(Rect2(p_x, 0, 4, 4), COL, p_aa); };
}

std::function<void(DrawRec &)> polyline(std::initializer_list<Vector2> p_pts,
                                        std::initializer_list<Color> p_cols) {
    // The arrays copy the points and colours now. An initializer_list does not own its elements,
    // so capturing the lists themselves would leave the returned function reading freed memory.
    const PackedVector2Array pts(p_pts);
    const PackedColorArray cols(p_cols);
    return [=](DrawRec &r) { r.record_lines(oskel::DRAW_OP_POLYLINE, pts, cols, false, 1); };
}

// Takes the word after the first colon: "cmd 0 of 1/1: op op=3 ..." gives "op". A message without
// a colon and space, such as "count 3 vs 4", comes back whole. If no space follows the reason,
// substr stops at the end of the string.
std::string reason_of(const std::string &p_message) {
    const size_t colon = p_message.find(": ");
    const size_t space = p_message.find(' ', colon + 2);
    // Without a colon the sum in the line above has wrapped around, so this check has to come
    // before either position is used.
    if (colon == std::string::npos) return p_message;
    return p_message.substr(colon + 2, space - colon - 2);
}

TEST_F(DrawRecTest, SameNamesTheFirstDifference) {
    const TestTexture t1(4, 4);
    const TestTexture t2(4, 4);
    struct Case {
        std::string name;
        std::function<void(DrawRec &)> a;
        std::function<void(DrawRec &)> b;
        double eps;
        std::string reason;
    };
    const float nan = std::nanf("");
    // Each row pins the label of the first field that differs. The tolerance rows agree with a
    // limit of eps * (1 + |a|): for a = 100 and eps 0.01 it is 1.01, so 100.5 passes. For a = 0
    // and eps 0.5 it is 0.5 and 0.6 fails, but for a = 0.6 it is 0.8 and 0 passes. Swapping the
    // two slots can therefore change the answer.
    const std::vector<Case> cases = {
        {"identical", rect_at(1), rect_at(1), 0, ""},
        {"antialiasing only", rect_at(1, false), rect_at(1, true), 0, "op"},
        {"op", rect_at(1), [](DrawRec &r) { r.record_circle(Vector2(1, 0), 4, COL, false); }, 0, "op"},
        {"texture", [&](DrawRec &r) { r.record_tex_region(Rect2(), t1.rid, Rect2(), COL, false, true); },
         [&](DrawRec &r) { r.record_tex_region(Rect2(), t2.rid, Rect2(), COL, false, true); }, 0, "tex"},
        {"source",
         [&](DrawRec &r) { r.record_tex_region(Rect2(), t1.rid, Rect2(0, 0, 4, 4), COL, false, true); },
         [&](DrawRec &r) { r.record_tex_region(Rect2(), t1.rid, Rect2(0, 1, 4, 4), COL, false, true); }, 0,
         "src"},
        {"colour", rect_at(1), [](DrawRec &r) { r.record_rect(Rect2(1, 0, 4, 4), Color(0, 0, 0, 1), false); },
         0.01, "col"},
        {"width", [](DrawRec &r) { r.record_line(Vector2(), Vector2(1, 1), COL, false, 1); },
         [](DrawRec &r) { r.record_line(Vector2(), Vector2(1, 1), COL, false, 2); }, 0.01, "width"},
        {"point counts", polyline({{0, 0}, {1, 1}, {2, 2}}, {COL}), polyline({{0, 0}, {1, 1}}, {COL}), 0,
         "counts"},
        {"fourth point", polyline({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {COL}),
         polyline({{0, 0}, {1, 1}, {2, 2}, {3, 4}}, {COL}), 0.01, "pt3"},
        {"second colour", polyline({{0, 0}, {1, 1}}, {COL, COL}), polyline({{0, 0}, {1, 1}}, {COL, Color()}),
         0.01, "pcol1"},
        {"within 1.01 of 100", rect_at(100), rect_at(100.5f), 0.01, ""},
        {"0.02 off 0 is beyond 0.01", rect_at(0), rect_at(0.02f), 0.01, "dst"},
        // The tolerance scales with slot a's value only.
        {"0 against 0.6 at eps 0.5", rect_at(0), rect_at(0.6f), 0.5, "dst"},
        {"0.6 against 0 at eps 0.5", rect_at(0.6f), rect_at(0), 0.5, ""},
        {"NaN never matches", rect_at(nan), rect_at(nan), 1, "dst"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = compare(c.a, c.b, c.eps);
        if (c.reason.empty()) {
            EXPECT_EQ(message, "");
        } else {
            // The full message is attached, because the extracted reason alone does not show the
            // differing values.
            EXPECT_EQ(reason_of(message), c.reason) << message;
        }
    }
}

// The two rects differ only in antialiasing, so the reason is "op" while both sides print the same
// values. The rectangles and colours are formatted by the engine's own stringify, so the expected
// text follows its number format; the labels, spacing and order are fixed here.
TEST_F(DrawRecTest, SameWritesTheCommandInTheEngineTextForms) {
    const Rect2 r(1.5f, 2.5f, 3.5f, 4.5f);
    const std::string message = compare([&](DrawRec &d) { d.record_rect(r, COL, false); },
                                        [&](DrawRec &d) { d.record_rect(r, COL, true); }, 0);
    const std::string rect_text = text(Variant(r));
    const std::string zero = text(Variant(Rect2()));
    const std::string col = text(Variant(COL));
    EXPECT_EQ(message, "cmd 0 of 1/1: op op=3 dst=" + rect_text + " vs " + rect_text + " col=" + col +
                           " vs " + col + " src=" + zero + " vs " + zero);
}

TEST_F(DrawRecTest, SameAnswersCountsAndBadSlots) {
    const Variant rec = recorder();
    DrawRec &r = *native(rec);
    for (int slot : {0, 1}) {
        r.begin(slot);
        for (int i = 0; i < 3; i++) r.record_rect(Rect2(float(i), 0, 1, 1), COL, false);
    }
    // Slot 1 was opened last and is still recording, so this fourth rect goes there and the counts
    // become 3 and 4.
    r.record_rect(Rect2(9, 0, 1, 1), COL, false);
    r.end();
    // The first three commands are equal in both slots, yet the answer gives only the counts, in
    // the order the slots were passed.
    EXPECT_EQ(text(kit::call(rec, "same", 0, 1, 0.0)), "count 3 vs 4");
    EXPECT_EQ(text(kit::call(rec, "same", 1, 0, 0.0)), "count 4 vs 3");
    // A slot compared with itself at zero tolerance is equal, which is answered with an empty
    // string.
    EXPECT_EQ(text(kit::call(rec, "same", 0, 0, 0.0)), "");
    EXPECT_EQ(text(kit::call(rec, "same", 0, 9, 0.0)), "bad slot");
    EXPECT_EQ(text(kit::call(rec, "same", -1, 0, 0.0)), "bad slot");
}

TEST_F(DrawRecTest, TheLatestBeginIsTheActiveRecorder) {
    const Variant a = recorder();
    const Variant b = recorder();
    kit::call(a, "begin", 0);
    EXPECT_EQ(DrawRec::active, native(a));
    kit::call(b, "begin", 1);
    EXPECT_EQ(DrawRec::active, native(b));
    // A replaced recorder keeps its slot but no drawer reaches it; its own end leaves the other active.
    EXPECT_EQ(native(a)->current_slot(), 0);
    kit::call(a, "end");
    // Here end must clear the active pointer only if it still points to the recorder being ended.
    // Clearing it regardless would cut b off in the middle of its recording.
    EXPECT_EQ(DrawRec::active, native(b));
    // A second begin on the same recorder switches slots without an end between them, and the one
    // end below is enough to close it.
    kit::call(b, "begin", 5);
    EXPECT_EQ(native(b)->current_slot(), 5);
    kit::call(b, "end");
    EXPECT_EQ(DrawRec::active, nullptr);
}

TEST_F(DrawRecTest, BadSlotsAreIgnored) {
    const Variant rec = recorder();
    for (int slot : {8, -1, 1000}) {
        kit::call(rec, "begin", slot);
        EXPECT_EQ(DrawRec::active, nullptr);
        // A current slot of -1 means that the recorder is not recording.
        EXPECT_EQ(native(rec)->current_slot(), -1);
    }
    // With no slot open, both the script method and the native operation must drop the command
    // rather than write to slot -1. The loop below checks that no slot received it.
    kit::call(rec, "rect", Rect2(0, 0, 1, 1), COL);
    native(rec)->record_circle(Vector2(), 1, COL, false);
    for (int slot = 0; slot < DrawRec::SLOT_COUNT; slot++)
        EXPECT_EQ(int64_t(kit::call(rec, "size", slot)), 0);

    // While recording, a bad slot changes nothing either.
    kit::call(rec, "begin", 2);
    kit::call(rec, "begin", 9);
    // The rejected begin neither closes slot 2 nor moves away from it, so later commands would
    // still go there.
    EXPECT_EQ(native(rec)->current_slot(), 2);
    kit::call(rec, "end");
}

TEST_F(DrawRecTest, ARecorderFreedWhileActiveLeavesNoneActive) {
    Variant rec = recorder();
    kit::call(rec, "begin", 0);
    ASSERT_EQ(DrawRec::active, native(rec));
    // This drops the last reference, which destroys the recorder without an end. Its destruction
    // has to reset the active pointer, or the next drawer would write through a dangling one.
    rec = Variant();
    EXPECT_EQ(DrawRec::active, nullptr);
}

// Clearing in the middle of a recording must empty the stored data but keep the slot open, so the
// rect recorded afterwards becomes its only command.
TEST_F(DrawRecTest, ClearEmptiesEverySlotAndRecordingGoesOn) {
    const Variant rec = recorder();
    kit::call(rec, "begin", 4);
    kit::call(rec, "xform", Transform2D());
    kit::call(rec, "polyline", points({{0, 0}, {1, 1}}), colors({COL}), 1.0, false);
    kit::call(rec, "clear");
    EXPECT_EQ(int64_t(kit::call(rec, "size", 4)), 0);
    EXPECT_EQ(DrawRec::active, native(rec));
    kit::call(rec, "rect", Rect2(0, 0, 1, 1), COL);
    kit::call(rec, "end");
    const oskel::DrawSlot *slot = native(rec)->slot(4);
    EXPECT_EQ(slot->cmds.size(), 1u);
    // The shared point list is emptied along with the commands. Points left over from the polyline
    // would shift the offsets of whatever is recorded next.
    EXPECT_TRUE(slot->points.empty());
    // The transform was recorded before the clear. If its flag survived, the replay below would
    // log three calls for the one rect: identity, rect, identity.
    EXPECT_FALSE(slot->xform_set);

    // Without a recorded transform the replay is not framed.
    CanvasTarget target;
    kit::call(rec, "emit", 4, target.node, 1.0);
    EXPECT_EQ(kit::canvas_log(target.rid).size(), 1u);
}

// Two recorders are in play: the source is closed and replayed while the listener is the active
// one. Replay has to go straight to the server, so both commands reach the canvas and the
// listener's slot stays empty.
TEST_F(DrawRecTest, EmitWhileRecordingDrawsAndRecordsNothing) {
    const Variant source = recorder();
    kit::call(source, "begin", 0);
    kit::call(source, "rect", Rect2(0, 0, 2, 2), COL);
    kit::call(source, "circle", Vector2(5, 5), 2.0, COL, false);
    kit::call(source, "end");

    const Variant listener = recorder();
    kit::call(listener, "begin", 0);
    CanvasTarget target;
    EXPECT_EQ(int64_t(kit::call(source, "emit", 0, target.node, 1.0)), 2);
    kit::call(listener, "end");
    EXPECT_EQ(kit::canvas_log(target.rid).size(), 2u);
    EXPECT_EQ(int64_t(kit::call(listener, "size", 0)), 0);
}

// Both calls return early, the first for an empty slot and the second for a slot out of range. The
// zone must still count each of them, giving 2 in the second element of its entry.
TEST_F(DrawRecTest, EmitIsTimedInItsZoneOnEveryReturn) {
    kit::call_static("NProfApi", "enable", true);
    const Variant rec = recorder();
    CanvasTarget target;
    kit::call(rec, "emit", 0, target.node, 1.0);
    kit::call(rec, "emit", 9, target.node, 1.0);
    const Dictionary zones = kit::call_static("NProfApi", "take");
    // Profiling is switched off before the assertions, because a failed ASSERT returns at once and
    // would leave it on for the tests that follow.
    kit::call_static("NProfApi", "enable", false);
    const Array entry = zones["rec_emit"];
    ASSERT_EQ(entry.size(), 2);
    EXPECT_EQ(int64_t(entry[1]), 2);
}

} // namespace
