// The layer passes of ResFx, through the native pass with a table whose roots record the contexts they are
// handed: culling, the fade, the palette clamp, anchors, kinds without a root, timing, and the one flush
// and one multimesh per layer.

#include "reactions/res_fx.hpp"

#include "painter_kit.hpp"

#include "frame/prof_zones.hpp"
#include "reactions/painter_primitives.hpp"

#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Fields;

namespace {

// What a probe root saw of one call.
struct Seen {
    int32_t kind;
    Vector2 anchor;
    double elapsed, progress, alpha;
    int32_t layer;
    const EffectPalette *palette;
    const ResFx *fx;
    RID canvas;
};

std::vector<Seen> seen;

void probe_root(const EffectDrawContext &p_ctx) {
    seen.push_back({p_ctx.record->kind, p_ctx.anchor, p_ctx.elapsed, p_ctx.progress, p_ctx.alpha, p_ctx.layer,
                    p_ctx.palette, p_ctx.fx, p_ctx.surface->canvas});
}

// Every kind the real table roots, each row pointing at the probe.
constexpr PainterRootRow PROBE_ROWS[] = {{0, 6, probe_root},   {8, 12, probe_root},  {16, 18, probe_root},
                                         {24, 31, probe_root}, {40, 52, probe_root}, {98, 163, probe_root}};
constexpr PainterRootTable PROBE = {PROBE_ROWS, std::size(PROBE_ROWS)};

class ResFxDraw : public ::testing::Test {
protected:
    void SetUp() override { seen.clear(); }
    void TearDown() override {
        prof_zones_enabled = false;
        EXPECT_TRUE(fx.native()->validate());
    }
    // The contexts the probe is handed for p_records at p_now.
    std::vector<Seen> probe(const std::vector<Fields> &p_records, double p_now, int p_layer = 1) {
        seen.clear();
        fx.draw(p_records, p_now, p_layer, &PROBE);
        return seen;
    }
    static Fields record(float p_x, float p_y) {
        Fields f;
        f.kind = 50;
        f.x = p_x;
        f.y = p_y;
        f.radius = 20;
        f.life = 5;
        return f;
    }
    paintkit::PainterFx fx{2};
};

TEST_F(ResFxDraw, CullsAgainstTheViewGrownBySizeAndMargin) {
    kit::call(fx.fx, "set_view", Rect2(0, 0, 800, 600));
    struct Case {
        float x, y;
        bool drawn;
    };
    // Radius 20, spread 0: the view grows by 170 on every side, the right and bottom bounds exclusive.
    const Case cases[] = {{-170, 300, true},   {-171, 300, false}, {969.9f, 300, true},
                          {970, 300, false},   {400, -170, true},  {400, -171, false},
                          {400, 769.9f, true}, {400, 770, false},  {NAN, 300, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(probe({record(c.x, c.y)}, 1).size(), c.drawn ? 1u : 0u);
    }
    // The larger of spread and radius counts.
    Fields wide = record(-300, 300);
    wide.spread = 200;
    EXPECT_EQ(probe({wide}, 1).size(), 1u);
    // A view of width 0 turns culling off.
    kit::call(fx.fx, "set_view", Rect2(0, 0, 0, 600));
    EXPECT_EQ(probe({record(-5000, 300)}, 1).size(), 1u);
}

TEST_F(ResFxDraw, FadesInAndOut) {
    struct Case {
        float life;
        double elapsed, alpha;
    };
    const Case cases[] = {
        {5, 0, 0},
        {5, 5, 0},
        {5, 0.15, 0.5},
        {5, 2, 1},
        {1, 0.8, 0.5},
        {1, 0.6, 1},
        // The 10 s record fades out over its last 0.8 s only.
        {10, 9.2, 1},
        {10, 9.6, 0.5},
        {10, 8, 1},
        // A short one: its fade-out, over the last 40 %, reaches into the fade-in (halfway out at 0.2 s).
        {0.25f, 0.2, 0.5 * (3 - 2 * (0.2 / 0.3)) * (0.2 / 0.3) * (0.2 / 0.3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "life " << c.life << " at " << c.elapsed);
        Fields f = record(100, 100);
        f.life = c.life;
        const std::vector<Seen> s = probe({f}, c.elapsed);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_NEAR(s[0].alpha, c.alpha, 1e-6);
        EXPECT_EQ(s[0].elapsed, c.elapsed);
        EXPECT_DOUBLE_EQ(s[0].progress, c.elapsed / c.life);
    }
    // Outside 0 .. life nothing goes to the root.
    EXPECT_TRUE(probe({record(100, 100)}, -0.01).empty());
    EXPECT_TRUE(probe({record(100, 100)}, 5.01).empty());
}

TEST_F(ResFxDraw, ClampsThePaletteAndAnchorsAtTheFeet) {
    kit::call(fx.fx, "set_heroes", PackedVector2Array({Vector2(10, 20)}));
    const std::vector<EffectPalette> &pals = fx.native()->get_palettes();
    struct Case {
        float palette, hero;
        size_t palette_used;
        Vector2 anchor;
    };
    const Case cases[] = {{7, 0, 1, Vector2(110, 120)},
                          {-3, 0, 0, Vector2(110, 120)},
                          {1, 1, 1, Vector2(100, 100)},
                          {0, -1, 0, Vector2(100, 100)},
                          {1, 1e9f, 1, Vector2(100, 100)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.palette << " " << c.hero);
        Fields f = record(100, 100);
        f.palette = c.palette;
        f.hero = c.hero;
        const std::vector<Seen> s = probe({f}, 1, 5);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0].palette, &pals[c.palette_used]);
        EXPECT_EQ(s[0].anchor, c.anchor);
        EXPECT_EQ(s[0].layer, 5);
        EXPECT_EQ(s[0].fx, fx.native());
        EXPECT_EQ(s[0].canvas, fx.canvas(2).rid);
    }
}

TEST_F(ResFxDraw, HandsEveryRootedKindToItsRootInListOrder) {
    std::vector<Fields> records;
    for (int kind : {-1, 0, 6, 7, 8, 12, 13, 15, 16, 18, 19, 24, 31, 32, 40, 52, 53, 97, 98, 163, 164}) {
        Fields f = record(100, 100);
        f.kind = float(kind);
        records.push_back(f);
    }
    std::vector<int32_t> kinds;
    for (const Seen &s : probe(records, 1)) kinds.push_back(s.kind);
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 6, 8, 12, 16, 18, 24, 31, 40, 52, 98, 163}));
}

TEST_F(ResFxDraw, SkipsRecordsWithoutALifeOrAFiniteFade) {
    // end_token cutting the life to 0 or below: nothing is drawn, and a step after the margin removes it.
    Fields cut = record(100, 100);
    cut.start = 1;
    fx.draw({cut}, 1, 1);
    kit::call(fx.fx, "end_token", 1, -0.5);
    seen.clear();
    fx.draw_again(1, &PROBE);
    EXPECT_TRUE(seen.empty());
    kit::call(fx.fx, "step", 1.06);
    EXPECT_EQ(int64_t(kit::call(fx.fx, "count")), 0);
    // An endless life has no finite fade.
    Fields endless = record(100, 100);
    endless.life = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(probe({endless}, 1).empty());
}

TEST_F(ResFxDraw, TimesEveryPassAndFlushesOnce) {
    prof_zones_enabled = true;
    const auto counts = [](ProfZone p_zone) { return prof_zone_counts[p_zone]; };
    const uint64_t top = counts(PROF_ZONE_RES_TOP), glow = counts(PROF_ZONE_RES_GLOW),
                   ground = counts(PROF_ZONE_RES_GROUND), flushes = counts(PROF_ZONE_INST_FLUSH);
    // Kinds without a root: skipped, yet the pass still flushes and is timed.
    Fields none = record(100, 100);
    none.kind = 13;
    Fields other = none;
    other.kind = 97;
    Fields seven = none;
    seven.kind = 7;
    EXPECT_TRUE(fx.draw({none, other, seven}, 1, 1).empty());
    EXPECT_EQ(counts(PROF_ZONE_RES_TOP), top + 1);
    EXPECT_EQ(counts(PROF_ZONE_INST_FLUSH), flushes + 1);
    // A null ci is timed on its layer's zone, and nothing is flushed; any layer above 1 is the glow.
    fx.native()->draw_layer(nullptr, 1);
    EXPECT_EQ(counts(PROF_ZONE_RES_TOP), top + 2);
    fx.native()->draw_layer(nullptr, 7);
    fx.native()->draw_layer(nullptr, -1);
    EXPECT_EQ(counts(PROF_ZONE_RES_GLOW), glow + 2);
    kit::call(fx.fx, "draw_ground", Variant());
    EXPECT_EQ(counts(PROF_ZONE_RES_GROUND), ground + 1);
    EXPECT_EQ(counts(PROF_ZONE_INST_FLUSH), flushes + 1);
    // A plain Object draws nothing either.
    const Variant plain = kit::make("Object");
    kit::call(fx.fx, "draw_top", plain);
    EXPECT_EQ(counts(PROF_ZONE_INST_FLUSH), flushes + 1);
    kit::free(plain);
}

TEST_F(ResFxDraw, DrawsEachLayerAsOneMultimesh) {
    std::vector<Fields> records;
    for (int i = 0; i < 6; ++i) {
        Fields f = record(100 + 90 * i, 300);
        f.param = float(i % 4 + 1);
        f.token = float(i);
        records.push_back(f);
    }
    for (int layer : {0, 1, 2}) {
        SCOPED_TRACE(layer);
        EXPECT_FALSE(fx.draw(records, 1, layer).empty());
        EXPECT_EQ(paintkit::multimesh_commands(fx.canvas(layer).rid), 1u);
        EXPECT_EQ(kit::canvas_log(fx.canvas(layer).rid).size(), 1u);
    }
}

TEST_F(ResFxDraw, DrawsNothingWithoutPalettesOrRecords) {
    kit::call(fx.fx, "setup", PackedColorArray({Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1)}));
    for (int layer : {0, 1, 2}) {
        EXPECT_TRUE(fx.draw({record(100, 100)}, 1, layer).empty());
        EXPECT_TRUE(kit::canvas_log(fx.canvas(layer).rid).empty());
    }
    paintkit::PainterFx empty;
    EXPECT_TRUE(empty.draw({}, 1, 1).empty());
}

} // namespace

namespace {

// A summoning circle with strikes, as 17 floats.
godot::PackedFloat32Array record_fields() {
    Fields f;
    f.kind = 50;
    f.x = 300;
    f.y = 200;
    f.param = 3;
    f.mode = 1;
    f.spread = 200;
    f.delay = 0.5;
    f.interval = 0.25;
    f.count = 6;
    return f.pack();
}

TEST(ResFxDrawHostile, RecordsOfAnyValuesDrawInsideTheWindow) {
    paintkit::PainterFx fx{2};
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f, 1e9f, -7};
    const float w = float(RASTER_WINDOW_PX) + 1;
    for (int field = 0; field < 17; ++field) {
        for (float v : values) {
            godot::PackedFloat32Array fields = record_fields();
            fields.set(field, v);
            kit::call(fx.fx, "clear");
            kit::call(fx.fx, "add", fields);
            kit::call(fx.fx, "step", 1.25);
            for (int layer : {0, 1, 2}) {
                for (const paintkit::Quad &q : fx.draw_again(layer)) {
                    ASSERT_TRUE(std::abs(q.x) <= w && std::abs(q.y) <= w && std::isfinite(q.w) &&
                                std::isfinite(q.h))
                        << "field " << field << " value " << v << " " << q;
                }
            }
        }
    }
}

} // namespace
