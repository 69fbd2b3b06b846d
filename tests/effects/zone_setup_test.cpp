// ZoneDraw's method table, its link to the shared painter (which objects it links, holds and resolves
// sprites from, and that nothing painted through FxDraw is drawn without one), and the routing of its own
// commands into an active DrawRec.

#include "zone_test_kit.hpp"

#include "kit/classes.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <functional>

using namespace godot;
using namespace zonetest;

namespace {

// draw_painted serves both as proof of silence without a painter and as proof of drawing with one.
// raid_tiles and entrance_cracks must stay out of it: they draw without any setup and would break
// the check for an empty log.
class ZoneLinks : public ZoneFixture {
protected:
    // One call of every method that paints through FxDraw, each drawing something once a painter is linked.
    void draw_painted() {
        const Color hc(0.5f, 0.25f, 1.0f, 1.0f);
        kit::call(zd, "salt_ground", item, Vector2(60, 40), Vector2(0, 0), 30.0, 1.0, 2.0, 1.0, 0.5, 0.5, hc);
        kit::call(zd, "salt_glow", item, Vector2(60, 40), 30.0, 1.0, 2.0, 0.5, 0.5, hc);
        kit::call(zd, "bell_ground", item, Vector2(60, 40), Vector2(60, 90), 30.0, 1.7, 2.0, 1.0, 0.5, 0.1,
                  0.1, 1, 0);
        kit::call(zd, "bell_bell", item, Vector2(60, 90), 1.0, 2.0, 1.0, 0.5, 0.1, 1);
        kit::call(zd, "bell_glow", item, Vector2(60, 40), Vector2(60, 90), 30.0, 1.7, 2.0, 0.5, 0.1, 0.1, 1);
        kit::call(zd, "trap_ground", item, Vector2(20, 20), true, 1.0, 0.5, 0.0);
        kit::call(zd, "trap_shut", item, Vector2(20, 20), 1.0, false, 0.5, 0.4);
        kit::call(zd, "trap_glow", item, Vector2(20, 20), 8.0, true, 0.5, 0.0, hc);
        kit::call(zd, "meteor_shadow", item, Vector2(40, 60), 20.0, 0.5, 1.0);
        // Both values of pass_i are exercised for the meteor, so neither pass may draw while no
        // painter is linked.
        kit::call(zd, "meteor", item, Vector2(40, 200), 0.5, 1.0, 0.5, 0);
        kit::call(zd, "meteor", item, Vector2(40, 200), 0.5, 1.0, 0.5, 1);
        kit::call(zd, "keg_ground", item, Vector2(70, 60), 0.2, 1.0, 0.5);
        kit::call(zd, "keg_air", item, Vector2(70, 200), 0.9, 1.0, 0.5, 0);
        kit::call(zd, "flask", item, Vector2(30, 30), Vector2(0, 40), Vector2(60, 40), 0.2, 0.5, 0);
        kit::call(zd, "gauge_dashed_ring", item, Vector2(60, 40), 20.0, 0.5, hc, 0.0, 4, hc);
        kit::call(zd, "gauge_thread", item, PackedVector2Array({Vector2(1, 1), Vector2(9, 5)}), hc, 1.0, hc);
        kit::call(zd, "gauge_string", item, Vector2(10, 10), Vector2(40, 10), hc, 0.5, 0.0, hc);
    }
};

// Rows are matched by position, so a newly bound method needs its row at the same place here.
// Argument names are compared as well, which makes renaming a parameter fail the test.
TEST_F(ZoneLinks, TheTableHoldsItsMethodsInOrderWithoutDefaults) {
    struct Row {
        const char *name;
        std::vector<std::string> args;
        bool returns;
    };
    const Row table[] = {
        {"setup", {"fx"}, false},
        {"salt_ground", {"ci", "pos", "hero", "r", "life", "max_life", "a", "time", "pulse", "hc"}, false},
        {"salt_glow", {"ci", "pos", "r", "life", "max_life", "time", "pulse", "hc"}, false},
        {"bell_ground",
         {"ci", "pos", "hero", "r", "life", "max_life", "a", "time", "wind", "delay", "lvl", "seed7"},
         false},
        {"bell_bell", {"ci", "hero", "life", "max_life", "a", "wind", "delay", "lvl"}, false},
        {"bell_glow", {"ci", "pos", "hero", "r", "life", "max_life", "time", "wind", "delay", "lvl"}, false},
        {"trap_ground", {"ci", "pos", "armed", "a", "time", "snap_t"}, false},
        {"trap_shut", {"ci", "pos", "life", "armed", "time", "snap_t"}, false},
        {"trap_glow", {"ci", "pos", "r", "armed", "time", "snap_t", "hc"}, false},
        {"meteor_shadow", {"ci", "pos", "r", "life", "max_life"}, false},
        {"meteor", {"ci", "pos", "life", "max_life", "time", "pass_i"}, false},
        {"keg_ground", {"ci", "pos", "life", "max_life", "time"}, false},
        {"keg_air", {"ci", "pos", "life", "max_life", "time", "pass_i"}, false},
        {"flask", {"ci", "pos", "from", "to", "t", "time", "pass_i"}, false},
        {"entrance_cracks", {"ci", "at", "rx", "k", "col", "seed"}, false},
        {"raid_tiles", {"ci", "sheet", "rg", "tile", "from", "to", "x0", "y0", "cols", "rows", "t"}, false},
        {"raid_crumbling", {"tile"}, true},
        {"gauge_arc", {"ci", "c", "rx", "ry", "k", "col", "th", "track", "amb"}, false},
        {"gauge_dashed_ring", {"ci", "c", "r", "sq", "col0", "spin", "n", "amb"}, false},
        {"gauge_thread", {"ci", "pts", "col0", "wd", "amb"}, false},
        {"gauge_string", {"ci", "a", "b", "col0", "k", "t", "amb"}, false},
        {"gauge_mound", {"ci", "base", "up", "half", "mid", "dark", "lite"}, false},
    };
    const std::vector<kit::MethodRow> bound = kit::methods_of("ZoneDraw");
    // This has to stop the test on a mismatch, because the loop runs to bound.size() while
    // indexing table and would read past its end if more methods were bound.
    ASSERT_EQ(bound.size(), std::size(table));
    for (size_t i = 0; i < bound.size(); i++) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(bound[i].name, table[i].name);
        EXPECT_EQ(bound[i].arg_names, table[i].args);
        EXPECT_TRUE(bound[i].default_values.empty());
        EXPECT_EQ(bound[i].has_return, table[i].returns);
    }
    // Index 16 is raid_crumbling, the one row marked as returning a value. Inserting a method
    // ahead of it moves this index.
    EXPECT_EQ(bound[16].return_type, Variant::PACKED_INT32_ARRAY);
}

TEST_F(ZoneLinks, OnlyAnFxDrawLinksAndResolvesTheSprites) {
    // -1 marks a sprite that is not resolved, which is the state of all six before the first link.
    for (int32_t index : native->sprite_indices()) EXPECT_EQ(index, -1);
    draw_painted();
    EXPECT_TRUE(log().empty()) << "drawn before any setup";

    link();
    // Kept as a copy, so that the check after unlinking compares against the indices as they were
    // at this point.
    const std::array<int32_t, 6> resolved = native->sprite_indices();
    // The order is that of the index array, not of the atlas: slot 0 is the crystal and slot 1 the
    // trap, which the last checks of this test rely on.
    const char *const names[] = {"crystal", "trap", "meteor_tail", "meteor_rock", "keg_air", "flask_air"};
    for (size_t i = 0; i < 6; i++) {
        EXPECT_EQ(resolved[i], sprite(names[i])) << names[i];
        // Equality alone would also hold if both lookups failed with -1, so the index must be a
        // real one too.
        EXPECT_GE(resolved[i], 0) << names[i];
    }
    draw_painted();
    EXPECT_GT(log().size(), 60u);

    // Another object unlinks the painter but keeps the indices; a RefCounted is held, and released again.
    expect_non_painters_unlink([this] { draw_painted(); },
                               [&] { EXPECT_EQ(native->sprite_indices(), resolved); });

    // A new atlas is looked up again by the next link.
    set_atlas(zone_atlas(false));
    link();
    // The atlas built with false has no trap, so slot 1 falls back to -1 instead of keeping the
    // index from the earlier atlas. The crystal must still resolve.
    EXPECT_EQ(native->sprite_indices()[1], -1);
    EXPECT_EQ(native->sprite_indices()[0], sprite("crystal"));
}

TEST_F(ZoneLinks, TheSameFxDrawTwiceKeepsOneReference) {
    expect_one_reference_per_painter([this] { draw_painted(); });
}

// A sprite index of -1 must suppress only the sprite itself. The trap methods still draw their
// shadows, rings, sparks and glows.
TEST_F(ZoneLinks, AnAtlasWithoutTrapsDrawsTheTrapsRingsAndGlowsOnly) {
    set_atlas(zone_atlas(false));
    link();
    const Color hc(0.5f, 0.25f, 1.0f, 1.0f);
    kit::call(zd, "trap_ground", item, Vector2(20, 20), true, 1.0, 0.5, 0.0);
    kit::call(zd, "trap_shut", item, Vector2(20, 20), 1.0, false, 0.5, 0.4);
    kit::call(zd, "trap_glow", item, Vector2(20, 20), 8.0, true, 0.5, 0.0, hc);
    // The second glow call covers the trap that is no longer armed. Two calls with two layers each
    // give the four sprites counted below.
    kit::call(zd, "trap_glow", item, Vector2(20, 20), 8.0, false, 0.5, 0.4, hc);
    for (const fxtest::Seen &s : seen()) EXPECT_EQ(s.name, "glow_4");
    EXPECT_EQ(seen().size(), 4u) << "one glow per trap_glow, each with its hot layer";
    EXPECT_EQ(fxtest::count_named(log(), fxtest::MULTILINE), 4u) << "two shadows, two rings";
    EXPECT_EQ(named(RECT).size(), 4u) << "the armed trap's sparks";
}

// Rects (the bell), lines (the cracks) and texture regions (the raid floor) are recorded while a DrawRec
// records, and replay to the same picture.
TEST_F(ZoneLinks, DirectCommandsGoToAnActiveRecorder) {
    // bell_bell draws nothing until a painter is linked, even though its rects are direct
    // commands. The cracks and the raid floor would draw without this.
    link();
    const Ref<Texture2D> sheet = standin::make_texture(64, 16);
    PackedFloat32Array rg;
    // Eight 8 x 8 rectangles side by side fill the 64 pixel width of the sheet and supply the 32
    // floats that raid_tiles needs.
    for (int k = 0; k < 8; k++) {
        for (float v : {8.0f * k, 0.0f, 8.0f, 8.0f}) rg.push_back(v);
    }
    // In the 2 x 2 grid the left column is plain and the right column edged. That makes two plain
    // pieces, two edged ones and two left strips, six regions in all, with both alphas present.
    const PackedByteArray tiles({1, 3, 1, 3});
    struct Case {
        const char *what;
        const char *command;
        // The canvas item is a parameter so that the same drawing can run once straight onto the
        // fixture's item and once onto a node under recording.
        std::function<void(const Variant &)> draw;
    };
    const Case cases[] = {
        {"rects", RECT,
         [&](const Variant &p_ci) {
             kit::call(zd, "bell_bell", p_ci, Vector2(40, 100), 1.0, 2.0, 1.0, 0.5, 0.1, 1);
         }},
        {"lines", LINE,
         [&](const Variant &p_ci) {
             kit::call(zd, "entrance_cracks", p_ci, Vector2(40, 40), 20.0, 1.0, Color(1, 0.5f, 0.2f, 1), 7);
         }},
        {"texture regions", fxtest::REGION,
         [&](const Variant &p_ci) {
             kit::call(zd, "raid_tiles", p_ci, sheet->get_rid(), rg, tiles, 0, 4, 4, 4, 2, 2, 8);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_logs();
        c.draw(item);
        // The direct run sets the reference count. It must be above zero, or the later comparison
        // would hold with nothing recorded.
        const size_t direct = fxtest::count_named(log(), c.command);
        EXPECT_GT(direct, 0u);
        const Variant rec = kit::make("DrawRec");
        kit::call(rec, "begin", 0);
        // A fresh node starts with an empty canvas, so any command found on it after the recording
        // must have bypassed the recorder.
        Node2D *other = memnew(Node2D);
        c.draw(Variant(other));
        kit::call(rec, "end");
        EXPECT_TRUE(kit::canvas_log(other->get_canvas_item()).empty()) << "drawn past the recorder";
        // Replays the recording onto the expected canvas, which has had nothing else drawn on it
        // in this pass of the loop.
        kit::call(rec, "emit", 0, expect_node, 1.0);
        EXPECT_EQ(fxtest::count_named(expected(), c.command), direct);
        // The count covers only the case's own command type. Comparing pixels also catches a wrong
        // position, colour or order in the replay.
        EXPECT_TRUE(kit::rasterize(ci, 80, 120) == kit::rasterize(expect_ci, 80, 120));
        // A Node2D is not reference counted, so it is freed by hand. The checks above are EXPECTs,
        // which let a failing case still reach this line; an ASSERT would return early and leak
        // the node.
        memdelete(other);
    }
}

} // namespace
