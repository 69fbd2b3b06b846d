/*
 * Keeps the list of scenes that registrars fill during static initialisation, and gives each scene
 * its helpers for laying out a sheet and saving it. The layout helpers record background
 * rectangles on the scene's canvas item, and all but cell_block also set the picture size. A scene
 * therefore calls them first and draws its content over them, since later commands paint over
 * earlier ones. Every save ends in the overload that takes an image, which counts the drawn
 * pixels, adds the captions and writes the PNG.
 */
#include "scene.hpp"

#include "kit/raster.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <algorithm>
#include <unordered_map>

namespace preview {

namespace {

// The list is a function-local static, so it is constructed on first use. Registrars in other
// source files can push into it whatever order their static initialisers run in.
std::vector<Scene> &registry() {
    static std::vector<Scene> list;
    return list;
}

// Pixels that differ from the picture's most common value: what was drawn over its background.
int64_t pixels_off_background(const kit::Image &p_picture) {
    // Only the size of the largest group matters, so a tie between two values does not change the
    // result. A 10 x 10 picture with 70 ground pixels, 20 of one colour and 10 of another gives
    // 100 - 70 = 30.
    std::unordered_map<uint32_t, int64_t> counts;
    for (int y = 0; y < p_picture.height; y++) {
        for (int x = 0; x < p_picture.width; x++) counts[p_picture.at(x, y)]++;
    }
    int64_t background = 0;
    for (const auto &entry : counts) background = std::max(background, entry.second);
    return int64_t(p_picture.width) * p_picture.height - background;
}

} // namespace

SceneRegistrar::SceneRegistrar(const char *p_name, SceneFunction p_function, bool p_native) {
    registry().push_back(Scene{p_name, p_function, p_native});
}

std::vector<Scene> scenes() {
    // Sorts a copy, because registration order across source files is not fixed by the language
    // and would make the listing vary.
    std::vector<Scene> list = registry();
    std::sort(list.begin(), list.end(), [](const Scene &a, const Scene &b) { return a.name < b.name; });
    return list;
}

std::vector<int> draw_sheet(SceneContext &ctx, int p_cell_w, int p_columns,
                            const std::vector<int> &p_row_heights) {
    // A running sum that starts at 0: heights {40, 60} give tops {0, 40, 100}. The last entry is
    // the bottom edge and becomes the picture height.
    std::vector<int> tops{0};
    for (int h : p_row_heights) tops.push_back(tops.back() + h);
    ctx.width = p_cell_w * p_columns;
    ctx.height = tops.back();
    godot::RenderingServer *rs = godot::RenderingServer::get_singleton();
    const float w = float(ctx.width), h = float(ctx.height);
    rs->canvas_item_add_rect(ctx.ci, godot::Rect2(0, 0, w, h), godot::Color(0.08f, 0.09f, 0.12f));
    const godot::Color line(0.2f, 0.22f, 0.3f);
    // Skips the first and last entries, which are the picture's own edges. Each line takes the
    // first pixel row of the lower row, so it lies inside that cell.
    for (size_t r = 1; r + 1 < tops.size(); r++) {
        rs->canvas_item_add_rect(ctx.ci, godot::Rect2(0, float(tops[r]), w, 1), line);
    }
    for (int c = 1; c < p_columns; c++) {
        rs->canvas_item_add_rect(ctx.ci, godot::Rect2(float(c * p_cell_w), 0, 1, h), line);
    }
    return tops;
}

bool SceneContext::save() {
    return save(kit::rasterize(ci, width, height));
}

bool SceneContext::save(const kit::QuadMaterial &p_material) {
    return save(kit::rasterize(ci, width, height, p_material));
}

// The picture is rasterised at its normal size and enlarged afterwards, so width and height stay
// in unzoomed pixels. drawn_pixels is counted on the enlarged picture, where each source pixel
// counts p_zoom x p_zoom times.
bool SceneContext::save_zoomed(int p_zoom) {
    const kit::Image picture = kit::rasterize(ci, width, height);
    kit::Image out(picture.width * p_zoom, picture.height * p_zoom);
    for (int y = 0; y < out.height; y++) {
        for (int x = 0; x < out.width; x++) {
            // Integer division picks the source pixel: at zoom 3, output columns 6 to 8 all read
            // source column 2. The factor 4 is the bytes per RGBA pixel.
            const size_t from = (size_t(y / p_zoom) * size_t(picture.width) + size_t(x / p_zoom)) * 4;
            std::copy_n(&picture.rgba[from], 4, &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4]);
        }
    }
    return save(out);
}

bool SceneContext::save(const kit::Image &p_picture) {
    // Counted before captioning so the caption area does not add to it, and stored only after the
    // file is written, so a failed save leaves drawn_pixels as it was.
    const int64_t drawn = pixels_off_background(p_picture);
    if (!kit::write_png(captioned(p_picture, captions), out_dir + "/" + name + ".png")) return false;
    drawn_pixels = drawn;
    return true;
}

void cell_block(SceneContext &ctx, int p_x, int p_y, int p_columns, int p_rows, int p_cell_w, int p_cell_h,
                const godot::Color &p_ground, const godot::Color &p_lines) {
    godot::RenderingServer *rs = godot::RenderingServer::get_singleton();
    const float x = float(p_x), y = float(p_y), w = float(p_cell_w * p_columns), h = float(p_cell_h * p_rows);
    rs->canvas_item_add_rect(ctx.ci, godot::Rect2(x, y, w, h), p_ground);
    // Starting at 1 leaves the block without an outer border; each line covers the first pixel
    // column of the cell to its right.
    for (int k = 1; k < p_columns; k++)
        rs->canvas_item_add_rect(ctx.ci, godot::Rect2(x + float(k * p_cell_w), y, 1, h), p_lines);
    for (int k = 1; k < p_rows; k++)
        rs->canvas_item_add_rect(ctx.ci, godot::Rect2(x, y + float(k * p_cell_h), w, 1), p_lines);
}

void cell_grid(SceneContext &ctx, int p_columns, int p_rows, int p_cell_w, int p_cell_h,
               const godot::Color &p_ground, const godot::Color &p_lines) {
    ctx.width = p_cell_w * p_columns;
    ctx.height = p_cell_h * p_rows;
    cell_block(ctx, 0, 0, p_columns, p_rows, p_cell_w, p_cell_h, p_ground, p_lines);
}

void draw_sheet_ground(SceneContext &ctx, float p_w, float p_h, float p_zoom, float p_cell, int p_columns) {
    using namespace godot;
    ctx.width = int(p_w * p_zoom);
    ctx.height = int(p_h * p_zoom);
    RenderingServer *rs = RenderingServer::get_singleton();
    // The transform stays in force for the commands recorded after it, so the scene also draws in
    // sheet pixels. The picture size above is already multiplied by the zoom, and the 1-pixel
    // column lines come out p_zoom pixels wide.
    rs->canvas_item_add_set_transform(ctx.ci, Transform2D(0, Size2(p_zoom, p_zoom), 0, Vector2()));
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, p_w, p_h), Color(0.33f, 0.38f, 0.3f, 1), false);
    for (int c = 1; c < p_columns; c++)
        rs->canvas_item_add_rect(ctx.ci, Rect2(p_cell * c, 0, 1, p_h), Color(0.28f, 0.32f, 0.25f, 1), false);
}

} // namespace preview
