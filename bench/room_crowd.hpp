#pragma once

// The room of room_scene.hpp as a CrowdCore, and the crowd the shot and weapon benchmarks query: enemies
// over that room (radii 6-14, every 20th with a two-circle hit shape, positions uniform over the room),
// with the query list built over them on the room's CrowdCore.

#include "room_scene.hpp"

#include "enemies/crowd_core.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace benchscene {

// A CrowdCore holding the walled room of the benchmark scenes.
inline godot::Ref<oskel::CrowdCore> make_room() {
    godot::Ref<oskel::CrowdCore> crowd;
    crowd.instantiate();
    crowd->set_room(make_room_cells(), ROOM_COLS, ROOM_ROWS, ROOM_X1, ROOM_Y1);
    return crowd;
}

// Appends p_count new enemies to r_enemies, drawn from p_rng, and builds the query list of p_room over them.
inline void fill_room_crowd(godot::Array &r_enemies, int p_count, oskel::CrowdCore &p_room, Rng &p_rng) {
    godot::Ref<oskel::SimEnemies> enemies_module;
    enemies_module.instantiate();
    p_room.set_room(make_room_cells(), ROOM_COLS, ROOM_ROWS, ROOM_X1, ROOM_Y1);
    oskel::EnemyStore &store = oskel::enemy_store();
    for (int i = 0; i < p_count; ++i) {
        godot::Ref<oskel::EnemyRef> ref;
        ref.instantiate();
        const size_t slot = size_t(ref->slot());
        store.pos[slot] = godot::Vector2(p_rng.range(24, ROOM_X1 - 8), p_rng.range(48, ROOM_Y1 - 8));
        store.r[slot] = p_rng.range(6, 14);
        if (i % 20 == 0) {
            const float circles[8] = {-10, -14, 10, 1, 12, -8, 9, 1};
            store.set_hit_shape(int32_t(slot), circles, 2);
        }
        r_enemies.push_back(ref);
    }
    enemies_module->build_query_list(r_enemies, &p_room, 16.0f);
}

} // namespace benchscene
