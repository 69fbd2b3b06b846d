// The property suite of the effect painters: one table of (kind, seed, palette, time, layer) rows, each
// checked for determinism, translation, isolation, unread inputs, colours, the pixel grid, bounds over
// radii and angles and the time window, plus the strike windows and a few golden quad lists. Each painter
// family adds its rows to the tables below. Test painters with a planted fault show that each property
// check rejects what it is there to catch.

#include "painter_kit.hpp"

#include "reactions/painter_primitives.hpp"
#include "reactions/res_fx.hpp"
#include "reactions/styled/style_context.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::ANCHOR;
using paintkit::Box;
using paintkit::Fields;
using paintkit::Quad;

namespace {

using FieldEdit = void (*)(Fields &);

struct PainterCase {
    std::string name;
    Fields record; // the kind and its inputs; the suite places it at the anchor
    double time;   // elapsed seconds, a multiple of 1/64
    int layer;
    Box box; // relative to the anchor: every quad lies inside
    // Inputs the kind does not read in this layer (changing one changes nothing), and one it does read
    // (none where only the time counts).
    std::vector<FieldEdit> unread;
    FieldEdit read;
    // Kinds with their own fade ignore the context's alpha and progress.
    bool own_fade;
    // Colours the kind draws besides its palette's entries.
    std::vector<Color> fixed;
    // How far the box grows per pixel of radius, for the sweep over radii.
    Box reach = {};
    // When the painter's own timeline ends, seconds after the start; 0 for the end of the record's life.
    double window_end = 0;
    // The kind draws bars one to three pixels wide of fractional height.
    bool bars = false;
    // Kinds that place everything from the record's strike points ignore the context's anchor.
    bool ignores_context_anchor = false;
    // Boxes measured at the record's own radius and base angle only: the box check does not sweep them.
    bool own_radius_box = false;
    // Nothing visible at this time.
    bool blank = false;
};

Fields kind_50(float p_seed, float p_palette, float p_param) {
    Fields f;
    f.kind = 50;
    f.seed = p_seed;
    f.palette = p_palette;
    f.param = p_param;
    f.life = 3;
    return f;
}

// Inputs of kind 50 without strikes: its sizes are fixed, its timing its own.
const std::vector<FieldEdit> KIND_50_UNREAD = {
    [](Fields &f) { f.seed = 999; },   [](Fields &f) { f.radius = 90; }, [](Fields &f) { f.base_angle = 1; },
    [](Fields &f) { f.spread = 300; }, [](Fields &f) { f.delay = 0.5; }, [](Fields &f) { f.interval = 0.2; },
    [](Fields &f) { f.mode = 3; },
};
const FieldEdit KIND_50_READ = [](Fields &f) { f.param += 1; };
const Box KIND_50_GROUND = {-35, -23, 36, 24};
const Box KIND_50_TOP = {-63, -57, 63, 57};
const Box KIND_50_GLOW = {-54, -50, 55, 26};

// Kinds 0-3 over their grid: every layer at every time, the radius, seed and palette turning with them.
// Their strikes (mode 0) land inside the figure, so the strike parts stay in the same boxes.
constexpr double FIRE_LIFE = 1.25;
constexpr double FIRE_TIMES[] = {0, 0.203125, 0.5625, 1.0, FIRE_LIFE - 0.09375};
constexpr float FIRE_RADII[] = {20, 60, 120};
constexpr float FIRE_SEEDS[] = {1, float(0xDEADBEEFu)};

// The figure's extent from the anchor: x within +-(kx R + bx), y from -(ky R + up) to ky R + down.
struct Extent {
    float kx, bx, ky, up, down;
    Box box(float p_r) const {
        return {-(kx * p_r + bx), -(ky * p_r + up), kx * p_r + bx + 1, ky * p_r + down + 1};
    }
    // How the box grows per pixel of radius, for the sweep over radii.
    Box reach() const { return {-kx, -ky, kx, ky}; }
};

// By kind and layer: ground discs and rims, the strike marks' rings (14, 18, 21 px), holes and splashes, the
// flames, spikes, embers (44 px), dust (34 px) and motes (32 px) above, the strike bolts (110 px) and
// columns (120 px), the puffs, wisps and beating rims; the fire burst's embers fly up to 78 px whatever R.
struct KindExtents {
    int kind;
    Extent layers[3];
};
const KindExtents FIRE_EXTENTS[] = {
    {0, {{1, 16, 0.62f, 11, 11}, {1.01f, 14, 0.63f, 48, 3}, {1, 2, 0.62f, 2, 2}}},
    {1, {{1, 2, 0.62f, 2, 2}, {1, 12, 0.62f, 36, 4}, {1, 15, 0.62f, 10, 10}}},
    {2, {{1, 20, 0.62f, 13, 13}, {1, 75, 0.62f, 114, 10}, {1, 27, 0.62f, 30, 21}}},
    {3, {{1.02f, 18, 0.63f, 12, 12}, {1, 41, 0.62f, 33, 20}, {1, 2, 0.62f, 2, 2}}},
    {4, {{1, 23, 0.62f, 15, 15}, {1, 8, 0.62f, 122, 3}, {1, 15, 0.62f, 10, 10}}},
    {5, {{1.11f, 15, 0.66f, 10, 10}, {1, 12, 0.62f, 24, 4}, {1, 2, 0.62f, 2, 2}}},
    {6, {{1, 13, 0.62f, 9, 9}, {1, 10, 0.62f, 28, 3}, {1, 10, 0.62f, 7, 7}}},
    {16, {{1.07f, 3, 0.66f, 14, 3}, {1.1f, 5, 0.69f, 62, 3}, {2.1f, 2, 1.31f, 42, 2}}},
    {17, {{1.6f, 2, 0.992f, 2, 2}, {0, 82, 0, 72, 42}, {1.3f, 41, 0.806f, 71, 31}}},
    {18, {{1, 2, 0.62f, 2, 2}, {1.02f, 18, 0.64f, 42, 12}, {1, 2, 0.71f, 12, 2}}},
    {8, {{1, 2, 0.62f, 2, 2}, {1, 26, 0.62f, 80, 22}, {1, 2, 0.55f, 10, 2}}},
    {12, {{1.1f, 4, 0.682f, 3, 3}, {1, 66, 0.62f, 144, 3}, {0.9f, 51, 0.7f, 110, 2}}},
    {10, {{1, 2, 0.62f, 2, 2}, {1.2f, 12, 0.86f, 32, 30}, {0.95f, 27, 0.8f, 47, 7}}},
    {9, {{0.9f, 21, 0.56f, 14, 14}, {0.9f, 22, 0.56f, 40, 14}, {0.9f, 21, 0.56f, 17, 17}}},
    {11, {{1.1f, 2, 0.69f, 2, 3}, {0.9f, 245, 0.56f, 80, 320}, {0.9f, 15, 0.56f, 14, 12}}},
};

Fields fire_record(int p_kind, float p_radius, float p_seed, float p_palette) {
    Fields f;
    f.kind = float(p_kind);
    f.radius = p_radius;
    f.seed = p_seed;
    f.palette = p_palette;
    f.life = float(FIRE_LIFE);
    f.delay = 0.125f;
    f.interval = 0.15625f;
    f.count = 6;
    return f;
}

// Kinds 0-6 do not read these (with mode 0, neither do their strike points).
const std::vector<FieldEdit> FIRE_UNREAD = {
    [](Fields &f) { f.base_angle = 1; }, [](Fields &f) { f.spread = 300; }, [](Fields &f) { f.param = 5; }};
const std::vector<FieldEdit> FIRE_UNREAD_NO_SEED = {
    [](Fields &f) { f.base_angle = 1; }, [](Fields &f) { f.spread = 300; }, [](Fields &f) { f.param = 5; },
    [](Fields &f) { f.seed = 999; }};
// Kinds 16-18 read none of the strike fields either.
const std::vector<FieldEdit> OWN_FADE_UNREAD = {
    [](Fields &f) { f.base_angle = 1; }, [](Fields &f) { f.spread = 300; },    [](Fields &f) { f.param = 5; },
    [](Fields &f) { f.delay = 0.5f; },   [](Fields &f) { f.interval = 0.2f; }, [](Fields &f) { f.count = 2; },
    [](Fields &f) { f.mode = 3; }};
// Kinds 8, 10 and 12 read the delay (their one burst) but none of the other strike fields.
const std::vector<FieldEdit> DELAYED_BURST_UNREAD = {
    [](Fields &f) { f.base_angle = 1; },  [](Fields &f) { f.spread = 300; }, [](Fields &f) { f.param = 5; },
    [](Fields &f) { f.interval = 0.2f; }, [](Fields &f) { f.count = 2; },    [](Fields &f) { f.mode = 3; }};
// The fire burst's seed moves only its embers, on top.
const std::vector<FieldEdit> OWN_FADE_UNREAD_NO_SEED = {
    [](Fields &f) { f.base_angle = 1; }, [](Fields &f) { f.spread = 300; },    [](Fields &f) { f.param = 5; },
    [](Fields &f) { f.delay = 0.5f; },   [](Fields &f) { f.interval = 0.2f; }, [](Fields &f) { f.count = 2; },
    [](Fields &f) { f.mode = 3; },       [](Fields &f) { f.seed = 999; }};
const FieldEdit SEED_READ = [](Fields &f) { f.seed = 12345; };
const FieldEdit FIRE_READ = [](Fields &f) { f.radius += 10; };

// The colours of their own: the whirlpool's twinkle and the ash of kinds 16 and 18.
std::vector<Color> fixed_colours(int p_kind, int p_layer) {
    if (p_layer != 1) return {};
    if (p_kind == 6) return {Color(1.0f, 0.3f, 0.5f)};
    if (p_kind == 16) return {Color(0.34f, 0.3f, 0.3f)};
    if (p_kind == 18) return {Color(0.36f, 0.32f, 0.32f)};
    return {};
}

// The chain bolts' fixed colours and their blends of palette p_palette's entries 1 and 2 toward them.
std::vector<Color> chain_colours(int p_palette) {
    const Color leaf(0.42f, 0.78f, 0.18f), lime(0.78f, 0.96f, 0.4f);
    const Color c1 = paintkit::palette_entry(p_palette, 1), c2 = paintkit::palette_entry(p_palette, 2);
    return {leaf,
            lime,
            Color(0.12f, 0.26f, 0.08f),
            Color(1.0f, 0.95f, 0.5f),
            Color(1, 1, 1),
            c1.lerp(leaf, 0.5f),
            c2.lerp(lime, 0.4f),
            c2.lerp(lime, 0.5f)};
}

// The eruption's arc colours and its strike glow, palette entry 1 moved 0.6 of the way to violet.
std::vector<Color> eruption_colours(int p_palette) {
    return {Color(0.88f, 0.84f, 1.0f), Color(1, 1, 1),
            paintkit::palette_entry(p_palette, 1).lerp(Color(0.6f, 0.4f, 1.0f), 0.6f)};
}

// Kinds 8, 10 and 12 have fixed colours in every layer: ice white, pale blue and slate; magenta, pink,
// cream, white and the shadow; the dark sun.
std::vector<Color> fixed_colours_of(int p_kind, int p_layer) {
    if (p_kind == 8)
        return {Color(0.94f, 0.97f, 1.0f), Color(0.62f, 0.72f, 0.86f), Color(0.34f, 0.42f, 0.56f)};
    if (p_kind == 12) return {Color(0.04f, 0.02f, 0.08f)};
    if (p_kind == 10)
        return {Color(0.74f, 0.18f, 0.62f), Color(1.0f, 0.46f, 0.7f), Color(1.0f, 0.97f, 0.86f),
                Color(1.0f, 1.0f, 1.0f), Color(0.1f, 0.02f, 0.1f)};
    return fixed_colours(p_kind, p_layer);
}

// What is blank (nothing visible) at the grid's times: the kinds that follow the context's fade and the
// pulsing circle at the start, where their fades are 0; the blast's ground at the start and its glow
// outside the 0.55 s after the burst at 0.32 s.
bool blank_at(int p_kind, int p_layer, double p_t) {
    if ((p_kind <= 6 || p_kind == 16 || p_kind == 12 || p_kind == 9) && p_t == 0) return true;
    // The eruption's top has neither shards nor strikes at the start.
    if (p_kind == 11 && p_layer == 1) return p_t == 0;
    // Its glow: the flash is gone at 0.5 s and the last strike's glow (at 0.906 s) lasts 0.25 s.
    if (p_kind == 11 && p_layer == 2) return p_t > 1.15;
    // The cloud burst's charge-up starts unlit; its glow shows for the half second after the burst.
    if (p_kind == 8 && p_layer != 2) return p_t == 0;
    if (p_kind == 8) return !(p_t > 0.125 && p_t < 0.125 + 0.5);
    // The orb strike's charge-up starts unlit on the ground and in the glow; its glow is gone 0.7 s after.
    if (p_kind == 10 && p_layer == 0) return p_t == 0;
    if (p_kind == 10 && p_layer == 2) return !(p_t > 0 && p_t < 0.125 + 0.7);
    // The dark sun's ground marker and rings are gone 0.8 s after its strike.
    if (p_kind == 12 && p_layer == 0) return p_t > 0.125 + 0.8;
    if (p_kind == 18 && p_layer == 0) return p_t == 0;
    if (p_kind == 18 && p_layer == 2) return !(p_t >= 0.32 && p_t < 0.32 + 0.55);
    return false;
}

std::vector<PainterCase> fire_cases() {
    std::vector<PainterCase> out;
    for (const KindExtents &k : FIRE_EXTENTS) {
        const bool own_fade = k.kind >= 8;
        for (int layer = 0; layer < 3; ++layer) {
            for (int ti = 0; ti < 5; ++ti) {
                const float r = FIRE_RADII[ti % 3];
                const float seed = FIRE_SEEDS[(ti + layer) % 2];
                const float palette = float((ti + layer) % 3);
                // The spike ring's ground has no random part at all; the burst's seed reaches only its
                // embers, whose flight does not depend on R.
                std::vector<FieldEdit> unread = own_fade ? OWN_FADE_UNREAD : FIRE_UNREAD;
                if (k.kind == 8 || k.kind == 10 || k.kind == 12) unread = DELAYED_BURST_UNREAD;
                // The chain bolts and the eruption read their strikes; with mode 0 not base_angle, spread or
                // param.
                if (k.kind == 9 || k.kind == 11) unread = FIRE_UNREAD;
                if (k.kind == 1 && layer == 0) unread = FIRE_UNREAD_NO_SEED;
                if (k.kind == 17 && layer != 1) unread = OWN_FADE_UNREAD_NO_SEED;
                FieldEdit read = k.kind == 17 && layer == 1 ? SEED_READ : FIRE_READ;
                // At the start the burst's glow and the blast's and orb's tops read only the time, and so
                // does the burst's top while no ember flies (before the first, from 0.94 s) and the sun's
                // glow late.
                const double t = FIRE_TIMES[ti];
                if (t == 0 &&
                    ((k.kind == 17 && layer == 2) || ((k.kind == 18 || k.kind == 10) && layer == 1)))
                    read = nullptr;
                if (k.kind == 17 && layer == 1 && !(t > 0 && t < 0.94)) read = nullptr;
                // Once the dark sun's ground flash is over, its glow is the sun's alone.
                if (k.kind == 12 && layer == 2 && t > 0.125 + 0.6) read = nullptr;
                // The eruption's ground has not begun to grow at the start.
                if (k.kind == 11 && layer == 0 && t == 0) read = nullptr;
                PainterCase c{"k" + std::to_string(k.kind) + "_layer" + std::to_string(layer) + "_t" +
                                  std::to_string(ti),
                              fire_record(k.kind, r, seed, palette),
                              FIRE_TIMES[ti],
                              layer,
                              k.layers[layer].box(0),
                              unread,
                              read,
                              own_fade,
                              fixed_colours_of(k.kind, layer),
                              k.layers[layer].reach(),
                              0,
                              k.kind == 3 && layer == 1};
                c.blank = blank_at(k.kind, layer, FIRE_TIMES[ti]);
                // The fire circle keeps parts of fixed size that a box growing with R does not hold at R 0.
                c.own_radius_box = k.kind == 16;
                if (k.kind == 9) c.fixed = chain_colours(std::min(int(palette), 1));
                if (k.kind == 11) c.fixed = eruption_colours(std::min(int(palette), 1));
                out.push_back(c);
            }
        }
    }
    return out;
}

// Style 22 strikes once, 0.5 s after its start, and is gone 3 s later.
Fields style_22(float p_seed) {
    Fields f;
    f.kind = 122;
    f.seed = p_seed;
    f.life = 4;
    f.delay = 0.5;
    return f;
}

// Fields the styled kinds do not read (the palette field is the style of kinds 98 and 99 only).
const std::vector<FieldEdit> STYLED_UNREAD = {
    [](Fields &f) { f.palette = 1; },  [](Fields &f) { f.base_angle = 1; }, [](Fields &f) { f.spread = 300; },
    [](Fields &f) { f.param = 0.7f; }, [](Fields &f) { f.interval = 0.2; }, [](Fields &f) { f.count = 5; },
    [](Fields &f) { f.mode = 2; },
};
std::vector<FieldEdit> styled_unread_with(FieldEdit p_more) {
    std::vector<FieldEdit> out = STYLED_UNREAD;
    out.push_back(p_more);
    return out;
}
const FieldEdit RADIUS_READ = [](Fields &f) { f.radius += 10; };

// The colours of a style's palette entry, which its painters draw in instead of the record's palette.
std::vector<Color> style_colours(int32_t p_style) {
    const StylePalette &entry = style_palettes()[p_style];
    return std::vector<Color>(entry.colours, entry.colours + 8);
}

// With the fixed colour of style 38's emblem slit.
std::vector<Color> with_edits_colours(int32_t p_style) {
    std::vector<Color> out = style_colours(p_style);
    out.push_back(Color(0, 0, 0.02f));
    return out;
}

// Scorch, cracks and the wider ring wave; flames, sparks (at most 1.65 R, falling) and smoke; two flashes.
const Box STYLE_22_GROUND = {-5, -5, 6, 6}, STYLE_22_GROUND_REACH = {-1.07f, -0.67f, 1.07f, 0.67f};
const Box STYLE_22_TOP = {-16, -36, 17, 40}, STYLE_22_TOP_REACH = {-1.66f, -1.66f, 1.66f, 1.66f};
const Box STYLE_22_GLOW = {-3, -9, 4, 3}, STYLE_22_GLOW_REACH = {-0.91f, -0.57f, 0.91f, 0.57f};

// Kinds 40-45: a record of life 3 and R 40 whose five strikes, 0.25 s apart from 0.5 s, scatter in the
// ground ellipse (within 36 x 22.3 px of the anchor).
Fields kind_40s(float p_kind, float p_seed, float p_palette) {
    Fields f;
    f.kind = p_kind;
    f.seed = p_seed;
    f.palette = p_palette;
    f.life = 3;
    f.radius = 40;
    f.delay = 0.5;
    f.interval = 0.25;
    f.count = 5;
    return f;
}
// Kind 43 fires along base angle 0.5 over 120 px, 8 px wide.
Fields kind_43(float p_seed, float p_palette) {
    Fields f = kind_40s(43, p_seed, p_palette);
    f.base_angle = 0.5;
    f.spread = 120;
    f.param = 8;
    return f;
}

const FieldEdit EDIT_SEED = [](Fields &f) { f.seed = 999; };
const FieldEdit EDIT_RADIUS = [](Fields &f) { f.radius = 60; };
const FieldEdit EDIT_ANGLE = [](Fields &f) { f.base_angle = 1; };
const FieldEdit EDIT_SPREAD = [](Fields &f) { f.spread = 300; };
const FieldEdit EDIT_PARAM = [](Fields &f) { f.param = 7; };
const FieldEdit EDIT_DELAY = [](Fields &f) { f.delay = 0.75; };
const FieldEdit EDIT_INTERVAL = [](Fields &f) { f.interval = 0.125; };
const FieldEdit EDIT_COUNT = [](Fields &f) { f.count = 9; };
const FieldEdit EDIT_MODE = [](Fields &f) { f.mode = 3; };
const FieldEdit EDIT_LIFE = [](Fields &f) { f.life = 5; };

// Kind 40 has no fade of its own: its life only ends it. Kinds 41-45 leave the strike fields their Parts
// do not name alone.
const std::vector<FieldEdit> KIND_40_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM, EDIT_LIFE};
const std::vector<FieldEdit> KIND_41_UNREAD = {EDIT_ANGLE,    EDIT_SPREAD, EDIT_PARAM,
                                               EDIT_INTERVAL, EDIT_COUNT,  EDIT_MODE};
const std::vector<FieldEdit> KIND_42_UNREAD = {EDIT_ANGLE,    EDIT_SPREAD, EDIT_PARAM, EDIT_DELAY,
                                               EDIT_INTERVAL, EDIT_COUNT,  EDIT_MODE};
const std::vector<FieldEdit> KIND_43_UNREAD = {EDIT_RADIUS, EDIT_INTERVAL, EDIT_COUNT, EDIT_MODE};
const std::vector<FieldEdit> KIND_44_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM};
const std::vector<FieldEdit> KIND_45_UNREAD = KIND_42_UNREAD;
// The vortex's near-black core.
const Color KIND_45_CORE(0.02f, 0.01f, 0.04f);

// Kinds 46-52 that aim along a base angle.
Fields aimed(float p_kind, float p_angle, float p_spread, float p_palette) {
    Fields f = kind_40s(p_kind, 7, p_palette);
    f.base_angle = p_angle;
    f.spread = p_spread;
    return f;
}

const std::vector<FieldEdit> KIND_46_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM, EDIT_LIFE};
const std::vector<FieldEdit> KIND_46_GLOW_UNREAD = {EDIT_SPREAD, EDIT_PARAM, EDIT_LIFE};
const std::vector<FieldEdit> KIND_47_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM};
// The slash, the wave and the disc read no strike field; the wave no seed either (palette 0 marks are
// embers), nor the disc.
const std::vector<FieldEdit> KIND_48_UNREAD = {EDIT_PARAM, EDIT_DELAY, EDIT_INTERVAL, EDIT_COUNT, EDIT_MODE};
const std::vector<FieldEdit> KIND_49_UNREAD = {EDIT_SEED,     EDIT_SPREAD, EDIT_PARAM, EDIT_DELAY,
                                               EDIT_INTERVAL, EDIT_COUNT,  EDIT_MODE};
const std::vector<FieldEdit> KIND_51_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM, EDIT_LIFE};
const std::vector<FieldEdit> KIND_52_UNREAD = KIND_49_UNREAD;

const Box KIND_46_BOX = {-50, -40, 50, 36};
const Box KIND_47_GROUND = {-45, -30, 45, 30};
const Box KIND_47_TOP = {-62, -60, 62, 42};
const Box KIND_48_GROUND = {-42, -28, 42, 28};
const Box KIND_48_TOP = {-50, -95, 50, 45};
const Box KIND_48_GLOW = {-56, -48, 56, 24};
const Box KIND_49_GROUND = {-42, -27, 42, 27};
const Box KIND_49_TOP = {-45, -95, 45, 30};
const Box KIND_49_GLOW = {-35, -20, 70, 22};
const Box KIND_51_BOX = {-110, -75, 110, 40};
const Box KIND_52_GROUND = {-10, -5, 50, 22};
const Box KIND_52_TOP = {-15, -60, 55, 25};
const Box KIND_52_GLOW = {-16, -28, 55, 15};

// Kind 29 reads no hash of its own; the scattered strike points read the seed.
const std::vector<FieldEdit> KIND_29_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM};
const Box KIND_29_GROUND = {-45, -30, 45, 30};
const Box KIND_29_TOP = {-45, -250, 45, 30};
const Box KIND_29_GLOW = {-60, -75, 60, 40};
// The sword's white cells.
const Color WHITE(1, 1, 1);

// Kind 25: three critters circling at R 40 (spread 2 rad/s), the leaps reaching the scattered strikes.
Fields kind_25(float p_seed, float p_palette) {
    Fields f = kind_40s(25, p_seed, p_palette);
    f.param = 3;
    f.spread = 2;
    return f;
}
const FieldEdit KIND_25_READ = [](Fields &f) { f.param = 4; };
const Box KIND_25_BOX = {-50, -75, 50, 40};

// Kind 24: three whirlwinds on an orbit of 40 px turning at 2 rad/s; no strike field is read.
Fields kind_24(float p_seed, float p_palette) {
    Fields f = kind_40s(24, p_seed, p_palette);
    f.param = 3;
    f.spread = 2;
    return f;
}
const std::vector<FieldEdit> KIND_24_UNREAD = {EDIT_DELAY, EDIT_INTERVAL, EDIT_COUNT, EDIT_MODE};
const Box KIND_24_GROUND = {-58, -36, 58, 36};
const Box KIND_24_TOP = {-70, -95, 70, 30};
const Box KIND_24_GLOW = {-62, -70, 62, 42};

// Kind 31: four wisps at R 40 turning at 2 rad/s; no hash of its own.
Fields kind_31(float p_seed, float p_palette) {
    Fields f = kind_40s(31, p_seed, p_palette);
    f.param = 4;
    f.spread = 2;
    return f;
}
const Box KIND_31_BOX = {-60, -75, 60, 45};

// Kind 26: the clock at the anchor with the hourglass 62 px above; strikes time only its burst.
const std::vector<FieldEdit> KIND_26_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM, EDIT_MODE, EDIT_COUNT};
const Box KIND_26_GROUND = {-42, -27, 42, 27};
const Box KIND_26_TOP = {-45, -72, 45, 28};
const Box KIND_26_GLOW = {-42, -80, 42, 27};

// Kind 28: four flowers at R 40 turning at 1 rad/s, hit by the strikes in turn; its own greens and yellows.
Fields kind_28(float p_seed, float p_palette) {
    Fields f = kind_40s(28, p_seed, p_palette);
    f.param = 4;
    f.spread = 1;
    return f;
}
const std::vector<Color> FLOWER_COLOURS = {Color(0.2f, 0.5f, 0.2f), Color(0.2f, 0.5f, 0.18f),
                                           Color(0.95f, 0.85f, 0.25f), Color(1.0f, 1.0f, 0.8f),
                                           Color(0.6f, 0.92f, 0.3f)};
const Box KIND_28_BOX = {-75, -85, 75, 40};

// Kind 30: shots from a muzzle 10 px right of and 14 px above the anchor; brass casings.
const std::vector<FieldEdit> KIND_30_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM};
const Box KIND_30_BOX = {-60, -45, 60, 40};

// Kind 27: the hammer's own iron, wood and steel.
const std::vector<Color> HAMMER_COLOURS = {Color(0.18f, 0.14f, 0.10f), Color(0.6f, 0.4f, 0.2f),
                                           Color(0.88f, 0.9f, 0.96f)};
const std::vector<FieldEdit> KIND_27_UNREAD = {EDIT_ANGLE, EDIT_SPREAD, EDIT_PARAM};
const Box KIND_27_GROUND = {-72, -46, 72, 46};
const Box KIND_27_TOP = {-50, -215, 50, 35};
const Box KIND_27_GLOW = {-56, -40, 56, 40};

// Boxes from the figures: strikes within 36 x 23 px, a projectile up to 130 + 40 px above them and 26 + 18
// px to the right, a bolt from 130 px above, a beam of 120 px at 0.5 rad, columns 15 px above the rim.
const Box KIND_40_GROUND = {-57, -36, 57, 37};
const Box KIND_40_TOP = {-50, -240, 95, 40};
const Box KIND_40_GLOW = {-63, -47, 63, 48};
const Box KIND_41_BOX = {-60, -260, 60, 60};
const Box KIND_42_BOX = {-50, -50, 50, 50};
const Box KIND_43_BOX = {-20, -40, 125, 80};
const Box KIND_44_GROUND = {-60, -40, 60, 40};
const Box KIND_44_TOP = {-110, -175, 110, 30};
const Box KIND_44_GLOW = {-75, -150, 75, 55};
const Box KIND_45_BOX = {-45, -60, 45, 35};

// Kind 99 winds up over a 1 s delay and is gone at 1.12 s; kind 98 bursts over 0.48 s. Both take their
// style from the palette field.
Fields styled_kind(float p_kind, float p_style, float p_seed) {
    Fields f;
    f.kind = p_kind;
    f.palette = p_style;
    f.seed = p_seed;
    f.life = 2;
    f.delay = 1;
    return f;
}

// What kinds 98 and 99 never read.
const std::vector<FieldEdit> WIND_UP_UNREAD = {
    [](Fields &f) { f.radius = 90; },  [](Fields &f) { f.base_angle = 1; },
    [](Fields &f) { f.spread = 300; }, [](Fields &f) { f.interval = 0.2; },
    [](Fields &f) { f.count = 5; },    [](Fields &f) { f.mode = 3; },
};
const std::vector<FieldEdit> BURST_UNREAD = {
    [](Fields &f) { f.param = 0.6f; }, [](Fields &f) { f.spread = 300; }, [](Fields &f) { f.interval = 0.2; },
    [](Fields &f) { f.count = 5; },    [](Fields &f) { f.mode = 3; },     [](Fields &f) { f.delay = 0.3; },
};
std::vector<FieldEdit> with_edits(std::vector<FieldEdit> p_list, std::initializer_list<FieldEdit> p_more) {
    p_list.insert(p_list.end(), p_more.begin(), p_more.end());
    return p_list;
}
const FieldEdit SEED_EDIT = [](Fields &f) { f.seed = 999; };
const FieldEdit PARAM_READ = [](Fields &f) { f.param = 0.8f; };
const FieldEdit STYLE_READ = [](Fields &f) { f.palette = 9; };

// About 1.5 S sideways of the anchor and 70 px above it (S = 26 at param 0).
const Box WIND_UP_BOX = {-42, -72, 43, 24};
const Box BURST_GROUND = {-20, -12, 21, 18}, BURST_GROUND_REACH = {-0.91f, -0.06f, 0.91f, 1.07f};
const Box BURST_TOP = {-40, -40, 41, 48};
const Box BURST_GLOW = {-9, -8, 10, 9};

// A set-B impact striking 0.5 s after its start; its window ends p_end s after the strike, checked at the
// first multiple of 1/64 s from then.
Fields impact(float p_style, float p_seed) {
    Fields f = style_22(p_seed);
    f.kind = 100 + p_style;
    return f;
}
double quiet_from(double p_end) {
    return std::ceil((0.5 + p_end) * 64) / 64;
}
// Sparks and debris reach about 1.2 R, skulls and flakes rise above the ground, style 32's column hangs
// 62 px over the anchor and drops from 40 px higher.
const Box IMPACT_BOX = {-40, -110, 41, 60}, IMPACT_REACH = {-1.3f, -1.3f, 1.3f, 1.3f};
// Style set C: the falling strikes (21, 8, 27, 35, 15) strike 0.5 s after their start, the lines (13, 31)
// at 0.25 s along the base angle over 80 px, and the held circles (16, 36, 39, 40) hold for 1.5 s.
struct StyleCRow {
    int32_t style;
    double window; // seconds after the strike (or after the hold) when nothing is left
    std::vector<Color> fixed;
};

// The time a multiple of 1/64 at or after p_t.
double on_grid_after(double p_t) {
    return std::ceil(p_t * 64) / 64;
}

// STYLED_UNREAD without the edits at p_read (0 palette, 1 angle, 2 spread, 3 param, 4 interval, 5 count, 6
// mode).
std::vector<FieldEdit> styled_unread_but(const std::vector<size_t> &p_read) {
    std::vector<FieldEdit> out;
    for (size_t k = 0; k < STYLED_UNREAD.size(); ++k) {
        if (std::find(p_read.begin(), p_read.end(), k) == p_read.end()) out.push_back(STYLED_UNREAD[k]);
    }
    return out;
}

std::vector<PainterCase> style_set_c_cases() {
    const Box STRIKE_BOX[3] = {{-6, -6, 6, 6}, {-80, -430, 80, 160}, {-4, -12, 4, 4}};
    const Box STRIKE_REACH[3] = {
        {-1.8f, -1.2f, 1.8f, 1.2f}, {-2.6f, -2.6f, 2.6f, 2.6f}, {-1.7f, -1.1f, 1.7f, 1.1f}};
    const Box HOLD_BOX[3] = {{-4, -4, 4, 4}, {-16, -60, 16, 60}, {-4, -10, 4, 4}};
    const Box HOLD_REACH[3] = {{-1.4f, -0.9f, 1.4f, 0.9f}, {-1.5f, -1.5f, 1.5f, 1.5f}, {-1, -0.7f, 1, 0.7f}};
    const Box LINE_BOX[3] = {{0, 0, 0, 0}, {-110, -60, 110, 60}, {-100, -20, 100, 10}};
    const FieldEdit SPREAD_READ = [](Fields &f) { f.spread += 8; };
    const std::vector<StyleCRow> strikes = {
        {21, 2.6, {Color(0, 0, 0.04f)}}, {8, 1.6, {}}, {27, 1.8, {}}, {35, 2.0, {}}, {15, 2.8, {}}};
    std::vector<PainterCase> out;
    const auto add = [&](int32_t p_style, const Fields &p_f, double p_t, int p_layer, const Box &p_box,
                         const Box &p_reach, std::vector<FieldEdit> p_unread, FieldEdit p_read, double p_end,
                         std::vector<Color> p_fixed) {
        std::vector<Color> colours = style_colours(p_style);
        colours.insert(colours.end(), p_fixed.begin(), p_fixed.end());
        PainterCase c{"s" + std::to_string(p_style) + "_layer" + std::to_string(p_layer) + "_at" +
                          std::to_string(int(p_t * 64)),
                      p_f,
                      p_t,
                      p_layer,
                      p_box,
                      p_unread,
                      p_read,
                      true,
                      colours,
                      p_reach,
                      p_end};
        out.push_back(c);
    };
    for (const StyleCRow &row : strikes) {
        Fields f;
        f.kind = float(100 + row.style);
        f.delay = 0.5;
        f.radius = 40;
        f.life = float(0.5 + row.window + 0.5);
        const double end = on_grid_after(0.5 + row.window);
        // Param sets the flames' height of the spear and the fireball.
        const std::vector<FieldEdit> top_unread =
            row.style == 35 || row.style == 15 ? styled_unread_but({3}) : STYLED_UNREAD;
        for (double t : {0.25, 0.75}) {
            add(row.style, f, t, 0, STRIKE_BOX[0], STRIKE_REACH[0], STYLED_UNREAD, RADIUS_READ, end,
                row.fixed);
        }
        // Style 21's beam of light ripples with its rows on the screen, so its top is seen after the beam.
        if (row.style != 21) {
            add(row.style, f, 0.4375, 1, STRIKE_BOX[1], STRIKE_REACH[1], top_unread, nullptr, end, row.fixed);
        }
        add(row.style, f, row.style == 21 ? 1.25 : 0.75, 1, STRIKE_BOX[1], STRIKE_REACH[1], top_unread,
            RADIUS_READ, end, row.fixed);
        add(row.style, f, 0.625, 2, STRIKE_BOX[2], STRIKE_REACH[2], STYLED_UNREAD, RADIUS_READ, end,
            row.fixed);
    }
    for (const StyleCRow &row : std::vector<StyleCRow>{{13, 0.9, {}}, {31, 1.0, {}}}) {
        Fields f;
        f.kind = float(100 + row.style);
        f.delay = 0.25;
        f.spread = 80;
        f.base_angle = 0.5;
        f.seed = 11;
        f.life = 2;
        const double end = on_grid_after(0.25 + row.window);
        const std::vector<FieldEdit> unread = with_edits(styled_unread_but({1, 2}), {RADIUS_READ});
        add(row.style, f, 0.375, 1, LINE_BOX[1], {}, unread, SPREAD_READ, end, {});
        add(row.style, f, 0.375, 2, LINE_BOX[2], {}, unread, SPREAD_READ, end, {});
    }
    const std::vector<StyleCRow> holds = {
        {16, 0.7, {}}, {36, 0.7, {}}, {39, 0.7, {Color(0.01f, 0.02f, 0.05f)}}, {40, 0.7, {}}};
    for (const StyleCRow &row : holds) {
        Fields f;
        f.kind = float(100 + row.style);
        f.spread = 1.5;
        f.radius = 40;
        f.param = 0.5;
        f.life = 3;
        const double end = on_grid_after(1.5 + row.window);
        const std::vector<FieldEdit> unread =
            row.style == 39 ? styled_unread_but({2, 3}) : styled_unread_but({2});
        // The eye's iris and its pillars have heights of fractions of a pixel: its ground is seen
        // while the eye is still shut, its top in its own test.
        add(row.style, f, row.style == 40 ? 0.0625 : 0.5, 0, HOLD_BOX[0], HOLD_REACH[0], unread, RADIUS_READ,
            end, row.fixed);
        if (row.style != 40) {
            add(row.style, f, 1.75, 1, HOLD_BOX[1], HOLD_REACH[1], unread, RADIUS_READ, end, row.fixed);
        }
        add(row.style, f, 0.5, 2, HOLD_BOX[2], HOLD_REACH[2], unread, RADIUS_READ, end, row.fixed);
        add(row.style, f, 1.0, 3, HOLD_BOX[2], HOLD_REACH[2], unread, RADIUS_READ, end, row.fixed);
    }
    return out;
}

// Set D's strikes at 0.5 s: styles 17, 23 and 29 in the form their strike interval picks, style 29's
// large form held for `spread` from the start. Sparks, shards, debris and droplets fly about 1.1 R and up
// to 80 px; style 6's beam reaches 100 px from the body point at any base angle.
Fields strike(float p_style, float p_seed, float p_interval = 0) {
    Fields f = impact(p_style, p_seed);
    f.interval = p_interval;
    f.spread = 1.5f;
    return f;
}
const Box STRIKE_BOX = {-80, -110, 81, 90}, STRIKE_REACH = {-1.3f, -1.3f, 1.3f, 1.3f};
const Box BEAM_BOX = {-110, -125, 111, 100};
// The large forms read the interval; the field reads its hold and not the delay; the beam its angle.
const std::vector<FieldEdit> LARGE_FORM_UNREAD = {
    [](Fields &f) { f.palette = 1; },  [](Fields &f) { f.base_angle = 1; }, [](Fields &f) { f.spread = 300; },
    [](Fields &f) { f.param = 0.7f; }, [](Fields &f) { f.count = 5; },      [](Fields &f) { f.mode = 2; },
};
const std::vector<FieldEdit> FIELD_UNREAD = {
    [](Fields &f) { f.palette = 1; }, [](Fields &f) { f.base_angle = 1; }, [](Fields &f) { f.param = 0.7f; },
    [](Fields &f) { f.count = 5; },   [](Fields &f) { f.mode = 2; },       [](Fields &f) { f.delay = 1.5f; },
};
const std::vector<FieldEdit> BEAM_UNREAD = {
    [](Fields &f) { f.palette = 1; },  [](Fields &f) { f.radius = 90; },    [](Fields &f) { f.spread = 300; },
    [](Fields &f) { f.param = 0.7f; }, [](Fields &f) { f.interval = 0.2; }, [](Fields &f) { f.count = 5; },
    [](Fields &f) { f.mode = 2; },
};
const FieldEdit ANGLE_READ = [](Fields &f) { f.base_angle = 1; };

std::vector<PainterCase> style_set_d_strike_cases() {
    const auto row = [](const char *p_name, const Fields &p_f, double p_time, int p_layer,
                        const std::vector<FieldEdit> &p_unread, double p_end) {
        const int32_t style = int32_t(p_f.kind) - 100;
        return PainterCase{p_name,
                           p_f,
                           p_time,
                           p_layer,
                           STRIKE_BOX,
                           p_unread,
                           RADIUS_READ,
                           true,
                           style_colours(style),
                           STRIKE_REACH,
                           std::ceil(p_end * 64) / 64};
    };
    std::vector<PainterCase> out = {
        row("s17_large_ground", strike(17, 7, 0.8f), 0.75, 0, LARGE_FORM_UNREAD, 0.5 + 1.1),
        row("s17_large_top", strike(17, 5, 0.8f), 0.875, 1, LARGE_FORM_UNREAD, 0.5 + 1.1),
        row("s17_small_ground", strike(17, 7), 0.625, 0, STYLED_UNREAD, 0.5 + 0.9),
        row("s17_small_top", strike(17, 3), 0.75, 1, STYLED_UNREAD, 0.5 + 0.9),
        row("s17_small_glow", strike(17, 3), 0.5625, 2, styled_unread_with([](Fields &f) { f.seed = 999; }),
            0.5 + 0.9),
        row("s23_large_ground", strike(23, 7, 0.8f), 0.875, 0, LARGE_FORM_UNREAD, 0.5 + 1.4),
        row("s23_large_top", strike(23, 9, 0.8f), 0.9375, 1, LARGE_FORM_UNREAD, 0.5 + 1.4),
        row("s23_small_ground", strike(23, 7), 0.75, 0, STYLED_UNREAD, 0.5 + 1.4),
        row("s23_small_top", strike(23, 4), 0.875, 1, STYLED_UNREAD, 0.5 + 1.4),
        row("s23_large_glow", strike(23, 4, 0.8f), 0.625, 5,
            {[](Fields &f) { f.seed = 999; }, [](Fields &f) { f.mode = 2; }}, 0.5 + 1.4),
        row("s29_field_ground", strike(29, 7, 0.8f), 1.25, 0, FIELD_UNREAD, 1.5 + 0.4),
        row("s29_field_top", strike(29, 6, 0.8f), 0.75, 1, FIELD_UNREAD, 1.5 + 0.4),
        row("s29_field_glow", strike(29, 6, 0.8f), 0.375, 2,
            {[](Fields &f) { f.seed = 999; }, [](Fields &f) { f.delay = 1.5f; }}, 1.5 + 0.4),
        row("s29_small_ground", strike(29, 7), 0.75, 0, STYLED_UNREAD, 0.5 + 1.2),
        row("s29_small_top", strike(29, 8), 0.875, 1, STYLED_UNREAD, 0.5 + 1.2),
        row("s5_ground", strike(5, 7), 0.75, 0, STYLED_UNREAD, 0.5 + 1.4),
        row("s5_top", strike(5, 3), 0.75, 1, STYLED_UNREAD, 0.5 + 1.4),
        row("s5_glow", strike(5, 3), 0.625, 2, styled_unread_with([](Fields &f) { f.seed = 999; }),
            0.5 + 1.4),
        row("s11_ground_charging", strike(11, 7), 0.25, 0, STYLED_UNREAD, 0.5 + 1.0),
        row("s11_top", strike(11, 5), 0.75, 1, STYLED_UNREAD, 0.5 + 1.0),
        row("s11_glow", strike(11, 5), 0.5625, 2, styled_unread_with([](Fields &f) { f.seed = 999; }),
            0.5 + 1.0),
        row("s6_ground", strike(6, 7), 0.625, 0, BEAM_UNREAD, 0.5 + 0.8),
        // The beam's halo rects have fractional sizes; the row sees the sparks that outlast it.
        row("s6_top_sparks", strike(6, 3), 0.9375, 1, BEAM_UNREAD, 0.5 + 0.8),
        row("s6_glow", strike(6, 3), 0.5625, 2, BEAM_UNREAD, 0.5 + 0.8),
    };
    // The beam's reach does not grow with R, but its angle turns it about the body point.
    for (PainterCase &c : out) {
        if (c.record.kind != 106) continue;
        c.box = BEAM_BOX;
        c.reach = {-1, -1, 1, 1};
        c.read = ANGLE_READ;
    }
    // Layers of fixed size: the seed moves the sparks and droplets, the interval picks the glow's form.
    for (PainterCase &c : out) {
        if (c.name == "s17_small_top" || c.name == "s23_small_top") c.read = [](Fields &f) { f.seed = 999; };
        if (c.name == "s17_small_glow") c.read = [](Fields &f) { f.interval = 0.8f; };
    }
    return out;
}

// Style set E's line-of-fire styles fire along the base angle 0.25 s after their start; none reads the
// radius.
std::vector<PainterCase> style_set_e_fire_cases() {
    struct Row {
        int32_t style;
        double window;
        Box box;
        std::vector<size_t> read; // indices into STYLED_UNREAD
    };
    const std::vector<Row> rows = {{12, 1.5, {-140, -90, 140, 90}, {1, 3, 4}},
                                   {14, 1.5, {-140, -100, 140, 100}, {1, 2}},
                                   {25, 1.6, {-90, -90, 90, 90}, {1, 2, 4}}};
    const FieldEdit ANGLE_READ = [](Fields &f) { f.base_angle += 0.3f; };
    std::vector<PainterCase> out;
    for (const Row &row : rows) {
        Fields f;
        f.kind = float(100 + row.style);
        f.delay = 0.25;
        f.base_angle = 0.5;
        f.spread = 1.2f;
        f.interval = 3;
        f.param = 0.5;
        f.life = 2.5;
        const std::vector<FieldEdit> unread = with_edits(styled_unread_but(row.read), {RADIUS_READ});
        const double end = on_grid_after(0.25 + row.window);
        const struct {
            double t;
            int layer;
        } shots[] = {{0.5, 0}, {1.25, 0}, {0.375, 1}, {0.75, 1}, {0.375, 2}, {0.40625, 4}};
        for (const auto &shot : shots) {
            out.push_back(
                {"s" + std::to_string(row.style) + "_layer" + std::to_string(shot.layer) + "_at" +
                     std::to_string(int(shot.t * 64)),
                 f,
                 shot.t,
                 shot.layer,
                 row.box,
                 unread,
                 // The fountain's ground is where its bolts land, whichever way they flew,
                 // and its rings alone before the first lands.
                 row.style != 25 || shot.layer != 0 ? ANGLE_READ : (shot.t > 0.6 ? SEED_EDIT : nullptr),
                 true,
                 style_colours(row.style),
                 {},
                 end});
        }
    }
    return out;
}

// Style 38's rift stands 22 px from the anchor along the base angle, its rings reach 72 px around it and
// its tendrils 58 px; R is not read.
const std::vector<FieldEdit> RIFT_UNREAD = {
    [](Fields &f) { f.palette = 1; }, [](Fields &f) { f.radius = 90; }, [](Fields &f) { f.param = 0.7f; },
    [](Fields &f) { f.count = 5; },   [](Fields &f) { f.mode = 2; },
};
std::vector<PainterCase> style_38_cases() {
    std::vector<Color> fixed = style_colours(38);
    fixed.push_back(Color(0, 0, 0.02f));
    fixed.push_back(Color(0.01f, 0, 0.03f));
    const Box box = {-105, -110, 106, 80};
    const double end = std::ceil((0.5 + 1.5) * 64) / 64;
    std::vector<PainterCase> out;
    // Style 20's blades orbit R from the start (spread its angular speed, the interval its body count),
    // their fans and tips reaching 26 px past the orbit, their sparkles falling 68 px; gone with the
    // record's life.
    const Box ORBIT_BOX = {-40, -60, 41, 80};
    Fields orbit = strike(20, 7, 2.5f);
    orbit.life = 3;
    orbit.spread = 1.25f;
    const std::vector<FieldEdit> orbit_unread = {
        [](Fields &f) { f.palette = 1; }, [](Fields &f) { f.param = 0.7f; }, [](Fields &f) { f.delay = 1; },
        [](Fields &f) { f.count = 5; },   [](Fields &f) { f.mode = 2; },
    };
    for (const auto &[name, time, layer] : {std::tuple<const char *, double, int>{"s20_ground", 0.875, 0},
                                            {"s20_top", 1.25, 1},
                                            {"s20_top_fading", 2.75, 1},
                                            {"s20_glow", 0.5, 2}}) {
        out.push_back({name, orbit, time, layer, ORBIT_BOX, orbit_unread, RADIUS_READ, true,
                       style_colours(20), STRIKE_REACH});
    }
    for (const auto &[name, time, layer] : {std::tuple<const char *, double, int>{"s38_ground", 0.75, 0},
                                            {"s38_top", 0.6875, 1},
                                            {"s38_top_closing", 1.5, 1},
                                            {"s38_glow", 0.625, 2}}) {
        out.push_back(
            {name, strike(38, 7, 4), time, layer, box, RIFT_UNREAD, ANGLE_READ, true, fixed, {}, end});
    }
    return out;
}

// Style 37's pool holds for `spread` s from its start and fades out over the next 0.8 s: the opening ring
// waves reach 1.5 R, the sparks 1.06 R up and aside and fall 33 px by 0.5 s, the jets and spires rise up
// to 32 px and the motes 44 px above points within R. Every layer but the glow hashes its seed; only the
// top reads the param (its jet count).
std::vector<PainterCase> style_37_cases() {
    Fields f;
    f.kind = 137;
    f.radius = 40;
    f.spread = 1.5;
    f.param = 0.5;
    f.life = 3;
    const Box GROUND = {-7, -6, 8, 7}, GROUND_REACH = {-1.52f, -0.95f, 1.52f, 0.95f};
    const Box TOP = {-16, -46, 17, 40}, TOP_REACH = {-1.07f, -1.07f, 1.07f, 0.64f};
    const Box GLOW = {-2, -6, 3, 3}, GLOW_REACH = {-0.91f, -0.57f, 0.91f, 0.57f};
    const std::vector<FieldEdit> unread = with_edits(styled_unread_but({2}), {EDIT_DELAY});
    const std::vector<FieldEdit> top_unread = with_edits(styled_unread_but({2, 3}), {EDIT_DELAY});
    const double end = on_grid_after(1.5 + 0.8);
    std::vector<Color> colours = style_colours(37);
    colours.push_back(Color(0.02f, 0.03f, 0.01f)); // the pool's dark core
    std::vector<PainterCase> out;
    for (const auto &[name, time, layer] :
         {std::tuple<const char *, double, int>{"s37_ground_opening", 0.25, 0},
          {"s37_ground_closing", 1.75, 0},
          {"s37_top_bursting", 0.5, 1},
          {"s37_top_closing", 2.0, 1},
          {"s37_glow", 0.75, 2},
          {"s37_glow_layer5", 1.0, 5}}) {
        const bool glow = layer > 1;
        out.push_back({name, f, time, layer, glow ? GLOW : (layer == 1 ? TOP : GROUND),
                       layer == 1 ? top_unread : unread, glow ? RADIUS_READ : SEED_EDIT, true, colours,
                       glow ? GLOW_REACH : (layer == 1 ? TOP_REACH : GROUND_REACH), end});
    }
    return out;
}

// Style 3 throws its slab 44 px to the side its seed picks while spears fly 70 px round the body point
// along the spread (at the base angle), sparks and debris are flung up and fall back, and the panel,
// cracks, rings and stakes open on the ground; R is not read, and the ground ignores the spear layout.
std::vector<PainterCase> style_3_cases() {
    const std::vector<FieldEdit> unread = {
        [](Fields &f) { f.palette = 1; }, [](Fields &f) { f.radius = 90; }, [](Fields &f) { f.param = 0.7f; },
        [](Fields &f) { f.count = 5; },   [](Fields &f) { f.mode = 2; },
    };
    const std::vector<FieldEdit> ground_unread =
        with_edits(unread, {[](Fields &f) { f.base_angle = 1; }, [](Fields &f) { f.spread = 300; },
                            [](Fields &f) { f.interval = 20; }});
    const double end = std::ceil((0.5 + 1.7) * 64) / 64;
    const struct {
        const char *name;
        double time;
        int layer;
        Box box;
    } rows[] = {
        {"s3_ground", 1.0, 0, {-80, -45, 81, 60}},       {"s3_ground_fading", 1.75, 0, {-80, -45, 81, 60}},
        {"s3_top_spears", 0.625, 1, {-75, -75, 76, 45}}, {"s3_top_debris", 1.0, 1, {-95, -60, 96, 60}},
        {"s3_glow", 0.625, 2, {-65, -65, 66, 40}},
    };
    std::vector<PainterCase> out;
    for (const auto &row : rows) {
        const bool ground = row.layer == 0;
        out.push_back({row.name,
                       strike(3, 7, 10),
                       row.time,
                       row.layer,
                       row.box,
                       ground ? ground_unread : unread,
                       row.layer == 2 ? ANGLE_READ : SEED_EDIT,
                       true,
                       style_colours(3),
                       {},
                       end});
    }
    // The glow hashes nothing: its ring and the spear glows follow the layout alone.
    out.back().unread.push_back(SEED_EDIT);
    return out;
}

// Style set D's flying, orbiting and held painters on their top layers: a record of kind 100 + style
// whose unread fields are all those its painter ignores. The first multiple of 1/64 s from p_end on is
// its quiet time.
Fields set_d(float p_style, float p_radius, float p_spread, float p_interval) {
    Fields f;
    f.kind = 100 + p_style;
    f.seed = 11;
    f.life = 4;
    f.delay = 0.5;
    f.radius = p_radius;
    f.spread = p_spread;
    f.interval = p_interval;
    return f;
}
const FieldEdit STYLE_FIELD_EDIT = [](Fields &f) { f.palette = 1; };
// More bodies, birds or pulses.
const FieldEdit MORE_INTERVAL = [](Fields &f) { f.interval += 2; };

std::vector<PainterCase> set_d_cases() {
    const std::vector<FieldEdit> common = {STYLE_FIELD_EDIT, EDIT_PARAM, EDIT_COUNT, EDIT_MODE};
    auto with = [&](std::initializer_list<FieldEdit> p_more) {
        std::vector<FieldEdit> out = common;
        out.insert(out.end(), p_more);
        return out;
    };
    auto row = [](const char *p_name, const Fields &p_record, double p_t, const Box &p_box,
                  std::vector<FieldEdit> p_unread, FieldEdit p_read, double p_end) {
        PainterCase c{p_name,
                      p_record,
                      p_t,
                      1,
                      p_box,
                      std::move(p_unread),
                      p_read,
                      true,
                      style_colours(int32_t(p_record.kind) - 100),
                      {},
                      quiet_from(p_end - 0.5)};
        c.own_radius_box = true;
        // The burning columns' bodies are three pixels wide and of fractional height.
        c.bars = p_record.kind == 128;
        return c;
    };
    std::vector<PainterCase> out = {
        // Strike styles, 0.5 s after the start, on the strike age.
        row("s1_top", set_d(1, 40, 0, 3), 0.75, {-90, -90, 91, 50},
            with({EDIT_ANGLE, EDIT_SPREAD, EDIT_SEED, EDIT_RADIUS}), MORE_INTERVAL, 0.5 + 0.8),
        row("s9_top", set_d(9, 20, 60, 14), 0.625, {10, -60, 105, 30}, with({EDIT_RADIUS}), EDIT_ANGLE,
            0.5 + 1.0),
        row("s18_top", set_d(18, 20, 60, 1), 0.625, {-25, -40, 80, 20}, with({EDIT_INTERVAL, EDIT_RADIUS}),
            EDIT_ANGLE, 0.5 + 0.9),
        // Style 34 after its beam, whose ripple is fixed to the screen rows: the notes fly by the radius.
        row("s34_top", set_d(34, 40, 0, 4), 1.4375, {-45, -50, 46, 35},
            with({EDIT_ANGLE, EDIT_SPREAD, MORE_INTERVAL}), EDIT_RADIUS, 0.5 + 2.3),
        // Held and orbiting styles, from the start.
        row("s2_top", set_d(2, 40, 1.5f, 3), 1.0, {-52, -72, 53, 40}, with({EDIT_SEED}), MORE_INTERVAL,
            4 + 0.5),
        row("s33_top", set_d(33, 40, 1.5f, 3), 1.0, {-56, -72, 57, 40}, with({EDIT_SEED}), MORE_INTERVAL,
            4 + 0.5),
        row("s7_top", set_d(7, 24, 2, 0), 1.75, {-55, -55, 56, 50}, with({EDIT_ANGLE, EDIT_INTERVAL}),
            EDIT_SEED, 2 + 0.5 + 0.5),
        row("s24_top", set_d(24, 30, 2, 0), 1.875, {-48, -55, 49, 30}, with({EDIT_ANGLE, EDIT_INTERVAL}),
            EDIT_SEED, 2 + 0.5 + 0.5),
        row("s28_top", set_d(28, 30, 2, 0), 1.0, {-36, -45, 37, 22},
            with({EDIT_ANGLE, EDIT_INTERVAL, EDIT_SEED}), EDIT_RADIUS, 2 + 0.6 + 0.5),
        row("s41_top", set_d(41, 40, 1, 0), 1.125, {-45, -45, 46, 30}, with({EDIT_ANGLE, EDIT_INTERVAL}),
            EDIT_SEED, 1 + 1.7 + 0.5),
    };
    // Style 2's bodies have a dark frame and a grey cap of their own.
    for (PainterCase &c : out) {
        if (c.name == "s2_top")
            c.fixed.insert(c.fixed.end(), {Color(0.08f, 0.1f, 0.1f), Color(0.35f, 0.37f, 0.37f)});
    }
    return out;
}

const std::vector<PainterCase> &painter_cases() {
    static const std::vector<PainterCase> cases = [] {
        std::vector<PainterCase> all = {
            {"k50_ground", kind_50(7, 0, 3), 1.25, 0, KIND_50_GROUND, KIND_50_UNREAD, KIND_50_READ, true, {}},
            {"k50_ground_fading",
             kind_50(12345, 1, 5),
             2.75,
             0,
             KIND_50_GROUND,
             KIND_50_UNREAD,
             KIND_50_READ,
             true,
             {}},
            {"k50_top", kind_50(7, 0, 3), 1.25, 1, KIND_50_TOP, KIND_50_UNREAD, KIND_50_READ, true, {}},
            {"k50_top_entering",
             kind_50(7, 7, 6),
             0.375,
             1,
             KIND_50_TOP,
             KIND_50_UNREAD,
             KIND_50_READ,
             true,
             {}},
            {"k50_top_fading",
             kind_50(3, -3, 2.5f),
             2.625,
             1,
             KIND_50_TOP,
             KIND_50_UNREAD,
             KIND_50_READ,
             true,
             {}},
            {"k50_glow", kind_50(7, 1, 3), 1.25, 2, KIND_50_GLOW, KIND_50_UNREAD, KIND_50_READ, true, {}},
            {"k50_glow_any_layer",
             kind_50(9, 0, 4),
             0.5,
             6,
             KIND_50_GLOW,
             KIND_50_UNREAD,
             KIND_50_READ,
             true,
             {}},
            {"s22_ground", style_22(7), 0.75, 0, STYLE_22_GROUND, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(22), STYLE_22_GROUND_REACH, 3.5},
            {"s22_ground_cooling", style_22(91), 2.75, 0, STYLE_22_GROUND, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(22), STYLE_22_GROUND_REACH, 3.5},
            {"s22_top", style_22(7), 1.0, 1, STYLE_22_TOP, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(22), STYLE_22_TOP_REACH, 3.5},
            {"s22_glow", style_22(7), 0.75, 2, STYLE_22_GLOW,
             styled_unread_with([](Fields &f) { f.seed = 999; }), RADIUS_READ, true, style_colours(22),
             STYLE_22_GLOW_REACH, 3.5},
            {"s22_glow_any_layer", style_22(3), 1.25, 5, STYLE_22_GLOW,
             styled_unread_with([](Fields &f) { f.seed = 999; }), RADIUS_READ, true, style_colours(22),
             STYLE_22_GLOW_REACH, 3.5},
            {"k40_ground",
             kind_40s(40, 7, 0),
             0.625,
             0,
             KIND_40_GROUND,
             KIND_40_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             true,
             true},
            {"k40_top",
             kind_40s(40, 7, 2),
             0.625,
             1,
             KIND_40_TOP,
             KIND_40_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             true,
             true},
            {"k40_top_late",
             kind_40s(40, 31, 5),
             1.5,
             1,
             KIND_40_TOP,
             KIND_40_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             true,
             true},
            {"k40_glow",
             kind_40s(40, 7, 1),
             0.75,
             2,
             KIND_40_GLOW,
             KIND_40_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             true,
             true},
            {"k41_ground_falling",
             kind_40s(41, 7, 0),
             0.25,
             0,
             KIND_41_BOX,
             KIND_41_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k41_ground_crater",
             kind_40s(41, 7, 1),
             0.75,
             0,
             KIND_41_BOX,
             KIND_41_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k41_top_falling",
             kind_40s(41, 7, 0),
             0.25,
             1,
             KIND_41_BOX,
             KIND_41_UNREAD,
             EDIT_DELAY,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k41_top_debris",
             kind_40s(41, 9, 3),
             0.75,
             1,
             KIND_41_BOX,
             KIND_41_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k41_glow",
             kind_40s(41, 7, 1),
             0.625,
             2,
             KIND_41_BOX,
             KIND_41_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k42_ground",
             kind_40s(42, 7, 0),
             0.25,
             0,
             KIND_42_BOX,
             KIND_42_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k42_top",
             kind_40s(42, 7, 1),
             0.5,
             1,
             KIND_42_BOX,
             KIND_42_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k42_glow",
             kind_40s(42, 7, 0),
             1,
             2,
             KIND_42_BOX,
             KIND_42_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k43_top_aiming",
             kind_43(7, 0),
             0.25,
             1,
             KIND_43_BOX,
             KIND_43_UNREAD,
             EDIT_SPREAD,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k43_ground",
             kind_43(7, 1),
             1,
             0,
             KIND_43_BOX,
             KIND_43_UNREAD,
             EDIT_ANGLE,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k43_top",
             kind_43(7, 2),
             1,
             1,
             KIND_43_BOX,
             KIND_43_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k43_glow",
             kind_43(7, 0),
             1,
             2,
             KIND_43_BOX,
             KIND_43_UNREAD,
             EDIT_PARAM,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k44_ground",
             kind_40s(44, 7, 0),
             0.75,
             0,
             KIND_44_GROUND,
             KIND_44_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k44_top",
             kind_40s(44, 7, 1),
             0.75,
             1,
             KIND_44_TOP,
             KIND_44_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k44_glow",
             kind_40s(44, 7, 1),
             0.75,
             2,
             KIND_44_GLOW,
             KIND_44_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k45_ground",
             kind_40s(45, 7, 0),
             1,
             0,
             KIND_45_BOX,
             KIND_45_UNREAD,
             EDIT_RADIUS,
             true,
             {KIND_45_CORE},
             {},
             0,
             false,
             false,
             true},
            {"k45_top",
             kind_40s(45, 7, 4),
             1,
             1,
             KIND_45_BOX,
             KIND_45_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k45_glow",
             kind_40s(45, 7, 1),
             1,
             2,
             KIND_45_BOX,
             KIND_45_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k99_ground",
             styled_kind(99, 7, 5),
             0.5,
             0,
             WIND_UP_BOX,
             with_edits(WIND_UP_UNREAD, {SEED_EDIT}),
             PARAM_READ,
             true,
             style_colours(7),
             {},
             1.125},
            {"k99_top_crown",
             styled_kind(99, 0, 5),
             0.5,
             1,
             WIND_UP_BOX,
             WIND_UP_UNREAD,
             PARAM_READ,
             true,
             style_colours(0),
             {},
             1.125},
            {"k99_top_streaks",
             styled_kind(99, 21, 8),
             0.75,
             1,
             WIND_UP_BOX,
             WIND_UP_UNREAD,
             PARAM_READ,
             true,
             style_colours(21),
             {},
             1.125},
            {"k99_top_emblem",
             styled_kind(99, 38, 8),
             0.5,
             1,
             WIND_UP_BOX,
             WIND_UP_UNREAD,
             PARAM_READ,
             true,
             with_edits_colours(38),
             {},
             1.125},
            {"k99_glow",
             styled_kind(99, 12, 3),
             1.0625,
             2,
             WIND_UP_BOX,
             with_edits(WIND_UP_UNREAD, {SEED_EDIT, PARAM_READ}),
             STYLE_READ,
             true,
             style_colours(12),
             {},
             1.125},
            {"k98_ground", styled_kind(98, 0, 5), 0.125, 0, BURST_GROUND,
             with_edits(BURST_UNREAD, {SEED_EDIT, [](Fields &f) { f.base_angle = 1; }}), RADIUS_READ, true,
             style_colours(0), BURST_GROUND_REACH, 0.484375},
            {"k98_top",
             styled_kind(98, 3, 5),
             0.125,
             1,
             BURST_TOP,
             with_edits(BURST_UNREAD, {[](Fields &f) { f.radius = 90; }}),
             [](Fields &f) { f.base_angle += 1; },
             true,
             style_colours(3),
             {},
             0.484375},
            {"k98_glow",
             styled_kind(98, 0, 5),
             0.0625,
             2,
             BURST_GLOW,
             with_edits(BURST_UNREAD,
                        {SEED_EDIT, [](Fields &f) { f.radius = 90; }, [](Fields &f) { f.base_angle = 1; }}),
             STYLE_READ,
             true,
             style_colours(0),
             {},
             0.484375},
            {"s0_top", impact(0, 7), 0.75, 1, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true, style_colours(0),
             IMPACT_REACH, quiet_from(1.9)},
            {"s0_ground", impact(0, 11), 0.625, 0, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(0), IMPACT_REACH, quiet_from(1.9)},
            {"s4_top", impact(4, 7), 1.0, 1, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true, style_colours(4),
             IMPACT_REACH, quiet_from(2.6)},
            {"s4_ground", impact(4, 5), 0.75, 0, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(4), IMPACT_REACH, quiet_from(2.6)},
            {"s19_ground", impact(19, 7), 0.5625, 0, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(19), IMPACT_REACH, quiet_from(2.4)},
            {"s19_top", impact(19, 3), 0.875, 1, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(19), IMPACT_REACH, quiet_from(2.4)},
            {"s19_glow", impact(19, 9), 0.625, 2, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(19), IMPACT_REACH, quiet_from(2.4)},
            {"s26_top", impact(26, 7), 1.0, 1, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(26), IMPACT_REACH, quiet_from(2.8)},
            {"s26_glow", impact(26, 2), 0.75, 2, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(26), IMPACT_REACH, quiet_from(2.8)},
            {"s30_ground", impact(30, 7), 0.75, 0, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(30), IMPACT_REACH, quiet_from(2.3)},
            {"s30_top", impact(30, 4), 0.875, 1, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(30), IMPACT_REACH, quiet_from(2.3)},
            {"s32_top_drop", impact(32, 7), 0.4375, 1, IMPACT_BOX, STYLED_UNREAD,
             [](Fields &f) { f.delay += 0.03125f; }, true, style_colours(32), IMPACT_REACH, quiet_from(1.9)},
            {"s32_ground", impact(32, 5), 0.875, 0, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(32), IMPACT_REACH, quiet_from(1.9)},
            {"s32_glow", impact(32, 6), 0.5625, 2, IMPACT_BOX, STYLED_UNREAD, RADIUS_READ, true,
             style_colours(32), IMPACT_REACH, quiet_from(1.9)},
            {"k29_ground",
             kind_40s(29, 7, 0),
             0.625,
             0,
             KIND_29_GROUND,
             KIND_29_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k29_top",
             kind_40s(29, 7, 1),
             0.625,
             1,
             KIND_29_TOP,
             KIND_29_UNREAD,
             EDIT_SEED,
             true,
             {WHITE},
             {},
             0,
             false,
             true,
             true},
            {"k29_top_late",
             kind_40s(29, 9, 3),
             1.5,
             1,
             KIND_29_TOP,
             KIND_29_UNREAD,
             EDIT_SEED,
             true,
             {WHITE},
             {},
             0,
             false,
             true,
             true},
            {"k29_glow",
             kind_40s(29, 7, 0),
             0.625,
             2,
             KIND_29_GLOW,
             KIND_29_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             true,
             true},
            {"k46_ground",
             kind_40s(46, 7, 0),
             0.75,
             0,
             KIND_46_BOX,
             KIND_46_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             true,
             true},
            {"k46_top_flying",
             kind_40s(46, 7, 1),
             0.5625,
             1,
             KIND_46_BOX,
             KIND_46_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k46_top_burst",
             kind_40s(46, 9, 3),
             0.75,
             1,
             KIND_46_BOX,
             KIND_46_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k46_glow_muzzle",
             kind_40s(46, 7, 0),
             0.53125,
             2,
             KIND_46_BOX,
             KIND_46_GLOW_UNREAD,
             EDIT_ANGLE,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k46_glow",
             kind_40s(46, 7, 0),
             0.625,
             2,
             KIND_46_BOX,
             KIND_46_GLOW_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k47_ground",
             kind_40s(47, 7, 0),
             0.5,
             0,
             KIND_47_GROUND,
             KIND_47_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k47_top",
             kind_40s(47, 7, 1),
             0.75,
             1,
             KIND_47_TOP,
             KIND_47_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k47_glow",
             kind_40s(47, 7, 0),
             1,
             2,
             KIND_47_GROUND,
             KIND_47_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k48_ground",
             aimed(48, -2.4f, 2.6f, 0),
             0.25,
             0,
             KIND_48_GROUND,
             KIND_48_UNREAD,
             EDIT_ANGLE,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k48_top",
             aimed(48, -2.4f, 2.6f, 1),
             0.25,
             1,
             KIND_48_TOP,
             KIND_48_UNREAD,
             EDIT_SPREAD,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k48_top_static",
             aimed(48, 0.5f, 2, 5),
             1,
             1,
             KIND_48_TOP,
             KIND_48_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k48_glow",
             aimed(48, -2.4f, 2.6f, 0),
             0.25,
             2,
             KIND_48_GLOW,
             KIND_48_UNREAD,
             EDIT_ANGLE,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k49_ground",
             aimed(49, 0.4f, 0, 0),
             0.5,
             0,
             KIND_49_GROUND,
             KIND_49_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k49_top",
             aimed(49, 0.4f, 0, 0),
             0.5,
             1,
             KIND_49_TOP,
             KIND_49_UNREAD,
             EDIT_ANGLE,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k49_glow",
             aimed(49, 0.4f, 0, 0),
             0.25,
             2,
             KIND_49_GLOW,
             KIND_49_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k51_ground",
             kind_40s(51, 7, 0),
             1,
             0,
             KIND_51_BOX,
             KIND_51_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             true,
             true},
            {"k51_top_flying",
             kind_40s(51, 7, 1),
             0.625,
             1,
             KIND_51_BOX,
             KIND_51_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k51_top_burst",
             kind_40s(51, 9, 3),
             1,
             1,
             KIND_51_BOX,
             KIND_51_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k51_glow",
             kind_40s(51, 7, 0),
             0.625,
             2,
             KIND_51_BOX,
             KIND_51_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k52_ground",
             aimed(52, 0.3f, 0, 0),
             0.5,
             0,
             KIND_52_GROUND,
             KIND_52_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k52_top",
             aimed(52, 0.3f, 0, 1),
             1.5,
             1,
             KIND_52_TOP,
             KIND_52_UNREAD,
             EDIT_ANGLE,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k52_glow",
             aimed(52, 0.3f, 0, 0),
             0.5,
             2,
             KIND_52_GLOW,
             KIND_52_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k24_ground",
             kind_24(7, 0),
             1,
             0,
             KIND_24_GROUND,
             KIND_24_UNREAD,
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k24_top",
             kind_24(7, 1),
             1,
             1,
             KIND_24_TOP,
             KIND_24_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k24_top_entering",
             kind_24(9, 3),
             0.25,
             1,
             KIND_24_TOP,
             KIND_24_UNREAD,
             EDIT_ANGLE,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k24_glow",
             kind_24(7, 0),
             1,
             2,
             KIND_24_GLOW,
             KIND_24_UNREAD,
             EDIT_PARAM,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k25_ground",
             kind_25(7, 0),
             0.5625,
             0,
             KIND_25_BOX,
             {EDIT_PARAM},
             EDIT_RADIUS,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k25_top",
             kind_25(7, 1),
             0.5625,
             1,
             KIND_25_BOX,
             {},
             KIND_25_READ,
             true,
             {WHITE},
             {},
             0,
             false,
             false,
             true},
            {"k25_glow",
             kind_25(9, 3),
             1,
             2,
             KIND_25_BOX,
             {EDIT_SEED, EDIT_DELAY, EDIT_COUNT},
             KIND_25_READ,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k26_ground",
             kind_40s(26, 7, 0),
             1,
             0,
             KIND_26_GROUND,
             KIND_26_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k26_top",
             kind_40s(26, 7, 1),
             1,
             1,
             KIND_26_TOP,
             KIND_26_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k26_glow",
             kind_40s(26, 7, 0),
             0.625,
             2,
             KIND_26_GLOW,
             {EDIT_ANGLE, EDIT_SEED, EDIT_MODE},
             EDIT_DELAY,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k27_ground",
             kind_40s(27, 7, 0),
             0.625,
             0,
             KIND_27_GROUND,
             KIND_27_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k27_top",
             kind_40s(27, 7, 1),
             0.625,
             1,
             KIND_27_TOP,
             KIND_27_UNREAD,
             EDIT_SEED,
             true,
             HAMMER_COLOURS,
             {},
             0,
             false,
             true,
             true},
            {"k27_top_falling",
             kind_40s(27, 9, 3),
             0.6875,
             1,
             KIND_27_TOP,
             KIND_27_UNREAD,
             EDIT_SEED,
             true,
             HAMMER_COLOURS,
             {},
             0,
             false,
             false,
             true},
            {"k27_glow",
             kind_40s(27, 7, 0),
             0.5625,
             2,
             KIND_27_GLOW,
             KIND_27_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             true,
             true},
            {"k31_ground",
             kind_31(7, 0),
             0.5625,
             0,
             KIND_31_BOX,
             {EDIT_PARAM},
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k31_top",
             kind_31(7, 1),
             0.5625,
             1,
             KIND_31_BOX,
             {},
             EDIT_PARAM,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k31_glow",
             kind_31(9, 3),
             1.5,
             2,
             KIND_31_BOX,
             {},
             EDIT_ANGLE,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k28_top",
             kind_28(7, 1),
             0.75,
             1,
             KIND_28_BOX,
             {EDIT_MODE},
             EDIT_SEED,
             true,
             FLOWER_COLOURS,
             {},
             0,
             false,
             false,
             true},
            {"k28_glow",
             kind_28(9, 3),
             1.5,
             2,
             KIND_28_BOX,
             {EDIT_SEED, EDIT_DELAY, EDIT_COUNT},
             EDIT_PARAM,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k30_ground",
             kind_40s(30, 7, 0),
             0.75,
             0,
             KIND_30_BOX,
             KIND_30_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k30_top",
             kind_40s(30, 7, 1),
             0.53125,
             1,
             KIND_30_BOX,
             KIND_30_UNREAD,
             EDIT_SEED,
             true,
             {Color(0.9f, 0.7f, 0.3f)},
             {},
             0,
             false,
             false,
             true},
            {"k30_top_reticle",
             kind_40s(30, 9, 3),
             0.71875,
             1,
             KIND_30_BOX,
             KIND_30_UNREAD,
             EDIT_SEED,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
            {"k30_glow",
             kind_40s(30, 7, 0),
             0.53125,
             2,
             KIND_30_BOX,
             {EDIT_ANGLE, EDIT_SEED, EDIT_MODE},
             EDIT_DELAY,
             true,
             {},
             {},
             0,
             false,
             false,
             true},
        };
        const std::vector<PainterCase> fire = fire_cases();
        all.insert(all.end(), fire.begin(), fire.end());
        const std::vector<PainterCase> set_c = style_set_c_cases();
        all.insert(all.end(), set_c.begin(), set_c.end());
        const std::vector<PainterCase> strikes = style_set_d_strike_cases();
        all.insert(all.end(), strikes.begin(), strikes.end());
        const std::vector<PainterCase> line_of_fire = style_set_e_fire_cases();
        all.insert(all.end(), line_of_fire.begin(), line_of_fire.end());
        const std::vector<PainterCase> rifts = style_38_cases();
        all.insert(all.end(), rifts.begin(), rifts.end());
        for (const PainterCase &c : style_37_cases()) all.push_back(c);
        for (const PainterCase &c : style_3_cases()) all.push_back(c);
        for (const PainterCase &c : set_d_cases()) all.push_back(c);
        return all;
    }();
    return cases;
}

Fields at(const Fields &p_record, float p_x, float p_y) {
    Fields f = p_record;
    f.x = p_x;
    f.y = p_y;
    return f;
}

// The root of the record's kind from the real table.
void real_root(const EffectDrawContext &p_ctx) {
    const PainterRootTable &roots = ResFx::painter_roots();
    for (size_t i = 0; i < roots.count; ++i) {
        if (p_ctx.record->kind >= roots.rows[i].first && p_ctx.record->kind <= roots.rows[i].last)
            roots.rows[i].root(p_ctx);
    }
}

// The real root run with an edited alpha and progress.
void alpha_edit_root(const EffectDrawContext &p_ctx) {
    EffectDrawContext edited = p_ctx;
    edited.alpha = 0.37;
    edited.progress = 0.11;
    real_root(edited);
}

// The same with the context's anchor moved far off.
void anchor_edit_root(const EffectDrawContext &p_ctx) {
    EffectDrawContext edited = p_ctx;
    edited.anchor += Vector2(40, -30);
    real_root(edited);
}

constexpr PainterRootRow ALPHA_EDIT_ROWS[] = {{INT32_MIN, INT32_MAX, alpha_edit_root}};
constexpr PainterRootTable ALPHA_EDIT = {ALPHA_EDIT_ROWS, 1};
constexpr PainterRootRow ANCHOR_EDIT_ROWS[] = {{INT32_MIN, INT32_MAX, anchor_edit_root}};
constexpr PainterRootTable ANCHOR_EDIT = {ANCHOR_EDIT_ROWS, 1};

// The same with only the progress edited: no painter reads it.
void progress_edit_root(const EffectDrawContext &p_ctx) {
    EffectDrawContext edited = p_ctx;
    edited.progress = 0.11;
    const PainterRootTable &roots = ResFx::painter_roots();
    for (size_t i = 0; i < roots.count; ++i) {
        if (p_ctx.record->kind >= roots.rows[i].first && p_ctx.record->kind <= roots.rows[i].last)
            roots.rows[i].root(edited);
    }
}

constexpr PainterRootRow PROGRESS_EDIT_ROWS[] = {{INT32_MIN, INT32_MAX, progress_edit_root}};
constexpr PainterRootTable PROGRESS_EDIT = {PROGRESS_EDIT_ROWS, 1};

// The property checks, each drawing the case through ResFx, by the real roots or by p_roots.

std::vector<Quad> draw_case(paintkit::PainterFx &p_fx, const PainterCase &p_case, const Fields &p_record,
                            double p_time, const PainterRootTable *p_roots) {
    return p_fx.draw({at(p_record, ANCHOR, ANCHOR)}, p_record.start + p_time, p_case.layer, p_roots);
}

// The palette the record is drawn in: its index clamped to the fixture's two palettes.
int palette_used(const PainterCase &p_case) {
    return p_case.record.palette < 0 ? 0 : (p_case.record.palette > 1 ? 1 : int(p_case.record.palette));
}

testing::AssertionResult ignores_unread_inputs(paintkit::PainterFx &p_fx, const PainterCase &p_case,
                                               const PainterRootTable *p_roots = nullptr) {
    const std::vector<Quad> base = draw_case(p_fx, p_case, p_case.record, p_case.time, p_roots);
    for (size_t k = 0; k < p_case.unread.size(); ++k) {
        Fields edited = p_case.record;
        p_case.unread[k](edited);
        if (draw_case(p_fx, p_case, edited, p_case.time, p_roots) != base)
            return testing::AssertionFailure() << "unread input " << k << " changes the quads";
    }
    Fields read = p_case.record;
    if (p_case.read != nullptr) p_case.read(read);
    if (p_case.read != nullptr && paintkit::visible_count(base) > 0 &&
        draw_case(p_fx, p_case, read, p_case.time, p_roots) == base)
        return testing::AssertionFailure() << "the read input changes nothing";
    if (p_roots == nullptr &&
        p_fx.draw({at(p_case.record, ANCHOR, ANCHOR)}, p_case.time, p_case.layer, &PROGRESS_EDIT) != base)
        return testing::AssertionFailure() << "the context's progress changes the quads";
    if (p_case.own_fade && p_roots == nullptr &&
        p_fx.draw({at(p_case.record, ANCHOR, ANCHOR)}, p_case.time, p_case.layer, &ALPHA_EDIT) != base)
        return testing::AssertionFailure() << "the context's alpha or progress changes the quads";
    if (p_case.ignores_context_anchor && p_roots == nullptr &&
        p_fx.draw({at(p_case.record, ANCHOR, ANCHOR)}, p_case.time, p_case.layer, &ANCHOR_EDIT) != base)
        return testing::AssertionFailure() << "the context's anchor changes the quads";
    return testing::AssertionSuccess();
}

testing::AssertionResult draws_in_its_palette(paintkit::PainterFx &p_fx, const PainterCase &p_case,
                                              const PainterRootTable *p_roots = nullptr) {
    const std::vector<Quad> quads = draw_case(p_fx, p_case, p_case.record, p_case.time, p_roots);
    for (const Quad &q : quads) {
        bool fixed = false;
        for (const Color &col : p_case.fixed) fixed |= q.r == col.r && q.g == col.g && q.b == col.b;
        if (!fixed && !paintkit::has_palette_rgb(q, palette_used(p_case)))
            return testing::AssertionFailure() << "foreign colour " << q;
        if (!(q.a > 0.003f && q.a <= 1.0f)) return testing::AssertionFailure() << "alpha out of range " << q;
    }
    // The palette's own alpha is never used.
    paintkit::PainterFx clear_palettes{2, 0.0f};
    if (draw_case(clear_palettes, p_case, p_case.record, p_case.time, p_roots) != quads)
        return testing::AssertionFailure() << "the palette's alpha is used";
    return testing::AssertionSuccess();
}

testing::AssertionResult stays_inside_its_box(paintkit::PainterFx &p_fx, const PainterCase &p_case,
                                              const PainterRootTable *p_roots = nullptr) {
    const std::vector<float> radii = p_case.own_radius_box
                                         ? std::vector<float>{p_case.record.radius}
                                         : std::vector<float>{p_case.record.radius, 0, 30, 120};
    const std::vector<float> angles = p_case.own_radius_box ? std::vector<float>{p_case.record.base_angle}
                                                            : std::vector<float>{0, float(3.141592653589793)};
    for (float radius : radii) {
        for (float angle : angles) {
            Fields r = p_case.record;
            r.radius = radius;
            r.base_angle = angle;
            const Box &b = p_case.box, &g = p_case.reach;
            const Box box = {ANCHOR + b.x0 + g.x0 * radius, ANCHOR + b.y0 + g.y0 * radius,
                             ANCHOR + b.x1 + g.x1 * radius, ANCHOR + b.y1 + g.y1 * radius};
            for (const Quad &q : draw_case(p_fx, p_case, r, p_case.time, p_roots)) {
                if (!box.holds(q))
                    return testing::AssertionFailure()
                           << q << " outside the box at radius " << radius << ", angle " << angle;
            }
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult quiet_outside_its_window(paintkit::PainterFx &p_fx, const PainterCase &p_case,
                                                  const PainterRootTable *p_roots = nullptr) {
    const double end = p_case.window_end > 0 ? p_case.window_end : double(p_case.record.life) + 1.0 / 64;
    for (double t : {-1.0 / 64, end}) {
        if (!draw_case(p_fx, p_case, p_case.record, t, p_roots).empty())
            return testing::AssertionFailure() << "draws at " << t << " s";
    }
    return testing::AssertionSuccess();
}

class PainterProperties : public ::testing::TestWithParam<PainterCase> {
protected:
    std::vector<Quad> draw(const Fields &p_record, const paintkit::PainterFx *p_fx = nullptr) {
        paintkit::PainterFx &target = p_fx ? const_cast<paintkit::PainterFx &>(*p_fx) : fx;
        return target.draw({at(p_record, ANCHOR, ANCHOR)}, p_record.start + GetParam().time,
                           GetParam().layer);
    }
    paintkit::PainterFx fx{2};
};

TEST_P(PainterProperties, DrawsSomethingOnTheGrid) {
    const PainterCase &c = GetParam();
    const std::vector<Quad> quads = draw(c.record);
    if (c.blank) {
        EXPECT_EQ(paintkit::visible_count(quads), 0u);
    } else {
        EXPECT_GT(paintkit::visible_count(quads), 0u);
    }
    for (const Quad &q : quads) {
        Quad whole = q;
        if (c.bars && q.w <= 3) whole.h = std::floor(q.h);
        EXPECT_TRUE(paintkit::on_pixel_grid(whole)) << q;
    }
}

TEST_P(PainterProperties, IsDeterministic) {
    const Fields r = GetParam().record;
    const std::vector<Quad> first = draw(r);
    EXPECT_EQ(draw(r), first);
    paintkit::PainterFx other{2};
    EXPECT_EQ(draw(r, &other), first);
    // Only the elapsed time counts: start and now moved by the same power of two.
    Fields later = r;
    later.start += 1024;
    EXPECT_EQ(draw(later), first);
}

TEST_P(PainterProperties, MovesWithItsAnchor) {
    const Fields r = GetParam().record;
    const std::vector<Quad> base = draw(r);
    const double now = GetParam().time;
    for (const auto &[i, j] : {std::pair{1, 0}, {0, -2}, {3, 1}}) {
        const float dx = 4.0f * float(i), dy = 4.0f * float(j);
        std::vector<Quad> expected;
        for (const Quad &q : base) expected.push_back(q.shifted(dx, dy));
        EXPECT_EQ(fx.draw({at(r, ANCHOR + dx, ANCHOR + dy)}, now, GetParam().layer), expected)
            << i << ", " << j;
    }
}

TEST_P(PainterProperties, TwoRecordsDrawOneAfterTheOther) {
    Fields a = at(GetParam().record, ANCHOR, ANCHOR);
    Fields b = at(GetParam().record, ANCHOR + 300, ANCHOR - 200);
    b.token = 2;
    b.seed += 17;
    const double now = GetParam().time;
    std::vector<Quad> expected = fx.draw({a}, now, GetParam().layer);
    const std::vector<Quad> second = fx.draw({b}, now, GetParam().layer);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(fx.draw({a, b}, now, GetParam().layer), expected);
}

TEST_P(PainterProperties, IgnoresTheInputsItDoesNotRead) {
    EXPECT_TRUE(ignores_unread_inputs(fx, GetParam()));
}

TEST_P(PainterProperties, DrawsInItsPaletteWithItsOwnAlphas) {
    EXPECT_TRUE(draws_in_its_palette(fx, GetParam()));
}

TEST_P(PainterProperties, StaysInsideItsBoxForEveryRadiusAndAngle) {
    EXPECT_TRUE(stays_inside_its_box(fx, GetParam()));
}

TEST_P(PainterProperties, DrawsNothingOutsideItsTimeWindow) {
    EXPECT_TRUE(quiet_outside_its_window(fx, GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PainterProperties, ::testing::ValuesIn(painter_cases()),
                         [](const ::testing::TestParamInfo<PainterCase> &p_info) {
                             return p_info.param.name;
                         });

// Test painters: kind 50's own root with a timeline cut at TEST_WINDOW_END, and copies of it with one
// fault planted each. Every property check passes the sound one and rejects the fault it is there for,
// and only that one.
constexpr double TEST_WINDOW_END = 2.0;

EffectPainter kind_50_root() {
    const PainterRootTable &roots = ResFx::painter_roots();
    for (size_t i = 0; i < roots.count; ++i)
        if (50 >= roots.rows[i].first && 50 <= roots.rows[i].last) return roots.rows[i].root;
    return nullptr;
}

void sound_painter(const EffectDrawContext &p_ctx) {
    if (p_ctx.elapsed < TEST_WINDOW_END) kind_50_root()(p_ctx);
}

// One pixel of palette entry 1 at the given offset from the anchor, within the window.
void planted_pixel(const EffectDrawContext &p_ctx, float p_dx, const Color &p_rgb) {
    if (p_ctx.elapsed < TEST_WINDOW_END)
        fill_pixel_block(*p_ctx.surface, Color(p_rgb, 1), p_ctx.anchor.x + p_dx, p_ctx.anchor.y, 1, 1);
}

void late_painter(const EffectDrawContext &p_ctx) {
    if (p_ctx.elapsed - 1.0 / 64 < TEST_WINDOW_END) kind_50_root()(p_ctx);
}

void outside_painter(const EffectDrawContext &p_ctx) {
    sound_painter(p_ctx);
    planted_pixel(p_ctx, KIND_50_TOP.x1 + 4, p_ctx.palette->colors[1]);
}

void foreign_colour_painter(const EffectDrawContext &p_ctx) {
    sound_painter(p_ctx);
    planted_pixel(p_ctx, 0, Color(0.9f, 0.01f, 0.5f));
}

void unread_input_painter(const EffectDrawContext &p_ctx) {
    sound_painter(p_ctx);
    if (p_ctx.record->spread > 100) planted_pixel(p_ctx, 0, p_ctx.palette->colors[1]);
}

using PropertyCheck = testing::AssertionResult (*)(paintkit::PainterFx &, const PainterCase &,
                                                   const PainterRootTable *);

TEST(PainterPropertyChecks, RejectEachPlantedFault) {
    const PainterCase c = {"test_top",     kind_50(7, 0, 3), 1.25, 1,  KIND_50_TOP,
                           KIND_50_UNREAD, KIND_50_READ,     true, {}, {},
                           TEST_WINDOW_END};
    const std::pair<const char *, PropertyCheck> checks[] = {
        {"window", quiet_outside_its_window},
        {"box", stays_inside_its_box},
        {"palette", draws_in_its_palette},
        {"unread", ignores_unread_inputs},
    };
    // Which check each painter must fail, by name; the sound painter fails none.
    const std::pair<EffectPainter, const char *> painters[] = {
        {sound_painter, ""},
        {late_painter, "window"},
        {outside_painter, "box"},
        {foreign_colour_painter, "palette"},
        {unread_input_painter, "unread"},
    };
    paintkit::PainterFx fx{2};
    for (const auto &[painter, fails] : painters) {
        const PainterRootRow rows[] = {{50, 50, painter}};
        const PainterRootTable table = {rows, 1};
        for (const auto &[name, check] : checks) {
            SCOPED_TRACE(testing::Message() << "check " << name << ", planted fault '" << fails << "'");
            EXPECT_EQ(bool(check(fx, c, &table)), std::string(fails) != name);
        }
    }
}

TEST(PainterNativePath, DrawsAsTheLayerPass) {
    // A painter called with a context built by hand draws what the layer pass hands it.
    paintkit::PrimitiveTarget target;
    paintkit::PainterFx fx{2};
    const Fields r = at(kind_50(9, 1, 4), ANCHOR, ANCHOR);
    for (int layer : {0, 1, 2}) {
        const std::vector<Quad> passed = fx.draw({r}, 1.25, layer);
        EXPECT_EQ(target.painted(kind_50_root(), r, 1.25, layer, paintkit::synthetic_palette(1), fx.native()),
                  passed)
            << layer;
    }
}

// Strike windows: with a line of strikes far longer than the figure, the quads near the strike points
// show how many strikes a kind draws at once.
struct StrikeCase {
    const char *name;
    Fields record; // mode 1, spread much larger than the figure
    double time;
    int layer;
    godot::Vector2 offset; // where near a strike point the kind draws (relative to the point)
    float radius;          // how near counts
    size_t min_near, max_near;
    // Near how many points the kind draws with an interval of 0 (kind 40 still shows strikes 0-2).
    size_t near_without_interval = 0;
};

Fields kind_50_strikes() {
    Fields f = kind_50(7, 0, 4);
    f.mode = 1;
    f.spread = 1600;
    f.count = 20;
    f.delay = 0.25;
    f.interval = 1.0 / 16;
    return f;
}

// Kinds 0-3: eight strikes along a line 400 px long from a figure of R 30, 0.2 s apart from 0.25 s (at
// 0.053 s past strike 7, strikes 4 .. 7 are the last four), or 0.07 s apart to fill the windows of three.
Fields fire_strikes(int p_kind, float p_interval) {
    Fields f = fire_record(p_kind, 30, 7, 0);
    f.life = 5;
    f.mode = 1;
    f.spread = 400;
    f.count = 8;
    f.delay = 0.25f;
    f.interval = p_interval;
    return f;
}
constexpr double AFTER_8_SLOW = 0.25 + 7 * 0.2 + 0.053125;
constexpr double AFTER_8_FAST = 0.25 + 7 * 0.07 + 0.01;

// A line of 20 strikes 1/16 s apart from 0.25 s, about 72 px apart.
Fields strikes_of(float p_kind) {
    Fields f = kind_40s(p_kind, 7, 0);
    f.mode = 1;
    f.spread = 1600;
    f.count = 20;
    f.delay = 0.25;
    f.interval = 1.0 / 16;
    return f;
}

const std::vector<StrikeCase> &strike_cases() {
    // Kinds 40 and 44 at the same time on the ground: kind 40 shows strikes 4 .. 13 (six behind the latest,
    // three ahead, which fall), kind 44 the five latest, 6 .. 10.

    static const std::vector<StrikeCase> cases = {
        // Kind 50 at 0.90625 s: strike 10 is the latest; 7 .. 10 are being served by the four spirits.
        {"k50_top", kind_50_strikes(), 0.90625, 1, Vector2(0, -8), 20, 1, 4},
        // Marks last 0.9 s and flames 0.5 s: four marks, three flames (age 0.65 is too old).
        {"k0_ground", fire_strikes(0, 0.2f), AFTER_8_SLOW, 0, Vector2(), 20, 4, 4},
        {"k0_top", fire_strikes(0, 0.2f), AFTER_8_SLOW, 1, Vector2(0, -4), 16, 3, 3},
        {"k0_top_fast", fire_strikes(0, 0.07f), AFTER_8_FAST, 1, Vector2(0, -4), 16, 4, 4},
        // Spikes stand 0.9 s, glows 0.3 s.
        {"k1_top", fire_strikes(1, 0.2f), AFTER_8_SLOW, 1, Vector2(0, -8), 16, 4, 4},
        {"k1_glow", fire_strikes(1, 0.2f), AFTER_8_SLOW, 2, Vector2(), 16, 2, 2},
        {"k1_glow_fast", fire_strikes(1, 0.07f), AFTER_8_FAST, 2, Vector2(), 16, 4, 4},
        // The ground keeps four, the top and glow three, however young the fourth.
        {"k2_ground", fire_strikes(2, 0.2f), AFTER_8_SLOW, 0, Vector2(), 20, 4, 4},
        {"k2_ground_fast", fire_strikes(2, 0.07f), AFTER_8_FAST, 0, Vector2(), 20, 4, 4},
        {"k2_top", fire_strikes(2, 0.2f), AFTER_8_SLOW, 1, Vector2(0, -4), 12, 2, 2},
        {"k2_top_fast", fire_strikes(2, 0.07f), AFTER_8_FAST, 1, Vector2(0, -4), 12, 3, 3},
        {"k2_glow_fast", fire_strikes(2, 0.07f), AFTER_8_FAST, 2, Vector2(), 16, 3, 3},
        // Splashes last 1.2 s: the last four, strike 3 (0.85 s) already out of the window.
        {"k3_ground", fire_strikes(3, 0.2f), AFTER_8_SLOW, 0, Vector2(), 20, 4, 4},
        {"k3_top", fire_strikes(3, 0.2f), AFTER_8_SLOW, 1, Vector2(), 12, 0, 0},
        {"k40_ground", strikes_of(40), 0.90625, 0, Vector2(0, 0), 12, 10, 10, 3},
        {"k44_ground", strikes_of(44), 0.90625, 0, Vector2(0, 0), 12, 5, 5},
        // Rings last 0.9 s and columns 0.6 s, but only the last three strikes show.
        {"k4_ground", fire_strikes(4, 0.2f), AFTER_8_SLOW, 0, Vector2(), 22, 3, 3},
        {"k4_top", fire_strikes(4, 0.2f), AFTER_8_SLOW, 1, Vector2(0, -4), 10, 3, 3},
        {"k4_top_fast", fire_strikes(4, 0.07f), AFTER_8_FAST, 1, Vector2(0, -4), 10, 3, 3},
        // Spikes stand 0.7 s, on top only (at 0.65 s they are too short to draw), four at most.
        {"k5_top", fire_strikes(5, 0.2f), AFTER_8_SLOW, 1, Vector2(0, -6), 14, 3, 3},
        {"k5_top_fast", fire_strikes(5, 0.07f), AFTER_8_FAST, 1, Vector2(0, -6), 14, 4, 4},
        {"k5_ground", fire_strikes(5, 0.2f), AFTER_8_SLOW, 0, Vector2(), 14, 0, 0},
        // Holes last 0.7 s, flashes 0.4 s: three at most.
        {"k6_ground", fire_strikes(6, 0.2f), AFTER_8_SLOW, 0, Vector2(), 14, 3, 3},
        {"k6_glow", fire_strikes(6, 0.2f), AFTER_8_SLOW, 2, Vector2(), 12, 2, 2},
        {"k6_glow_fast", fire_strikes(6, 0.07f), AFTER_8_FAST, 2, Vector2(), 12, 3, 3},
        // Kinds 16-18 draw no strikes.
        {"k16_ground", fire_strikes(16, 0.2f), AFTER_8_SLOW, 0, Vector2(), 12, 0, 0},
        {"k18_top", fire_strikes(18, 0.2f), AFTER_8_SLOW, 1, Vector2(), 12, 0, 0},
        // Kind 46 scorches strikes 2 .. 8 (8 behind the latest; 0 and 1 would still show), kind 47 bursts 6
        // .. 10 (0 .. 5 are under 0.8 s old too), kind 51 scorches 4 and 5 (6 behind; 0 .. 3 would still
        // show).
        {"k46_ground", strikes_of(46), 0.90625, 0, Vector2(0, 0), 12, 7, 7},
        {"k47_top", strikes_of(47), 0.90625, 1, Vector2(0, 0), 12, 5, 5},
        {"k51_ground", strikes_of(51), 0.90625, 0, Vector2(0, 0), 12, 2, 2},
    };
    return cases;
}

class PainterStrikes : public ::testing::TestWithParam<StrikeCase> {};

TEST_P(PainterStrikes, DrawsAWindowOfStrikes) {
    const StrikeCase &c = GetParam();
    paintkit::PainterFx fx{2};
    const Fields r = at(c.record, ANCHOR, ANCHOR);
    const std::vector<Quad> quads = fx.draw({r}, c.time, c.layer);
    std::vector<Vector2> points;
    for (int i = 0; i < int(c.record.count); ++i)
        points.push_back(Vector2(kit::call(fx.fx, "strike_at", int64_t(r.token), i)) + c.offset);
    const size_t near = paintkit::points_with_quads(quads, points, c.radius);
    EXPECT_GE(near, c.min_near);
    EXPECT_LE(near, c.max_near);
    // Nothing near them without strikes.
    Fields quiet = r;
    quiet.count = 0;
    EXPECT_EQ(paintkit::points_with_quads(fx.draw({quiet}, c.time, c.layer), points, c.radius), 0u);
    quiet = r;
    quiet.interval = 0;
    EXPECT_EQ(paintkit::points_with_quads(fx.draw({quiet}, c.time, c.layer), points, c.radius),
              c.near_without_interval);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PainterStrikes, ::testing::ValuesIn(strike_cases()),
                         [](const ::testing::TestParamInfo<StrikeCase> &p_info) {
                             return std::string(p_info.param.name);
                         });

// Golden quad lists, captured from this library's own output: a guard against a refactor moving a pixel,
// not a check of what the painters should draw.
struct GoldenCase {
    const char *name;
    Fields record;
    double time;
    int layer;
    size_t quads;
    uint64_t hash;
};

uint64_t hash_of(const std::vector<Quad> &p_quads) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const Quad &q : p_quads) {
        unsigned char bytes[sizeof(float) * 8 + sizeof(int32_t)];
        const float f[8] = {q.x, q.y, q.w, q.h, q.r, q.g, q.b, q.a};
        std::memcpy(bytes, f, sizeof(f));
        std::memcpy(bytes + sizeof(f), &q.level, sizeof(int32_t));
        for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
    }
    return h;
}

TEST(PainterGolden, QuadListsAreUnchanged) {
    const GoldenCase cases[] = {
        {"k50_ground", kind_50(7, 0, 3), 1.25, 0, 194, 0x4329bdbc967c588eull},
        {"k50_top", kind_50_strikes(), 0.90625, 1, 158, 0x903a642e43e77e12ull},
        {"k50_glow", kind_50(7, 1, 5), 2.75, 2, 90, 0x1f6657b67f03a933ull},
        {"k0_top", fire_record(0, 60, 1, 0), 1.0, 1, 706, 0xbae2f24371ea9d1full},
        {"k1_ground", fire_record(1, 60, 1, 0), 1.0, 0, 525, 0x51dec0ca73ae8b3full},
        {"k2_top", fire_record(2, 60, 1, 0), 0.71875, 1, 569, 0x5a9c9b7991f1fe7aull},
        {"k3_ground", fire_record(3, 60, 1, 0), 1.0, 0, 476, 0xfac5a33315c5c34full},
        {"k4_top", fire_record(4, 60, 1, 0), 0.71875, 1, 195, 0x1aa9e5da3313aed4ull},
        {"k5_ground", fire_record(5, 60, 1, 0), 1.0, 0, 518, 0x52300ae9c3e5d15aull},
        {"k6_ground", fire_record(6, 60, 1, 0), 0.71875, 0, 530, 0x63cb8ab879d6bc78ull},
        {"k16_ground", fire_record(16, 60, 1, 0), 1.0, 0, 558, 0x3d667931bb408a57ull},
        {"k17_top", fire_record(17, 60, 1, 0), 0.203125, 1, 258, 0x9cbe77b6078d69e6ull},
        {"k18_top", fire_record(18, 60, 1, 0), 0.5625, 1, 918, 0xf96f1bf80d22ccc0ull},
    };
    paintkit::PainterFx fx{2};
    for (const GoldenCase &c : cases) {
        const std::vector<Quad> quads = fx.draw({at(c.record, ANCHOR, ANCHOR)}, c.time, c.layer);
        EXPECT_EQ(quads.size(), c.quads) << c.name;
        EXPECT_EQ(hash_of(quads), c.hash) << c.name << " 0x" << std::hex << hash_of(quads);
    }
}

} // namespace
