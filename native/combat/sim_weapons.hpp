#pragma once

// SimWeapons: the enemy questions of the heroes' melee and beam weapons. Which enemies lie in a circle
// (enemies_in), which enemies a swept weapon touches at one of its sample points (touch), which enemies a
// chaining beam jumps through, as a chain or a branching tree (vein), and the beam itself drawn as jagged
// lightning with glows (vein_draw). The scripts decide what a hit does; nothing here writes the store.
//
// Every query walks indices into the call's `enemies` Array. `query` is the CrowdCore whose query list was
// built over that Array this frame; with it and more than 13 enemies only the enemies near the asked circle
// (and the big foes whose hit shapes reach it) are tested, otherwise every element. An element counts when
// the foe queries may take it (hittable_foe_slot): an EnemyRef passing the handle rule whose enemy is not
// dead, hidden or spawning in.
//
// No game state is kept: each call is complete in itself. The members are scratch reused from call to call,
// so that a query allocates only its answer and vein_draw nothing once its point array has grown.
//
// Script thread only. Nothing inside a call reaches a script or changes the store.

#include "enemies/foe_query.hpp"
#include "frame/sim_module.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class CrowdCore;
struct EnemyStore;

class SimWeapons : public SimModule {
    GDCLASS(SimWeapons, SimModule)

public:
    static constexpr int32_t ORDER = 10;

    SimWeapons() { order = ORDER; }

    void load_content(CombatSim *, const godot::String &, const godot::Dictionary &) override {}
    void step(CombatSim *, float) override {}
    void render(CombatSim *, const godot::RID &, int32_t, int32_t, float) override {}
    void clear(CombatSim *) override {}

    // Script methods, in binding order.
    godot::PackedInt32Array enemies_in(const godot::Array &p_enemies, godot::Object *p_query,
                                       const godot::Vector2 &p_p, double p_r);
    godot::PackedInt32Array touch(const godot::Array &p_enemies, godot::Object *p_query,
                                  const godot::Vector2 &p_c, double p_reach,
                                  const godot::PackedVector2Array &p_pts, double p_hit_r, bool p_air);
    godot::PackedInt32Array vein(const godot::Array &p_enemies, godot::Object *p_query,
                                 const godot::Vector2 &p_from, double p_range, double p_hop, int64_t p_links,
                                 int64_t p_fork, int64_t p_cap, const godot::Array &p_prev,
                                 const godot::Rect2 &p_rect);
    void vein_draw(godot::Object *p_ci, godot::Object *p_fx, const godot::Vector2 &p_from,
                   const godot::Array &p_chain, const godot::PackedInt32Array &p_par, int64_t p_seed,
                   const godot::Color &p_col, double p_wd);

    // Fills candidate_list() with the indices worth testing for the circle (c, r) over p_enemies: the members
    // of p_query's grid near it plus the big foes reaching it when p_query is a CrowdCore and there are more
    // than 13 enemies, else every index; ascending. The queries do the same with the big foes resolved once
    // per call.
    void candidates(const godot::Array &p_enemies, godot::Object *p_query, const godot::Vector2 &p_c,
                    double p_r);
    const std::vector<int32_t> &candidate_list() const { return candidate_indices; }

    // Checks the scratch between calls; true when it holds. For tests and the call fuzzer.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    std::vector<int32_t> candidate_indices; // ascending, no index twice
    BigFoeCircles big_foes;                 // resolved once per query call, on the grid path only
    std::vector<int32_t> found;             // the answer being built; for vein also the chain, in pairs
    std::vector<int32_t> prev_slots;        // vein's previous targets, sorted
    // Per element of vein's Array, what the picks have learnt of it: VEIN_UNSEEN (always, between calls),
    // the slot of an enemy it may pick, VEIN_NEVER or VEIN_TAKEN. Each element is resolved once per call.
    std::vector<int32_t> vein_state;
    std::vector<int32_t> vein_seen;        // the elements whose state a call has set, to restore them
    godot::PackedVector2Array bolt_points; // one lightning segment's points

    // The query's set-up: the grid to use (null for a scan) with the big foes resolved for it.
    const CrowdCore *begin_query(const godot::Array &p_enemies, godot::Object *p_query);
    void gather(int64_t p_count, const CrowdCore *p_query, const godot::Vector2 &p_c, double p_r);

    struct VeinPick;
    int32_t pick(const VeinPick &p_ask, const godot::Vector2 &p_q, double p_r);
};

// The lightning of one vein segment. Its jitter depends only on the seed hash, the node index and the
// segment index, so a beam redrawn with the same seed keeps its shape.
struct VeinBolt {
    // A segment is cut into one piece per 12 px of its length, within these bounds.
    static constexpr int32_t MIN_SEGMENTS = 4;
    static constexpr int32_t MAX_SEGMENTS = 10;

    // The seed's flicker hash: the low 32 bits of the seed times 0x9E3779B1, wrapping.
    static uint32_t seed_hash(int64_t p_seed);
    // The beam's brightness, in [0.82, 1].
    static double flicker(uint32_t p_hash);
    // The points of node p_node's segment from p_start to p_end, rounded per component, into r_points
    // (resized to fit); false, leaving them untouched, when the segment is shorter than 2 px or not finite.
    static bool points(const godot::Vector2 &p_start, const godot::Vector2 &p_end, uint32_t p_node,
                       uint32_t p_hash, godot::PackedVector2Array &r_points);
    // The time of node p_node's glow: negative (the effects clock) for negative seeds.
    static double glow_time(int64_t p_seed, int64_t p_node);
};

} // namespace oskel
