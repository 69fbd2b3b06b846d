// The two packed-array steppers, called natively as the bindings call them, in the walled 960 x 640 room:
//   - swarm_step at 1 000, 5 000 and 10 000 members, half of them outside vr, the level of detail rotating
//     from call to call, 10 % flyers, two spots; and 5 000 members clumped into one 32 px square, the worst
//     case of the cells;
//   - swarm_step_store over 1 600 store members (four pages of 408) in the same scene, a fifth of them
//     burning and poisoned;
//   - swarm_fill_store of 1 600 members over four pages and 60 corpses, against the server;
//   - monster_pass over 2 000 monsters of kinds 1-5.
// Baselines in the same program:
//   - copying the swarm's input arrays into the results once (what any stepper returning copies pays);
//   - a brute-force all-pairs separation of the same members on their turn (what the cells save);
//   - swarm_step on the 1 600 store members copied into packed arrays (what the store step adds);
//   - writing the same 16-float instances for the same members once;
//   - copying the three monster arrays once.
// Each benchmark reports ns per member or monster and the heap allocations per call.

#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "per_item_counters.hpp"
#include "room_crowd.hpp"
#include "room_scene.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;
using benchscene::DT;

using benchscene::make_room;

// Holds one member's state at the same index in each array from pos to fl, so every loop pass has
// to push exactly one entry to each. A missing push would shift the later members' values against
// each other. The benchmarks hold it const, and the stepped results are not written back into it.
struct SwarmScene {
    PackedVector2Array pos, vel, kb, aim, spots;
    PackedFloat32Array speed, charge, seed, rad, tscale;
    PackedInt32Array fl;
    // The left half of the room is active; the near boxes around the two spots cover about two fifths.
    Rect2 view = Rect2(16, 40, 640, 480);
    Rect2 vr = Rect2(16, 40, 480, 640);
    // Half extents of the box around a spot, so each box is 320 x 400 px. The two boxes do not
    // overlap: the one at x 256 spans 96 to 416, the one at 736 spans 576 to 896. Together they
    // cover 256 000 of the room's 614 400 square px, about 0.42.
    Vector2 half = Vector2(160, 200);

    SwarmScene(int p_n, bool p_clumped) {
        benchscene::Rng rng;
        for (int i = 0; i < p_n; ++i) {
            // The clump lies inside both vr and the box of the first spot, so neither limit thins
            // the crowd out. The spread case keeps a margin to the room's edges.
            const Vector2 at = p_clumped ? Vector2(rng.range(300, 332), rng.range(300, 332))
                                         : Vector2(rng.range(24, benchscene::ROOM_X1 - 8),
                                                   rng.range(48, benchscene::ROOM_Y1 - 8));
            pos.push_back(at);
            vel.push_back(Vector2(rng.range(-30, 30), rng.range(-30, 30)));
            // The same i % 10 test picks the flyers below, so the members with a knockback are
            // exactly the flyers.
            kb.push_back(i % 10 == 0 ? Vector2(rng.range(-100, 100), rng.range(-100, 100)) : Vector2());
            aim.push_back(Vector2(rng.range(-30, 30), rng.range(-30, 30)));
            speed.push_back(rng.range(40, 70));
            charge.push_back(0.0f);
            seed.push_back(rng.range(0, 10));
            rad.push_back(rng.range(4, 8));
            tscale.push_back(1.0f);
            // Bit 0 marks a flyer; the store benchmark translates it to EnemyFlags::FLY.
            fl.push_back(i % 10 == 0 ? 1 : 0);
        }
        spots.push_back(Vector2(256, 360));
        spots.push_back(Vector2(736, 360));
    }
};

// Every call gets the same const scene and its results are dropped, so the crowd does not drift
// during the run and calls differ just in lod. The results are released at the end of each
// iteration, inside the timed part.
void run_swarm(benchmark::State &p_state, bool p_clumped) {
    kit::library();
    const int n = int(p_state.range(0));
    const SwarmScene scene(n, p_clumped);
    const Ref<CrowdCore> room = make_room();
    Ref<SimEnemies> se;
    se.instantiate();
    int64_t lod = 0;
    se->swarm_step(scene.pos, scene.vel, scene.kb, scene.aim, scene.speed, scene.charge, scene.seed,
                   scene.rad, scene.tscale, scene.fl, scene.spots, scene.view, scene.vr, scene.half, lod, DT,
                   true, 10.0f,
                   room.ptr()); // the kept storage grows once
    // Read after the scene is built and the first call is done, so neither counts towards the
    // allocations per call.
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        Array r = se->swarm_step(scene.pos, scene.vel, scene.kb, scene.aim, scene.speed, scene.charge,
                                 scene.seed, scene.rad, scene.tscale, scene.fl, scene.spots, scene.view,
                                 scene.vr, scene.half, lod, DT, true, 10.0f, room.ptr());
        benchmark::DoNotOptimize(r);
        // Cycles 0, 1, 2, 0, so the reported time averages over the three turns rather than
        // measuring one third of the members.
        lod = (lod + 1) % 3;
    }
    report_per_item(p_state, before, n, "ns/member");
}

void BM_SwarmStep(benchmark::State &p_state) {
    run_swarm(p_state, false);
}
// The 1600 run is the packed counterpart of BM_SwarmStepStore, which builds its members from the
// same scene; keep the two counts equal.
BENCHMARK(BM_SwarmStep)->Arg(1000)->Arg(1600)->Arg(5000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SwarmStepClumped(benchmark::State &p_state) {
    run_swarm(p_state, true);
}
BENCHMARK(BM_SwarmStepClumped)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The swarm scene's members as store enemies in a script Array.
void BM_SwarmStepStore(benchmark::State &p_state) {
    kit::library();
    const int n = int(p_state.range(0));
    const SwarmScene scene(n, false);
    const Ref<CrowdCore> room = make_room();
    Ref<SimEnemies> se;
    se.instantiate();
    // The store is shared by the whole program rather than created per benchmark, so members are
    // written through the slots their EnemyRefs report. The list holds the references and keeps
    // those objects alive while the raw slot numbers are in use.
    EnemyStore &store = enemy_store();
    Array list;
    std::vector<size_t> slots;
    // Listed by y, as the bubble pass keeps the scripts' list from frame to frame.
    std::vector<int> by_y;
    for (int i = 0; i < n; ++i) by_y.push_back(i);
    // Sorts the scene indices and leaves the scene alone. From here on, list position k stands for
    // scene member by_y[k], and slots[k] is its place in the store.
    std::sort(by_y.begin(), by_y.end(),
              [&scene](int p_a, int p_b) { return scene.pos[p_a].y < scene.pos[p_b].y; });
    for (const int i : by_y) {
        Ref<EnemyRef> ref;
        ref.instantiate();
        const size_t s = size_t(ref->slot());
        slots.push_back(s);
        store.aim[s] = scene.aim[i];
        store.speed[s] = scene.speed[i];
        store.seed[s] = scene.seed[i];
        store.r[s] = scene.rad[i];
        store.swarm[s] = 1;
        if (scene.fl[i] & 1) store.flags[s] |= EnemyFlags::FLY;
        // Restore does not rewrite these two, so they have to last for the whole run. Floats near
        // 1e9 lie 64 apart, so subtracting a small time step leaves the value unchanged. Scene
        // indices 0, 5, 10 and so on are chosen, which includes all the flyers.
        if (i % 5 == 0) store.burn[s] = store.poison[s] = 1e9f;
        list.push_back(ref);
    }
    // Every call starts from the scene as it was, as the packed baseline does: left to run, the chasers
    // would gather on their spots and the timing would be of an ever denser crowd.
    const auto restore = [&] {
        // Puts back position, velocity and knockback; other columns carry over from call to call.
        // Both lookups use the same k, because slots was filled in by_y order.
        for (size_t k = 0; k < slots.size(); ++k) {
            const int64_t i = by_y[k];
            store.pos[slots[k]] = scene.pos[i];
            store.vel[slots[k]] = scene.vel[i];
            store.kb[slots[k]] = scene.kb[i];
        }
    };
    restore();
    int64_t lod = 0;
    // Uncounted first call. It moves the members, which is why the loop restores them before its
    // own first call too.
    se->swarm_step_store(list, scene.spots, scene.view, scene.vr, scene.half, lod, DT, 1, true, 10.0f,
                         room.ptr(), false);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // Runs inside the timed part, so ns/member includes writing three vectors per member. It
        // adds no heap allocations, since it assigns to existing elements.
        restore();
        Array r = se->swarm_step_store(list, scene.spots, scene.view, scene.vr, scene.half, lod, DT, 1, true,
                                       10.0f, room.ptr(), false);
        benchmark::DoNotOptimize(r);
        lod = (lod + 1) % 3;
    }
    report_per_item(p_state, before, n, "ns/member");
}
BENCHMARK(BM_SwarmStepStore)->Arg(1600)->Unit(benchmark::kMicrosecond);

// The results of a stepper that changes nothing: the four copies, the facing array and the Array.
void BM_Baseline_CopySwarmInputs(benchmark::State &p_state) {
    kit::library();
    const int n = int(p_state.range(0));
    const SwarmScene scene(n, false);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // Packed arrays are copy-on-write: these initialisations just share the scene's storage
        // and copy no elements yet.
        PackedVector2Array pos = scene.pos, vel = scene.vel, kb = scene.kb;
        PackedFloat32Array charge = scene.charge, facing;
        // Asking for a writable pointer detaches the array from the scene and makes the full copy.
        // Without these four lines the loop would time little more than reference counting. Adding
        // zero keeps the values, and index 0 needs at least one member.
        pos.ptrw()[0].x += 0.0f;
        vel.ptrw()[0].x += 0.0f;
        kb.ptrw()[0].x += 0.0f;
        charge.ptrw()[0] += 0.0f;
        facing.resize(n);
        facing.fill(0.0f);
        Array r;
        // Five entries are filled; the last three stay null.
        r.resize(8);
        r[0] = pos;
        r[1] = vel;
        r[2] = kb;
        r[3] = charge;
        r[4] = facing;
        benchmark::DoNotOptimize(r);
    }
    report_per_item(p_state, before, n, "ns/member");
}
BENCHMARK(BM_Baseline_CopySwarmInputs)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The separation of the members on their turn against every other member, without cells.
void BM_Baseline_AllPairsSeparation(benchmark::State &p_state) {
    const int n = int(p_state.range(0));
    const SwarmScene scene(n, false);
    const Vector2 *pos = scene.pos.ptr();
    const float *rad = scene.rad.ptr();
    const int32_t *fl = scene.fl.ptr();
    int lod = 0;
    for (auto _ : p_state) {
        Vector2 total;
        // Takes every third member, starting at lod. With 5 000 members, turns 0 and 1 handle 1
        // 667 each and turn 2 handles 1 666, so three passes cover each member once.
        for (int i = lod; i < n; i += 3) {
            // Picks the nearer spot by squared distance, which needs no square root; a tie goes to
            // the first spot.
            const Vector2 &spot =
                (pos[i] - scene.spots[0]).length_squared() <= (pos[i] - scene.spots[1]).length_squared()
                    ? scene.spots[0]
                    : scene.spots[1];
            // Members outside the box of their nearer spot get no push, yet they still act as
            // neighbours in the inner loop.
            if (!(std::fabs(pos[i].x - spot.x) < scene.half.x && std::fabs(pos[i].y - spot.y) < scene.half.y))
                continue;
            Vector2 push;
            for (int j = 0; j < n; ++j) {
                // Flyers are pushed just by flyers, and walkers by walkers.
                if (j == i || fl[j] != fl[i]) continue;
                const Vector2 d = pos[i] - pos[j];
                const float d_sq = d.length_squared();
                const float reach = (rad[i] + rad[j]) * 0.75f;
                // The lower bound drops pairs closer than 0.1 px, where the direction is
                // ill-defined and the division below could be by zero. The upper bound compares
                // squares, so the root is taken for overlapping pairs alone.
                if (!(d_sq > 0.01f && d_sq < reach * reach)) continue;
                const float length = std::sqrt(d_sq);
                // Direction times overlap times strength, over three time steps because a member
                // has its turn once in three calls. For radii 8 and 4 reach is 9; at 6 px apart
                // the overlap is 3 and the push is 63 * DT long.
                push += d / length * (reach - length) * 7.0f * (3.0f * DT);
            }
            total += push;
        }
        benchmark::DoNotOptimize(total);
        lod = (lod + 1) % 3;
    }
    // Divides the elapsed time by all n members, not by the third on turn, so the figure compares
    // directly with that of the steppers.
    p_state.counters["ns/member"] = benchmark::Counter(
        double(n) * double(p_state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline_AllPairsSeparation)->Arg(5000)->Unit(benchmark::kMicrosecond);

// swarm_fill_store over 1 600 members spread over four pages, and 60 corpses, against the server.
struct FillScene {
    Ref<SimEnemies> se;
    Array list, corpses, page_rids;
    RID shadows;
    const Rect2 vr = Rect2(0, 0, 1024, 768);

    explicit FillScene(int p_n) {
        se.instantiate();
        RenderingServer *rs = RenderingServer::get_singleton();
        const char *const names[4] = {"crawler", "beetle", "moth", "slug"};
        for (int l = 0; l < 4; ++l) {
            Array frames, uvs;
            for (int f = 0; f < 4; ++f) {
                frames.push_back(Rect2(0, 0, 12, 10));
                // Gives each page its own row and each frame its own column: page 2, frame 3 lies
                // at (36, 20).
                uvs.push_back(Rect2(float(12 * f), float(10 * l), 12, 10));
            }
            se->register_swarm_look(names[l], frames, 8.0f, uvs, l);
            const RID mm = rs->multimesh_create();
            // The 2D transform takes 8 floats and the two flags add 4 for colour and 4 for custom
            // data, which makes the 16 per instance.
            rs->multimesh_allocate_data(mm, 408, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
            page_rids.push_back(mm);
        }
        shadows = rs->multimesh_create();
        rs->multimesh_allocate_data(shadows, 360, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
        EnemyStore &store = enemy_store();
        benchscene::Rng rng;
        for (int i = 0; i < p_n; ++i) {
            Ref<EnemyRef> ref;
            ref.instantiate();
            const int32_t s = ref->slot();
            // Deals the members out to the pages in turn. With 1 600 members each page gets 400,
            // below its capacity of 408.
            store.set_sprite(s, names[i % 4]);
            store.pos[size_t(s)] = Vector2(rng.range(0, 1024), rng.range(0, 768));
            store.t[size_t(s)] = rng.range(0, 10);
            store.face[size_t(s)] = i % 2 ? 1.0f : -1.0f;
            // The periods 7, 5 and 11 share no factor, so the states occur alone and in every
            // combination: member 35 is frozen and burning, member 77 frozen and squashed, and
            // members 0 and 385 have all three.
            if (i % 7 == 0) store.freeze[size_t(s)] = 1;
            if (i % 5 == 0) store.burn[size_t(s)] = 1;
            if (i % 11 == 0) store.squash[size_t(s)] = 0.06f;
            list.push_back(ref);
        }
        // Array is a reference type, so the 60 corpses share this one look instead of holding
        // copies.
        const Array look =
            Array::make(Array::make(Rect2(0, 0, 12, 10)), 0, 0, 0, 0, 0, Array::make(Rect2(0, 0, 12, 10)), 0);
        for (int c = 0; c < 60; ++c)
            corpses.push_back(Array::make(Vector2(rng.range(0, 1024), rng.range(0, 768)), rng.range(0, 0.35f),
                                          look, c % 2 == 0, 6.0));
    }
    ~FillScene() {
        RenderingServer *rs = RenderingServer::get_singleton();
        for (int64_t l = 0; l < page_rids.size(); ++l) rs->free_rid(page_rids[l]);
        rs->free_rid(shadows);
    }
};

void BM_SwarmFillStore(benchmark::State &p_state) {
    kit::library();
    const int n = int(p_state.range(0));
    FillScene scene(n);
    // Uncounted first call, so whatever it has to allocate once stays out of the figure.
    scene.se->swarm_fill_store(scene.list, scene.corpses, scene.vr, 4, Vector2(10, 4), scene.page_rids,
                               scene.shadows);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        Array r = scene.se->swarm_fill_store(scene.list, scene.corpses, scene.vr, 4, Vector2(10, 4),
                                             scene.page_rids, scene.shadows);
        benchmark::DoNotOptimize(r);
    }
    report_per_item(p_state, before, n, "ns/member");
}
BENCHMARK(BM_SwarmFillStore)->Arg(1600)->Unit(benchmark::kMicrosecond);

// The same 16-float instances written once for the same members, read from the store columns.
void BM_Baseline_WriteSwarmInstances(benchmark::State &p_state) {
    kit::library();
    const int n = int(p_state.range(0));
    FillScene scene(n);
    // Slots are resolved before the loop, which keeps the casts out of the timing.
    std::vector<int32_t> slots;
    for (int64_t i = 0; i < scene.list.size(); ++i)
        slots.push_back(Object::cast_to<EnemyRef>(scene.list[i])->slot());
    // Four page blocks of 408 instances come first, then one block of 360 shadows. It starts
    // zeroed, and floats the loop does not assign stay zero.
    std::vector<float> buffer(size_t(4 * 408 * 16 + 360 * 16));
    const EnemyStore &store = enemy_store();
    for (auto _ : p_state) {
        // Entries 0 to 3 count the instances of each page and entry 4 the shadows. Starting from
        // zero on every pass makes each pass overwrite the same part of the buffer.
        int32_t counts[5] = {};
        for (size_t i = 0; i < slots.size(); ++i) {
            const size_t s = size_t(slots[i]);
            // Must match the names[i % 4] of FillScene; it holds because the list is in creation
            // order.
            const int l = int(i % 4);
            // A full page drops the member together with its shadow. At 400 per page this is not
            // reached; it would take more than 1 632 members.
            if (counts[l] >= 408) continue;
            float *at = buffer.data() + (l * 408 + counts[l]++) * 16;
            const Vector2 p = store.pos[s];
            // A negative width mirrors the sprite for a member facing left.
            at[0] = store.face[s] < 0 ? -12.0f : 12.0f;
            // Rounds the left edge, 6 px from the centre of the 12 px sprite, to a whole pixel: x
            // 100.4 gives 94 + 6 = 100.
            at[3] = std::round(p.x - 6) + 6;
            at[5] = 10;
            at[7] = std::round(p.y - store.air[s]);
            at[8] = at[9] = at[10] = at[11] = 1;
            // Eight frames a second over a cycle of four, as an offset in px: t 0.4 gives 3.2,
            // frame 3, offset 36. The times start at zero or above, so the remainder stays within
            // 0 to 3.
            at[12] = float(12 * (int(store.t[s] * 8) % 4));
            at[13] = at[14] = at[15] = 10;
            // The shadow block is smaller than the crowd, so members after the first 360 are
            // written without one.
            if (counts[4] < 360) {
                float *sh = buffer.data() + (4 * 408 + counts[4]++) * 16;
                sh[0] = 10, sh[3] = std::round(p.x), sh[5] = 4, sh[7] = std::round(p.y + 1.5f), sh[11] = 1;
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    p_state.counters["ns/member"] = benchmark::Counter(
        double(n) * double(p_state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline_WriteSwarmInstances)->Arg(1600)->Unit(benchmark::kMicrosecond);

// Packs each monster as a record of fixed stride: 5 vectors, 17 floats and 2 ints. Monster i
// therefore starts at v2[5 * i], f[17 * i] and st[2 * i], and adding or dropping a field here
// shifts every later record.
struct MonsterScene {
    PackedVector2Array v2;
    PackedFloat32Array f;
    PackedInt32Array st;

    explicit MonsterScene(int p_n) {
        benchscene::Rng rng;
        for (int i = 0; i < p_n; ++i) {
            const Vector2 at(rng.range(24, benchscene::ROOM_X1 - 8), rng.range(48, benchscene::ROOM_Y1 - 8));
            for (const Vector2 &v :
                 {at, Vector2(rng.range(-20, 20), rng.range(-20, 20)), Vector2(), Vector2(), Vector2(1, 0)})
                v2.push_back(v);
            // The position in this list is the field's index in the record. Braced initialisers
            // are evaluated left to right, so the random draws happen in the order written.
            const float record[17] = {rng.range(0, 3),
                                      0,
                                      0,
                                      0,
                                      0,
                                      rng.range(0, 2),
                                      0,
                                      rng.range(30, 60),
                                      rng.range(0, 10),
                                      7,
                                      0,
                                      0,
                                      1,
                                      0,
                                      1,
                                      i % 4 == 0 ? 0.5f : 0.0f,
                                      0};
            for (float x : record) f.push_back(x);
            // The kind sits in the low bits and cycles through 1 to 5, so 2 000 monsters give 400
            // of each. Monster 7 gets kind 3, stored as 0x403.
            st.push_back((1 + i % 5) | 0x400);
            st.push_back(0);
        }
    }
};

void BM_MonsterPass(benchmark::State &p_state) {
    kit::library();
    const int n = int(p_state.range(0));
    const MonsterScene scene(n);
    const Ref<CrowdCore> room = make_room();
    Ref<SimEnemies> se;
    se.instantiate();
    const Vector2 hero(480, 360);
    se->monster_pass(scene.v2, scene.f, scene.st, hero, DT, 1.0f, true, 10.0f, room.ptr());
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // The inputs are const and the results are dropped, so every call steps the same monsters
        // from the same state.
        Array r = se->monster_pass(scene.v2, scene.f, scene.st, hero, DT, 1.0f, true, 10.0f, room.ptr());
        benchmark::DoNotOptimize(r);
    }
    report_per_item(p_state, before, n, "ns/monster");
}
BENCHMARK(BM_MonsterPass)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Baseline_CopyMonsterArrays(benchmark::State &p_state) {
    kit::library();
    const int n = int(p_state.range(0));
    const MonsterScene scene(n);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        PackedVector2Array v2 = scene.v2;
        PackedFloat32Array f = scene.f;
        PackedInt32Array st = scene.st;
        // As in the swarm baseline, these writes through ptrw force the real copies; before them
        // the arrays share the scene's storage.
        v2.ptrw()[0].x += 0.0f;
        f.ptrw()[0] += 0.0f;
        st.ptrw()[0] += 0;
        Array r;
        // Three entries are set and the fourth stays null.
        r.resize(4);
        r[0] = v2;
        r[1] = f;
        r[2] = st;
        benchmark::DoNotOptimize(r);
    }
    report_per_item(p_state, before, n, "ns/monster");
}
BENCHMARK(BM_Baseline_CopyMonsterArrays)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace
