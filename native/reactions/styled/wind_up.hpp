#pragma once

// The kind-99 wind-up indicator shared by its painter and its top-layer looks: the timeline, the look's
// size and centre. Internal to the styled painters.

#include "reactions/styled/style_context.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// Wind-up progress t (0 .. 1, held at 1 after the strike) and the indicator's alpha at elapsed / delay;
// visible is false where nothing at all is drawn.
struct WindUpTimeline {
    bool visible = false;
    double t = 0;
    double alpha = 0;
};

// p = elapsed / max(strike_delay, 0.05): fading in over the first quarter, out from 0.92 to 1.12.
WindUpTimeline wind_up_timeline(double p_elapsed, double p_strike_delay);

struct WindUp {
    const StyleDrawContext &sdc;
    double t;
    double alpha;
    double size;           // S = 26 + 20 param
    godot::Vector2 centre; // C, 12 px above the anchor
};

// The top-layer look of variant p_variant (0 .. 8; any other value draws variant 7's).
void draw_wind_up_look(const WindUp &p_w, int32_t p_variant);

} // namespace oskel
