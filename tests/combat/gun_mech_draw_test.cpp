// GunMechCore.draw as scripts call it, read back from the canvas log: which routines each rope look draws
// in each pass, the fade-ins, the stuck charges' sparks and rings, the vortex and tornado layouts, the
// profiler zone, recording and replay, determinism, and the cap on a rope's segments.

#include "../draw/fx_test_kit.hpp"
#include "gun_mech_test_kit.hpp"

#include "combat/gun_mech_core.hpp"
#include "core/limits.hpp"
#include "frame/prof_zones.hpp"

#include "kit/raster.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using fxtest::Canvas;
using guntest::Foe;
using guntest::palette;

namespace {

const Color PAL0(0.9f, 0.3f, 0.1f, 1), PAL1(0.2f, 0.8f, 0.4f, 1), PAL2(0.3f, 0.4f, 1.0f, 1);

// One canvas log sorted into what a viewer tells apart: regions by atlas sprite, and pixel lines (one
// multiline command per line or dot) with their colours and points.
struct Drawn {
    std::map<std::string, int> sprites;
    std::vector<Color> line_colours;
    std::vector<PackedVector2Array> line_points;
    size_t commands = 0;

    int lines() const { return int(line_colours.size()); }
    int count(const std::string &p_sprite) const {
        const auto it = sprites.find(p_sprite);
        return it == sprites.end() ? 0 : it->second;
    }
};

class GunDrawTest : public guntest::GunMechTest {
protected:
    fxtest::Atlas atlas;
    Ref<Texture2D> texture = standin::make_texture(16000, 64);
    Variant fx;
    Canvas canvas;
    Variant end_b; // the shot at end B of the fixture's rope

    void SetUp() override {
        GunMechTest::SetUp();
        atlas.add("glow_8", 16, 16, 4, 8).add("ring_8", 16, 12, 2).add("beam_body", 8, 6, 2, 10);
        atlas.add("beam_cap", 6, 6).add("beam_end", 6, 6).add("star_4", 4, 4, 3).add("pip", 3, 3);
        atlas.add("mk_stain", 20, 10);
        fx = kit::make("FxDraw");
        const auto ints = [](std::initializer_list<int32_t> p_v) {
            PackedInt32Array a;
            for (int32_t v : p_v) a.push_back(v);
            return a;
        };
        kit::call(fx, "setup", atlas.meta, texture->get_rid(), ints({8}), ints({8}), ints({4}), ints({}),
                  ints({}));
        kit::call(core, "setup", fx);
        prof_zones_enabled = false;
    }
    void TearDown() override {
        prof_zones_enabled = false;
        GunMechTest::TearDown();
    }

    Drawn draw(int64_t p_pass, const Vector2 &p_hc = Vector2(100, 100)) {
        kit::clear_canvas_log(canvas.ci);
        kit::call(core, "draw", canvas.item, p_pass, p_hc);
        EXPECT_TRUE(core_native().validate());
        Drawn out;
        for (const kit::CanvasCmd &cmd : kit::canvas_log(canvas.ci)) {
            out.commands += 1;
            if (cmd.name == fxtest::MULTILINE) {
                out.line_points.push_back(cmd.args[0]);
                out.line_colours.push_back(PackedColorArray(cmd.args[1])[0]);
            } else if (cmd.name == fxtest::REGION) {
                out.sprites[atlas.which(cmd.args[2]).name] += 1;
            }
        }
        return out;
    }
    // A rope from the hero centre (100, 100) to a shot at p_b, stepped to full strength (age 0.2 s).
    int64_t full_rope(int64_t p_el, const Vector2 &p_b = Vector2(160, 100), int64_t p_seed = 5,
                      bool p_step = true) {
        end_b = shot_at(p_b);
        const int64_t id =
            kit::call(core, "rope_add", Variant(), end_b, p_el, palette({PAL0, PAL1, PAL2}), p_seed);
        if (p_step) step(0.2, Vector2(100, 100));
        return id;
    }
};

TEST_F(GunDrawTest, EachRopeLookDrawsItsRoutinesInEachPass) {
    struct Case {
        int64_t el;
        // pass 0: lines (shadow included), beam regions, star regions, pip regions; pass 1 glows; pass 2.
        int lines0, beams0, stars0, pips0, glows1, lines2, glows2;
    };
    // The rope is 60 px: bolt N 8 (7 inner points, three lines per segment for wd 0.8 -> 2 lines each),
    // dots N 12 (13 dots), dashes N 7 (+ a star), sag N 15 (+ a drop), wave N 15 (2 lines per segment + 2
    // dots), rails (2 lines + 3 dots), chain N 20 (odd j: 2 dots, even j: 1 line, j = 1 .. 19).
    const std::vector<Case> cases = {
        {0, 1 + 16, 0, 0, 4, 0, 16, 0},     {1, 1 + 13, 0, 0, 0, 1, 0, 1},
        {2, 1 + 7, 0, 1, 0, 0, 7, 0},       {3, 1 + 15 + 1, 0, 0, 0, 0, 16, 0},
        {4, 1 + 30 + 2, 0, 0, 0, 0, 32, 0}, {6, 1 + 2 + 3, 0, 0, 0, 0, 5, 0},
        {7, 1 + 20 + 9, 0, 0, 0, 0, 29, 0}, {12, 1 + 20 + 9, 0, 0, 0, 0, 29, 0},
    };
    for (const Case &c : cases) {
        kit::call(core, "clear");
        full_rope(c.el);
        const Drawn body = draw(0), glow = draw(1), other = draw(2);
        EXPECT_EQ(body.lines(), c.lines0) << "el " << c.el;
        EXPECT_EQ(body.count("beam_body"), 0) << "el " << c.el;
        EXPECT_EQ(body.count("star_4"), c.stars0) << "el " << c.el;
        EXPECT_EQ(body.count("pip"), c.pips0) << "el " << c.el;
        EXPECT_EQ(glow.count("glow_8"), c.glows1) << "el " << c.el;
        EXPECT_EQ(glow.commands > 0, c.glows1 > 0) << "el " << c.el << ": pass 1 draws the glows only";
        EXPECT_EQ(other.lines(), c.lines2) << "el " << c.el << ": pass 2 draws the body without its shadow";
        EXPECT_EQ(other.count("glow_8"), c.glows2) << "el " << c.el;
        // The shadow: the first line, 2 px below the rope, in the shadow colour at full strength.
        ASSERT_FALSE(body.line_colours.empty());
        EXPECT_TRUE(body.line_colours[0].is_equal_approx(Color(0.03f, 0.01f, 0.06f, 0.38f))) << "el " << c.el;
        EXPECT_EQ(std::floor(Vector2(body.line_points[0][0]).y), 102.0f) << "el " << c.el;
    }
    // The beam rope: its beam alone in pass 0, its glow alone in pass 1 and 2.
    kit::call(core, "clear");
    full_rope(5);
    const Drawn beam = draw(0), beam_glow = draw(1), beam_other = draw(2);
    EXPECT_EQ(beam.lines(), 0) << "no shadow";
    EXPECT_GT(beam.count("beam_body"), 0);
    EXPECT_EQ(beam_glow.count("glow_8"), 1);
    EXPECT_EQ(beam_glow.lines() + beam_glow.count("beam_body"), 0);
    EXPECT_EQ(beam_other.count("glow_8"), 1);
}

TEST_F(GunDrawTest, TheChainAndTheSagFollowTheirGeometry) {
    full_rope(7);
    const Drawn warm = draw(2);
    // Even j: a 3 px line along the rope (light); odd j: two dots 0.6 px either side (dark).
    ASSERT_EQ(warm.lines(), 29);
    EXPECT_TRUE(warm.line_colours[0].is_equal_approx(Color(0.4f, 0.36f, 0.32f, 1))) << "j = 1 is dark";
    EXPECT_TRUE(warm.line_colours[2].is_equal_approx(Color(0.9f, 0.86f, 0.76f, 1))) << "j = 2 is light";
    kit::call(core, "clear");
    full_rope(12);
    const Drawn cool = draw(2);
    EXPECT_TRUE(cool.line_colours[0].is_equal_approx(Color(0.3f, 0.32f, 0.42f, 1)));
    EXPECT_TRUE(cool.line_colours[2].is_equal_approx(Color(0.74f, 0.76f, 0.86f, 1)));

    // The sag: the lowest point of its line, at the middle, 4 px below the rope.
    kit::call(core, "clear");
    full_rope(3);
    const Drawn sag = draw(2);
    float lowest = 0;
    for (int i = 0; i + 1 < sag.lines(); i++) {
        for (int64_t k = 0; k < sag.line_points[size_t(i)].size(); k++)
            lowest = std::max(lowest, Vector2(sag.line_points[size_t(i)][k]).y);
    }
    EXPECT_NEAR(lowest, 104.0f, 1.0f);

    // A rope shorter than 3 px draws nothing.
    kit::call(core, "clear");
    full_rope(7, Vector2(102, 100));
    EXPECT_EQ(draw(0).commands, 0u);
}

TEST_F(GunDrawTest, TheBoltZigzagChangesEighteenTimesASecond) {
    full_rope(0);
    const auto points_at = [this](double p_clock) {
        // The clock as the step leaves it: the rope's own steps plus this one.
        const double now = core_native().get_clock();
        if (p_clock > now) step(p_clock - now, Vector2(100, 100));
        const Drawn d = draw(2);
        std::vector<Vector2> pts;
        for (const PackedVector2Array &line : d.line_points)
            for (int64_t k = 0; k < line.size(); k++) pts.push_back(line[k]);
        return pts;
    };
    const std::vector<Vector2> first = points_at(0.2);
    EXPECT_EQ(points_at(0.2 + 0.01), first) << "within one 1/18 s tick";
    EXPECT_NE(points_at(0.2 + 0.07), first) << "a tick later";
}

TEST_F(GunDrawTest, ObjectsNotYetSteppedDrawTransparent) {
    full_rope(7, Vector2(160, 100), 5, false);
    for (const Color &c : draw(0).line_colours) EXPECT_EQ(c.a, 0.0f);
    kit::call(core, "clear");
    full_rope(0, Vector2(160, 100), 5, false);
    const Drawn bolt = draw(2);
    ASSERT_GT(bolt.lines(), 0);
    for (const Color &c : bolt.line_colours) EXPECT_EQ(c.a, 0.0f) << "the bolt receives k = 0";
    kit::call(core, "clear");
    kit::call(core, "vortex_add", Vector2(200, 200), 30.0, 1.0, 0, palette({PAL0, PAL1, PAL2}), 9);
    const Drawn vortex = draw(0);
    ASSERT_EQ(vortex.lines(), 27 + 10);
    for (int i = 0; i < vortex.lines(); i++) {
        EXPECT_EQ(vortex.line_colours[size_t(i)].a, 0.0f) << i;
        if (i < 27) {
            EXPECT_EQ(Vector2(vortex.line_points[size_t(i)][0]).floor(), Vector2(200, 200)) << "R = 0";
        }
    }
}

TEST_F(GunDrawTest, StuckChargesSparkAsTheFuseBurnsAndRingNearTheEnd) {
    const int32_t host = place(Foe{Vector2(300, 300)});
    const Variant host_ref = enemy_ref(host);
    struct Case {
        const char *what;
        double fuse, burnt_by_step;
        int sparks;
        int rings;
    };
    const std::vector<Case> cases = {
        {"10 % burnt: no sparks, no ring", 1.0, 0.1, 0, 0},
        {"50 % burnt: sparks, no ring", 1.0, 0.5, 2, 0},
        {"80 % burnt: sparks and the ring", 1.0, 0.8, 2, 1},
        {"no fuse: painted fully burnt", 0.0, 0.0, 2, 1},
    };
    for (const Case &c : cases) {
        kit::call(core, "clear");
        kit::call(core, "stuck_add", host_ref, Vector2(300, 300), Vector2(0, -6), Vector2(1, 0), c.fuse, 0,
                  palette({PAL0, PAL1, PAL2}), 3);
        if (c.burnt_by_step > 0) step(c.burnt_by_step, Vector2());
        const Drawn body = draw(0), glow = draw(1);
        EXPECT_EQ(body.lines(), 3 + c.sparks) << c.what;
        EXPECT_EQ(glow.count("glow_8"), 1) << c.what;
        EXPECT_EQ(glow.count("ring_8"), c.rings) << c.what;
    }
    // The charge rides its host while drawing, hidden or not (the step's own rule is stricter).
    kit::call(core, "clear");
    kit::call(core, "stuck_add", host_ref, Vector2(300, 300), Vector2(0, -6), Vector2(1, 0), 1.0, 0,
              palette({PAL0, PAL1, PAL2}), 3);
    store().pos[size_t(host)] = Vector2(320, 310);
    store().flags[size_t(host)] |= EnemyFlags::HIDDEN;
    draw(0);
    EXPECT_EQ(core_native().stuck_pool()[0].pos, Vector2(320, 304));
}

TEST_F(GunDrawTest, VortexesAndTornadoesLayOutTheirDotsAtFullStrength) {
    kit::call(core, "vortex_add", Vector2(200, 200), 30.0, 1.0, 0, palette({PAL0, PAL1, PAL2}), 9);
    step(0.5, Vector2());
    const Drawn vortex = draw(0);
    EXPECT_GT(vortex.count("mk_stain"), 0) << "the ground stain, stamped in copies when stretched";
    ASSERT_EQ(vortex.lines(), 37);
    for (int i = 0; i < 37; i++) {
        const Vector2 p = Vector2(vortex.line_points[size_t(i)][0]) + Vector2(0.5f, 0.5f) - Vector2(200, 200);
        const float reach = i < 27 ? 30.0f : 1.15f * 30.0f;
        EXPECT_LE(std::hypot(p.x, p.y / 0.55f), reach + 2.5f) << "dot " << i;
    }
    EXPECT_EQ(draw(1).count("glow_8"), 1);

    kit::call(core, "clear");
    kit::call(core, "tornado_add", Vector2(400, 300), 20.0, 2.0, 0.3, 0.0, 0.0, true,
              palette({PAL0, PAL1, PAL2}), 4);
    step(0.5, Vector2());
    const Vector2 foot = core_native().tornado_pool()[0].pos;
    const Drawn tornado = draw(0);
    ASSERT_EQ(tornado.lines(), 8 + 24);
    const float w = 0.75f * 20.0f;
    for (int i = 0; i < 8; i++) {
        const Vector2 p = Vector2(tornado.line_points[size_t(i)][0]) + Vector2(0.5f, 0.5f) - foot;
        EXPECT_NEAR(std::hypot(p.x / (1.3f * w), p.y / (0.42f * w)), 1.0f, 0.25f) << "foot ring dot " << i;
    }
    for (int i = 8; i < 32; i += 2) {
        const Vector2 a = tornado.line_points[size_t(i)][0], b = tornado.line_points[size_t(i + 1)][0];
        EXPECT_NEAR(b.x - a.x, 1.0f, 1.0f) << "debris pair " << i;
    }
    const Drawn streaks = draw(1);
    EXPECT_EQ(streaks.lines(), 5);
}

TEST_F(GunDrawTest, EveryDrawCountsInTheGunDrawZone) {
    prof_zones_enabled = true;
    const uint64_t before = prof_zone_counts[PROF_ZONE_GUN_DRAW];
    draw(0); // set up, nothing active
    const Variant bare = kit::make("GunMechCore");
    kit::call(bare, "draw", canvas.item, 0, Vector2()); // never set up
    kit::call(bare, "setup", kit::make("RefCounted"));
    kit::call(bare, "draw", canvas.item, 1, Vector2()); // set up without a painter
    EXPECT_EQ(prof_zone_counts[PROF_ZONE_GUN_DRAW] - before, 3u);
    EXPECT_TRUE(kit::canvas_log(canvas.ci).empty());
    prof_zones_enabled = false;
    draw(0);
    EXPECT_EQ(prof_zone_counts[PROF_ZONE_GUN_DRAW] - before, 3u) << "nothing counts while profiling is off";
}

TEST_F(GunDrawTest, TheSameStateDrawsTheSameAndARecordingReplaysIt) {
    const int32_t host = place(Foe{Vector2(250, 150)});
    const PackedColorArray pal = palette({PAL0, PAL1, PAL2});
    std::vector<Variant> shots;
    for (int64_t el : {0, 1, 2, 3, 4, 5, 6, 7}) {
        shots.push_back(shot_at(Vector2(float(60 + 20 * el), 180)));
        kit::call(core, "rope_add", Variant(), shots.back(), el, pal, int64_t(INT32_MAX) - el);
    }
    kit::call(core, "stuck_add", enemy_ref(host), Vector2(250, 150), Vector2(0, -4), Vector2(0, 1), 1.0, 0,
              pal, int64_t(INT32_MIN));
    kit::call(core, "vortex_add", Vector2(60, 60), 25.0, 2.0, 0, pal, int64_t(INT32_MAX));
    kit::call(core, "tornado_add", Vector2(180, 60), 18.0, 3.0, 0.3, 0.0, 0.0, true, pal, int64_t(INT32_MIN));
    step(0.3, Vector2(40, 120));
    for (int64_t pass : {0, 1}) {
        kit::clear_canvas_log(canvas.ci);
        kit::call(core, "draw", canvas.item, pass, Vector2(40, 120));
        const std::vector<kit::CanvasCmd> first = kit::canvas_log(canvas.ci);
        ASSERT_FALSE(first.empty());
        kit::clear_canvas_log(canvas.ci);
        kit::call(core, "draw", canvas.item, pass, Vector2(40, 120));
        EXPECT_TRUE(fxtest::same_log(kit::canvas_log(canvas.ci), first)) << "pass " << pass;

        const kit::Image direct = kit::rasterize(canvas.ci, 320, 240);
        const Variant recorder = kit::make("DrawRec");
        Canvas recorded, replayed;
        kit::call(recorder, "begin", 0);
        kit::call(core, "draw", recorded.item, pass, Vector2(40, 120));
        kit::call(recorder, "end");
        EXPECT_TRUE(kit::canvas_log(recorded.ci).empty()) << "a recording draws nothing";
        kit::call(recorder, "emit", 0, replayed.item, 1.0);
        EXPECT_TRUE(kit::rasterize(replayed.ci, 320, 240) == direct) << "pass " << pass;
    }
}

TEST_F(GunDrawTest, ARopeToAFarShotDrawsABoundedNumberOfSegments) {
    full_rope(7, Vector2(1e30f, 0));
    const auto started = std::chrono::steady_clock::now();
    const Drawn far = draw(2);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_LE(far.lines(), MAX_SCRIPT_COUNT * 2);
    kit::call(core, "clear");
    full_rope(0, Vector2(1e30f, 0));
    EXPECT_LE(draw(2).lines(), 3 * MAX_SCRIPT_COUNT);
}

} // namespace
