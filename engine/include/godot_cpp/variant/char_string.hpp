#pragma once

#include <cstdint>
#include <string>

namespace godot {

// A NUL-terminated byte string, as String::utf8() and ascii() hand it out.
class CharString {
    std::string _data;
    // A default CharString has no buffer at all, so not even the terminating NUL counts in its size.
    bool _has_buffer = false;

    friend class String;
    explicit CharString(std::string p_data) : _data(std::move(p_data)), _has_buffer(true) {}

public:
    CharString() = default;

    const char *get_data() const { return _data.c_str(); }
    // Null without a buffer.
    const char *ptr() const { return _has_buffer ? _data.c_str() : nullptr; }
    // Counts as the bindings do, in int: length() without the terminating NUL, size() with it.
    int length() const { return int(_data.size()); }
    int size() const { return _has_buffer ? int(_data.size()) + 1 : 0; }
    bool is_empty() const { return _data.empty(); }
};

} // namespace godot
