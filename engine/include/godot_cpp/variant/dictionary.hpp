#pragma once

// A map of Variants with reference semantics (copies share one map; duplicate() copies) that keeps keys in
// insertion order. A String key and a StringName key with the same text are the same key, which keeps the
// type it was first inserted with; keys of other different types are different keys (1 and 1.0 are two
// keys).

#include <godot_cpp/core/defs.hpp>

#include <cstdint>
#include <memory>

namespace godot {

// Declared only: the Array header includes the Variant header, which needs this class complete, so a
// file that includes this header first would otherwise see Variant before Dictionary. Both arrive with
// the Variant header at the end.
class Array;
class Variant;
struct _DictionaryData;

class Dictionary {
    std::shared_ptr<_DictionaryData> _p;

    // The engine's recursive form behind hash(), which the bindings do not offer.
    uint32_t recursive_hash(int p_depth) const;

    friend class Variant;

public:
    Dictionary();
    Dictionary(const Dictionary &p_from) = default;
    Dictionary(Dictionary &&p_from);
    Dictionary &operator=(const Dictionary &p_from) = default;
    Dictionary &operator=(Dictionary &&p_from);
    ~Dictionary();

    int64_t size() const;
    bool is_empty() const;
    void clear();
    bool has(const Variant &p_key) const;
    bool has_all(const Array &p_keys) const;
    bool erase(const Variant &p_key);
    Variant get(const Variant &p_key, const Variant &p_default) const;
    Variant get_or_add(const Variant &p_key, const Variant &p_default);
    bool set(const Variant &p_key, const Variant &p_value);
    // The key of the first value of the same type and value.
    Variant find_key(const Variant &p_value) const;
    // Inserts nil under a new key, as the engine's indexing does; the key keeps its type, as with set().
    Variant &operator[](const Variant &p_key);
    // Reads without inserting; a missing key reads as nil.
    const Variant &operator[](const Variant &p_key) const;
    Array keys() const;
    Array values() const;
    void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
    Dictionary duplicate(bool p_deep = false) const;
    int64_t hash() const;
    void make_read_only();
    bool is_read_only() const;

    bool operator==(const Dictionary &p_dictionary) const;
    bool operator!=(const Dictionary &p_dictionary) const { return !(*this == p_dictionary); }
    _STANDIN_VARIANT_COMPARE
    bool recursive_equal(const Dictionary &p_dictionary, int64_t p_recursion_count) const;

    const void *_standin_id() const { return _p.get(); }
    // Key and value at insertion position p_index (0 <= p_index < size()).
    const Variant &_standin_key_at(int64_t p_index) const;
    const Variant &_standin_value_at(int64_t p_index) const;
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
