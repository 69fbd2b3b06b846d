// The preview host's captions: the pixel font, text sizes, and sheets that keep the picture untouched and
// every caption whole.

#include "caption.hpp"

#include "pixel_font.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using preview::Caption;
using preview::Captions;

constexpr uint32_t INK = 0xFFFFFFFF;

// Ink of p_text drawn alone on a blank image that holds all of it.
int64_t ink_of(const std::string &p_text, int p_scale) {
    kit::Image image(preview::text_width(p_text, p_scale), preview::text_height(p_text, p_scale));
    preview::draw_text(image, 0, 0, p_text, INK, p_scale);
    return kit::covered_pixels(image);
}

// p_text with every glyph blanked: the same size, no ink.
std::string blanked(std::string p_text) {
    for (char &c : p_text) {
        if (c != '\n') c = ' ';
    }
    return p_text;
}

// Top-left corner at which p_picture appears, row for row, in p_sheet.
std::optional<std::pair<int, int>> find_picture(const kit::Image &p_sheet, const kit::Image &p_picture) {
    const size_t row_bytes = size_t(p_picture.width) * 4;
    for (int top = 0; top + p_picture.height <= p_sheet.height; top++) {
        for (int left = 0; left + p_picture.width <= p_sheet.width; left++) {
            bool same = true;
            for (int y = 0; y < p_picture.height && same; y++) {
                same =
                    std::memcmp(&p_sheet.rgba[(size_t(top + y) * size_t(p_sheet.width) + size_t(left)) * 4],
                                &p_picture.rgba[size_t(y) * row_bytes], row_bytes) == 0;
            }
            if (same) return std::make_pair(left, top);
        }
    }
    return std::nullopt;
}

TEST(PixelFont, EveryPrintableGlyphIsInkedAndDistinct) {
    std::set<std::vector<uint8_t>> seen;
    for (int c = ' '; c <= '~'; c++) {
        SCOPED_TRACE(std::string(1, char(c)));
        const uint8_t *rows = preview::glyph_rows(char(c));
        const std::vector<uint8_t> glyph(rows, rows + preview::GLYPH_H);
        bool inked = false;
        for (uint8_t row : glyph) {
            inked |= row != 0;
            EXPECT_EQ(row >> preview::GLYPH_W, 0) << "a row wider than the glyph";
        }
        EXPECT_EQ(inked, c != ' ');
        EXPECT_TRUE(seen.insert(glyph).second) << "drawn like an earlier character";
    }
    for (char outside : {'\t', '\x7f', '\x80', '\xff'})
        EXPECT_EQ(preview::glyph_rows(outside), preview::glyph_rows('?'));
}

// Texts whose ink touches every side of their box: the glyph cell's blank column and row are not counted.
TEST(PixelFont, TextSizeIsTheExtentOfItsInk) {
    const struct {
        const char *text;
        int scale;
    } cases[] = {{"Hg", 1}, {"jM", 1}, {"W\nHH\ny", 1}, {"Hg", 2}, {"gH\nMy", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at scale " + std::to_string(c.scale));
        kit::Image image(64, 64);
        preview::draw_text(image, 3, 2, c.text, INK, c.scale);
        int min_x = image.width, min_y = image.height, max_x = -1, max_y = -1;
        for (int y = 0; y < image.height; y++) {
            for (int x = 0; x < image.width; x++) {
                if (image.at(x, y) == 0) continue;
                EXPECT_EQ(image.at(x, y), INK);
                min_x = std::min(min_x, x), max_x = std::max(max_x, x);
                min_y = std::min(min_y, y), max_y = std::max(max_y, y);
            }
        }
        EXPECT_EQ(min_x, 3);
        EXPECT_EQ(min_y, 2);
        EXPECT_EQ(max_x - min_x + 1, preview::text_width(c.text, c.scale));
        EXPECT_EQ(max_y - min_y + 1, preview::text_height(c.text, c.scale));
        if (c.scale > 1) {
            EXPECT_EQ(ink_of(c.text, c.scale), ink_of(c.text, 1) * c.scale * c.scale);
        }
    }
}

TEST(PixelFont, TextOffTheImageIsClipped) {
    kit::Image image(8, 8);
    for (const auto &[x, y] : {std::make_pair(-4, -6), std::make_pair(5, 3), std::make_pair(-100, 100)})
        preview::draw_text(image, x, y, "Mg\nWW", INK, 2);
    EXPECT_GT(kit::covered_pixels(image), 0);
    EXPECT_LT(kit::covered_pixels(image), 64);
}

// Captions that crowd each other (spans that overlap, texts wider or taller than their spans, a title wider
// than the picture) must all land whole on the sheet, apart from each other and off the picture: the sheet
// drawn with every glyph blanked differs from it by exactly the ink of every text drawn alone.
TEST(CaptionSheet, KeepsThePictureAndEveryCaptionWhole) {
    kit::Image picture(40, 30);
    for (size_t i = 0; i < picture.rgba.size(); i++) picture.rgba[i] = uint8_t(i * 37 % 251);
    Captions crowded;
    crowded.title = "a title far wider than the picture";
    crowded.rows = {
        {"top\nrow\nof three", 0, 4}, {"overlapping", 2, 12}, {"the last row,\nrunning below", 26, 30}};
    crowded.columns = {{"left", 0, 20}, {"a wide one\nin two lines", 10, 30}, {"off the right", 30, 40}};
    for (int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        Captions captions = crowded;
        captions.scale = scale;
        Captions blank = captions;
        blank.title = blanked(blank.title);
        int64_t ink = ink_of(captions.title, scale);
        for (auto *list : {&blank.rows, &blank.columns}) {
            for (Caption &c : *list) {
                ink += ink_of(c.text, scale);
                c.text = blanked(c.text);
            }
        }

        const kit::Image sheet = preview::captioned(picture, captions);
        const kit::Image without_text = preview::captioned(picture, blank);
        ASSERT_EQ(sheet.width, without_text.width);
        ASSERT_EQ(sheet.height, without_text.height);
        int64_t differing = 0;
        for (int y = 0; y < sheet.height; y++) {
            for (int x = 0; x < sheet.width; x++) differing += sheet.at(x, y) != without_text.at(x, y);
        }
        EXPECT_EQ(differing, ink);
        EXPECT_TRUE(find_picture(sheet, picture).has_value());
    }
}

TEST(CaptionSheet, NoCaptionsLeaveOnlyABorder) {
    kit::Image picture(5, 3);
    picture.rgba.assign(picture.rgba.size(), 200);
    const kit::Image sheet = preview::captioned(picture, Captions());
    const auto at = find_picture(sheet, picture);
    ASSERT_TRUE(at.has_value());
    EXPECT_EQ(sheet.width - picture.width, 2 * at->first);
    EXPECT_EQ(sheet.height - picture.height, 2 * at->second);
}

} // namespace
