#include "enemies/sim_enemies.hpp"

#include <godot_cpp/core/class_db.hpp>

namespace oskel {

using namespace godot;

// The script method table of SimEnemies: one line per method, in the table's order. The groups built
// elsewhere take their places in it as they arrive: the EnemyRef conversions after the handles, the clocks
// and hits among the fields, then the enemy passes, drawing, network, hit, query and behaviour-context
// groups.
#define SE_BIND(p_method, ...) ClassDB::bind_method(D_METHOD(#p_method, ##__VA_ARGS__), &SimEnemies::p_method)

void SimEnemies::_bind_methods() {
    // clang-format off
    // Handles.
    SE_BIND(set_enemy_script, "script");
    SE_BIND(alloc_handle);
    SE_BIND(free_handle, "h");
    SE_BIND(valid_handle, "h");
    SE_BIND(capacity);
    SE_BIND(live_count);

    // Fields and definitions.
    SE_BIND(field_names);
    SE_BIND(replicated_fields);
    SE_BIND(defaults_dict);
    SE_BIND(get_field, "h", "field_id");
    SE_BIND(set_field, "h", "field_id", "val");
    SE_BIND(get_by_name, "h", "name");
    SE_BIND(set_by_name, "h", "name", "val");
    SE_BIND(apply_dict, "h", "d");
    ClassDB::bind_method(D_METHOD("snapshot_dict", "h", "full"), &SimEnemies::snapshot_dict, DEFVAL(true));
    SE_BIND(init_enemy, "h", "kind", "def", "pos", "max_hp", "speed", "t", "seed", "cd", "born_time");
    // clang-format on
}

#undef SE_BIND

} // namespace oskel
