/*
 * Copies the scripts' nested Arrays into typed looks and works out which sets of them can be drawn
 * from. Loading clears a look's regions before parsing it, so empty regions are the one sign of a
 * bad look that the flags are derived from. The validation pass later checks the flags against
 * those same regions.
 */
#include "combat/pickup_looks.hpp"

#include "core/saturate.hpp"

#include <godot_cpp/variant/variant.hpp>

#include <algorithm>

namespace oskel {

using namespace godot;

namespace {

// Entries of one look's Array, in order.
enum LookEntry { FRAMES, FPS, REGIONS, EXTENT, TEX0, TEX1, TEX2, LOOK_ENTRIES };

// Reads one look; false, with its regions emptied and the rest untouched, for an element that is no look.
bool read_look(const Variant &p_element, PickupLook &r_look) {
    r_look.regions.clear();
    if (p_element.get_type() != Variant::ARRAY) return false;
    const Array entries = p_element;
    // The size test must come first, since it guards the indexing after it.
    if (entries.size() < LOOK_ENTRIES || entries[REGIONS].get_type() != Variant::ARRAY) return false;
    // A count of 0 or -5 becomes 1, which keeps the minimum that validate() checks.
    r_look.frames = std::max<int32_t>(1, clamp_to_i32(int64_t(entries[FRAMES])));
    r_look.fps = entries[FPS];
    const Array regions = entries[REGIONS];
    r_look.regions.reserve(size_t(regions.size()));
    for (int64_t i = 0; i < regions.size(); ++i) {
        const Rect2 region = regions[i];
        r_look.regions.push_back(region);
    }
    r_look.extent = entries[EXTENT];
    r_look.tex0 = entries[TEX0];
    r_look.tex1 = entries[TEX1];
    r_look.tex2 = entries[TEX2];
    return true;
}

} // namespace

void PickupLooks::load(const Array &p_looks, double p_twinkle_dur, int32_t p_version) {
    const int64_t n = p_looks.size();
    // Any other count, say 12, skips the loop: the old looks stay, but both flags are false.
    looks_ok = n == BASIC_COUNT || n == COUNT;
    sixteen_looks = n == COUNT;
    twinkle_dur = p_twinkle_dur;
    version = p_version;
    for (int64_t i = 0; i < COUNT && i < n && looks_ok; ++i) {
        PickupLook &look = looks[size_t(i)];
        read_look(p_looks[i], look);
        if (!look.regions.empty()) continue;
        // With look 3 empty the loop ends before look 4; with look 10 empty only sixteen_looks
        // falls and looks 11 to 15 still load.
        if (i < BASIC_COUNT) looks_ok = false;
        sixteen_looks = false;
    }
    sixteen_looks = sixteen_looks && looks_ok;
}

bool PickupLooks::validate() const {
    if (sixteen_looks && !looks_ok) return false;
    for (int32_t i = 0; i < COUNT; ++i) {
        const PickupLook &look = looks[size_t(i)];
        if (look.frames < 1) return false;
        const bool needed = i < BASIC_COUNT ? looks_ok : sixteen_looks;
        // Empty regions are accepted where the flag covering that look is false.
        if (needed && look.regions.empty()) return false;
    }
    return true;
}

} // namespace oskel
