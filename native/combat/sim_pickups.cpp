#include "combat/sim_pickups.hpp"

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "core/packed_access.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace oskel {

using namespace godot;

namespace {

constexpr float TARGET_RISE = 12.0f; // flights end this far above the hero's feet, at its hands

constexpr double LIFT_TIME = 0.09;  // seconds of the hop before the flight
constexpr double LIFT_HEIGHT = 5.0; // height at the top of the hop
constexpr float LIFT_BACK_SPEED =
    18.0f; // pixels per second the pickup backs away from the hero while it hops

// The flight curve bends sideways by a random share of this, and its control point sits a little higher
// for coins, which arc more.
constexpr float BEND_PER_PX = 0.45f;
constexpr float BEND_MIN = 8.0f;
constexpr float BEND_MAX = 28.0f;
constexpr float CTRL_LIFT_COIN = -10.0f;
constexpr float CTRL_LIFT = -4.0f;
constexpr double FLIGHT_SPEED = 380.0; // pixels per second, before the duration is clamped
constexpr double FLIGHT_DUR_MIN = 0.12;
constexpr double FLIGHT_DUR_MAX = 0.32;

constexpr float TOUCH_REACH = 14.0f;   // a non-magnetic pickup is touched closer than this
constexpr double SOUL_PULL_AGE = 6.0;  // souls older than this fly to a collecting hero anyway
constexpr double SOUL_PULL_CALM = 0.4; // the same out of combat

using namespace PickupHeroFlags;

// The hero a pickup heads for, -1 when none qualifies. `owner` only filters the heroes 0..count-1: an owner
// outside that range leaves no hero at all, never an index past the arrays.
int32_t choose_hero(const PickupStore &p_s, size_t p_slot, int32_t p_state, const PickupHeroes &p_heroes,
                    bool p_solo) {
    if (p_solo) return 0;
    const int32_t to = p_s.to[p_slot];
    if (p_state >= PickupState::LIFT && to >= 0 && to < p_heroes.count && !(p_heroes.flags[to] & ABANDONED))
        return to;
    const int32_t owner = p_s.owner[p_slot];
    const Vector2 p = p_s.pos[p_slot];
    int32_t best = -1;
    float best_d2 = 0.0f;
    for (int32_t k = 0; k < p_heroes.count; ++k) {
        if (!(p_heroes.flags[k] & CHOOSABLE) || (owner >= 0 && owner != k)) continue;
        // Strictly nearer only, so ties go to the lower index.
        const float d2 = p_heroes.pos[k].distance_squared_to(p);
        if (best < 0 || d2 < best_d2) {
            best = k;
            best_d2 = d2;
        }
    }
    return best;
}

// The flight from the top of the hop to the target, along a quadratic curve bent to a random side.
void lay_out_flight(PickupStore &p_s, size_t p_slot, const Vector2 &p_target) {
    p_s.state[p_slot] = PickupState::FLIGHT;
    p_s.st[p_slot] = 0.0;
    const Vector2 from(p_s.pos[p_slot].x, p_s.pos[p_slot].y - float(p_s.z[p_slot]));
    const Vector2 mid = (from + p_target) / 2.0f;
    const float side = float(UtilityFunctions::randf_range(-1.0, 1.0));
    const float length = from.distance_to(p_target);
    const float bend = std::clamp(length * BEND_PER_PX, BEND_MIN, BEND_MAX);
    const Vector2 normal = Vector2(p_target.y - from.y, -(p_target.x - from.x)).normalized();
    const float lift = (p_s.kind_flags[p_slot] & PickupKindFlags::COIN) ? CTRL_LIFT_COIN : CTRL_LIFT;
    p_s.from[p_slot] = from;
    p_s.ctrl[p_slot] = mid + normal * side * bend + Vector2(0.0f, lift);
    p_s.dur[p_slot] = std::clamp(double(length) / FLIGHT_SPEED, FLIGHT_DUR_MIN, FLIGHT_DUR_MAX);
    p_s.z[p_slot] = 0.0;
}

} // namespace

Array SimPickups::step_list(const Array &p_list, double p_dt, const PackedVector2Array &p_hero_pos,
                            const PackedInt32Array &p_hero_fl, const PackedFloat64Array &p_hero_mag,
                            bool p_in_combat, bool p_solo) {
    const int64_t count = p_hero_pos.size();
    PickupHeroes heroes;
    if (count > 0 && count <= INT32_MAX && p_hero_fl.size() >= count && p_hero_mag.size() >= count) {
        heroes = {packed_read(p_hero_pos), packed_read(p_hero_fl), packed_read(p_hero_mag), int32_t(count)};
    }
    step_native(p_list, p_dt, heroes, p_in_combat, p_solo);

    PackedInt32Array out_events;
    out_events.resize(int64_t(events.size()));
    if (!events.empty())
        std::memcpy(packed_write(out_events), events.data(), events.size() * sizeof(int32_t));
    PackedVector2Array out_points;
    out_points.resize(int64_t(points.size()));
    std::copy(points.begin(), points.end(), packed_write(out_points));
    Array result;
    result.push_back(out_events);
    result.push_back(out_points);
    return result;
}

void SimPickups::step_native(const Array &p_list, double p_dt, const PickupHeroes &p_heroes, bool p_in_combat,
                             bool p_solo) {
    events.clear();
    points.clear();
    // Too few heroes for the arrays: nothing is touched, not even the ages.
    if (p_heroes.count <= 0) return;

    // Nothing in this loop reaches a script or a destructor, so the store keeps its columns throughout.
    PickupStore &s = pickup_store();
    const int64_t n = p_list.size();
    for (int64_t i = 0; i < n; ++i) {
        const size_t slot = size_t(live_pickup_slot(p_list[i], s));
        if (slot == PICKUP_DEFAULT_SLOT) continue;

        const int32_t state = s.state[slot];
        const int32_t d = choose_hero(s, slot, state, p_heroes, p_solo);
        s.t[slot] += p_dt;
        if (d < 0) continue;
        const Vector2 hero = p_heroes.pos[d];
        const Vector2 target(hero.x, hero.y - TARGET_RISE);

        switch (state) {
        case PickupState::LIFT: {
            s.st[slot] += p_dt;
            const double u = s.st[slot] / LIFT_TIME;
            s.z[slot] = LIFT_HEIGHT * std::sin(Math::PI * std::min(u, 1.0));
            s.pos[slot] += (s.pos[slot] - target).normalized() * LIFT_BACK_SPEED * float(p_dt);
            if (u >= 1.0) lay_out_flight(s, slot, target);
            break;
        }
        case PickupState::FLIGHT: {
            s.st[slot] += p_dt;
            const double dur = s.dur[slot];
            double u = s.st[slot] / dur;
            // Scripts and peers can write any duration: one that gives no finite progress ends the flight
            // at once instead of writing NaN into the position.
            if (!(dur > 0.0) || !std::isfinite(dur) || !std::isfinite(u)) u = 1.0;
            u = std::min(u, 1.0);
            const float e = float((1.6 - 0.6 * u) * u * u); // slow off the hop, fast into the hand
            const Vector2 from = s.from[slot], ctrl = s.ctrl[slot];
            const Vector2 a = from + (ctrl - from) * e;
            const Vector2 b = ctrl + (target - ctrl) * e;
            const Vector2 old_pos = s.pos[slot];
            s.pos[slot] = a + (b - a) * e;
            emit(UtilityFunctions::randf() < 0.5 ? PickupEvent::FLIGHT_B : PickupEvent::FLIGHT_A, i, d);
            points.push_back(old_pos);
            points.push_back(s.pos[slot]);
            // The state stays FLIGHT: the scripts collect on this event and set GONE.
            if (u >= 1.0) emit(PickupEvent::ARRIVED, i, d);
            break;
        }
        case PickupState::IDLE: {
            // NaN counts as moving.
            if (s.vz[slot] != 0.0 || s.z[slot] > 0.0) {
                emit(PickupEvent::AIRBORNE, i, d);
                break;
            }
            const float dist = s.pos[slot].distance_to(hero);
            const int32_t fl = p_heroes.flags[d];
            if (!s.magnetic[slot]) {
                if (dist < TOUCH_REACH && (fl & COLLECTS)) emit(PickupEvent::TOUCH, i, d);
                break;
            }
            const int32_t kind = s.kind_flags[slot];
            if (!(fl & COLLECTS) || ((kind & PickupKindFlags::HEART) && !(fl & TAKES_HEARTS))) break;
            const bool soul = kind & PickupKindFlags::SOUL;
            const double age = s.t[slot];
            if (double(dist) < p_heroes.reach[d] || (soul && age > SOUL_PULL_AGE) ||
                (soul && !p_in_combat && age > SOUL_PULL_CALM)) {
                s.state[slot] = PickupState::LIFT;
                s.st[slot] = 0.0;
                s.to[slot] = d;
            }
            break;
        }
        default: // GONE and states of the scripts' own only age
            break;
        }
    }
}

void SimPickups::note_magnet(int64_t p_hero, double p_reach) {
    if (p_hero < 0 || p_hero > MAGNET_NOTE_LAST) return;
    if (size_t(p_hero) >= magnet_reach.size()) magnet_reach.resize(size_t(p_hero) + 1, 0.0);
    magnet_reach[size_t(p_hero)] = p_reach;
}

double SimPickups::noted_magnet(int64_t p_hero) const {
    return p_hero >= 0 && p_hero < int64_t(magnet_reach.size()) ? magnet_reach[size_t(p_hero)] : 0.0;
}

void SimPickups::emit(int32_t p_code, int64_t p_index, int32_t p_hero) {
    events.push_back(p_code);
    events.push_back(int32_t(p_index));
    events.push_back(p_hero);
}

void SimPickups::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("step", "list", "dt", "hero_pos", "hero_fl", "hero_mag", "in_combat", "solo"), &SimPickups::step_list);
    ClassDB::bind_method(D_METHOD("compact", "list"), &SimPickups::compact);
    ClassDB::bind_method(D_METHOD("drop_step", "list", "dt", "room"), &SimPickups::drop_step);
    ClassDB::bind_method(D_METHOD("set_looks", "looks", "twinkle_dur", "version"), &SimPickups::set_looks);
    ClassDB::bind_method(D_METHOD("looks_version"), &SimPickups::looks_version);
    ClassDB::bind_method(D_METHOD("note_magnet", "hero", "reach"), &SimPickups::note_magnet);
    ClassDB::bind_method(D_METHOD("noted_magnet", "hero"), &SimPickups::noted_magnet);
    ClassDB::bind_method(D_METHOD("prep_draw", "list", "w_time", "local_i", "cull", "vr", "frame"), &SimPickups::prep_draw);
    ClassDB::bind_method(D_METHOD("gd_drawables", "list", "cull", "vr", "local_i", "nat", "frame"), &SimPickups::gd_drawables);
    // clang-format on
}

} // namespace oskel
