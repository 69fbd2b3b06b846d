#pragma once

// ResCore holds the elemental reaction rules. Each of HEROES heroes keeps a charge for each of ELEMENTS
// elements. A hit from a named damage source adds charge to the source's element; charges drain linearly
// with time. When a charge reaches the threshold and the hero is not cooling down, it triggers: with the
// strongest eligible partner element of the reaction table when there is one, else alone. A trigger empties
// the charges involved, scales all the hero's charges by the retention and starts the cooldown.
//
// Result codes of hit and charge:
//   -1      hit only: the source is not registered
//   0       nothing triggered (also for bad arguments, a source without an element, a non-finite now)
//   1..7    element code - 1 triggered alone
//   16 + r  reaction r = reactions[e][p] between the charged element e and the partner p
//
// ResCore reads no clock: every time arrives as `now`, in seconds. Script thread only.

#include "core/string_hash.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <unordered_map>

namespace oskel {

// The charges of one hero.
struct HeroResonance {
    double charge[7] = {0, 0, 0, 0, 0, 0, 0}; // never below 0 after a decay
    double last = 0;                          // the now of the last decay, the reference of the next
    double cooldown_until = 0;                // no trigger while now is below it
    // gain[0] scales every hit of the hero, gain[1 + e] the hits of element e.
    float gain[8] = {1, 1, 1, 1, 1, 1, 1, 1};
};

// The tuning of the rules, in the order `setup` reads them.
struct ResKnobs {
    double threshold = 60;      // charge at which an element triggers; charges reports charge / threshold
    double decay_rate = 1.4;    // charge lost per second
    double cooldown = 6;        // seconds after a trigger without another
    double partner_frac = 0.5;  // a partner needs charge >= threshold * partner_frac
    double hit_base = 0.35;     // base charge of one hit
    double hit_sqrt_coef = 0.2; // charge per square root of the hit value
    double hit_cap = 2.0;       // cap of one hit's charge before the critical factor and the gains
    double crit_mult = 1.5;     // factor of critical hits
};

class ResCore : public godot::RefCounted {
    GDCLASS(ResCore, godot::RefCounted)

public:
    static constexpr int32_t HEROES = 8;
    static constexpr int32_t ELEMENTS = 7;
    // The knobs in ResKnobs order, then the retention.
    static constexpr int32_t SETUP_VALUES = 9;
    static constexpr int32_t NO_REACTION = -1;
    static constexpr int32_t NO_ELEMENT = -1;
    static constexpr int64_t REACTION_CODE_BASE = 16;

    ResCore();

    // Script methods, in binding order.
    void setup(const godot::PackedFloat32Array &p_knobs);
    void set_reactions(const godot::PackedInt32Array &p_triples);
    void register_src(const godot::String &p_src, int64_t p_el);
    bool has_src(const godot::String &p_src) const;
    void set_gain(int64_t p_hero, const godot::PackedFloat32Array &p_gain);
    int64_t hit(int64_t p_hero, const godot::String &p_src, double p_v, bool p_crit, double p_now);
    int64_t charge(int64_t p_hero, int64_t p_el, double p_w, double p_now);
    godot::PackedFloat32Array charges(int64_t p_hero, double p_now);
    void reset(int64_t p_hero);
    void clear();

    // Triggers element p_e of the hero when its charge has reached the threshold and the hero is not
    // cooling down; returns the result code. Run after every change of a charge.
    int64_t resolve_reaction(int32_t p_hero, int32_t p_e, double p_now);

    // Checks the invariants: the reaction table is symmetric and every source maps to an element from
    // NO_ELEMENT to ELEMENTS - 1. True when they hold.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    void clear_reactions();
    // Drains the hero's charges linearly up to p_now; an earlier p_now only moves the reference back.
    void decay(HeroResonance &r_hero, double p_now) const;
    // Adds a finite increment; anything else adds nothing.
    static void add_charge(HeroResonance &r_hero, int32_t p_e, double p_amount);

    HeroResonance heroes[HEROES];
    std::unordered_map<godot::String, int32_t, StringHash> sources; // name -> element, NO_ELEMENT when none
    ResKnobs knobs;
    double retention = 0.5;                // factor of all the hero's charges after a trigger
    int32_t reactions[ELEMENTS][ELEMENTS]; // reaction id, or NO_REACTION; symmetric
};

} // namespace oskel
