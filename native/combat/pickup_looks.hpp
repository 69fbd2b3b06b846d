#pragma once

// PickupLooks: the looks pickups are drawn from, handed over by the scripts in one call. There are 16
// looks: one per kind class and one per class in flight (classes 0-3 use looks c and c + 4, classes 4-7
// looks c + 4 and c + 8). The first eight make a usable set (`looks_ok`); all sixteen let every class be
// prepared natively (`sixteen_looks`).
//
// A call that stops part-way (a look among the first eight without regions) leaves the looks after it as
// they were, but the flags then say that the set is not usable, so no stale look is ever drawn from.

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace oskel {

struct PickupLook {
    int32_t frames = 1;                // animation frames, at least 1
    double fps = 0;                    // frames per unit of phase; 0 holds frame 0
    std::vector<godot::Rect2> regions; // one per frame, used modulo their count
    godot::Vector2 extent;             // y: a soul's twinkle height above its ground point
    godot::RID tex0, tex1, tex2;
};

struct PickupLooks {
    static constexpr int32_t COUNT = 16;
    // Looks 0 .. BASIC_COUNT - 1 must all hold regions for the set to be usable.
    static constexpr int32_t BASIC_COUNT = 8;

    std::array<PickupLook, COUNT> looks;
    bool looks_ok = false;
    bool sixteen_looks = false;
    double twinkle_dur = 0; // length of the twinkle window at the start of each period
    int32_t version = -1;

    // Loads the scripts' looks, each an Array [frames, fps, regions, extent, tex0, tex1, tex2]. An element
    // that is not such an Array (too short, or without a regions Array) counts as a look without regions.
    void load(const godot::Array &p_looks, double p_twinkle_dur, int32_t p_version);
    // The version while the set is usable, else -1.
    int32_t usable_version() const { return looks_ok ? version : -1; }
    // The flags agree with the looks' regions and every look has a frame. For tests and the call fuzzer.
    bool validate() const;
};

} // namespace oskel
