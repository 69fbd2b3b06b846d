/*
 * Registers the script-facing methods of SimEnemies with Godot's ClassDB. SE_BIND turns the C++
 * method name into the script name, so renaming a method also renames it for scripts. Methods with
 * default arguments and static ones are written out in full, because the macro has no place for a
 * DEFVAL or a class name. A public method without a row here, such as think or apply_hit_status,
 * can be called from native code only.
 */
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/core/class_db.hpp>

namespace oskel {

using namespace godot;

// The script method table of SimEnemies: one line per method, in the table's order. The groups built
// elsewhere take their places in it as they arrive: the EnemyRef conversions after the handles, the clocks
// and hits among the fields, then the enemy passes, drawing, network, hit, query and behaviour-context
// groups.
#define SE_BIND(p_method, ...) ClassDB::bind_method(D_METHOD(#p_method, ##__VA_ARGS__), &SimEnemies::p_method)

// Godot runs this once, while the class is being registered. Argument names pair with the C++
// parameters by position, so a parameter that is added, removed or moved needs the same change in
// its row.
void SimEnemies::_bind_methods() {
    // clang-format off
    // Handles.
    SE_BIND(set_enemy_script, "script");
    // With no argument names, ##__VA_ARGS__ also swallows the comma before it, leaving
    // D_METHOD("alloc_handle").
    SE_BIND(alloc_handle);
    SE_BIND(free_handle, "h");
    SE_BIND(valid_handle, "h");
    SE_BIND(capacity);
    SE_BIND(live_count);
    SE_BIND(get_ref, "h");
    SE_BIND(handles_of, "enemies");
    SE_BIND(refs_of, "handles");

    // Fields and definitions.
    SE_BIND(field_names);
    SE_BIND(replicated_fields);
    SE_BIND(defaults_dict);
    SE_BIND(get_field, "h", "field_id");
    SE_BIND(set_field, "h", "field_id", "val");
    SE_BIND(get_by_name, "h", "name");
    SE_BIND(set_by_name, "h", "name", "val");
    SE_BIND(apply_dict, "h", "d");
    // The default belongs to the last argument, so a script may call snapshot_dict(h) and full
    // arrives as true.
    ClassDB::bind_method(D_METHOD("snapshot_dict", "h", "full"), &SimEnemies::snapshot_dict, DEFVAL(true));
    SE_BIND(run_clocks, "handles", "dt");
    SE_BIND(init_enemy, "h", "kind", "def", "pos", "max_hp", "speed", "t", "seed", "cd", "born_time");

    // Knockback and damage.
    SE_BIND(knock, "h", "impulse", "kb_max");
    SE_BIND(damage, "h", "amount", "dir", "kb", "kb_max", "status_mask", "freeze_dur", "curse_dur", "stun_dur", "now_time");
    SE_BIND(dot_hits, "handles", "dmgs", "rng", "st", "now_time");
    SE_BIND(monster_pass, "v2", "f", "st", "hero", "dt", "tempo", "alive", "reach", "room");
    SE_BIND(swarm_step, "pos", "vel", "kb", "aim", "speed", "charge", "seed", "rad", "tscale", "fl", "spots", "view", "vr", "half", "lod", "dt", "alive", "reach", "room");

    // Enemy passes.
    SE_BIND(prepare_frame, "enemies", "crowd_core", "dt", "hero_pos", "hero_idx", "now_time");
    // Takes the same enemies Array as end_pass_store, whose row follows; indices kept in pass_list
    // between passes refer to positions in that Array.
    SE_BIND(begin_pass_store, "enemies", "pass_hero", "dt", "depth", "depth_tempo", "mirror", "berserk_now");
    SE_BIND(end_pass_store, "enemies", "ext_enemies", "ext_want", "ext_ts", "hero", "dt", "tempo", "depth", "alive", "reach", "room", "has_shatter");
    SE_BIND(coop_touch_list, "enemies", "hero_pos", "hero_idx", "reach", "now_time");

    // Enemy lists.
    SE_BIND(compact_live, "enemies");
    SE_BIND(regulars_of, "enemies");
    SE_BIND(build_query_list, "enemies", "crowd_core", "cell");
    // One Array stands in for the ten packed arrays that open swarm_step's arguments, and depth
    // and has_shatter are added.
    SE_BIND(swarm_step_store, "list", "spots", "view", "vr", "half", "lod", "dt", "depth", "alive", "reach", "room", "has_shatter");

    // Drawing.
    SE_BIND(setup_looks, "art");
    SE_BIND(register_swarm_look, "name", "frames", "fps", "uvs", "page");
    SE_BIND(draw_marks, "ci", "fx", "marked", "feet", "by", "w_time");
    // Scripts pass these 22 arguments by position: pk_shadows comes last, after dying, and not
    // beside the other pk_ arguments.
    SE_BIND(prep_monsters, "enemies", "mb_obj", "pk_count", "pk_rects", "pk_mods", "pk_tex", "pk_keys", "pk_rim", "sh_reg", "world", "frame_no", "rims_max", "read_on", "dens_k", "cull", "vr", "brands", "w_time", "rim_offsets", "rim_col", "dying", "pk_shadows");
    SE_BIND(get_mb_non_batch);
    SE_BIND(get_mb_flash_other);
    SE_BIND(get_mb_index, "h", "frame_no");
    SE_BIND(draw_swarm_status, "ci", "fx", "list", "pass", "w_time");
    SE_BIND(group_glow_marks, "glow_queue", "mb_marked", "brands", "w_time");

    // Network.
    ClassDB::bind_static_method("SimEnemies", D_METHOD("net_local", "h"), &SimEnemies::net_local);
    // Bound as an ordinary method, so it needs a SimEnemies object, while the static net_local
    // above can be called on the class itself.
    SE_BIND(net_local_ref, "o");
    SE_BIND(net_correct, "enemies", "cx", "snap_px");
    SE_BIND(mirror_move, "enemies", "heroes", "dt", "depth", "room");

    // Hits.
    ClassDB::bind_static_method("SimEnemies", D_METHOD("hit_plain", "h"), &SimEnemies::hit_plain);
    SE_BIND(hit_sum, "h", "dmg", "opts", "forced", "k1", "k2", "rng", "st");
    // The two defaults fill the last two arguments, forced and ks: a call with eleven arguments
    // ends at now_time and gets two empty arrays.
    ClassDB::bind_method(D_METHOD("hit_many", "handles", "dmgs", "dirs", "opts", "kb", "kb_max", "rng", "st", "leech_t", "leech_gap", "now_time", "forced", "ks"), &SimEnemies::hit_many, DEFVAL(PackedByteArray()), DEFVAL(PackedFloat64Array()));
    // Returns nothing to scripts; the bool that says whether hp is <= 0 is given to native callers
    // by apply_hit_status.
    SE_BIND(hit_status, "h", "opts", "dir", "kb", "kb_max", "rng", "st", "now_time");

    // Foe queries.
    SE_BIND(foes_in, "enemies", "query", "c", "r");
    SE_BIND(foes_on, "enemies", "query", "a", "b", "half");

    // Behaviour context.
    ClassDB::bind_static_method("SimEnemies", D_METHOD("set_once_clips", "names", "lens"), &SimEnemies::set_once_clips);
    // Not static, unlike set_once_clips above: the pass context belongs to one object, so a script
    // must call this on the object that runs the pass.
    SE_BIND(set_pass_ctx, "vel", "face", "marks_empty", "time");

    // Swarm drawing.
    SE_BIND(swarm_fill_store, "list", "corpses", "vr", "n_pages", "sh_size", "page_rids", "sh_rid");
    // clang-format on
}

#undef SE_BIND

} // namespace oskel
