#pragma once

// The foe queries: which enemies of an Array a circle or a widened segment touches. Candidates come from the
// crowd grid's radius query, plus the big foes (enemies with a hit shape) whose bounding circle reaches the
// query area, since a shape's circles can lie farther from the enemy's position than the grid searches.
//
// Both lists here are process-wide and keep their storage between calls. The big-foe list describes the
// Array and slots of the last query-list build; its indices mean something only for that Array, so every
// user re-tests each candidate against the Array it holds.
//
// SimEnemies' build_query_list, foes_in and foes_on live in foe_query.cpp beside the lists they use.
//
// Script thread only; no locks.

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class CrowdCore;
struct EnemyStore;

// Up to this many enemies a plain scan costs less than the grid query and the merge.
constexpr int64_t FOE_SCAN_MAX = 13;

struct BigFoe {
    int32_t index; // position of the enemy in the Array of the last query-list build
    int32_t slot;  // its store slot
};

// The enemies that had a hit shape at the last query-list build that received a CrowdCore.
std::vector<BigFoe> &big_foe_list();

// The candidate indices of SimEnemies' running circle or segment query.
std::vector<int32_t> &foe_candidates();

// A listed big foe's bounding circle in world pixels, as resolved from the store.
struct BigFoeCircle {
    int32_t index; // position of the enemy in the Array of the last query-list build
    godot::Vector2 centre;
    float radius;
};

// The bounding circles of the listed big foes that are still alive with a hit shape, sorted by the x of
// their centres, so that a query looks only at the band of x its circle can reach.
struct BigFoeCircles {
    std::vector<BigFoeCircle> circles;
    float radius_max = 0.0f;
};

// Resolves the big-foe list into r_out. The circles hold while the enemy store does not change, so a pass
// of many queries resolves them once.
void resolve_big_foes(BigFoeCircles &r_out);

// Adds to r_list (ascending, no index twice) the index of every resolved big foe whose bounding circle
// touches the circle (p, r), vertical distances divided by y_scale; keeps r_list ascending.
void merge_big_foe_circles(std::vector<int32_t> &r_list, const BigFoeCircles &p_big,
                           const godot::Vector2 &p_p, double p_r, double p_y_scale);

// The same over the big-foe list as it stands now.
void merge_big_foes(std::vector<int32_t> &r_list, const godot::Vector2 &p_p, double p_r, double p_y_scale);

// Replaces r_list with the candidate indices of a query about (p, r) over an enemies Array of p_count
// elements: the crowd grid's members near the circle plus the big foes reaching it when there is a query
// grid and more than 13 enemies, else every index. p_big are the big foes as resolve_big_foes() gave them.
// Reuses r_list's storage.
void gather_foe_candidates(std::vector<int32_t> &r_list, int64_t p_count, const CrowdCore *p_query,
                           const BigFoeCircles &p_big, const godot::Vector2 &p_p, double p_r);

// The read slot of an EnemyRef (by the handle rule) whose enemy is neither dead nor hidden, else -1. A stale
// ref reads slot 0, which is dead.
int32_t shown_foe_slot(const godot::Variant &p_element, const EnemyStore &p_store);

// The read slot of element e of p_enemies when the foe queries may take it: shown and not spawning in
// (a NaN `spawn` counts as spawned), else -1; also -1 for an index outside the Array.
int32_t hittable_foe_slot(const godot::Array &p_enemies, int64_t p_e, const EnemyStore &p_store);

} // namespace oskel
