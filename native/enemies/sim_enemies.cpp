/*
 * Passes script calls about enemy handles, fields, defaults and snapshots on to the object that
 * enemy_store() returns. Each method fetches it anew and keeps nothing here, so a write made
 * through one SimEnemies is what another reads. Handles, field ids and values go through
 * unchecked, which leaves their handling to the store. Only the two field-name lists come from a
 * free function instead.
 */
#include "enemies/sim_enemies.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

namespace oskel {

using namespace godot;

SimEnemies::SimEnemies() {
    order = ORDER;
    // The result is dropped, so this call counts only for what enemy_store() does when it is
    // reached.
    enemy_store();
}

void SimEnemies::set_enemy_script(const Ref<Script> &p_script) {
    enemy_store().enemy_script = p_script;
}

int64_t SimEnemies::alloc_handle() {
    // Both pointer arguments are null, since this method gives a script no way to supply them.
    return enemy_store().alloc(nullptr, nullptr);
}

void SimEnemies::free_handle(int64_t p_h) {
    enemy_store().release(p_h);
}

bool SimEnemies::valid_handle(int64_t p_h) {
    return enemy_store().is_live(p_h);
}

int64_t SimEnemies::capacity() {
    return enemy_store().capacity();
}

int64_t SimEnemies::live_count() {
    return enemy_store().live_count;
}

// Shares its source with replicated_fields; the flag, false here and true there, is the whole
// difference.
Array SimEnemies::field_names() {
    return enemy_field_name_array(false);
}

Array SimEnemies::replicated_fields() {
    return enemy_field_name_array(true);
}

Dictionary SimEnemies::defaults_dict() {
    return enemy_store().defaults_dict();
}

Variant SimEnemies::get_field(int64_t p_h, int64_t p_field_id) {
    return enemy_store().get_field(p_h, p_field_id);
}

void SimEnemies::set_field(int64_t p_h, int64_t p_field_id, const Variant &p_val) {
    enemy_store().set_field(p_h, p_field_id, p_val);
}

Variant SimEnemies::get_by_name(int64_t p_h, const StringName &p_name) {
    return enemy_store().get_by_name(p_h, p_name);
}

void SimEnemies::set_by_name(int64_t p_h, const StringName &p_name, const Variant &p_val) {
    enemy_store().set_by_name(p_h, p_name, p_val);
}

void SimEnemies::apply_dict(int64_t p_h, const Dictionary &p_d) {
    enemy_store().apply_dict(p_h, p_d);
}

// `full` is accepted for the scripts' sake; every snapshot is full.
Dictionary SimEnemies::snapshot_dict(int64_t p_h, bool) {
    return enemy_store().snapshot_dict(p_h);
}

void SimEnemies::init_enemy(int64_t p_h, const String &p_kind, const Dictionary &p_def, const Vector2 &p_pos,
                            float p_max_hp, float p_speed, float p_t, float p_seed, float p_cd,
                            double p_born_time) {
    enemy_store().init_enemy(p_h, p_kind, p_def, p_pos, p_max_hp, p_speed, p_t, p_seed, p_cd, p_born_time);
}

} // namespace oskel
