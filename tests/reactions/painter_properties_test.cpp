// The property suite of the effect painters: one table of (kind, seed, palette, time, layer) rows, each
// checked for determinism, translation, isolation, unread inputs, colours, the pixel grid and bounds, plus
// the strike windows and a few golden quad lists. Each painter family adds its rows to the tables below.

#include "painter_kit.hpp"

#include "reactions/res_fx.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    // The kind draws one-pixel-wide bars of fractional height.
    bool bars = false;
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
const std::vector<FieldEdit> BURST_UNREAD = {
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
                if (k.kind == 8 || k.kind == 10 || k.kind == 12) unread = BURST_UNREAD;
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
                              k.layers[layer].box(r),
                              unread,
                              read,
                              own_fade,
                              fixed_colours_of(k.kind, layer),
                              k.kind == 3 && layer == 1};
                c.blank = blank_at(k.kind, layer, FIRE_TIMES[ti]);
                if (k.kind == 9) c.fixed = chain_colours(std::min(int(palette), 1));
                if (k.kind == 11) c.fixed = eruption_colours(std::min(int(palette), 1));
                out.push_back(c);
            }
        }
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
        };
        const std::vector<PainterCase> fire = fire_cases();
        all.insert(all.end(), fire.begin(), fire.end());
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

// The root of the record's kind from the real table, run with an edited alpha and progress.
void alpha_edit_root(const EffectDrawContext &p_ctx) {
    EffectDrawContext edited = p_ctx;
    edited.alpha = 0.37;
    edited.progress = 0.11;
    const PainterRootTable &roots = ResFx::painter_roots();
    for (size_t i = 0; i < roots.count; ++i) {
        if (p_ctx.record->kind >= roots.rows[i].first && p_ctx.record->kind <= roots.rows[i].last)
            roots.rows[i].root(edited);
    }
}

constexpr PainterRootRow ALPHA_EDIT_ROWS[] = {{INT32_MIN, INT32_MAX, alpha_edit_root}};
constexpr PainterRootTable ALPHA_EDIT = {ALPHA_EDIT_ROWS, 1};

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
    const PainterCase &c = GetParam();
    const std::vector<Quad> quads = draw(c.record);
    if (c.blank) {
        EXPECT_EQ(paintkit::visible_count(quads), 0u);
    } else {
        EXPECT_GT(paintkit::visible_count(quads), 0u);
    }
    for (const Quad &q : quads) {
        Quad whole = q;
        if (c.bars && q.w == 1) whole.h = std::floor(q.h);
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
    const PainterCase &c = GetParam();
    const std::vector<Quad> base = draw(c.record);
    for (size_t k = 0; k < c.unread.size(); ++k) {
        Fields edited = c.record;
        c.unread[k](edited);
        EXPECT_EQ(draw(edited), base) << "unread input " << k;
    }
    Fields read = c.record;
    if (c.read != nullptr) c.read(read);
    if (c.read != nullptr && paintkit::visible_count(base) > 0) {
        EXPECT_NE(draw(read), base);
    }
    EXPECT_EQ(fx.draw({at(c.record, ANCHOR, ANCHOR)}, c.time, c.layer, &PROGRESS_EDIT), base);
    if (c.own_fade) {
        EXPECT_EQ(fx.draw({at(c.record, ANCHOR, ANCHOR)}, c.time, c.layer, &ALPHA_EDIT), base);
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
                             return p_info.param.name;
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

const std::vector<StrikeCase> &strike_cases() {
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
    for (FieldEdit none :
         {FieldEdit([](Fields &f) { f.count = 0; }), FieldEdit([](Fields &f) { f.interval = 0; })}) {
        Fields quiet = r;
        none(quiet);
        EXPECT_EQ(paintkit::points_with_quads(fx.draw({quiet}, c.time, c.layer), points, c.radius), 0u);
    }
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
