/*
 * Registers RepCore's script interface with Godot's ClassDB, tying each script-visible name to a
 * C++ method. Scripts pass arguments by position, and the engine converts them to the C++
 * parameter types before the call. Methods that take a `RepRecord` reference are not bound, so
 * scripts address records by key, id or handle.
 */
#include "net/rep_core.hpp"

namespace oskel {

using namespace godot;

// The method table in registration order.
void RepCore::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("set_tick", "tick"), &RepCore::set_tick);
    ClassDB::bind_method(D_METHOD("get_tick"), &RepCore::get_tick);
    ClassDB::bind_method(D_METHOD("has_record", "key"), &RepCore::has_record);
    ClassDB::bind_method(D_METHOD("create_record", "key"), &RepCore::create_record);
    ClassDB::bind_method(D_METHOD("erase_record", "key"), &RepCore::erase_record);
    ClassDB::bind_method(D_METHOD("retain_records", "live_keys"), &RepCore::retain_records);
    ClassDB::bind_method(D_METHOD("retain_entities", "live_keys", "live_nks"), &RepCore::retain_entities);
    // The method is const and returns nothing, so it leaves this object's own members alone. Both
    // Dictionaries are shared by reference with the script that passes them.
    ClassDB::bind_method(D_METHOD("forget_view", "kv", "script_recs"), &RepCore::forget_view);

    ClassDB::bind_method(D_METHOD("codec_setup", "key_of", "fields_of", "ent_lists", "nested_skip"), &RepCore::codec_setup);
    ClassDB::bind_method(D_METHOD("enc", "v", "stack", "ref_of"), &RepCore::enc);
    ClassDB::bind_method(D_METHOD("assign_ids", "lists"), &RepCore::assign_ids);
    // A static method has no instance to take the class from, so the class name is spelled out and
    // must match the one given to GDCLASS.
    ClassDB::bind_static_method("RepCore", D_METHOD("keys_of", "ids", "li"), &RepCore::keys_of);
    ClassDB::bind_static_method("RepCore", D_METHOD("one_class", "objs"), &RepCore::one_class);
    ClassDB::bind_method(D_METHOD("scan_enemies", "refs", "ids", "now_t", "slack", "defaults"), &RepCore::scan_enemies);

    ClassDB::bind_method(D_METHOD("set_sync_events", "on"), &RepCore::set_sync_events);
    // Script integers have 64 bits while this parameter has 32, so a revision outside int32 would
    // not arrive unchanged. The same holds for the view numbers below.
    ClassDB::bind_method(D_METHOD("set_sync_rev", "rev"), &RepCore::set_sync_rev);
    ClassDB::bind_method(D_METHOD("corrections", "view", "ids", "kv", "hero_p", "max_n", "near_every", "far_every"), &RepCore::corrections);
    ClassDB::bind_method(D_METHOD("corr_reset", "view"), &RepCore::corr_reset);

    // A script null arrives here as a null Object pointer.
    ClassDB::bind_method(D_METHOD("ref_of_obj", "o"), &RepCore::ref_of_obj);
    ClassDB::bind_method(D_METHOD("rec_fields", "key", "o", "snames", "steps", "stack", "ref_of"), &RepCore::rec_fields);
    ClassDB::bind_method(D_METHOD("rec_raw", "key", "raw", "round_vec", "stack", "ref_of"), &RepCore::rec_raw);
    ClassDB::bind_method(D_METHOD("rec_anchored", "key", "field", "list", "akey", "now", "links", "turning", "data_local", "stack", "ref_of"), &RepCore::rec_anchored);
    ClassDB::bind_method(D_METHOD("rec_stream", "key", "field", "skey", "list", "cap", "keep", "stack", "ref_of"), &RepCore::rec_stream);
    ClassDB::bind_method(D_METHOD("enc_packed", "v", "stack", "ref_of"), &RepCore::enc_packed);
    // The names are labels and are not compared with the C++ parameters: swapping "now_t" and
    // "slack", both doubles, would still compile and only mislead script authors. Keep them in the
    // order of the declaration.
    ClassDB::bind_method(D_METHOD("scan_list", "objs", "nks", "snames", "steps", "defaults", "clk_snames", "clk_rates", "clk_special", "now_t", "slack", "shot_pos", "stack", "ref_of"), &RepCore::scan_list);

    ClassDB::bind_method(D_METHOD("top_of", "key"), &RepCore::top_of);
    ClassDB::bind_method(D_METHOD("set_pos", "key", "pos"), &RepCore::set_pos);
    ClassDB::bind_method(D_METHOD("get_pos", "key"), &RepCore::get_pos);
    ClassDB::bind_method(D_METHOD("set_def", "key", "def"), &RepCore::set_def);
    ClassDB::bind_method(D_METHOD("get_def", "key"), &RepCore::get_def);
    // Defaults fill in from the right, so a script call with key, field and value arrives with a
    // null patch and a patch_pv of 0. The C++ declaration has no defaults, and C++ callers pass
    // all five.
    ClassDB::bind_method(D_METHOD("put", "key", "field", "val", "patch", "patch_pv"), &RepCore::put, DEFVAL(Variant()), DEFVAL(0));
    ClassDB::bind_method(D_METHOD("put_enc", "key", "field", "val"), &RepCore::put_enc);
    ClassDB::bind_static_method("RepCore", D_METHOD("diff", "prev", "cur"), &RepCore::diff);

    ClassDB::bind_method(D_METHOD("set_v", "key", "field", "val"), &RepCore::set_v);
    ClassDB::bind_method(D_METHOD("get_v", "key", "field"), &RepCore::get_v);
    ClassDB::bind_method(D_METHOD("has_v", "key", "field"), &RepCore::has_v);
    ClassDB::bind_method(D_METHOD("get_all_v", "key"), &RepCore::get_all_v);
    // The script name drops the underscore. The C++ name has it to stay apart from
    // `init_from_defaults`, which takes a record; the bound one looks the record up by key and
    // creates it if it is missing.
    ClassDB::bind_method(D_METHOD("init_from_defaults", "key", "defaults"), &RepCore::_init_from_defaults);
    ClassDB::bind_method(D_METHOD("rec_plain", "key", "field", "raw_val", "snap_step"), &RepCore::rec_plain);
    // Scripts have no unsigned integers, so the hash crosses as int64 and one with its top bit set
    // appears negative there.
    ClassDB::bind_method(D_METHOD("check_hash", "key", "field", "h"), &RepCore::check_hash);
    ClassDB::bind_method(D_METHOD("reckon_clock", "key", "field", "val", "rate", "now_t", "slack"), &RepCore::reckon_clock);
    ClassDB::bind_method(D_METHOD("push_stream", "key", "field", "elements", "keep_ticks"), &RepCore::push_stream);
    // This 32 serves script calls and the one in the header serves C++ calls; change both together
    // or the two sides will differ.
    ClassDB::bind_method(D_METHOD("changes", "key", "kt", "cap"), &RepCore::changes, DEFVAL(32));
    ClassDB::bind_method(D_METHOD("view_heroes", "hero_keys", "kv", "stale", "view_hero", "squeeze", "part_every", "cap_own", "cap_other"), &RepCore::view_heroes);
    ClassDB::bind_method(D_METHOD("collect_entity_deltas", "orders", "order_t", "kv", "hero_p", "squeeze", "budget"), &RepCore::collect_entity_deltas);
    ClassDB::bind_method(D_METHOD("scan_enemies_store", "handles", "keys", "now_t", "slack", "defaults"), &RepCore::scan_enemies_store);
    ClassDB::bind_method(D_METHOD("apply_enemy_store", "handle", "deltas"), &RepCore::apply_enemy_store);

    // Scripts can get here from a destructor while another method of the same object is running;
    // the `CallScope` inside leaves the destruction to that outer call.
    ClassDB::bind_method(D_METHOD("clear"), &RepCore::clear);
    // clang-format on
}

} // namespace oskel
