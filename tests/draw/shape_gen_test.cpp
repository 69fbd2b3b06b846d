// ShapeGen through its script face: the byte images scripts get back for frames, tile blends and rings.

#include "draw/shape_gen.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/host.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

using Pixel = std::array<int, 4>;

class ShapeGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        gen = kit::make("ShapeGen");
    }

    PackedByteArray blend(const PackedByteArray &p_dst, int p_dw, int p_dh, const PackedByteArray &p_src,
                          int p_sw, int p_sh, const std::vector<int32_t> &p_ops, int p_k) {
        return kit::call(gen, "blend_tiles", p_dst, p_dw, p_dh, p_src, p_sw, p_sh, ints(p_ops), p_k);
    }
    PackedByteArray outline(const PackedByteArray &p_rgba, int p_page_w, int p_sx, int p_sy, int p_w, int p_h,
                            int p_amin = 128) {
        return kit::call(gen, "outline_ring", p_rgba, p_page_w, p_sx, p_sy, p_w, p_h, p_amin);
    }
    PackedByteArray elite(const PackedByteArray &p_rgba, int p_page_w, int p_sx, int p_sy, int p_w, int p_h,
                          int p_amin = 128) {
        return kit::call(gen, "elite_ring", p_rgba, p_page_w, p_sx, p_sy, p_w, p_h, p_amin);
    }
    PackedByteArray frame(int p_w, int p_h, double p_R, double p_rr, Color p_fill, Color p_gold,
                          bool p_bright, bool p_plain, int p_lip, bool p_small, double p_per) {
        return kit::call(gen, "ui_frame", p_w, p_h, p_R, p_rr, p_fill, p_gold, p_bright, p_plain, p_lip,
                         p_small, p_per);
    }

    static PackedInt32Array ints(const std::vector<int32_t> &p_values) {
        PackedInt32Array out;
        for (int32_t v : p_values) out.push_back(v);
        return out;
    }
    static PackedByteArray filled(int p_w, int p_h, Pixel p_px) {
        PackedByteArray out;
        for (int i = 0; i < p_w * p_h; i++) {
            for (int ch = 0; ch < 4; ch++) out.push_back(uint8_t(p_px[ch]));
        }
        return out;
    }
    static PackedByteArray row_of(const std::vector<Pixel> &p_pixels) {
        PackedByteArray out;
        for (const Pixel &px : p_pixels) {
            for (int ch = 0; ch < 4; ch++) out.push_back(uint8_t(px[ch]));
        }
        return out;
    }
    static Pixel pixel(const PackedByteArray &p_img, int p_w, int p_x, int p_y, int p_bpp = 4) {
        Pixel px = {0, 0, 0, 0};
        for (int ch = 0; ch < p_bpp; ch++) px[ch] = p_img[(int64_t(p_y) * p_w + p_x) * p_bpp + ch];
        return px;
    }
    // An RGBA sheet from rows of '#' (alpha 255) and '.' (alpha 0).
    static PackedByteArray sheet(const std::vector<std::string> &p_rows) {
        PackedByteArray out;
        for (const std::string &row : p_rows) {
            for (char c : row) {
                const uint8_t a = c == '#' ? 255 : 0;
                for (uint8_t v : {uint8_t(40), uint8_t(80), uint8_t(120), a}) out.push_back(v);
            }
        }
        return out;
    }
    // An LA8 or RGBA8 ring image as rows of characters: luminance 10 -> 'o', 255 -> 'W', transparent -> '.'.
    static std::vector<std::string> rows_of(const PackedByteArray &p_img, int p_w, int p_h, int p_bpp) {
        std::vector<std::string> rows;
        for (int y = 0; y < p_h; y++) {
            std::string row;
            for (int x = 0; x < p_w; x++) {
                const Pixel px = pixel(p_img, p_w, x, y, p_bpp);
                const int alpha = px[p_bpp - 1];
                row += alpha == 0 ? '.' : (px[0] == 10 ? 'o' : (px[0] == 255 ? 'W' : '?'));
            }
            rows.push_back(row);
        }
        return rows;
    }

    Variant gen;
};

TEST_F(ShapeGenTest, MethodTableIsConstWithoutDefaults) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
        {"blend_tiles", {"dst", "dw", "dh", "src", "sw", "sh", "ops", "k"}},
        {"ui_frame", {"w", "h", "R", "rr", "fill", "gold", "bright", "plain", "lip", "small", "per"}},
        {"elite_ring", {"rgba", "page_w", "sx", "sy", "w", "h", "amin"}},
        {"outline_ring", {"rgba", "page_w", "sx", "sy", "w", "h", "amin"}},
    };
    const auto rows = kit::methods_of("ShapeGen");
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(rows[i].name, expected[i].first);
        EXPECT_EQ(rows[i].arg_names, expected[i].second);
        EXPECT_TRUE(rows[i].default_values.empty());
        EXPECT_TRUE(rows[i].is_const);
        EXPECT_FALSE(rows[i].is_static);
    }
}

// -- blend_tiles --------------------------------------------------------------------------------------------

TEST_F(ShapeGenTest, BlendCompositesSourceOverDestination) {
    struct Case {
        Pixel src, dst, expected;
    };
    const Case cases[] = {
        {{100, 100, 100, 128}, {0, 0, 0, 0}, {100, 100, 100, 128}},
        {{100, 100, 100, 128}, {200, 200, 200, 255}, {149, 149, 149, 255}},
        {{9, 8, 7, 0}, {200, 150, 100, 60}, {200, 150, 100, 60}},
        {{30, 60, 90, 255}, {200, 150, 100, 60}, {30, 60, 90, 255}},
        {{255, 0, 0, 51}, {0, 0, 255, 204}, {60, 0, 194, 214}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.src) + " over " + ::testing::PrintToString(c.dst));
        const PackedByteArray out =
            blend(filled(1, 1, c.dst), 1, 1, filled(1, 1, c.src), 1, 1, {0, 0, 1, 1, 0, 0}, 1);
        EXPECT_EQ(pixel(out, 1, 0, 0), c.expected);
    }
}

TEST_F(ShapeGenTest, BlendCopiesEveryOpaqueChannelValueExactly) {
    PackedByteArray src;
    for (int v = 0; v < 256; v++) {
        for (uint8_t b : {uint8_t(v), uint8_t(255 - v), uint8_t(v), uint8_t(255)}) src.push_back(b);
    }
    const PackedByteArray out =
        blend(filled(256, 1, {1, 2, 3, 4}), 256, 1, src, 256, 1, {0, 0, 256, 1, 0, 0}, 1);
    EXPECT_EQ(out, src);
}

TEST_F(ShapeGenTest, BlendLeavesTheCallersArrayUntouched) {
    const PackedByteArray dst = filled(2, 2, {10, 20, 30, 40});
    const PackedByteArray before = filled(2, 2, {10, 20, 30, 40});
    const PackedByteArray out = blend(dst, 2, 2, filled(2, 2, {200, 0, 0, 255}), 2, 2, {0, 0, 2, 2, 0, 0}, 1);
    EXPECT_EQ(pixel(out, 2, 1, 1), (Pixel{200, 0, 0, 255}));
    EXPECT_EQ(dst, before);
}

TEST_F(ShapeGenTest, BlendReturnsDestinationUnchangedOnBadSizes) {
    const PackedByteArray dst = filled(2, 2, {10, 20, 30, 40});
    const PackedByteArray src = filled(2, 2, {200, 0, 0, 255});
    const std::vector<int32_t> op = {0, 0, 2, 2, 0, 0};
    struct Case {
        const char *name;
        int dw, dh, sw, sh, k;
    };
    const Case cases[] = {
        {"dst size mismatch", 2, 3, 2, 2, 1}, {"src size mismatch", 2, 2, 1, 2, 1},
        {"zero width", 0, 2, 2, 2, 1},        {"negative height", 2, -2, 2, 2, 1},
        {"zero tile", 2, 2, 2, 2, 0},         {"negative tile", 2, 2, 2, 2, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blend(dst, c.dw, c.dh, src, c.sw, c.sh, op, c.k), dst);
    }
}

TEST_F(ShapeGenTest, BlendSizeCheckDoesNotWrapAt32Bits) {
    // 65536 x 65536 x 4 bytes is 2^34, which a 32-bit product turns into 0 = the size of an empty array.
    const PackedByteArray out =
        blend(PackedByteArray(), 65536, 65536, filled(1, 1, {1, 2, 3, 255}), 1, 1, {0, 0, 1, 1, 0, 0}, 1);
    EXPECT_TRUE(out.is_empty());
}

TEST_F(ShapeGenTest, BlendAppliesWholeRecordsInOrderAndIgnoresATrailingPart) {
    // Two 1x1 tiles of the source, red then green; both records land on destination pixel 2, in order.
    const PackedByteArray src = row_of({{255, 0, 0, 255}, {0, 255, 0, 255}});
    const PackedByteArray dst = filled(3, 1, {0, 0, 0, 0});
    // Record: sx sy tw th dx dy. A trailing seventh integer is no record.
    const PackedByteArray one = blend(dst, 3, 1, src, 2, 1, {0, 0, 1, 1, 2, 0, 1}, 1);
    EXPECT_EQ(one, row_of({{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 0, 0, 255}}));
    const PackedByteArray two = blend(dst, 3, 1, src, 2, 1, {0, 0, 1, 1, 2, 0, 1, 0, 1, 1, 2, 0}, 1);
    EXPECT_EQ(pixel(two, 3, 2, 0), (Pixel{0, 255, 0, 255}));
}

TEST_F(ShapeGenTest, BlendClipsTilesAtEveryImageEdge) {
    // A 4x4 source whose pixel (x, y) has red 10 * x + y + 1, composited with 2-pixel tiles.
    PackedByteArray src;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) {
            for (int v : {10 * x + y + 1, 0, 0, 255}) src.push_back(uint8_t(v));
        }
    }
    const auto red_at = [](const PackedByteArray &p_img, int p_x, int p_y) {
        return pixel(p_img, 4, p_x, p_y)[0];
    };
    const PackedByteArray dst = filled(4, 4, {0, 0, 0, 0});

    // Destination at tile (-1, 0): the tile's right half lands in columns 0-1.
    const PackedByteArray left = blend(dst, 4, 4, src, 4, 4, {0, 0, 2, 1, -1, 0}, 2);
    EXPECT_EQ(red_at(left, 0, 0), 21);
    EXPECT_EQ(red_at(left, 1, 1), 32);
    EXPECT_EQ(red_at(left, 2, 0), 0);

    // Source at tile (0, -1): only the source's rows 0-1 exist, landing in destination rows 2-3.
    const PackedByteArray up = blend(dst, 4, 4, src, 4, 4, {0, -1, 1, 2, 0, 0}, 2);
    EXPECT_EQ(red_at(up, 0, 1), 0);
    EXPECT_EQ(red_at(up, 0, 2), 1);
    EXPECT_EQ(red_at(up, 1, 3), 12);

    // Past the right and bottom edges: only the overlapping corner is drawn.
    const PackedByteArray corner = blend(dst, 4, 4, src, 4, 4, {0, 0, 2, 2, 1, 1}, 3);
    EXPECT_EQ(red_at(corner, 3, 3), 1);
    EXPECT_EQ(red_at(corner, 2, 3), 0);

    // Entirely outside: nothing changes.
    EXPECT_EQ(blend(dst, 4, 4, src, 4, 4, {0, 0, 1, 1, 4, 0, 0, 0, 1, 1, -1, -1}, 2), dst);
}

TEST_F(ShapeGenTest, BlendTileProductsDoNotWrapAt32Bits) {
    // dx = 2^30 tiles of 4 pixels is 2^32 pixels: in 32 bits it would wrap to column 0.
    const PackedByteArray dst = filled(2, 2, {0, 0, 0, 0});
    const PackedByteArray src = filled(2, 2, {9, 9, 9, 255});
    EXPECT_EQ(blend(dst, 2, 2, src, 2, 2, {0, 0, 1, 1, 1 << 30, 0}, 4), dst);
    EXPECT_EQ(blend(dst, 2, 2, src, 2, 2, {1 << 30, 0, 1, 1, 0, 0}, 4), dst);
    EXPECT_EQ(blend(dst, 2, 2, src, 2, 2, {-(1 << 30), 0, (1 << 30) + 1, 1, 0, 0}, 4), dst);
}

// -- outline_ring and elite_ring ----------------------------------------------------------------------------

TEST_F(ShapeGenTest, OutlineOfOnePixelIsTwoSquareRings) {
    const PackedByteArray out = outline(sheet({"#"}), 1, 0, 0, 1, 1);
    ASSERT_EQ(out.size(), 5 * 5 * 2);
    const std::vector<std::string> expected = {
        "WWWWW", "WoooW", "Wo.oW", "WoooW", "WWWWW",
    };
    EXPECT_EQ(rows_of(out, 5, 5, 2), expected);
    EXPECT_EQ(pixel(out, 5, 2, 2, 2), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(out, 5, 1, 1, 2), (Pixel{10, 255, 0, 0}));
    EXPECT_EQ(pixel(out, 5, 0, 0, 2), (Pixel{255, 255, 0, 0}));
}

TEST_F(ShapeGenTest, EliteRingOfOnePixelTouchesOnlyItsEdgeNeighbours) {
    const PackedByteArray out = elite(sheet({"#"}), 1, 0, 0, 1, 1);
    ASSERT_EQ(out.size(), 3 * 3 * 4);
    const std::vector<std::string> expected = {".W.", "W.W", ".W."};
    EXPECT_EQ(rows_of(out, 3, 3, 4), expected);
    EXPECT_EQ(pixel(out, 3, 1, 0), (Pixel{255, 255, 255, 255}));
}

TEST_F(ShapeGenTest, EnclosedHoleGetsNoRing) {
    const std::vector<std::string> ring = {
        "#####", "#...#", "#...#", "#...#", "#####",
    };
    const std::vector<std::string> outline_expected = {
        "WWWWWWWWW", "WoooooooW", "Wo.....oW", "Wo.....oW", "Wo.....oW",
        "Wo.....oW", "Wo.....oW", "WoooooooW", "WWWWWWWWW",
    };
    EXPECT_EQ(rows_of(outline(sheet(ring), 5, 0, 0, 5, 5), 9, 9, 2), outline_expected);
    const std::vector<std::string> elite_rows = rows_of(elite(sheet(ring), 5, 0, 0, 5, 5), 7, 7, 4);
    EXPECT_EQ(elite_rows, (std::vector<std::string>{".WWWWW.", "W.....W", "W.....W", "W.....W", "W.....W",
                                                    "W.....W", ".WWWWW."}));
}

TEST_F(ShapeGenTest, OnePixelGapIsClosed) {
    // Two pixels one apart, across and down, outline exactly like the bar that fills the gap.
    struct Case {
        std::vector<std::string> gap, bar;
        int w, h;
    };
    const Case cases[] = {
        {{"#.#"}, {"###"}, 3, 1},
        {{"#", ".", "#"}, {"#", "#", "#"}, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gap[0]);
        EXPECT_EQ(outline(sheet(c.gap), c.w, 0, 0, c.w, c.h), outline(sheet(c.bar), c.w, 0, 0, c.w, c.h));
        EXPECT_EQ(elite(sheet(c.gap), c.w, 0, 0, c.w, c.h), elite(sheet(c.bar), c.w, 0, 0, c.w, c.h));
    }
    // A two-pixel gap stays open and gets its lines.
    const std::vector<std::string> open = rows_of(outline(sheet({"#..#"}), 4, 0, 0, 4, 1), 8, 5, 2);
    EXPECT_EQ(open[2], "Wo.oo.oW");
}

TEST_F(ShapeGenTest, RingsReadOnlyTheRegionOfALargerSheet) {
    // The 2x1 region at (1, 1) holds one solid pixel; the solid pixels around it on the sheet do not count.
    const PackedByteArray page = sheet({
        "#..#",
        "##.#",
        "#..#",
    });
    const std::vector<std::string> expected = {"WWWWW.", "WoooW.", "Wo.oW.", "WoooW.", "WWWWW."};
    EXPECT_EQ(rows_of(outline(page, 4, 1, 1, 2, 1), 6, 5, 2), expected);
}

TEST_F(ShapeGenTest, AlphaThresholdDecidesTheSilhouette) {
    PackedByteArray page;
    for (uint8_t a : {uint8_t(0), uint8_t(99), uint8_t(100), uint8_t(255)}) {
        for (uint8_t v : {uint8_t(1), uint8_t(2), uint8_t(3), a}) page.push_back(v);
    }
    // amin 100: the last two pixels are solid. amin 0: all four. Above 255: none.
    EXPECT_EQ(rows_of(elite(page, 4, 0, 0, 4, 1, 100), 6, 3, 4)[1], "..W..W");
    EXPECT_EQ(rows_of(elite(page, 4, 0, 0, 4, 1, 0), 6, 3, 4)[1], "W....W");
    EXPECT_EQ(rows_of(elite(page, 4, 0, 0, 4, 1, -5), 6, 3, 4)[1], "W....W");
    const PackedByteArray none_elite = elite(page, 4, 0, 0, 4, 1, 256);
    const PackedByteArray none_outline = outline(page, 4, 0, 0, 4, 1, 256);
    ASSERT_EQ(none_elite.size(), 6 * 3 * 4);
    ASSERT_EQ(none_outline.size(), 8 * 5 * 2);
    for (int64_t i = 0; i < none_elite.size(); i++) EXPECT_EQ(none_elite[i], 0);
    for (int64_t i = 0; i < none_outline.size(); i++) EXPECT_EQ(none_outline[i], 0);
}

TEST_F(ShapeGenTest, BadRegionsGiveEmptyImages) {
    const PackedByteArray page = sheet({"####", "####"});
    struct Case {
        const char *name;
        int64_t size; // bytes of the sheet handed in
        int page_w, sx, sy, w, h;
    };
    const Case cases[] = {
        {"zero width", 32, 4, 0, 0, 0, 1},
        {"zero height", 32, 4, 0, 0, 1, 0},
        {"negative x", 32, 4, -1, 0, 2, 1},
        {"negative y", 32, 4, 0, -1, 2, 1},
        {"zero page width", 32, 0, 0, 0, 1, 1},
        {"past the right edge", 32, 4, 3, 0, 2, 1},
        {"past the last row", 32, 4, 0, 1, 2, 2},
        {"short sheet", 31, 4, 0, 0, 4, 2},
        // page_w * (sy + h) * 4 = 2^42 + 2^34, which wraps to 0 in 32 bits.
        {"size product overflow", 32, 1 << 20, 0, 1 << 20, 1, 1 << 12},
        {"x + w overflow", 32, 4, 2, 0, 0x7FFFFFFF, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PackedByteArray sheet_bytes = page;
        sheet_bytes.resize(c.size);
        EXPECT_TRUE(outline(sheet_bytes, c.page_w, c.sx, c.sy, c.w, c.h).is_empty());
        EXPECT_TRUE(elite(sheet_bytes, c.page_w, c.sx, c.sy, c.w, c.h).is_empty());
    }
}

// -- ui_frame -----------------------------------------------------------------------------------------------

TEST_F(ShapeGenTest, FrameSizeLimits) {
    const Color fill(0.2, 0.4, 0.6, 1), gold(0.9, 0.7, 0.2, 1);
    struct Case {
        int w, h;
        int64_t bytes;
    };
    const Case cases[] = {{4097, 10, 0}, {10, 4097, 0}, {0, 10, 0}, {10, 0, 0},
                          {-3, 5, 0},    {1, 1, 4},     {3, 2, 24}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(frame(c.w, c.h, 2, 3, fill, gold, false, false, 0, false, 64).size(), c.bytes);
    }
    EXPECT_EQ(frame(4096, 4096, 2, 3, fill, gold, false, true, 0, false, 64).size(),
              int64_t(4096) * 4096 * 4);
}

TEST_F(ShapeGenTest, PlainFrameIsFillWithAntialiasedRoundCorners) {
    // 8 x 6 with corner radius 3: corner pixels lie beyond the radius, their neighbours are partly covered.
    // Alpha is fill alpha 0.5 times coverage: full coverage 127, partial 121 and 74.
    const PackedByteArray out =
        frame(8, 6, 2, 3, Color(0.2, 0.4, 0.6, 0.5), Color(1, 1, 0, 1), false, true, 0, false, 64);
    const int alpha[6][8] = {
        {0, 74, 121, 127, 127, 121, 74, 0},       {74, 127, 127, 127, 127, 127, 127, 74},
        {121, 127, 127, 127, 127, 127, 127, 121}, {121, 127, 127, 127, 127, 127, 127, 121},
        {74, 127, 127, 127, 127, 127, 127, 74},   {0, 74, 121, 127, 127, 121, 74, 0},
    };
    ASSERT_EQ(out.size(), 8 * 6 * 4);
    for (int y = 0; y < 6; y++) {
        for (int x = 0; x < 8; x++) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const Pixel expected = alpha[y][x] == 0 ? Pixel{0, 0, 0, 0} : Pixel{51, 102, 153, alpha[y][x]};
            EXPECT_EQ(pixel(out, 8, x, y), expected);
        }
    }
}

TEST_F(ShapeGenTest, FrameBandsFromTheEdgeInward) {
    // A black fill keeps the base colour at 0 whatever the grain, so only the gold layers show.
    // 32 x 32, R = 2, radius 4, small bands (rim 0.9 px, dark line to 1.9 px, darker gold to 2.5 px).
    const Color gold(1, 0.5, 0, 1);
    const PackedByteArray out = frame(32, 32, 2, 4, Color(0, 0, 0, 1), gold, false, false, 0, true, 64);
    // Row 0 of the top edge, depth 0.5 px: 90% gold gradient over the dark line.
    EXPECT_EQ(pixel(out, 32, 16, 0), (Pixel{208, 146, 84, 255}));
    // Row 2, depth 2.5 px: half of the darker edge gold over the base.
    EXPECT_EQ(pixel(out, 32, 16, 2), (Pixel{104, 52, 0, 255}));
    // Deep inside: the base colour.
    EXPECT_EQ(pixel(out, 32, 16, 16), (Pixel{0, 0, 0, 255}));
}

TEST_F(ShapeGenTest, StudsOnlyOnFullSizeFrames) {
    // The stud centre lies 2.2 R in from both edges: (4.4, 4.4) for R = 2, inside pixel (4, 4).
    const Color fill(0.3, 0.3, 0.3, 1), gold(1, 0.8, 0.2, 1);
    const PackedByteArray big = frame(32, 32, 2, 1, fill, gold, false, false, 0, false, 64);
    const PackedByteArray small = frame(32, 32, 2, 1, fill, gold, false, false, 0, true, 64);
    // Away from the studs the two differ only by band widths; at the stud's ring the gold disc shows.
    const Pixel stud_ring = pixel(big, 32, 5, 4);
    EXPECT_GT(stud_ring[0], pixel(small, 32, 5, 4)[0] + 60);
    EXPECT_EQ(pixel(big, 32, 16, 16), pixel(small, 32, 16, 16));
}

TEST_F(ShapeGenTest, DegenerateBandUnitAndPeriodGiveDefinedImages) {
    // R = 0: bands of zero width; per = 0: no grain. Deep inside, both give exactly the fill colour.
    const Color fill(0.2, 0.4, 0.6, 1), gold(1, 0.8, 0.2, 1);
    struct Case {
        const char *name;
        double R, per;
        bool bright;
    };
    const Case cases[] = {
        {"R 0", 0, 64, false},
        {"per 0", 2, 0, false},
        {"both 0", 0, 0, false},
        {"bright, per 0", 2, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PackedByteArray out = frame(40, 40, c.R, 4, fill, gold, c.bright, false, 0, true, c.per);
        ASSERT_EQ(out.size(), 40 * 40 * 4);
        if (c.per == 0) {
            EXPECT_EQ(pixel(out, 40, 20, 20), (Pixel{51, 102, 153, 255}));
        }
        // Every covered pixel is opaque (fill and gold alpha 1) and the corners stay clear.
        EXPECT_EQ(pixel(out, 40, 20, 0)[3], 255);
        EXPECT_EQ(pixel(out, 40, 0, 0), (Pixel{0, 0, 0, 0}));
    }
    // Zero R and no grain: no rim anywhere, so even the top edge row is the plain fill.
    const PackedByteArray flat = frame(40, 40, 0, 4, fill, gold, false, false, 0, true, 0);
    EXPECT_EQ(pixel(flat, 40, 20, 1), (Pixel{51, 102, 153, 255}));
}

TEST_F(ShapeGenTest, FrameCornerRadiusZeroCoversEveryPixel) {
    const PackedByteArray out =
        frame(6, 4, 1, 0, Color(1, 1, 1, 1), Color(1, 1, 0, 1), false, true, 0, false, 64);
    for (int64_t i = 3; i < out.size(); i += 4) EXPECT_EQ(out[i], 255);
}

TEST_F(ShapeGenTest, GrainedFrameIsPinned) {
    // Changes only on purpose: the whole image of a small framed panel with grain, lip and studs.
    const PackedByteArray out =
        frame(24, 16, 2, 3, Color(0.35, 0.25, 0.2, 1), Color(0.95, 0.75, 0.3, 1), false, false, 1, false, 48);
    uint64_t hash = 1469598103934665603ull;
    for (int64_t i = 0; i < out.size(); i++) hash = (hash ^ out[i]) * 1099511628211ull;
    EXPECT_EQ(hash, 7961601024690209896ull);
}

TEST(ShapeGenNoise, RepeatsEverySizePixels) {
    for (float x : {0.5f, 7.25f, 31.0f}) {
        for (float y : {0.5f, 12.75f}) {
            for (int period : {8, 24}) {
                const float v = oskel::ShapeGen::tileable_value_noise(period, 7, x, y, 48);
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
                EXPECT_NEAR(oskel::ShapeGen::tileable_value_noise(period, 7, x + 48, y, 48), v, 1e-5);
                EXPECT_NEAR(oskel::ShapeGen::tileable_value_noise(period, 7, x, y - 48, 48), v, 1e-5);
            }
        }
    }
}

} // namespace
