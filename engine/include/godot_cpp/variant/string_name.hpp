#pragma once

// An interned name: every StringName with the same text points at one shared entry, so comparing two names
// compares two pointers. Entries live for the whole run.

#include <godot_cpp/variant/string.hpp>

#include <type_traits>

namespace godot {

class StringName {
public:
    struct _Entry {
        String name;
        uint32_t hash;
    };

private:
    const _Entry *_entry = nullptr;

    static const _Entry *intern(const String &p_name);

public:
    StringName() = default;
    StringName(const char *p_name, bool p_static = false);
    StringName(const wchar_t *p_name);
    StringName(const char16_t *p_name);
    StringName(const char32_t *p_name);
    // Only an exact String converts: a Variant must go through its own StringName conversion.
    template <typename S, std::enable_if_t<std::is_same_v<S, String>, int> = 0>
    StringName(const S &p_name) : _entry(intern(p_name)) {}

    bool is_empty() const { return _entry == nullptr; }
    uint32_t hash() const { return _entry ? _entry->hash : 0; }
    int64_t length() const { return _entry ? _entry->name.length() : 0; }
    const void *_native_ptr() const { return _entry; }

    operator String() const { return _entry ? _entry->name : String(); }
    explicit operator bool() const { return _entry != nullptr; }

    bool operator==(const StringName &p_name) const { return _entry == p_name._entry; }
    bool operator!=(const StringName &p_name) const { return _entry != p_name._entry; }
    bool operator==(const String &p_name) const;
    bool operator!=(const String &p_name) const { return !(*this == p_name); }
    bool operator==(const char *p_name) const;
    bool operator!=(const char *p_name) const { return !(*this == p_name); }
    // Orders by entry address: fast and stable within a run, not alphabetical.
    bool operator<(const StringName &p_name) const { return _entry < p_name._entry; }

    bool begins_with(const String &p_text) const { return String(*this).begins_with(p_text); }
    CharString utf8() const { return String(*this).utf8(); }
};

} // namespace godot
