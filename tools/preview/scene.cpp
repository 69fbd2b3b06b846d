#include "scene.hpp"

#include "kit/raster.hpp"

#include <algorithm>

namespace preview {

namespace {

std::vector<Scene> &registry() {
    static std::vector<Scene> list;
    return list;
}

} // namespace

SceneRegistrar::SceneRegistrar(const char *p_name, SceneFunction p_function) {
    registry().push_back(Scene{p_name, p_function});
}

std::vector<Scene> scenes() {
    std::vector<Scene> list = registry();
    std::sort(list.begin(), list.end(), [](const Scene &a, const Scene &b) { return a.name < b.name; });
    return list;
}

bool SceneContext::save(godot::RID p_ci, int p_width, int p_height) const {
    return kit::write_png(kit::rasterize(p_ci, p_width, p_height), out_dir + "/" + name + ".png");
}

} // namespace preview
