// The raid floor (tile variants, edge strips, the drawn range and malformed grids), its crumbling list, and
// the seeded entrance cracks. The fixture's ZoneDraw is never set up: none of these needs a painter.

#include "zone_test_kit.hpp"

#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <cmath>
#include <utility>

using namespace godot;
using namespace zonetest;

namespace {

// Sheet rectangle k lies at x = 100 k, its size telling the kind: tiles 8 x 8, top and bottom strips 8 x 2,
// left and right strips 2 x 8.
PackedFloat32Array sheet_layout(int p_floats = 32) {
    // Going by the expected pieces below, rectangles 0 to 2 are the plain variants, 3 the edged
    // tile, and 4 to 7 its top, left, right and bottom strips.
    const float sizes[8][2] = {{8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 2}, {2, 8}, {2, 8}, {8, 2}};
    PackedFloat32Array rg;
    for (int k = 0; k < 8; k++) {
        // Four floats per rectangle in the order x, y, width, height, so rectangle 6 starts at
        // float 24 and holds 600, 0, 2, 8.
        for (float v : {100.0f * k, 0.0f, sizes[k][0], sizes[k][1]}) rg.push_back(v);
    }
    // The full layout is 8 x 4 = 32 floats. Asking for 31 cuts off the last strip's height, which
    // gives the range test a layout one float too short.
    rg.resize(p_floats);
    return rg;
}

// Comparison is exact, without a tolerance, so the expected alphas have to be written as float
// literals such as 0.85f. The order of pieces counts too, because whole vectors are compared.
struct Piece {
    int rect;       // which sheet rectangle
    Vector2 corner; // where it is drawn
    float alpha;
    bool operator==(const Piece &p_o) const {
        return rect == p_o.rect && corner == p_o.corner && alpha == p_o.alpha;
    }
};

class ZoneRaid : public ZoneFixture {
protected:
    Ref<Texture2D> sheet = standin::make_texture(800, 8);

    // The default range of 0 to 1000 reaches past every grid passed without a range, so those
    // tests draw the whole grid and rely on the end being clamped to the tile count.
    void tiles(const PackedByteArray &p_tile, int p_cols, int p_rows, int p_from = 0, int p_to = 1000,
               const PackedFloat32Array &p_rg = sheet_layout()) {
        kit::call(zd, "raid_tiles", item, sheet->get_rid(), p_rg, p_tile, p_from, p_to, 10, 20, p_cols,
                  p_rows, 8);
    }
    // The drawn pieces, checking that each is its source rectangle's size, from the sheet, in white.
    std::vector<Piece> pieces() {
        std::vector<Piece> out;
        for (const kit::CanvasCmd &cmd : log()) {
            EXPECT_EQ(cmd.name, fxtest::REGION);
            // A region command carries the destination rectangle, the texture, the source
            // rectangle and the colour, in that order.
            const Rect2 dst = cmd.args[0], src = cmd.args[2];
            const Color col = cmd.args[3];
            EXPECT_EQ(RID(cmd.args[1]), sheet->get_rid());
            EXPECT_EQ(dst.size, src.size);
            EXPECT_EQ(Color(col.r, col.g, col.b), Color(1, 1, 1));
            // Dividing by the 100 pixel spacing gives back the rectangle index: a source at x =
            // 600 is piece 6. The corner is taken from the destination, and only alpha is kept
            // because the colour was checked above.
            out.push_back(Piece{int(src.position.x / 100), dst.position, col.a});
        }
        return out;
    }
    // Corner of the tile at column c, row r: x0 = 10, y0 = 20, pitch 8.
    static Vector2 at(int p_c, int p_r) { return Vector2(10.0f + 8 * p_c, 20.0f + 8 * p_r); }
};

TEST_F(ZoneRaid, PlainTilesTakeTheirVariantFromTheirPlace) {
    // All eight tiles have state 1, so only their place can make them differ: index 3 takes
    // rectangle 2, index 4 rectangle 1 and the rest rectangle 0.
    tiles(PackedByteArray({1, 1, 1, 1, 1, 1, 1, 1}), 4, 2);
    const std::vector<Piece> expected = {
        {0, at(0, 0), 0.85f}, {0, at(1, 0), 0.85f}, {0, at(2, 0), 0.85f}, {2, at(3, 0), 0.85f},
        {1, at(0, 1), 0.85f}, {0, at(1, 1), 0.85f}, {0, at(2, 1), 0.85f}, {0, at(3, 1), 0.85f},
    };
    EXPECT_EQ(pieces(), expected);
}

// A state 3 tile draws rectangle 3 and then its strips in the order top, left, right, bottom, all
// placed at the tile's own corner. A strip appears where the neighbour's state is below 3. The
// outer border of the grid gives none, which is why the corner tile has only two.
TEST_F(ZoneRaid, EdgedTilesGetStripsTowardLowerNeighbours) {
    struct Case {
        const char *what;
        PackedByteArray tile;
        int cols, rows;
        std::vector<Piece> expected;
    };
    // In the last case the array stops after index 4 of a 3 x 3 grid. The tile at index 4
    // therefore gets a right strip for absent index 5 and a bottom strip for absent index 7, while
    // its top and left neighbours, both state 3, give none.
    const Case cases[] = {
        {"a lone tile in the middle: all four strips",
         PackedByteArray({0, 0, 0, 0, 3, 0, 0, 0, 0}),
         3,
         3,
         {{3, at(1, 1), 1}, {4, at(1, 1), 1}, {5, at(1, 1), 1}, {6, at(1, 1), 1}, {7, at(1, 1), 1}}},
        {"a corner tile: only right and bottom",
         PackedByteArray({3, 0, 0, 0}),
         2,
         2,
         {{3, at(0, 0), 1}, {6, at(0, 0), 1}, {7, at(0, 0), 1}}},
        {"two side by side: nothing between them",
         PackedByteArray({0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 0}),
         4,
         3,
         {{3, at(0, 1), 1},
          {4, at(0, 1), 1},
          {7, at(0, 1), 1},
          {3, at(1, 1), 1},
          {4, at(1, 1), 1},
          {6, at(1, 1), 1},
          {7, at(1, 1), 1}}},
        {"plain and crumbling neighbours get strips, state 4 none",
         PackedByteArray({0, 1, 0, 2, 3, 4, 0, 4, 0}),
         3,
         3,
         {{0, at(1, 0), 0.85f}, {3, at(1, 1), 1}, {4, at(1, 1), 1}, {5, at(1, 1), 1}}},
        {"a grid larger than its tiles: missing neighbours count as empty",
         PackedByteArray({0, 3, 0, 3, 3}),
         3,
         3,
         {{3, at(1, 0), 1},
          {5, at(1, 0), 1},
          {6, at(1, 0), 1},
          {3, at(0, 1), 1},
          {4, at(0, 1), 1},
          {7, at(0, 1), 1},
          {3, at(1, 1), 1},
          {6, at(1, 1), 1},
          {7, at(1, 1), 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_logs();
        tiles(c.tile, c.cols, c.rows);
        EXPECT_EQ(pieces(), c.expected);
    }
}

TEST_F(ZoneRaid, OnlyTheGivenRangeOfAWellFormedCallIsDrawn) {
    // Plain tiles draw one piece each, so the number of commands equals the number of tiles
    // visited. With six tiles, a range from 4 to 1 << 30 leaves indices 4 and 5, hence 2.
    const PackedByteArray floor({1, 1, 1, 1, 1, 1});
    struct Case {
        const char *what;
        int from, to, cols;
        PackedFloat32Array rg;
        size_t drawn;
    };
    const Case cases[] = {
        {"from -5 starts at 0", -5, 3, 3, sheet_layout(), 3},
        {"to past the end stops there", 4, 1 << 30, 3, sheet_layout(), 2},
        {"an empty range", 4, 4, 3, sheet_layout(), 0},
        {"31 layout floats", 0, 6, 3, sheet_layout(31), 0},
        {"no columns", 0, 6, 0, sheet_layout(), 0},
        {"negative columns", 0, 6, -3, sheet_layout(), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_logs();
        tiles(floor, c.cols, 2, c.from, c.to, c.rg);
        EXPECT_EQ(log().size(), c.drawn);
    }
    clear_logs();
    tiles(PackedByteArray(), 3, 3);
    EXPECT_TRUE(log().empty());
    // The extreme corners stay finite.
    clear_logs();
    // Tile 0 is empty, so the first command belongs to tile 1, which is row 1 in a single column.
    // Its y is INT32_MIN + 1 x INT32_MAX = -1, and its x is INT32_MAX, which becomes 2147483648 as
    // a float.
    kit::call(zd, "raid_tiles", item, sheet->get_rid(), sheet_layout(), PackedByteArray({0, 3}), 0, 2,
              INT32_MAX, INT32_MIN, 1, INT32_MAX, INT32_MAX);
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(Rect2(log()[0].args[0]).position,
              Vector2(float(INT32_MAX), float(int64_t(INT32_MIN) + INT32_MAX)));
}

TEST_F(ZoneRaid, CrumblingTilesAreListedInOrder) {
    // Only state 2 counts as crumbling. The result holds tile indices in ascending order, here 1
    // and 3, and states 0, 1, 3 and 4 are left out.
    const PackedInt32Array listed = kit::call(zd, "raid_crumbling", PackedByteArray({0, 2, 1, 2, 3}));
    EXPECT_EQ(listed, PackedInt32Array({1, 3}));
    EXPECT_TRUE(PackedInt32Array(kit::call(zd, "raid_crumbling", PackedByteArray())).is_empty());
    EXPECT_TRUE(PackedInt32Array(kit::call(zd, "raid_crumbling", PackedByteArray({1, 3, 4}))).is_empty());
}

class ZoneCracks : public ZoneFixture {
protected:
    const Color col = Color(0.8f, 0.6f, 0.4f, 0.5f);
    // Clears the log first so that the result holds one call's commands. It is returned by value,
    // which lets a test keep an earlier result while later calls clear the log again.
    std::vector<kit::CanvasCmd> cracks(int64_t p_seed, double p_rx = 30, double p_k = 1) {
        clear_logs();
        kit::call(zd, "entrance_cracks", item, Vector2(100, 80), p_rx, p_k, col, p_seed);
        return log();
    }
};

TEST_F(ZoneCracks, ASeedAlwaysCracksTheSameWay) {
    const std::vector<kit::CanvasCmd> first = cracks(42);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(fxtest::same_log(first, cracks(42)));
    // Drawing with another seed in between would shift the next result if generator state carried
    // over from call to call.
    cracks(7);
    EXPECT_TRUE(fxtest::same_log(first, cracks(42))) << "the generator is reseeded on every call";
    EXPECT_FALSE(fxtest::same_log(first, cracks(43)));
    // These two seeds differ only in the top bit, so they would give equal cracks if the sign were
    // dropped on the way to the generator.
    EXPECT_FALSE(fxtest::same_log(cracks(-1), cracks(INT64_MAX)));
    EXPECT_TRUE(cracks(42, 30, 0).empty());
    EXPECT_TRUE(cracks(42, 0, 1).empty());
}

TEST_F(ZoneCracks, TheLinesFollowTheGeneratorsDraws) {
    const int64_t seed = -123456789;
    cracks(seed, 30, 0.8);
    Ref<RandomNumberGenerator> rng;
    rng.instantiate();
    // The negative seed wraps modulo 2^64 in the cast, keeping its bit pattern.
    rng->set_seed(uint64_t(seed));
    const oskel::DrawRoute out = expect_route();
    const Vector2 at(100, 80);
    size_t segments = 0;
    // Each branch takes six draws: one for direction, one for length and four for the bends.
    // Adding, dropping or reordering a draw shifts all later values, so this loop must follow the
    // drawing code exactly.
    for (int i = 0; i < 7; i++) {
        // Branches sit a seventh of a turn apart, and each may stray by up to a quarter of that
        // spacing to either side.
        const double a = (rng->randf_range(-0.25, 0.25) + i) * 2 * 3.141592653589793 / 7;
        const double l = rng->randf_range(0.9, 1.5) * 30 * 0.8;
        Vector2 prev = at;
        for (int j = 1; j <= 4; j++) {
            const double angle = a + rng->randf_range(-0.45, 0.45);
            // Points are measured from the centre, not from the previous point, at 1/4, 2/4, 3/4
            // and 4/4 of the length, each with its own bend. The extra 0.5 flattens the vertical.
            // With rx k = 24 the length lies between 21.6 and 36.
            const Vector2 p = at + Vector2(float(std::cos(angle) * l * 0.25 * j),
                                           float(l * std::sin(angle) * 0.25 * j * 0.5))
                                       .round();
            // Both ends are whole pixels, so a length below 1 means they coincide and there is
            // nothing to draw.
            if ((p - prev).length() >= 1) {
                // The lighter line goes first, one pixel lower, so that the dark crack lies on top
                // where the two overlap.
                out.line(prev + Vector2(0, 1), p + Vector2(0, 1), Color(0.8f, 0.6f, 0.4f, 0.45f), 1);
                out.line(prev, p, Color(0.02f, 0.015f, 0.03f, 0.95f), 1);
                segments++;
            }
            prev = p;
        }
    }
    // At most 7 x 4 = 28 segments are possible. The bound keeps the comparison from passing on a
    // nearly empty picture.
    EXPECT_GT(segments, 20u);
    EXPECT_TRUE(drew_expected());
    // Every branch ends within 1.5 rx k horizontally and half that vertically, on whole pixels.
    for (const kit::CanvasCmd &cmd : log()) {
        const Vector2 b = cmd.args[1];
        EXPECT_LE(std::abs(b.x - at.x), 1.5f * 24 + 1);
        // 0.75 x 24 = 18, plus one pixel for rounding and one for the lighter line drawn a pixel
        // lower. The horizontal bound needs only the rounding pixel: 36 + 1.
        EXPECT_LE(std::abs(b.y - at.y), 0.75f * 24 + 2);
        EXPECT_EQ(b, b.round());
    }
}

} // namespace
