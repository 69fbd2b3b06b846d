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

#include "net/rep_candidates.hpp"
#include "net/rep_record.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace oskel {

// How far one walk over a value may go. Local values may contain themselves, so every walk of the codec,
// the hash and the diff stops at a nesting depth and after a budget of visited elements, and treats what
// lies beyond as a value that must not travel.
struct WalkLimits {
    static constexpr int32_t MAX_DEPTH = 128;
    static constexpr int64_t BUDGET = int64_t(1) << 20;
    int32_t depth = 0;
    int64_t budget = BUDGET;

    // Counts a visit; false once the value lies too deep or the budget is spent.
    bool enter() { return depth < MAX_DEPTH && --budget >= 0; }

    // Holds one more level of nesting for its lifetime.
    class Descend {
    public:
        explicit Descend(WalkLimits &r_limits) : limits(r_limits) { ++limits.depth; }
        ~Descend() { --limits.depth; }
        Descend(const Descend &) = delete;
        Descend &operator=(const Descend &) = delete;

    private:
        WalkLimits &limits;
    };
};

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
    void forget_view(const godot::Dictionary &p_kv, const godot::Dictionary &p_script_recs) const;
    void codec_setup(const godot::Dictionary &p_key_of, const godot::Callable &p_fields_of,
                     const godot::Dictionary &p_ent_lists, const godot::Dictionary &p_nested_skip);
    godot::Variant enc(const godot::Variant &p_v, const godot::Dictionary &p_stack,
                       const godot::Callable &p_ref_of);
    godot::Array assign_ids(const godot::Array &p_lists);
    static godot::PackedInt64Array keys_of(const godot::PackedInt32Array &p_ids, int64_t p_li);
    static bool one_class(const godot::Array &p_objs);
    godot::PackedInt64Array scan_enemies(const godot::Array &p_refs, const godot::PackedInt32Array &p_ids,
                                         double p_now_t, double p_slack, const godot::Dictionary &p_defaults);
    void set_sync_events(bool p_on);
    void set_sync_rev(int32_t p_rev);
    godot::PackedInt32Array corrections(int32_t p_view, const godot::PackedInt32Array &p_ids,
                                        const godot::Dictionary &p_kv, const godot::Vector2 &p_hero_p,
                                        int32_t p_max_n, int32_t p_near_every, int32_t p_far_every);
    void corr_reset(int32_t p_view);
    godot::Variant ref_of_obj(godot::Object *p_o) const;
    godot::Array rec_fields(const godot::StringName &p_key, godot::Object *p_o, const godot::Array &p_snames,
                            const godot::PackedFloat64Array &p_steps, const godot::Dictionary &p_stack,
                            const godot::Callable &p_ref_of);
    godot::Array rec_raw(const godot::StringName &p_key, const godot::Dictionary &p_raw,
                         const godot::Dictionary &p_round_vec, const godot::Dictionary &p_stack,
                         const godot::Callable &p_ref_of);
    godot::Array rec_anchored(const godot::StringName &p_key, const godot::StringName &p_field,
                              const godot::Array &p_list, const godot::String &p_akey, double p_now,
                              const godot::Array &p_links, const godot::Array &p_turning,
                              const godot::Array &p_data_local, const godot::Dictionary &p_stack,
                              const godot::Callable &p_ref_of);
    bool rec_stream(const godot::StringName &p_key, const godot::StringName &p_field,
                    const godot::StringName &p_skey, const godot::Array &p_list, int32_t p_cap,
                    int32_t p_keep, const godot::Dictionary &p_stack, const godot::Callable &p_ref_of);
    godot::Variant enc_packed(const godot::Variant &p_v, const godot::Dictionary &p_stack,
                              const godot::Callable &p_ref_of);
    void scan_list(const godot::Array &p_objs, const godot::PackedInt64Array &p_nks,
                   const godot::Array &p_snames, const godot::PackedFloat64Array &p_steps,
                   const godot::Dictionary &p_defaults, const godot::Array &p_clk_snames,
                   const godot::PackedFloat64Array &p_clk_rates, const godot::PackedInt32Array &p_clk_special,
                   double p_now_t, double p_slack, bool p_shot_pos, const godot::Dictionary &p_stack,
                   const godot::Callable &p_ref_of);
    int64_t top_of(const godot::StringName &p_key) const;
    void set_pos(const godot::StringName &p_key, const godot::Vector2 &p_pos);
    godot::Vector2 get_pos(const godot::StringName &p_key) const;
    void set_def(const godot::StringName &p_key, const godot::String &p_def);
    godot::String get_def(const godot::StringName &p_key) const;
    void put(const godot::StringName &p_key, const godot::StringName &p_field, const godot::Variant &p_val,
             const godot::Variant &p_patch, int64_t p_patch_pv);
    void put_enc(const godot::StringName &p_key, const godot::StringName &p_field,
                 const godot::Variant &p_val);
    static godot::Variant diff(const godot::Variant &p_prev, const godot::Variant &p_cur);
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
    godot::Array view_heroes(const godot::Array &p_hero_keys, const godot::Dictionary &p_kv,
                             const godot::Dictionary &p_stale, int32_t p_view_hero, int32_t p_squeeze,
                             const godot::Dictionary &p_part_every, int32_t p_cap_own, int32_t p_cap_other);
    godot::Dictionary collect_entity_deltas(const godot::Dictionary &p_orders,
                                            const godot::Dictionary &p_order_t, const godot::Dictionary &p_kv,
                                            const godot::Vector2 &p_hero_p, int32_t p_squeeze,
                                            int32_t p_budget);
    void scan_enemies_store(const godot::PackedInt32Array &p_handles, const godot::PackedInt64Array &p_keys,
                            double p_now_t, double p_slack, const godot::Dictionary &p_defaults);
    void apply_enemy_store(int64_t p_handle, const godot::Dictionary &p_deltas);
    void clear();

    // Whether `changes` answers a view at kt with the record's cached set, shared by every view one tick
    // behind.
    bool shares_cached_changes(const RepRecord &p_rec, int64_t p_kt) const;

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

    // The codec (rep_codec.cpp, rep_hash.cpp, rep_diff.cpp). `stack` is the caller's Dictionary of objects
    // being expanded further up; every call leaves it as it found it.
    struct FieldList {
        godot::Array names;                   // a copy of what `fields_of` returned: the keys of "f"
        std::vector<godot::StringName> props; // the same names, for the property reads
    };
    struct ObjectId {
        int32_t list = 0;
        int32_t id = 0;
    };
    // Ids of objects in references run from 1 to this; keys li * 1000000 + id stay apart per list.
    static constexpr int32_t MAX_OBJECT_ID = 999999;
    static constexpr uint64_t HASH_SEED = 0x84222325cbf29ce4ull;

    godot::Variant encode(const godot::Variant &p_v, godot::Dictionary &r_stack,
                          const godot::Callable &p_ref_of);
    godot::Variant encode_packed(const godot::Variant &p_v, godot::Dictionary &r_stack,
                                 const godot::Callable &p_ref_of);
    bool is_omit(const godot::Variant &p_v) const;
    // The cached field list of a script's objects; shared, so a nested `codec_setup` cannot free it while a
    // walk reads it.
    std::shared_ptr<const FieldList> object_field_list(const godot::Variant &p_script);
    godot::Variant object_ref(const godot::Variant &p_v, const godot::Callable &p_ref_of);
    static bool holds_objects(const godot::Variant &p_v);
    void value_hash(const godot::Variant &p_v, godot::Dictionary &r_stack, const godot::Callable &p_ref_of,
                    uint64_t &r_h);
    static bool holds_containers(const godot::Variant &p_v);

    // Records one field value (rep_recording.cpp). Scalars go through the raw memo and the quantised write;
    // containers and objects are hashed first and encoded only when the hash moved. A changed container or
    // object is appended to r_out as a (field, encoded value) pair, or written when r_out is null.
    // The hash memo moves before the pair is handed back: the caller must write every returned pair
    // (`put_enc`), since a pair not written is not returned again while the value stays the same, unless
    // no value was ever stored. Answers `put_if_raw_changed`'s result for scalars, false otherwise.
    bool record_field(RepRecord &r_rec, const godot::StringName &p_field, const godot::Variant &p_v,
                      godot::Dictionary &r_stack, const godot::Callable &p_ref_of, double p_step,
                      godot::Array *r_out);

    // Nodes and Resources never travel.
    static bool is_node_or_resource(godot::Object *p_object);
    // An object's property, read again through its id each time: script code run by an earlier read may
    // have freed the object.
    static godot::Variant read_property(const godot::Variant &p_object, const godot::StringName &p_name);

    // rec_stream remembers this many elements of each list it streams from.
    static constexpr size_t STREAM_TAIL = 16;

    // The store's invariants: every index entry names a record of `records` with that id, change logs hold
    // at most CHANGE_LOG_CAP entries at or after their floor, nothing waits for destruction outside a call,
    // field lists are cached under script ids only, and object ids are distinct, in 1..MAX_OBJECT_ID, and
    // only present once ids have been assigned, the schedulers' candidate buffers are empty, and every
    // corrected enemy id is an int32 as the ids arrive.
    bool validate() const;

    int64_t tick = 0;
    RecordMap records;
    bool sync_events = false;
    int32_t sync_rev = 1;
    // Per view, the tick at which each enemy's position correction was last sent.
    std::unordered_map<int32_t, std::unordered_map<int64_t, int64_t>> view_corrections;
    // The schedulers' candidates, kept between calls for their capacity; empty outside a call.
    std::vector<DeltaCandidate> delta_candidates;
    std::vector<CorrectionCandidate> correction_candidates;
    std::unordered_map<int64_t, RepRecord *> entity_index;
    godot::Dictionary key_of;
    godot::Callable fields_of;
    godot::Dictionary ent_lists;
    godot::Dictionary nested_skip;
    godot::StringName omit_sentinel;
    std::unordered_map<int64_t, std::shared_ptr<const FieldList>> field_list_cache;
    std::unordered_map<int64_t, ObjectId> object_ids;
    int32_t next_object_id = 1;
    bool ids_assigned = false;
    // The enemy scanner's 47 replicated names in its own order, filled on its first scan.
    std::vector<godot::StringName> enemy_field_names;
    // Per stream key, the last elements of the list rec_stream saw; survives `clear`.
    FieldMap<std::vector<godot::Variant>> stream_tails;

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
    // One walk of the codec over a value: the caller's stack and reference callable, and its limits.
    struct Walk {
        godot::Dictionary &stack;
        const godot::Callable &ref_of;
        WalkLimits limits;
    };

    godot::Variant encode_value(Walk &r_walk, const godot::Variant &p_v);
    godot::Variant encode_object(Walk &r_walk, const godot::Variant &p_v);
    godot::Variant encode_dictionary(Walk &r_walk, const godot::Dictionary &p_d);
    // The class key of an object's script (empty without one); r_script receives the script.
    godot::String class_key_of(const godot::Object &p_object, godot::Variant &r_script) const;
    void hash_value(Walk &r_walk, const godot::Variant &p_v, uint64_t &r_h);
    void hash_object(Walk &r_walk, const godot::Variant &p_v, uint64_t &r_h);
    // The ids held while ids are handed out again after a wrap, gathered once per `assign_ids`.
    struct IdsInUse {
        bool built = false;
        std::unordered_set<int32_t> ids;
    };
    // One enemy's scan into its record (rep_enemy_scan.cpp).
    void scan_enemy(RepRecord &r_rec, int32_t p_slot, double p_now_t, double p_slack);
    // Drops the stream's entries older than keep ticks; they are handed back so the caller releases them
    // once its write is complete.
    std::vector<StreamEntry> trim_stream(std::vector<StreamEntry> &r_stream, int64_t p_keep) const;
    int32_t fresh_object_id(IdsInUse &r_in_use, const std::unordered_map<int64_t, ObjectId> &p_next_table);

    void retire(RecordMap::iterator p_it);
    void destroy_retired();

    bool object_ids_wrapped = false;
    int32_t call_depth = 0;
    std::vector<RecordMap::node_type> retired;
};

// The entity id of a key: "e" followed by an integer in the engine's syntax (an optional sign and digits),
// else -1; also -1 when the integer lies outside int64.
int64_t entity_id_of_key(const godot::String &p_text);

} // namespace oskel
