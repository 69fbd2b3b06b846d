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

bool SceneContext::save() {
    return save(kit::rasterize(ci, width, height));
}

bool SceneContext::save(const kit::QuadMaterial &p_material) {
    return save(kit::rasterize(ci, width, height, p_material));
}

void SceneContext::draw_cell_grid(int p_cell_w, int p_cell_h, int p_x, int p_y, int p_w, int p_h) {
    godot::RenderingServer *rs = godot::RenderingServer::get_singleton();
    const godot::Color ground(0.07f, 0.08f, 0.11f), line(0.2f, 0.22f, 0.3f);
    const int w = p_w < 0 ? width : p_w, h = p_h < 0 ? height : p_h;
    rs->canvas_item_add_rect(ci, godot::Rect2(float(p_x), float(p_y), float(w), float(h)), ground);
    for (int x = p_cell_w; x < w; x += p_cell_w)
        rs->canvas_item_add_rect(ci, godot::Rect2(float(p_x + x), float(p_y), 1, float(h)), line);
    for (int y = p_cell_h; y < h; y += p_cell_h)
        rs->canvas_item_add_rect(ci, godot::Rect2(float(p_x), float(p_y + y), float(w), 1), line);
}

bool SceneContext::save_zoomed(int p_zoom) {
    const kit::Image picture = kit::rasterize(ci, width, height);
    kit::Image out(picture.width * p_zoom, picture.height * p_zoom);
    for (int y = 0; y < out.height; y++) {
        for (int x = 0; x < out.width; x++) {
            const size_t from = (size_t(y / p_zoom) * size_t(picture.width) + size_t(x / p_zoom)) * 4;
            std::copy_n(&picture.rgba[from], 4, &out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4]);
        }
    }
    return save(out);
}

bool SceneContext::save(const kit::Image &p_picture) {
    const int64_t drawn = pixels_off_background(p_picture);
    if (!kit::write_png(captioned(p_picture, captions), out_dir + "/" + name + ".png")) return false;
    drawn_pixels = drawn;
    return true;
}

} // namespace preview
