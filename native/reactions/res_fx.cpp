#include "reactions/res_fx.hpp"

#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace oskel {

using namespace godot;

namespace {

// The enemy store's columns that tie effects to enemies, read in place. Pointers into the columns do not
// survive a grow of the store, so they are taken anew by each call and never kept.
struct EnemyColumns {
    int32_t slots = 0;
    const uint8_t *alive = nullptr;
    const uint32_t *generation = nullptr;
    const uint32_t *flags = nullptr;
    const Vector2 *pos = nullptr;
};

EnemyColumns enemy_columns() {
    const EnemyStore &store = enemy_store();
    return {store.capacity(), store.alive.data(), store.generation.data(), store.flags.data(),
            store.pos.data()};
}

bool is_live_enemy(const EnemyColumns &p_enemies, int32_t p_slot) {
    return p_enemies.alive[p_slot] != 0 && (p_enemies.flags[p_slot] & EnemyFlags::DEAD) == 0;
}

// The record follows its enemy while the slot is alive, undead and of the same generation; otherwise it
// stops following and keeps its last offset.
void follow_enemy(const EnemyColumns &p_enemies, ResEffect &r_record) {
    const int32_t s = r_record.enemy_slot;
    if (s < p_enemies.slots && is_live_enemy(p_enemies, s) && p_enemies.generation[s] == r_record.enemy_gen)
        r_record.offset = p_enemies.pos[s];
    else
        r_record.enemy_slot = 0;
}

// Whether the record's next strike is due at p_age. fired never goes below 0, so a count of 0 or below
// never strikes; the comparisons are written so that a NaN interval, delay or age is never due either.
bool next_strike_due(const ResEffect &p_record, double p_age) {
    // The due time first: it is the test that fails on almost every step.
    return p_age >= double(p_record.fired) * p_record.interval + p_record.delay &&
           p_record.fired < p_record.count && p_record.interval > 0 && p_age >= 0;
}

} // namespace

ResFx::ResFx() {
    records.reserve(MAX_RECORDS);
}

void ResFx::setup(const PackedColorArray &p_pals) {
    palettes.clear();
    const Color *colors = packed_read(p_pals);
    // A trailing partial group of colours is no palette.
    for (int64_t k = 0; k + 3 < p_pals.size(); k += 4) {
        EffectPalette pal;
        std::copy(colors + k, colors + k + 4, pal.colors);
        palettes.push_back(pal);
    }
}

int64_t ResFx::add(const PackedFloat32Array &p_fields) {
    if (p_fields.size() < RES_EFFECT_FIELDS) return -1;
    ResEffect record = effect_from_fields(packed_read(p_fields));
    if ((record.mode & RES_MODE_ATTACH_BIT) != 0 && record.kind > RES_ATTACH_MIN_KIND)
        attach_nearest_enemy(record);
    if (int32_t(records.size()) >= MAX_RECORDS) records.erase(records.begin());
    records.push_back(record);
    return int64_t(records.size()) - 1;
}

void ResFx::step(double p_now) {
    // A NaN or infinite clock would make every age meaningless; the previous time stays.
    if (!std::isfinite(p_now)) return;
    now = p_now;
    EnemyColumns enemies; // taken once, and only when a record follows an enemy
    bool have_enemies = false;
    // Erases in place while keeping the order, so the survivors are visited (and queue) in list order.
    // Nothing below adds or removes records, so the list's bounds hold for the whole pass.
    ResEffect *list = records.data();
    const size_t held = records.size();
    size_t kept = 0;
    for (size_t i = 0; i < held; ++i) {
        ResEffect &record = list[i];
        const double age = now - record.start;
        // A non-finite age (a NaN or infinite start) would never exceed the life, and the record would
        // stay for good; it goes like an expired one.
        if (!std::isfinite(age) || age > record.life + ERASE_MARGIN) continue;
        if (record.enemy_slot > 0) {
            if (!have_enemies) enemies = enemy_columns();
            have_enemies = true;
            follow_enemy(enemies, record);
        }
        if (next_strike_due(record, age)) queue_due_strikes(record, age);
        if (kept != i) list[kept] = record;
        ++kept;
    }
    records.erase(records.begin() + ptrdiff_t(kept), records.end());
}

void ResFx::set_heroes(const PackedVector2Array &p_feet) {
    const Vector2 *points = packed_read(p_feet);
    feet.assign(points, points + p_feet.size());
}

void ResFx::set_view(const Rect2 &p_view) {
    view = p_view;
    has_view = p_view.size.x > 0;
}

void ResFx::end_token(int64_t p_token, double p_fade) {
    if (std::isnan(p_fade)) return;
    for (ResEffect &record : records) {
        if (record.token != p_token) continue;
        const double age = std::max(now - record.start, 0.0);
        record.life = std::min(record.life, age + p_fade);
    }
}

void ResFx::clear() {
    records.clear();
    strikes.clear();
}

int64_t ResFx::count() const {
    return int64_t(records.size());
}

bool ResFx::alive(int64_t p_token) const {
    for (const ResEffect &record : records) {
        // A record that has not started yet counts as alive.
        if (record.token == p_token && now - record.start <= record.life) return true;
    }
    return false;
}

PackedFloat32Array ResFx::drain_strikes() {
    PackedFloat32Array out;
    out.resize(int64_t(strikes.size()));
    if (float *dst = packed_write(out)) std::memcpy(dst, strikes.data(), strikes.size() * sizeof(float));
    strikes.clear(); // keeps the capacity for the next frames
    return out;
}

Vector2 ResFx::strike_at(int64_t p_token, int64_t p_i) const {
    for (const ResEffect &record : records) {
        // The script's 64-bit index keeps its low 32 bits, as an int argument of the engine does.
        if (record.token == p_token) return strike_point(record, int32_t(uint32_t(uint64_t(p_i))));
    }
    return Vector2();
}

void ResFx::attach_nearest_enemy(ResEffect &r_record) {
    const EnemyColumns enemies = enemy_columns();
    const Vector2 centre = r_record.offset;
    const double reach = ATTACH_REACH + r_record.radius;
    double limit = reach * reach;
    for (int32_t s = ENEMY_FIRST_SLOT; s < enemies.slots; ++s) {
        if (!is_live_enemy(enemies, s)) continue;
        // Single precision, as the positions are; the strict test keeps the lowest slot on a tie.
        const float d2 = (enemies.pos[s] - centre).length_squared();
        if (double(d2) < limit) {
            r_record.enemy_slot = s;
            r_record.enemy_gen = enemies.generation[s];
            limit = d2;
        }
    }
}

bool ResFx::validate() const {
    if (records.size() > size_t(MAX_RECORDS)) return false;
    if (strikes.size() % STRIKE_FLOATS != 0) return false;
    for (const ResEffect &record : records) {
        if (record.fired < 0 || record.fired > std::max(record.count, 0)) return false;
        if (record.enemy_slot != 0 && record.enemy_slot < ENEMY_FIRST_SLOT) return false;
    }
    return true;
}

void ResFx::queue_due_strikes(ResEffect &r_record, double p_age) {
    for (int32_t queued = 0; queued < MAX_STRIKES_PER_STEP && next_strike_due(r_record, p_age); ++queued) {
        const Vector2 p = strike_point(r_record, r_record.fired);
        const float strike[STRIKE_FLOATS] = {
            float(r_record.token), float(r_record.fired), p.x, p.y, float(r_record.kind),
            float(r_record.hero),  float(r_record.radius)};
        strikes.insert(strikes.end(), std::begin(strike), std::end(strike));
        ++r_record.fired;
    }
}

// clang-format off
void ResFx::_bind_methods() {
    ClassDB::bind_method(D_METHOD("setup", "pals"), &ResFx::setup);
    ClassDB::bind_method(D_METHOD("add", "fields"), &ResFx::add);
    ClassDB::bind_method(D_METHOD("step", "now"), &ResFx::step);
    ClassDB::bind_method(D_METHOD("set_heroes", "feet"), &ResFx::set_heroes);
    ClassDB::bind_method(D_METHOD("set_view", "view"), &ResFx::set_view);
    ClassDB::bind_method(D_METHOD("end_token", "token", "fade"), &ResFx::end_token);
    ClassDB::bind_method(D_METHOD("clear"), &ResFx::clear);
    ClassDB::bind_method(D_METHOD("count"), &ResFx::count);
    ClassDB::bind_method(D_METHOD("alive", "token"), &ResFx::alive);
    ClassDB::bind_method(D_METHOD("drain_strikes"), &ResFx::drain_strikes);
    ClassDB::bind_method(D_METHOD("strike_at", "token", "i"), &ResFx::strike_at);
    ClassDB::bind_method(D_METHOD("draw_ground", "ci"), &ResFx::draw_ground);
    ClassDB::bind_method(D_METHOD("draw_top", "ci"), &ResFx::draw_top);
    ClassDB::bind_method(D_METHOD("draw_glow", "ci"), &ResFx::draw_glow);
}
// clang-format on

} // namespace oskel
