// SimEnemies' swarm looks and multimesh fill: register_swarm_look names the frames and atlas regions of a
// swarm sprite, and swarm_fill_store writes the store swarm's members and dying corpses into the scripts'
// page multimeshes (one per sprite page) and their ground shadows into the shadow multimesh. The buffers
// live in the look registry, are made once and rewritten in place; the scripts show the counts returned.

#include "behaviour/enemy_body.hpp"
#include "behaviour/looks_registry.hpp"
#include "behaviour/pass_context.hpp"
#include "behaviour/swarm_step.hpp"
#include "core/saturate.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>

#include <algorithm>

namespace oskel {

using namespace godot;

namespace {

// Stride of one instance in floats. write_instance fills offsets up to 15, so it must be at least
// 16: eight for a 2D transform, four for the colour and four for the custom data.
constexpr int32_t FLOATS = LooksRegistry::SWARM_INSTANCE_FLOATS;
constexpr int32_t PAGE_CAP = LooksRegistry::SWARM_PAGE_INSTANCES;
constexpr int32_t SHADOW_CAP = LooksRegistry::SWARM_SHADOW_INSTANCES;
constexpr int32_t EXACT_COUNT = 8; // shown counts up to this are exact

// At the end of its 0.35 s a corpse is 1.5 times as wide as its frame and 0.2 times as high.
constexpr double CORPSE_S = 0.35;
constexpr double CORPSE_WIDEN = 0.5;
constexpr double CORPSE_FLATTEN = 0.8;
const Color CORPSE_TINT(0.55f, 0.45f, 0.5f, 1.0f);

constexpr float SPAWN_S = 0.45f;
constexpr float SPAWN_MIN_HEIGHT = 0.2f;
const Color SPAWN_TINT(0.75f, 0.55f, 1.0f, 1.0f);
constexpr float FLYER_SHADOW_ALPHA = 0.6f;
constexpr float SHADOW_UV = -2048.0f; // the material draws a shadow blob for this region

// Corpse elements and look elements.
enum : int64_t { CORPSE_POS, CORPSE_AGE, CORPSE_LOOK, CORPSE_MIRRORED, CORPSE_LIFT, CORPSE_MIN_SIZE };
// LOOK_MIN_SIZE is one past LOOK_PAGE, the highest index read, so a single size check covers all
// three reads.
constexpr int64_t LOOK_FRAMES = 0, LOOK_REGIONS = 6, LOOK_PAGE = 7, LOOK_MIN_SIZE = 8;

float nearest(double p_value) {
    return round_half_away(float(p_value));
}

// Offsets 1, 2, 4 and 6 are left alone: they hold the zeros from make_buffers, so an instance has
// no rotation or shear. A negative p_w mirrors it.
void write_instance(float *p_at, float p_w, float p_x, float p_h, float p_y, const Color &p_col,
                    const Rect2 &p_custom) {
    p_at[0] = p_w;
    p_at[3] = p_x;
    p_at[5] = p_h;
    p_at[7] = p_y;
    p_at[8] = p_col.r;
    p_at[9] = p_col.g;
    p_at[10] = p_col.b;
    p_at[11] = p_col.a;
    p_at[12] = p_custom.position.x;
    p_at[13] = p_custom.position.y;
    p_at[14] = p_custom.size.x;
    p_at[15] = p_custom.size.y;
}

// Sized, zeroed and with white shadows on the first fill; rewritten in place after that.
void make_buffers(LooksRegistry &r_registry) {
    if (r_registry.swarm_buffers_made) return;
    for (PackedFloat32Array &page : r_registry.swarm_pages) {
        page.resize(PAGE_CAP * FLOATS);
        page.fill(0.0f);
    }
    PackedFloat32Array &shadows = r_registry.swarm_shadows;
    shadows.resize(SHADOW_CAP * FLOATS);
    shadows.fill(0.0f);
    // fill_member writes only the alpha of a shadow's colour, so red, green and blue are set here
    // once and must survive later fills.
    float *w = shadows.ptrw();
    for (int32_t i = 0; i < SHADOW_CAP; ++i)
        w[i * FLOATS + 8] = w[i * FLOATS + 9] = w[i * FLOATS + 10] = 1.0f;
    r_registry.swarm_buffers_made = true;
}

// The count to show for c instances: exact up to 8, then rounded up to a quarter of the largest power of two
// below c, so the visible count changes rarely; capped.
int32_t shown_count(int32_t p_c, int32_t p_cap) {
    // This return also keeps the division below valid: from 9 on, power is at least 8 and quarter
    // at least 2.
    if (p_c <= EXACT_COUNT) return p_c;
    int32_t power = 1;
    while (power * 2 < p_c) power *= 2;
    // For 9 instances power is 8 and quarter 2, giving 10; for 100 they are 64 and 16, giving 112.
    // An exact power counts from the one below: 16 uses 8 and stays 16.
    const int32_t quarter = power / 4;
    return std::min((p_c + quarter - 1) / quarter * quarter, p_cap);
}

// The instances from p_c up to the shown count draw nothing.
void hide_tail(float *p_buffer, int32_t p_c, int32_t p_shown) {
    // Zero width and height collapse the quad, so the stale position, colour and region left from
    // an earlier fill don't matter. write_instance sets both sizes again when the place is reused.
    for (int32_t i = p_c; i < p_shown; ++i) p_buffer[i * FLOATS] = p_buffer[i * FLOATS + 5] = 0.0f;
}

// The write cursors of one swarm_fill_store call. The counts start at zero each time, so a fill
// overwrites the buffers from the front; the pointers must be set before anything is filled.
struct Fill {
    LooksRegistry &registry;
    int32_t pages;
    int32_t counts[LooksRegistry::SWARM_PAGES] = {};
    int32_t shadow_count = 0;
    float *page_w[LooksRegistry::SWARM_PAGES] = {};
    float *shadow_w = nullptr;

    // Must be asked before next_instance, which checks neither the page number nor the capacity.
    bool has_room(int64_t p_page) const { return p_page >= 0 && p_page < pages && counts[p_page] < PAGE_CAP; }
    // Claims the place as well as finding it, so whatever may reject a corpse or member has to
    // come before this call.
    float *next_instance(int64_t p_page) { return page_w[p_page] + counts[p_page]++ * FLOATS; }
};

// A corpse widens, flattens, sinks by its lift and fades over 0.35 s. Malformed elements are skipped.
void fill_corpse(Fill &r_fill, const Variant &p_corpse, const Rect2 &p_vr) {
    if (p_corpse.get_type() != Variant::ARRAY) return;
    const Array corpse = p_corpse;
    if (corpse.size() < CORPSE_MIN_SIZE || corpse[CORPSE_POS].get_type() != Variant::VECTOR2) return;
    const double age = corpse[CORPSE_AGE];
    const Vector2 at = corpse[CORPSE_POS];
    if (age > CORPSE_S || !swarm_inside(p_vr, at) || corpse[CORPSE_LOOK].get_type() != Variant::ARRAY) return;
    const Array look = corpse[CORPSE_LOOK];
    if (look.size() < LOOK_MIN_SIZE || look[LOOK_FRAMES].get_type() != Variant::ARRAY ||
        look[LOOK_REGIONS].get_type() != Variant::ARRAY)
        return;
    const int64_t page = look[LOOK_PAGE];
    const Array frames = look[LOOK_FRAMES], regions = look[LOOK_REGIONS];
    if (!r_fill.has_room(page) || frames.is_empty() || regions.is_empty()) return;
    const Rect2 f = frames[0], u = regions[0];
    // Halfway, at age 0.175, p is 0.5: a 16 x 16 frame becomes 20 wide and 10 high (9.6 rounded),
    // with alpha 0.5 and half its lift left.
    const double p = age / CORPSE_S;
    const float w = nearest((p * CORPSE_WIDEN + 1.0) * double(f.size.x));
    const float h = nearest((1.0 - p * CORPSE_FLATTEN) * double(f.size.y));
    const double lift = corpse[CORPSE_LIFT];
    const bool mirrored = corpse[CORPSE_MIRRORED];
    Color tint = CORPSE_TINT;
    tint.a = float(1.0 - p);
    // The left edge is snapped, not the centre, so odd widths stay on whole pixels: x 100.3 with
    // width 15 puts the edge at 93 and the centre at 100.5. The sign for mirroring is applied to
    // the width alone and doesn't shift the position.
    write_instance(r_fill.next_instance(page), mirrored ? -w : w, nearest(at.x - w * 0.5f) + w * 0.5f, h,
                   nearest(double(at.y) - lift * (1.0 - p)), tint, u);
}

// The member's swarm look, through its cached index; -1 when its sprite has none.
int32_t member_look(const LooksRegistry &p_registry, EnemyStore &r_store, size_t p_s) {
    // The range check covers both -1, meaning not looked up yet, and an index past the end of the
    // looks. A failed lookup isn't cached and is tried again on the next fill.
    const int32_t cached = r_store.look_swarm[p_s];
    if (cached >= 0 && size_t(cached) < p_registry.swarm_looks.size()) return cached;
    const auto found = p_registry.swarm_look_index.find(r_store.sprite[p_s]);
    if (found == p_registry.swarm_look_index.end()) return -1;
    r_store.look_swarm[p_s] = found->second;
    return found->second;
}

// Writes one living member and, once it has finished spawning, its shadow. Members that are frozen
// or burning are also added to r_marks, but only if they pass the view, look and room checks and
// so are drawn.
void fill_member(Fill &r_fill, EnemyStore &r_store, const Variant &p_element, const Rect2 &p_vr,
                 const Vector2 &p_sh_size, Array &r_marks) {
    const int32_t slot = live_enemy_slot(r_store, p_element);
    if (slot == 0 || (r_store.flags[size_t(slot)] & EnemyFlags::DEAD)) return;
    const size_t s = size_t(slot);
    const Vector2 at = r_store.pos[s];
    if (!swarm_inside(p_vr, at)) return;
    const int32_t index = member_look(r_fill.registry, r_store, s);
    if (index < 0) return;
    const SwarmLook &look = r_fill.registry.swarm_looks[size_t(index)];
    if (!r_fill.has_room(look.page) || look.frames.empty()) return;

    const int64_t count = int64_t(look.frames.size());
    int64_t f = 0;
    // The frame follows the member's own clock: with 4 frames at 8 fps, t = 0.625 gives 5, which
    // wraps to frame 1. Without a positive fps it stays on frame 0.
    if (look.fps > 0) {
        f = sat_i64(double(look.fps * r_store.t[s])) % count;
        // The remainder keeps the sign of a negative time, so -1 of 4 frames becomes 3 instead of
        // indexing before the start.
        if (f < 0) f += count;
    }
    const Rect2 &frame = look.frames[size_t(f)];
    const Vector2 squash = squash_scale(r_store.squash[s]);
    const float w = nearest(squash.x * frame.size.x);
    float h = nearest(squash.y * frame.size.y);
    Color tint(1, 1, 1, 1);
    if (r_store.spawn[s] > 0) {
        // q rises to 1 as the spawn timer runs down: at 0.225 s left it is 0.5, so a 20 px body is
        // 10 px high at half alpha. A timer above 0.45 makes q negative, hence the floors on alpha
        // and height.
        const float q = 1.0f - r_store.spawn[s] / SPAWN_S;
        tint = SPAWN_TINT;
        tint.a = q < 0 ? 0.0f : q;
        h = nearest(std::max(q, SPAWN_MIN_HEIGHT) * h);
    } else {
        // Frozen wins over poisoned for the tint. Burning doesn't change the tint and shows only
        // through the marks.
        const bool frozen = r_store.freeze[s] > 0;
        if (frozen)
            tint = frozen_body();
        else if (r_store.poison[s] > 0)
            tint = poisoned_body();
        if (frozen || r_store.burn[s] > 0) r_marks.push_back(p_element);
        // When the shadow buffer is full the member is still drawn, just without a shadow.
        if (r_fill.shadow_count < SHADOW_CAP) {
            const float a = (r_store.flags[s] & EnemyFlags::FLY) ? FLYER_SHADOW_ALPHA : 1.0f;
            float *shadow = r_fill.shadow_w + r_fill.shadow_count++ * FLOATS;
            // A flyer's shadow is narrower and fainter by the same factor, but keeps its height.
            shadow[0] = p_sh_size.x * a;
            shadow[3] = nearest(at.x);
            shadow[5] = p_sh_size.y;
            // Height above the ground is left out here, so the shadow stays put while the body
            // rises. At y 50 with a shadow height of 6 this is 52.5, rounded to 53.
            shadow[7] = nearest(p_sh_size.y * 0.5f + at.y - 0.5f);
            shadow[11] = a;
            shadow[12] = shadow[13] = SHADOW_UV;
            shadow[14] = p_sh_size.x;
            shadow[15] = p_sh_size.y;
        }
    }
    write_instance(r_fill.next_instance(look.page), r_store.face[s] < 0 ? -w : w,
                   nearest(at.x - w * 0.5f) + w * 0.5f, h, nearest(at.y - r_store.air[s]), tint,
                   look.uvs[size_t(f)]);
}

// The type is tested first, so a value of another type is never converted to a RID.
bool usable_rid(const Variant &p_value) {
    return p_value.get_type() == Variant::RID && RID(p_value).is_valid();
}

} // namespace

void SimEnemies::register_swarm_look(const String &p_name, const Array &p_frames, float p_fps,
                                     const Array &p_uvs, int64_t p_page) {
    LooksRegistry &registry = looks_registry();
    registry.refresh();
    SwarmLook look;
    look.name = p_name;
    look.fps = p_fps;
    look.page = clamp_to_i32(p_page);
    const int64_t n = p_frames.size();
    look.frames.reserve(size_t(n));
    look.uvs.reserve(size_t(n));
    for (int64_t i = 0; i < n; ++i) {
        look.frames.push_back(p_frames[i]);
        // Missing regions are padded with empty ones, keeping uvs as long as frames: fill_member
        // indexes both with the same frame number.
        look.uvs.push_back(i < p_uvs.size() ? Rect2(p_uvs[i]) : Rect2());
    }
    const auto found = registry.swarm_look_index.find(p_name);
    if (found != registry.swarm_look_index.end()) {
        // Replacing in place keeps the look's index, so the name map needs no change.
        registry.swarm_looks[size_t(found->second)] = std::move(look);
    } else {
        registry.swarm_look_index.emplace(p_name, int32_t(registry.swarm_looks.size()));
        registry.swarm_looks.push_back(std::move(look));
    }
    EnemyStore &store = enemy_store();
    // Drops the cached indices, so each member goes back to the lookup by sprite name on its next
    // fill.
    std::fill(store.look_swarm.begin(), store.look_swarm.end(), -1);
}

Array SimEnemies::swarm_fill_store(const Array &p_list, const Array &p_corpses, const Rect2 &p_vr,
                                   int64_t p_n_pages, const Vector2 &p_sh_size, const Array &p_page_rids,
                                   const RID &p_sh_rid) {
    LooksRegistry &registry = looks_registry();
    make_buffers(registry);
    // Clamped because the page count bounds the fixed arrays in Fill and the registry's pages.
    Fill fill{registry, int32_t(std::clamp<int64_t>(p_n_pages, 0, LooksRegistry::SWARM_PAGES))};
    Array marks;
    PackedInt32Array counts;
    Array result;
    result.resize(3);
    result[1] = 0;
    if (fill.pages == 0) {
        result[0] = counts;
        result[2] = marks;
        return result;
    }
    // ptrw may detach a shared array, so the pointers are taken once, up front. They hold only
    // while the arrays are neither resized nor reassigned.
    for (int32_t l = 0; l < fill.pages; ++l) fill.page_w[l] = registry.swarm_pages[l].ptrw();
    fill.shadow_w = registry.swarm_shadows.ptrw();

    // Corpses go first, so they take the earlier instances of a page and have first claim on its
    // room; members get what is left.
    const int64_t corpse_n = p_corpses.size();
    for (int64_t i = 0; i < corpse_n; ++i) fill_corpse(fill, p_corpses[i], p_vr);
    EnemyStore &store = enemy_store();
    const int64_t n = p_list.size();
    for (int64_t i = 0; i < n; ++i) fill_member(fill, store, p_list[i], p_vr, p_sh_size, marks);

    counts.resize(fill.pages);
    RenderingServer *rs = RenderingServer::get_singleton();
    for (int32_t l = 0; l < fill.pages; ++l) {
        const int32_t shown = shown_count(fill.counts[l], PAGE_CAP);
        hide_tail(fill.page_w[l], fill.counts[l], shown);
        counts.set(l, shown);
        // A page without a usable RID is not uploaded, though its count is still returned. The
        // whole buffer is sent, so the multimesh must be allocated for PAGE_CAP instances with
        // colours and custom data.
        if (l < p_page_rids.size() && usable_rid(p_page_rids[l]))
            rs->multimesh_set_buffer(p_page_rids[l], registry.swarm_pages[l]);
    }
    const int32_t shadows = shown_count(fill.shadow_count, SHADOW_CAP);
    hide_tail(fill.shadow_w, fill.shadow_count, shadows);
    if (p_sh_rid.is_valid()) rs->multimesh_set_buffer(p_sh_rid, registry.swarm_shadows);

    // The result is the shown count per page, the shown shadow count and the members to mark. The
    // counts include the hidden tail, so they can exceed what was filled.
    result[0] = counts;
    result[1] = shadows;
    result[2] = marks;
    return result;
}

} // namespace oskel
