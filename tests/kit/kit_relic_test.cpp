// The relic routines: the hash, the glyph scale, pixels, shadowed pixel lines, glyphs at every coverage
// and rows of counter pips, read back from the canvas log as the rectangles a viewer sees.

#include "kit_test_kit.hpp"

#include <map>
#include <utility>

using namespace godot;
using kittest::KitFixture;

namespace {

const Color SHADOW(0.04f, 0.02f, 0.08f, 0.78f);
const Color P0(0.1f, 0, 0), P1(0, 0.2f, 0), P2(0, 0, 0.3f), P3(0.4f, 0.4f, 0);

// The fade table of the relic painters, indexed [(y & 3) * 4 + (x & 3)].
const double FADE_TABLE[16] = {0.06, 0.56, 0.81, 0.31, 0.94, 0.44, 0.69, 0.19,
                               0.25, 0.75, 0.13, 0.63, 0.88, 0.38, 1.00, 0.50};
bool kept(double p_coverage, int p_x, int p_y) {
    return p_coverage > 0.94 * FADE_TABLE[(p_y & 3) * 4 + (p_x & 3)];
}

struct Px {
    Rect2 rect;
    Color col;
    bool operator==(const Px &p_o) const { return rect == p_o.rect && col == p_o.col; }
};

// Turns the log into rectangles in drawing order. Another command fails the test but is skipped,
// because its arguments could not be read as a rectangle and a colour.
std::vector<Px> rects_of(const std::vector<kit::CanvasCmd> &p_log) {
    std::vector<Px> out;
    for (const kit::CanvasCmd &cmd : p_log) {
        EXPECT_EQ(cmd.name, kittest::RECT);
        if (cmd.name != kittest::RECT) continue;
        EXPECT_FALSE(bool(cmd.args[2])) << "antialiasing is off";
        out.push_back(Px{cmd.args[0], cmd.args[1]});
    }
    return out;
}

Px pixel(int p_x, int p_y, const Color &p_col, int p_side = 1) {
    return Px{Rect2(float(p_x), float(p_y), float(p_side), float(p_side)), p_col};
}

// Loads a 3 x 3 glyph, an empty one and a single palette. The capture serves as the callable that
// supplies baked textures, so a test can set its answer and count the calls.
class KitRelic : public KitFixture {
protected:
    kittest::Capture baked;

    void SetUp() override {
        KitFixture::SetUp();
        Array iron;
        for (const Color &c : {P0, P1, P2, P3}) iron.push_back(c);
        Dictionary pals;
        pals["iron"] = iron;
        Dictionary glyphs;
        Array g;
        // Odd width; row 1 is short (its missing character reads as "."), and "x" is skipped.
        g.push_back(".12");
        g.push_back("3x");
        g.push_back("0.3");
        glyphs["g"] = g;
        glyphs["empty"] = Array();
        kit::call(kd, "set_relic", glyphs, pals, baked.callable());
    }
    std::vector<Px> glyph(double p_coverage, bool p_flip, const Vector2 &p_centre = Vector2(10, 20)) {
        kit::clear_canvas_log(ci);
        native->paint_glyph(route(), "g", native->relic_palette("g"), p_flip, p_centre, 1.0, p_coverage);
        EXPECT_TRUE(native->validate());
        return rects_of(log());
    }
};

TEST(KitRelicHash, MatchesTheFormula) {
    EXPECT_DOUBLE_EQ(oskel::KitDraw::relic_hash(0), 24712.0 / 65535);
    EXPECT_DOUBLE_EQ(oskel::KitDraw::relic_hash(1), 36730.0 / 65535);
    EXPECT_DOUBLE_EQ(oskel::KitDraw::relic_hash(-1), 62026.0 / 65535);
    // Bit 31 is the first bit dropped, so this input reads as 0. The cast comes before the shift
    // because 1 << 31 does not fit a 32-bit int.
    EXPECT_EQ(oskel::KitDraw::relic_hash(int64_t(1) << 31), oskel::KitDraw::relic_hash(0)) << "31 bits kept";
}

// The raised scale is a fixed 2, not a doubling of the request: 0.25 gives 2, not 0.5. Four
// characters count as small and eight do not; an empty or missing glyph keeps the scale asked for.
TEST(KitGlyphScale, DoublesSmallGlyphsAskedAtScaleOneOrLess) {
    Dictionary glyphs;
    Array small, wide;
    small.push_back("abcd");
    wide.push_back("abcdefgh");
    glyphs["small"] = small;
    glyphs["wide"] = wide;
    glyphs["empty"] = Array();
    const struct {
        const char *name;
        double x, expected;
    } cases[] = {{"small", 3, 3}, {"missing", 0.5, 0.5}, {"small", 1, 2},
                 {"wide", 1, 1},  {"empty", 0.7, 0.7},   {"small", 0.25, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(oskel::KitDraw::glyph_scale(glyphs, c.name, c.x), c.expected) << c.name << " " << c.x;
    }
}

TEST_F(KitRelic, PixelRectRoundsHalvesAwayFromZero) {
    oskel::KitDraw::pixel_rect(route(), Vector2(3.5f, -2.5f), P1);
    oskel::KitDraw::relic_rect(route(), Rect2(0.25f, 0.5f, 3, 2), P2);
    oskel::KitDraw::pixel_rect(route(), Vector2(NAN, 0), P1);
    EXPECT_EQ(rects_of(log()), (std::vector<Px>{pixel(4, -3, P1), Px{Rect2(0.25f, 0.5f, 3, 2), P2}}));
}

TEST_F(KitRelic, PixelLinesDrawTheirWholeShadowFirst) {
    oskel::KitDraw::pixel_line(route(), Vector2(0, 0), Vector2(3, 1), P3, 1.0);
    std::vector<Px> expected;
    // One point for each step along the longer axis, plus the start. y is i / 3 rounded, so 0,
    // 0.33, 0.67 and 1 give 0, 0, 1 and 1.
    const int points[4][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}};
    // Each point shades the pixel below it and the one to its right. The shadow of (0, 0) falls on
    // (1, 0), a pixel of the line itself, so the line has to come after the shadows to stay on
    // top.
    for (const auto &p : points) {
        expected.push_back(pixel(p[0], p[1] + 1, SHADOW));
        expected.push_back(pixel(p[0] + 1, p[1], SHADOW));
    }
    for (const auto &p : points) expected.push_back(pixel(p[0], p[1], P3));
    EXPECT_EQ(rects_of(log()), expected);

    // From = to still has two points, both at the same place.
    kit::clear_canvas_log(ci);
    oskel::KitDraw::pixel_line(route(), Vector2(5, 5), Vector2(5, 5), P3, 1.0);
    EXPECT_EQ(rects_of(log()), (std::vector<Px>{pixel(5, 6, SHADOW), pixel(6, 5, SHADOW), pixel(5, 6, SHADOW),
                                                pixel(6, 5, SHADOW), pixel(5, 5, P3), pixel(5, 5, P3)}));

    // Faded: a point is drawn, shadow and line alike, only where the fade keeps it.
    kit::clear_canvas_log(ci);
    oskel::KitDraw::pixel_line(route(), Vector2(0, 0), Vector2(7, 0), P3, 0.5);
    expected.clear();
    for (int pass = 0; pass < 2; pass++) {
        for (int x = 0; x <= 7; x++) {
            // The point's own position decides for its two shadow pixels as well. At y 0 the
            // limits are 0.0564, 0.5264, 0.7614 and 0.2914, so coverage 0.5 keeps x 0, 3, 4 and 7.
            if (!kept(0.5, x, 0)) continue;
            if (pass == 0) {
                expected.push_back(pixel(x, 1, SHADOW));
                expected.push_back(pixel(x + 1, 0, SHADOW));
            } else {
                expected.push_back(pixel(x, 0, P3));
            }
        }
    }
    EXPECT_EQ(rects_of(log()), expected);
}

// At coverage 1 the glyph is one baked texture, bordered by one glyph pixel; nothing without one.
TEST_F(KitRelic, FullCoverageDrawsTheBakedTexture) {
    // A size that does not follow from the glyph: 3 cells at scale 2 with a border of 2 on both
    // sides would make 10 x 10.
    const Ref<Texture2D> tex = standin::make_texture(7, 6);
    baked.answer = Variant(tex);
    kit::clear_canvas_log(ci);
    native->paint_glyph(route(), "g", native->relic_palette("g"), true, Vector2(10.4f, 20.6f), 2.4, 1.0);
    ASSERT_EQ(baked.calls.size(), 1u);
    const std::vector<Variant> &args = baked.calls[0];
    ASSERT_EQ(args.size(), 5u);
    EXPECT_EQ(String(args[0]), "g");
    EXPECT_TRUE(Array(args[1]) == Array(native->glyphs["g"]));
    EXPECT_TRUE(Array(args[2]) == native->relic_palettes.at("iron").source);
    EXPECT_EQ(int64_t(args[3]), 2);
    EXPECT_TRUE(bool(args[4]));
    // s = 2, W = 3, H = 3: O = (10, 21) - (3, 3); drawn at O - (2, 2) with the texture's own size.
    ASSERT_EQ(log().size(), 1u);
    const kit::CanvasCmd &cmd = log()[0];
    EXPECT_EQ(cmd.name, kittest::TEX_RECT);
    EXPECT_EQ(Rect2(cmd.args[0]), Rect2(5, 16, 7, 6));
    EXPECT_EQ(RID(cmd.args[1]), tex->get_rid());
    EXPECT_FALSE(bool(cmd.args[2])) << "no tiling";
    EXPECT_EQ(Color(cmd.args[3]), Color(1, 1, 1, 1));
    EXPECT_FALSE(bool(cmd.args[4])) << "no transpose";

    baked.answer = 3;
    EXPECT_TRUE(glyph(1.0, false).empty()) << "an answer that is no texture";
    native->baked = Callable();
    EXPECT_TRUE(glyph(1.0, false).empty()) << "no baked callable";
    EXPECT_EQ(baked.calls.size(), 2u);
}

TEST_F(KitRelic, PartialCoverageDrawsAnOutlineAndDitheredPixels) {
    // The glyph's cells, flip not applied: -1 empty, else the palette index.
    const int cells[3][3] = {{-1, 1, 2}, {3, -1, -1}, {0, -1, 3}};
    const Color palette[4] = {P0, P1, P2, P3};
    for (bool flip : {false, true}) {
        const auto cell = [&](int p_k, int p_i) {
            // Cells outside the grid count as empty, so the outline loop can run one cell past
            // each edge and still ask for neighbours. Flipping reads column 2 - k, which turns the
            // top row into 2, 1, -1.
            if (p_k < 0 || p_k > 2 || p_i < 0 || p_i > 2) return -1;
            return cells[p_i][flip ? 2 - p_k : p_k];
        };
        // Centre (10, 20): O = (10 - 1, 20 - 1), the same with and without flip.
        const int ox = 9, oy = 19;
        // At 0.5 the outline is drawn and at 0.49 it is gone; 0.05 lies below the smallest fade
        // limit, 0.0564, so nothing is left.
        for (double coverage : {0.5, 0.49, 0.05}) {
            SCOPED_TRACE(std::to_string(coverage) + (flip ? " flipped" : ""));
            std::vector<Px> expected;
            if (coverage >= 0.5) {
                for (int i = -1; i <= 3; i++) {
                    for (int k = -1; k <= 3; k++) {
                        if (cell(k, i) >= 0) continue;
                        // Only the four side neighbours count, so the corner at (-1, -1) stays
                        // clear. The fade does not thin the outline.
                        if (cell(k - 1, i) >= 0 || cell(k + 1, i) >= 0 || cell(k, i - 1) >= 0 ||
                            cell(k, i + 1) >= 0)
                            expected.push_back(pixel(ox + k, oy + i, SHADOW));
                    }
                }
            }
            for (int i = 0; i < 3; i++) {
                for (int j = 0; j < 3; j++) {
                    // The fade goes by canvas position, not by cell: the top middle cell lands on
                    // (10, 19), entry 14, whose limit of 0.94 drops it at coverage 0.5.
                    if (cell(j, i) >= 0 && kept(coverage, ox + j, oy + i))
                        expected.push_back(pixel(ox + j, oy + i, palette[cell(j, i)]));
                }
            }
            EXPECT_EQ(glyph(coverage, flip), expected);
            if (coverage == 0.05) {
                EXPECT_TRUE(expected.empty());
            }
        }
    }
    EXPECT_TRUE(baked.calls.empty());
    kit::clear_canvas_log(ci);
    native->paint_glyph(route(), "empty", native->relic_palette("g"), false, Vector2(), 1.0, 0.5);
    native->paint_glyph(route(), "missing", native->relic_palette("g"), false, Vector2(), 1.0, 0.5);
    EXPECT_TRUE(log().empty());
}

TEST_F(KitRelic, PipRowsAreCentredOnTheirPosition) {
    const auto pips = [&](Vector2 p_counts, Vector2 p_pos, double p_dy) {
        kit::clear_canvas_log(ci);
        native->pip_row(route(), p_counts, "iron", p_pos, p_dy);
        return rects_of(log());
    };
    EXPECT_TRUE(pips(Vector2(0, 5), Vector2(), 0).empty());
    // A filled count of 0 hides the row, while 0.5 shows it with no pip filled.
    const std::vector<Px> empty_row = pips(Vector2(0.5f, 5), Vector2(), 0);
    ASSERT_EQ(empty_row.size(), 5u);
    for (const Px &p : empty_row) EXPECT_EQ(p.col, P0);
    // 7 of 5 is held to 5 filled pips. A filled pip is two rectangles, body and then highlight,
    // hence 10 in alternating colours.
    const std::vector<Px> full = pips(Vector2(7, 5), Vector2(), 0);
    ASSERT_EQ(full.size(), 10u);
    for (size_t i = 0; i < full.size(); i++) EXPECT_EQ(full[i].col, i % 2 ? P3 : P2);

    const std::vector<Px> two = pips(Vector2(2, 5), Vector2(100, 50), -48);
    std::vector<Px> expected;
    for (int i = 0; i < 5; i++) {
        // Pips are 3 wide and 4 apart, so five of them span 19 pixels, from 91 to 110 around x
        // 100. Their y is 50 - 48 = 2.
        const float x = float(91 + 4 * i);
        if (i < 2) {
            expected.push_back(Px{Rect2(x, 2, 3, 2), P2});
            expected.push_back(Px{Rect2(x, 2, 3, 1), P3});
        } else {
            expected.push_back(Px{Rect2(x, 2, 3, 2), P0});
        }
    }
    EXPECT_EQ(two, expected);
    // The one filled pip takes two rectangles and the other 4095 take one each.
    EXPECT_EQ(pips(Vector2(1, 1e9f), Vector2(), 0).size(), 4097u) << "the total is capped at 4096 pips";
}

} // namespace
