// ArsenalDraw's link to the shared painter: which objects it links, holds and resolves sprites from, and
// that nothing is drawn without a painter; recording through DrawRec; hostile counts.

#include "arsenal_test_kit.hpp"

#include "kit/raster.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <chrono>

using namespace godot;
using namespace arsenaltest;

namespace {

// Checks what ArsenalDraw does before, during and after being linked to a painter. Unlike the
// other arsenal fixtures, this one does not link in SetUp, so each test decides when link() runs
// and which atlas is in place by then. draw_all exercises the drawing methods together, either to
// show that nothing is drawn or to fill a log or recording. The last test feeds orbit_look extreme
// counts and bounds both its time and its commands.
class ArsenalLinks : public ArsenalFixture {
protected:
    // One call of every drawing method, each drawing something once a painter is linked.
    void draw_all() { draw_all(item); }
    // The trail needs two lists because a smear joins points of neighbouring lists, and orbit is
    // called with pass 1, the one that draws smears. The item is a parameter so that the recording
    // test can aim at another node.
    void draw_all(const Variant &p_item) {
        Array pts;
        pts.push_back(Vector2(40, 30));
        Array trail;
        trail.push_back(PackedVector2Array({Vector2(40, 30)}));
        trail.push_back(PackedVector2Array({Vector2(30, 30)}));
        PackedFloat32Array flash;
        flash.push_back(0.5f);
        kit::call(ad, "orbit_look", p_item, Vector2(40, 30), 20.0, 0.0, 2, 1.0, 0, 2, -1, flash, tex, SRC);
        kit::call(ad, "orbit", p_item, 1, pts, 0.0, 1.0, false, false, false, trail, tex, SRC);
        kit::call(ad, "flail", p_item, 0, pts, Vector2(20, 20), 0.0, false, tex, SRC, 0.0);
        kit::call(ad, "mirror", p_item, 0, Vector2(40, 30), 16.0, 0.0, false, tex, SRC);
        kit::call(ad, "aura", p_item, 0, Vector2(40, 30), 20.0, 0.0, false, 0.0);
        kit::call(ad, "aura_ground", p_item, Vector2(40, 30), 20.0, 0.0, false, 0.0);
        kit::call(ad, "cone", p_item, Vector2(40, 30), 30.0, 0.5, Vector2(1, 0), 0.6, 1.0, false, WHITE,
                  WHITE, WHITE);
        kit::call(ad, "erupt", p_item, Vector2(40, 30), 30.0, 0.5, 0, WHITE, WHITE);
    }
};

TEST_F(ArsenalLinks, OnlyAnFxDrawLinksAndResolvesTheSprites) {
    EXPECT_EQ(native->thorn(), -1);
    draw_all();
    EXPECT_TRUE(log().empty()) << "drawn before any setup";

    link();
    EXPECT_EQ(native->thorn(), sprite("thorn"));
    EXPECT_EQ(native->link(), sprite("link"));
    EXPECT_EQ(native->crystal(), sprite("crystal"));
    EXPECT_EQ(native->shard(), sprite("shard"));
    // Without this, the comparisons above would also hold if both sides were -1.
    EXPECT_GE(native->shard(), 0);
    draw_all();
    EXPECT_GT(log().size(), 50u);

    // Another object unlinks the painter but keeps the indices; a RefCounted is held.
    const int32_t thorn = native->thorn();
    expect_non_painters_unlink([this] { draw_all(); }, [&] { EXPECT_EQ(native->thorn(), thorn); });
}

TEST_F(ArsenalLinks, TheSameFxDrawTwiceKeepsOneReference) {
    expect_one_reference_per_painter([this] { draw_all(); });
}

TEST_F(ArsenalLinks, AnAtlasWithoutLinksDrawsTheFlailWithoutItsChain) {
    // The atlas has to be swapped before link(), which is when the sprite indices are looked up.
    set_atlas(arsenal_atlas(false));
    link();
    EXPECT_EQ(native->link(), -1);
    Array pts;
    pts.push_back(Vector2(40, 30));
    pts.push_back(Vector2(10, 30));
    kit::call(ad, "flail", item, 0, pts, Vector2(20, 20), 0.5, false, tex, SRC, 0.0);
    const std::vector<Seen> all = seen();
    // One head per point remains; with a link sprite there would be six chain blits per point as
    // well.
    ASSERT_EQ(all.size(), 2u);
    for (const Seen &s : all) EXPECT_EQ(s.name, "weapon");
}

TEST_F(ArsenalLinks, RecordedDrawingReplaysToTheSamePixels) {
    link();
    // Set before both drawings, so that the direct and the recorded one start from the same clock.
    fx_native->set_clock(0.25);
    draw_all();
    const Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 0);
    Node2D *other = memnew(Node2D);
    draw_all(Variant(other));
    kit::call(rec, "end");
    EXPECT_TRUE(kit::canvas_log(other->get_canvas_item()).empty()) << "drawn past the recorder";
    // Shows that the commands landed in the recorder, not merely that they are absent from the
    // other node.
    EXPECT_GT(int64_t(kit::call(rec, "size", 0)), 50);
    kit::call(rec, "emit", 0, expect_node, 1.0);
    const kit::Image direct = kit::rasterize(ci, 80, 60), replayed = kit::rasterize(expect_ci, 80, 60);
    // Two blank images would be equal too, so the direct one must cover a fair number of pixels.
    EXPECT_GT(kit::covered_pixels(direct), 200);
    EXPECT_TRUE(direct == replayed);
    // The node is in no tree and nodes are not reference counted, so the test frees it. The checks
    // above are EXPECTs, which carry on after a failure and still reach this line.
    memdelete(other);
}

TEST_F(ArsenalLinks, AWildWeaponCountOrLevelStaysBounded) {
    link();
    struct Case {
        int64_t n, lvl;
        size_t most; // commands at most
    };
    // The limits leave room for 4096 weapons or trail steps. A kind 2 weapon at level 1 issues 41
    // rectangles and 3 commands for its blit, under the 50 allowed; a trail step issues at most a
    // square and a spark. The lowest level leaves room for little more than the head.
    const Case cases[] = {{int64_t(1) << 40, 1, 4096 * 50},
                          {1, int64_t(1) << 40, 4096 * 2 + 16},
                          {1, INT64_MAX, 4096 * 2 + 16},
                          {1, INT64_MIN, 16}};
    for (const Case &c : cases) {
        clear_logs();
        // The time is bounded as well, since a loop over a huge count could run on without adding
        // commands.
        const auto start = std::chrono::steady_clock::now();
        kit::call(ad, "orbit_look", item, Vector2(40, 30), 20.0, 0.0, c.n, 1.0, 2, c.lvl, -1,
                  PackedFloat32Array(), tex, SRC);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 5.0);
        EXPECT_LE(log().size(), c.most);
        EXPECT_GT(log().size(), 0u);
    }
}

} // namespace
