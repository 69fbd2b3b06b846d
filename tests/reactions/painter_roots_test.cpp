// The painter roots called directly with kinds outside their range, and the colour rule of kinds 0-6.

#include "reactions/painter_roots.hpp"

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace godot;
using namespace oskel;

namespace {

// Checks that the painter roots draw nothing for kinds they do not handle, and pins the alpha rule
// of fx_colour. The context points at one shared record, so changing record.kind between calls is
// enough to steer every root, and the target collects the quads each call draws.
TEST(PainterRoots, KindsOutsideARootDrawNothing) {
    paintkit::PrimitiveTarget target;
    const EffectPalette pal = paintkit::synthetic_palette(0);
    ResEffect record;
    record.param = 3;
    record.life = 3;
    EffectDrawContext ctx;
    ctx.surface = &target.surface;
    ctx.record = &record;
    ctx.palette = &pal;
    ctx.anchor = Vector2(100, 100);
    ctx.elapsed = 1;
    for (int32_t kind : {-1, 7, 13, 39, 53, INT32_MIN, INT32_MAX}) {
        record.kind = kind;
        for (EffectPainter root : {paint_kinds_0_6, paint_kinds_8_12, paint_kinds_16_18, paint_kinds_24_31,
                                   paint_kinds_40_52, paint_styled_kind}) {
            EXPECT_TRUE(target.quads([&](const EffectSurface &) { root(ctx); }).empty()) << kind;
        }
    }
    // A handled kind with the same context must draw, which shows that the empty results above
    // come from the kinds and not from an unusable context.
    record.kind = 50;
    EXPECT_FALSE(target.quads([&](const EffectSurface &) { paint_kinds_40_52(ctx); }).empty());
}

TEST(PainterRoots, FxColourScalesLowAlphasAndCapsThem) {
    const EffectPalette pal = paintkit::synthetic_palette(1, 0.25f);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Below 0.9 the alpha is multiplied by 1.45 and held at 0.92: 0.5 gives 0.725, while 0.7 would
    // reach 1.015 and gives 0.92. From 0.9 up it passes unchanged to a limit of 1, so 0.89 ends up
    // stronger than 0.9.
    const std::pair<double, float> cases[] = {
        {0.5, float(1.45 * 0.5)},
        {0.7, 0.92f},
        {0.89, 0.92f},
        {0.9, 0.9f},
        {0.95, 0.95f},
        {1.3, 1.0f},
        {0.0, 0.0f},
        {-0.2, 0.0f},
        {1.0, 1.0f},
    };
    for (const auto &[a, expected] : cases) {
        const Color c = fx_colour(pal, 2, a);
        EXPECT_EQ(c.a, expected) << a;
        EXPECT_EQ(c.r, pal.colors[2].r);
        EXPECT_EQ(c.b, pal.colors[2].b);
    }
    // 0.92 is the single-precision value.
    EXPECT_EQ(double(fx_colour(pal, 0, 0.8).a), 0.9200000166893005);
    // Any comparison with NaN is false, so this accepts a NaN alpha as well as a tiny one.
    EXPECT_FALSE(fx_colour(pal, 0, nan).a > 0.003f);
}

} // namespace
