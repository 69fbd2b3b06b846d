#pragma once

// Removing elements from a script's Array in place, keeping the order of the rest. The removed elements
// may hold the last reference to objects whose destruction re-enters the stores, so they are held until the
// Array has been rewritten and resized, and released only then. The holder's storage is the caller's, kept
// from call to call, so compacting allocates nothing once it has grown.

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <utility>
#include <vector>

namespace oskel {

// Removes every element for which p_remove(element) is true. p_remove must not reach a script.
template <typename Remove>
void compact_array(const godot::Array &p_list, std::vector<godot::Variant> &r_hold, Remove &&p_remove) {
    std::vector<godot::Variant> removed = std::move(r_hold);
    r_hold.clear();
    removed.clear();
    godot::Array list = p_list;
    const int64_t n = list.size();
    int64_t kept = 0;
    for (int64_t j = 0; j < n; ++j) {
        const godot::Variant &element = list[j];
        if (p_remove(element)) {
            removed.push_back(element);
            continue;
        }
        if (kept != j) list[kept] = element;
        ++kept;
    }
    if (kept < n) list.resize(kept);
    removed.clear();
    if (r_hold.capacity() < removed.capacity()) r_hold = std::move(removed);
}

} // namespace oskel
