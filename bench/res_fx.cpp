// ResFx's per-frame paths, called natively, each beside a plain loop over the same data:
//   - add with attachment (a kind-120 record of mode 4) over 1 000 and 5 000 live enemies, beside a loop
//     over the same enemy columns that computes the same squared distances and keeps the nearest. The list
//     is emptied before each add (an O(1) clear), so the figure is the add and its search, not the shift
//     of a full list;
//   - step of 160 records, half of them following enemies, with about 3 strikes coming due per frame (and
//     once with no strikes, to show the pass apart from placing strikes), beside a loop that streams the
//     records and the followed enemies' alive, generation, flags and pos once.
//   - the effect frame: step plus the three layer passes over 50 live records of the kinds that have
//     painters (each kind alone, and their mix, and two heavy frames of long beams and of five live bolts
//     per storm, and a frame of kinds 24-31 with param 3 to 8 and intervals 0.05 to 0.3 s), R 40 to 120, 3 to
//     4 live strikes each, culling on, once with spans drawn as level-carrying quads and once as pixels
//     (rows_px 1); beside pushing the same frame's quads, captured once, through a QuadBatch and flushing
//     each layer. Styled impacts (set B, R 30 to 120) strike once and end 1.9 to 3 s later, so a frame
//     holding them keeps its clock still, their ages spread over their windows, as do set D's strikes (each
//     form of styles 17, 23 and 29 in turn, the spike field held by its spread); kind 110 (style 10) shows
//     the styled root alone, drawing nothing. A frame of style set C alone runs its eleven styles over their
//     whole timelines, drop included; frames of the line-of-fire styles (12, 14, 25) alone, and of their
//     heaviest cases, fire round the circle;
//   - the closing frames: 50 records over every style that draws and kinds 98 and 99, each with fields as
//     its painter reads them, and 160 records mixing those with the plain kinds 8-12 and 24-31, in both span
//     modes; and each styled kind alone, to rank the styles by their cost per effect.
// Counters: ns per record, heap allocations per frame in step and per drain_strikes (the array it hands to
// the script is the one allocation a frame may make); for the effect frame ns per effect, quads per batch
// and per effect, multimesh commands per layer and heap allocations per frame.

#include "reactions/res_fx.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include "alloc_counter.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

using namespace godot;
using namespace oskel;

namespace {

constexpr int RECORDS = 160;
constexpr int FOLLOW_ENEMIES = 2000;
constexpr double FRAME = 1.0 / 60.0;
constexpr int64_t DRAIN_EVERY = 32;
constexpr double STRIKES_PER_FRAME = 3;
// Every record strikes at this interval, staggered, so that STRIKES_PER_FRAME come due per frame in all.
constexpr double STRIKE_INTERVAL = RECORDS / STRIKES_PER_FRAME * FRAME;

// A small deterministic generator, so every run places the same enemies.
struct Lcg {
    uint64_t state = 0x9E3779B97F4A7C15ull;
    float next(float p_range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return float(double(state >> 40) / double(1ull << 24)) * p_range;
    }
};

// Live enemies scattered over a 3000 x 3000 room, released when the scene goes.
struct EnemyRoom {
    std::vector<int32_t> slots;

    explicit EnemyRoom(int p_count) {
        kit::library();
        EnemyStore &store = enemy_store();
        Lcg lcg;
        for (int i = 0; i < p_count; ++i) {
            const int32_t s = store.alloc(nullptr, nullptr);
            store.pos[size_t(s)] = Vector2(lcg.next(3000), lcg.next(3000));
            slots.push_back(s);
        }
    }
    ~EnemyRoom() {
        for (int32_t s : slots) enemy_store().release(s);
    }
};

PackedFloat32Array fields(float p_kind, float p_hero, Vector2 p_at, float p_delay, float p_mode,
                          float p_count = 1e10f) {
    // kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay,
    // interval, count, mode
    const float f[RES_EFFECT_FIELDS] = {p_kind,  1,     p_hero, p_at.x,  p_at.y,
                                        0,       1e9f,  77,     0,       60,
                                        0.3f,    1.2f,  3,      p_delay, float(STRIKE_INTERVAL),
                                        p_count, p_mode};
    PackedFloat32Array out;
    for (float v : f) out.push_back(v);
    return out;
}

void BM_AddAttach(benchmark::State &p_state) {
    EnemyRoom room(int(p_state.range(0)));
    Ref<ResFx> fx;
    fx.instantiate();
    const PackedFloat32Array record = fields(120, -1, Vector2(1500, 1500), 0, 4);
    for (auto _ : p_state) {
        fx->clear();
        benchmark::DoNotOptimize(fx->add(record));
    }
    p_state.counters["enemies"] = double(room.slots.size());
}

void BM_Baseline_AddAttach_PlainLoop(benchmark::State &p_state) {
    EnemyRoom room(int(p_state.range(0)));
    const EnemyStore &store = enemy_store();
    const uint8_t *alive = store.alive.data();
    const uint32_t *flags = store.flags.data();
    const Vector2 *pos = store.pos.data();
    const int32_t slots = store.capacity();
    const Vector2 centre(1500, 1500);
    for (auto _ : p_state) {
        float best = 96.0f * 96.0f;
        int32_t nearest = 0;
        for (int32_t s = ENEMY_FIRST_SLOT; s < slots; ++s) {
            if (alive[s] == 0 || (flags[s] & EnemyFlags::DEAD) != 0) continue;
            const float d2 = (pos[s] - centre).length_squared();
            if (d2 < best) {
                best = d2;
                nearest = s;
            }
        }
        benchmark::DoNotOptimize(nearest);
    }
    p_state.counters["enemies"] = double(room.slots.size());
}
// Each size beside its baseline, so both scan the same number of slots (the store keeps its high-water mark).
BENCHMARK(BM_AddAttach)->Arg(1000);
BENCHMARK(BM_Baseline_AddAttach_PlainLoop)->Arg(1000);
BENCHMARK(BM_AddAttach)->Arg(5000);
BENCHMARK(BM_Baseline_AddAttach_PlainLoop)->Arg(5000);

// 160 records: the even ones follow an enemy each (hero -1, mode 4), the odd ones stand at one of four
// heroes' feet (mode 0). Strikes are staggered over the interval; without strikes the records have none.
struct StepScene {
    EnemyRoom room{FOLLOW_ENEMIES};
    Ref<ResFx> fx;
    double now = 10.0;

    explicit StepScene(bool p_strikes) {
        const float count = p_strikes ? 1e10f : 0.0f;
        fx.instantiate();
        fx->set_heroes(
            PackedVector2Array({Vector2(100, 100), Vector2(900, 300), Vector2(400, 800), Vector2(50, 600)}));
        const EnemyStore &store = enemy_store();
        for (int i = 0; i < RECORDS; ++i) {
            const float delay = float(STRIKE_INTERVAL * i / RECORDS);
            if (i % 2 == 0) {
                const Vector2 at = store.pos[size_t(room.slots[size_t(i * 7)])];
                fx->add(fields(120, -1, at, delay, 4, count));
            } else {
                fx->add(fields(3, float(i % 4), Vector2(20, -10), delay, 0, count));
            }
        }
        // Catch up and reach the steady queue capacity.
        for (int frame = 0; frame < 600; ++frame) advance();
    }
    void advance() {
        now += FRAME;
        fx->step(now);
        benchmark::DoNotOptimize(fx->drain_strikes());
    }
};

// Argument: 1 with about STRIKES_PER_FRAME strikes due per frame, 0 without strikes (the pass alone).
void BM_Step160(benchmark::State &p_state) {
    StepScene scene(p_state.range(0) != 0);
    int followed = 0;
    for (const ResEffect &r : scene.fx->get_records()) followed += r.enemy_slot != 0;
    int64_t frames = 0, step_allocations = 0, drain_allocations = 0, drains = 0, strikes = 0;
    for (auto _ : p_state) {
        scene.now += FRAME;
        const int64_t before = alloc_counter::heap_allocations();
        scene.fx->step(scene.now);
        step_allocations += alloc_counter::heap_allocations() - before;
        // Drained every DRAIN_EVERY frames, so that the figure is the step's; a drain costs about as much as
        // a step (it hands over a new array) and is counted on its own.
        if (++frames % DRAIN_EVERY == 0) {
            const int64_t drained = alloc_counter::heap_allocations();
            const PackedFloat32Array queue = scene.fx->drain_strikes();
            drain_allocations += alloc_counter::heap_allocations() - drained;
            strikes += queue.size() / ResFx::STRIKE_FLOATS;
            ++drains;
        }
    }
    p_state.counters["followed"] = followed;
    p_state.counters["strikes_per_frame"] = double(strikes) / double(drains * DRAIN_EVERY);
    p_state.counters["step_allocs_per_frame"] = double(step_allocations) / double(frames);
    p_state.counters["allocs_per_drain"] = double(drain_allocations) / double(drains);
    p_state.counters["ns_per_record"] = benchmark::Counter(
        double(frames) * RECORDS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Step160)->Arg(1)->Arg(0);

// Streams the same records and their followed enemies' header, flags and position once, as step must.
void BM_Baseline_Step160_StreamOnce(benchmark::State &p_state) {
    StepScene scene(true);
    std::vector<ResEffect> records = scene.fx->get_records();
    const EnemyStore &store = enemy_store();
    for (auto _ : p_state) {
        scene.now += FRAME;
        double ages = 0;
        const int32_t slots = store.capacity();
        for (ResEffect &r : records) {
            ages += scene.now - r.start;
            const int32_t s = r.enemy_slot;
            if (s > 0 && s < slots && store.alive[size_t(s)] != 0 &&
                store.generation[size_t(s)] == r.enemy_gen &&
                (store.flags[size_t(s)] & EnemyFlags::DEAD) == 0)
                r.offset = store.pos[size_t(s)];
        }
        benchmark::DoNotOptimize(ages);
        benchmark::DoNotOptimize(records.data());
    }
    p_state.counters["ns_per_record"] = benchmark::Counter(
        double(p_state.iterations()) * RECORDS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Baseline_Step160_StreamOnce);

// ---- The effect frame -------------------------------------------------------------------------------

constexpr int FRAME_EFFECTS = 50;
// The kinds that have painters; the frame of argument MIX cycles through them.
constexpr int PAINTED_KINDS[] = {
    0,   1,   2,   3,   4,   5,   6,   8,   9,   10,  11,  12,  16,  17,  18,  24,  25,  26,  27,  28,
    29,  30,  31,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  122, 98,  99,  100,
    104, 119, 126, 130, 132, 108, 113, 115, 116, 121, 127, 131, 135, 136, 139, 140, 105, 106, 111, 117,
    123, 129, 112, 114, 125, 120, 138, 101, 102, 107, 109, 118, 124, 128, 133, 134, 141, 103, 137};
// Frames of these kinds alone are measured too.
constexpr int FRAME_KINDS[] = {0,  1,  2,  3,  4,  5,  6,  8,  9,   10, 11, 12, 16, 17,
                               18, 24, 25, 26, 27, 28, 29, 30, 31,  40, 41, 42, 43, 44,
                               45, 46, 47, 48, 49, 50, 51, 52, 122, 98, 99, 110};
constexpr int MIX = -1;
// The frame of argument SET_B cycles through the impacts of style set B.
constexpr int SET_B = -2;
constexpr int SET_B_KINDS[] = {100, 104, 119, 122, 126, 130, 132};
// The frame of argument SET_D_STRIKES cycles through set D's strikes, every other record in the large form
// of the styles that have one (strike interval 0.8 against 0.3).
constexpr int SET_D_STRIKES = -7;
constexpr int SET_D_STRIKE_KINDS[] = {105, 106, 111, 117, 123, 129};
constexpr int STYLED_KIND_FIRST = 98;
// The frame of argument SET_D cycles through style set D's flying, orbiting and held painters.
constexpr int SET_D = -12;
constexpr int SET_D_KINDS[] = {101, 102, 107, 109, 118, 124, 128, 133, 134, 141};
// Two heavy frames: every record a kind-43 beam 600 px long and 12 px wide (the most work per step), or a
// kind-44 storm striking every 0.05 s, so that five bolts are live at once.
constexpr int LONG_BEAMS = -3;
constexpr int FIVE_BOLTS = -4;
// How long after its strike each impact of set B draws; its records' ages spread over that.
float impact_window(int p_kind) {
    switch (p_kind) {
    case 104:
        return 2.6f;
    case 105:
    case 123:
        return 1.4f;
    case 106:
        return 0.8f;
    case 111:
        return 1.0f;
    case 117:
        return 1.1f;
    case 129:
        return 1.2f;
    case 138:
        return 1.5f;
    case 119:
        return 2.4f;
    case 122:
        return 3;
    case 126:
        return 2.8f;
    case 130:
        return 2.3f;
    default:
        return 1.9f;
    }
}
// Style set C alone: its eleven styles, strike ages from the drop (-0.3 s) to past their ends (3 s), the
// lines 40 to 200 px long, the holds held 0.5 to 2.5 s and seen from their start to past their fade.
constexpr int STYLE_SET_C = -6;
constexpr int SET_C_KINDS[] = {108, 113, 115, 116, 121, 127, 131, 135, 136, 139, 140};
// Style set E's line-of-fire styles: 12, 14 and 25 with intervals 1 to 8 and spreads 0 to 3.5 at ages 0 to
// 1.6 s, angles round the circle; and their heaviest cases alone, style 25 at interval 8 and style 12 at 3.
constexpr int LINE_OF_FIRE = -8;
constexpr int FOUNTAIN_OF_8 = -9;
constexpr int THREE_BEAMS = -10;
bool is_line_of_fire(int p_kind) {
    return p_kind == LINE_OF_FIRE || p_kind == FOUNTAIN_OF_8 || p_kind == THREE_BEAMS;
}
constexpr int FIRE_KINDS[] = {112, 114, 125};
// Set D's records: counts from an interval of 1 to 8, dashes of 40 to 200 px, holds and contractions of 1 to
// 3 s, each at an age spread over its window (style 34 from half a second before its strike).
void set_d_fields(int p_kind, Lcg &r_lcg, double p_now, float *r_f) {
    const float now = float(p_now);
    r_f[14] = 1 + r_lcg.next(7);
    switch (p_kind) {
    case 101:
        r_f[13] = now - r_lcg.next(0.8f);
        break;
    case 109:
    case 118:
        r_f[11] = 40 + r_lcg.next(160);
        r_f[13] = now - r_lcg.next(p_kind == 109 ? 1.0f : 0.9f);
        break;
    case 134:
        r_f[13] = now + 0.5f - r_lcg.next(2.8f);
        break;
    case 102:
    case 133:
        r_f[11] = 1.5f;
        r_f[5] = now - r_lcg.next(3);
        break;
    default: // the holds and the vortex, from their start
        r_f[11] = 1 + r_lcg.next(2);
        r_f[5] = now - r_lcg.next(r_f[11] + (p_kind == 141 ? 1.7f : 0.5f));
        break;
    }
}

// Kind 98 bursts over 0.48 s from its start; kind 99 winds up to p = elapsed / delay = 1.1. Both take their
// style from the palette field, so the frame runs through every style.
constexpr int BURST_KIND = 98, WIND_UP_KIND = 99;
constexpr float BURST_SPAN = 0.48f, WIND_UP_SPAN = 1.08f;
// The kinds 8-12 at one moment (below), and the chain bolts or the eruption alone with a strike count.
constexpr int BURSTS_8_12 = -5;
constexpr int CHAIN_KIND = 9, ERUPTION_KIND = 11;
constexpr int BURST_KINDS[] = {8, 9, 10, 11, 12};
constexpr float MOMENT_LIFE = 3;
// Kinds 24-31 in turn, param 3 to 8, strikes every 0.05 to 0.3 s.
constexpr int KINDS_24_31 = -11;
constexpr int LAYERS = 3;

// The start, spread and delay of a set-C record of p_kind: a hold style runs on its elapsed time with the
// spread as its hold, the lines on their strike age with the spread as their length.
void set_c_timing(float *r_fields, int p_kind, Lcg &r_lcg, double p_now) {
    const bool hold = p_kind == 116 || p_kind == 136 || p_kind == 139 || p_kind == 140;
    if (hold) {
        const float held = 0.5f + r_lcg.next(2);
        r_fields[5] = float(p_now) - r_lcg.next(held + 0.8f);
        r_fields[11] = held;
        r_fields[13] = 0;
        return;
    }
    if (p_kind == 113 || p_kind == 131) r_fields[11] = 40 + r_lcg.next(160);
    r_fields[13] = float(p_now) + 0.3f - r_lcg.next(3.3f);
}

// The closing frames. STYLED_50: 50 records cycling through every style that draws (all but style 10) and
// kinds 98 and 99, each with fields as its painter reads them: R 30-120, the counts that follow the strike
// interval from their least to their heavy end, ages spread over each timeline. ALL_160: 160 records mixing
// those with the plain kinds 8-12 and 24-31 held at a moment. STYLE_ALONE: 50 records of the third
// argument's kind alone, to rank the styles per effect. All three keep the clock still.
constexpr int STYLED_50 = -13;
constexpr int ALL_160 = -14;
constexpr int STYLE_ALONE = -15;
constexpr int CLOSING_RECORDS = 160;
constexpr int DRAWN_STYLED_KINDS[] = {98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108,
                                      109, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120,
                                      121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131,
                                      132, 133, 134, 135, 136, 137, 138, 139, 140, 141};
constexpr int PLAIN_MOMENT_KINDS[] = {8, 9, 10, 11, 12, 24, 25, 26, 27, 28, 29, 30, 31};
bool is_closing(int p_kind) {
    return p_kind == STYLED_50 || p_kind == ALL_160 || p_kind == STYLE_ALONE;
}
int closing_kind(int p_frame, int64_t p_alone_kind, int p_index) {
    constexpr size_t styled = std::size(DRAWN_STYLED_KINDS), plain = std::size(PLAIN_MOMENT_KINDS);
    const size_t i = size_t(p_index);
    if (p_frame == STYLE_ALONE) return int(p_alone_kind);
    if (p_frame == STYLED_50 || i % (styled + plain) < styled) return DRAWN_STYLED_KINDS[i % styled];
    return PLAIN_MOMENT_KINDS[(i % (styled + plain) - styled) % plain];
}
bool in_list(int p_kind, const int *p_first, size_t p_count) {
    return std::find(p_first, p_first + p_count, p_kind) != p_first + p_count;
}
// Record p_index of kind p_kind for a closing frame at p_now: fields as set out above.
void closing_record(int p_kind, int p_index, Lcg &r_lcg, double p_now, float *r_f) {
    const float now = float(p_now);
    // kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay,
    // interval, count, mode; styled records start at 0 and strike p_age before now unless set below.
    const float base[RES_EFFECT_FIELDS] = {float(p_kind),
                                           float(p_index),
                                           -1,
                                           r_lcg.next(2400) - 240,
                                           r_lcg.next(1400) - 160,
                                           0,
                                           1e6f,
                                           float(p_index),
                                           float(p_index % 5),
                                           30 + r_lcg.next(90),
                                           r_lcg.next(6.2832f),
                                           r_lcg.next(3.5f),
                                           r_lcg.next(1),
                                           now - r_lcg.next(impact_window(p_kind)),
                                           0.05f + r_lcg.next(7.95f),
                                           1e9f,
                                           float(p_index % 4)};
    std::copy(std::begin(base), std::end(base), r_f);
    if (in_list(p_kind, PLAIN_MOMENT_KINDS, std::size(PLAIN_MOMENT_KINDS))) {
        r_f[5] = now - r_lcg.next(MOMENT_LIFE);
        r_f[6] = MOMENT_LIFE;
        r_f[11] = 300;
        r_f[12] = p_kind >= 24 ? float(3 + p_index % 6) : float(2 + p_index % 4);
        r_f[13] = r_lcg.next(MOMENT_LIFE);
        r_f[14] = 0.05f + r_lcg.next(0.25f);
        r_f[15] = float(3 + p_index % 10);
        r_f[16] = float(p_index % 7);
        return;
    }
    switch (p_kind) {
    case BURST_KIND:
    case WIND_UP_KIND:
        r_f[8] = float(p_index % 42);
        if (p_kind == BURST_KIND)
            r_f[5] = now - r_lcg.next(BURST_SPAN);
        else
            r_f[13] = now / (0.02f + r_lcg.next(WIND_UP_SPAN));
        return;
    case 103: // the slab and spears: 8 to 12 spears, a fan or a ring, to 1.7 s after the strike
        r_f[11] = r_lcg.next(6);
        r_f[13] = now - r_lcg.next(1.7f);
        r_f[14] = 8 + r_lcg.next(4);
        return;
    case 120: // orbiting bodies from the start to the end of a 2-4 s life, one to four of them
        r_f[6] = 2 + r_lcg.next(2);
        r_f[5] = now - r_lcg.next(r_f[6]);
        r_f[14] = 1 + r_lcg.next(3);
        return;
    case 137: // the pool, held 0.5-3 s, seen from its start to past its fade
        r_f[11] = 0.5f + r_lcg.next(2.5f);
        r_f[5] = now - r_lcg.next(r_f[11] + 0.8f);
        return;
    case 138: // the rift, three to eight tendrils
        r_f[14] = 3 + r_lcg.next(5);
        return;
    default:
        break;
    }
    if (in_list(p_kind, SET_C_KINDS, std::size(SET_C_KINDS)))
        set_c_timing(r_f, p_kind, r_lcg, p_now);
    else if (in_list(p_kind, FIRE_KINDS, std::size(FIRE_KINDS)))
        r_f[13] = now - r_lcg.next(1.6f);
    else if (in_list(p_kind, SET_D_KINDS, std::size(SET_D_KINDS)))
        set_d_fields(p_kind, r_lcg, p_now, r_f);
    else if (in_list(p_kind, SET_D_STRIKE_KINDS, std::size(SET_D_STRIKE_KINDS)))
        r_f[14] = p_index % 2 ? 0.8f : 0.3f;
}

// 50 long-lived records over a 2400 x 1400 area seen through a 1920 x 1080 view, each with a strike every
// 0.09 s (3 to 4 within a painter's window), and a canvas per layer.
//
// With p_strikes above 0 (the chain bolts' strike scaling) or kind BURSTS_8_12 the frame is a moment
// instead: records of MOMENT_LIFE s whose ages are spread over their lives (the bursts' delays within
// them), drawn again and again at that moment. The bursts have R 30-120, counts 3-12 and intervals
// 0.05-0.3; the chain bolts or the eruption p_strikes strikes 0.05 s apart from the start.
struct EffectFrame {
    Ref<ResFx> fx;
    std::array<Variant, LAYERS> nodes;
    std::array<RID, LAYERS> canvases;
    double now = 20;
    bool still = false; // the clock stays at now

    bool moment = false;
    int records = FRAME_EFFECTS;

    explicit EffectFrame(int p_kind, int64_t p_strikes = 0) {
        moment = p_kind == BURSTS_8_12 || (p_strikes > 0 && !is_closing(p_kind));
        if (p_kind == ALL_160) records = CLOSING_RECORDS;
        kit::library();
        fx.instantiate();
        PackedColorArray pals;
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 4; ++k) pals.push_back(Color(0.2f * k, 0.1f * p, 0.5f, 1));
        fx->setup(pals);
        fx->set_view(Rect2(0, 0, 1920, 1080));
        Lcg lcg;
        still = p_kind == MIX || p_kind == SET_B || p_kind == SET_D || p_kind == SET_D_STRIKES ||
                p_kind == STYLE_SET_C || is_line_of_fire(p_kind) || is_closing(p_kind) ||
                p_kind >= STYLED_KIND_FIRST;
        for (int i = 0; i < records; ++i) {
            if (is_closing(p_kind)) {
                float f[RES_EFFECT_FIELDS];
                closing_record(closing_kind(p_kind, p_strikes, i), i, lcg, now, f);
                PackedFloat32Array fields;
                for (float v : f) fields.push_back(v);
                fx->add(fields);
                continue;
            }
            int kind = p_kind == MIX     ? PAINTED_KINDS[size_t(i) % std::size(PAINTED_KINDS)]
                       : p_kind == SET_B ? SET_B_KINDS[size_t(i) % std::size(SET_B_KINDS)]
                       : p_kind == SET_D ? SET_D_KINDS[size_t(i) % std::size(SET_D_KINDS)]
                       : p_kind == SET_D_STRIKES
                           ? SET_D_STRIKE_KINDS[size_t(i) % std::size(SET_D_STRIKE_KINDS)]
                           : p_kind;
            float spread = 200, param = float(2 + i % 4), interval = 0.09f;
            if (p_kind == SET_D_STRIKES) interval = (i / 6) % 2 ? 0.8f : 0.3f;
            if (p_kind == LONG_BEAMS) {
                kind = 43;
                spread = 600;
                param = 12;
            } else if (p_kind == FIVE_BOLTS) {
                kind = 44;
                interval = 0.05f;
            } else if (p_kind == STYLE_SET_C) {
                kind = SET_C_KINDS[size_t(i) % std::size(SET_C_KINDS)];
                interval = lcg.next(8);
            } else if (is_line_of_fire(p_kind)) {
                kind = p_kind == FOUNTAIN_OF_8 ? 125
                       : p_kind == THREE_BEAMS ? 112
                                               : FIRE_KINDS[size_t(i) % std::size(FIRE_KINDS)];
                interval = p_kind == FOUNTAIN_OF_8 ? 8 : (p_kind == THREE_BEAMS ? 3 : 1 + lcg.next(7));
                spread = lcg.next(3.5f);
            } else if (p_kind == KINDS_24_31) {
                kind = 24 + i % 8;
                param = float(3 + i % 6);
                interval = 0.05f + 0.05f * float(i % 6);
            }
            const bool styled = kind >= STYLED_KIND_FIRST;
            // kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay,
            // interval, count, mode
            float f[RES_EFFECT_FIELDS] = {float(kind),
                                          float(i),
                                          -1,
                                          lcg.next(2400) - 240,
                                          lcg.next(1400) - 160,
                                          kind == BURST_KIND ? float(now) - lcg.next(BURST_SPAN) : 0,
                                          1e6f,
                                          float(i),
                                          float(kind == BURST_KIND || kind == WIND_UP_KIND ? i % 42 : i % 5),
                                          styled ? 30 + lcg.next(90) : 40 + lcg.next(80),
                                          lcg.next(6),
                                          spread,
                                          param,
                                          kind == WIND_UP_KIND ? float(now) / (0.02f + lcg.next(WIND_UP_SPAN))
                                          : styled             ? float(now) - lcg.next(impact_window(kind))
                                                               : lcg.next(interval),
                                          interval,
                                          1e9f,
                                          float(i % 7)};
            if (p_kind == STYLE_SET_C) set_c_timing(f, kind, lcg, now);
            // Fired 0 to 1.6 s ago.
            if (is_line_of_fire(p_kind)) f[13] = float(now) - lcg.next(1.6f);
            if (p_kind == SET_D) set_d_fields(kind, lcg, now, f);
            PackedFloat32Array fields;
            for (float v : f) fields.push_back(v);
            if (moment) {
                const float age = p_strikes > 0 ? 1.5f + lcg.next(1.4f) : lcg.next(MOMENT_LIFE);
                fields.set(0, float(p_kind == BURSTS_8_12 ? BURST_KINDS[size_t(i) % std::size(BURST_KINDS)]
                                                          : p_kind));
                fields.set(5, float(now) - age);
                fields.set(6, MOMENT_LIFE);
                fields.set(9, 30 + lcg.next(90));
                fields.set(11, 300);
                fields.set(13, p_strikes > 0 ? 0 : lcg.next(MOMENT_LIFE));
                fields.set(14, p_strikes > 0 ? 0.05f : 0.05f + lcg.next(0.25f));
                fields.set(15, p_strikes > 0 ? float(p_strikes) : float(3 + i % 10));
            }
            fx->add(fields);
        }
        for (int layer = 0; layer < LAYERS; ++layer) {
            nodes[size_t(layer)] = kit::make("Node2D");
            canvases[size_t(layer)] =
                Object::cast_to<CanvasItem>(static_cast<Object *>(nodes[size_t(layer)]))->get_canvas_item();
        }
        // Reach the steady pool and batch capacities.
        for (int frame = 0; frame < 120; ++frame) advance();
        benchmark::DoNotOptimize(fx->drain_strikes());
    }
    ~EffectFrame() {
        for (const Variant &node : nodes) kit::free(node);
    }
    void advance() {
        if (!still && !moment) now += FRAME;
        kit::advance_process_frames();
        fx->step(now);
        fx->draw_ground(static_cast<Object *>(nodes[0]));
        fx->draw_top(static_cast<Object *>(nodes[1]));
        fx->draw_glow(static_cast<Object *>(nodes[2]));
    }
    // Draws one more frame with the log on and returns its quads, layer by layer; also counts the multimesh
    // commands of each layer.
    std::array<std::vector<kit::FlatQuad>, LAYERS> capture(std::array<size_t, LAYERS> &r_multimeshes) {
        for (const RID &ci : canvases) kit::clear_canvas_log(ci);
        advance();
        std::array<std::vector<kit::FlatQuad>, LAYERS> out;
        for (int layer = 0; layer < LAYERS; ++layer) {
            out[size_t(layer)] = kit::flat_quads(canvases[size_t(layer)]);
            r_multimeshes[size_t(layer)] = 0;
            for (const kit::CanvasCmd &cmd : kit::canvas_log(canvases[size_t(layer)]))
                r_multimeshes[size_t(layer)] += cmd.name == "canvas_item_add_multimesh";
        }
        return out;
    }
};

size_t total_quads(const std::array<std::vector<kit::FlatQuad>, LAYERS> &p_layers) {
    size_t n = 0;
    for (const auto &layer : p_layers) n += layer.size();
    return n;
}

// Arguments: kind (MIX for every painted kind, SET_B, SET_D or SET_D_STRIKES for a style set, BURSTS_8_12 for
// the moment of kinds 8-12, a heavy frame or a closing frame), rows_px and, for the chain bolts' strike
// scaling, the strike count (for STYLE_ALONE, the kind).
void BM_EffectFrame(benchmark::State &p_state) {
    QuadBatch::rows_px = int32_t(p_state.range(1));
    EffectFrame scene(int(p_state.range(0)), p_state.range(2));
    std::array<size_t, LAYERS> multimeshes{};
    const size_t quads = total_quads(scene.capture(multimeshes));
    kit::set_count_only(true);
    int64_t frames = 0, allocations = 0;
    for (auto _ : p_state) {
        const int64_t before = alloc_counter::heap_allocations();
        scene.advance();
        allocations += alloc_counter::heap_allocations() - before;
        // The scripts take the strikes now and then; the array handed to them is not the frame's.
        if (++frames % DRAIN_EVERY == 0) benchmark::DoNotOptimize(scene.fx->drain_strikes());
    }
    kit::set_count_only(false);
    QuadBatch::rows_px = 0;
    p_state.counters["quads_per_batch"] = double(quads) / LAYERS;
    p_state.counters["quads_per_effect"] = double(quads) / scene.records;
    p_state.counters["multimesh_cmds_per_layer"] =
        double(multimeshes[0] + multimeshes[1] + multimeshes[2]) / LAYERS;
    p_state.counters["allocs_per_frame"] = double(allocations) / double(frames);
    p_state.counters["ns_per_effect"] = benchmark::Counter(
        double(frames) * scene.records, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The same frame's quads, captured once, pushed through a QuadBatch and flushed per layer.
void BM_Baseline_EffectFrame_PushQuads(benchmark::State &p_state) {
    QuadBatch::rows_px = int32_t(p_state.range(1));
    EffectFrame scene(int(p_state.range(0)), p_state.range(2));
    std::array<size_t, LAYERS> multimeshes{};
    const std::array<std::vector<kit::FlatQuad>, LAYERS> layers = scene.capture(multimeshes);
    RenderingServer *rs = RenderingServer::get_singleton();
    QuadBatch batch;
    kit::set_count_only(true);
    for (auto _ : p_state) {
        kit::advance_process_frames();
        for (int layer = 0; layer < LAYERS; ++layer) {
            const RID &ci = scene.canvases[size_t(layer)];
            for (const kit::FlatQuad &q : layers[size_t(layer)]) {
                if (q.level > 0) {
                    batch.dither_span(rs, ci, q.rect, q.color, q.level);
                } else {
                    batch.push_rect(rs, ci, q.rect, q.color);
                }
            }
            batch.flush(rs);
        }
    }
    kit::set_count_only(false);
    QuadBatch::rows_px = 0;
    p_state.counters["quads_per_batch"] = double(total_quads(layers)) / LAYERS;
    p_state.counters["ns_per_effect"] =
        benchmark::Counter(double(p_state.iterations()) * scene.records,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void frame_args(benchmark::internal::Benchmark *p_bench) {
    for (int rows_px : {0, 1}) {
        p_bench->Args({MIX, rows_px, 0});
        p_bench->Args({SET_B, rows_px, 0});
        p_bench->Args({BURSTS_8_12, rows_px, 0});
        for (int kind : FRAME_KINDS) p_bench->Args({kind, rows_px, 0});
        p_bench->Args({LONG_BEAMS, rows_px, 0});
        p_bench->Args({FIVE_BOLTS, rows_px, 0});
        p_bench->Args({STYLE_SET_C, rows_px, 0});
        p_bench->Args({SET_D_STRIKES, rows_px, 0});
        for (int fire : {LINE_OF_FIRE, FOUNTAIN_OF_8, THREE_BEAMS}) p_bench->Args({fire, rows_px, 0});
        p_bench->Args({KINDS_24_31, rows_px, 0});
        p_bench->Args({SET_D, rows_px, 0});
    }
}
BENCHMARK(BM_EffectFrame)->Apply(frame_args);
BENCHMARK(BM_Baseline_EffectFrame_PushQuads)->Apply(frame_args);
// The chain bolts' and the eruption's cost per effect stays flat however many strikes a record has: 40,
// 200 and 10^6.
void strike_scaling_args(benchmark::internal::Benchmark *p_bench) {
    for (int kind : {CHAIN_KIND, ERUPTION_KIND})
        for (int64_t count : {40, 200, 1000000}) p_bench->Args({kind, 0, count});
}
BENCHMARK(BM_EffectFrame)->Apply(strike_scaling_args);
// The closing frames in both span modes, then every styled kind alone with spans as quads.
void closing_args(benchmark::internal::Benchmark *p_bench) {
    for (int rows_px : {0, 1})
        for (int frame : {STYLED_50, ALL_160}) p_bench->Args({frame, rows_px, 0});
    for (int kind : DRAWN_STYLED_KINDS) p_bench->Args({STYLE_ALONE, 0, kind});
}
BENCHMARK(BM_EffectFrame)->Apply(closing_args);
BENCHMARK(BM_Baseline_EffectFrame_PushQuads)->Apply(closing_args);

} // namespace
