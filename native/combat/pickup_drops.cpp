// SimPickups' list upkeep: drop_step lets fresh pickups fly out, fall, bounce and slide to rest on the
// room's floor; compact removes the pickups the scripts marked gone.

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/sim_pickups.hpp"
#include "core/list_compact.hpp"
#include "enemies/crowd_core.hpp"

#include <cmath>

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

    // A removed element may hold the last reference to its ref, whose release (and the release of refs
    // inside its item) re-enters the store: compact_array releases them only after the list is rewritten.
    compact_array(p_list, compact_hold, [&](const Variant &p_element) {
        const PickupRef *ref = as_pickup_ref(p_element);
        return ref && s.state[size_t(ref->read_slot(s))] == PickupState::GONE;
    });
}

} // namespace oskel
