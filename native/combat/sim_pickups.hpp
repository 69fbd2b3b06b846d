#pragma once

// SimPickups: the module that moves pickups natively. The scripts keep their pickups as Arrays of
// PickupRef and call, every frame, drop_step (falling and sliding), step (hero choice, magnet pull, lift
// and flight, reported as events), compact (removing collected pickups), and for drawing prep_draw (the
// frame's draw batch) and gd_drawables (the pickups left to the scripts), after handing the looks over once
// with set_looks. All pickup state stays in the PickupStore; the object itself keeps the per-hero magnet
// notes, the looks and its reused scratch.
//
// An element of a list that is not a PickupRef, or whose ref fails the handle rule, is skipped: no pass
// writes through a stale ref, so nothing lands in slot 0.

#include "combat/pickup_looks.hpp"
#include "frame/sim_module.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

// Bits of a hero's entry in the step's `hero_fl`.
namespace PickupHeroFlags {
constexpr int32_t CHOOSABLE = 1;    // may be chosen as the nearest hero of a pickup
constexpr int32_t ABANDONED = 2;    // no longer a flight target: its pickups choose again every step
constexpr int32_t COLLECTS = 4;     // pulls magnetic pickups, reports touches of the others
constexpr int32_t TAKES_HEARTS = 8; // the only heroes that pull hearts
} // namespace PickupHeroFlags

// Codes of the step's events, (code, index in the list, hero index) triples.
namespace PickupEvent {
constexpr int32_t AIRBORNE = 1; // an idle pickup still in the air
constexpr int32_t TOUCH = 2;    // an idle non-magnetic pickup within reach of a collecting hero
constexpr int32_t FLIGHT_A = 3; // a flying pickup moved; 3 or 4 with even chance
constexpr int32_t FLIGHT_B = 4;
constexpr int32_t ARRIVED = 5; // the flight reached its end, after that step's 3 or 4
} // namespace PickupEvent

// The heroes of one step, as the scripts pass them: h entries each, indexed by hero.
struct PickupHeroes {
    const godot::Vector2 *pos = nullptr;
    const int32_t *flags = nullptr;
    const double *reach = nullptr; // magnet reach
    int32_t count = 0;
};

class SimPickups : public SimModule {
    GDCLASS(SimPickups, SimModule)

public:
    // note_magnet takes hero indices 0..MAGNET_NOTE_LAST, 65 of them.
    static constexpr int32_t MAGNET_NOTE_LAST = 64;

    SimPickups() { order = DEFAULT_ORDER; }

    void load_content(CombatSim *, const godot::String &, const godot::Dictionary &) override {}
    void step(CombatSim *, float) override {}
    void render(CombatSim *, const godot::RID &, int32_t, int32_t, float) override {}
    void clear(CombatSim *) override {}

    // Script methods, in binding order (step_list is bound as "step": the module hook owns the C++ name).
    godot::Array step_list(const godot::Array &p_list, double p_dt,
                           const godot::PackedVector2Array &p_hero_pos,
                           const godot::PackedInt32Array &p_hero_fl,
                           const godot::PackedFloat64Array &p_hero_mag, bool p_in_combat, bool p_solo);
    void compact(const godot::Array &p_list);
    void drop_step(const godot::Array &p_list, double p_dt, godot::Object *p_room);
    void set_looks(const godot::Array &p_looks, double p_twinkle_dur, int64_t p_version);
    int64_t looks_version() const;
    void note_magnet(int64_t p_hero, double p_reach);
    double noted_magnet(int64_t p_hero) const;
    godot::Array prep_draw(const godot::Array &p_list, double p_w_time, int64_t p_local_i, bool p_cull,
                           const godot::Rect2 &p_vr, int64_t p_frame) const;
    godot::Array gd_drawables(const godot::Array &p_list, bool p_cull, const godot::Rect2 &p_vr,
                              int64_t p_local_i, bool p_nat, int64_t p_frame) const;

    // The step's native form: fills step_events() and step_points(), reusing their storage. The heroes'
    // arrays are read for their first count entries.
    void step_native(const godot::Array &p_list, double p_dt, const PickupHeroes &p_heroes, bool p_in_combat,
                     bool p_solo);
    const std::vector<int32_t> &step_events() const { return events; }
    const std::vector<godot::Vector2> &step_points() const { return points; }

    const PickupLooks &get_looks() const { return looks; }
    // Checks the looks; true when they hold. For tests and the call fuzzer.
    bool validate() const { return looks.validate(); }

protected:
    static void _bind_methods();

private:
    std::vector<double> magnet_reach; // per hero index, written by note_magnet
    PickupLooks looks;
    std::vector<int32_t> events;        // the last step's PickupEvent triples
    std::vector<godot::Vector2> points; // the last step's flight points, old and new position per event
    // Refs that compact() removed, held until the list is rewritten; kept for its storage only.
    std::vector<godot::Variant> compact_hold;

    void emit(int32_t p_code, int64_t p_index, int32_t p_hero);
};

} // namespace oskel
