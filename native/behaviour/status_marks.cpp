// Status marks at enemies' feet: frost shards with a sparkle, flames with flying chips and a warm glow,
// rising bubbles, a floating sigil. group_glow_marks gathers the mark set of a frame (the enemies, their foot
// points and one index list per mark layer) from the scripts' glow queue (taken only while they carry a
// status or a brand) and their marked list (all taken); draw_marks draws a set through the shared painter;
// draw_swarm_status does both for swarm members. The animation comes from the time and the enemy's seed.

#include "behaviour/enemy_extras.hpp"
#include "behaviour/looks_registry.hpp"
#include "behaviour/pass_context.hpp"
#include "core/engine_names.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The mark layers, in the order the set carries them; burning has two, its flames and its glow.
enum MarkLayer : int32_t {
    LAYER_FROZEN,
    LAYER_FLAMES,
    LAYER_GLOW,
    LAYER_POISONED,
    LAYER_CURSED,
    LAYER_BRANDED,
    LAYER_COUNT
};

// The set is written into containers sized once for every element the call may group, then cut to what
// was grouped, so a call allocates each result container once.
struct MarkSet {
    Array marked;
    PackedVector2Array feet;
    PackedInt32Array layers[LAYER_COUNT];
    Array lift_ended;
    int32_t count = 0;
    int32_t layer_count[LAYER_COUNT] = {};

    explicit MarkSet(int64_t p_capacity) {
        marked.resize(p_capacity);
        feet.resize(p_capacity);
        for (PackedInt32Array &layer : layers) layer.resize(p_capacity);
    }

    void group(const EnemyStore &p_store, const Variant &p_element, bool p_filter, bool p_brands,
               double p_w_time) {
        const int32_t slot = live_enemy_slot(p_store, p_element);
        if (slot == 0) return;
        const size_t s = size_t(slot);
        const Dictionary &m = p_store.m[s];
        const bool extras = m.size() > p_store.m_count[s];
        const bool frozen = p_store.freeze[s] > 0, burning = p_store.burn[s] > 0,
                   poisoned = p_store.poison[s] > 0, cursed = p_store.curse[s] > 0;
        if (p_filter) {
            if (p_store.spawn[s] > 0) return;
            const bool brand = p_brands && extras && branded(m);
            if (!(frozen || burning || poisoned || cursed || brand)) return;
        }
        const int32_t k = count++;
        marked[k] = p_element;
        Lift lift;
        if (extras) {
            lift = lift_of(m, p_w_time);
            if (lift.ended) lift_ended.push_back(p_element);
        }
        const float foot = (p_store.dflags[s] & DFlags::FOOT) ? p_store.def_foot[s] : 0.0f;
        const Vector2 at = p_store.pos[s];
        feet.set(k, Vector2(at.x, at.y + foot - p_store.air[s] - lift.height));
        if (frozen) add(LAYER_FROZEN, k);
        if (burning) {
            add(LAYER_FLAMES, k);
            add(LAYER_GLOW, k);
        }
        if (poisoned) add(LAYER_POISONED, k);
        if (cursed) add(LAYER_CURSED, k);
        if (p_brands) add(LAYER_BRANDED, k);
    }

    void finish() {
        marked.resize(count);
        feet.resize(count);
        for (int l = 0; l < LAYER_COUNT; ++l) layers[l].resize(layer_count[l]);
    }

private:
    void add(int p_layer, int32_t p_k) { layers[p_layer].set(layer_count[p_layer]++, p_k); }
};

// The layers draw_marks draws; the branded layer and any further one are the scripts'.
constexpr int64_t DRAWN_LAYERS = LAYER_BRANDED;
// Marks are sized by the body, at least this wide; from WIDE_MARK on there are more shards and flames.
constexpr double MIN_MARK_W = 10;
constexpr double WIDE_MARK = 18;
constexpr double PHASE_PER_SEED = 13;
constexpr uint32_t UNMARKED = EnemyFlags::DEAD | EnemyFlags::HIDDEN | EnemyFlags::FOOT;

struct MarkSprites {
    String frost = "frost", pip = "pip", flick = "flick", chip = "chip", bubble = "bubble", sigil = "sigil";
};

// A hot colour with a negative red asks the painter for its own highlight.
const Color AUTO_HOT(-1, 0, 0, 1);
const Vector2 UNIT_SCALE(1, 1);

double fraction(double p_x) {
    return std::fmod(p_x, 1.0);
}

bool layer_active(const EnemyStore &p_store, size_t p_s, int64_t p_layer) {
    switch (p_layer) {
    case LAYER_FROZEN:
        return p_store.freeze[p_s] > 0;
    case LAYER_FLAMES:
    case LAYER_GLOW:
        return p_store.burn[p_s] > 0;
    case LAYER_POISONED:
        return p_store.poison[p_s] > 0;
    default:
        return p_store.curse[p_s] > 0;
    }
}

// One enemy's mark of one layer, standing on p_feet.
struct MarkPainter {
    FxDraw &fx;
    Object *ci;
    const MarkSprites &names;
    double t;

    void draw(int64_t p_layer, const EnemyStore &p_store, size_t p_s, const Vector2 &p_feet) const {
        const double body = double(p_store.r[p_s]) * double(p_store.scale[p_s]);
        const double w = std::max(2 * body, MIN_MARK_W);
        const double p = double(p_store.seed[p_s]) * PHASE_PER_SEED;
        const double fx_x = p_feet.x, fx_y = p_feet.y;
        switch (p_layer) {
        case LAYER_FROZEN: {
            const int n = w < WIDE_MARK ? 2 : 3;
            const double c = (n - 1) / 2.0;
            for (int j = 0; j < n; ++j) {
                const int32_t frame = int32_t(sat_i64(p + j) % 3);
                fx.draw_foot(ci, names.frost, frame,
                             Vector2(float(fx_x + (j - c) * w * 0.36), float(fx_y - j % 2)),
                             Color(0.62f, 0.86f, 1.0f, 0.95f), Color(0.95f, 1.0f, 1.0f, 0.9f), false, 1.0);
            }
            const double u = fraction(1.3 * t + p);
            if (u < 0.5) {
                fx.draw(ci, names.pip, 0,
                        Vector2(float(fx_x + std::sin(3 * p) * w * 0.3), float(fx_y - (0.3 + 0.5 * u) * w)),
                        Color(0.85f, 0.96f, 1.0f, float(1 - 2 * u)), AUTO_HOT, 0.0, UNIT_SCALE);
            }
            break;
        }
        case LAYER_FLAMES: {
            const int n = w < WIDE_MARK ? 1 : 2;
            const double c = (n - 1) / 2.0;
            const int32_t flick = fx.find_sprite(names.flick);
            for (int j = 0; j < n; ++j) {
                fx.draw_foot(ci, names.flick, fx.frame_at(flick, t + p + 0.37 * j),
                             Vector2(float(fx_x + (j - c) * w * 0.4), float(fx_y - 1)),
                             Color(1.0f, 0.5f, 0.12f, 0.95f), Color(1.0f, 0.86f, 0.5f, 0.9f), false, 1.0);
            }
            for (int k = 0; k < 3; ++k) {
                const double u = fraction(0.33 * k + 1.1 * t + p);
                const double s = std::sin(2.1 * k + p);
                fx.draw(ci, names.chip, int32_t(std::clamp<int64_t>(sat_i64(4 * u), 0, 3)),
                        Vector2(float(fx_x + 0.35 * s * w), float(fx_y - 3 - 0.7 * u * w)),
                        Color(1.0f, 0.62f, 0.2f, float(1 - u)), AUTO_HOT, 0.0, UNIT_SCALE);
            }
            break;
        }
        case LAYER_GLOW:
            fx.glow(ci, Vector2(float(fx_x), float(fx_y - 0.15 * w)), 0.5 * w, 0.35 * w,
                    Color(1.0f, 0.55f, 0.2f, 0.16f), p + t);
            break;
        case LAYER_POISONED:
            for (int k = 0; k < 3; ++k) {
                const double u = fraction(0.33 * k + 0.9 * t + p);
                const double s = std::sin(2.1 * k + p);
                fx.draw(ci, names.bubble, int32_t(std::clamp<int64_t>(sat_i64(5 * u), 0, 4)),
                        Vector2(float(fx_x + 0.35 * s * w), float(fx_y - body - 8 * u)),
                        Color(0.62f, 0.95f, 0.35f, 0.9f), AUTO_HOT, 0.0, UNIT_SCALE);
            }
            break;
        default:
            fx.draw(ci, names.sigil, fx.frame_at(fx.find_sprite(names.sigil), p + t),
                    Vector2(float(fx_x), float(fx_y - 2 * body - 8)), Color(0.78f, 0.5f, 1.0f, 0.95f),
                    AUTO_HOT, 0.0, UNIT_SCALE);
            break;
        }
    }
};

} // namespace

void SimEnemies::draw_marks(Object *p_ci, Object *p_fx, const Array &p_marked,
                            const PackedVector2Array &p_feet, const Array &p_by, double p_w_time) {
    FxDraw *fx = Object::cast_to<FxDraw>(p_fx);
    // Marks are drawn only while the game has handed over its art: a freed art object counts as none.
    const bool art = looks_registry_instance != nullptr && looks_registry_instance->art() != nullptr;
    if (fx == nullptr || Object::cast_to<CanvasItem>(p_ci) == nullptr || !art) return;
    const EnemyStore &store = enemy_store();
    const MarkPainter painter{*fx, p_ci, engine_names<MarkSprites>(), p_w_time};
    const int64_t layers = std::min<int64_t>(DRAWN_LAYERS, p_by.size());
    const int64_t n = std::min(p_marked.size(), p_feet.size());
    for (int64_t l = 0; l < layers; ++l) {
        if (p_by[l].get_type() != Variant::PACKED_INT32_ARRAY) continue;
        const PackedInt32Array layer = p_by[l];
        for (int64_t i = 0; i < layer.size(); ++i) {
            const int32_t e = layer[i];
            if (e < 0 || e >= n) continue;
            const int32_t slot = live_enemy_slot(store, p_marked[e]);
            if (slot == 0 || (store.flags[size_t(slot)] & UNMARKED) || !layer_active(store, size_t(slot), l))
                continue;
            painter.draw(l, store, size_t(slot), p_feet[e]);
        }
    }
}

void SimEnemies::draw_swarm_status(Object *p_ci, Object *p_fx, const Array &p_list, int64_t p_pass,
                                   double p_w_time) {
    if (p_pass == 0 || p_list.is_empty()) return;
    const EnemyStore &store = enemy_store();
    Array marked;
    PackedVector2Array feet;
    PackedInt32Array frozen, burning, poisoned, cursed;
    const int64_t n = p_list.size();
    for (int64_t i = 0; i < n; ++i) {
        const int32_t slot = live_enemy_slot(store, p_list[i]);
        if (slot == 0 || (store.flags[size_t(slot)] & UNMARKED)) continue;
        const size_t s = size_t(slot);
        const int32_t k = int32_t(marked.size());
        marked.push_back(p_list[i]);
        feet.push_back(Vector2(store.pos[s].x, store.pos[s].y - store.air[s]));
        if (store.freeze[s] > 0) frozen.push_back(k);
        if (store.burn[s] > 0) burning.push_back(k);
        if (store.poison[s] > 0) poisoned.push_back(k);
        if (store.curse[s] > 0) cursed.push_back(k);
    }
    if (marked.is_empty()) return;
    draw_marks(p_ci, p_fx, marked, feet, Array::make(frozen, burning, burning, poisoned, cursed), p_w_time);
}

Array SimEnemies::group_glow_marks(const Array &p_glow_queue, const Array &p_mb_marked, bool p_brands,
                                   double p_w_time) {
    const EnemyStore &store = enemy_store();
    const int64_t queued = p_glow_queue.size();
    const int64_t marked = p_mb_marked.size();
    MarkSet set(queued + marked);
    for (int64_t i = 0; i < queued; ++i) set.group(store, p_glow_queue[i], true, p_brands, p_w_time);
    for (int64_t i = 0; i < marked; ++i) set.group(store, p_mb_marked[i], false, p_brands, p_w_time);
    set.finish();

    Array by;
    for (const PackedInt32Array &layer : set.layers) by.push_back(layer);
    Array result;
    result.resize(4);
    result[0] = set.marked;
    result[1] = set.feet;
    result[2] = by;
    result[3] = set.lift_ended;
    return result;
}

} // namespace oskel
