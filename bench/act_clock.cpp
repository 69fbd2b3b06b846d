// ActClock.step for a room of script-driven bosses, called natively once per entry per frame at 1/60 s,
// beside a baseline in the same program that streams the same entries once, reading and writing the entry
// fields and enemy columns step touches and building a result of the same shape with no events. Both
// report the time per entry and the heap allocations per frame; the baseline's are those of the result
// alone, so step's surplus is the events it reports.
//
// Scene: one ActClock with 200 entries on live slots. Each runs an action with 8 timeline cues over its
// first 4 s, a repeating cue every 0.25 s, three poses (frame, slow frame, run), a tween at 3 s, a movement
// mode (chase, band, path or strafe, by entry) facing the hero, a burst cap, a damage multiplier and an hp
// floor, against a hero circling the room. Every 240 frames the actions are begun again with the timer
// paused, so every frame meets the same mix of due cues and poses.

#include "behaviour/act_clock.hpp"
#include "enemies/enemy_store.hpp"

#include "alloc_counter.hpp"

#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

constexpr int ENTRIES = 200;
constexpr float DT = 1.0f / 60.0f;
constexpr int FRAMES_PER_ACTION = 240;
constexpr int TIMELINE_CUES = 8;

PackedFloat32Array path_params(float p_i) {
    PackedFloat32Array p;
    p.resize(22);
    const float values[22] = {1,    60, 480, 320, 40,  1.3f, 20,  0.9f, 0, 0, p_i,
                              1.5f, 2,  1,   16,  960, 40,   680, 1.2f, 3, 2, 0};
    for (int i = 0; i < 22; i++) p.set(i, values[i]);
    return p;
}

struct BossRoom {
    Ref<ActClock> clock;
    std::vector<int64_t> keys;
    std::vector<Vector2> spawn_pos;
    int frame = 0;

    BossRoom() {
        kit::library();
        clock.instantiate();
        EnemyStore &store = enemy_store();
        PackedFloat32Array phases;
        phases.push_back(0.66f);
        phases.push_back(0.33f);
        for (int i = 0; i < ENTRIES; i++) {
            const int32_t slot = store.alloc(nullptr, nullptr);
            const Vector2 pos(40.0f + float(i % 20) * 45.0f, 60.0f + float(i / 20) * 60.0f);
            store.init_enemy(slot, "boss", Dictionary(), pos, 5000.0f, 40.0f, float(i) * 0.1f, float(i), 1.0f,
                             0.0);
            keys.push_back(slot);
            spawn_pos.push_back(pos);
            clock->reg(slot, 2.0f, phases, true);
            arm_guards(i);
        }
        begin_actions();
    }
    ~BossRoom() {
        EnemyStore &store = enemy_store();
        for (int64_t key : keys) store.release(key);
    }

    void arm_guards(int p_i) {
        const int64_t key = keys[size_t(p_i)];
        clock->burst_cap(key, 300.0f, 0.25f);
        clock->set_mult(key, 0.8f);
        clock->set_lock(key, 10.0f);
        clock->air(key, 6.0f, 2.0f, 3.0f);
    }

    void begin_actions() {
        EnemyStore &store = enemy_store();
        for (int i = 0; i < ENTRIES; i++) {
            const int64_t key = keys[size_t(i)];
            store.pos[size_t(key)] = spawn_pos[size_t(i)];
            clock->begin(key, -1.0f, 1.0f);
            for (int c = 0; c < TIMELINE_CUES; c++)
                clock->wake(key, 0.5f * float(c) + 0.01f * float(i % 7), c);
            clock->rep(key, 0.0f, 1e9f, 0.25f, 100);
            clock->pose(key, 0.0f, "boss_idle", 0, 8.0f);
            clock->pose(key, 1.0f, "boss_cast", 2, 0.5f);
            clock->pose_run(key, 2.0f, "boss_spin", 1.0f);
            clock->tween(key, 3.0f, 3.5f, spawn_pos[size_t(i)], spawn_pos[size_t(i)] + Vector2(40, 0), -2.0f);
            switch (i % 4) {
            case 0:
                clock->act_move(key, MoveMode::CHASE, 1.0f, 30.0f, 0.0f, 1.0f, FaceRule::TOWARD_HERO);
                break;
            case 1:
                clock->act_move(key, MoveMode::BAND, 1.0f, 80.0f, 160.0f, 0.7f, FaceRule::TOWARD_HERO);
                break;
            case 2:
                clock->act_move_p(key, MoveMode::PATH, path_params(float(i)), FaceRule::TOWARD_HERO);
                break;
            default:
                clock->act_move(key, MoveMode::STRAFE, 120.0f, 0.5f, 60.0f, 1.5f, FaceRule::TOWARD_HERO);
                break;
            }
        }
    }

    Vector2 hero() const {
        const float a = float(frame) * DT * 0.7f;
        return Vector2(480.0f + 300.0f * std::cos(a), 340.0f + 200.0f * std::sin(a));
    }

    // Before each timed frame: the actions start again at the end of their cycle.
    void next_frame(benchmark::State &p_state) {
        if (frame % FRAMES_PER_ACTION == 0) {
            p_state.PauseTiming();
            begin_actions();
            p_state.ResumeTiming();
        }
        frame++;
    }
};

void report(benchmark::State &p_state, int64_t p_allocations) {
    const double frames = double(p_state.iterations());
    p_state.counters["time_per_entry"] =
        benchmark::Counter(frames * ENTRIES, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    p_state.counters["allocs_per_frame"] = double(p_allocations) / frames;
}

void BM_ActClockStep200Bosses(benchmark::State &p_state) {
    BossRoom room;
    int64_t allocations = 0;
    for (auto _ : p_state) {
        room.next_frame(p_state);
        const Vector2 hero = room.hero();
        const int64_t before = alloc_counter::heap_allocations();
        for (int64_t key : room.keys) benchmark::DoNotOptimize(room.clock->step(key, DT, hero, 0));
        allocations += alloc_counter::heap_allocations() - before;
    }
    report(p_state, allocations);
}
BENCHMARK(BM_ActClockStep200Bosses);

// One pass over the same entries: what step reads and writes, without its rules.
void BM_Baseline_StreamEntries200(benchmark::State &p_state) {
    BossRoom room;
    EnemyStore &store = enemy_store();
    int64_t allocations = 0;
    for (auto _ : p_state) {
        room.next_frame(p_state);
        const Vector2 hero = room.hero();
        const int64_t before = alloc_counter::heap_allocations();
        for (int64_t key : room.keys) {
            ActEntry &e = *room.clock->find(key);
            const size_t s = size_t(key);
            const float hp = store.hp[s];
            e.prev_hp = hp;
            e.cap_ref = std::max(hp, e.lock_hp);
            e.cap_budget = std::min(e.cap_budget + e.cap_rate * DT, 1.5f * e.cap_rate);
            e.tick_acc += DT;
            e.act_t += DT;
            const uint32_t pose = std::min<uint32_t>(e.pose_index, uint32_t(e.poses.size()) - 1);
            store.anim[s] = e.poses[pose].anim;
            store.anim_t[s] = e.act_t - e.poses[pose].t;
            store.charge[s] = e.charge_on ? e.act_t : 0.0f;
            int32_t due = e.cursor < e.timeline.size() && e.timeline[e.cursor].t <= e.act_t ? 1 : 0;
            for (RepeatCue &cue : e.reps) due += e.act_t >= cue.next_t ? 1 : 0;
            const Vector2 pos = store.pos[s];
            const Vector2 to_hero = hero - pos;
            store.face[s] = to_hero.x > 0.0f ? 1.0f : -1.0f;
            bool tweened = false;
            for (const Tween &tw : e.tweens) tweened = tweened || (!tw.done && e.act_t >= tw.t0);
            const Vector2 move = tweened ? Vector2() : to_hero.normalized() * store.speed[s] * e.act_spec.a;
            e.bump_last = pos;
            store.air[s] = e.base + e.bob_amp * std::sin(store.t[s] * e.bob_f);
            benchmark::DoNotOptimize(due);
            Array result;
            result.push_back(PackedInt32Array());
            result.push_back(move);
            result.push_back(Vector2());
            benchmark::DoNotOptimize(result);
        }
        allocations += alloc_counter::heap_allocations() - before;
    }
    report(p_state, allocations);
}
BENCHMARK(BM_Baseline_StreamEntries200);

} // namespace
