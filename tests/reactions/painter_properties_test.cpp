// The property suite of the effect painters: one table of (kind, seed, palette, time, layer) rows, each
// checked for determinism, translation, isolation, unread inputs, colours, the pixel grid and bounds, plus
// the strike windows and a few golden quad lists. Each painter family adds its rows to the tables below.

#include "painter_kit.hpp"

#include "reactions/res_fx.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
    const char *name;
    Fields record; // the kind and its inputs; the suite places it at the anchor
    double time;   // elapsed seconds, a multiple of 1/64
    int layer;
    Box box; // relative to the anchor: every quad lies inside
    // Inputs the kind does not read in this layer (changing one changes nothing), and one it does read.
    std::vector<FieldEdit> unread;
    FieldEdit read;
    // Kinds with their own fade ignore the context's alpha and progress.
    bool own_fade;
    // Colours the kind draws besides its palette's entries.
    std::vector<Color> fixed;
    // Kinds that place everything from the record's strike points ignore the context's anchor.
    bool ignores_context_anchor = false;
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

const std::vector<PainterCase> &painter_cases() {
    static const std::vector<PainterCase> cases = {
        // Kind 24 at full strength.
        {"k24_ground", kind_24(7, 0), 1, 0, KIND_24_GROUND, KIND_24_UNREAD, EDIT_RADIUS, true, {}},
        {"k24_top", kind_24(7, 1), 1, 1, KIND_24_TOP, KIND_24_UNREAD, EDIT_SEED, true, {}},
        {"k24_top_entering", kind_24(9, 3), 0.25, 1, KIND_24_TOP, KIND_24_UNREAD, EDIT_ANGLE, true, {}},
        {"k24_glow", kind_24(7, 0), 1, 2, KIND_24_GLOW, KIND_24_UNREAD, EDIT_PARAM, true, {}},
        // Kind 25 at 0.5625 s: a critter leaps to strike 0.
        {"k25_ground", kind_25(7, 0), 0.5625, 0, KIND_25_BOX, {EDIT_PARAM}, EDIT_RADIUS, true, {}},
        {"k25_top", kind_25(7, 1), 0.5625, 1, KIND_25_BOX, {}, KIND_25_READ, true, {WHITE}},
        {"k25_glow",
         kind_25(9, 3),
         1,
         2,
         KIND_25_BOX,
         {EDIT_SEED, EDIT_DELAY, EDIT_COUNT},
         KIND_25_READ,
         true,
         {}},
        // Kind 26 at full strength; its burst at 0.5 s.
        {"k26_ground", kind_40s(26, 7, 0), 1, 0, KIND_26_GROUND, KIND_26_UNREAD, EDIT_SEED, true, {}},
        {"k26_top", kind_40s(26, 7, 1), 1, 1, KIND_26_TOP, KIND_26_UNREAD, EDIT_SEED, true, {}},
        {"k26_glow",
         kind_40s(26, 7, 0),
         0.625,
         2,
         KIND_26_GLOW,
         {EDIT_ANGLE, EDIT_SEED, EDIT_MODE},
         EDIT_DELAY,
         true,
         {}},
        // Kind 27 at 0.625 s: strike 0 stands 0.125 s after its strike; at 0.6875 s strike 1 falls.
        {"k27_ground", kind_40s(27, 7, 0), 0.625, 0, KIND_27_GROUND, KIND_27_UNREAD, EDIT_SEED, true, {}},
        {"k27_top", kind_40s(27, 7, 1), 0.625, 1, KIND_27_TOP, KIND_27_UNREAD, EDIT_SEED, true,
         HAMMER_COLOURS, true},
        {"k27_top_falling", kind_40s(27, 9, 3), 0.6875, 1, KIND_27_TOP, KIND_27_UNREAD, EDIT_SEED, true,
         HAMMER_COLOURS},
        {"k27_glow", kind_40s(27, 7, 0), 0.5625, 2, KIND_27_GLOW, KIND_27_UNREAD, EDIT_SEED, true, {}, true},
        // Kind 30 at 0.53125 s: shot 0 in flight; at 0.71875 s shot 1 is 0.03 s away.
        {"k30_ground", kind_40s(30, 7, 0), 0.75, 0, KIND_30_BOX, KIND_30_UNREAD, EDIT_SEED, true, {}},
        {"k30_top",
         kind_40s(30, 7, 1),
         0.53125,
         1,
         KIND_30_BOX,
         KIND_30_UNREAD,
         EDIT_SEED,
         true,
         {Color(0.9f, 0.7f, 0.3f)}},
        {"k30_top_reticle", kind_40s(30, 9, 3), 0.71875, 1, KIND_30_BOX, KIND_30_UNREAD, EDIT_SEED, true, {}},
        {"k30_glow",
         kind_40s(30, 7, 0),
         0.53125,
         2,
         KIND_30_BOX,
         {EDIT_ANGLE, EDIT_SEED, EDIT_MODE},
         EDIT_DELAY,
         true,
         {}},
        // Kind 31 at 0.5625 s: wisp 0 dives to strike 0.
        {"k31_ground", kind_31(7, 0), 0.5625, 0, KIND_31_BOX, {EDIT_PARAM}, EDIT_SEED, true, {}},
        {"k31_top", kind_31(7, 1), 0.5625, 1, KIND_31_BOX, {}, EDIT_PARAM, true, {}},
        {"k31_glow", kind_31(9, 3), 1.5, 2, KIND_31_BOX, {}, EDIT_ANGLE, true, {}},
        // Kind 28 at 0.75 s: strike 1 has just hit flower 1, strike 0 flower 0.
        {"k28_ground",
         kind_28(7, 0),
         0.75,
         0,
         KIND_28_BOX,
         {EDIT_SEED, EDIT_DELAY, EDIT_COUNT},
         EDIT_RADIUS,
         true,
         FLOWER_COLOURS},
        {"k28_top", kind_28(7, 1), 0.75, 1, KIND_28_BOX, {EDIT_MODE}, EDIT_SEED, true, FLOWER_COLOURS},
        {"k28_glow",
         kind_28(9, 3),
         1.5,
         2,
         KIND_28_BOX,
         {EDIT_SEED, EDIT_DELAY, EDIT_COUNT},
         EDIT_PARAM,
         true,
         {}},
        // Kind 29 at 0.625 s: strike 0 stands 0.125 s after its strike, strike 1 falls.
        {"k29_ground", kind_40s(29, 7, 0), 0.625, 0, KIND_29_GROUND, KIND_29_UNREAD, EDIT_SEED, true, {}},
        {"k29_top",
         kind_40s(29, 7, 1),
         0.625,
         1,
         KIND_29_TOP,
         KIND_29_UNREAD,
         EDIT_SEED,
         true,
         {WHITE},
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
         true},
        {"k29_glow", kind_40s(29, 7, 0), 0.625, 2, KIND_29_GLOW, KIND_29_UNREAD, EDIT_SEED, true, {}, true},
        // Kind 40 at 0.625 s: strike 0 burst 0.125 s ago, strike 1 falls; at 0.75 s strike 1 flashes.
        {"k40_ground",
         kind_40s(40, 7, 0),
         0.625,
         0,
         KIND_40_GROUND,
         KIND_40_UNREAD,
         EDIT_SEED,
         true,
         {},
         true},
        {"k40_top", kind_40s(40, 7, 2), 0.625, 1, KIND_40_TOP, KIND_40_UNREAD, EDIT_SEED, true, {}, true},
        {"k40_top_late", kind_40s(40, 31, 5), 1.5, 1, KIND_40_TOP, KIND_40_UNREAD, EDIT_SEED, true, {}, true},
        {"k40_glow", kind_40s(40, 7, 1), 0.75, 2, KIND_40_GLOW, KIND_40_UNREAD, EDIT_SEED, true, {}, true},
        // Kind 41 falls until 0.5 s, then craters.
        {"k41_ground_falling",
         kind_40s(41, 7, 0),
         0.25,
         0,
         KIND_41_BOX,
         KIND_41_UNREAD,
         EDIT_RADIUS,
         true,
         {}},
        {"k41_ground_crater", kind_40s(41, 7, 1), 0.75, 0, KIND_41_BOX, KIND_41_UNREAD, EDIT_SEED, true, {}},
        {"k41_top_falling", kind_40s(41, 7, 0), 0.25, 1, KIND_41_BOX, KIND_41_UNREAD, EDIT_DELAY, true, {}},
        {"k41_top_debris", kind_40s(41, 9, 3), 0.75, 1, KIND_41_BOX, KIND_41_UNREAD, EDIT_SEED, true, {}},
        {"k41_glow", kind_40s(41, 7, 1), 0.625, 2, KIND_41_BOX, KIND_41_UNREAD, EDIT_RADIUS, true, {}},
        // Kind 42 opens until 0.4 s and fades from 0.25 s.
        {"k42_ground", kind_40s(42, 7, 0), 0.25, 0, KIND_42_BOX, KIND_42_UNREAD, EDIT_RADIUS, true, {}},
        {"k42_top", kind_40s(42, 7, 1), 0.5, 1, KIND_42_BOX, KIND_42_UNREAD, EDIT_SEED, true, {}},
        {"k42_glow", kind_40s(42, 7, 0), 1, 2, KIND_42_BOX, KIND_42_UNREAD, EDIT_RADIUS, true, {}},
        // Kind 43 aims until 0.48 s, then fires.
        {"k43_top_aiming", kind_43(7, 0), 0.25, 1, KIND_43_BOX, KIND_43_UNREAD, EDIT_SPREAD, true, {}},
        {"k43_ground", kind_43(7, 1), 1, 0, KIND_43_BOX, KIND_43_UNREAD, EDIT_ANGLE, true, {}},
        {"k43_top", kind_43(7, 2), 1, 1, KIND_43_BOX, KIND_43_UNREAD, EDIT_SEED, true, {}},
        {"k43_glow", kind_43(7, 0), 1, 2, KIND_43_BOX, KIND_43_UNREAD, EDIT_PARAM, true, {}},
        // Kind 44 at 0.75 s: strike 1 just struck, strike 0 0.25 s ago.
        {"k44_ground", kind_40s(44, 7, 0), 0.75, 0, KIND_44_GROUND, KIND_44_UNREAD, EDIT_SEED, true, {}},
        {"k44_top", kind_40s(44, 7, 1), 0.75, 1, KIND_44_TOP, KIND_44_UNREAD, EDIT_SEED, true, {}},
        {"k44_glow", kind_40s(44, 7, 1), 0.75, 2, KIND_44_GLOW, KIND_44_UNREAD, EDIT_SEED, true, {}},
        // Kind 46 at 0.5625 s: strike 0 in flight; at 0.75 s it bursts as strike 1 leaves; the muzzle flashes
        // until 0.58 s. Its bolts leave from the anchor, its scorches and bursts lie on the strike points.
        {"k46_ground", kind_40s(46, 7, 0), 0.75, 0, KIND_46_BOX, KIND_46_UNREAD, EDIT_SEED, true, {}, true},
        {"k46_top_flying", kind_40s(46, 7, 1), 0.5625, 1, KIND_46_BOX, KIND_46_UNREAD, EDIT_SEED, true, {}},
        {"k46_top_burst", kind_40s(46, 9, 3), 0.75, 1, KIND_46_BOX, KIND_46_UNREAD, EDIT_SEED, true, {}},
        {"k46_glow_muzzle",
         kind_40s(46, 7, 0),
         0.53125,
         2,
         KIND_46_BOX,
         KIND_46_GLOW_UNREAD,
         EDIT_ANGLE,
         true,
         {}},
        {"k46_glow", kind_40s(46, 7, 0), 0.625, 2, KIND_46_BOX, KIND_46_GLOW_UNREAD, EDIT_SEED, true, {}},
        // Kind 47 opens until 0.45 s; strike 0 bursts at 0.5 s.
        {"k47_ground", kind_40s(47, 7, 0), 0.5, 0, KIND_47_GROUND, KIND_47_UNREAD, EDIT_RADIUS, true, {}},
        {"k47_top", kind_40s(47, 7, 1), 0.75, 1, KIND_47_TOP, KIND_47_UNREAD, EDIT_SEED, true, {}},
        {"k47_glow", kind_40s(47, 7, 0), 1, 2, KIND_47_GROUND, KIND_47_UNREAD, EDIT_RADIUS, true, {}},
        // Kind 48 sweeps until 0.38 s.
        {"k48_ground",
         aimed(48, -2.4f, 2.6f, 0),
         0.25,
         0,
         KIND_48_GROUND,
         KIND_48_UNREAD,
         EDIT_ANGLE,
         true,
         {}},
        {"k48_top", aimed(48, -2.4f, 2.6f, 1), 0.25, 1, KIND_48_TOP, KIND_48_UNREAD, EDIT_SPREAD, true, {}},
        {"k48_top_static", aimed(48, 0.5f, 2, 5), 1, 1, KIND_48_TOP, KIND_48_UNREAD, EDIT_SEED, true, {}},
        {"k48_glow", aimed(48, -2.4f, 2.6f, 0), 0.25, 2, KIND_48_GLOW, KIND_48_UNREAD, EDIT_ANGLE, true, {}},
        // Kind 49 reaches R at 0.55 s and fades from 0.4 s.
        {"k49_ground", aimed(49, 0.4f, 0, 0), 0.5, 0, KIND_49_GROUND, KIND_49_UNREAD, EDIT_RADIUS, true, {}},
        {"k49_top", aimed(49, 0.4f, 0, 0), 0.5, 1, KIND_49_TOP, KIND_49_UNREAD, EDIT_ANGLE, true, {}},
        {"k49_glow", aimed(49, 0.4f, 0, 0), 0.25, 2, KIND_49_GLOW, KIND_49_UNREAD, EDIT_RADIUS, true, {}},
        // Kind 51 at 0.625 s: strike 0 in flight; at 1 s it has burst and strike 1 flies.
        {"k51_ground", kind_40s(51, 7, 0), 1, 0, KIND_51_BOX, KIND_51_UNREAD, EDIT_SEED, true, {}, true},
        {"k51_top_flying", kind_40s(51, 7, 1), 0.625, 1, KIND_51_BOX, KIND_51_UNREAD, EDIT_SEED, true, {}},
        {"k51_top_burst", kind_40s(51, 9, 3), 1, 1, KIND_51_BOX, KIND_51_UNREAD, EDIT_SEED, true, {}},
        {"k51_glow", kind_40s(51, 7, 0), 0.625, 2, KIND_51_BOX, KIND_51_UNREAD, EDIT_SEED, true, {}},
        // Kind 52 out along 0.3 rad, at its farthest at 1.45 s.
        {"k52_ground", aimed(52, 0.3f, 0, 0), 0.5, 0, KIND_52_GROUND, KIND_52_UNREAD, EDIT_RADIUS, true, {}},
        {"k52_top", aimed(52, 0.3f, 0, 1), 1.5, 1, KIND_52_TOP, KIND_52_UNREAD, EDIT_ANGLE, true, {}},
        {"k52_glow", aimed(52, 0.3f, 0, 0), 0.5, 2, KIND_52_GLOW, KIND_52_UNREAD, EDIT_RADIUS, true, {}},
        // Kind 45 at full strength.
        {"k45_ground",
         kind_40s(45, 7, 0),
         1,
         0,
         KIND_45_BOX,
         KIND_45_UNREAD,
         EDIT_RADIUS,
         true,
         {KIND_45_CORE}},
        {"k45_top", kind_40s(45, 7, 4), 1, 1, KIND_45_BOX, KIND_45_UNREAD, EDIT_SEED, true, {}},
        {"k45_glow", kind_40s(45, 7, 1), 1, 2, KIND_45_BOX, KIND_45_UNREAD, EDIT_RADIUS, true, {}},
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
        {"k50_top_entering", kind_50(7, 7, 6), 0.375, 1, KIND_50_TOP, KIND_50_UNREAD, KIND_50_READ, true, {}},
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
    };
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

class PainterProperties : public ::testing::TestWithParam<PainterCase> {
protected:
    std::vector<Quad> draw(const Fields &p_record, const paintkit::PainterFx *p_fx = nullptr) {
        paintkit::PainterFx &target = p_fx ? const_cast<paintkit::PainterFx &>(*p_fx) : fx;
        return target.draw({at(p_record, ANCHOR, ANCHOR)}, p_record.start + GetParam().time,
                           GetParam().layer);
    }
    // The palette the record is drawn in: its index clamped to the fixture's two palettes.
    int palette_used() const {
        return GetParam().record.palette < 0
                   ? 0
                   : (GetParam().record.palette > 1 ? 1 : int(GetParam().record.palette));
    }
    paintkit::PainterFx fx{2};
};

TEST_P(PainterProperties, DrawsSomethingOnTheGrid) {
    const std::vector<Quad> quads = draw(GetParam().record);
    EXPECT_GT(paintkit::visible_count(quads), 0u);
    for (const Quad &q : quads) EXPECT_TRUE(paintkit::on_pixel_grid(q)) << q;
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
    const PainterCase &c = GetParam();
    const std::vector<Quad> base = draw(c.record);
    for (size_t k = 0; k < c.unread.size(); ++k) {
        Fields edited = c.record;
        c.unread[k](edited);
        EXPECT_EQ(draw(edited), base) << "unread input " << k;
    }
    Fields read = c.record;
    c.read(read);
    EXPECT_NE(draw(read), base);
    if (c.own_fade) {
        EXPECT_EQ(fx.draw({at(c.record, ANCHOR, ANCHOR)}, c.time, c.layer, &ALPHA_EDIT), base);
    }
    if (c.ignores_context_anchor) {
        EXPECT_EQ(fx.draw({at(c.record, ANCHOR, ANCHOR)}, c.time, c.layer, &ANCHOR_EDIT), base);
    }
}

TEST_P(PainterProperties, DrawsInItsPaletteWithItsOwnAlphas) {
    const PainterCase &c = GetParam();
    const std::vector<Quad> quads = draw(c.record);
    for (const Quad &q : quads) {
        bool fixed = false;
        for (const Color &col : c.fixed) fixed |= q.r == col.r && q.g == col.g && q.b == col.b;
        EXPECT_TRUE(fixed || paintkit::has_palette_rgb(q, palette_used())) << q;
        EXPECT_GT(q.a, 0.003f) << q;
        EXPECT_LE(q.a, 1.0f) << q;
    }
    // The palette's own alpha is never used.
    paintkit::PainterFx clear_palettes{2, 0.0f};
    EXPECT_EQ(draw(c.record, &clear_palettes), quads);
}

TEST_P(PainterProperties, StaysInsideItsBoxAndItsLife) {
    const PainterCase &c = GetParam();
    const Box box = {ANCHOR + c.box.x0, ANCHOR + c.box.y0, ANCHOR + c.box.x1, ANCHOR + c.box.y1};
    for (const Quad &q : draw(c.record)) EXPECT_TRUE(box.holds(q)) << q;
    for (double t : {-1.0 / 64, double(c.record.life) + 1.0 / 64}) {
        EXPECT_TRUE(fx.draw({at(c.record, ANCHOR, ANCHOR)}, t, c.layer).empty()) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, PainterProperties, ::testing::ValuesIn(painter_cases()),
                         [](const ::testing::TestParamInfo<PainterCase> &p_info) {
                             return std::string(p_info.param.name);
                         });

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
    // Kind 50 at 0.90625 s: strike 10 is the latest; 7 .. 10 are being served by the four spirits.
    // At 0.90625 s strike 10 is the latest. Kinds 40 and 44 on the ground: kind 40 shows strikes 4 .. 13 (six
    // behind the latest, three ahead, which fall), kind 44 the five latest, 6 .. 10.
    static const std::vector<StrikeCase> cases = {
        {"k50_top", kind_50_strikes(), 0.90625, 1, Vector2(0, -8), 20, 1, 4},
        {"k40_ground", strikes_of(40), 0.90625, 0, Vector2(0, 0), 12, 10, 10, 3},
        {"k44_ground", strikes_of(44), 0.90625, 0, Vector2(0, 0), 12, 5, 5},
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
    };
    paintkit::PainterFx fx{2};
    for (const GoldenCase &c : cases) {
        const std::vector<Quad> quads = fx.draw({at(c.record, ANCHOR, ANCHOR)}, c.time, c.layer);
        EXPECT_EQ(quads.size(), c.quads) << c.name;
        EXPECT_EQ(hash_of(quads), c.hash) << c.name << " 0x" << std::hex << hash_of(quads);
    }
}

} // namespace
