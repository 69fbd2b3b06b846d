/*
 * Maps each distinct text to one permanent entry, so that a name can be carried as a pointer. The
 * constructors call intern(), which looks the text up under the table's lock and stores it with
 * its hash on first use. The empty text gets no entry: its pointer is null.
 */
#include <godot_cpp/variant/string_name.hpp>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace godot {

namespace {

struct U32Hash {
    size_t operator()(const std::u32string &p_s) const {
        uint32_t h = 5381;
        for (char32_t c : p_s) h = ((h << 5) + h) + uint32_t(c);
        return h;
    }
};

// Entries are never freed: names handed out stay valid for the whole run, also during static destruction.
struct InternTable {
    std::mutex mutex;
    std::unordered_map<std::u32string, std::unique_ptr<StringName::_Entry>, U32Hash> entries;
};

InternTable &table() {
    static InternTable *t = new InternTable;
    return *t;
}

} // namespace

const StringName::_Entry *StringName::intern(const String &p_name) {
    if (p_name.is_empty()) return nullptr;
    InternTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto found = t.entries.find(p_name._standin_data());
    if (found != t.entries.end()) return found->second.get();
    auto entry = std::make_unique<_Entry>();
    entry->name = p_name;
    entry->hash = p_name.hash();
    // The pointer is taken before the map receives ownership. It stays good when the table grows,
    // since the entry itself lives on the heap and does not move.
    const _Entry *result = entry.get();
    t.entries.emplace(p_name._standin_data(), std::move(entry));
    return result;
}

StringName::StringName(const char *p_name, bool) : _entry(intern(String(p_name))) {}
StringName::StringName(const wchar_t *p_name) : _entry(intern(String(p_name))) {}
StringName::StringName(const char16_t *p_name) : _entry(intern(String(p_name))) {}
StringName::StringName(const char32_t *p_name) : _entry(intern(String(p_name))) {}

bool StringName::operator==(const String &p_name) const {
    return _entry ? _entry->name == p_name : p_name.is_empty();
}

} // namespace godot
