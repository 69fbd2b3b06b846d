/*
 * Keeps the looks in a vector that only grows and a hash map from sprite name to vector index;
 * set() adds to both together, and find() and validate() only read them.
 */
#include "combat/gun_looks.hpp"

#include <godot_cpp/variant/variant.hpp>

namespace oskel {

using namespace godot;

void GunLooks::set(const String &p_sprite, const Array &p_regions, double p_fps, const RID &p_sheet,
                   const RID &p_glow, const Color &p_halo, int32_t p_version) {
    auto found = by_name.find(p_sprite);
    if (found == by_name.end()) {
        // The index is the size before the append, so the first name gets 0 and the second 1. With
        // the append first, each index would point one past its look.
        found = by_name.emplace(p_sprite, int32_t(looks.size())).first;
        looks.emplace_back();
    }
    GunLook &look = looks[size_t(found->second)];
    const int64_t n = p_regions.size();
    look.regions.clear();
    look.regions.reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        const Rect2 region = p_regions[i];
        look.regions.push_back(region);
    }
    look.fps = p_fps;
    look.sheet = p_sheet;
    look.glow = p_glow;
    look.halo = p_halo;
    look.version = p_version;
}

int32_t GunLooks::find(const String &p_sprite) const {
    const auto found = by_name.find(p_sprite);
    return found == by_name.end() ? -1 : found->second;
}

bool GunLooks::validate() const {
    if (by_name.size() != looks.size()) return false;
    std::vector<uint8_t> named(looks.size(), 0);
    for (const auto &entry : by_name) {
        const int32_t index = entry.second;
        // The post-increment marks the index and fails on a second name for it.
        if (index < 0 || size_t(index) >= looks.size() || named[size_t(index)]++) return false;
    }
    return true;
}

} // namespace oskel
