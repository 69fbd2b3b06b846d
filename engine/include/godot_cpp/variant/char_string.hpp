#pragma once

#include <cstdint>
#include <string>

namespace godot {

// A NUL-terminated byte string, as String::utf8() and ascii() hand it out.
class CharString {
    std::string _data;

    friend class String;
    explicit CharString(std::string p_data) : _data(std::move(p_data)) {}

public:
    CharString() = default;

    const char *get_data() const { return _data.c_str(); }
    const char *ptr() const { return _data.c_str(); }
    int64_t length() const { return int64_t(_data.size()); }
    // Including the terminating NUL, as the engine counts it.
    int64_t size() const { return int64_t(_data.size()) + 1; }
};

using Char16String = CharString;
using Char32String = CharString;

} // namespace godot
