// Every styled painter under hostile records: non-finite and huge radii, times, params and anchors return
// with a bounded number of quads inside the clipping window (clean under the sanitizers).

#include "reactions/styled/style_sets.hpp"

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

// Runs the styled painters through a grid of bad values and checks what reaches the drawing
// target. One setup field at a time takes a hostile value while the rest keep ordinary ones, so a
// failure points at one field. The palette is shared by pointer, so changing its variant affects
// the setup already built, and the draw context must be made after the layer and variant are set.
TEST(StyledHostile, PaintersStayBounded) {
    paintkit::PrimitiveTarget target;
    StylePalette palette = paintkit::synthetic_style_palette();
    const std::vector<std::function<void(const StyleDrawContext &)>> painters = {
        paint_style_0,
        paint_style_4,
        paint_style_19,
        paint_style_22,
        paint_style_26,
        paint_style_30,
        paint_style_32,
        [](const StyleDrawContext &s) { paint_kind_98(s, 3); },
        [](const StyleDrawContext &s) { paint_kind_98(s, 1); },
    };
    // The wind-up is drawn once per variant of its look.
    const std::vector<std::function<void(const StyleDrawContext &)>> wind_ups = {
        [](const StyleDrawContext &s) { paint_kind_99(s, 38); },
        [](const StyleDrawContext &s) { paint_kind_99(s, 3); },
    };
    const double hostile[] = {NAN, INFINITY, -INFINITY, 1e9, -1e9};
    // The margin of 4 lets a quad start slightly outside the window, since figures are widened
    // after clipping.
    const float w = float(RASTER_WINDOW_PX) + 4;
    for (double v : hostile) {
        for (int field = 0; field < 5; ++field) {
            paintkit::StyleSetup setup;
            setup.palette = &palette;
            setup.delay = 0.5;
            setup.elapsed = 0.7;
            if (field == 0) setup.radius = v;
            if (field == 1) setup.elapsed = v;
            if (field == 2) setup.delay = v;
            if (field == 3) setup.size_factor = v;
            if (field == 4) setup.anchor = Vector2(float(v), 10);
            for (int32_t variant : {0, 1, 2, 3, 4, 5, 6, 7, 8}) {
                // Variant 0 runs every painter, the others the wind-up alone.
                palette.variant = variant;
                for (int32_t layer : {0, 1, 2}) {
                    setup.layer = layer;
                    const StyleDrawContext sdc = setup.on(target.surface);
                    std::vector<std::function<void(const StyleDrawContext &)>> now = wind_ups;
                    // The other painters join in at variant 0 only, which keeps the grid small: 11
                    // calls per layer there, 2 for variants 1 to 8.
                    if (variant == 0) now.insert(now.end(), painters.begin(), painters.end());
                    for (const auto &paint : now) {
                        const std::vector<Quad> out =
                            target.quads([&](const EffectSurface &) { paint(sdc); });
                        SCOPED_TRACE(testing::Message() << v << " field " << field << " layer " << layer);
                        // A fatal assertion, so a runaway painter ends the test before its quads
                        // are walked one by one. In the position check below, comparisons with NaN
                        // are false, so a NaN coordinate fails as well.
                        ASSERT_LE(out.size(), size_t(400 * (2 * RASTER_WINDOW_PX + 8)));
                        for (const Quad &q : out)
                            ASSERT_TRUE(q.x >= -w && q.y >= -w && q.x <= w && q.y <= w) << q;
                    }
                }
            }
        }
    }
}

} // namespace
