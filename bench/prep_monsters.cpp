// The monster draw preparation, called natively as the game's frame calls it through the bindings, into a
// real SpriteBatch with warm look and shadow caches: 1 500 and 6 000 enemies with 100 script sprites and 50
// dying entries. Beside it in the same program:
//   - the cold first frame of an art generation, which asks the art object for every look;
//   - a plain loop that reads the same columns, writes the same per-sprite values into pre-sized lists and
//     hands them to SpriteBatch::prepare: what the rules, the Array walk and the lists cost on top.
// Each benchmark reports ns/enemy and the heap allocations per iteration (only the result containers).
//
// Scene: 6 looks of 4 frames (16 x 16 to 26 x 26) served by a script-like art object; enemies uniform over a
// 1 000 x 600 field of which the view covers 80 %; 20 % animating, 10 % with affix extras in `m`, 5 %
// flashing with the batched flash style, a few elites.

#include "behaviour/looks_registry.hpp"
#include "draw/sprite_batch.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "alloc_counter.hpp"
#include "per_item_counters.hpp"
#include "scene_rng.hpp"

#include "kit/fake.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <standin/texture.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace godot;
using namespace oskel;

constexpr int LOOKS = 6;
constexpr int FRAMES = 4;
constexpr int SCRIPT_SPRITES = 100;
constexpr int DYING = 50;
const char *const LOOK_NAMES[LOOKS] = {"ghoul", "cultist", "bat", "slime", "wisp", "mother"};
const Rect2 VIEW(0, 0, 1000, 480); // 80 % of the 1 000 x 600 field

struct MonsterScene {
    Ref<SimEnemies> se;
    Ref<SpriteBatch> batch;
    Ref<kit::Fake> art;
    Ref<Texture2D> page;
    Array enemies;
    std::vector<int32_t> slots;
    PackedFloat32Array pk_rects, pk_keys, pk_rim, pk_shadows;
    PackedColorArray pk_mods;
    Array pk_tex;
    Dictionary sh_reg;
    Array dying;

    explicit MonsterScene(int32_t p_n) {
        kit::library();
        se.instantiate();
        batch.instantiate();
        page = standin::make_texture(256, 256);
        art = kit::fake();
        art->set_prop("sheet", String("sheet"));
        art->set_prop("glow", String("glow"));
        art->set_prop("flash", String("flash"));
        art->set_prop("raid_id", String("r1"));
        art->set_prop("page_version", 1);
        art->on("meta", Array::make(0, 0, 0, 0, FRAMES, 8.0));
        art->on("region", [](const std::vector<Variant> &p_args) {
            const float size = 16.0f + 2.0f * float(String(p_args[0]).length() % 6);
            return Variant(Rect2(size * float(int64_t(p_args[1])), 0, size, size));
        });
        art->on("tex_for", Variant(page));
        se->setup_looks(art.ptr());
        for (int key = 0; key < 64; key++) sh_reg[key] = Rect2(0, 200, float(key / 2 + 2), 3);

        Rng rng;
        for (int32_t i = 0; i < p_n; ++i) {
            Ref<EnemyRef> ref;
            ref.instantiate();
            enemies.push_back(ref);
            const int32_t slot = ref->slot();
            slots.push_back(slot);
            EnemyStore &store = enemy_store();
            const size_t s = size_t(slot);
            store.set_sprite(slot, LOOK_NAMES[i % LOOKS]);
            store.dflags[s] = 0;
            store.pos[s] = Vector2(rng.range(0, 1000), rng.range(0, 600));
            store.t[s] = rng.range(0, 10);
            store.face[s] = rng.unit() < 0.5f ? -1.0f : 1.0f;
            if (rng.unit() < 0.2f) {
                store.anim[s] = "walk";
                store.anim_t[s] = rng.range(0, 2);
            }
            if (rng.unit() < 0.1f) store.m[s][String("affix")] = Array::make("hasted");
            if (rng.unit() < 0.05f) store.flash[s] = 0.05f;
            if (rng.unit() < 0.05f) store.flags[s] |= EnemyFlags::ELITE;
        }
        for (int i = 0; i < SCRIPT_SPRITES; i++) {
            for (float f : {float(i * 8), 100.0f, 16.0f, 16.0f, 0.0f, 0.0f, 16.0f, 16.0f})
                pk_rects.push_back(f);
            for (int pass = 0; pass < 3; pass++) {
                pk_mods.push_back(Color(1, 1, 1, 1));
                pk_tex.push_back(page->get_rid());
            }
            pk_keys.push_back(float(i));
            pk_rim.push_back(0);
        }
        for (int i = 0; i < DYING; i++) {
            dying.push_back(Array::make(LOOK_NAMES[i % LOOKS], 0.1 * i, Vector2(float(i * 20), 300.0f),
                                        i % 2 == 0, 1.0, 0.0));
        }
    }
    ~MonsterScene() {
        se->setup_looks(nullptr);
        enemies.clear();
    }

    Array frame(int64_t p_frame_no) {
        return se->prep_monsters(enemies, batch.ptr(), SCRIPT_SPRITES, pk_rects, pk_mods, pk_tex, pk_keys,
                                 pk_rim, sh_reg, nullptr, p_frame_no, 6, true, 1.0f, true, VIEW, false, 10.0,
                                 PackedVector2Array(), Color(1, 1, 1, 1), dying, pk_shadows);
    }
};

void report(benchmark::State &p_state, int64_t p_allocs_before, int32_t p_n) {
    report_per_item(p_state, p_allocs_before, p_n, "ns/enemy");
}

void BM_PrepMonsters(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    MonsterScene scene(n);
    int64_t frame_no = 1;
    scene.frame(frame_no);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) benchmark::DoNotOptimize(scene.frame(++frame_no));
    report(p_state, before, n);
}
BENCHMARK(BM_PrepMonsters)->Arg(1500)->Arg(3000)->Arg(6000)->Unit(benchmark::kMicrosecond);

// The first frame of an art generation: every look is asked of the art object again.
void BM_PrepMonstersColdLooks(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    MonsterScene scene(n);
    int64_t frame_no = 1;
    scene.frame(frame_no);
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        scene.se->setup_looks(scene.art.ptr());
        benchmark::DoNotOptimize(scene.frame(++frame_no));
    }
    report(p_state, before, n);
}
BENCHMARK(BM_PrepMonstersColdLooks)->Arg(1500)->Unit(benchmark::kMicrosecond);

// The same columns read per enemy and the same per-sprite values written into pre-sized lists, with none of
// the rules, then the same hand-over to the batch.
void BM_Baseline_PlainSpriteLoop(benchmark::State &p_state) {
    const int32_t n = int32_t(p_state.range(0));
    MonsterScene scene(n);
    scene.frame(1);
    const LooksRegistry &registry = looks_registry();
    const int64_t total = SCRIPT_SPRITES + n + DYING;
    PackedFloat32Array rects, shadows;
    PackedColorArray mods;
    rects.resize(8 * total);
    shadows.resize(8 * n);
    mods.resize(3 * total);
    std::vector<RID> tex(static_cast<size_t>(3 * total));
    std::vector<float> keys(static_cast<size_t>(total)), rims(static_cast<size_t>(total));
    const int64_t before = alloc_counter::heap_allocations();
    for (auto _ : p_state) {
        const EnemyStore &store = enemy_store();
        float *r = rects.ptrw();
        float *sh = shadows.ptrw();
        Color *c = mods.ptrw();
        int64_t j = 0;
        for (int32_t i = 0; i < n; ++i) {
            const size_t s = size_t(scene.slots[size_t(i)]);
            const bool animating = !store.anim[s].is_empty();
            const LookRecord &look =
                registry.looks[size_t(animating ? store.look_anim[s] : store.look_sprite[s])];
            const float time = animating ? store.anim_t[s] : store.t[s];
            const Rect2 &region =
                look.regions[size_t(int32_t(std::floor(time * look.fps)) % look.frame_count)];
            const Vector2 pos = store.pos[s];
            const float w = region.size.x * store.scale[s], h = region.size.y * store.scale[s];
            const float top = pos.y - store.air[s] - store.squash[s] - float(store.flags[s] & 1);
            for (float f :
                 {std::round(pos.x - 4.0f), std::round(pos.y - 2.0f), 8.0f, 3.0f, 0.0f, 200.0f, 8.0f, 3.0f})
                *sh++ = f;
            const float quad[8] = {std::round(pos.x - 0.5f * w),
                                   std::round(top - h),
                                   store.face[s] < 0 ? -std::round(w) : std::round(w),
                                   std::round(h),
                                   region.position.x,
                                   region.position.y,
                                   region.size.x,
                                   region.size.y};
            std::copy(quad, quad + 8, r + 8 * j);
            const float k = std::min(1.0f, store.flash[s] / 0.09f);
            c[3 * j] = Color(1, 1, 1, 1);
            c[3 * j + 1] = Color(1, 1, 1, 1);
            c[3 * j + 2] = Color(1, 1, 1, k * k * k);
            tex[size_t(3 * j)] = look.sheet_tex;
            tex[size_t(3 * j + 1)] = look.glow_tex;
            tex[size_t(3 * j + 2)] = look.flash_tex;
            keys[size_t(j)] = pos.y;
            rims[size_t(j)] = 0;
            j++;
        }
        scene.batch->prepare(rects, mods, tex, keys, rims, Color(1, 1, 1, 1), PackedVector2Array());
        benchmark::DoNotOptimize(r);
    }
    report(p_state, before, n);
}
BENCHMARK(BM_Baseline_PlainSpriteLoop)->Arg(1500)->Arg(3000)->Arg(6000)->Unit(benchmark::kMicrosecond);

} // namespace
