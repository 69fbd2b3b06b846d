/*
 * Keeps key-value pairs in a vector in insertion order, beside a multimap from key hash to vector
 * position. Keyed reads and writes first look up a position with find_entry; new pairs go through
 * add_entry, and erase renumbers through reindex, so vector and index must change together. The
 * storage hangs on a shared pointer, so dictionaries holding the same one see each other's changes
 * and read-only state.
 */
#include "core/standin.hpp"
#include "variant/containers.hpp"
#include "variant/hashing.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/dictionary.hpp>

namespace godot {

namespace standin {

bool string_like_equal(const Variant &p_a, const Variant &p_b) {
    const Variant::Type a = p_a.get_type(), b = p_b.get_type();
    if ((a == Variant::STRING || a == Variant::STRING_NAME) &&
        (b == Variant::STRING || b == Variant::STRING_NAME)) {
        if (a == Variant::STRING_NAME && b == Variant::STRING_NAME) {
            return *p_a._standin_get<StringName>() == *p_b._standin_get<StringName>();
        }
        // Compared in place: a lookup by a String key copies nothing, as in the engine.
        if (a == Variant::STRING && b == Variant::STRING) {
            return *p_a._standin_get<String>() == *p_b._standin_get<String>();
        }
        // Only a mixed pair gets here, so both sides are brought to String before comparing.
        return String(p_a) == String(p_b);
    }
    return p_a.hash_compare(p_b);
}

// A StringName hashes as its text, so String and StringName keys of the same text meet.
uint32_t key_hash(const Variant &p_key) {
    return p_key.hash();
}

} // namespace standin

namespace {

// Target of the references operator[] returns when it has no entry to give. All dictionaries on a
// thread share it, so such a reference holds its value only until the next miss.
thread_local Variant missing;

// Different keys can share a hash, so each candidate in the range is compared as well. The result
// is -1 for an absent key, and a found position holds only until an erase or clear.
int64_t find_entry(const _DictionaryData &p_data, const Variant &p_key) {
    auto range = p_data.index.equal_range(standin::key_hash(p_key));
    for (auto it = range.first; it != range.second; ++it) {
        if (standin::string_like_equal(p_data.entries[it->second].first, p_key)) return int64_t(it->second);
    }
    return -1;
}

// Checks neither for an equal key nor for the read-only flag; callers must have settled both.
size_t add_entry(_DictionaryData &p_data, const Variant &p_key, const Variant &p_value) {
    p_data.entries.emplace_back(p_key, p_value);
    size_t at = p_data.entries.size() - 1;
    p_data.index.emplace(standin::key_hash(p_key), at);
    return at;
}

// Erasing from the vector shifts later entries down: with four entries, removing position 1 turns
// 2 and 3 into 1 and 2. Every key is hashed again, so the cost grows with the size.
void reindex(_DictionaryData &p_data) {
    p_data.index.clear();
    for (size_t i = 0; i < p_data.entries.size(); i++)
        p_data.index.emplace(standin::key_hash(p_data.entries[i].first), i);
}

} // namespace

Dictionary::Dictionary() : _p(std::make_shared<_DictionaryData>()) {}
// Copies the pointer instead of taking it, so the source keeps valid storage, now shared with this
// one.
Dictionary::Dictionary(Dictionary &&p_from) : _p(p_from._p) {}
Dictionary &Dictionary::operator=(Dictionary &&p_from) {
    _p = p_from._p;
    return *this;
}
Dictionary::~Dictionary() = default;

int64_t Dictionary::size() const {
    return int64_t(_p->entries.size());
}
bool Dictionary::is_empty() const {
    return _p->entries.empty();
}

void Dictionary::clear() {
    ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
    // The old pairs are destroyed on return, when entries and index are both already empty.
    std::vector<std::pair<Variant, Variant>> old;
    old.swap(_p->entries);
    _p->index.clear();
}

bool Dictionary::has(const Variant &p_key) const {
    return find_entry(*_p, p_key) >= 0;
}

// An empty list of keys gives true.
bool Dictionary::has_all(const Array &p_keys) const {
    for (int64_t i = 0; i < p_keys.size(); i++) {
        if (!has(p_keys[i])) return false;
    }
    return true;
}

bool Dictionary::erase(const Variant &p_key) {
    ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
    int64_t at = find_entry(*_p, p_key);
    if (at < 0) return false;
    // Holds the pair until return, so its key and value are released only after the index matches
    // the vector again.
    std::pair<Variant, Variant> removed = _p->entries[size_t(at)];
    _p->entries.erase(_p->entries.begin() + at);
    reindex(*_p);
    return true;
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
    int64_t at = find_entry(*_p, p_key);
    return at < 0 ? p_default : _p->entries[size_t(at)].second;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
    int64_t at = find_entry(*_p, p_key);
    if (at >= 0) return _p->entries[size_t(at)].second;
    // Tested after the lookup, so a present key can still be read from a read-only dictionary.
    ERR_FAIL_COND_V_MSG(_p->read_only, p_default, "Dictionary is in read-only state.");
    add_entry(*_p, p_key, p_default);
    return p_default;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
    ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
    int64_t at = find_entry(*_p, p_key);
    if (at >= 0) {
        // The entry keeps its position and its first key: setting by a String equal to a stored
        // StringName leaves the StringName.
        _p->entries[size_t(at)].second = p_value;
    } else {
        add_entry(*_p, p_key, p_value);
    }
    return true;
}

// A linear search in insertion order, so the earliest match wins. A nil result can also mean that
// the matching key is itself nil.
Variant Dictionary::find_key(const Variant &p_value) const {
    for (const auto &entry : _p->entries) {
        if (entry.second.hash_compare(p_value)) return entry.first;
    }
    return Variant();
}

Variant &Dictionary::operator[](const Variant &p_key) {
    int64_t at = find_entry(*_p, p_key);
    if (at >= 0) return _p->entries[size_t(at)].second;
    if (_p->read_only) {
        ERR_PRINT("Dictionary is in read-only state.");
        // Drops whatever was written through an earlier reference.
        missing = Variant();
        return missing;
    }
    // The reference points into the vector, so a later insertion or erase can invalidate it.
    return _p->entries[add_entry(*_p, p_key, Variant())].second;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
    int64_t at = find_entry(*_p, p_key);
    if (at >= 0) return _p->entries[size_t(at)].second;
    missing = Variant();
    ERR_PRINT("Bug: Dictionary::operator[] used when there was no value for the given key \"" +
              String(p_key) + "\". Please report.");
    return missing;
}

Array Dictionary::keys() const {
    Array out;
    out.resize(size());
    for (size_t i = 0; i < _p->entries.size(); i++) out[int64_t(i)] = _p->entries[i].first;
    return out;
}

Array Dictionary::values() const {
    Array out;
    out.resize(size());
    for (size_t i = 0; i < _p->entries.size(); i++) out[int64_t(i)] = _p->entries[i].second;
    return out;
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
    // A copy, because p_dictionary may share this storage and set writes to it during the loop.
    std::vector<std::pair<Variant, Variant>> entries = p_dictionary._p->entries;
    for (const auto &entry : entries) {
        if (p_overwrite || !has(entry.first)) set(entry.first, entry.second);
    }
}

// The copy has its own storage and starts writable even when the source is read-only. The source's
// keys are already distinct, so pairs are appended without a lookup.
Dictionary Dictionary::duplicate(bool p_deep) const {
    Dictionary out;
    for (const auto &entry : _p->entries) {
        add_entry(*out._p, p_deep ? entry.first.duplicate(true) : entry.first,
                  p_deep ? entry.second.duplicate(true) : entry.second);
    }
    return out;
}

int64_t Dictionary::hash() const {
    return recursive_hash(0);
}

uint32_t Dictionary::recursive_hash(int p_depth) const {
    // Each step feeds the next, so the same pairs inserted in another order generally hash
    // differently.
    uint32_t h = standin::hash_one_32(Variant::DICTIONARY);
    for (const auto &entry : _p->entries) {
        h = standin::hash_one_32(entry.first.recursive_hash(p_depth + 1), h);
        h = standin::hash_one_32(entry.second.recursive_hash(p_depth + 1), h);
    }
    return standin::hash_fmix32(h);
}

void Dictionary::make_read_only() {
    _p->read_only = true;
}

bool Dictionary::is_read_only() const {
    return _p->read_only;
}

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
    return recursive_equal(p_dictionary, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int64_t p_recursion_count) const {
    // Shared storage is equal without a walk, which also ends a comparison of a dictionary with
    // itself.
    if (_p == p_dictionary._p) return true;
    if (size() != p_dictionary.size()) return false;
    // Counts 0 to 100 are compared; at 101 the rest is reported and taken as equal, which stops
    // endless descent through cyclic containers.
    if (p_recursion_count > standin::MAX_RECURSION) {
        ERR_PRINT("Max recursion reached");
        return true;
    }
    // Keys are distinct and the sizes match, so checking one direction is enough, and insertion
    // order plays no part.
    for (const auto &entry : _p->entries) {
        int64_t at = find_entry(*p_dictionary._p, entry.first);
        if (at < 0 || !entry.second._hash_compare(p_dictionary._p->entries[size_t(at)].second,
                                                  int(p_recursion_count) + 1, false))
            return false;
    }
    return true;
}

// The index is not checked: it must lie from 0 to size() - 1.
const Variant &Dictionary::_standin_key_at(int64_t p_index) const {
    return _p->entries[size_t(p_index)].first;
}

const Variant &Dictionary::_standin_value_at(int64_t p_index) const {
    return _p->entries[size_t(p_index)].second;
}

} // namespace godot
