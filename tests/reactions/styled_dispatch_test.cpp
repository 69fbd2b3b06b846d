// The styled dispatch: kind to style, the record built for the painters, the handled protocol of the four
// style sets, and the style palette table checked against sums taken from its source text.

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include "reactions/painter_roots.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

// Kinds 100 to 140 map straight to kind - 100, and the second argument, 7 here, must have no say
// in the result.
TEST(StyledDispatch, KindsPickTheirStyle) {
    for (int32_t kind = 100; kind <= 140; ++kind) EXPECT_EQ(style_of_kind(kind, 7), kind - 100) << kind;
    for (int32_t kind : {141, 142, 163}) EXPECT_EQ(style_of_kind(kind, 0), 41) << kind;
    // Kinds 98 and 99 take their style from the second argument, held to 0..41: -1 gives 0, 57
    // gives 41 and 22 passes through.
    for (int32_t kind : {98, 99}) {
        EXPECT_EQ(style_of_kind(kind, -1), 0);
        EXPECT_EQ(style_of_kind(kind, 57), 41);
        EXPECT_EQ(style_of_kind(kind, 22), 22);
        EXPECT_EQ(style_of_kind(kind, INT32_MIN), 0);
    }
    // INT32_MIN - 100 does not fit an int32_t, so the range has to be settled before any
    // subtraction on the kind.
    EXPECT_EQ(style_of_kind(INT32_MIN, 0), 0);
    EXPECT_EQ(style_of_kind(INT32_MAX, 0), 41);
}

TEST(StyledDispatch, TheRecordCarriesTheEffect) {
    paintkit::PrimitiveTarget target;
    const EffectPalette pal = paintkit::synthetic_palette(0);
    ResEffect r;
    r.kind = 122;
    r.life = 3;
    r.delay = 0.4;
    r.radius = 50;
    // A seed this large would be rounded by a trip through float, so the equality below also shows
    // that all 32 bits arrive.
    r.seed = 0xFFFFFFF0u;
    EffectDrawContext ctx;
    ctx.surface = &target.surface;
    ctx.record = &r;
    ctx.palette = &pal;
    ctx.anchor = Vector2(10.5f, 20.25f);
    ctx.elapsed = 0.25;
    ctx.layer = 2;
    struct ModeCase {
        int32_t mode;
        double size_factor;
        bool flag;
    };
    // Over modes 0 to 3 the low bit picks the 0.55 size and the next bit sets the flag, so mode 3
    // has both.
    for (const ModeCase &m : {ModeCase{0, 1.0, false}, {1, 0.55, false}, {2, 1.0, true}, {3, 0.55, true}}) {
        r.mode = m.mode;
        const StyleDrawContext s = make_style_context(ctx, 22);
        EXPECT_EQ(s.size_factor, m.size_factor) << m.mode;
        EXPECT_EQ(s.mode_flag, m.flag) << m.mode;
    }
    // Param is held to 0..1: -0.5 becomes 0, 3 becomes 1 and 0.25 is kept as it is.
    for (const auto &[param, held] : {std::pair{-0.5, 0.0}, {3.0, 1.0}, {0.25, 0.25}}) {
        r.param = param;
        EXPECT_EQ(make_style_context(ctx, 22).param, held) << param;
    }
    StyleDrawContext s = make_style_context(ctx, 22);
    EXPECT_EQ(s.ctx, &ctx);
    EXPECT_EQ(s.surface, &target.surface);
    // Both ramps are compared by address: they point into the shared table, ramp_b four colours
    // into the style's entry.
    EXPECT_EQ(s.ramp_a, style_palettes() + 22);
    EXPECT_EQ(s.ramp_b, style_palettes()[22].colours + 4);
    // The age is elapsed minus delay, about -0.15 here, and stays negative before the strike
    // instead of stopping at 0. 0.4 has no exact float, so the equality needs the delay kept in
    // double precision.
    EXPECT_EQ(s.strike_age, 0.25 - 0.4);
    EXPECT_LT(s.strike_age, 0);
    EXPECT_EQ(s.seed, 0xFFFFFFF0u);
    EXPECT_EQ(s.layer, 2);
    EXPECT_EQ(s.anchor, ctx.anchor);
    r.delay = 0;
    EXPECT_EQ(make_style_context(ctx, 22).strike_age, 0.25);
}

using StyleSet = void (*)(const StyleDrawContext &, int32_t, bool &);

// Runs every set over every style on three layers: a set must draw and raise the flag for its own
// styles only, so that the sets can be tried in turn.
TEST(StyledDispatch, EachSetHandlesExactlyItsStyles) {
    const std::pair<StyleSet, std::set<int32_t>> sets[] = {
        {paint_style_set_e, {3, 12, 14, 20, 25, 37, 38}},
        {paint_style_set_b, {0, 4, 19, 22, 26, 30, 32}},
        {paint_style_set_c, {8, 13, 15, 16, 21, 27, 31, 35, 36, 39, 40}},
        {paint_style_set_d, {1, 2, 5, 6, 7, 9, 11, 17, 18, 23, 24, 28, 29, 33, 34, 41}},
    };
    paintkit::PrimitiveTarget target;
    const StylePalette palette = paintkit::synthetic_style_palette();
    paintkit::StyleSetup setup;
    setup.palette = &palette;
    std::vector<int32_t> styles = {-1, 42, 1000, INT32_MIN, INT32_MAX};
    for (int32_t s = 0; s <= 41; ++s) styles.push_back(s);
    // A multiset keeps repeats, so a style listed under two sets still shows in the final size.
    std::multiset<int32_t> members;
    for (const auto &[set, own] : sets) {
        members.insert(own.begin(), own.end());
        for (int32_t layer : {0, 1, 2}) {
            setup.layer = layer;
            const StyleDrawContext sdc = setup.on(target.surface);
            for (int32_t style : styles) {
                // The flag starts as the opposite of what is expected, false for an own style and
                // true for a foreign one, so a set that leaves it untouched fails either way.
                bool handled = !own.count(style);
                // The set is captured by a named copy because C++17 lambdas cannot capture a
                // structured binding directly.
                const std::vector<paintkit::Quad> drawn =
                    target.quads([&, set = set](const EffectSurface &) { set(sdc, style, handled); });
                EXPECT_EQ(handled, own.count(style) == 1) << style;
                EXPECT_TRUE(handled || drawn.empty()) << style;
            }
        }
    }
    // Disjoint, and together every style but 10.
    std::set<int32_t> expected;
    for (int32_t s = 0; s <= 41; ++s)
        if (s != 10) expected.insert(s);
    // Turning the members into a set hides repeats, so this finds only missing or extra styles;
    // the size check after it finds the repeats.
    EXPECT_EQ(std::set<int32_t>(members.begin(), members.end()), expected);
    EXPECT_EQ(members.size(), expected.size());
}

TEST(StyledDispatch, PaletteTableIsTheConstantTable) {
    const StylePalette *table = style_palettes();
    // A second call must give the same address, since contexts hold pointers into the table.
    EXPECT_EQ(style_palettes(), table);
    EXPECT_EQ(table[0].colours[0], Color(42 / 255.0f, 30 / 255.0f, 22 / 255.0f, 1.0f)); // #2a1e16
    // Each channel is the float of a whole 8-bit value; the sums below run over those values.
    uint32_t fnv = 0x811C9DC5u;
    uint64_t sum = 0;
    for (int32_t s = 0; s < STYLE_COUNT; ++s) {
        for (const Color &c : table[s].colours) {
            EXPECT_EQ(c.a, 1.0f) << s;
            uint32_t rgb = 0;
            for (float channel : {c.r, c.g, c.b}) {
                // Rounding recovers the byte, and dividing it again must give the identical float:
                // 42 / 255 comes back as 42.
                const long k = std::lround(channel * 255);
                EXPECT_EQ(channel, float(k) / 255.0f) << s;
                // An FNV-1a step, which depends on order: two swapped colours change the hash
                // though their sum stays the same.
                fnv = (fnv ^ uint32_t(k)) * 0x01000193u;
                rgb = rgb << 8 | uint32_t(k);
            }
            sum += rgb;
        }
    }
    EXPECT_EQ(fnv, 0x10408BE8u);
    EXPECT_EQ(sum, 3448164921ull);
    std::vector<int32_t> variants;
    for (int32_t s = 0; s < STYLE_COUNT; ++s) {
        variants.push_back(table[s].variant);
        // The hash runs on from the colours instead of restarting, so a wrong colour fails this
        // second value too.
        fnv = (fnv ^ uint32_t(table[s].variant & 0xFF)) * 0x01000193u;
    }
    EXPECT_EQ(fnv, 0xAB711635u);
    // By variant: 0 for 0, 3, 4, 5; 1 for 6-11; 2 for 12-17 and 28; 3 for 18-20, 22, 23; 4 for 24-26, 29;
    // 5 for 2, 36, 37; 6 for 30-35; 7 for 1, 38-41; 8 for 21, 27.
    EXPECT_EQ(variants,
              (std::vector<int32_t>{0, 7, 5, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3,
                                    8, 3, 3, 4, 4, 4, 8, 2, 4, 6, 6, 6, 6, 6, 6, 5, 5, 7, 7, 7, 7}));
    // Compares four colours by value, one ramp's length; adding 4 to the pointer selects a style's
    // second ramp.
    const auto same_ramp = [](const Color *p_a, const Color *p_b) { return std::equal(p_a, p_a + 4, p_b); };
    EXPECT_TRUE(same_ramp(table[6].colours, table[10].colours));
    EXPECT_TRUE(same_ramp(table[38].colours + 4, table[39].colours + 4));
    EXPECT_TRUE(same_ramp(table[38].colours + 4, table[40].colours + 4));
}

TEST(StyledDispatch, RootSkipsStyle10AndFoldsTheLastKinds) {
    paintkit::PainterFx fx{2};
    paintkit::Fields r;
    r.x = r.y = paintkit::ANCHOR;
    r.delay = 0.25;
    r.radius = 40;
    // Only the kind changes between draws, so equal quads mean that kinds 142 and 163 differ from
    // 141 in nothing drawn.
    for (int layer : {0, 1, 2}) {
        r.kind = 110;
        EXPECT_TRUE(fx.draw({r}, 0.5, layer).empty()) << layer;
        r.kind = 141;
        const std::vector<paintkit::Quad> last = fx.draw({r}, 0.5, layer);
        for (float kind : {142.0f, 163.0f}) {
            r.kind = kind;
            EXPECT_EQ(fx.draw({r}, 0.5, layer), last) << kind;
        }
        // The same record with a drawable kind must give quads, which shows that kind 110 came out
        // empty because of its style and not the setup.
        r.kind = 122;
        EXPECT_FALSE(fx.draw({r}, 0.5, layer).empty()) << layer;
    }
}

} // namespace
