#pragma once

// An interned name: every StringName with the same text points at one shared entry, so comparing two names
// compares two pointers. Entries live for the whole run.

#include <godot_cpp/variant/string.hpp>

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

    friend class String;

public:
    StringName() = default;
    StringName(const char *p_name, bool p_static = false);
    StringName(const wchar_t *p_name);
    StringName(const char16_t *p_name);
    StringName(const char32_t *p_name);
    StringName(const String &p_name) : _entry(intern(p_name)) {}

    bool is_empty() const { return _entry == nullptr; }
    // The empty name hashes as the empty text does.
    int64_t hash() const { return _entry ? int64_t(_entry->hash) : String().hash(); }
    int64_t length() const { return _entry ? _entry->name.length() : 0; }
    const void *_native_ptr() const { return _entry; }

    bool operator==(const StringName &p_name) const { return _entry == p_name._entry; }
    bool operator!=(const StringName &p_name) const { return _entry != p_name._entry; }
    bool operator==(const String &p_name) const;
    bool operator!=(const String &p_name) const { return !(*this == p_name); }
    _STANDIN_VARIANT_COMPARE
    // Orders by entry address: fast and stable within a run, not alphabetical.
    bool operator<(const StringName &p_name) const { return _entry < p_name._entry; }

    bool begins_with(const String &p_text) const { return String(*this).begins_with(p_text); }
};

} // namespace godot
