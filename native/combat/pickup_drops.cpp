// SimPickups' list upkeep: drop_step lets fresh pickups fly out, fall, bounce and slide to rest on the
// room's floor; compact removes the pickups the scripts marked gone.

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/sim_pickups.hpp"
#include "enemies/crowd_core.hpp"

#include <cmath>
#include <utility>

namespace oskel {

using namespace godot;

namespace {

constexpr double GRAVITY = 340.0;         // pixels per second squared, pulling `vz` down
constexpr double GROUND_DAMPING = 3.0;    // `vel` loses this share per second
constexpr double BOUNCE = 0.35;           // share of the vertical speed kept by a bounce
constexpr double BOUNCE_MIN_SPEED = 40.0; // landings at or below this speed stop bouncing
constexpr float DROP_RADIUS = 3.0f;       // the body that the room pushes out of walls

} // namespace

void SimPickups::drop_step(const Array &p_list, double p_dt, Object *p_room) {
    const double g = GRAVITY * p_dt;
    const double k = 1.0 - GROUND_DAMPING * p_dt;
    const float damping = k > 0.0 ? float(k) : 0.0f;
    const CrowdCore *room = Object::cast_to<CrowdCore>(p_room);

    // Neither resolve() nor anything else here reaches a script or a destructor.
    PickupStore &s = pickup_store();
    const int64_t n = p_list.size();
    for (int64_t i = 0; i < n; ++i) {
        const size_t slot = size_t(live_pickup_slot(p_list[i], s));
        if (slot == PICKUP_DEFAULT_SLOT || s.state[slot] != PickupState::IDLE) continue;
        // Resting; NaN counts as moving.
        if (s.vz[slot] == 0.0 && s.z[slot] <= 0.0) continue;

        const double vz = s.vz[slot] - g;
        const double z = s.z[slot] + vz * p_dt;
        if (z <= 0.0) {
            s.z[slot] = 0.0;
            s.vz[slot] = std::fabs(vz) > BOUNCE_MIN_SPEED ? -BOUNCE * vz : 0.0;
        } else {
            s.z[slot] = z;
            s.vz[slot] = vz;
        }
        const Vector2 p = s.pos[slot] + s.vel[slot] * float(p_dt);
        s.pos[slot] = room ? room->resolve(p, DROP_RADIUS, false) : p;
        s.vel[slot] *= damping;
    }
}

void SimPickups::compact(const Array &p_list) {
    const PickupStore &s = pickup_store();
    // A closed store has no slot 0 to read the state of stale refs from: nothing counts as gone.
    if (s.slot_count() == 0) return;

    // The removed elements are held here until the list has been rewritten and resized: one may hold the
    // last reference to its ref, whose release (and the release of refs inside its item) re-enters the
    // store. The storage is the member's, so compacting allocates nothing once it has grown.
    std::vector<Variant> removed = std::move(compact_hold);
    removed.clear();
    Array list = p_list;
    const int64_t n = list.size();
    int64_t kept = 0;
    for (int64_t j = 0; j < n; ++j) {
        const Variant &element = list[j];
        const PickupRef *ref = as_pickup_ref(element);
        if (ref && s.state[size_t(ref->read_slot(s))] == PickupState::GONE) {
            removed.push_back(element);
            continue;
        }
        if (kept != j) list[kept] = element;
        ++kept;
    }
    if (kept < n) list.resize(kept);
    removed.clear();
    if (compact_hold.capacity() < removed.capacity()) compact_hold = std::move(removed);
}

} // namespace oskel
