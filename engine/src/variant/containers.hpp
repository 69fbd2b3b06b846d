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

// The engine's bound on nested containers in hashing, comparison and text.
constexpr int MAX_RECURSION = 100;

// p_value as a value of p_type by the Variant conversions (a default value for nil).
Variant convert_to(const Variant &p_value, Variant::Type p_type);
// The engine's string-like comparison, behind Dictionary key identity and Array's find, rfind, count and
// has: a String and a StringName compare by text, other values by hash_compare (type and value, NaN
// equal to NaN).
bool string_like_equal(const Variant &p_a, const Variant &p_b);
uint32_t key_hash(const Variant &p_key);

} // namespace standin

} // namespace godot
