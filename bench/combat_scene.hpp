/*
 * Builds a crowded fight from a CombatCounts and advances it through CombatScene::run_stage, one
 * CombatStage at a time. The constructor fills the shared enemy, shot and pickup stores through
 * refs that the scene keeps in arrays, and sets up the simulations and drawers that work on them.
 * The stages share the hero positions, the crowd object and the time, which the first stage moves
 * on, so a frame has to run them in enum order. The last step of construction saves the shots' and
 * pickups' start, and restore_mix() writes it back between frames.
 */
#pragma once

// One crowded fight in the walled 960 x 640 room of room_scene.hpp, stepped and drawn through the natives the
// game's frame calls, in the game's order. The whole-frame benchmark times it stage by stage and a test steps
// it and checks that it stays sane (enemies move, shots hit, nothing leaves the room).
//
// At scale 1: 5 000 enemies (60 % chase, 15 % ranged, 5 % weave, 5 % hop, 15 % special kinds; 5 %
// script-driven elites and bosses on action clocks; a fifth with statuses), 2 000 shots, 1 000 pickups, 20
// 000 particles, a view that shows about 1 500 of the enemies as sprites, 300 effect items and 50 reaction
// effects, four heroes. Every count is multiplied by the scale. Deterministic: the same seed gives the same
// frames.

#include "room_scene.hpp"

#include "behaviour/act_clock.hpp"
#include "behaviour/looks_registry.hpp"
#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "combat/sim_pickups.hpp"
#include "combat/sim_shots.hpp"
#include "draw/fx_draw.hpp"
#include "draw/sprite_batch.hpp"
#include "effects/fx_items.hpp"
#include "effects/particle_core.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"
#include "net/rep_core.hpp"
#include "reactions/res_effect.hpp"
#include "reactions/res_fx.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <standin/texture.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace benchscene {

// The stages of one frame, in the game's order.
enum CombatStage : int32_t {
    // The values are array indices as well as an order: frame() walks them upwards. A new stage
    // needs its name at the same position in COMBAT_STAGE_NAMES and a case in run_stage().
    STAGE_ENEMY_BEGIN, // pass context (separation) and the begin pass
    STAGE_ENEMY_END,   // the end pass: natively stepped movement and behaviours
    STAGE_SHOTS,       // query list, shot step and the hits it found
    STAGE_PICKUPS,     // drop step and step
    STAGE_PARTICLES,   // particle update
    STAGE_CLOCKS,      // the script-driven enemies' action clocks
    STAGE_SPRITES,     // monster draw preparation and sprite emission
    STAGE_DRAW_FX,     // particles, effect items and the reaction layers drawn
    STAGE_REPLICATION, // the enemy store scanned for one view
    // Must stay last, since it sizes the name table and ends the loops over the stages.
    STAGE_COUNT
};

// Indexed by CombatStage. A name too many fails to compile, but a missing one leaves a null
// pointer at the end, which must not be turned into a std::string.
inline const char *const COMBAT_STAGE_NAMES[STAGE_COUNT] = {"enemy_begin", "enemy_end", "shots",
                                                            "pickups",     "particles", "clocks",
                                                            "sprites",     "draw_fx",   "replication"};

// How much of everything a scene holds; the member defaults are the counts at scale 1, and
// scaled() derives the others from them.
struct CombatCounts {
    int32_t enemies = 5000;
    int32_t shots = 2000;
    int32_t pickups = 1000;
    int32_t particles = 20000;
    int32_t effect_items = 300;
    int32_t reaction_effects = 50;

    static CombatCounts scaled(double p_scale) {
        CombatCounts c;
        // Rounds to the nearest whole number, halves upwards: 50 effects at 0.25 give 12.5, hence
        // 13. The floor of 1 keeps every list non-empty at tiny scales, which make_shots() needs
        // for its remainder by the enemy count.
        auto scale = [p_scale](int32_t p_n) { return std::max(1, int32_t(std::lround(p_n * p_scale))); };
        c.enemies = scale(c.enemies), c.shots = scale(c.shots), c.pickups = scale(c.pickups);
        c.particles = scale(c.particles), c.effect_items = scale(c.effect_items);
        c.reaction_effects = scale(c.reaction_effects);
        return c;
    }
};

// Owns the refs, modules, nodes and inputs of one fight. The records themselves lie in stores
// reached through global functions, and restore_mix() overwrites whole arrays there, so only one
// scene may live at a time.
class CombatScene {
public:
    static constexpr int32_t HEROES = 4;
    // Upper limit of the hits shoot() applies in a frame; further hits found in that step are
    // dropped.
    static constexpr int32_t MAX_HITS_PER_FRAME = 300;
    // Number of entries in the pk_ arrays. make_looks() fills them to match: 8 floats, 3 colours
    // and 3 textures, 1 key and 1 rim value per sprite.
    static constexpr int32_t SCRIPT_SPRITES = 100;
    // The view the sprites are culled by: about 30 % of the room, so 1 500 of 5 000 spread enemies show.
    inline static const godot::Rect2 VIEW = godot::Rect2(160, 150, 560, 340);

    // The order of the steps matters. The heroes need the crowd's room, bosses need the clock,
    // shots target enemies, replication lists the enemy slots, and save_motion() must see the
    // finished shots and pickups. Several steps also draw from the one rng, so swapping them
    // changes the scene.
    explicit CombatScene(const CombatCounts &p_counts) : counts(p_counts) {
        kit::library();
        kit::set_count_only(true);
        make_modules();
        make_heroes();
        make_enemies();
        make_shots();
        make_pickups();
        make_particles();
        make_looks();
        make_effects();
        make_replication();
        save_motion();
    }
    ~CombatScene() {
        // Gives the simulation empty lists and a null crowd in place of this scene's, before those
        // are destroyed.
        se->prepare_frame(godot::Array(), nullptr, DT, godot::PackedVector2Array(), godot::PackedInt32Array(),
                          0.0);
        // setup_looks() was given the bare pointer of art, so it is replaced with null while art
        // still exists.
        se->setup_looks(nullptr);
        // Clock entries are keyed by store slot, so they are dropped before the enemy refs are
        // cleared.
        for (int64_t key : boss_keys) clock->drop(key);
        enemies.clear(), shots.clear(), pickups.clear();
        // particles and items point into two of these objects and must not be used from here on.
        items_ref = godot::Variant(), fx_draw_ref = godot::Variant(), particles_ref = godot::Variant();
        // Nodes are not reference counted in Godot, so clearing the Variants would not delete
        // them.
        for (godot::Variant &node : nodes) kit::free(node);
        kit::set_count_only(false);
    }

    // One frame, every stage in order.
    void frame() {
        // The whole-frame benchmark calls run_stage() itself to time each stage, so work that
        // belongs to every frame has to go there and not here.
        for (int32_t stage = 0; stage < STAGE_COUNT; ++stage) run_stage(CombatStage(stage));
    }

    void run_stage(CombatStage p_stage) {
        switch (p_stage) {
        case STAGE_ENEMY_BEGIN:
            // The only place where the scene's time moves. The stages after it pass the same now
            // on, so leaving this stage out would make them run at the old time.
            now += DT;
            kit::advance_process_frames();
            se->prepare_frame(enemies, crowd.ptr(), DT, hero_pos, hero_ids, now);
            script_driven = se->begin_pass_store(enemies, -1, DT, 1, 1.0f, false, false);
            break;
        case STAGE_ENEMY_END:
            // The crowd aims at hero 0, whose cell is also the one the flow field was built for.
            end_pass_result = se->end_pass_store(enemies, godot::Array(), godot::PackedVector2Array(),
                                                 godot::PackedFloat32Array(), hero_pos[0], DT, 1.0f, 1, true,
                                                 10.0f, crowd.ptr(), false);
            break;
        case STAGE_SHOTS:
            shoot();
            break;
        case STAGE_PICKUPS:
            pickup_sim->drop_step(pickups, DT, crowd.ptr());
            pickup_result =
                pickup_sim->step_list(pickups, DT, hero_pos, hero_flags, hero_magnets, true, false);
            break;
        case STAGE_PARTICLES:
            // This rectangle, like the view given to res_fx, reaches beyond the 960 x 640 room.
            particles->update(DT, float(now), godot::Rect2(0, 0, 1000, 700));
            break;
        case STAGE_CLOCKS:
            // All script-driven enemies face hero 1 at (700, 240). Each step replaces the result
            // of the one before, so after the stage only the last enemy's is held.
            for (int64_t key : boss_keys) clock_result = clock->step(key, DT, hero_pos[1], 0);
            break;
        case STAGE_SPRITES:
            draw_sprites();
            break;
        case STAGE_DRAW_FX:
            draw_effects();
            break;
        case STAGE_REPLICATION:
            // Incremented before use, so the first scan runs at tick 1.
            rep->set_tick(++tick);
            rep->scan_enemies_store(enemy_handles, enemy_keys, now, 0.1, enemy_defaults);
            break;
        // Listed so that the switch names every enumerator without a default; a compiler that
        // warns about unhandled values can then point out a new stage.
        case STAGE_COUNT:
            break;
        }
    }

    // Puts the shots and pickups back where they started and fills the effect items again, so a long run
    // keeps the scene's mix: shots would gather at walls, pickups be collected, items expire.
    void restore_mix() {
        // Replacing the whole vector restores its length along with the records.
        oskel::shot_store().records = shot_start;
        oskel::PickupStore &ps = oskel::pickup_store();
        // Only these five columns go back; the others keep what the run has made of them. The
        // enemies are not restored at all, so their positions carry on.
        ps.pos = pickup_pos, ps.vel = pickup_vel, ps.z = pickup_z, ps.vz = pickup_vz, ps.state = pickup_state;
        fill_effect_items();
    }

    // The scene's objects that own state, for the store validators.
    std::vector<godot::Variant> objects() const {
        return {se,     crowd, shot_sim,      pickup_sim,  clock,    batch,
                res_fx, rep,   particles_ref, fx_draw_ref, items_ref};
    }

    // Fixed for the scene's life, because the lists are built from it once and later calls use it
    // as their length.
    const CombatCounts counts;
    godot::Ref<oskel::SimEnemies> se;
    godot::Ref<oskel::CrowdCore> crowd;
    godot::Array enemies, shots, pickups;
    // Runs parallel to enemies: entry i is the store slot of enemies[i]. shoot() relies on this to
    // turn a list index into a slot.
    std::vector<int32_t> enemy_slots;
    godot::PackedVector2Array hero_pos;
    // Hits applied, not hits found: it never exceeds MAX_HITS_PER_FRAME.
    int64_t hits_last_frame = 0;
    int64_t sprites_last_frame = 0;

private:
    void make_modules() {
        se.instantiate();
        crowd.instantiate();
        crowd->set_room(make_room_cells(), ROOM_COLS, ROOM_ROWS, ROOM_X1, ROOM_Y1);
        shot_sim.instantiate();
        pickup_sim.instantiate();
        clock.instantiate();
        batch.instantiate();
        res_fx.instantiate();
        rep.instantiate();
        hit_rng.instantiate();
        // Hit rolls have their own seeded generator, so the number of hits does not disturb the
        // scene's rng.
        hit_rng->set_seed(11);
        for (godot::Variant &node : nodes) node = kit::make("Node2D");
        // The canvas ids are looked up once; they are valid until the destructor frees the nodes.
        for (size_t i = 0; i < nodes.size(); ++i)
            canvases[i] = godot::Object::cast_to<godot::CanvasItem>(static_cast<godot::Object *>(nodes[i]))
                              ->get_canvas_item();
    }

    // Fills four arrays with one entry per hero at the same index. The ids run from 1 to 4,
    // whereas the shots name their owners 0 to 3.
    void make_heroes() {
        const godot::Vector2 at[HEROES] = {godot::Vector2(260, 220), godot::Vector2(700, 240),
                                           godot::Vector2(300, 500), godot::Vector2(680, 480)};
        for (int32_t h = 0; h < HEROES; ++h) {
            hero_pos.push_back(at[h]);
            hero_ids.push_back(h + 1);
            hero_flags.push_back(oskel::PickupHeroFlags::CHOOSABLE | oskel::PickupHeroFlags::COLLECTS |
                                 oskel::PickupHeroFlags::TAKES_HEARTS);
            hero_magnets.push_back(40.0);
        }
        // The position is turned into a cell by taking off the room's corner and dividing by the
        // cell size, dropping the fraction. Once is enough, as run_stage() does not move the
        // heroes.
        crowd->build_field(int32_t((at[0].x - oskel::ROOM_LEFT) / oskel::ROOM_CELL_PX),
                           int32_t((at[0].y - oskel::ROOM_TOP) / oskel::ROOM_CELL_PX));
    }

    // Each enemy takes a varying number of draws from rng, since some branches draw again. Adding
    // or removing a draw therefore changes every later enemy, and the shots, pickups and particles
    // too.
    void make_enemies() {
        godot::Array affixes;
        affixes.push_back(godot::String("hasted"));
        oskel::EnemyStore &store = oskel::enemy_store();
        for (int32_t i = 0; i < counts.enemies; ++i) {
            godot::Ref<oskel::EnemyRef> ref;
            ref.instantiate();
            enemies.push_back(ref);
            const int32_t slot = ref->slot();
            enemy_slots.push_back(slot);
            const size_t s = size_t(slot);
            store.pos[s] = godot::Vector2(rng.range(32, ROOM_X1 - 16), rng.range(56, ROOM_Y1 - 16));
            store.r[s] = rng.range(6, 14);
            // Hits never kill, so the crowd holds its size over a long run.
            store.hp[s] = store.max_hp[s] = 1e6f;
            store.seed[s] = rng.range(0, 100);
            store.aim[s] = godot::Vector2(1, 0);
            store.set_sprite(slot, LOOK_NAMES[size_t(i) % LOOK_NAMES.size()]);
            store.dflags[s] = 0;
            // One draw is compared with running sums, so each share is the gap to the threshold
            // before: 0.78 is past 0.75 and below 0.80, which makes a weaver. From 0.85 on, a
            // second draw picks one of 45 named behaviours, and the remainder keeps the index at
            // 44 or below.
            const float roll = rng.unit();
            store.ai[s] = roll < 0.60f   ? oskel::BEHAVIOUR_CHASE
                          : roll < 0.75f ? oskel::BEHAVIOUR_RANGED
                          : roll < 0.80f ? oskel::BEHAVIOUR_WEAVE
                          : roll < 0.85f ? oskel::BEHAVIOUR_HOP
                                         : oskel::BEHAVIOUR_FIRST_NAMED + int32_t(rng.unit() * 45.0f) % 45;
            // behaviour_names starts at the first named behaviour, hence the subtraction. The
            // plain behaviours below it get no kind.
            if (store.ai[s] >= oskel::BEHAVIOUR_FIRST_NAMED)
                store.set_kind(slot, oskel::behaviour_names[store.ai[s] - oskel::BEHAVIOUR_FIRST_NAMED].name);
            // Enemies 7, 27, 47 and so on are script-driven, and every other one of them is a
            // boss: 7 and 47 are, 27 is an elite. With 5 000 enemies that makes 250, half of them
            // bosses.
            if (i % 20 == 7) make_boss(slot, i % 40 == 7);
            // One draw decides between two exclusive extras: a tenth get the affix, the next fifth
            // burn and are slowed, and the rest get neither.
            const float extra = rng.unit();
            if (extra < 0.1f) {
                // Godot arrays are shared by reference, so all these enemies hold the same affix
                // array; changing it through one would change it for all.
                store.m[s][godot::String("affix")] = affixes;
            } else if (extra < 0.3f) {
                // Long statuses, so they hold through a long run.
                store.burn[s] = 1e9f;
                store.slow[s] = 1e9f;
                store.slow_k[s] = 0.7f;
            }
            if (rng.unit() < 0.2f) {
                store.anim[s] = "walk";
                store.anim_t[s] = rng.range(0, 2);
            }
        }
        // Gives the crowd a list before the first frame; shoot() builds it anew in each frame.
        se->build_query_list(enemies, crowd.ptr(), 16.0f);
    }

    // Elites and bosses are driven by the scripts through an action clock.
    void make_boss(int32_t p_slot, bool p_boss) {
        oskel::EnemyStore &store = oskel::enemy_store();
        const size_t s = size_t(p_slot);
        // Or-ed in, so flags the slot already has are kept.
        store.flags[s] |= p_boss ? oskel::EnemyFlags::BOSS : oskel::EnemyFlags::ELITE;
        godot::PackedFloat32Array phases;
        phases.push_back(0.66f);
        clock->reg(p_slot, 2.0f, phases, true);
        clock->begin(p_slot, -1.0f, 1.0f);
        // Cues 0 to 3 fall at 0.5, 1, 1.5 and 2 s. The action is not begun again later, so in a
        // long run only the repeating cue with id 100 goes on.
        for (int32_t c = 0; c < 4; ++c) clock->wake(p_slot, 0.5f * float(c + 1), c);
        clock->rep(p_slot, 0.0f, 1e9f, 0.25f, 100);
        clock->pose(p_slot, 0.0f, "boss_idle", 0, 8.0f);
        // The parity of the list's length alternates the movement: the first script-driven enemy
        // strafes, the second chases. The slot must be added to boss_keys after this call, or its
        // arguments would be picked for the next one.
        clock->act_move(p_slot, boss_keys.size() % 2 ? oskel::MoveMode::CHASE : oskel::MoveMode::STRAFE,
                        boss_keys.size() % 2 ? 1.0f : 120.0f, boss_keys.size() % 2 ? 30.0f : 0.5f,
                        boss_keys.size() % 2 ? 0.0f : 60.0f, 1.0f, oskel::FaceRule::TOWARD_HERO);
        boss_keys.push_back(p_slot);
    }

    void make_shots() {
        for (int32_t i = 0; i < counts.shots; ++i) {
            godot::Ref<oskel::ShotRef> s;
            s.instantiate();
            s->set_pos(godot::Vector2(rng.range(40, ROOM_X1 - 24), rng.range(64, ROOM_Y1 - 24)));
            const float a = rng.range(0, 6.283f);
            const float speed = rng.range(120, 420);
            s->set_vel(godot::Vector2(std::cos(a), std::sin(a)) * speed);
            // The long life and the million bounces keep shots from running out in a long run.
            s->set_life(1e9);
            s->set_bounce(1000000);
            s->set_owner(i % HEROES);
            s->set_r(rng.range(3, 6));
            // Of every 20 shots, 12 are plain, 5 are gun shots (12 to 16) and 3 are hostile (17 to
            // 19). Among the gun shots 13 and 15 wave, and 15 also homes.
            const int32_t kind = i % 20;
            if (kind >= 12 && kind < 17) {
                s->set_gun(true);
                s->set_speed0(speed);
                s->set_el("fire");
                s->set_wave(kind % 2 ? 5.0 : 0.0);
                s->set_home(kind == 15 ? 3.0 : 0.0);
                // The remainder keeps the index valid however many shots there are per enemy.
                s->set_target(enemies[i % counts.enemies]);
            } else if (kind >= 17) {
                s->set_hostile(true);
            }
            shots.push_back(s);
        }
        chests.push_back(godot::Vector2(480, 360));
        screens.push_back(godot::Vector2(480, 360));
        for (int32_t i = 0; i < MAX_HITS_PER_FRAME; ++i) {
            hit_dirs.push_back(godot::Vector2(1, 0));
            hit_damage.push_back(5.0);
        }
        for (double v : {0.2, 0.5, 0.1, 0.1, 0.1, 0.1, 0.05, 0.2}) hit_stats.push_back(v);
        hit_handles.resize(MAX_HITS_PER_FRAME);
    }

    void make_pickups() {
        const char *const kinds[] = {"soul_s", "soul_m", "coin", "heart", "key"};
        for (int32_t i = 0; i < counts.pickups; ++i) {
            godot::Ref<oskel::PickupRef> ref;
            ref.instantiate();
            ref->set_kind(kinds[rng.next() % 5]);
            ref->set_pos(godot::Vector2(rng.range(60, ROOM_X1 - 60), rng.range(80, ROOM_Y1 - 60)));
            // Every fifth pickup, 200 of 1 000, starts with a height and a speed, so drop_step()
            // meets pickups in motion; the others keep the defaults of a new ref.
            if (i % 5 == 0) {
                ref->set_z(rng.range(5, 30));
                ref->set_vz(rng.range(60, 160));
                ref->set_vel(godot::Vector2(rng.range(-80, 80), rng.range(-80, 80)));
            }
            pickups.push_back(ref);
        }
    }

    void make_particles() {
        particles_ref = kit::make("ParticleCore");
        // A bare pointer for direct calls; particles_ref holds the object.
        particles = godot::Object::cast_to<oskel::ParticleCore>(static_cast<godot::Object *>(particles_ref));
        for (int32_t i = 0; i < counts.particles; ++i) {
            const int32_t kind = i % 20; // 0-11 dots, 12-14 discs, 15-16 shapes, 17-19 sparks
            const bool spark = kind >= 17;
            const bool gravity = i % 3 == 0 || spark;
            const int32_t flags = (i % 2 ? oskel::ParticleFlag::ADD : 0) |
                                  (spark ? oskel::ParticleFlag::MINOR | oskel::ParticleFlag::SPARK : 0);
            // Dots are 1 to 4 in size, discs 3 to 8, and shapes and sparks 2. Particle 33 has kind
            // 13, a disc, and gets 3 + 33 % 6 = 6.
            const float size = kind < 12 ? float(1 + i % 4) : kind < 15 ? float(3 + i % 6) : 2;
            const int32_t shape = kind >= 15 && kind < 17 ? int32_t(1 + i % 3) : 0;
            const godot::Vector2 pos(rng.range(40, 920), rng.range(60, 640));
            const godot::Vector2 vel(rng.range(-40, 40), rng.range(-60, 20));
            // A particle with gravity gets a floor 5 to 60 px below its start; for the others 1e9
            // puts the floor out of reach.
            const float floor_y = gravity ? pos.y + rng.range(5, 60) : 1e9f;
            // A life of 1e6 s keeps the pool at its starting count through a long run.
            particles->spawn(pos, vel, 1e6f, 1e6f, godot::Color(1, 0.8f, 0.3f, 1),
                             godot::Color(0.4f, 0.1f, 0.1f, 1), size, flags, gravity ? 0.5f : 1.0f,
                             gravity ? 120.0f : 0.0f, floor_y, shape, i % 7 == 0 ? 1.5f : 0.0f,
                             i % 11 == 0 ? 2.0f : 0.0f, rng.range(0, 6.28f), godot::PackedColorArray());
        }
    }

    // Looks of 4 frames served by a script-like art object, and the script sprites the game adds.
    void make_looks() {
        page = godot::standin::make_texture(256, 256);
        // Stands in for the scripts' art object: fixed properties, plus answers to meta, region
        // and tex_for. The member keeps it alive, because setup_looks() below receives only its
        // bare pointer.
        art = kit::fake();
        art->set_prop("sheet", godot::String("sheet"));
        art->set_prop("glow", godot::String("glow"));
        art->set_prop("flash", godot::String("flash"));
        art->set_prop("raid_id", godot::String("r1"));
        art->set_prop("page_version", 1);
        art->on("meta", godot::Array::make(0, 0, 0, 0, 4, 8.0));
        art->on("region", [](const std::vector<godot::Variant> &p_args) {
            // The frame size follows from the length of the name, so looks differ in size: five
            // letters give 16 + 2 * 5 = 26 px, and frame 2 then starts at x = 52.
            const float size = 16.0f + 2.0f * float(godot::String(p_args[0]).length() % 6);
            return godot::Variant(godot::Rect2(size * float(int64_t(p_args[1])), 0, size, size));
        });
        art->on("tex_for", godot::Variant(page));
        se->setup_looks(art.ptr());
        // Keys 0 to 63 map to strips 3 px high. Halving drops the fraction, so two neighbouring
        // keys share a width: 0 and 1 give 2 px, 62 and 63 give 33 px.
        for (int32_t key = 0; key < 64; key++)
            shadow_regions[key] = godot::Rect2(0, 200, float(key / 2 + 2), 3);
        // The first float runs from 160 to 655 in steps of 5 with 200 beside it, so these
        // positions lie inside VIEW.
        for (int32_t i = 0; i < SCRIPT_SPRITES; i++) {
            for (float f : {float(160 + i * 5), 200.0f, 16.0f, 16.0f, 0.0f, 0.0f, 16.0f, 16.0f})
                pk_rects.push_back(f);
            for (int32_t pass = 0; pass < 3; pass++) {
                pk_mods.push_back(godot::Color(1, 1, 1, 1));
                pk_tex.push_back(page->get_rid());
            }
            pk_keys.push_back(float(200 + i));
            pk_rim.push_back(0);
        }
    }

    void make_effects() {
        fx_draw_ref = kit::make("FxDraw");
        godot::Dictionary meta;
        float x = 0;
        // Lays the sprites out in one row, each with its frames side by side and 2 px before the
        // next: ring_8 starts at 0 and takes 4 * 32 px, so ring_16 starts at 130.
        auto add = [&](const char *p_name, float p_w, float p_h, int32_t p_count) {
            godot::Array e;
            for (double v : {double(x), 0.0, double(p_w), double(p_h), double(p_count), 0.0, double(p_count),
                             double(p_h)})
                e.push_back(v);
            meta[godot::String(p_name)] = e;
            x += p_w * float(p_count) + 2;
        };
        for (const char *n : {"ring_8", "ring_16", "ring_32"}) add(n, 32, 22, 4);
        for (const char *n : {"glow_8", "glow_16", "glow_32"}) add(n, 32, 32, 6);
        for (const char *n : {"star_8", "star_16", "starx_8", "starx_16"}) add(n, 12, 12, 3);
        add("smear", 34, 12, 4), add("smear_s", 18, 8, 4), add("tracer", 16, 4, 1);
        add("billow_s", 6, 6, 5), add("billow_m", 10, 10, 5), add("billow_l", 16, 16, 5);
        add("mk_scorch", 16, 8, 1);
        // The size lists repeat the number suffixes of the names added above: 8, 16 and 32 for
        // rings and glows, 8 and 16 for the stars. A size listed here needs its sprite there.
        godot::PackedInt32Array sizes;
        for (int32_t v : {8, 16, 32}) sizes.push_back(v);
        godot::PackedInt32Array star_sizes;
        for (int32_t v : {8, 16}) star_sizes.push_back(v);
        kit::call(fx_draw_ref, "setup", meta, godot::RID(), sizes, sizes, star_sizes,
                  godot::PackedInt32Array(), godot::PackedInt32Array());
        items_ref = kit::make("FxItems");
        items = godot::Object::cast_to<oskel::FxItems>(static_cast<godot::Object *>(items_ref));
        // FxItems gets the drawer only after that has its sprite table, and is filled after both.
        items->setup(static_cast<godot::Object *>(fx_draw_ref));
        fill_effect_items();

        // A flat list of 4 palettes with 4 colours each: palette p starts at index 4 * p. The
        // effects below choose theirs by i % 4.
        godot::PackedColorArray palettes;
        for (int32_t p = 0; p < 4; ++p)
            for (int32_t k = 0; k < 4; ++k) palettes.push_back(godot::Color(0.2f * k, 0.1f * p, 0.5f, 1));
        res_fx->setup(palettes);
        res_fx->set_view(godot::Rect2(0, 0, 1000, 700));
        // Every kind that has a painter root, in turn.
        static constexpr int32_t KINDS[] = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12,
                                            16, 17, 18, 24, 25, 26, 27, 28, 29, 30, 31, 40,
                                            41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52};
        // There are 36 kinds, so the 50 effects of scale 1 show the first 14 twice, while the 13
        // effects of scale 0.25 reach only the first 13. The life of 1e6 s and the count of 1e9
        // keep them running.
        for (int32_t i = 0; i < counts.reaction_effects; ++i) {
            // kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay,
            // interval, count, mode
            const float f[oskel::RES_EFFECT_FIELDS] = {float(KINDS[size_t(i) % std::size(KINDS)]),
                                                       float(i),
                                                       -1,
                                                       rng.range(60, ROOM_X1 - 60),
                                                       rng.range(80, ROOM_Y1 - 60),
                                                       0,
                                                       1e6f,
                                                       float(i),
                                                       float(i % 4),
                                                       rng.range(40, 100),
                                                       rng.range(0, 6),
                                                       200,
                                                       float(2 + i % 4),
                                                       rng.range(0, 0.09f),
                                                       0.09f,
                                                       1e9f,
                                                       float(i % 7)};
            godot::PackedFloat32Array fields;
            for (float v : f) fields.push_back(v);
            res_fx->add(fields);
        }
    }

    void fill_effect_items() {
        // Without this a refill would add to the items still alive, and the mix would grow with
        // each restore.
        items->clear();
        const godot::Color col(1, 0.6f, 0.2f, 1), core(1, 1, 0.8f, 1);
        // A fresh generator for each fill gives every refill the same positions and leaves the
        // scene's rng alone.
        Rng item_rng;
        for (int64_t i = 0; i < counts.effect_items; i++) {
            const godot::Vector2 p(item_rng.range(40, 920), item_rng.range(60, 640));
            // In 300 items this gives 75 decals, 60 puffs, 60 glows, 45 arcs, 30 rings, 15 beams
            // and 15 streaks. The index i also serves as the item's id.
            const int64_t k = i % 20; // 0-4 decals, 5-8 puffs, 9-12 glows, 13-15 arcs, 16-17 rings, 18 beams,
                                      // 19 streaks
            if (k < 5) {
                items->add_decal(i, p, 10, 2, col, 0.5);
            } else if (k < 9) {
                items->add_puff(i, p, 6, col, 2, godot::Vector2(8, -6), 2);
            } else if (k < 13) {
                items->add_glow(i, p, 8 + double(i % 30), col, 2, 0.6, 1.4, i % 2 == 0, 0.1);
            } else if (k < 16) {
                items->add_arc(i, p, -2, 0.5, 20, 4, col, core, 0.6, 2, 0.3, 3, 0.8);
            } else if (k < 18) {
                items->add_ring(i, p, 4, 24, 2, 5 + double(i % 3), col, core, 0.6, 0, 2);
            } else if (k < 19) {
                items->add_beam(i, p, 40, 6, 2, col, core, 0.1);
            } else {
                items->add_streak(i, p, p + godot::Vector2(40, -10), 2, 2, col, core, 0.3);
            }
        }
    }

    void make_replication() {
        // Handle and key stand at the same index: the handle is the store slot, the key the
        // position in the list plus one, so no key is 0.
        for (size_t i = 0; i < enemy_slots.size(); ++i) {
            enemy_handles.push_back(enemy_slots[i]);
            enemy_keys.push_back(int64_t(i) + 1);
        }
        // Fetched once here and passed to each scan, which keeps building the dictionary out of
        // the timed stage.
        enemy_defaults = oskel::enemy_store().defaults_dict();
    }

    void save_motion() {
        // Plain copies, so the frames that follow change the stores and not the saved start.
        shot_start = oskel::shot_store().records;
        const oskel::PickupStore &ps = oskel::pickup_store();
        pickup_pos = ps.pos, pickup_vel = ps.vel, pickup_z = ps.z, pickup_vz = ps.vz, pickup_state = ps.state;
    }

    // The shot step as the scripts call it, then the hits it found applied in one batch.
    void shoot() {
        // The enemies have moved in the two passes before this stage, so the list is built again
        // before the shots are tested against them.
        se->build_query_list(enemies, crowd.ptr(), 16.0f);
        shot_result =
            shot_sim->step_list(shots, DT, -1, HEROES, hero_pos[0], hero_pos[0], chests, crowd.ptr(), true,
                                godot::Vector2(480, 320), screens, enemies, crowd.ptr(), false, false);
        const std::vector<int32_t> &found = shot_sim->step_candidates();
        // If the step found 420 hits, the first 300 are applied.
        const int64_t hits = std::min<int64_t>(int64_t(found.size()), MAX_HITS_PER_FRAME);
        hits_last_frame = hits;
        // On a frame without hits hit_records keeps its earlier value.
        if (hits == 0) return;
        hit_handles.resize(hits);
        int32_t *w = hit_handles.ptrw();
        // The step reports indices into enemies, whereas hit_many() takes store slots. Repeats are
        // passed on: nothing here merges two hits on the same enemy.
        for (int64_t i = 0; i < hits; ++i) w[i] = enemy_slots[size_t(found[size_t(i)])];
        hit_damage.resize(hits);
        hit_dirs.resize(hits);
        hit_records =
            se->hit_many(hit_handles, hit_damage, hit_dirs, hit_options, 40.0, 120.0f, hit_rng, hit_stats,
                         0.0, 0.5, now, godot::PackedByteArray(), godot::PackedFloat64Array());
        hit_damage.resize(MAX_HITS_PER_FRAME);
        hit_dirs.resize(MAX_HITS_PER_FRAME);
    }

    void draw_sprites() {
        const godot::RID ci = canvases[0];
        // Collects the frame's sprites into batch, culled by VIEW; the two emit calls below then
        // draw from it, so it has to come first.
        monster_result = se->prep_monsters(enemies, batch.ptr(), SCRIPT_SPRITES, pk_rects, pk_mods, pk_tex,
                                           pk_keys, pk_rim, shadow_regions, nullptr, ++frame_no, 6, true,
                                           1.0f, true, VIEW, false, now, godot::PackedVector2Array(),
                                           godot::Color(1, 1, 1, 1), godot::Array(), pk_shadows);
        // Both calls draw on the same canvas item, which shows its commands in the order given, so
        // the shadows come first to lie beneath the sprites.
        batch->emit_shadows(ci);
        sprites_last_frame = batch->emit_rest(ci, 0, godot::Color(1, 1, 1, 1));
    }

    void draw_effects() {
        particles->draw(canvases[1], false, float(now));
        particles->draw(canvases[1], true, float(now));
        // Effect items and reaction effects are stepped here and not with the particles, so the
        // time of this stage covers their update as well as their drawing. The items take the step
        // length, res_fx the absolute time.
        items->step(DT);
        godot::Object *target = static_cast<godot::Object *>(nodes[2]);
        items->draw_lit(target, 0, counts.effect_items);
        items->draw_smoke(target, 0, counts.effect_items);
        items->draw_ground(target, 0.5);
        items->draw_top(target, 0.5, 0);
        res_fx->step(now);
        res_fx->draw_ground(static_cast<godot::Object *>(nodes[3]));
        res_fx->draw_top(static_cast<godot::Object *>(nodes[4]));
        res_fx->draw_glow(static_cast<godot::Object *>(nodes[5]));
        strikes = res_fx->drain_strikes();
    }

    inline static const std::array<const char *, 6> LOOK_NAMES = {"ghoul", "cultist", "bat",
                                                                  "slime", "wisp",    "mother"};

    // Shared by the enemy, shot, pickup, particle and reaction steps of the constructor, in that
    // order.
    Rng rng;
    // Starts at 1 while the reaction effects start at 0, so those without a long delay are already
    // under way in the first frame.
    double now = 1.0;
    int64_t tick = 0;
    int64_t frame_no = 0;

    godot::Ref<oskel::SimShots> shot_sim;
    godot::Ref<oskel::SimPickups> pickup_sim;
    godot::Ref<oskel::ActClock> clock;
    godot::Ref<oskel::SpriteBatch> batch;
    godot::Ref<oskel::ResFx> res_fx;
    godot::Ref<oskel::RepCore> rep;
    godot::Ref<godot::RandomNumberGenerator> hit_rng;
    godot::Variant particles_ref, fx_draw_ref, items_ref;
    // This pointer and items are borrowed from the objects in particles_ref and items_ref.
    oskel::ParticleCore *particles = nullptr;
    oskel::FxItems *items = nullptr;
    // One canvas for each group of draw calls: 0 for sprites, 1 for particles, 2 for effect items,
    // and 3, 4 and 5 for the ground, top and glow layers of the reactions.
    std::array<godot::Variant, 6> nodes;
    std::array<godot::RID, 6> canvases;

    godot::PackedInt32Array hero_ids, hero_flags;
    godot::PackedFloat64Array hero_magnets;
    // Slots of the elites as well as the bosses, in the order they were made.
    std::vector<int64_t> boss_keys;

    godot::PackedVector2Array chests, screens, hit_dirs;
    godot::PackedInt32Array hit_handles;
    godot::PackedFloat64Array hit_damage, hit_stats;
    godot::Dictionary hit_options;

    godot::Ref<kit::Fake> art;
    godot::Ref<godot::Texture2D> page;
    godot::PackedFloat32Array pk_rects, pk_keys, pk_rim, pk_shadows;
    godot::PackedColorArray pk_mods;
    godot::Array pk_tex;
    godot::Dictionary shadow_regions;

    godot::PackedInt32Array enemy_handles;
    godot::PackedInt64Array enemy_keys;
    godot::Dictionary enemy_defaults;

    // The start saved by save_motion(), with one vector for each store column that restore_mix()
    // writes. A further column to restore needs a member here and a line in both methods.
    std::vector<oskel::ShotRecord> shot_start;
    std::vector<godot::Vector2> pickup_pos, pickup_vel;
    std::vector<double> pickup_z, pickup_vz;
    std::vector<int32_t> pickup_state;

    // What the scripts receive each frame, held like a script's locals until the next frame.
    godot::Array script_driven, end_pass_result, shot_result, pickup_result, clock_result, monster_result;
    godot::PackedInt64Array hit_records;
    godot::PackedFloat32Array strikes;
};

} // namespace benchscene
