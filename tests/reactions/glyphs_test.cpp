// The glyph tables and their two stamping rules: runs of equal cells for the pictures, single cells for
// the runes, the table entry of every character and the float origin.

#include "reactions/glyphs.hpp"

#include "painter_kit.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace godot;
using namespace oskel;
using paintkit::Quad;

namespace {

// Only red differs between the entries, so the colour of a quad shows which entry it came from.
// The character "1" stands for TABLE[0].
const Color TABLE[4] = {Color(0.1f, 0, 0), Color(0.2f, 0, 0), Color(0.3f, 0, 0), Color(0.4f, 0, 0)};

// An expected quad for one run: the height is fixed at 1 because runs join cells along a row and
// never across rows.
Quad cell(float p_x, float p_y, float p_w, const Color &p_rgb, float p_a) {
    return {p_x, p_y, p_w, 1, p_rgb.r, p_rgb.g, p_rgb.b, p_a, 0};
}

class Glyphs : public ::testing::Test {
protected:
    // Collects the quads in the order they are drawn, and the comparisons below depend on that
    // order.
    std::vector<Quad> stamp(const char *const *p_rows, int32_t p_count, float p_x0, float p_y0,
                            double p_alpha) {
        return target.quads([&](const EffectSurface &s) {
            stamp_glyph(s, Glyph{p_rows, p_count}, p_x0, p_y0, TABLE, p_alpha);
        });
    }
    paintkit::PrimitiveTarget target;
};

TEST_F(Glyphs, RowsBecomeRunsOfTheirEntries) {
    // Twelve cells give three quads: one cell of the first entry, ten of the second merged into
    // one quad of width 10, and one more of the first.
    const char *hammer_head[] = {hammer_glyph.rows[1]};
    EXPECT_EQ(stamp(hammer_head, 1, 0, 0, 1),
              (std::vector<Quad>{cell(0, 0, 1, TABLE[0], 1), cell(1, 0, 10, TABLE[1], 1),
                                 cell(11, 0, 1, TABLE[0], 1)}));
    const char *critter_eyes[] = {critter_glyph.rows[2]};
    EXPECT_EQ(stamp(critter_eyes, 1, 0, 0, 1).size(), 7u);
    // The origin is floored after the cell is added, in floats.
    const char *two[] = {"12"};
    // The second cell starts at 10.6 + 1 = 11.6, which floors to 11, and the row at 3.2 floors to
    // 3, so cells keep whole pixels from a fractional origin.
    EXPECT_EQ(stamp(two, 1, 10.6f, 3.2f, 1),
              (std::vector<Quad>{cell(10, 3, 1, TABLE[0], 1), cell(11, 3, 1, TABLE[1], 1)}));
    // Characters outside "1" .. "4" clamp to the table's ends; white keeps the glyph alpha too.
    const char *odd[] = {"50w. "};
    // Five characters give three quads: "5" is held to the last entry, "0" to the first and "w" is
    // white, while the dot and the space draw nothing.
    EXPECT_EQ(stamp(odd, 1, 0, 0, 0.5),
              (std::vector<Quad>{cell(0, 0, 1, TABLE[3], 0.5f), cell(1, 0, 1, TABLE[0], 0.5f),
                                 cell(2, 0, 1, Color(1, 1, 1), 0.5f)}));
    // 0.003 is above zero and still draws nothing, so the cut-off is not at zero itself. NaN fails
    // every ordered comparison, so a change to the alpha test must still turn it away.
    for (double a : {0.003, -0.5, double(NAN)}) EXPECT_TRUE(stamp(odd, 1, 0, 0, a).empty()) << a;
}

TEST_F(Glyphs, TablesHaveTheirShapes) {
    // Gives the last column that is not a dot, or -1 for a row without ink.
    const auto last_ink = [](const char *p_row) {
        int32_t last = -1;
        for (int32_t c = 0; p_row[c] != '\0'; ++c)
            if (p_row[c] != '.') last = c;
        return last;
    };
    EXPECT_EQ(last_ink(hourglass_glyph.rows[1]), 10);
    EXPECT_EQ(last_ink(hourglass_glyph.rows[9]), 11);
    EXPECT_EQ(sword_glyph.row_count, 19);
    EXPECT_EQ(hammer_glyph.row_count, 9);
    EXPECT_EQ(hourglass_glyph.row_count, 11);
    EXPECT_EQ(critter_glyph.row_count, 6);
    EXPECT_EQ(skull_glyph.row_count, 8);
    // Every rune row must hold five characters, since a shorter one would let a reader of fixed
    // columns run past its end.
    for (int32_t g = 0; g < RUNE_COUNT; ++g)
        for (int32_t r = 0; r < RUNE_SIZE; ++r) EXPECT_EQ(std::strlen(rune_glyphs[g][r]), 5u);

    // The skull goes through the same rule: 24 runs, row 3 five of them.
    const std::vector<Quad> skull =
        target.quads([&](const EffectSurface &s) { stamp_glyph(s, skull_glyph, 0, 0, TABLE, 1); });
    EXPECT_EQ(skull.size(), 24u);
    std::vector<Quad> row3;
    // The glyph is stamped at the origin, so the y of a quad is its row number.
    for (const Quad &q : skull)
        if (q.y == 3) row3.push_back(q);
    // The widths 1 + 2 + 1 + 2 + 1 cover columns 0 to 6 without a gap: neighbours of different
    // entries never merge.
    EXPECT_EQ(row3, (std::vector<Quad>{cell(0, 3, 1, TABLE[2], 1), cell(1, 3, 2, TABLE[0], 1),
                                       cell(3, 3, 1, TABLE[2], 1), cell(4, 3, 2, TABLE[0], 1),
                                       cell(6, 3, 1, TABLE[2], 1)}));
}

TEST_F(Glyphs, RunesAreStampedCellByCellAroundTheirCentre) {
    const Color ink(0.5f, 0.5f, 0, 0.7f), centre(0, 0.5f, 0.5f, 0.7f);
    std::vector<Quad> expected;
    // The rune's 5 x 5 cells reach two pixels each way from (10, 20), so x runs from 8 to 12 and y
    // from 18 to 22. Neighbours such as 9, 10 and 11 on row 18 stay three quads, unlike the runs
    // of the pictures.
    for (const auto &[x, y] : std::vector<std::pair<float, float>>{{9, 18},
                                                                   {10, 18},
                                                                   {11, 18},
                                                                   {8, 19},
                                                                   {12, 19},
                                                                   {8, 20},
                                                                   {10, 20},
                                                                   {12, 20},
                                                                   {8, 21},
                                                                   {12, 21},
                                                                   {9, 22},
                                                                   {10, 22},
                                                                   {11, 22}}) {
        expected.push_back(cell(x, y, 1, ink, ink.a));
    }
    // The middle cell is drawn twice, first in ink with its row and then in the centre colour. The
    // centre has to come last to lie on top.
    expected.push_back(cell(10, 20, 1, centre, centre.a));
    // The three indices lie 8 apart and must pick the same rune. For -4 the C++ remainder keeps
    // its minus sign, so a plain % would index before the table.
    for (int32_t index : {4, 12, -4}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(target.quads([&](const EffectSurface &s) { stamp_rune(s, index, 10, 20, ink, centre); }),
                  expected);
    }
    // A saturated centre lies outside the window and draws nothing.
    EXPECT_TRUE(
        target.quads([&](const EffectSurface &s) { stamp_rune(s, 1, INT64_MIN, INT64_MAX, ink, centre); })
            .empty());
}

} // namespace
