#include "scene.hpp"

#include "kit/raster.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>

#include <algorithm>
#include <unordered_map>

namespace preview {

namespace {

std::vector<Scene> &registry() {
    static std::vector<Scene> list;
    return list;
}

// Pixels that differ from the picture's most common value: what was drawn over its background.
int64_t pixels_off_background(const kit::Image &p_picture) {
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
    std::vector<Scene> list = registry();
    std::sort(list.begin(), list.end(), [](const Scene &a, const Scene &b) { return a.name < b.name; });
    return list;
}

std::vector<int> draw_sheet(SceneContext &ctx, int p_cell_w, int p_columns,
                            const std::vector<int> &p_row_heights) {
    std::vector<int> tops{0};
    for (int h : p_row_heights) tops.push_back(tops.back() + h);
    ctx.width = p_cell_w * p_columns;
    ctx.height = tops.back();
    godot::RenderingServer *rs = godot::RenderingServer::get_singleton();
    const float w = float(ctx.width), h = float(ctx.height);
    rs->canvas_item_add_rect(ctx.ci, godot::Rect2(0, 0, w, h), godot::Color(0.08f, 0.09f, 0.12f));
    const godot::Color line(0.2f, 0.22f, 0.3f);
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

bool SceneContext::save(const kit::Image &p_picture) {
    const int64_t drawn = pixels_off_background(p_picture);
    if (!kit::write_png(captioned(p_picture, captions), out_dir + "/" + name + ".png")) return false;
    drawn_pixels = drawn;
    return true;
}

} // namespace preview
