// The opening half of the enemy frame, called natively as the game's frame calls it through the bindings:
// prepare_frame (the crowd's separation over an enemies Array of EnemyRefs, with the write-back) and
// begin_pass_store (the native/script split with the statuses and tempo of the script-driven enemies), at
// 2 000 and 10 000 enemies, alone, together, and as a co-op frame of two hero passes. Beside them in the
// same program:
//   - separate_all alone on the same crowd, handed the columns directly: what prepare_frame adds;
//   - a plain loop that reads and writes once the columns begin_pass_store touches: what its rules and the
//     Array walk cost;
//   - the live-element test alone over the same Array: what walking the script values costs.
// Each benchmark reports ns/enemy and the heap allocations per iteration (only the result containers).
//
// Scene: the walled 960 x 640 room of the crowd benchmark, radii 6-14, positions uniform. 70 % of the
// enemies are native-stepped chasers and ranged enemies; 30 % are script-driven elites and bosses, a fifth
// of them burning, poisoned or slowed.
//
// The closing half, end_pass_store, in the same room with the hero's distance field built, at 2 000 and
// 10 000 natively stepped enemies: all chasers, and a mixed crowd (60 % chase, 15 % ranged, 10 % weave or
// hop, 15 % special kinds through think, spread over all 45 kinds; a fifth with affixes, a fifth with
// statuses); and 201 seraphs, one of them always unpaired, beside 201 chasers. Its baseline is a
// plain loop over the same slots that reads and writes a chaser's columns once and asks the room to steer
// and resolve once per enemy: what the pass adds over touching the data and the room.
//
// A client's mirror_move over 2 000 received enemies in the same room with the field built and two heroes:
// 1 000 swarm members, 800 basic movers and 200 special kinds of every family. Its baseline is a plain
// loop over the same enemies that reads and writes once the columns mirror_move touches and asks the room
// to steer and resolve once per enemy. The 200 special kinds also run alone, beside the same 200 turned
// into chasers: what the save and restore around think cost.

#include "behaviour/pass_context.hpp"
#include "behaviour/pass_events.hpp"
#include "enemies/bucket_grid.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "alloc_counter.hpp"
#include "per_item_counters.hpp"
#include "room_crowd.hpp"
#include "room_scene.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;
using benchscene::DT;

using benchscene::make_room;

// Appends a new enemy at a random place in the room with a random radius and 100 hp; answers its slot.
size_t add_room_enemy(Array &r_enemies, std::vector<int32_t> &r_slots, benchscene::Rng &p_rng) {
    Ref<EnemyRef> ref;
    ref.instantiate();
    r_enemies.push_back(ref);
    r_slots.push_back(ref->slot());
    EnemyStore &store = enemy_store();
    const size_t s = size_t(ref->slot());
    store.pos[s] = Vector2(p_rng.range(32.0f, benchscene::ROOM_X1 - 16.0f),
                           p_rng.range(56.0f, benchscene::ROOM_Y1 - 16.0f));
    store.r[s] = p_rng.range(6.0f, 14.0f);
    store.hp[s] = store.max_hp[s] = 100.0f;
    return s;
}

struct PassScene {
    Ref<SimEnemies> se;
    Ref<CrowdCore> crowd;
    Array enemies;
    std::vector<int32_t> slots;
    PackedVector2Array one_hero, two_heroes;
    PackedInt32Array one_id, two_ids;

    explicit PassScene(int32_t p_n) {
        kit::library();
        se.instantiate();
        crowd = make_room();
        benchscene::Rng rng;
        EnemyStore &store = enemy_store();
        for (int32_t i = 0; i < p_n; ++i) {
            const size_t s = add_room_enemy(enemies, slots, rng);
            const float roll = rng.unit();
            if (roll < 0.55f) {
                store.ai[s] = BEHAVIOUR_CHASE;
            } else if (roll < 0.70f) {
                store.ai[s] = BEHAVIOUR_RANGED;
            } else if (roll < 0.94f) {
                store.ai[s] = BEHAVIOUR_CHASE;
                store.flags[s] = EnemyFlags::ELITE;
            } else {
                store.ai[s] = 55;
                store.flags[s] = EnemyFlags::BOSS;
            }
            // Long statuses, so they run through every iteration.
            if (roll >= 0.70f && rng.unit() < 0.2f) {
                const float kind = rng.unit();
                if (kind < 0.4f)
                    store.burn[s] = 1e9f;
                else if (kind < 0.7f)
                    store.poison[s] = 1e9f;
                else
                    store.slow[s] = 1e9f, store.slow_k[s] = 0.6f;
            }
        }
        one_hero.push_back(Vector2(480, 360));
        one_id.push_back(1);
        two_heroes.push_back(Vector2(300, 360));
        two_heroes.push_back(Vector2(700, 360));
        two_ids.push_back(1);
        two_ids.push_back(2);
    }
    ~PassScene() {
        se->prepare_frame(Array(), nullptr, DT, PackedVector2Array(), PackedInt32Array(), 0.0);
        enemies.clear();
    }
};

void report(benchmark::State &p_state, int64_t p_allocs_before, int32_t p_n) {
    report_per_item(p_state, p_allocs_before, p_n, "ns/enemy");
}

void BM_PrepareFrame(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.one_hero, scene.one_id, 1.0);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.one_hero, scene.one_id, 1.0);
    }
    report(p_state, before, n);
}
BENCHMARK(BM_PrepareFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BeginPass(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    scene.se->begin_pass_store(scene.enemies, -1, DT, 1, 1.0f, false, false);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state)
        benchmark::DoNotOptimize(scene.se->begin_pass_store(scene.enemies, -1, DT, 1, 1.0f, false, false));
    report(p_state, before, n);
}
BENCHMARK(BM_BeginPass)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_PrepareFrameAndBeginPass(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.one_hero, scene.one_id, 1.0);
    scene.se->begin_pass_store(scene.enemies, -1, DT, 1, 1.0f, false, false);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.one_hero, scene.one_id, 1.0);
        benchmark::DoNotOptimize(scene.se->begin_pass_store(scene.enemies, -1, DT, 1, 1.0f, false, false));
    }
    report(p_state, before, n);
}
BENCHMARK(BM_PrepareFrameAndBeginPass)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A co-op frame: the frame context once, then one pass per hero, each handling the enemies that chase it.
void BM_CoopFrameTwoHeroes(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.two_heroes, scene.two_ids, 1.0);
    const int64_t before = alloc_counter::heap_allocations();
    double now = 1.0;
    for (auto _ : p_state) {
        now += DT;
        scene.se->prepare_frame(scene.enemies, scene.crowd.ptr(), DT, scene.two_heroes, scene.two_ids, now);
        benchmark::DoNotOptimize(scene.se->begin_pass_store(scene.enemies, 1, DT, 1, 1.0f, false, false));
        benchmark::DoNotOptimize(scene.se->begin_pass_store(scene.enemies, 2, DT, 1, 1.0f, false, false));
    }
    report(p_state, before, n);
}
BENCHMARK(BM_CoopFrameTwoHeroes)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The crowd's separation of the same members, from columns already gathered.
void BM_Baseline_SeparateAllAlone(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    const EnemyStore &store = enemy_store();
    std::vector<Vector2> pos, push(static_cast<size_t>(n));
    std::vector<float> r;
    std::vector<int32_t> flags;
    for (int32_t slot : scene.slots) {
        pos.push_back(store.pos[size_t(slot)]);
        r.push_back(store.r[size_t(slot)]);
        const uint32_t f = store.flags[size_t(slot)];
        flags.push_back(((f & EnemyFlags::BOSS) ? CrowdSepFlags::BOSS : 0) |
                        ((f & EnemyFlags::ELITE) ? CrowdSepFlags::ELITE : 0));
    }
    scene.crowd->separate_all(pos.data(), r.data(), flags.data(), n, DT, push.data());
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.crowd->separate_all(pos.data(), r.data(), flags.data(), n, DT, push.data());
        benchmark::DoNotOptimize(push.data());
    }
    report(p_state, before, n);
}
BENCHMARK(BM_Baseline_SeparateAllAlone)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every column begin_pass_store reads for an enemy, read once, and the ones it writes written once, over the
// slots directly.
void BM_Baseline_PlainColumnLoop(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    EnemyStore &store = enemy_store();
    std::vector<float> step(static_cast<size_t>(n)), factor(static_cast<size_t>(n)),
        dot(static_cast<size_t>(n));
    int64_t probe = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (int32_t i = 0; i < n; ++i) {
            const size_t s = size_t(scene.slots[size_t(i)]);
            const uint32_t f = store.flags[s];
            probe += store.ai[s] + store.swarm[s] + store.motion[s] + int32_t(f) +
                     (store.anim[s].is_empty() ? 1 : 0);
            store.t[s] += DT;
            store.hit_t[s] += DT;
            store.flash[s] = std::max(store.flash[s] - DT, 0.0f);
            store.squash[s] = std::max(store.squash[s] - DT, 0.0f);
            store.spawn[s] = std::max(store.spawn[s] - DT, 0.0f);
            store.freeze[s] = std::max(store.freeze[s] - DT, 0.0f);
            store.slow[s] = std::max(store.slow[s] - DT, 0.0f);
            store.stun[s] = std::max(store.stun[s] - DT, 0.0f);
            store.dot_tick[s] -= DT;
            store.burn[s] -= DT;
            store.poison[s] -= DT;
            store.curse[s] -= DT;
            store.bleed[s] -= DT;
            store.slow_k[s] = std::max(store.slow_k[s], 0.5f);
            dot[size_t(i)] = store.vel[s].length() > 10.0f ? 1.6f : 1.0f;
            factor[size_t(i)] = store.slow[s] > 0 ? store.slow_k[s] : 1.0f;
            const bool half = store.hp[s] <= 0.5f * store.max_hp[s];
            step[size_t(i)] = DT * factor[size_t(i)] * (half ? 1.35f : 1.0f);
            if (half) store.speed[s] *= 1.35f;
        }
        benchmark::DoNotOptimize(step.data());
        benchmark::DoNotOptimize(dot.data());
        benchmark::DoNotOptimize(probe);
    }
    report(p_state, before, n);
}
BENCHMARK(BM_Baseline_PlainColumnLoop)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The live-element test alone over the same Array: the part of both passes that walks script values.
void BM_Baseline_ArrayWalk(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    PassScene scene(n);
    const EnemyStore &store = enemy_store();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        int64_t sum = 0;
        for (int32_t i = 0; i < n; ++i) sum += live_enemy_slot(store, scene.enemies[i]);
        benchmark::DoNotOptimize(sum);
    }
    report(p_state, before, n);
}
BENCHMARK(BM_Baseline_ArrayWalk)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The natively stepped crowd of the end pass, its pass list made by one begin_pass_store.
struct EndPassScene {
    static constexpr float HERO_X = 480.0f, HERO_Y = 360.0f;
    static constexpr int32_t SERAPH = 59;

    Ref<SimEnemies> se;
    Ref<CrowdCore> crowd;
    Array enemies;
    std::vector<int32_t> slots;
    const Vector2 hero = Vector2(HERO_X, HERO_Y);

    // p_seraphs: every enemy a seraph instead, so the pairs form in the first frames and, with an odd
    // count, one stays unpaired and scans the pass at every step.
    EndPassScene(int32_t p_n, bool p_mixed, bool p_seraphs = false) {
        kit::library();
        se.instantiate();
        crowd = make_room();
        crowd->build_field(int32_t((HERO_X - ROOM_LEFT) / ROOM_CELL_PX),
                           int32_t((HERO_Y - ROOM_TOP) / ROOM_CELL_PX));
        benchscene::Rng rng;
        Array affix_names;
        affix_names.push_back(String("hasted"));
        affix_names.push_back(String("vampiric"));
        EnemyStore &store = enemy_store();
        for (int32_t i = 0; i < p_n; ++i) {
            const size_t s = add_room_enemy(enemies, slots, rng);
            store.seed[s] = rng.range(0.0f, 100.0f);
            store.aim[s] = Vector2(1, 0);
            store.ai[s] = BEHAVIOUR_CHASE;
            if (p_seraphs) {
                store.ai[s] = SERAPH;
                store.set_kind(int32_t(s), "seraph");
            }
            if (!p_mixed) continue;
            const float roll = rng.unit();
            store.ai[s] = roll < 0.60f   ? BEHAVIOUR_CHASE
                          : roll < 0.75f ? BEHAVIOUR_RANGED
                          : roll < 0.80f ? BEHAVIOUR_WEAVE
                          : roll < 0.85f ? BEHAVIOUR_HOP
                                         : BEHAVIOUR_FIRST_NAMED + int32_t(rng.unit() * 45.0f) % 45;
            // Special kinds carry their kind name, as made from their definitions: seraphs pair by it.
            if (store.ai[s] >= BEHAVIOUR_FIRST_NAMED)
                store.set_kind(int32_t(s), behaviour_names[store.ai[s] - BEHAVIOUR_FIRST_NAMED].name);
            const float extra = rng.unit();
            if (extra < 0.2f) {
                Dictionary m;
                m["affix"] = affix_names;
                store.m[s] = m;
            } else if (extra < 0.4f) {
                // Long statuses, so they run through every iteration.
                store.burn[s] = 1e9f;
                store.slow[s] = 1e9f;
                store.slow_k[s] = 0.7f;
            }
        }
        se->begin_pass_store(enemies, -1, DT, 1, 1.0f, false, false);
    }
    ~EndPassScene() { enemies.clear(); }

    Array run() {
        return se->end_pass_store(enemies, Array(), PackedVector2Array(), PackedFloat32Array(), hero, DT,
                                  1.0f, 1, true, 10.0f, crowd.ptr(), false);
    }
};

void run_end_pass(benchmark::State &p_state, bool p_mixed, bool p_seraphs = false) {
    const int32_t n = int32_t(p_state.range(0));
    EndPassScene scene(n, p_mixed, p_seraphs);
    // The first calls grow the reused buffers and settle the crowd's timers.
    for (int i = 0; i < 3; ++i) scene.run();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) benchmark::DoNotOptimize(scene.run());
    report(p_state, before, n);
}

void BM_EndPassChasers(benchmark::State &p_state) {
    run_end_pass(p_state, false);
}
BENCHMARK(BM_EndPassChasers)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_EndPassMixedCrowd(benchmark::State &p_state) {
    run_end_pass(p_state, true);
}
BENCHMARK(BM_EndPassMixedCrowd)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 201 seraphs: 100 pairs orbiting the hero and one left over that looks for a partner at every step. The
// chasers at the same count are its baseline.
void BM_EndPassSeraphs(benchmark::State &p_state) {
    run_end_pass(p_state, false, true);
}
BENCHMARK(BM_EndPassSeraphs)->Arg(201)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndPassChasers)->Arg(201)->Unit(benchmark::kMicrosecond);

// The chasers' columns read and written once per enemy, with one steer and one resolve: the floor under
// end_pass_store.
void BM_Baseline_ChaserColumnsSteerResolve(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    EndPassScene scene(n, false);
    EnemyStore &store = enemy_store();
    const CrowdCore &room = *scene.crowd.ptr();
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (int32_t slot : scene.slots) {
            const size_t s = size_t(slot);
            store.t[s] += DT;
            store.hit_t[s] += DT;
            store.flash[s] = std::max(store.flash[s] - DT, 0.0f);
            store.squash[s] = std::max(store.squash[s] - DT, 0.0f);
            store.dot_tick[s] -= DT;
            store.cd[s] -= DT;
            const Vector2 to_hero = scene.hero - store.pos[s];
            const float dist = to_hero.length();
            const Vector2 dir = to_hero / std::max(0.01f, dist);
            const Vector2 want = room.steer(store.pos[s], dir * store.speed[s], store.speed[s]);
            store.vel[s] += (want - store.vel[s]) * (7.0f * DT);
            const Vector2 p = store.pos[s] + (store.vel[s] + store.kb[s]) * DT + store.sep[s];
            store.pos[s] = room.resolve(p, 0.7f * store.r[s], (store.flags[s] & EnemyFlags::FLY) != 0);
            benchmark::DoNotOptimize(store.stun[s] + store.freeze[s] + store.slow[s] + store.spawn[s] +
                                     float(store.motion[s] + store.dmg[s]) + store.state_t[s] +
                                     store.face[s]);
        }
        benchmark::ClobberMemory();
    }
    report(p_state, before, n);
}
BENCHMARK(BM_Baseline_ChaserColumnsSteerResolve)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

struct MirrorScene {
    static constexpr int32_t SWARM = 1000, BASIC = 800, SPECIAL = 200;

    Ref<SimEnemies> se;
    Ref<CrowdCore> crowd;
    Array enemies, specials;
    std::vector<int32_t> slots;
    PackedVector2Array heroes;

    explicit MirrorScene(bool p_specials_as_chasers = false) {
        kit::library();
        se.instantiate();
        crowd = make_room();
        crowd->build_field(int32_t((EndPassScene::HERO_X - ROOM_LEFT) / ROOM_CELL_PX),
                           int32_t((EndPassScene::HERO_Y - ROOM_TOP) / ROOM_CELL_PX));
        heroes.push_back(Vector2(EndPassScene::HERO_X, EndPassScene::HERO_Y));
        heroes.push_back(Vector2(200.0f, 200.0f));
        benchscene::Rng rng;
        EnemyStore &store = enemy_store();
        for (int32_t i = 0; i < SWARM + BASIC + SPECIAL; ++i) {
            const size_t s = add_room_enemy(enemies, slots, rng);
            store.seed[s] = rng.range(0.0f, 100.0f);
            store.t[s] = rng.range(0.0f, 10.0f);
            store.cd[s] = rng.range(0.0f, 3.0f);
            store.net_err[s] = i % 4 == 0 ? Vector2(rng.range(-8.0f, 8.0f), 0.0f) : Vector2();
            if (i < SWARM) {
                store.swarm[s] = i % 3 == 0 ? 2 : 1;
                store.aim[s] = store.swarm[s] == 2 ? Vector2(1, 0) : Vector2(rng.range(-40.0f, 40.0f), 0.0f);
                if (i % 10 == 0) store.flags[s] |= EnemyFlags::FLY;
            } else if (i < SWARM + BASIC) {
                store.ai[s] = BEHAVIOUR_CHASE + (i % 4);
                store.aim[s] = Vector2(1, 0);
            } else {
                store.ai[s] = p_specials_as_chasers ? BEHAVIOUR_CHASE : BEHAVIOUR_FIRST_NAMED + (i % 45);
                specials.push_back(enemies[i]);
            }
        }
        // Settles every kind's first-step set-up and grows the reused buffers.
        for (int i = 0; i < 3; ++i) se->mirror_move(enemies, heroes, DT, 1, crowd.ptr());
    }
    ~MirrorScene() {
        specials.clear();
        enemies.clear();
    }
};

void run_mirror(benchmark::State &p_state, bool p_specials_only, bool p_specials_as_chasers) {
    MirrorScene scene(p_specials_as_chasers);
    const Array &list = p_specials_only ? scene.specials : scene.enemies;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) scene.se->mirror_move(list, scene.heroes, DT, 1, scene.crowd.ptr());
    report(p_state, before, list.size());
}

void BM_MirrorMove(benchmark::State &p_state) {
    run_mirror(p_state, false, false);
}
BENCHMARK(BM_MirrorMove)->Unit(benchmark::kMicrosecond);

void BM_MirrorMoveSpecialKinds(benchmark::State &p_state) {
    run_mirror(p_state, true, false);
}
BENCHMARK(BM_MirrorMoveSpecialKinds)->Unit(benchmark::kMicrosecond);

void BM_MirrorMoveSpecialKindsAsChasers(benchmark::State &p_state) {
    run_mirror(p_state, true, true);
}
BENCHMARK(BM_MirrorMoveSpecialKindsAsChasers)->Unit(benchmark::kMicrosecond);

// The columns mirror_move reads and writes, touched once per enemy, with one steer and one resolve.
void BM_Baseline_MirrorColumnsSteerResolve(benchmark::State &p_state) {
    MirrorScene scene;
    EnemyStore &store = enemy_store();
    const CrowdCore &room = *scene.crowd.ptr();
    const Vector2 hero = scene.heroes[0];
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (int32_t slot : scene.slots) {
            const size_t s = size_t(slot);
            store.prev_motion[s] = store.motion[s];
            const Vector2 to_hero = hero - store.pos[s];
            const float dist = to_hero.length();
            const Vector2 dir = to_hero / std::max(0.01f, dist);
            const Vector2 want = room.steer(store.pos[s], dir * store.speed[s], store.speed[s]);
            store.vel[s] += (want - store.vel[s]) * (7.0f * DT);
            const Vector2 p = store.pos[s] + (store.vel[s] + store.kb[s]) * DT + store.sep[s];
            store.pos[s] = room.resolve(p, 0.7f * store.r[s], (store.flags[s] & EnemyFlags::FLY) != 0);
            store.face[s] = store.vel[s].x > 0 ? 1.0f : -1.0f;
            store.pos[s] += store.net_err[s] * 0.1f;
            benchmark::DoNotOptimize(store.stun[s] + store.freeze[s] + store.slow[s] + store.spawn[s] +
                                     float(store.swarm[s] + store.ai[s]) + store.cd[s] + store.state_t[s] +
                                     store.seed[s] + store.charge[s] + store.aim[s].x);
        }
        benchmark::ClobberMemory();
    }
    report(p_state, before, int64_t(scene.slots.size()));
}
BENCHMARK(BM_Baseline_MirrorColumnsSteerResolve)->Unit(benchmark::kMicrosecond);

} // namespace
