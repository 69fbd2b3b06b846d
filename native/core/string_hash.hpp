#pragma once

// The hash of engine Strings for std::unordered_map keys: the engine's own String hash.

#include <godot_cpp/variant/string.hpp>

#include <cstddef>

namespace oskel {

struct StringHash {
    size_t operator()(const godot::String &p_s) const { return p_s.hash(); }
};

} // namespace oskel
