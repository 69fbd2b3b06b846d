#pragma once

// SimShots: the module that steps the scripts' shots. The scripts keep their shots as Arrays of ShotRef and
// run, once per hero pass, wants_target (then set the targets it asks for), step, their own reaction to the
// events and candidates, quiet_ends and compact. All shot state stays in the ShotStore; this object keeps
// the hostile kinds, its step counter and reused scratch.
//
// The step counter is this object's own and each shot keeps the stamp of the last step that took it:
// quiet_ends and compact belong to the object that stepped the list, and see only what its latest step
// stamped. Two objects stepping overlapping lists would confuse each other's stamps.
//
// An element of a list that is not a ShotRef, or whose ref fails the handle rule, is skipped: no pass
// writes through a stale ref, so nothing lands in record 0.
//
// Re-entrancy: nothing inside a step, wants_target or quiet_ends reaches a script or destroys an engine
// value. Values that a step drops (the keys of emptied `hit` Dictionaries) and the refs that compact
// removes are held until the walk is over, so the record array, the enemy columns and the list stay put
// while they are walked.

#include "combat/gun_looks.hpp"
#include "enemies/foe_query.hpp"
#include "frame/sim_module.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class CrowdCore;
class FxDraw;
struct EnemyStore;
struct ShotRecord;

// Codes of the step's events. Per shot and step they come in this order: a special motion gives at most
// ORBIT_LAUNCH, or SKY_LOB then LOB_LANDED, and nothing else; otherwise PULL, at most one trail code
// (GUN_TRAIL .. PLAIN_TRAIL), then either ENDED_AT_WALL, or BOUNCED followed by at most one of HERO_HIT
// and CANDIDATES, or at most one of HERO_HIT and CANDIDATES.
namespace ShotEvent {
constexpr int32_t ORBIT_LAUNCH = 1; // p1 = p2 = the launch point
constexpr int32_t SKY_LOB = 2;      // p1, p2 = the drawn point before and after the step
constexpr int32_t LOB_LANDED = 3;   // p1 = p2 = `lob_to`
constexpr int32_t PULL = 4;         // p1 = p2 = the position before the move
constexpr int32_t GUN_TRAIL = 5;    // evolved, branded or heavy gun shot
constexpr int32_t GUN_TIMED_TRAIL = 6;
constexpr int32_t BRAND_TRAIL = 7;
constexpr int32_t HOSTILE_TRAIL = 8;
constexpr int32_t CARD_TRAIL = 9;
constexpr int32_t PLAIN_TRAIL = 10;
constexpr int32_t ENDED_AT_WALL = 11;
constexpr int32_t HERO_HIT = 12;
constexpr int32_t CANDIDATES = 13; // a, b = the run of candidates this shot added
constexpr int32_t BOUNCED = 14;    // p2 = the unit change of velocity (the wall normal)
} // namespace ShotEvent

// Ints of one event in the events array: code, index in the list, a, b; two positions go with it.
constexpr int32_t SHOT_EVENT_INTS = 4;

// The arguments of one step beside the list, in the script method's order. Pointers are borrowed for the
// call; count entries are read from each array.
struct ShotStepArgs {
    double dt = 0.0;
    int64_t pass = -1;
    int64_t heroes = 0;
    godot::Vector2 hc;
    godot::Vector2 hero_pos;
    const godot::Vector2 *chests = nullptr;
    int64_t chest_count = 0;
    const CrowdCore *room = nullptr;
    bool connected = false;
    godot::Vector2 half;
    const godot::Vector2 *screens = nullptr;
    int64_t screen_count = 0;
    const godot::Array *enemies = nullptr; // null: no enemies
    const CrowdCore *query = nullptr;
    bool evo_trail = false;
    bool blockers = false;
};

class SimShots : public SimModule {
    GDCLASS(SimShots, SimModule)

public:
    static constexpr int32_t ORDER = 20;

    // Everything one shot's enemy test needs, built once per step.
    struct CandidateContext {
        const godot::Array *enemies = nullptr;
        int64_t count = 0;
        // Per element of enemies: the slot of a live, visible enemy that is not spawning in, else -1.
        const int32_t *hittable = nullptr;
        const EnemyStore *store = nullptr;
        const ShotRecord *shot = nullptr;
        std::vector<int32_t> *candidates = nullptr;
    };

    SimShots() { order = ORDER; }

    void load_content(CombatSim *, const godot::String &, const godot::Dictionary &) override {}
    void step(CombatSim *, float) override {}
    void render(CombatSim *, const godot::RID &, int32_t, int32_t, float) override {}
    void clear(CombatSim *) override {}

    // Script methods, in binding order (step_list is bound as "step": the module hook owns the C++ name).
    void set_gun_look(const godot::String &p_sprite, const godot::Array &p_regions, double p_fps,
                      const godot::RID &p_sheet, const godot::RID &p_glow, const godot::Color &p_halo,
                      int64_t p_version);
    bool has_gun_look(const godot::String &p_sprite, int64_t p_version) const;
    int64_t draw_run(godot::Object *p_ci, const godot::Array &p_list, int64_t p_from, int64_t p_pass,
                     bool p_skip_other, int64_t p_cur, godot::Object *p_fx, double p_w_time, bool p_halo_on,
                     int64_t p_version, bool p_only);
    void set_hostile_kinds(const godot::PackedStringArray &p_kinds);
    godot::PackedInt32Array wants_target(const godot::Array &p_list, double p_dt, int64_t p_pass,
                                         int64_t p_heroes) const;
    godot::Array step_list(const godot::Array &p_list, double p_dt, int64_t p_pass, int64_t p_heroes,
                           const godot::Vector2 &p_hc, const godot::Vector2 &p_hero_pos,
                           const godot::PackedVector2Array &p_chests, godot::Object *p_room, bool p_connected,
                           const godot::Vector2 &p_half, const godot::PackedVector2Array &p_screens,
                           const godot::Array &p_enemies, godot::Object *p_query, bool p_evo_trail,
                           bool p_blockers);
    godot::PackedInt32Array quiet_ends(const godot::Array &p_list) const;
    void compact(const godot::Array &p_list);
    void draw_hostile(godot::Object *p_ci, godot::Object *p_fx, const godot::PackedStringArray &p_names,
                      const godot::PackedInt32Array &p_ints, const godot::PackedFloat64Array &p_nums,
                      const godot::PackedColorArray &p_cols, const godot::Color &p_mark_col,
                      const godot::Color &p_rim);

    // The step's native form: fills step_events(), step_positions() and step_candidates(), reusing their
    // storage.
    void step_native(const godot::Array &p_list, const ShotStepArgs &p_args);
    const std::vector<int32_t> &step_events() const { return events; }
    const std::vector<godot::Vector2> &step_positions() const { return positions; }
    const std::vector<int32_t> &step_candidates() const { return candidates; }

    // Tests enemy k against the context's shot and appends k to its candidates when the shot touches it.
    static void add_candidate(const CandidateContext &p_context, int32_t p_k);

    const GunLooks &looks() const { return gun_looks; }
    int32_t get_kinds_version() const { return kinds_version; }
    int64_t get_step_counter() const { return step_counter; }
    // Checks the step's results, its scratch and the gun looks; true when they hold. For tests and the call
    // fuzzer.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    std::vector<godot::String> hostile_kinds;
    int32_t kinds_version = 0;
    int64_t step_counter = 0;
    std::vector<int32_t> foe_scratch; // candidate indices of one shot's enemy query
    GunLooks gun_looks;
    // Sprite names "hostile_<k>" of the hostile marks: kinds below HOSTILE_MARK_NAMES are kept once made
    // (empty until then), any other kind is built into other_mark_name at each use.
    static constexpr int32_t HOSTILE_MARK_NAMES = 32;
    std::vector<godot::String> mark_names;
    godot::String other_mark_name;

    std::vector<int32_t> events;           // the last step's events, SHOT_EVENT_INTS per event
    std::vector<godot::Vector2> positions; // two per event
    std::vector<int32_t> candidates;       // indices into the last step's enemies
    std::vector<int32_t> hittable;         // CandidateContext::hittable of the running step
    BigFoeCircles big_foes;                // the big foes of the running step, resolved with `hittable`
    // Engine values dropped during a walk, released after it; kept for their storage only.
    std::vector<godot::Variant> release_hold;

    struct ShotFrame;
    void step_shot(ShotRecord &r_shot, int64_t p_index, ShotFrame &r_frame);
    // Orbit or lob; true when the shot took one, which ends its step.
    bool step_special_motion(ShotRecord &r_shot, int64_t p_index, const ShotFrame &p_frame);
    void step_gun_modifiers(ShotRecord &r_shot, int64_t p_index, double p_dt);
    void steer(ShotRecord &r_shot, const ShotFrame &p_frame);
    void lay_trail(ShotRecord &r_shot, int64_t p_index, const ShotFrame &p_frame);
    // False when the shot ended at the wall.
    bool meet_walls(ShotRecord &r_shot, int64_t p_index, const ShotFrame &p_frame);
    void test_heroes(const ShotRecord &p_shot, int64_t p_index, const ShotFrame &p_frame);
    void collect_candidates(const ShotRecord &p_shot, int64_t p_index, ShotFrame &r_frame);
    void resolve_hittable(const godot::Array &p_enemies, int64_t p_count);
    void empty_hit(ShotRecord &r_shot);
    // The look p_shot is drawn from in a run of art version p_version, resolving and caching it in the
    // record when its sprite or the version changed; null when the run must stop at the shot.
    const GunLook *current_look(ShotRecord &r_shot, int32_t p_version) const;
    const godot::String &mark_name(int32_t p_kind);
    bool mark_names_hold() const;
    void emit(int32_t p_code, int64_t p_index, const godot::Vector2 &p_p1, const godot::Vector2 &p_p2,
              int32_t p_a = 0, int32_t p_b = 0);
};

// The pass a shot belongs to among p_heroes heroes: its owner, or 0 for hostile shots and owners out of
// range.
int64_t shot_pass(const ShotRecord &p_shot, int64_t p_heroes);

} // namespace oskel
