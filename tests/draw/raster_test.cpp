// The test kit's rasteriser: exact pixel coverage of each canvas command, texture sampling, the reference
// canvas material of batched quads, and PNG output.

#include "kit/raster.hpp"

#include "draw_base_kit.hpp"

#include "kit/canvas.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/atlas_texture.hpp>
#include <godot_cpp/classes/rendering_server.hpp>

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace godot;

namespace {

using drawtest::CanvasTarget;
using drawtest::pattern_texel;
using drawtest::TestTexture;
using Pixels = std::set<std::pair<int, int>>;

// Width and height of the rasterised image, so pixel coordinates run from 0 to 31 and anything
// drawn beyond them is cut off.
constexpr int SIZE = 32;
// Reads back as 0xFF0000FF: pixels are packed with red in the top byte and alpha in the lowest.
const Color RED(1, 0, 0, 1);

// Coverage is judged by alpha alone, so a pixel in the wrong colour still counts. Tests that care
// about colour compare the pixels as well.
Pixels covered(const kit::Image &p_image) {
    Pixels out;
    for (int y = 0; y < p_image.height; y++) {
        for (int x = 0; x < p_image.width; x++) {
            if ((p_image.at(x, y) & 0xFF) != 0) out.insert({x, y});
        }
    }
    return out;
}

// The far edges are exclusive: block(3, 4, 5, 2) holds x 3 to 7 and y 4 to 5. A zero width or
// height gives the empty set.
Pixels block(int p_x, int p_y, int p_w, int p_h) {
    Pixels out;
    for (int y = p_y; y < p_y + p_h; y++) {
        for (int x = p_x; x < p_x + p_w; x++) out.insert({x, y});
    }
    return out;
}

// GoogleTest builds a new fixture for each test, so the target is not shared between tests, only
// between the cases a single test loops over.
class RasterTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        rs = RenderingServer::get_singleton();
        // Drops errors recorded earlier, so the tests that inspect the error list see only what
        // their own commands caused.
        kit::clear_engine_errors();
    }

    // Rasterises what has been recorded for the target so far, with the default material; call it
    // after the drawing commands.
    kit::Image image() const { return kit::rasterize(target.rid, SIZE, SIZE); }

    RenderingServer *rs = nullptr;
    CanvasTarget target;
};

TEST_F(RasterTest, RectsCoverThePixelsWhoseCentresTheyHold) {
    struct Case {
        std::string name;
        Rect2 rect;
        Pixels want;
    };
    // A pixel's centre lies at +0.5. The half-pixel rect spans x 0.5 to 2.5, which takes in
    // centres 0.5 and 1.5 but not 2.5. The thin one spans 4.6 to 5.4 and falls between centres 4.5
    // and 5.5, so it covers nothing. The negative size reaches back from 10 to 7 and from 10 to 8.
    const std::vector<Case> cases = {
        {"whole pixels", Rect2(3, 4, 5, 2), block(3, 4, 5, 2)},
        // Centres on the left and top edges are inside, those on the right and bottom edges outside.
        {"half-pixel edges", Rect2(0.5f, 0.5f, 2, 1), block(0, 0, 2, 1)},
        {"negative size", Rect2(10, 10, -3, -2), block(7, 8, 3, 2)},
        {"thinner than a centre", Rect2(4.6f, 0, 0.8f, 3), {}},
        {"clipped by the image", Rect2(-5, 30, 8, 8), block(0, 30, 3, 2)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one target, so without this the rects of earlier cases would still be
        // drawn and counted.
        kit::clear_canvas_log(target.rid);
        rs->canvas_item_add_rect(target.rid, c.rect, RED);
        const kit::Image img = image();
        EXPECT_EQ(covered(img), c.want);
        for (const auto &[x, y] : c.want) EXPECT_EQ(img.at(x, y), 0xFF0000FFu) << x << ", " << y;
    }
}

TEST_F(RasterTest, AWidthOneSpanCoversItsRunOfPixels) {
    // Points are taken in pairs, giving two separate segments and no join between them. At width 1
    // the first spans y 5 to 6, which is row 5 alone, and its ends are not extended: x 2 to 9
    // gives the seven pixels 2 to 8.
    rs->canvas_item_add_multiline(
        target.rid, {Vector2(2, 5.5f), Vector2(9, 5.5f), Vector2(20.5f, 1), Vector2(20.5f, 4)}, {RED}, 1.0);
    Pixels want = block(2, 5, 7, 1);
    want.merge(block(20, 1, 1, 3));
    EXPECT_EQ(covered(image()), want);
}

TEST_F(RasterTest, SetTransformReplacesTheCurrentTransform) {
    rs->canvas_item_add_set_transform(target.rid, Transform2D(0, Vector2(10, 0)));
    // If this were combined with the transform before it, the rect would land at (11, 11) instead
    // of (1, 11).
    rs->canvas_item_add_set_transform(target.rid, Transform2D(0, Vector2(0, 10)));
    rs->canvas_item_add_rect(target.rid, Rect2(1, 1, 2, 1), RED);
    // The arguments are the x axis, the y axis and the origin, so the unit rect grows to 2 by 3
    // pixels with its corner at (20, 20).
    rs->canvas_item_add_set_transform(target.rid, Transform2D(Vector2(2, 0), Vector2(0, 3), Vector2(20, 20)));
    rs->canvas_item_add_rect(target.rid, Rect2(0, 0, 1, 1), RED);
    Pixels want = block(1, 11, 2, 1);
    want.merge(block(20, 20, 2, 3));
    EXPECT_EQ(covered(image()), want);
}

TEST_F(RasterTest, TextureRegionsMirrorAndTranspose) {
    const TestTexture tex(8, 8);
    struct Case {
        std::string name;
        Rect2 dst;
        Rect2 src;
        bool transpose;
        bool clip;
        // Texel shown at pixel (x, y) of the destination.
        std::function<std::pair<int, int>(int, int)> texel;
        // Covered size in pixels, kept apart from dst because the size there may be negative.
        int w;
        int h;
    };
    // Mirroring starts from the far end of the source: columns 1 to 4 are shown as 4, 3, 2, 1.
    // Transposing swaps the axes, so a 4 by 2 source fills a 2 by 4 rect and pixel (0, 3) shows
    // texel (4, 2). In the unclipped case the centre of pixel 0 maps to 0.5 + 0.5 = 1.0, which
    // belongs to texel 1.
    const std::vector<Case> cases = {
        {"copy", Rect2(0, 0, 4, 2), Rect2(1, 2, 4, 2), false, true,
         [](int x, int y) { return std::make_pair(1 + x, 2 + y); }, 4, 2},
        {"mirrored over its extent", Rect2(0, 0, -4, 2), Rect2(1, 2, 4, 2), false, true,
         [](int x, int y) { return std::make_pair(4 - x, 2 + y); }, 4, 2},
        {"flipped vertically", Rect2(0, 0, 4, -2), Rect2(1, 2, 4, 2), false, true,
         [](int x, int y) { return std::make_pair(1 + x, 3 - y); }, 4, 2},
        {"transposed", Rect2(0, 0, 2, 4), Rect2(1, 2, 4, 2), true, true,
         [](int x, int y) { return std::make_pair(1 + y, 2 + x); }, 2, 4},
        {"scaled up", Rect2(0, 0, 4, 4), Rect2(2, 2, 2, 2), false, true,
         [](int x, int y) { return std::make_pair(2 + x / 2, 2 + y / 2); }, 4, 4},
        {"not clipped", Rect2(0, 0, 2, 1), Rect2(0.5f, 0, 2, 1), false, false,
         [](int x, int) { return std::make_pair(1 + x, 0); }, 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kit::clear_canvas_log(target.rid);
        // The offset of 8 leaves room to the left and above, so a rect that wrongly grew backwards
        // from its position, as a plain rect with negative size does, would stay in the image and
        // fail the coverage check.
        rs->canvas_item_add_texture_rect_region(target.rid, Rect2(Vector2(8, 8) + c.dst.position, c.dst.size),
                                                tex.rid, c.src, Color(1, 1, 1, 1), c.transpose, c.clip);
        // A negative size flips the texture over the rect's absolute extent.
        const kit::Image img = image();
        EXPECT_EQ(covered(img), block(8, 8, c.w, c.h));
        for (int y = 0; y < c.h; y++) {
            for (int x = 0; x < c.w; x++) {
                const auto [tx, ty] = c.texel(x, y);
                EXPECT_EQ(img.at(8 + x, 8 + y), pattern_texel(tx, ty)) << x << ", " << y;
            }
        }
    }
}

TEST_F(RasterTest, ModulateMultipliesAndAlphaBlendsOver) {
    rs->canvas_item_add_rect(target.rid, Rect2(0, 0, 2, 1), Color(0, 0, 1, 1));
    rs->canvas_item_add_rect(target.rid, Rect2(1, 0, 2, 1), Color(1, 0, 0, 0.5f));
    const kit::Image img = image();
    EXPECT_EQ(img.at(0, 0), 0x0000FFFFu);
    // Half-transparent red over opaque blue: each channel becomes 255 * 0.5 = 127.5, rounded up to
    // 0x80, while alpha stays full.
    EXPECT_EQ(img.at(1, 0), 0x800080FFu);
    // Over a transparent background the colour keeps its own alpha.
    EXPECT_EQ(img.at(2, 0), 0xFF000080u);
}

TEST_F(RasterTest, LinesPolygonsTrianglesAndCircles) {
    struct Case {
        std::string name;
        std::function<void(RenderingServer *, const RID &)> draw;
        Pixels want;
    };
    // The notch right of x = 2 and below y = 2 has to stay empty. Filling the convex hull instead
    // would cover pixel (2, 2), for example.
    Pixels l_shape = block(0, 0, 6, 2);
    l_shape.merge(block(0, 2, 2, 4));
    Pixels disc;
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            const double dx = x + 0.5 - 10;
            const double dy = y + 0.5 - 12;
            // The strict comparison decides no pixel: squared distances from this centre to pixel
            // centres go from 8.5 straight to 12.5, so none falls on 9. The result is a 6 by 6
            // block without its four corners, 32 pixels.
            if (dx * dx + dy * dy < 9) disc.insert({x, y});
        }
    }
    // The corner pixel (5, 1) has its centre exactly on the joint at (5.5, 1.5) and must be
    // covered. The vertical part then adds rows 2 to 4.
    Pixels polyline = block(1, 1, 5, 1);
    polyline.merge(block(5, 2, 1, 3));
    const std::vector<Case> cases = {
        {"line of width 2",
         [](RenderingServer *rs, const RID &ci) {
             rs->canvas_item_add_line(ci, Vector2(0, 5), Vector2(4, 5), RED, 2.0);
         },
         block(0, 4, 4, 2)},
        {"polyline",
         [](RenderingServer *rs, const RID &ci) {
             rs->canvas_item_add_polyline(ci, {Vector2(1, 1.5f), Vector2(5.5f, 1.5f), Vector2(5.5f, 5)},
                                          {RED}, 1.0);
         },
         polyline},
        {"concave polygon",
         [](RenderingServer *rs, const RID &ci) {
             rs->canvas_item_add_polygon(
                 ci,
                 {Vector2(0, 0), Vector2(6, 0), Vector2(6, 2), Vector2(2, 2), Vector2(2, 6), Vector2(0, 6)},
                 {RED});
         },
         l_shape},
        {"triangle array",
         [](RenderingServer *rs, const RID &ci) {
             rs->canvas_item_add_triangle_array(
                 ci, {0, 1, 2, 0, 2, 3}, {Vector2(0, 0), Vector2(4, 0), Vector2(4, 3), Vector2(0, 3)}, {RED});
         },
         block(0, 0, 4, 3)},
        {"circle",
         [](RenderingServer *rs, const RID &ci) { rs->canvas_item_add_circle(ci, Vector2(10, 12), 3, RED); },
         disc},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kit::clear_canvas_log(target.rid);
        c.draw(rs, target.rid);
        EXPECT_EQ(covered(image()), c.want);
    }
    // Checked once after the loop, as clearing the canvas log is done per case but the errors are
    // gathered over all of them.
    EXPECT_TRUE(kit::engine_errors().empty());
}

TEST_F(RasterTest, SharedEdgesAreCoveredOnce) {
    // Two translucent triangles of one quad: a pixel covered twice would be more opaque.
    rs->canvas_item_add_triangle_array(target.rid, {0, 1, 2, 0, 2, 3},
                                       {Vector2(0, 0), Vector2(7, 0), Vector2(7, 7), Vector2(0, 7)},
                                       {Color(1, 0, 0, 0.5f)});
    const kit::Image img = image();
    EXPECT_EQ(covered(img), block(0, 0, 7, 7));
    // The shared diagonal runs through the centres of the seven pixels (i, i), so the edge rule
    // must give each of them to just one triangle. Blending twice would raise alpha from 0.5 to
    // about 0.75.
    for (const auto &[x, y] : covered(img)) EXPECT_EQ(img.at(x, y), 0xFF000080u) << x << ", " << y;
}

TEST_F(RasterTest, TexturedPolygonsSampleNormalisedUvs) {
    const TestTexture tex(4, 4);
    // Across four pixels u runs from 0 to 1, so the centre of pixel x has u = (x + 0.5) / 4, the
    // middle of texel x. The empty colour array leaves the texture untinted.
    rs->canvas_item_add_polygon(target.rid, {Vector2(0, 0), Vector2(4, 0), Vector2(4, 4), Vector2(0, 4)}, {},
                                {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}, tex.rid);
    const kit::Image img = image();
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) EXPECT_EQ(img.at(x, y), pattern_texel(x, y));
    }
}

// Uvs beyond 0..1 repeat the texture when the material asks for it (the game's pane dither), and sample
// nothing otherwise.
TEST_F(RasterTest, TexturedPolygonsRepeatWhenAsked) {
    const TestTexture tex(4, 4);
    // Here u runs from -1 to 1 and v from 0 to 2 over eight pixels, still one texel per pixel.
    // Pixel 1 has u = -1 + 1.5 / 4 = -0.625, which wraps to 0.375, texel 1.
    rs->canvas_item_add_polygon(target.rid, {Vector2(0, 0), Vector2(8, 0), Vector2(8, 8), Vector2(0, 8)}, {},
                                {Vector2(-1, 0), Vector2(1, 0), Vector2(1, 2), Vector2(-1, 2)}, tex.rid);
    kit::QuadMaterial repeat;
    repeat.repeat_textures = true;
    // The same recorded commands are rasterised twice, so only the material can account for the
    // difference between the two images.
    const kit::Image repeated = kit::rasterize(target.rid, SIZE, SIZE, repeat);
    const kit::Image plain = image();
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            EXPECT_EQ(repeated.at(x, y), pattern_texel(x % 4, y % 4)) << x << ", " << y;
            // Only the top right quarter has both uvs within 0..1; the other three must stay fully
            // transparent.
            EXPECT_EQ(plain.at(x, y), x >= 4 && y < 4 ? pattern_texel(x - 4, y) : 0u) << x << ", " << y;
        }
    }
}

// The empty RID (what an AtlasTexture without an atlas answers) samples as the engine's white default
// texture, so a region or rect drawn with it shows its modulate colour over its whole extent.
TEST_F(RasterTest, RegionsWithoutATextureShowTheirModulate) {
    const Ref<AtlasTexture> no_atlas(memnew(AtlasTexture));
    const RID none = no_atlas->get_rid();
    rs->canvas_item_add_texture_rect_region(target.rid, Rect2(1, 1, 3, 2), none, Rect2(0, 0, 8, 8), RED);
    rs->canvas_item_add_texture_rect(target.rid, Rect2(8, 1, 2, 2), none, true, RED);
    rs->canvas_item_add_polygon(target.rid, {Vector2(20, 0), Vector2(22, 0), Vector2(22, 2), Vector2(20, 2)},
                                {RED}, {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)}, none);
    // The three commands draw at separate places, so one that goes missing cannot be hidden by
    // another.
    Pixels want = block(1, 1, 3, 2);
    want.merge(block(8, 1, 2, 2));
    want.merge(block(20, 0, 2, 2));
    const kit::Image img = image();
    EXPECT_EQ(covered(img), want);
    for (const auto &[x, y] : want) EXPECT_EQ(img.at(x, y), 0xFF0000FFu) << x << ", " << y;
    EXPECT_TRUE(kit::engine_errors().empty());
}

// What the engine refuses it does not draw.
TEST_F(RasterTest, RefusedCommandsDrawNothing) {
    // Three points do not make whole pairs, and the command is refused outright: even the complete
    // first segment is not drawn.
    rs->canvas_item_add_multiline(target.rid, {Vector2(0, 0.5f), Vector2(4, 0.5f), Vector2(8, 0.5f)}, {RED});
    // One uv for three points: the counts have to match.
    rs->canvas_item_add_polygon(target.rid, {Vector2(0, 0), Vector2(4, 0), Vector2(0, 4)}, {RED},
                                {Vector2()});
    // Index 3 is out of range, as three points allow only 0 to 2.
    rs->canvas_item_add_triangle_array(target.rid, {0, 1, 3}, {Vector2(0, 0), Vector2(4, 0), Vector2(0, 4)},
                                       {RED});
    EXPECT_EQ(kit::engine_errors().size(), 3u);
    EXPECT_TRUE(covered(image()).empty());
}

// Builds a multimesh with a single instance of 16 floats: two rows of four for the 2D transform,
// with the origin at the end of each row, then four for the colour and four for the custom data.
// Allocation must come before the buffer is set, since it fixes the size expected. The caller owns
// the RID and has to free it.
RID multimesh_of(RenderingServer *p_rs, const std::vector<float> &p_instance) {
    const RID mm = p_rs->multimesh_create();
    p_rs->multimesh_allocate_data(mm, 1, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    PackedFloat32Array buffer;
    for (float f : p_instance) buffer.push_back(f);
    p_rs->multimesh_set_buffer(mm, buffer);
    return mm;
}

TEST_F(RasterTest, FlatInstancesAreDitheredByTheirLevelAndPhases) {
    // Level 8 with row phase 1 and column phase 2 over 4 x 4 pixels at (12, 16).
    const RID mm = multimesh_of(rs, {4, 0, 0, 12, 0, 4, 0, 16, 1, 0, 0, 1, 8.25f, 2, 0, 4});
    rs->canvas_item_add_multimesh(target.rid, mm);
    // Thresholds 0 to 15, each present once, stored row by row. A pixel is drawn where its
    // threshold is below the level, so level 8 fills half of the 16 cells.
    static const int BAYER[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
    Pixels want;
    for (int j = 0; j < 4; j++) {
        for (int i = 0; i < 4; i++) {
            // The phases shift the lookup and the mask wraps it at 4. The first pixel reads row 1,
            // column 2, which is 14, and stays empty; its right neighbour reads column 3, which is
            // 6, and is drawn.
            if (BAYER[((1 + j) & 3) * 4 + ((2 + i) & 3)] < 8) want.insert({12 + i, 16 + j});
        }
    }
    EXPECT_EQ(want.size(), 8u);
    EXPECT_EQ(covered(image()), want);
    // Freed only after the image is taken, because the recorded command refers to the multimesh by
    // its RID.
    rs->free_rid(mm);
}

TEST_F(RasterTest, TexturedInstancesSampleTheirShiftedSourceRegion) {
    const TestTexture tex(16, 16);
    // The last four values are the source region, position (5, 7) and size 3 by 2, with 2048 taken
    // off each position. The rasteriser has to undo that shift for pixel (2, 4) to show texel (5,
    // 7). Quad and region have equal size, so texels map one to one.
    const RID mm = multimesh_of(rs, {3, 0, 0, 2, 0, 2, 0, 4, 1, 1, 1, 1, 5 - 2048.0f, 7 - 2048.0f, 3, 2});
    rs->canvas_item_add_multimesh(target.rid, mm, tex.rid);
    const kit::Image img = image();
    EXPECT_EQ(covered(img), block(2, 4, 3, 2));
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 3; x++) EXPECT_EQ(img.at(2 + x, 4 + y), pattern_texel(5 + x, 7 + y));
    }
    rs->free_rid(mm);
}

TEST_F(RasterTest, PngRoundTrip) {
    kit::Image img(3, 2);
    // The 24 bytes run from 0 to 253, so none overflows and all differ; swapped channels, pixels
    // or rows would show in the comparison.
    for (size_t i = 0; i < img.rgba.size(); i++) img.rgba[i] = uint8_t(i * 11);
    const std::string path = ::testing::TempDir() + "raster_round_trip.png";
    ASSERT_TRUE(kit::write_png(img, path));

    png_image png{};
    // libpng's simplified API needs the structure zeroed and the version set before reading
    // begins.
    png.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&png, path.c_str()), 0);
    // Must be set between the two read calls: the first fills in the file's own format, and both
    // the buffer size below and the decoded layout follow from this field.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows, which matches the layout of img.rgba.
    ASSERT_NE(png_image_finish_read(&png, nullptr, back.data(), 0, nullptr), 0);
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_EQ(back, img.rgba);
    std::remove(path.c_str());

    // Failures are reported through the return value, both for a directory that does not exist and
    // for an image without pixels.
    EXPECT_FALSE(kit::write_png(img, ::testing::TempDir() + "no/such/dir/x.png"));
    EXPECT_FALSE(kit::write_png(kit::Image(), ::testing::TempDir() + "empty.png"));
}

} // namespace
