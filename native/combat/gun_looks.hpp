#pragma once

// GunLooks: the looks that gun shots are drawn from, one per sprite name, registered by the scripts. A look
// holds the animation frames as regions of a body sheet, a glow sheet of the same layout, a frame rate, a
// halo colour and the art version it was registered for.
//
// Looks are never removed and re-registering a name replaces its look in place, so an index handed out
// stays valid, and means the same look, for the life of the table. The index is cached in the shot records
// (`look_index`, with the version it was resolved for in `look_seen`); the records are process-wide while a
// table belongs to one SimShots, so a cached index may come from another table and is checked against this
// table's size before use.

#include "core/string_hash.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace oskel {

struct GunLook {
    std::vector<godot::Rect2> regions; // frames on the sheets, in frame order
    double fps = 0;                    // 0 shows the first frame only
    godot::RID sheet;                  // the shot's body
    godot::RID glow;                   // drawn in the glow passes
    godot::Color halo = godot::Color(0, 0, 0, 1);
    int32_t version = -1; // art version the look was registered for
};

class GunLooks {
public:
    // Registers p_sprite's look, or replaces its content in place. Elements of p_regions convert to Rect2
    // as the engine converts them (anything else gives the empty rectangle).
    void set(const godot::String &p_sprite, const godot::Array &p_regions, double p_fps,
             const godot::RID &p_sheet, const godot::RID &p_glow, const godot::Color &p_halo,
             int32_t p_version);
    // The index of p_sprite's look, -1 when none is registered.
    int32_t find(const godot::String &p_sprite) const;
    // The look at p_index, null for an index outside this table.
    const GunLook *at(int32_t p_index) const {
        return p_index >= 0 && size_t(p_index) < looks.size() ? &looks[size_t(p_index)] : nullptr;
    }
    int32_t size() const { return int32_t(looks.size()); }
    // The map names every look once and no more. For tests and the call fuzzer.
    bool validate() const;

private:
    std::vector<GunLook> looks;
    std::unordered_map<godot::String, int32_t, StringHash> by_name;
};

} // namespace oskel
