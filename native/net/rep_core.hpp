#pragma once

// RepCore: the sending side of co-op replication. It keeps one RepRecord per key, stamped with the sync
// tick that the scripts set every network frame, and answers each peer's view with what changed since the
// tick that view already holds.
//
// What callers rely on:
// - `get_v` answers the stored Variant itself: an Array or Dictionary value is shared with the record.
// - `push_stream` keeps the caller's Array, not a copy.
// - `changes` may answer the record's cached Dictionary, shared by every view one tick behind: a caller
//   must not change it.
//
// Re-entrancy: releasing a value can destroy an object whose destructor runs script code that calls back
// into this RepCore (erase_record, clear, ...). So a value that is overwritten is released only after its
// write is complete, and records erased while a method of this object runs leave `records` and
// `entity_index` at once but are destroyed only when the outermost call returns.

#include "net/rep_record.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace oskel {

class RepCore : public godot::RefCounted {
    GDCLASS(RepCore, godot::RefCounted)

public:
    using RecordMap = std::unordered_map<godot::StringName, RepRecord, StringNameHash>;

    // Script methods, in binding order.
    void set_tick(int64_t p_tick);
    int64_t get_tick() const;
    bool has_record(const godot::StringName &p_key) const;
    void create_record(const godot::StringName &p_key);
    void erase_record(const godot::StringName &p_key);
    void retain_records(const godot::Array &p_live_keys);
    void retain_entities(const godot::Array &p_live_keys, const godot::PackedInt64Array &p_live_nks);
    void set_sync_events(bool p_on);
    void set_sync_rev(int32_t p_rev);
    int64_t top_of(const godot::StringName &p_key) const;
    void set_pos(const godot::StringName &p_key, const godot::Vector2 &p_pos);
    godot::Vector2 get_pos(const godot::StringName &p_key) const;
    void set_def(const godot::StringName &p_key, const godot::String &p_def);
    godot::String get_def(const godot::StringName &p_key) const;
    void put(const godot::StringName &p_key, const godot::StringName &p_field, const godot::Variant &p_val,
             const godot::Variant &p_patch, int64_t p_patch_pv);
    void set_v(const godot::StringName &p_key, const godot::StringName &p_field, const godot::Variant &p_val);
    godot::Variant get_v(const godot::StringName &p_key, const godot::StringName &p_field) const;
    bool has_v(const godot::StringName &p_key, const godot::StringName &p_field) const;
    godot::Dictionary get_all_v(const godot::StringName &p_key) const;
    void _init_from_defaults(const godot::StringName &p_key, const godot::Dictionary &p_defaults);
    bool rec_plain(const godot::StringName &p_key, const godot::StringName &p_field,
                   const godot::Variant &p_raw_val, double p_snap_step);
    bool check_hash(const godot::StringName &p_key, const godot::StringName &p_field, int64_t p_h);
    bool reckon_clock(const godot::StringName &p_key, const godot::StringName &p_field, double p_val,
                      double p_rate, double p_now_t, double p_slack);
    void push_stream(const godot::StringName &p_key, const godot::StringName &p_field,
                     const godot::Array &p_elements, int32_t p_keep_ticks);
    godot::Dictionary changes(const godot::StringName &p_key, int64_t p_kt, int32_t p_cap = 32);
    void clear();

    // The store, for the scanners and schedulers.
    RepRecord &record_for_key(const godot::StringName &p_key);
    // The indexed record of an entity id, else the record under "e" followed by the id in decimal.
    RepRecord &record_for_id(int64_t p_id);
    RepRecord *find_record(const godot::StringName &p_key);
    const RepRecord *find_record(const godot::StringName &p_key) const;
    void init_from_defaults(RepRecord &r_rec, const godot::Dictionary &p_defaults);
    // Removes the record and its index entry; see the re-entrancy rule above for when it is destroyed.
    void erase(RepRecord &r_rec);

    // The writes (rep_writes.cpp).
    void put_value(RepRecord &r_rec, const godot::StringName &p_field, const godot::Variant &p_val,
                   const godot::Variant &p_patch, int64_t p_patch_pv);
    void put_plain(RepRecord &r_rec, const godot::StringName &p_field, const godot::Variant &p_val);
    void put_quantized(RepRecord &r_rec, const godot::StringName &p_field, const godot::Variant &p_val,
                       double p_step);
    bool put_if_raw_changed(RepRecord &r_rec, const godot::StringName &p_field, const godot::Variant &p_raw,
                            double p_step);
    bool reckon(RepRecord &r_rec, const godot::StringName &p_field, double p_val, double p_rate,
                double p_now_t, double p_slack);
    bool hash_matches(RepRecord &r_rec, const godot::StringName &p_field, uint64_t p_h);

    // The store's invariants: every index entry names a record of `records` with that id, change logs hold
    // at most CHANGE_LOG_CAP entries at or after their floor, and nothing waits for destruction outside a
    // call.
    bool validate() const;

    int64_t tick = 0;
    RecordMap records;
    bool sync_events = false;
    int32_t sync_rev = 1;
    // Per view, the tick at which each enemy's position correction was last sent.
    std::unordered_map<int32_t, std::unordered_map<int64_t, int64_t>> view_corrections;
    std::unordered_map<int64_t, RepRecord *> entity_index;

    // Held for the length of every method that may release a value or erase a record.
    class CallScope {
    public:
        explicit CallScope(RepCore &p_core) : core(p_core) { ++core.call_depth; }
        ~CallScope();
        CallScope(const CallScope &) = delete;
        CallScope &operator=(const CallScope &) = delete;

    private:
        RepCore &core;
    };

protected:
    static void _bind_methods();

private:
    void retire(RecordMap::iterator p_it);
    void destroy_retired();

    int32_t call_depth = 0;
    std::vector<RecordMap::node_type> retired;
};

// The entity id of a key: "e" followed by an integer in the engine's syntax (an optional sign and digits),
// else -1; also -1 when the integer lies outside int64.
int64_t entity_id_of_key(const godot::String &p_text);

} // namespace oskel
