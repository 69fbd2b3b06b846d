// SimShots' drawing as scripts call it: draw_run's stop indices, filters, look versions, frame choice,
// scale and placement, its three (four) commands per shot directly and through a recorder, the per-shot
// look cache; and draw_hostile's marks, rims and bodies.

#include "../draw/fx_test_kit.hpp"
#include "sim_shots_test_kit.hpp"

#include "combat/shot_store.hpp"
#include "combat/sim_shots.hpp"
#include "draw/fx_draw.hpp"

#include "kit/classes.hpp"
#include "kit/raster.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using fxtest::Canvas;
using fxtest::same_log;
using shottest::dict;
using shottest::record;
using shottest::shot;

namespace {

// A fixture with a painter, one SimShots and a registered gun look feeds lists of shots to
// draw_run and reads back the commands that reach a canvas. The log is grouped into drawn shots
// for checks of frame, place and order, or compared whole with a second canvas on which the
// expected commands were issued by hand. Three things carry state between calls: the registered
// looks with their versions, the look cached in each shot's record, and the log itself, which has
// to be cleared between cases. The last test does the same for draw_hostile, which takes packed
// arrays instead of shots.
PackedInt32Array ints_of(const std::vector<int32_t> &p_values) {
    return crowdtest::packed(p_values);
}

constexpr int FRAME_PX = 8;
constexpr int FRAMES = 4;
const Color HALO(0.3f, 0.9f, 1.0f, 1.0f);

// A 32 x 8 sheet of four 8 x 8 frames, each a distinct pattern: frame k fills k + 1 columns with p_tint.
Ref<Texture2D> sheet_texture(uint32_t p_tint) {
    // The buffer starts as zeros, so whatever the loop skips stays fully transparent.
    std::vector<uint8_t> rgba(size_t(FRAME_PX * FRAMES * FRAME_PX) * 4, 0);
    for (int y = 0; y < FRAME_PX; y++) {
        for (int x = 0; x < FRAME_PX * FRAMES; x++) {
            const int frame = x / FRAME_PX;
            // Frame k is painted in its first k + 1 columns and along its row k. Frame 2, for
            // example, has columns 0 to 2 and all of row 2, so a wrong, shifted or turned frame
            // gives other pixels.
            if (x % FRAME_PX > frame && y != frame) continue;
            uint8_t *px = &rgba[size_t(y * FRAME_PX * FRAMES + x) * 4];
            // The tint is read as red, green, blue from the top byte down. Its lowest byte is
            // ignored and painted pixels are always opaque.
            px[0] = uint8_t(p_tint >> 24);
            px[1] = uint8_t(p_tint >> 16);
            px[2] = uint8_t(p_tint >> 8);
            px[3] = 255;
        }
    }
    return standin::make_texture(FRAME_PX * FRAMES, FRAME_PX, rgba);
}

Array frame_regions(int p_count = FRAMES) {
    Array regions;
    for (int k = 0; k < p_count; k++) regions.push_back(Rect2(float(k * FRAME_PX), 0, FRAME_PX, FRAME_PX));
    return regions;
}

// One gun shot as the canvas log shows it: the halo glow's regions before it, its transform, its frame
// and the transform after it.
struct DrawnShot {
    // These are the painter's regions found since the previous drawn shot, so a glow drawn too
    // late would be counted with the next one.
    std::vector<fxtest::Region> halo;
    Transform2D xf;
    Rect2 dst;
    RID tex;
    Rect2 src;
    Color modulate;
    bool transpose = true;
    bool clip_uv = false;
    // An all-zero transform is no identity, so a shot whose closing transform is absent from the
    // log can be told from one that was properly reset.
    Transform2D after = Transform2D(0, 0, 0, 0, 0, 0);
};

// Groups a canvas log into drawn shots. A shot is a transform, a region of a sheet (not of the painter's
// atlas) and the transform that follows; the atlas's regions before it (with their own transforms) are
// its halo.
std::vector<DrawnShot> shots_of(const std::vector<kit::CanvasCmd> &p_log, const RID &p_atlas) {
    std::vector<DrawnShot> out;
    std::vector<fxtest::Region> halo;
    for (size_t i = 0; i < p_log.size(); i++) {
        const kit::CanvasCmd &cmd = p_log[i];
        // A region command holds the target rectangle, texture, source rectangle, colour,
        // transpose and clip flag in that order. The texture alone decides whether it is a halo or
        // a shot.
        if (cmd.name == fxtest::REGION && RID(cmd.args[1]) == p_atlas) {
            halo.push_back(fxtest::Region{cmd.args[0], cmd.args[2], cmd.args[3]});
            continue;
        }
        // The painter sets transforms of its own for the halo, so a transform starts a shot only
        // if the command right after it draws from a texture other than the atlas. The size check
        // comes first because the next command is read.
        const bool shot_starts = cmd.name == fxtest::XFORM && i + 1 < p_log.size() &&
                                 p_log[i + 1].name == fxtest::REGION && RID(p_log[i + 1].args[1]) != p_atlas;
        if (!shot_starts) continue;
        const kit::CanvasCmd &region = p_log[i + 1];
        DrawnShot s;
        // The halo is copied before the list is cleared, so each shot keeps only the regions that
        // came just before it.
        s.halo = halo;
        halo.clear();
        s.xf = cmd.args[0];
        s.dst = region.args[0];
        s.tex = region.args[1];
        s.src = region.args[2];
        s.modulate = region.args[3];
        s.transpose = region.args[4];
        s.clip_uv = region.args[5];
        if (i + 2 < p_log.size() && p_log[i + 2].name == fxtest::XFORM) s.after = p_log[i + 2].args[0];
        out.push_back(s);
        // Together with the loop's own step this moves past transform, region and closing
        // transform, so the closing one is not taken for the start of another shot.
        i += 2;
    }
    return out;
}

// draw_run's arguments beside the target and the list.
struct RunArgs {
    int64_t from = 0;
    // Pass 0 draws from the sheet. Passes 1 and 2 draw from the glow texture, and only pass 1 can
    // put halos under the shots.
    int64_t pass = 0;
    bool skip_other = false;
    int64_t cur = 0;
    bool with_fx = true;
    double w_time = 0.0;
    bool halo_on = true;
    // This has to equal the version that look() registers by default, or the run stops at its
    // first gun shot.
    int64_t version = 4;
    bool only = false;
};

// Every test starts with a new SimShots whose look 0 is "bullet" at version 4, rate 0 and four
// frames. Rate 0 keeps the frame at the first one whatever the shot's age, so only tests that set
// a rate depend on age or instance id.
class ShotDrawTest : public fxtest::FxFixture {
protected:
    Variant sim;
    // The textures are held as members because the RIDs passed to the look do not keep them alive.
    Ref<Texture2D> sheet_tex = sheet_texture(0xE0A040FF);
    Ref<Texture2D> glow_tex = sheet_texture(0x60E0FFFF);
    RID sheet, glow;

    void SetUp() override {
        FxFixture::SetUp();
        // Only the painter's images are in this atlas. The gun sheets are separate textures, which
        // lets shots_of tell halos from shots.
        fxtest::Atlas atlas;
        atlas.add("glow_8", 16, 16, 4, 8)
            .add("bolt", 6, 4, 2)
            .add("hostile_3", 10, 6, 2)
            .add("hostile_12", 12, 6);
        setup(atlas.meta, {}, {8});
        sim = kit::make("SimShots");
        sheet = sheet_tex->get_rid();
        glow = glow_tex->get_rid();
        look("bullet");
    }
    void TearDown() override {
        // Both checks run while the SimShots still exists, and it is released before the base
        // fixture takes down what it was drawing with.
        EXPECT_TRUE(sim_native().validate()) << "gun looks or scratch broken";
        EXPECT_TRUE(shot_store().validate()) << "shot records broken";
        sim = Variant();
        FxFixture::TearDown();
    }

    // The result is dereferenced without a check, so it may be called only while sim holds a
    // SimShots, which is from SetUp until TearDown clears it.
    SimShots &sim_native() { return *Object::cast_to<SimShots>(static_cast<Object *>(sim)); }

    void look(const char *p_sprite, int64_t p_version = 4, double p_fps = 0.0,
              const Array &p_regions = frame_regions()) {
        // Registering a name again replaces its entry at the same index, so a test can change
        // rate, regions or version in mid-run without disturbing the other looks.
        kit::call(sim, "set_gun_look", p_sprite, p_regions, p_fps, sheet, glow, HALO, p_version);
    }

    // A gun shot of the fixture's look at p_pos, flying right, with the given fields on top.
    Variant gun(Vector2 p_pos, const Dictionary &p_more = Dictionary()) {
        Dictionary fields =
            dict({{"gun", true}, {"sprite", "bullet"}, {"pos", p_pos}, {"vel", Vector2(50, 0)}});
        // The true lets p_more win over the values above, so a case can replace the sprite, place
        // or velocity as well as add fields.
        fields.merge(p_more, true);
        return shot(fields);
    }

    int64_t run(const Variant &p_ci, const Array &p_list, const RunArgs &p_run = RunArgs()) {
        // The return value is the index of the element that stopped the run, or the list's size if
        // it got through. Looks and records are validated after each run, so damage shows at the
        // call that caused it.
        const int64_t stop =
            kit::call(sim, "draw_run", p_ci, p_list, p_run.from, p_run.pass, p_run.skip_other, p_run.cur,
                      p_run.with_fx ? fx : Variant(), p_run.w_time, p_run.halo_on, p_run.version, p_run.only);
        EXPECT_TRUE(sim_native().validate());
        EXPECT_TRUE(shot_store().validate());
        return stop;
    }
    int64_t run(const Array &p_list, const RunArgs &p_run = RunArgs()) { return run(item, p_list, p_run); }

    // The painter's atlas texture is the key here: regions drawn from it become halos, the rest
    // shots.
    std::vector<DrawnShot> drawn() { return shots_of(log(), tex); }
};

TEST_F(ShotDrawTest, TheTableIsCompleteWithTheDrawingRows) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"set_gun_look", {"sprite", "regions", "fps", "sheet", "glow", "halo", "version"}},
        {"has_gun_look", {"sprite", "version"}},
        {"draw_run",
         {"ci", "list", "from", "pass", "skip_other", "cur", "fx", "w_time", "halo_on", "version", "only"}},
        {"set_hostile_kinds", {"kinds"}},
        {"wants_target", {"list", "dt", "pass", "heroes"}},
        {"step",
         {"list", "dt", "pass", "heroes", "hc", "hero_pos", "chests", "room", "connected", "half", "screens",
          "enemies", "query", "evo_trail", "blockers"}},
        {"quiet_ends", {"list"}},
        {"compact", {"list"}},
        {"draw_hostile", {"ci", "fx", "names", "ints", "nums", "cols", "mark_col", "rim"}},
    };
    const std::vector<kit::MethodRow> methods = kit::methods_of("SimShots");
    // The sizes are asserted first, because the loop indexes the methods by the table's positions.
    ASSERT_EQ(methods.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(methods[i].name, table[i].first);
        EXPECT_EQ(methods[i].arg_names, table[i].second) << table[i].first;
        // Without default values a script has to pass each argument, as run() does with all eleven
        // of draw_run.
        EXPECT_TRUE(methods[i].default_values.empty()) << table[i].first;
    }
}

TEST_F(ShotDrawTest, ARunStopsAtTheFirstShotItCannotDraw) {
    // This look exists with the right version but has no frames, which is a different reason to
    // stop than the missing name in the table. The one below has frames but the wrong version.
    look("empty", 4, 0.0, Array());
    look("old", 3);
    const Variant plain = shot(dict({{"pos", Vector2(50, 50)}}));
    const Variant stale = shot();
    shottest::make_stale(stale);
    struct Case {
        const char *what;
        Variant element;
        RunArgs run;
    };
    const std::vector<Case> cases = {
        {"not a ShotRef", kit::make("RefCounted"), RunArgs()},
        {"a number", Variant(7), RunArgs()},
        {"a stale ref (record 0, no gun shot)", stale, RunArgs()},
        {"a plain shot", plain, RunArgs()},
        {"a gun shot without a look", gun({60, 60}, dict({{"sprite", "nobody"}})), RunArgs()},
        {"a gun shot with an empty look", gun({60, 60}, dict({{"sprite", "empty"}})), RunArgs()},
        {"a look of another version", gun({60, 60}, dict({{"sprite", "old"}})), RunArgs()},
        {"a lob in pass 0", gun({60, 60}, dict({{"lob", true}})), RunArgs()},
        {"an evolved shot in the halo pass", gun({60, 60}, dict({{"evo", true}})),
         [] {
             RunArgs r;
             r.pass = 1;
             return r;
         }()},
        {"a glowing shot in the halo pass without fx", gun({60, 60}),
         [] {
             RunArgs r;
             r.pass = 1;
             r.with_fx = false;
             return r;
         }()},
    };
    for (const Case &c : cases) {
        clear_log();
        // The neighbours have no glow, so that they draw in every pass with or without a painter.
        const Dictionary dull = dict({{"glow", false}});
        // The element under test stands between two shots that can be drawn. A result of 1 with a
        // single drawn shot proves both that the run got that far and that it did not go on to the
        // third.
        Array list = shottest::array({gun({20, 20}, dull), c.element, gun({90, 90}, dull)});
        EXPECT_EQ(run(list, c.run), 1) << c.what;
        ASSERT_EQ(drawn().size(), 1u) << c.what;
        EXPECT_EQ(drawn()[0].xf.get_origin(), Vector2(20, 20)) << c.what;
    }

    // What the same shots do where the run may draw them.
    clear_log();
    RunArgs glow_pass;
    glow_pass.pass = 2;
    glow_pass.with_fx = false;
    // The reasons to stop depend on the pass. The lob that stops pass 0 and the evolved shot that
    // stops pass 1 both go through in pass 2, and no painter is needed there because that pass has
    // no halos.
    EXPECT_EQ(run(shottest::array(
                      {gun({1, 1}, dict({{"lob", true}, {"rot", 0.5}})), gun({2, 2}, dict({{"evo", true}}))}),
                  glow_pass),
              2);
    EXPECT_EQ(drawn().size(), 2u) << "lobs and evolved shots are drawn outside their stopping passes";
}

// The index returned counts from the start of the list, not from the start of the run: beginning
// at 2, the last shot is drawn and 3 comes back. A caller can therefore handle the element at the
// returned index itself and resume one after it. Without a canvas item nothing is drawn and the
// start comes back, raised to 0 if it was negative.
TEST_F(ShotDrawTest, TheStopIndexNamesTheElementFromAnyStart) {
    const Array list = shottest::array({gun({10, 10}), shot(), gun({30, 30})});
    struct Case {
        const char *what;
        Variant ci;
        int64_t from;
        int64_t stop;
        std::vector<float> drawn_x;
    };
    // The lowest 64-bit value cannot be negated, and subtracting from it overflows, so it must be
    // raised to 0 before any arithmetic is done with it.
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    const std::vector<Case> cases = {
        {"from 0 draws A and stops at B", item, 0, 1, {10}},
        {"from 2 draws C and ends", item, 2, 3, {30}},
        {"from the size", item, 3, 3, {}},
        {"from past the size", item, 9, 3, {}},
        {"a negative start counts as 0", item, -1, 1, {10}},
        {"the lowest start counts as 0", item, lowest, 1, {10}},
        {"no canvas item: from", kit::make("RefCounted"), 2, 2, {}},
        {"no canvas item: null", Variant(), 1, 1, {}},
        {"no canvas item, negative start", Variant(), -5, 0, {}},
        {"no canvas item, lowest start", Variant(), lowest, 0, {}},
    };
    for (const Case &c : cases) {
        clear_log();
        RunArgs r;
        r.from = c.from;
        EXPECT_EQ(run(c.ci, list, r), c.stop) << c.what;
        std::vector<float> xs;
        for (const DrawnShot &s : drawn()) xs.push_back(s.xf.get_origin().x);
        EXPECT_EQ(xs, c.drawn_x) << c.what;
    }
    EXPECT_EQ(run(Array()), 0);
    EXPECT_TRUE(kit::canvas_log(RID()).empty()) << "nothing may land on the empty canvas item";
}

// Shots that are filtered out differ from shots that can't be drawn: the run passes over them and
// still returns 6. A height of exactly 2000 is drawn and 2000.5 is not. Owner -1 belongs to
// nobody, so skip_other keeps it while only drops it.
TEST_F(ShotDrawTest, SkippedShotsKeepTheRunGoing) {
    const Variant high = gun({1, 1}, dict({{"z", 2000.5}}));
    const Variant at_limit = gun({2, 2}, dict({{"z", 2000.0}}));
    const Variant hostile = gun({3, 3}, dict({{"hostile", true}, {"owner", 0}}));
    const Variant mine = gun({4, 4}, dict({{"owner", 1}}));
    const Variant other = gun({5, 5}, dict({{"owner", 2}}));
    const Variant nobody = gun({6, 6}, dict({{"owner", -1}}));
    const Array list = shottest::array({high, at_limit, hostile, mine, other, nobody});
    struct Case {
        const char *what;
        bool only;
        bool skip_other;
        std::vector<float> drawn_x;
    };
    const std::vector<Case> cases = {
        {"every friendly shot", false, false, {2, 4, 5, 6}},
        {"skip_other drops the other owners, not the ownerless", false, true, {2, 4, 6}},
        {"only: the current owner's shots, hostile or not", true, false, {4}},
        {"only wins over skip_other", true, true, {4}},
    };
    for (const Case &c : cases) {
        clear_log();
        RunArgs r;
        r.cur = 1;
        r.only = c.only;
        r.skip_other = c.skip_other;
        EXPECT_EQ(run(list, r), 6) << c.what;
        std::vector<float> xs;
        // Shots are identified by x because z moves them up: the one at the height limit is drawn
        // at y 2 - 2000 = -1998.
        for (const DrawnShot &s : drawn()) xs.push_back(s.xf.get_origin().x);
        EXPECT_EQ(xs, c.drawn_x) << c.what;
    }
    clear_log();
    // The list holds a reference to this same shot, so the change is seen without building the
    // list again.
    kit::set(hostile, "owner", 1);
    RunArgs r;
    r.cur = 1;
    r.only = true;
    run(list, r);
    EXPECT_EQ(drawn().size(), 2u) << "with only, a hostile shot of the current owner is drawn";
}

// A look is usable only at the exact version the run asks for, so after new art the run stops at
// once until the look is registered again. The second half concerns the cache: the resolved index
// is kept in the shot's record, which any SimShots can read, although each has its own list of
// looks.
TEST_F(ShotDrawTest, ANewArtVersionStopsRunsUntilItsLooksAreRegistered) {
    look("bullet", 3);
    const Array list = shottest::array({gun({10, 10})});
    RunArgs r;
    r.version = 4;
    EXPECT_EQ(run(list, r), 0);
    EXPECT_FALSE(bool(kit::call(sim, "has_gun_look", "bullet", 4)));
    EXPECT_TRUE(bool(kit::call(sim, "has_gun_look", "bullet", 3)));
    // An unknown name must be refused even with -1, the value that marks a shot's look as
    // unresolved.
    EXPECT_FALSE(bool(kit::call(sim, "has_gun_look", "nobody", -1)));
    look("bullet", 4);
    EXPECT_TRUE(bool(kit::call(sim, "has_gun_look", "bullet", 4)));
    EXPECT_EQ(run(list, r), 1);
    EXPECT_EQ(drawn().size(), 1u);
    EXPECT_EQ(sim_native().looks().size(), 1) << "re-registering replaces the look in place";

    // A second SimShots without looks, handed a shot the first resolved, stops at it and draws nothing.
    look("late", 4);
    const Array late = shottest::array({gun({10, 10}, dict({{"sprite", "late"}}))});
    EXPECT_EQ(run(late, r), 1);
    // "late" is the second look of this SimShots, so its index 1 lies beyond the empty list of the
    // fresh one and must not be used there.
    ASSERT_EQ(record(late[0]).look_index, 1);
    const Variant fresh = kit::make("SimShots");
    clear_log();
    EXPECT_EQ(int64_t(kit::call(fresh, "draw_run", item, late, 0, 0, false, 0, fx, 0.0, true, 4, false)), 0);
    EXPECT_TRUE(log().empty());
    // The failed lookup also clears the index left by the other SimShots, so no later draw can
    // pick it up.
    EXPECT_EQ(record(late[0]).look_index, -1);
    EXPECT_TRUE(Object::cast_to<SimShots>(static_cast<Object *>(fresh))->validate());
    // And a second SimShots with one look resolves the shot in its own list.
    kit::call(fresh, "set_gun_look", "late", frame_regions(), 0.0, sheet, glow, HALO, 4);
    EXPECT_EQ(int64_t(kit::call(fresh, "draw_run", item, late, 0, 0, false, 0, fx, 0.0, true, 4, false)), 1);
    EXPECT_EQ(record(late[0]).look_index, 0);
}

// The frame is floor((age + 0.05 * rest) * rate), wrapped to the frame count, where rest is the
// instance id modulo 7. At age 0.33 and rate 10, rest 0 gives 3.3 and frame 3, while rest 2 gives
// 4.3 and wraps from 4 to 0. The offset keeps shots of the same age from showing the same frame
// together.
TEST_F(ShotDrawTest, TheFrameFollowsAgeAndRateStaggeredByTheSignedInstanceId) {
    look("bullet", 4, 10.0);
    // Refs until one's id, read as a signed integer, leaves remainder 0 by 7 and another remainder 2.
    Variant by_rest[7];
    for (int tries = 0;
         tries < 200 && (by_rest[0].get_type() == Variant::NIL || by_rest[2].get_type() == Variant::NIL);
         tries++) {
        const Variant ref = gun({40, 40}, dict({{"age", 0.33}}));
        const int64_t id = int64_t(Object::cast_to<Object>(ref)->get_instance_id());
        ASSERT_LT(id, 0) << "reference-counted ids carry bit 63";
        // In C++ the remainder takes the sign of the id, which is negative here. Adding 7 and
        // reducing again brings it into 0 to 6: -3 becomes 4.
        const int64_t rest = ((id % 7) + 7) % 7;
        if (by_rest[rest].get_type() == Variant::NIL) by_rest[rest] = ref;
    }
    ASSERT_NE(by_rest[0].get_type(), Variant::NIL);
    ASSERT_NE(by_rest[2].get_type(), Variant::NIL);
    run(shottest::array({by_rest[0], by_rest[2]}));
    ASSERT_EQ(drawn().size(), 2u);
    EXPECT_EQ(drawn()[0].src, Rect2(3 * FRAME_PX, 0, FRAME_PX, FRAME_PX)) << "floor(3.3) = 3";
    EXPECT_EQ(drawn()[1].src, Rect2(0, 0, FRAME_PX, FRAME_PX)) << "floor(4.3) = 4, which wraps to 0";

    struct Case {
        const char *what;
        double fps;
        double age;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Converting a NaN, an infinity or a value too large for the integer type is undefined in C++,
    // so such input has to be caught before the conversion. The rows ask only for some frame
    // inside the sheet, and for the first one when the rate is 0.
    const std::vector<Case> defined = {
        {"rate 0 shows the first frame", 0.0, 0.33},
        {"a NaN age", 10.0, std::nan("")},
        {"an infinite age", 10.0, inf},
        {"a huge negative age", 10.0, -1e300},
        {"a NaN rate", std::nan(""), 1.0},
        {"an infinite rate", inf, 1.0},
    };
    for (const Case &c : defined) {
        clear_log();
        look("bullet", 4, c.fps);
        // The same shot is used throughout so that its rest stays 0 and only age and rate vary.
        kit::set(by_rest[0], "age", c.age);
        run(shottest::array({by_rest[0]}));
        ASSERT_EQ(drawn().size(), 1u) << c.what;
        const Rect2 src = drawn()[0].src;
        EXPECT_TRUE(src.position.y == 0 && src.position.x >= 0 && src.position.x < FRAMES * FRAME_PX)
            << c.what;
        if (c.fps == 0.0) {
            EXPECT_EQ(src.position.x, 0) << c.what;
        }
    }
}

// The scale is (0.75 + 0.25 * pw) * min(1, sc), held to at most 1, so pw 0 with sc 1 gives 0.75.
// The place is pos with z taken off y, then rounded: y 50.6 at height 7.1 is 43.5 and becomes 44.
// The angle follows the velocity unless the shot is a lob or has face_vel off, when rot is used.
TEST_F(ShotDrawTest, ScaleAngleAndPlacementFollowTheShot) {
    struct Case {
        const char *what;
        Dictionary fields;
        float scale;
        Vector2 origin;
        double angle;
    };
    const std::vector<Case> cases = {
        {"pw 1, sc 2: never above 1", dict({{"pw", 1.0}, {"sc", 2.0}}), 1.0f, {40, 40}, 0.0},
        {"pw 0, sc 1", dict({{"pw", 0.0}, {"sc", 1.0}}), 0.75f, {40, 40}, 0.0},
        {"pw 1, sc 0.5", dict({{"pw", 1.0}, {"sc", 0.5}}), 0.5f, {40, 40}, 0.0},
        {"raised by z and rounded", dict({{"pos", Vector2(40.4f, 50.6f)}, {"z", 7.1}}), 1.0f, {40, 44}, 0.0},
        {"halves round away from zero", dict({{"pos", Vector2(10.5f, -3.5f)}}), 1.0f, {11, -4}, 0.0},
        {"along vel", dict({{"vel", Vector2(0, 30)}, {"rot", 2.0}}), 1.0f, {40, 40}, M_PI / 2},
        {"a lob along rot",
         dict({{"lob", true}, {"vel", Vector2(0, 30)}, {"rot", 2.0}}),
         1.0f,
         {40, 40},
         2.0},
        {"rot without face_vel", dict({{"face_vel", false}, {"rot", -1.0}}), 1.0f, {40, 40}, -1.0},
    };
    for (const Case &c : cases) {
        clear_log();
        RunArgs r;
        r.pass = 2; // lobs are drawn here
        run(shottest::array({gun({40, 40}, c.fields)}), r);
        ASSERT_EQ(drawn().size(), 1u) << c.what;
        const DrawnShot s = drawn()[0];
        const Transform2D expected(real_t(c.angle), Vector2(c.scale, c.scale), 0, c.origin);
        EXPECT_TRUE(s.xf.is_equal_approx(expected)) << c.what;
        EXPECT_EQ(s.xf.get_origin(), c.origin) << c.what;
        // The rectangle is half a frame to each side of 0, so rotation and scale in the transform
        // act about the shot's centre.
        EXPECT_EQ(s.dst, Rect2(-4, -4, 8, 8)) << c.what << ": centred on the origin";
    }
}

TEST_F(ShotDrawTest, EachShotIsThreeCommandsAndFourWithItsHalo) {
    const Array list = shottest::array({gun({30.2f, 40}, dict({{"age", 0.2}, {"pw", 0.0}})),
                                        gun({80, 60}, dict({{"glow", false}, {"age", 0.1}})),
                                        gun({120, 20}, dict({{"z", 5.0}, {"age", 0.7}, {"sc", 0.4}}))});
    RenderingServer *rs = RenderingServer::get_singleton();
    // The expected commands are issued on a second canvas and the two logs compared, so order and
    // arguments must match exactly. The size of the log is returned so that the calls below can
    // count commands: three shots of three commands make 9.
    const auto expect_pass = [&](int64_t p_pass, bool p_halo_on, bool p_halos) -> size_t {
        clear_log();
        RunArgs r;
        r.pass = p_pass;
        r.halo_on = p_halo_on;
        r.w_time = 1.25;
        EXPECT_EQ(run(list, r), 3);
        Canvas expected;
        for (int64_t i = 0; i < list.size(); i++) {
            const ShotRecord &shot = record(list[i]);
            const float s = float(std::min(1.0, (0.75 + 0.25 * shot.pw) * std::min(1.0, shot.sc)));
            const Vector2 p(shot.pos.x, float(shot.pos.y - shot.z));
            if (p_halos && shot.glow) {
                // The radius grows with the 8 px frame and the scale: (1.6 + 3) * 0.75 = 3.45 for
                // the first shot. The cap of 12 is not reached at this frame size.
                const double radius = std::min((8 * 0.2 + 3) * s, 12.0);
                // The glow takes the exact position while the sprite below takes the rounded one:
                // the first shot glows at x 30.2 and is drawn at 30. The look's halo gives only
                // its colour, with the alpha set to 0.26, and the phase is the shot's age plus
                // w_time.
                native->glow_rid(expected.ci, p, radius, radius, Color(HALO.r, HALO.g, HALO.b, 0.26f),
                                 shot.age + 1.25);
            }
            rs->canvas_item_add_set_transform(expected.ci, Transform2D(0, Vector2(s, s), 0, p.round()));
            rs->canvas_item_add_texture_rect_region(expected.ci, Rect2(-4, -4, 8, 8),
                                                    p_pass == 0 ? sheet : glow, Rect2(0, 0, 8, 8),
                                                    Color(1, 1, 1, 1), false, true);
            // The identity is set again after each shot, so whatever is drawn next on the canvas
            // item isn't moved or scaled by it.
            rs->canvas_item_add_set_transform(expected.ci, Transform2D());
        }
        EXPECT_TRUE(same_log(log(), kit::canvas_log(expected.ci))) << "pass " << p_pass;
        const std::vector<DrawnShot> shots = drawn();
        EXPECT_EQ(shots.size(), 3u);
        // The count is tested by hand because ASSERT macros return nothing and can't be used in a
        // lambda that returns a value. Going on would index past the end.
        if (shots.size() != 3) return log().size();
        EXPECT_EQ(shots[0].halo.size(), p_halos ? 1u : 0u);
        EXPECT_TRUE(shots[1].halo.empty()) << "no glow, no halo";
        return log().size();
    };
    EXPECT_EQ(expect_pass(0, true, false), 9u);
    EXPECT_GT(expect_pass(1, true, true), 9u) << "the halo glows come on top";
    EXPECT_EQ(expect_pass(1, false, false), 9u);
    EXPECT_EQ(expect_pass(2, true, false), 9u) << "pass 2 draws the glow sheet without halos";
}

TEST_F(ShotDrawTest, ARecordedRunReplaysToTheSamePixels) {
    const Array list = shottest::array(
        {gun({30, 40}, dict({{"vel", Vector2(20, 20)}})), gun({80, 60}, dict({{"pw", 0.0}}))});
    RunArgs halo_pass;
    halo_pass.pass = 1;
    // The halo pass is recorded because it mixes the painter's glows with the run's own commands,
    // and both must go to the recorder in the right order.
    run(list, halo_pass);
    const std::vector<kit::CanvasCmd> direct_log = log();
    const kit::Image direct = kit::rasterize(ci, 128, 96);
    // Two blank images would also be equal, so the direct one must show something before the
    // comparison means anything.
    ASSERT_GT(kit::covered_pixels(direct), 0);

    const Variant recorder = kit::make("DrawRec");
    Canvas recorded, replayed;
    kit::call(recorder, "begin", 0);
    EXPECT_EQ(run(recorded.item, list, halo_pass), 2);
    kit::call(recorder, "end");
    EXPECT_TRUE(kit::canvas_log(recorded.ci).empty()) << "a recording draws nothing";
    kit::call(recorder, "emit", 0, replayed.item, 1.0);
    // The replay frames the slot's commands with the recorder's own transforms.
    const std::vector<kit::CanvasCmd> &replay = kit::canvas_log(replayed.ci);
    ASSERT_EQ(replay.size(), direct_log.size() + 2);
    // The first and last commands are the recorder's frame and are cut off; what lies between must
    // equal the direct log one for one.
    EXPECT_TRUE(same_log(std::vector<kit::CanvasCmd>(replay.begin() + 1, replay.end() - 1), direct_log));
    EXPECT_TRUE(kit::rasterize(replayed.ci, 128, 96) == direct);
}

TEST_F(ShotDrawTest, ResolvedLooksAreCachedUntilTheSpriteChanges) {
    look("spike");
    const Variant a = gun({10, 10});
    const Array list = shottest::array({a});
    run(list);
    EXPECT_EQ(record(a).look_index, 0);
    EXPECT_EQ(record(a).look_seen, 4);

    // A later draw uses the cached index: point it at the other look and the other look is drawn.
    ShotStore &store = shot_store();
    const int32_t slot = shottest::native(a).read_slot(store);
    // The index is changed behind the cache's back while look_seen stays at 4. A run that searched
    // by name would still draw "bullet", so the texture drawn shows which way was taken.
    store.records[size_t(slot)].look_index = 1;
    // Look 1 is replaced in place and gets the glow texture for both of its sheets, so even pass 0
    // draws it and it can be told from look 0. The version is unchanged, which keeps the cached
    // entry valid.
    kit::call(sim, "set_gun_look", "spike", frame_regions(2), 0.0, glow, glow, HALO, 4);
    clear_log();
    run(list);
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].tex, glow) << "drawn from the cached look, not searched by name";
    EXPECT_EQ(record(a).look_seen, 4);

    // set_sprite forgets the cache, and the next draw resolves the new name.
    kit::set(a, "sprite", "bullet");
    EXPECT_EQ(record(a).look_seen, -1);
    clear_log();
    run(list);
    EXPECT_EQ(record(a).look_index, 0);
    EXPECT_EQ(record(a).look_seen, 4);
    EXPECT_EQ(drawn()[0].tex, sheet);
}

// An entry that is no rectangle becomes an empty Rect2 and keeps its place, so the frames after it
// don't shift. An integer rectangle is converted to the same numbers.
TEST_F(ShotDrawTest, RegionsConvertAsTheEngineConverts) {
    Array regions;
    regions.push_back(Rect2(8, 0, 8, 8));
    regions.push_back(String("not a rectangle"));
    regions.push_back(Rect2i(16, 0, 8, 8));
    look("bullet", 4, 0.0, regions);
    run(shottest::array({gun({10, 10})}));
    ASSERT_EQ(drawn().size(), 1u);
    EXPECT_EQ(drawn()[0].src, Rect2(8, 0, 8, 8));
    look("bullet", 4, 1.0, regions);
    for (double age : {1.0, 2.0}) {
        clear_log();
        const Variant s = gun({10, 10}, dict({{"age", age}}));
        const int64_t id = int64_t(Object::cast_to<Object>(s)->get_instance_id());
        run(shottest::array({s}));
        const int64_t m = ((id % 7) + 7) % 7;
        // The offset by id is at most 6 * 0.05 = 0.3, so age 1 always gives frame 1, the empty
        // one, and age 2 gives frame 2, whatever id the shot got.
        const int64_t frame = int64_t(std::floor(m * 0.05 + age)) % 3;
        const Rect2 expected[] = {Rect2(8, 0, 8, 8), Rect2(), Rect2(16, 0, 8, 8)};
        EXPECT_EQ(drawn()[0].src, expected[frame]) << age;
    }
}

TEST_F(ShotDrawTest, HostileShotsDrawTheirMarkRimAndBody) {
    const PackedStringArray names = [] {
        PackedStringArray a;
        a.push_back("bolt");
        a.push_back("bolt");
        return a;
    }();
    const Color body(0.9f, 0.2f, 0.3f, 1.0f), hot(1, 1, 0.5f, 1), mark(1, 0.3f, 0.2f, 0.5f),
        rim(0.1f, 0, 0, 1);
    // Three numbers per shot: the one that completes the mark's name, so 3 leads to "hostile_3",
    // then the index passed with the mark and the index passed with the body.
    const PackedInt32Array ints = ints_of({3, 0, 1, 12, 0, 0});
    PackedFloat64Array nums;
    // Six numbers per shot: the mark's x and y, the body's x and y, the rotation and one scale
    // used for both axes. The first shot has its mark at (20, 30) and its body at (24, 22).
    for (double v : {20.0, 30.0, 24.0, 22.0, 0.5, 1.0, 60.0, 70.0, 61.0, 65.0, -1.0, 2.0}) nums.push_back(v);
    PackedColorArray cols;
    for (const Color &c : {body, hot, body, Color(-1, 0, 0, 1)}) cols.push_back(c);

    kit::call(sim, "draw_hostile", item, fx, names, ints, nums, cols, mark, rim);
    // The expected blits, in order: mark, four rims, body.
    Canvas expected;
    for (int i = 0; i < 2; i++) {
        const Vector2 at{float(nums[6 * i + 2]), float(nums[6 * i + 3])};
        const Vector2 sc{float(nums[6 * i + 5]), float(nums[6 * i + 5])};
        const double rot = nums[6 * i + 4];
        native->draw(expected.node, String("hostile_") + String::num_int64(ints[3 * i]), ints[3 * i + 1],
                     Vector2(float(nums[6 * i]), float(nums[6 * i + 1])), mark, Color(0, 0, 0, 0), 0.0,
                     Vector2(1, 1));
        // The body's image is drawn four times in the rim colour, one pixel off to each side, and
        // then covered by the body, which leaves an outline. The offset isn't scaled, so the
        // second shot, at scale 2, still has its copies 1 px away.
        for (const Vector2 &d : {Vector2(1, 0), Vector2(-1, 0), Vector2(0, 1), Vector2(0, -1)})
            native->draw(expected.node, "bolt", ints[3 * i + 2], at + d, rim, Color(0, 0, 0, 0), rot, sc);
        native->draw(expected.node, "bolt", ints[3 * i + 2], at, cols[2 * i], cols[2 * i + 1], rot, sc);
    }
    EXPECT_TRUE(same_log(log(), kit::canvas_log(expected.ci)));
    fxtest::Atlas atlas;
    atlas.add("glow_8", 16, 16).add("bolt", 6, 4).add("hostile_3", 10, 6).add("hostile_12", 12, 6);
    const std::vector<fxtest::Region> seen = regions();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(atlas.which(seen.front().src).name, "hostile_3");
    EXPECT_EQ(atlas.of(seen, "hostile_12").size(), 1u);
    EXPECT_EQ(atlas.of(seen, "bolt").size(), 10u) << "four rims and a body per shot";

    // Short arrays, no painter or no target draw nothing.
    struct Case {
        const char *what;
        Variant ci, fx;
        PackedInt32Array ints;
        int64_t nums, cols;
    };
    // Two names need 6 ints, 12 nums and 4 colours. Each of the first three rows has one too few
    // in a single array, and then nothing at all is drawn, not even the first shot, whose data is
    // complete.
    const std::vector<Case> nothing = {
        {"five ints for two names", item, fx, ints_of({3, 0, 1, 12, 0}), 12, 4},
        {"eleven nums", item, fx, ints, 11, 4},
        {"three colours", item, fx, ints, 12, 3},
        {"no FxDraw", item, kit::make("RefCounted"), ints, 12, 4},
        {"no target", Variant(), fx, ints, 12, 4},
    };
    for (const Case &c : nothing) {
        clear_log();
        // Copies are shortened, so the full arrays stay as they are for the rows and calls that
        // follow.
        PackedFloat64Array n = nums;
        n.resize(c.nums);
        PackedColorArray k = cols;
        k.resize(c.cols);
        kit::call(sim, "draw_hostile", c.ci, c.fx, names, c.ints, n, k, mark, rim);
        EXPECT_TRUE(log().empty()) << c.what;
        EXPECT_TRUE(kit::canvas_log(RID()).empty()) << c.what;
    }
    clear_log();
    kit::call(sim, "draw_hostile", item, fx, PackedStringArray(), ints, nums, cols, mark, rim);
    EXPECT_TRUE(log().empty()) << "no names";
    // Kinds far outside the kept names still name their marks.
    kit::call(sim, "draw_hostile", item, fx, names, ints_of({-7, 0, 0, 1 << 30, 0, 0}), nums, cols, mark,
              rim);
    EXPECT_EQ(atlas.of(regions(), "bolt").size(), 10u);
    EXPECT_TRUE(atlas.of(regions(), "hostile_3").empty());
}

} // namespace
