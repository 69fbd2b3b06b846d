/*
 * Keeps replication records in `records` under their key, with `entity_index` as a second way in
 * by numeric id that points straight into the map's nodes. Setters go through `record_for_key`,
 * which creates a missing record, while getters use `find_record` and answer a default instead.
 * Removal takes two steps: `retire` moves the node out of the map and the index into `retired`,
 * and the outermost `CallScope` destroys it on closing. Methods that release values or erase
 * records therefore open a `CallScope` before touching the store.
 */
#include "net/rep_core.hpp"

#include "core/packed_access.hpp"

#include <unordered_set>

namespace oskel {

using namespace godot;

namespace {

// Keeps a value alive until the write that replaces it is complete (see the re-entrancy rule).
Variant replace(Variant &r_slot, const Variant &p_value) {
    // This copy holds its own reference, so the assignment below cannot drop the last one and run
    // a destructor in the middle of the write.
    Variant previous = r_slot;
    r_slot = p_value;
    return previous;
}

} // namespace

// Parses by hand so that failure is an answer, not an error: "e42" accumulates 0, -4, -42 and
// answers 42, while "e", "e+" and "e4x" answer -1. Keys such as "e-7" do parse, to -7, but the
// store indexes ids from 0 up only.
int64_t entity_id_of_key(const String &p_text) {
    const int64_t length = p_text.length();
    if (length < 2 || p_text[0] != 'e') return -1;
    int64_t i = 1;
    const bool negative = p_text[i] == '-';
    if (p_text[i] == '-' || p_text[i] == '+') ++i;
    if (i == length) return -1;
    // Accumulated as a negative number, whose range covers INT64_MIN.
    int64_t value = 0;
    for (; i < length; ++i) {
        const char32_t c = p_text[i];
        if (c < '0' || c > '9') return -1;
        // The builtins report overflow by returning true, so a number with too many digits ends as
        // -1 and never wraps into another entity's id.
        if (__builtin_mul_overflow(value, int64_t(10), &value) ||
            __builtin_sub_overflow(value, int64_t(c - '0'), &value))
            return -1;
    }
    if (negative) return value;
    // INT64_MIN has no positive counterpart, so "e9223372036854775808" must be caught before the
    // negation.
    return value == INT64_MIN ? -1 : -value;
}

// A scope is declared first in its method and so closes last: locals such as `released` are gone,
// and their script code has run, before the retired records are destroyed. Nested scopes only
// lower the count.
RepCore::CallScope::~CallScope() {
    if (--core.call_depth == 0) core.destroy_retired();
}

void RepCore::set_tick(int64_t p_tick) {
    tick = p_tick;
}

int64_t RepCore::get_tick() const {
    return tick;
}

bool RepCore::has_record(const StringName &p_key) const {
    return find_record(p_key) != nullptr;
}

void RepCore::create_record(const StringName &p_key) {
    // An existing record is left as it is.
    record_for_key(p_key);
}

void RepCore::erase_record(const StringName &p_key) {
    const CallScope scope(*this);
    const RecordMap::iterator it = records.find(p_key);
    if (it != records.end()) retire(it);
}

// Drops entity records whose key is not listed. Being an entity means that the key begins with
// "e", whether or not a number follows; other records stay.
void RepCore::retain_records(const Array &p_live_keys) {
    const CallScope scope(*this);
    std::unordered_set<StringName, StringNameHash> live;
    for (int64_t i = 0; i < p_live_keys.size(); ++i) live.insert(p_live_keys[i].operator StringName());
    for (RecordMap::iterator it = records.begin(); it != records.end();) {
        // The iterator moves on before `retire`, because extracting a node invalidates the
        // iterators to that node and no others.
        const RecordMap::iterator current = it++;
        if (current->second.is_entity && !live.count(current->first)) retire(current);
    }
}

// A record survives by id or by key: "e7" stays if 7 is in p_live_nks even when its key is not
// listed. An entity key without a usable id can survive by key only.
void RepCore::retain_entities(const Array &p_live_keys, const PackedInt64Array &p_live_nks) {
    const CallScope scope(*this);
    std::unordered_set<StringName, StringNameHash> live_keys;
    for (int64_t i = 0; i < p_live_keys.size(); ++i) live_keys.insert(p_live_keys[i].operator StringName());
    const int64_t *nks = packed_read(p_live_nks);
    const std::unordered_set<int64_t> live_ids(nks, nks + p_live_nks.size());
    for (RecordMap::iterator it = records.begin(); it != records.end();) {
        const RecordMap::iterator current = it++;
        const RepRecord &rec = current->second;
        const bool live =
            !rec.is_entity || (rec.id >= 0 && live_ids.count(rec.id)) || live_keys.count(current->first);
        if (!live) retire(current);
    }
}

void RepCore::set_sync_events(bool p_on) {
    sync_events = p_on;
}

void RepCore::set_sync_rev(int32_t p_rev) {
    sync_rev = p_rev;
}

int64_t RepCore::top_of(const StringName &p_key) const {
    const RepRecord *rec = find_record(p_key);
    return rec ? rec->top : 0;
}

void RepCore::set_pos(const StringName &p_key, const Vector2 &p_pos) {
    record_for_key(p_key).pos = p_pos;
}

Vector2 RepCore::get_pos(const StringName &p_key) const {
    const RepRecord *rec = find_record(p_key);
    return rec ? rec->pos : RepRecord().pos;
}

void RepCore::set_def(const StringName &p_key, const String &p_def) {
    record_for_key(p_key).def = p_def;
}

String RepCore::get_def(const StringName &p_key) const {
    const RepRecord *rec = find_record(p_key);
    return rec ? rec->def : String();
}

void RepCore::set_v(const StringName &p_key, const StringName &p_field, const Variant &p_val) {
    const CallScope scope(*this);
    // The old value lives until the method ends, while the scope is still open, so script code run
    // by its release may even erase this record. No stamp is made here, unlike in
    // `init_from_defaults`.
    const Variant released = replace(record_for_key(p_key).values[p_field], p_val);
}

Variant RepCore::get_v(const StringName &p_key, const StringName &p_field) const {
    const RepRecord *rec = find_record(p_key);
    if (!rec) return Variant();
    const auto it = rec->values.find(p_field);
    // Null stands for a missing record, a missing field and a stored null alike; `has_v` tells
    // them apart.
    return it == rec->values.end() ? Variant() : it->second;
}

bool RepCore::has_v(const StringName &p_key, const StringName &p_field) const {
    const RepRecord *rec = find_record(p_key);
    return rec && rec->values.count(p_field);
}

// The Dictionary is new on each call, but Array and Dictionary values inside it are still shared
// with the record.
Dictionary RepCore::get_all_v(const StringName &p_key) const {
    Dictionary all;
    const RepRecord *rec = find_record(p_key);
    if (!rec) return all;
    for (const auto &[field, value] : rec->values) all.set(field, value);
    return all;
}

void RepCore::_init_from_defaults(const StringName &p_key, const Dictionary &p_defaults) {
    const CallScope scope(*this);
    init_from_defaults(record_for_key(p_key), p_defaults);
}

// Empties the store by retiring records, not destroying them, so script code run by their
// destructors finds the maps empty and the tick at 0. Codec state and object ids are kept.
void RepCore::clear() {
    const CallScope scope(*this);
    entity_index.clear();
    while (!records.empty()) retired.push_back(records.extract(records.begin()));
    view_corrections.clear();
    tick = 0;
}

// The reference stays good while other records are added, since a rehash does not move the map's
// nodes; `entity_index` depends on this too.
RepRecord &RepCore::record_for_key(const StringName &p_key) {
    const auto [it, inserted] = records.try_emplace(p_key);
    RepRecord &rec = it->second;
    if (inserted) {
        rec.key = p_key;
        const String text = p_key;
        rec.is_entity = text.begins_with("e");
        rec.id = entity_id_of_key(text);
        // Two keys can share an id: after "e7", creating "e07" takes over the entry for 7.
        if (rec.id >= 0) entity_index[rec.id] = &rec;
    }
    return rec;
}

RepRecord &RepCore::record_for_id(int64_t p_id) {
    const auto it = entity_index.find(p_id);
    if (it != entity_index.end()) return *it->second;
    return record_for_key(StringName(String("e") + String::num_int64(p_id)));
}

RepRecord *RepCore::find_record(const StringName &p_key) {
    const RecordMap::iterator it = records.find(p_key);
    return it == records.end() ? nullptr : &it->second;
}

const RepRecord *RepCore::find_record(const StringName &p_key) const {
    const RecordMap::const_iterator it = records.find(p_key);
    return it == records.end() ? nullptr : &it->second;
}

// Overwrites the fields named in the defaults, leaves the others, and stamps once at the end with
// the current tick.
void RepCore::init_from_defaults(RepRecord &r_rec, const Dictionary &p_defaults) {
    const CallScope scope(*this);
    // The keys are a snapshot, so script code run by a release may change the Dictionary during
    // the loop; a key that has vanished by then reads as null.
    const Array keys = p_defaults.keys();
    for (int64_t i = 0; i < keys.size(); ++i) {
        const StringName field = keys[i];
        const Variant released = replace(r_rec.values[field], p_defaults.get(field, Variant()));
    }
    r_rec.stamp(tick);
}

void RepCore::erase(RepRecord &r_rec) {
    const CallScope scope(*this);
    const RecordMap::iterator it = records.find(r_rec.key);
    // The address is compared because r_rec may already be retired and its key taken by a newer
    // record, which must stay.
    if (it != records.end() && &it->second == &r_rec) retire(it);
}

// Needs an open `CallScope` in the caller, whose closing is what gets the node destroyed.
void RepCore::retire(RecordMap::iterator p_it) {
    RepRecord &rec = p_it->second;
    if (rec.id >= 0) {
        const auto entry = entity_index.find(rec.id);
        // Another key may parse to the same id and own the entry now.
        if (entry != entity_index.end() && entry->second == &rec) entity_index.erase(entry);
    }
    retired.push_back(records.extract(p_it));
}

void RepCore::destroy_retired() {
    // Destroying a record can run script code that erases more records; those wait for the next round.
    while (!retired.empty()) {
        std::vector<RecordMap::node_type> batch;
        // Swapping first means that records retired during the clear land in `retired`, not in the
        // vector being cleared.
        batch.swap(retired);
        // The raised depth keeps a nested call from reaching 0 and starting a second round inside
        // this one: a script's `erase_record` goes from 1 to 2 and back to 1.
        ++call_depth;
        batch.clear();
        --call_depth;
    }
}

bool RepCore::validate() const {
    if (call_depth == 0 && !retired.empty()) return false;
    // Candidates are gathered and used within one call; none may outlive it.
    if (!delta_candidates.empty() || !correction_candidates.empty()) return false;
    for (const auto &[view, ages] : view_corrections) {
        for (const auto &[id, sent] : ages) {
            if (id < INT32_MIN || id > INT32_MAX) return false;
        }
    }
    // Checked from the index side only, since a record whose id another key has taken over rightly
    // has no entry.
    for (const auto &[id, rec] : entity_index) {
        const RecordMap::const_iterator it = records.find(rec->key);
        if (it == records.end() || &it->second != rec || rec->id != id) return false;
    }
    for (const auto &[skey, tail] : stream_tails) {
        if (tail.size() > STREAM_TAIL) return false;
    }
    for (const auto &[script_id, list] : field_list_cache) {
        if (script_id == 0 || !list || list->names.size() != int64_t(list->props.size())) return false;
    }
    if (!ids_assigned && !object_ids.empty()) return false;
    std::unordered_set<int32_t> ids;
    for (const auto &[instance, entry] : object_ids) {
        // The failed insert catches duplicates. The upper bound keeps lists apart: id 5 of list 2
        // has key 2000005, and an id of 1000000 would run into the next list.
        if (entry.list < 0 || entry.id < 1 || entry.id > MAX_OBJECT_ID || !ids.insert(entry.id).second)
            return false;
    }
    for (const auto &[key, rec] : records) {
        if (rec.key != key || rec.change_log.size() > RepRecord::CHANGE_LOG_CAP) return false;
        // The floor is the oldest entry's tick once a trim has happened, 0 before.
        if (rec.log_floor != 0 && (rec.change_log.empty() || rec.change_log.front().tick != rec.log_floor))
            return false;
    }
    return true;
}

} // namespace oskel
