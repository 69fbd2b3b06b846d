// The status marks, called natively against the count-only server: group_glow_marks over 300 queued and
// 100 marked enemies, and draw_marks of the 300 enemies' mark set, each status on a quarter to a half of
// them. Baselines in the same program:
//   - streaming once the columns group_glow_marks reads for the same enemies into pre-sized arrays;
//   - the same FxDraw native calls draw_marks makes, made directly in a loop.
// Each reports ns per enemy and the heap allocations per call.

#include "draw/fx_draw.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "per_item_counters.hpp"
#include "scene_rng.hpp"

#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <standin/texture.hpp>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

// Widens every value to double before boxing it, so integer literals in a row reach the Array as
// floats too.
Array numbers(std::initializer_list<double> p_values) {
    Array a;
    for (double v : p_values) a.push_back(v);
    return a;
}

// Shared by all four benchmarks, which each build their own before the timed loop. The first 300
// enemies go to queue and the last 100 to marked, while slots lists all 400 in the same order, so
// slots[0] to slots[299] are exactly the queued ones.
struct MarkScene {
    Ref<SimEnemies> se;
    Ref<FxDraw> fx;
    Ref<Texture2D> texture;
    // Held here because setup_looks gets only a raw pointer to it.
    Ref<kit::Fake> art = kit::fake();
    // A Node2D is not reference counted, so the scene owns it and must delete it by hand.
    Node2D *node = nullptr;
    Array queue, marked;
    std::vector<int32_t> slots;

    MarkScene() {
        kit::library();
        se.instantiate();
        fx.instantiate();
        Dictionary meta;
        const char *const names[7] = {"frost", "pip", "flick", "chip", "bubble", "sigil", "glow_8"};
        // The sprites lie side by side, 1000 px apart: the seventh starts at x = 6000, inside the
        // 8192 px texture created next.
        for (int k = 0; k < 7; ++k) meta[String(names[k])] = numbers({1000.0 * k, 0, 6, 6, 4, 8, 4, 0});
        texture = standin::make_texture(8192, 16);
        PackedInt32Array glow_r;
        glow_r.push_back(8);
        fx->setup(meta, texture->get_rid(), PackedInt32Array(), glow_r, PackedInt32Array(),
                  PackedInt32Array(), PackedInt32Array());
        node = memnew(Node2D);
        se->setup_looks(art.ptr());
        EnemyStore &store = enemy_store();
        Rng rng;
        for (int i = 0; i < 400; ++i) {
            Ref<EnemyRef> ref;
            ref.instantiate();
            const size_t s = size_t(ref->slot());
            slots.push_back(int32_t(s));
            store.pos[s] = Vector2(rng.range(0, 960), rng.range(0, 640));
            store.r[s] = rng.range(4, 12);
            store.seed[s] = rng.range(0, 10);
            // Each status has a draw of its own, so one enemy can carry all four or none. With
            // uniform draws, about 90 of the 300 queued enemies freeze, 135 burn, 75 are poisoned
            // and 105 cursed.
            store.freeze[s] = rng.unit() < 0.3f ? 1.0f : 0.0f;
            store.burn[s] = rng.unit() < 0.45f ? 1.0f : 0.0f;
            store.poison[s] = rng.unit() < 0.25f ? 1.0f : 0.0f;
            store.curse[s] = rng.unit() < 0.35f ? 1.0f : 0.0f;
            (i < 300 ? queue : marked).push_back(ref);
        }
    }
    ~MarkScene() {
        // Members are destroyed after this body, so the pointer is withdrawn while art still
        // exists.
        se->setup_looks(nullptr);
        memdelete(node);
    }
};

void BM_GroupGlowMarks(benchmark::State &p_state) {
    MarkScene scene;
    // Read after the scene is built, so the setup's allocations stay out of the count.
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        // The result is declared inside the loop, so releasing it is timed along with building it.
        Array r = scene.se->group_glow_marks(scene.queue, scene.marked, true, 1.0);
        benchmark::DoNotOptimize(r);
    }
    // 400 is the 300 queued plus the 100 marked enemies.
    report_per_item(p_state, before, 400, "ns/enemy");
}
BENCHMARK(BM_GroupGlowMarks)->Unit(benchmark::kMicrosecond);

void BM_Baseline_StreamMarkColumns(benchmark::State &p_state) {
    MarkScene scene;
    const EnemyStore &store = enemy_store();
    // Both outputs get their full size before the allocation count is read, so the loop only
    // overwrites them.
    std::vector<Vector2> feet(scene.slots.size());
    std::vector<int32_t> layers(scene.slots.size());
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (size_t i = 0; i < scene.slots.size(); ++i) {
            const size_t s = size_t(scene.slots[i]);
            feet[i] = Vector2(store.pos[s].x, store.pos[s].y - store.air[s]);
            // One bit per status: frozen and poisoned gives 1 | 4 = 5. The bitwise | does not
            // short-circuit, so all four columns are read for every enemy, whatever its first
            // statuses are.
            layers[i] = (store.freeze[s] > 0) | (store.burn[s] > 0) << 1 | (store.poison[s] > 0) << 2 |
                        (store.curse[s] > 0) << 3;
        }
        benchmark::DoNotOptimize(feet.data());
        benchmark::DoNotOptimize(layers.data());
    }
    report_per_item(p_state, before, 400, "ns/enemy");
}
BENCHMARK(BM_Baseline_StreamMarkColumns)->Unit(benchmark::kMicrosecond);

void BM_DrawMarks(benchmark::State &p_state) {
    MarkScene scene;
    // Grouped once, outside the timing, so the loop pays for drawing alone. No marked enemies are
    // passed, which is why the report divides by 300.
    const Array set = scene.se->group_glow_marks(scene.queue, Array(), false, 1.0);
    const int64_t before = alloc_counter::heap_allocations();
    double t = 0;
    for (auto _ : p_state) {
        scene.se->draw_marks(scene.node, scene.fx.ptr(), set[0], set[1], set[2], t);
        // Without the clear, the commands of each iteration would pile up on the canvas item. The
        // direct baseline clears inside its loop as well, so both figures carry this cost.
        RenderingServer::get_singleton()->canvas_item_clear(scene.node->get_canvas_item());
        // Time moves on by a 60th of a second per iteration, so the animated marks don't stay on
        // one frame.
        t += 1.0 / 60.0;
    }
    report_per_item(p_state, before, 300, "ns/enemy");
}
BENCHMARK(BM_DrawMarks)->Unit(benchmark::kMicrosecond);

// The FxDraw calls of the same marks, made directly: one per shard, flame, chip, bubble, glow and sigil.
void BM_Baseline_DirectFxCalls(benchmark::State &p_state) {
    // Strings and sprite ids are prepared before the loop, so no iteration pays for building a
    // String or for find_sprite. Every mark of an enemy goes to its bare pos, since the number and
    // kind of calls matter here, not the picture.
    MarkScene scene;
    const EnemyStore &store = enemy_store();
    const String frost = "frost", flick = "flick", chip = "chip", bubble = "bubble", sigil = "sigil";
    const Color col(1, 1, 1, 1), hot(-1, 0, 0, 1);
    const int32_t flick_id = scene.fx->find_sprite(flick), sigil_id = scene.fx->find_sprite(sigil);
    double t = 0;
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        for (int i = 0; i < 300; ++i) {
            const size_t s = size_t(scene.slots[size_t(i)]);
            const Vector2 f = store.pos[s];
            // The width is at least 10: radius 4 gives 10 rather than 8, radius 8 gives 16 and
            // radius 9 gives 18. From 18 on, an enemy gets one more shard and one more flame. With
            // all four statuses, a narrow enemy costs 2 + 5 + 3 + 1 = 11 calls and a wide one 3 +
            // 6 + 3 + 1 = 13.
            const double w = std::max(2.0 * store.r[s], 10.0);
            if (store.freeze[s] > 0) {
                for (int j = 0; j < (w < 18 ? 2 : 3); ++j)
                    scene.fx->draw_foot(scene.node, frost, j % 3, f, col, col, false, 1.0);
            }
            if (store.burn[s] > 0) {
                for (int j = 0; j < (w < 18 ? 1 : 2); ++j)
                    scene.fx->draw_foot(scene.node, flick, scene.fx->frame_at(flick_id, t), f, col, col,
                                        false, 1.0);
                for (int k = 0; k < 3; ++k)
                    scene.fx->draw(scene.node, chip, k, f, col, hot, 0.0, Vector2(1, 1));
                // One glow per burning enemy, however many flames it has, sized from its width: a
                // width of 20 gives 10 and 7.
                scene.fx->glow(scene.node, f, 0.5 * w, 0.35 * w, col, t);
            }
            if (store.poison[s] > 0) {
                for (int k = 0; k < 3; ++k)
                    scene.fx->draw(scene.node, bubble, k, f, col, hot, 0.0, Vector2(1, 1));
            }
            if (store.curse[s] > 0)
                scene.fx->draw(scene.node, sigil, scene.fx->frame_at(sigil_id, t), f, col, hot, 0.0,
                               Vector2(1, 1));
        }
        RenderingServer::get_singleton()->canvas_item_clear(scene.node->get_canvas_item());
        t += 1.0 / 60.0;
    }
    report_per_item(p_state, before, 300, "ns/enemy");
}
BENCHMARK(BM_Baseline_DirectFxCalls)->Unit(benchmark::kMicrosecond);

} // namespace
