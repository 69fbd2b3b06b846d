/*
 * Builds the sprite table of an effect painter and sends single sprite frames to a canvas. setup
 * fills the table and resolves the fixed sprite names to ids, so drawing before it finds no
 * sprite. A script call such as draw turns its object into a canvas RID and its name into an id;
 * blit and blit_rot then choose between the plain and the transformed path of blit_with, which
 * takes its rectangles from frame_region. The base transform set by set_base is shared by the
 * transformed draws. The binding table and a consistency check for the name index and span caches
 * close the code.
 */
#include "draw/fx_draw.hpp"

#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>

using namespace godot;

namespace oskel {

// Starts out unset, so a glow given a negative time falls back to the engine's millisecond clock
// until set_clock stores a value of 0 or more.
double FxDraw::clock = -1.0;

namespace {

// Reads element p_index of a meta entry; missing elements read as nil, which converts to 0.
Variant meta_value(const Array &p_values, int64_t p_index) {
    // Only the upper bound is tested, because the callers pass constant indexes from 0 to 7.
    return p_index < p_values.size() ? p_values[p_index] : Variant();
}

// The positions in the array are fixed: x, y, w, h, count, rate, columns, alt_dy. A short array is
// accepted, but its missing fields become 0 rather than the struct's defaults. A count of 0 is
// stored as it is; frame_region and frame_at raise it to 1 when they use it.
SpriteEntry sprite_from_meta(const Array &p_values) {
    SpriteEntry e;
    e.x = float(double(meta_value(p_values, 0)));
    e.y = float(double(meta_value(p_values, 1)));
    e.w = float(double(meta_value(p_values, 2)));
    e.h = float(double(meta_value(p_values, 3)));
    e.count = int32_t(int64_t(meta_value(p_values, 4)));
    e.rate = double(meta_value(p_values, 5));
    const int64_t columns = int64_t(meta_value(p_values, 6));
    // frame_region divides by the column count, so it must be at least 1. The upper limit is
    // applied before narrowing: 4294967296 would otherwise become 0 in 32 bits.
    e.columns = columns <= 0 ? 1 : int32_t(std::min<int64_t>(columns, INT32_MAX));
    e.alt_dy = float(double(meta_value(p_values, 7)));
    return e;
}

// Keeps order and duplicates, so an index into the copy is also valid for the id list that setup
// builds from it.
std::vector<int32_t> copy_sizes(const PackedInt32Array &p_sizes) {
    return std::vector<int32_t>(packed_read(p_sizes), packed_read(p_sizes) + p_sizes.size());
}

} // namespace

int32_t nearest_size_index(const std::vector<int32_t> &p_sizes, double p_value) {
    int32_t best = -1;
    double best_distance = 0;
    for (size_t i = 0; i < p_sizes.size(); i++) {
        const double distance = std::abs(double(p_sizes[i]) - p_value);
        // The first entry is taken unconditionally, so a non-empty list gives a valid index even
        // for a NaN value. The strict comparison keeps the earlier entry on a tie: sizes 8 and 16
        // with value 12 give index 0.
        if (best < 0 || distance < best_distance) {
            best = int32_t(i);
            best_distance = distance;
        }
    }
    return best;
}

int32_t progress_frame(double p_k, int32_t p_count) {
    // With 4 frames, k = 0.6 gives 2.4 and so frame 2, while k = 1 gives 4 and is limited to frame
    // 3. p_count must be at least 1, since std::clamp needs its lower bound not to exceed its
    // upper one.
    return std::clamp(sat_i32(p_k * p_count), 0, p_count - 1);
}

// ---- Lookups -------------------------------------------------------------------------------------------

int32_t FxDraw::find_sprite(const String &p_name) const {
    // An empty index, as before the first setup, is answered without hashing the name.
    if (by_name.empty()) return -1;
    const auto found = by_name.find(p_name);
    return found == by_name.end() ? -1 : found->second;
}

Rect2 FxDraw::frame_region(int32_t p_sprite, int32_t p_frame, bool p_hot) const {
    const SpriteEntry *e = entry(p_sprite);
    if (!e) return Rect2();
    const int32_t count = std::max(e->count, 1);
    // The remainder keeps the sign of p_frame, so a negative one is moved up by count. With 6
    // frames in 4 columns, frame -1 becomes index 5, which is column 1 of row 1: one width right
    // of and one height below the sprite's origin.
    int32_t index = p_frame % count;
    if (index < 0) index += count;
    const float left = e->x + float(index % e->columns) * e->w;
    float top = e->y + float(index / e->columns) * e->h;
    if (p_hot) {
        // The empty rectangle tells the blits that there is no hot layer; they test its width
        // before drawing.
        if (e->alt_dy <= 0) return Rect2();
        top += e->alt_dy;
    }
    return Rect2(left, top, e->w, e->h);
}

int32_t FxDraw::frame_at(int32_t p_sprite, double p_t) const {
    const SpriteEntry *e = entry(p_sprite);
    if (!e) return 0;
    // A rate of 1 or less leaves t counting frames directly.
    if (e->rate > 1) p_t *= e->rate;
    // At rate 10 with 4 frames, t = 0.75 gives 7.5, floored to 7, hence frame 3. A negative t can
    // give a negative remainder, which frame_region wraps back into range.
    return sat_floor_i32(p_t) % std::max(e->count, 1);
}

// Moves each channel 72% of the way to white and keeps alpha, so a channel of 0.5 becomes 0.86 and
// a faded sprite gets an equally faded hot layer.
Color FxDraw::hot_color(const Color &p_c) {
    constexpr float toward_white = 0.72f;
    return Color(p_c.r + (1 - p_c.r) * toward_white, p_c.g + (1 - p_c.g) * toward_white,
                 p_c.b + (1 - p_c.b) * toward_white, p_c.a);
}

// ---- Blits ---------------------------------------------------------------------------------------------

void FxDraw::blit(const RID &p_ci, int32_t p_sprite, int32_t p_frame, const Vector2 &p_pos,
                  const Color &p_col, const Color &p_hot, const Vector2 &p_scale) const {
    // The comparison is exact, so a mirrored scale such as (-1, 1) takes the transformed path.
    blit_with(p_ci, p_sprite, p_frame, p_pos, p_col, p_hot, 0.0, p_scale, p_scale == Vector2(1, 1));
}

void FxDraw::blit_rot(const RID &p_ci, int32_t p_sprite, int32_t p_frame, const Vector2 &p_pos,
                      const Color &p_col, const Color &p_hot, double p_rot, const Vector2 &p_scale) const {
    blit_with(p_ci, p_sprite, p_frame, p_pos, p_col, p_hot, p_rot, p_scale,
              p_rot == 0 && p_scale == Vector2(1, 1));
}

// The plain path rounds the frame's top-left corner; the transformed path rounds the origin and the half
// size separately, so the two can place a frame one pixel apart.
void FxDraw::blit_with(const RID &p_ci, int32_t p_sprite, int32_t p_frame, const Vector2 &p_pos,
                       const Color &p_col, const Color &p_hot, double p_rot, const Vector2 &p_scale,
                       bool p_plain) const {
    // A main colour with no alpha ends the whole blit, hot layer included, even when an explicit
    // hot colour is visible.
    if (!has_sprite(p_sprite) || p_col.a <= 0) return;
    const Rect2 src = frame_region(p_sprite, p_frame, false);
    const Rect2 hot_src = frame_region(p_sprite, p_frame, true);
    const Color hot = p_hot.r < 0 ? hot_color(p_col) : p_hot;
    const bool draw_hot = hot_src.size.x > 0 && hot.a > 0;
    const DrawRoute out(p_ci);

    if (p_plain) {
        // The position is the frame's centre, so half the size is subtracted before rounding.
        // Rounding keeps the corner on whole units.
        const Rect2 dst((p_pos - src.size * 0.5f).round(), src.size);
        out.texture_region(dst, tex, src, p_col);
        if (draw_hot) out.texture_region(dst, tex, hot_src, hot);
        return;
    }
    // The frame is scaled and turned about its own centre, moved to the rounded position, and only
    // then carried through base.
    out.xform(base * Transform2D(real_t(p_rot), p_scale, 0, p_pos.round()));
    const Rect2 dst(-(src.size * 0.5f).round(), src.size);
    out.texture_region(dst, tex, src, p_col);
    if (draw_hot) out.texture_region(dst, tex, hot_src, hot);
    // Restores base for the commands that follow, since the plain path sends no transform and
    // would otherwise inherit this sprite's.
    out.xform(base);
}

// ---- Command routing -----------------------------------------------------------------------------------

RID FxDraw::canvas_target(Object *p_ci) {
    const CanvasItem *item = Object::cast_to<CanvasItem>(p_ci);
    return item ? item->get_canvas_item() : RID();
}

// ---- Script methods ------------------------------------------------------------------------------------

void FxDraw::setup(const Dictionary &p_meta, const RID &p_tex, const PackedInt32Array &p_ring_r,
                   const PackedInt32Array &p_glow_r, const PackedInt32Array &p_star_s,
                   const PackedInt32Array &p_tn_w, const PackedInt32Array &p_pool_r) {
    // Ids handed out earlier do not survive this call: they may now index a different sprite or
    // none. The base transform, clock and span caches are left alone.
    tex = p_tex;
    sprites.clear();
    by_name.clear();
    const Array keys = p_meta.keys();
    for (int64_t i = 0; i < keys.size(); i++) {
        const Variant key = keys[i];
        const String name = key;
        // Looked up with the original key, because the name converted from it may not be a key of
        // the dictionary, as with an integer key.
        const Array values = p_meta[key];
        // A later key that converts to the same name takes the name over; both keep their entries.
        by_name[name] = int32_t(sprites.size());
        // The id stored above was the list's size before this append, so it is the index of the
        // entry added here.
        sprites.push_back(sprite_from_meta(values));
    }

    ring_r = copy_sizes(p_ring_r);
    glow_r = copy_sizes(p_glow_r);
    star_s = copy_sizes(p_star_s);
    tn_w = copy_sizes(p_tn_w);
    pool_r = copy_sizes(p_pool_r);

    // Joins prefix and size into a name, so "ring_" and 12 look up "ring_12". by_name must be
    // complete before this is used.
    const auto sized = [this](const char *p_prefix, int32_t p_size) {
        return find_sprite(String(p_prefix) + String::num_int64(p_size));
    };
    ring_ids.clear();
    glow_ids.clear();
    star_ids.clear();
    starx_ids.clear();
    tn_front_ids.clear();
    tn_back_ids.clear();
    pool_ids.clear();
    tn_skirt_ids.clear();
    // An id is pushed for every size, even when it is -1, because the drawing code uses the index
    // found in the size list to read the id list. Skipping a missing sprite would shift all later
    // sizes onto wrong sprites.
    for (int32_t size : ring_r) ring_ids.push_back(sized("ring_", size));
    for (int32_t size : glow_r) glow_ids.push_back(sized("glow_", size));
    for (int32_t size : star_s) {
        star_ids.push_back(sized("star_", size));
        starx_ids.push_back(sized("starx_", size));
    }
    for (int32_t width : tn_w) {
        tn_front_ids.push_back(sized("tn_front_", width));
        tn_back_ids.push_back(sized("tn_back_", width));
    }
    for (int32_t size : pool_r) pool_ids.push_back(sized("pool_", size));
    for (int32_t width : SKIRT_WIDTHS) tn_skirt_ids.push_back(sized("tn_skirt_", width));

    // These ids are reassigned on each setup, so a name absent from the new metadata goes back to
    // -1.
    star_dir_id = find_sprite("star_dir");
    tracer_id = find_sprite("tracer");
    beam_body_id = find_sprite("beam_body");
    beam_cap_id = find_sprite("beam_cap");
    beam_end_id = find_sprite("beam_end");
    pillar_body_id = find_sprite("pillar_body");
    pillar_base_id = find_sprite("pillar_base");
    smear_id = find_sprite("smear");
    smear_s_id = find_sprite("smear_s");
    chip_id = find_sprite("chip");
    billow_s_id = find_sprite("billow_s");
    billow_m_id = find_sprite("billow_m");
    billow_l_id = find_sprite("billow_l");
    rune_id = find_sprite("rune");
    star_3_id = find_sprite("star_3");
    pip_id = find_sprite("pip");
}

// Only stores the transform and sends nothing to a canvas. Transformed draws multiply by it and
// restore it afterwards, while plain blits rely on the transform the canvas item already has.
void FxDraw::set_base(const Transform2D &p_xf) {
    base = p_xf;
}

void FxDraw::draw(Object *p_ci, const String &p_name, int32_t p_f, const Vector2 &p_c, const Color &p_col,
                  const Color &p_hot, double p_rot, const Vector2 &p_sc) {
    // An unknown name becomes -1, which the blit ignores.
    blit_rot(canvas_target(p_ci), find_sprite(p_name), p_f, p_c, p_col, p_hot, p_rot, p_sc);
}

// The frame's bottom edge rests on the foot point, so a larger scale grows the sprite upward.
void FxDraw::draw_foot(Object *p_ci, const String &p_name, int32_t p_f, const Vector2 &p_foot,
                       const Color &p_col, const Color &p_hot, bool p_flip, double p_sc) {
    const int32_t sprite = find_sprite(p_name);
    const SpriteEntry *e = entry(sprite);
    // The fallback height only keeps the arithmetic going for an unknown sprite, for which the
    // blit draws nothing.
    const float h = e ? e->h : 1.0f;
    Vector2 centre(p_foot.x, p_foot.y - h * 0.5f);
    Vector2 scale(1, 1);
    // An unscaled, unflipped sprite keeps the exact unit scale and so goes through the plain path.
    if (p_sc != 1 || p_flip) {
        // Flipping negates the horizontal scale only, so the foot stays at the bottom. With foot y
        // 100, height 20 and scale 1.5, the centre is at 85 and the frame covers 70 to 100.
        scale = Vector2(float(p_flip ? -p_sc : p_sc), float(p_sc));
        centre.y = p_foot.y - float(double(h) * 0.5 * p_sc);
    }
    blit(canvas_target(p_ci), sprite, p_f, centre, p_col, p_hot, scale);
}

// Although called on one object, this changes the time for all of them; a negative value makes the
// clock unset again.
void FxDraw::set_clock(double p_t) {
    clock = p_t;
}

// Counts the cached lists, not the spans inside them.
SpanCacheSizes FxDraw::span_cache_sizes() const {
    return SpanCacheSizes{ring_span_cache.size(), disc_span_cache.size(), stipple_span_cache.size()};
}

// clang-format off
void FxDraw::_bind_methods() {
    // The strings are the method and argument names scripts see, listed in the order of the C++
    // parameters. No default values are bound, so scripts pass every argument.
    ClassDB::bind_method(D_METHOD("setup", "meta", "tex", "ring_r", "glow_r", "star_s", "tn_w", "pool_r"), &FxDraw::setup);
    ClassDB::bind_method(D_METHOD("set_base", "xf"), &FxDraw::set_base);
    ClassDB::bind_method(D_METHOD("draw", "ci", "name", "f", "c", "col", "hot", "rot", "sc"), &FxDraw::draw);
    ClassDB::bind_method(D_METHOD("draw_foot", "ci", "name", "f", "foot", "col", "hot", "flip", "sc"), &FxDraw::draw_foot);
    ClassDB::bind_method(D_METHOD("ring", "ci", "c", "rad", "squash", "col", "k", "hot"), &FxDraw::ring);
    ClassDB::bind_method(D_METHOD("glow", "ci", "c", "rx", "ry", "col", "t"), &FxDraw::glow);
    ClassDB::bind_method(D_METHOD("set_clock", "t"), &FxDraw::set_clock);
    ClassDB::bind_method(D_METHOD("star", "ci", "c", "size", "col", "f", "diag", "dir"), &FxDraw::star);
    ClassDB::bind_method(D_METHOD("tracer", "ci", "a", "b", "col", "w"), &FxDraw::tracer);
    ClassDB::bind_method(D_METHOD("beam", "ci", "a", "b", "col", "k", "t", "hot"), &FxDraw::beam);
    ClassDB::bind_method(D_METHOD("pillar", "ci", "base", "h", "half", "col", "t", "hot", "splash"), &FxDraw::pillar);
    ClassDB::bind_method(D_METHOD("smear", "ci", "c", "ang", "size", "col", "k", "hot", "squash"), &FxDraw::smear);
    ClassDB::bind_method(D_METHOD("sweep", "ci", "c", "r", "sq", "tail", "head", "width", "col", "fade", "hot"), &FxDraw::sweep);
    ClassDB::bind_method(D_METHOD("tornado", "ci", "foot", "r", "col", "t", "front", "grow", "debris", "seed", "sink"), &FxDraw::tornado);
    ClassDB::bind_method(D_METHOD("skirt", "ci", "foot", "r", "col", "t"), &FxDraw::skirt);
    ClassDB::bind_method(D_METHOD("billow", "ci", "c", "r", "col", "k", "flip"), &FxDraw::billow);
    ClassDB::bind_method(D_METHOD("rune_ring", "ci", "c", "r", "sq", "col", "t", "spin", "n"), &FxDraw::rune_ring);
    ClassDB::bind_method(D_METHOD("bolt", "ci", "pts", "col", "wd", "k"), &FxDraw::bolt);
    ClassDB::bind_method(D_METHOD("mark", "ci", "name", "c", "rx", "ry", "col", "hot", "seed"), &FxDraw::mark);
    ClassDB::bind_method(D_METHOD("tendril", "ci", "pts", "col", "rim", "root_w", "tip"), &FxDraw::tendril);
    ClassDB::bind_method(D_METHOD("fill", "ci", "c", "rx", "ry", "col"), &FxDraw::fill);
    ClassDB::bind_method(D_METHOD("patches", "ci", "data"), &FxDraw::patches);
    ClassDB::bind_method(D_METHOD("ribbon_mesh", "pts", "wd", "col", "al", "hard", "closed", "min_half"), &FxDraw::ribbon_mesh);
    ClassDB::bind_method(D_METHOD("px_line", "ci", "a", "b", "col", "w"), &FxDraw::px_line);
    ClassDB::bind_method(D_METHOD("px_line_segs", "a", "b", "w"), &FxDraw::px_line_segs);
    ClassDB::bind_method(D_METHOD("px_ring", "ci", "c", "rx", "ry", "col", "th"), &FxDraw::px_ring);
    ClassDB::bind_method(D_METHOD("px_disc", "ci", "c", "rx", "ry", "col"), &FxDraw::px_disc);
    ClassDB::bind_method(D_METHOD("px_glow", "ci", "c", "rx", "ry", "col"), &FxDraw::px_glow);
    ClassDB::bind_method(D_METHOD("px_stipple", "ci", "c", "rx", "ry", "col"), &FxDraw::px_stipple);
}
// clang-format on

bool FxDraw::validate() const {
    // Only the direction from name to sprite is checked. A sprite whose name was taken over by a
    // later key has no name leading to it, and that is allowed.
    for (const auto &entry : by_name) {
        if (!has_sprite(entry.second)) return false;
    }
    // A cache is emptied before an insertion finds it above its limit, so it holds at most one more.
    const auto spans_ok = [](const std::unordered_map<int64_t, SpanList> &p_cache, size_t p_limit) {
        if (p_cache.size() > p_limit + 1) return false;
        for (const auto &entry : p_cache) {
            // Spans are read as (from, to) pairs, so an odd length would leave a start without its
            // end.
            if (entry.second.size() % 2 != 0) return false;
        }
        return true;
    };
    return spans_ok(ring_span_cache, RING_CACHE_LIMIT) && spans_ok(disc_span_cache, DISC_CACHE_LIMIT) &&
           spans_ok(stipple_span_cache, STIPPLE_CACHE_LIMIT);
}

} // namespace oskel
