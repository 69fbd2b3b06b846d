#pragma once

// Shared storage of Array and Dictionary, and the typed-element conversion they use.

#include <godot_cpp/variant/variant.hpp>

#include <unordered_map>
#include <utility>
#include <vector>

namespace godot {

struct _ArrayData {
    std::vector<Variant> items;
    bool typed = false;
    Variant::Type type = Variant::NIL;
    StringName class_name;
    bool read_only = false;
};

struct _DictionaryData {
    std::vector<std::pair<Variant, Variant>> entries; // insertion order
    std::unordered_multimap<uint32_t, size_t> index;  // key hash -> entry position
    bool read_only = false;
};

namespace standin {

// p_value as a value of p_type by the Variant conversions (a default value for nil).
Variant convert_to(const Variant &p_value, Variant::Type p_type);
// Dictionary key identity: String and StringName keys compare by text, other keys by type and value.
bool same_key(const Variant &p_a, const Variant &p_b);
uint32_t key_hash(const Variant &p_key);

} // namespace standin

} // namespace godot
