#pragma once

// Hashes engine Strings for standard unordered containers with the engine's own String hash, so a map
// keyed by script names needs no conversion of its keys.

#include <godot_cpp/variant/string.hpp>

#include <cstddef>

namespace oskel {

struct StringHash {
    size_t operator()(const godot::String &p_s) const { return p_s.hash(); }
};

} // namespace oskel
