// The ember field. Each ember climbs one of two bands, the left one for even indices and the right one for
// odd ones, from just below the screen to just above it, wobbling sideways and glowing up halfway.

#include "effects/fury_embers.hpp"

#include "core/limits.hpp"
#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math_defs.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The golden-ratio step between embers: multiples of it spread the embers' fixed values evenly.
constexpr double GOLDEN_STEP = 0.61803;

double fraction(double p_x) {
    return std::fmod(p_x, 1.0);
}

} // namespace

void FuryEmbers::draw(Object *p_ci, const Rect2 &p_screen, double p_t, double p_k, int64_t p_n, double p_rim,
                      const Color &p_col, const Color &p_hot) {
    if (Object::cast_to<CanvasItem>(p_ci) == nullptr || p_k <= 0) return;
    const DrawRoute out(FxDraw::canvas_target(p_ci));
    const int64_t n = std::min<int64_t>(p_n, MAX_SCRIPT_COUNT);
    for (int64_t i = 0; i < n; i++) {
        const double g = GOLDEN_STEP * double(i);
        const double h5 = fraction(5 * g);   // depth into the band, and dimmer deeper in
        const double h13 = fraction(13 * g); // start of the climb
        const double h7 = std::fmod(7 * g, 1.6);
        const double h3 = fraction(3 * g); // size
        const double period = 2.4 + h7;
        double p = std::fmod(p_t / period + h13, 1.0);
        if (p < 0) p += 1;
        double x = i % 2 == 0 ? p_screen.position.x + p_rim * h5
                              : p_screen.position.x + p_screen.size.x - p_rim * h5;
        x += 5 * std::sin(Math::TAU * 1.5 * p + 9 * g);
        const double y = p_screen.position.y + (1.04 - 1.08 * p) * p_screen.size.y;
        const double alpha = (0.9 - 0.5 * h5) * std::sin(Math::PI * p) * p_k;
        const float size = h3 < 0.7 ? 2.0f : 3.0f;
        out.rect(Rect2(float(std::round(x)), float(std::round(y)), size, size),
                 with_alpha(i % 3 == 0 ? p_hot : p_col, alpha));
    }
}

// clang-format off
void FuryEmbers::_bind_methods() {
    ClassDB::bind_method(D_METHOD("draw", "ci", "screen", "t", "k", "n", "rim", "col", "hot"), &FuryEmbers::draw);
}
// clang-format on

} // namespace oskel
