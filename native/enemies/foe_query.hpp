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

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class CrowdCore;

struct BigFoe {
    int32_t index; // position of the enemy in the Array of the last query-list build
    int32_t slot;  // its store slot
};

// The enemies that had a hit shape at the last query-list build that received a CrowdCore.
std::vector<BigFoe> &big_foe_list();

// The candidate indices of SimEnemies' running circle or segment query.
std::vector<int32_t> &foe_candidates();

// Adds to r_list (ascending, no index twice) the index of every listed big foe that is still alive with a hit
// shape whose bounding circle touches the circle (p, r), vertical distances divided by y_scale; keeps r_list
// ascending.
void merge_big_foes(std::vector<int32_t> &r_list, const godot::Vector2 &p_p, double p_r, double p_y_scale);

// Replaces r_list with the candidate indices of a query about (p, r) over an enemies Array of p_count
// elements: the crowd grid's members near the circle plus the big foes reaching it when there is a query
// grid and more than 13 enemies, else every index. Reuses r_list's storage.
void gather_foe_candidates(std::vector<int32_t> &r_list, int64_t p_count, const CrowdCore *p_query,
                           const godot::Vector2 &p_p, double p_r);

} // namespace oskel
