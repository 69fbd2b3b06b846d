#pragma once

// SimEnemies: the enemy module, and the class on which scripts find every enemy operation. The enemies
// themselves live in the process-wide EnemyStore; this object holds only the context of the frame and of
// the pass the behaviour code is running. Several objects may exist; they share the one store and each
// keeps its own context.
//
// Script handles here are bare slot numbers (see enemy_store.hpp), taken as the script's 64-bit integers
// so that no out-of-range value is cut down to a valid slot.

#include "enemies/swarm_cells.hpp"
#include "frame/sim_module.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class CrowdCore;
struct EnemyStore;
struct PassEvents;

class SimEnemies : public SimModule {
    GDCLASS(SimEnemies, SimModule)

public:
    static constexpr int32_t ORDER = 30;

    // Indices, into the enemies Array of the running pass, of the enemies the store pass steps natively.
    using PassList = std::vector<int32_t>;

    // Frame context, replaced by every prepare_frame.
    uint64_t rng = 0x9e3779b97f4a7c15ull; // xorshift64* state of the enemy behaviours
    godot::PackedVector2Array hero_pos;
    godot::PackedInt32Array hero_idx;
    double now_time = 0.0;
    uint64_t mirror_tick = 0; // mirror_move calls so far

    // Pass context.
    PassList pass_list;
    godot::Vector2 hero_vel;
    godot::Vector2 hero_face;
    bool marks_empty = true;
    // Both borrowed from the scripts' arguments of the running pass, valid only during that call.
    CrowdCore *crowd = nullptr;
    const godot::Array *pass_enemies = nullptr;
    int32_t asleep_cache = -1; // pass-asleep answer: -1 not yet known, 0 no, 1 yes
    // Outside a pass the borrowed pointers are null: no call leaves them set.
    bool pass_context_idle() const { return crowd == nullptr && pass_enemies == nullptr; }
    bool mirror_run = false; // a behaviour runs in mirrored form for a client

    // Draw lists, emptied and refilled every frame; scripts hold the same Arrays.
    godot::Array mb_non_batch;
    godot::Array mb_flash_other;

    // prepare_frame's separation input and output, one entry per element of its enemies Array. Resized
    // every frame, so they grow to the largest Array seen and then allocate no more.
    struct SeparationBuffers {
        std::vector<godot::Vector2> pos;
        std::vector<float> r;
        std::vector<int32_t> flags; // CrowdSepFlags
        std::vector<int32_t> slots; // the element's live slot, 0 for any other element
        std::vector<godot::Vector2> push;

        void resize(size_t p_n);
        // Every column holds the same number of entries.
        bool validate() const;
    };
    SeparationBuffers separation;

    // mirror_move's swarm members of the call (slots, in element order) and their cells, emptied and
    // refilled by every call, so they grow to the largest swarm seen and then allocate no more.
    struct MirrorBuffers {
        std::vector<int32_t> swarm;
        SwarmCellIndex cells; // members are indices into `swarm`

        // The cells list each member of `swarm` at most once, and nothing else.
        bool validate() const;
    };
    MirrorBuffers mirror;

    // The swarm steppers' cells and result lists, emptied and refilled by every call, so they grow to the
    // largest swarm seen and then allocate no more.
    struct SwarmBuffers {
        SwarmCellIndex cells; // members are the call's member indices
        size_t members = 0;   // members of the last call
        std::vector<int32_t> passed;
        std::vector<int32_t> contacts; // pairs (member, spot)
        // swarm_step_store's members: slots, speed factors and mode bits, by member.
        std::vector<int32_t> rows;
        std::vector<float> tscale;
        std::vector<int32_t> modes;

        // The cells list members of the last call at most once each, the lists fit that call, and the
        // store members' arrays run in step.
        bool validate() const;
    };
    SwarmBuffers swarm_work;

    SimEnemies();

    // The module hooks: the enemies' work is done through the script methods below.
    void load_content(CombatSim *, const godot::String &, const godot::Dictionary &) override {}
    void step(CombatSim *, float) override {}
    void render(CombatSim *, const godot::RID &, int32_t, int32_t, float) override {}
    void clear(CombatSim *) override {}

    // Script methods, in binding order.
    void set_enemy_script(const godot::Ref<godot::Script> &p_script);
    int64_t alloc_handle();
    void free_handle(int64_t p_h);
    bool valid_handle(int64_t p_h);
    int64_t capacity();
    int64_t live_count();
    godot::Variant get_ref(int64_t p_h);
    godot::PackedInt32Array handles_of(const godot::Array &p_enemies);
    godot::Array refs_of(const godot::PackedInt32Array &p_handles);
    godot::Array field_names();
    godot::Array replicated_fields();
    godot::Dictionary defaults_dict();
    godot::Variant get_field(int64_t p_h, int64_t p_field_id);
    void set_field(int64_t p_h, int64_t p_field_id, const godot::Variant &p_val);
    godot::Variant get_by_name(int64_t p_h, const godot::StringName &p_name);
    void set_by_name(int64_t p_h, const godot::StringName &p_name, const godot::Variant &p_val);
    void apply_dict(int64_t p_h, const godot::Dictionary &p_d);
    godot::Dictionary snapshot_dict(int64_t p_h, bool p_full);
    void run_clocks(const godot::PackedInt32Array &p_handles, float p_dt);
    void init_enemy(int64_t p_h, const godot::String &p_kind, const godot::Dictionary &p_def,
                    const godot::Vector2 &p_pos, float p_max_hp, float p_speed, float p_t, float p_seed,
                    float p_cd, double p_born_time);
    void knock(int64_t p_h, const godot::Vector2 &p_impulse, float p_kb_max);
    bool damage(int64_t p_h, float p_amount, const godot::Vector2 &p_dir, float p_kb, float p_kb_max,
                int64_t p_status_mask, float p_freeze_dur, float p_curse_dur, float p_stun_dur,
                double p_now_time);
    godot::PackedInt32Array dot_hits(const godot::PackedInt32Array &p_handles,
                                     const godot::PackedFloat32Array &p_dmgs,
                                     const godot::Ref<godot::RandomNumberGenerator> &p_rng,
                                     const godot::PackedFloat64Array &p_st, double p_now_time);
    godot::Array monster_pass(const godot::PackedVector2Array &p_v2, const godot::PackedFloat32Array &p_f,
                              const godot::PackedInt32Array &p_st, const godot::Vector2 &p_hero, float p_dt,
                              float p_tempo, bool p_alive, float p_reach, godot::Object *p_room);
    godot::Array swarm_step(const godot::PackedVector2Array &p_pos, const godot::PackedVector2Array &p_vel,
                            const godot::PackedVector2Array &p_kb, const godot::PackedVector2Array &p_aim,
                            const godot::PackedFloat32Array &p_speed,
                            const godot::PackedFloat32Array &p_charge,
                            const godot::PackedFloat32Array &p_seed, const godot::PackedFloat32Array &p_rad,
                            const godot::PackedFloat32Array &p_tscale, const godot::PackedInt32Array &p_fl,
                            const godot::PackedVector2Array &p_spots, const godot::Rect2 &p_view,
                            const godot::Rect2 &p_vr, const godot::Vector2 &p_half, int64_t p_lod, float p_dt,
                            bool p_alive, float p_reach, godot::Object *p_room);
    void prepare_frame(const godot::Array &p_enemies, godot::Object *p_crowd_core, float p_dt,
                       const godot::PackedVector2Array &p_hero_pos, const godot::PackedInt32Array &p_hero_idx,
                       double p_now_time);
    godot::Array begin_pass_store(const godot::Array &p_enemies, int64_t p_pass_hero, float p_dt,
                                  int64_t p_depth, float p_depth_tempo, bool p_mirror, bool p_berserk_now);
    godot::Array end_pass_store(const godot::Array &p_enemies, const godot::Array &p_ext_enemies,
                                const godot::PackedVector2Array &p_ext_want,
                                const godot::PackedFloat32Array &p_ext_ts, const godot::Vector2 &p_hero,
                                float p_dt, float p_tempo, int64_t p_depth, bool p_alive, float p_reach,
                                godot::Object *p_room, bool p_has_shatter);
    godot::PackedInt32Array coop_touch_list(const godot::Array &p_enemies,
                                            const godot::PackedVector2Array &p_hero_pos,
                                            const godot::PackedInt32Array &p_hero_idx, float p_reach,
                                            double p_now_time);
    void compact_live(const godot::Array &p_enemies);
    godot::Array regulars_of(const godot::Array &p_enemies);
    void build_query_list(const godot::Array &p_enemies, godot::Object *p_crowd_core, float p_cell);
    godot::Array swarm_step_store(const godot::Array &p_list, const godot::PackedVector2Array &p_spots,
                                  const godot::Rect2 &p_view, const godot::Rect2 &p_vr,
                                  const godot::Vector2 &p_half, int64_t p_lod, float p_dt, int64_t p_depth,
                                  bool p_alive, float p_reach, godot::Object *p_room, bool p_has_shatter);
    void setup_looks(godot::Object *p_art);
    void register_swarm_look(const godot::String &p_name, const godot::Array &p_frames, float p_fps,
                             const godot::Array &p_uvs, int64_t p_page);
    void draw_marks(godot::Object *p_ci, godot::Object *p_fx, const godot::Array &p_marked,
                    const godot::PackedVector2Array &p_feet, const godot::Array &p_by, double p_w_time);
    godot::Array prep_monsters(const godot::Array &p_enemies, godot::Object *p_mb_obj, int64_t p_pk_count,
                               const godot::PackedFloat32Array &p_pk_rects,
                               const godot::PackedColorArray &p_pk_mods, const godot::Array &p_pk_tex,
                               const godot::PackedFloat32Array &p_pk_keys,
                               const godot::PackedFloat32Array &p_pk_rim, const godot::Dictionary &p_sh_reg,
                               godot::Object *p_world, int64_t p_frame_no, int64_t p_rims_max, bool p_read_on,
                               float p_dens_k, bool p_cull, const godot::Rect2 &p_vr, bool p_brands,
                               double p_w_time, const godot::PackedVector2Array &p_rim_offsets,
                               const godot::Color &p_rim_col, const godot::Array &p_dying,
                               const godot::PackedFloat32Array &p_pk_shadows);
    godot::Array get_mb_non_batch() const;
    godot::Array get_mb_flash_other() const;
    int64_t get_mb_index(int64_t p_h, int64_t p_frame_no) const;
    void draw_swarm_status(godot::Object *p_ci, godot::Object *p_fx, const godot::Array &p_list,
                           int64_t p_pass, double p_w_time);
    godot::Array group_glow_marks(const godot::Array &p_glow_queue, const godot::Array &p_mb_marked,
                                  bool p_brands, double p_w_time);
    static bool net_local(int64_t p_h);
    bool net_local_ref(godot::Object *p_o);
    int64_t net_correct(const godot::Array &p_enemies, const godot::PackedInt32Array &p_cx, float p_snap_px);
    void mirror_move(const godot::Array &p_enemies, const godot::PackedVector2Array &p_heroes, float p_dt,
                     int64_t p_depth, godot::Object *p_room);
    static bool hit_plain(int64_t p_h);
    int64_t hit_sum(int64_t p_h, double p_dmg, const godot::Dictionary &p_opts, bool p_forced, double p_k1,
                    double p_k2, const godot::Ref<godot::RandomNumberGenerator> &p_rng,
                    const godot::PackedFloat64Array &p_st);
    godot::PackedInt64Array
    hit_many(const godot::PackedInt32Array &p_handles, const godot::PackedFloat64Array &p_dmgs,
             const godot::PackedVector2Array &p_dirs, const godot::Dictionary &p_opts, double p_kb,
             float p_kb_max, const godot::Ref<godot::RandomNumberGenerator> &p_rng,
             const godot::PackedFloat64Array &p_st, double p_leech_t, double p_leech_gap, double p_now_time,
             const godot::PackedByteArray &p_forced, const godot::PackedFloat64Array &p_ks);
    void hit_status(int64_t p_h, const godot::Dictionary &p_opts, const godot::Vector2 &p_dir, double p_kb,
                    float p_kb_max, const godot::Ref<godot::RandomNumberGenerator> &p_rng,
                    const godot::PackedFloat64Array &p_st, double p_now_time);
    godot::PackedInt32Array foes_in(const godot::Array &p_enemies, godot::Object *p_query,
                                    const godot::Vector2 &p_c, double p_r);
    godot::PackedInt32Array foes_on(const godot::Array &p_enemies, godot::Object *p_query,
                                    const godot::Vector2 &p_a, const godot::Vector2 &p_b, double p_half);
    static void set_once_clips(const godot::PackedStringArray &p_names,
                               const godot::PackedFloat32Array &p_lens);
    static void clear_once_clips();
    void set_pass_ctx(const godot::Vector2 &p_vel, const godot::Vector2 &p_face, bool p_marks_empty,
                      double p_time);
    godot::Array swarm_fill_store(const godot::Array &p_list, const godot::Array &p_corpses,
                                  const godot::Rect2 &p_vr, int64_t p_n_pages,
                                  const godot::Vector2 &p_sh_size, const godot::Array &p_page_rids,
                                  const godot::RID &p_sh_rid);

    // hit_status as native callers see it: damage's result, true when the enemy's hp is <= 0 afterwards.
    static bool apply_hit_status(int64_t p_h, const godot::Dictionary &p_opts, const godot::Vector2 &p_dir,
                                 double p_kb, float p_kb_max,
                                 const godot::Ref<godot::RandomNumberGenerator> &p_rng,
                                 const godot::PackedFloat64Array &p_st, double p_now_time);

    // The behaviour machine (behaviour/think.cpp): the frame every special kind shares (first-step set-up
    // of `m`, the state timer, the elite's first-step event), then the step of the enemy's kind, which
    // writes the move it wants and may set r_skip. True when `ai` is a special kind (16-60); for any other
    // id the frame still runs and r_move is left alone. Events go to r_events under p_index; p_dt is the
    // enemy's effective step. Reads the pass context (crowd, pass_enemies, asleep_cache), so a caller
    // outside the end pass sets that first.
    bool think(int32_t p_slot, int32_t p_index, PassEvents &r_events, godot::Vector2 &r_move, bool &r_skip,
               float p_dt, const godot::Vector2 &p_hero, float p_dist, const godot::Vector2 &p_dir,
               float p_reach);

    // think for a client's copy of a special kind (behaviour/mirror_move.cpp): the kind's wanted move
    // without its consequences. The enemy's state, timers, position, flags and the kinds' phase keys of `m`
    // come back as they were; what the kind wrote elsewhere (charge, air, face, sprite, other keys, the
    // draws from rng) stays. Events go to p_scratch, which is cleared first, and think's skip is dropped.
    bool think_mirrored(int32_t p_slot, int32_t p_index, godot::Vector2 &r_move, float p_dt,
                        const godot::Vector2 &p_hero, float p_dist, const godot::Vector2 &p_dir,
                        PassEvents &p_scratch);

    // Look indices of the look registry (behaviour/enemy_looks.cpp). Both may run the art object's script
    // code, which may grow the store: callers re-read columns by slot afterwards. A new name always gets a
    // record, so the answer is a valid index into looks_registry().looks until the next art generation.
    static int32_t resolve_look(const godot::String &p_name);
    // The look of the slot's sprite, or of its animation while `anim` is set, through the slot's caches.
    static int32_t look_name(int32_t p_slot, int32_t p_dflags);

    // The behaviours' random numbers (behaviour/pass_context.cpp). One xorshift64* step on `rng`: a float
    // in [0, 1) with 24 random bits.
    float next_random();
    // The chance test of an event of p_rate per second in a frame of p_dt: exactly one draw, also when the
    // event cannot fire, so the order of the tests fixes the sequence of draws.
    bool chance(float p_rate, float p_dt);
    // The number of heroes in parallel position and id arrays: an entry missing from either means no hero
    // there, so no reader goes past the shorter array.
    static int32_t hero_count(const godot::PackedVector2Array &p_pos, const godot::PackedInt32Array &p_ids) {
        const int64_t n = p_ids.size() < p_pos.size() ? p_ids.size() : p_pos.size();
        return int32_t(n < INT32_MAX ? n : INT32_MAX);
    }
    // The heroes of the frame context.
    int32_t hero_count() const { return hero_count(hero_pos, hero_idx); }

    // The ai, flags and motion half of the rule that picks the enemies the native passes move: a special
    // kind owned by no host-only flag, or a basic movement without host-only flags in one of the motion
    // states. Liveness, the dead bit and swarm membership are the caller's to test. It lives beside
    // net_local, which applies the same rule.
    static bool natively_stepped(const EnemyStore &p_store, int32_t p_slot);

protected:
    static void _bind_methods();
};

} // namespace oskel
