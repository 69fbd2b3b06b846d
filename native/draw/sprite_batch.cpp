/*
 * Draws a frame's sprites, with their shadows and rims, as textured rectangles on a canvas item.
 * set_frame or prepare loads the rectangles and the per-pass textures and colours; sort_keys or
 * prepare turns sort keys into draw_order, which some emitters walk whole and others in steps
 * through a shared cursor. sprite_at resolves an index and a pass to a drawable sprite, and
 * draw_any sends it either straight to the rendering server or into the instanced quad batch.
 * Emitters that queue quads flush the batch before they return, so the drawing order holds across
 * calls. Loading a frame drops the shadows, so set_shadows has to come after it.
 */
#include "draw/sprite_batch.hpp"

#include "core/packed_access.hpp"
#include "draw/draw_route.hpp"
#include "frame/prof_zones.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace godot;

namespace oskel {

// Neutral modulation for shadows and plain quads, which bring no colour of their own.
static const Color WHITE(1, 1, 1, 1);

// The per-pass entry 3i + pass of sprite i. The pass is used unchanged, so 3 and above reach the following
// sprites' entries; it is only bounded so the sum cannot overflow. A negative result names no entry.
static int64_t pass_entry(int64_t p_index, int64_t p_pass) {
    // Three entries per sprite: sprite 2 in pass 1 reads entry 7, and in pass 4 entry 10, which is
    // sprite 3's pass 1. With the pass held to 2^40 either way, the sum stays far inside 64 bits
    // for any 32-bit index.
    constexpr int64_t PASS_LIMIT = int64_t(1) << 40;
    return SpriteBatch::PASSES * p_index + std::clamp(p_pass, -PASS_LIMIT, PASS_LIMIT);
}

// Reads x, y, width, height. A quad record holds two of these in a row, so callers pass q for the
// destination and q + 4 for the source region.
static Rect2 rect_at(const float *p_floats) {
    return Rect2(p_floats[0], p_floats[1], p_floats[2], p_floats[3]);
}

// The caller keeps writing its arrays for the next frame; holding a share of them would make that write
// copy, so the contents go into the batch's own storage, which a steady frame does not reallocate.
template <typename T>
static void copy_contents(T &r_to, const T &p_from) {
    // The resize has to come first, because std::copy writes through a raw pointer and cannot grow
    // the target.
    const int64_t n = p_from.size();
    r_to.resize(n);
    if (n > 0) std::copy(packed_read(p_from), packed_read(p_from) + n, packed_write(r_to));
}

// Keys as unsigned integers in the same order: positive floats above negative ones, negative ones reversed.
// -0 joins +0 (they compare equal), and every NaN goes above +inf.
static uint32_t sortable_key(float p_key) {
    // Tested before the bits are looked at: a NaN with its sign bit set would otherwise be
    // inverted and land below -inf. The maximum stays clear of +inf, which maps to 0xFF800000.
    if (std::isnan(p_key)) return std::numeric_limits<uint32_t>::max();
    // Not a no-op: it replaces -0 by +0. Left alone, -0 would map to 0x7FFFFFFF and +0 to
    // 0x80000000, and equal keys would no longer keep their index order.
    if (p_key == 0) p_key = 0;
    uint32_t bits;
    std::memcpy(&bits, &p_key, sizeof(bits));
    // 1.0 has the bits 0x3F800000 and becomes 0xBF800000; -1.0 becomes 0x407FFFFF and -2.0 becomes
    // 0x3FFFFFFF, so unsigned order gives -2, -1, 1.
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}

// A least-significant-digit radix sort over the key in the high half of each entry; the index in the low
// half starts in ascending order and every pass is stable, so equal keys keep their index order. Digits
// that all entries share are skipped.
void stable_key_order(const float *p_keys, int64_t p_count, std::vector<int32_t> &r_order,
                      std::vector<uint64_t> &p_scratch, std::vector<uint64_t> &p_scratch2) {
    // Four digits of eight bits cover the 32-bit key exactly; the two constants have to change
    // together.
    constexpr int DIGIT_BITS = 8;
    constexpr int DIGITS = 4;
    constexpr size_t BUCKETS = size_t(1) << DIGIT_BITS;
    // A negative count is treated as an empty list.
    const size_t n = size_t(std::max<int64_t>(p_count, 0));
    p_scratch.resize(n);
    p_scratch2.resize(n);
    // The histograms of all digits are taken in one sweep. They stay valid for the later passes,
    // since moving entries around does not change how many hold a given digit.
    uint32_t counts[DIGITS][BUCKETS] = {};
    for (size_t i = 0; i < n; i++) {
        const uint32_t key = sortable_key(p_keys[i]);
        p_scratch[i] = uint64_t(key) << 32 | uint64_t(i);
        for (int d = 0; d < DIGITS; d++) counts[d][(key >> (d * DIGIT_BITS)) & (BUCKETS - 1)]++;
    }
    uint64_t *from = p_scratch.data();
    uint64_t *to = p_scratch2.data();
    for (int d = 0; d < DIGITS; d++) {
        const int shift = 32 + d * DIGIT_BITS;
        // If the first entry's digit is shared by all n entries, the pass would move nothing. The
        // n == 0 test guards the read of from[0].
        if (n == 0 || counts[d][(from[0] >> shift) & (BUCKETS - 1)] == n) continue;
        uint32_t start[BUCKETS];
        uint32_t sum = 0;
        for (size_t b = 0; b < BUCKETS; b++) {
            // Each bucket starts where the previous ones end: counts of 2, 0, 3 give starts of 0,
            // 2, 2.
            start[b] = sum;
            sum += counts[d][b];
        }
        // Reading in ascending order and advancing the bucket start after each write is what makes
        // the pass stable; running this loop backwards would reverse ties.
        for (size_t i = 0; i < n; i++) to[start[(from[i] >> shift) & (BUCKETS - 1)]++] = from[i];
        // Skipped passes do not swap, so the result may end up in either buffer. The final loop
        // must therefore read through from, not p_scratch.
        std::swap(from, to);
    }
    r_order.resize(n);
    for (size_t i = 0; i < n; i++) r_order[i] = int32_t(from[i] & 0xFFFFFFFFu);
}

// Slots in lists can be null, so each is tested before its release, which happens while the list
// object still exists.
SpriteBatch::~SpriteBatch() {
    for (std::unique_ptr<SpriteList> &list : lists) {
        if (list) list->release();
    }
    lists.clear();
}

// The view holds raw pointers into rects and mods, so it must not outlive a set_frame or prepare
// call; the emitters take a new one per call. A trailing partial rectangle record is not counted.
SpriteBatch::FrameView SpriteBatch::frame_view() const {
    return FrameView{packed_read(rects), rects.size() / QUAD_FLOATS, packed_read(mods), mods.size()};
}

// Texture and colour arrays are bounds-checked separately from the rectangles, since their lengths
// are independent and a large pass can point past the sprite's own entries. The rectangle is still
// the one of p_index in that case. On false, r_sprite is left unchanged and the sprite is to be
// skipped.
bool SpriteBatch::sprite_at(const FrameView &p_view, int64_t p_index, int64_t p_pass,
                            Sprite &r_sprite) const {
    if (p_index < 0 || p_index >= p_view.sprites) return false;
    const int64_t entry = pass_entry(p_index, p_pass);
    if (entry < 0 || entry >= int64_t(tex.size()) || entry >= p_view.mod_count) return false;
    if (!tex[size_t(entry)].is_valid()) return false;
    const float *q = p_view.rects + QUAD_FLOATS * p_index;
    r_sprite.dst = rect_at(q);
    r_sprite.src = rect_at(q + 4);
    r_sprite.tex = tex[size_t(entry)];
    r_sprite.mod = p_view.mods[entry];
    return true;
}

// The shadow a pass-0 draw puts under sprite i. None once emit_shadows has drawn them all, and none without
// a shadow texture: a region without a texture would show as a white box (emit_shadows draws none then
// either). A NaN width counts as a shadow.
bool SpriteBatch::shadow_at(int64_t p_index, Rect2 &r_dst, Rect2 &r_src) const {
    if (shadows_done || !shadow_tex.is_valid()) return false;
    // The shadow array may be shorter than the sprite list; sprite i has a shadow only if its
    // whole record is present. The index must not be negative, which callers ensure by running
    // sprite_at first.
    if (int64_t(shadows.size()) < QUAD_FLOATS * (p_index + 1)) return false;
    const float *q = shadows.data() + QUAD_FLOATS * p_index;
    // Zero width marks a sprite without a shadow, which keeps the records aligned with the sprite
    // indices.
    if (q[2] == 0) return false;
    r_dst = rect_at(q);
    r_src = rect_at(q + 4);
    return true;
}

// Sprites beyond the end of the array get 0, which the callers treat as no rim.
static float rim_alpha_of(const std::vector<float> &p_rim_alpha, int64_t p_index) {
    return size_t(p_index) < p_rim_alpha.size() ? p_rim_alpha[size_t(p_index)] : 0.0f;
}

// Draws one shifted copy of the sprite per rim offset, to be covered by the sprite drawn
// afterwards. The opacity comes from p_alpha alone: the alpha of rim is not used here, nor does
// the caller's tint apply.
void SpriteBatch::draw_rim_copies(RenderingServer *p_rs, const RID &p_ci, const Sprite &p_sprite,
                                  float p_alpha) const {
    const DrawRoute out = DrawRoute::server_only(p_rs, p_ci);
    const Color col(rim.r, rim.g, rim.b, p_alpha);
    for (const Vector2 &o : rim_offsets) {
        out.texture_region(Rect2(p_sprite.dst.position + o, p_sprite.dst.size), p_sprite.tex, p_sprite.src,
                           col);
    }
}

// Shadow, rim and sprite go out in that order, since later rectangles cover earlier ones. Shadow
// and rim belong to pass 0 only, and a sprite that sprite_at rejects draws neither.
void SpriteBatch::draw_sprite(RenderingServer *p_rs, const RID &p_ci, const FrameView &p_view,
                              int64_t p_index, int64_t p_pass, const Color &p_tint) const {
    const DrawRoute out = DrawRoute::server_only(p_rs, p_ci);
    Sprite sprite;
    if (!sprite_at(p_view, p_index, p_pass, sprite)) return;
    if (p_pass == 0) {
        Rect2 dst, src;
        if (shadow_at(p_index, dst, src)) out.texture_region(dst, shadow_tex, src, WHITE);
        const float alpha = rim_alpha_of(rim_alpha, p_index);
        if (alpha > 0) draw_rim_copies(p_rs, p_ci, sprite, alpha);
    }
    out.texture_region(sprite.dst, sprite.tex, sprite.src, sprite.mod * p_tint);
}

// A mirror-symmetric rim on an unscaled, opaque sprite rides in the sprite's own instance, drawn by the
// canvas material. Any other rim is drawn as copies, in its place in the drawing order: what the batch
// holds so far is flushed underneath first.
void SpriteBatch::draw_sprite_inst(RenderingServer *p_rs, const RID &p_ci, const FrameView &p_view,
                                   int64_t p_index, int64_t p_pass, const Color &p_tint) {
    Sprite sprite;
    if (!sprite_at(p_view, p_index, p_pass, sprite)) return;
    const Color col = sprite.mod * p_tint;
    float instance_rim = 0;
    if (p_pass == 0) {
        Rect2 dst, src;
        // Queued before a possible flush below, so the shadow ends up under the rim copies as
        // well.
        if (shadow_at(p_index, dst, src)) batch.push_quad(p_rs, p_ci, shadow_tex, dst, src, 0, WHITE);
        const float alpha = rim_alpha_of(rim_alpha, p_index);
        if (alpha > 0) {
            // Only the width is taken as an absolute value, because a negative width means a
            // mirrored sprite. A 16 x 24 source drawn at -16 x 24 counts as unscaled, at 32 x 48
            // it does not.
            const bool unscaled =
                std::abs(sprite.dst.size.x) == sprite.src.size.x && sprite.dst.size.y == sprite.src.size.y;
            // col already includes the tint, so a translucent tint sends the rims to the copy path
            // even when the sprites' own colours are opaque.
            if (rim_mirrored && unscaled && col.a == 1) {
                instance_rim = alpha;
            } else {
                batch.flush(p_rs);
                draw_rim_copies(p_rs, p_ci, sprite, alpha);
            }
        }
    }
    batch.push_quad(p_rs, p_ci, sprite.tex, sprite.dst, sprite.src, instance_rim, col);
}

// The single switch between the two routes. Both give the same layering within a sprite, so the
// emitters need not know which one is active.
void SpriteBatch::draw_any(RenderingServer *p_rs, const RID &p_ci, const FrameView &p_view, int64_t p_index,
                           int64_t p_pass, const Color &p_tint) {
    if (instanced) {
        draw_sprite_inst(p_rs, p_ci, p_view, p_index, p_pass, p_tint);
    } else {
        draw_sprite(p_rs, p_ci, p_view, p_index, p_pass, p_tint);
    }
}

// Must run after each change of rim or rim_offsets: it refreshes rim_mirrored and the copies of
// the rim settings that the quad batch holds.
void SpriteBatch::derive_rims() {
    rim_mirrored = !rim_offsets.empty();
    for (const Vector2 &o : rim_offsets) {
        // Looks for the left-right mirror image of each offset. (1, 0) needs (-1, 0), while (0, 1)
        // is its own mirror because -0 equals 0. A lone (1, 1) makes the whole set unsymmetric,
        // and an empty set counts as unsymmetric too.
        const bool has_mirror = std::any_of(rim_offsets.begin(), rim_offsets.end(),
                                            [&](const Vector2 &m) { return m.x == -o.x && m.y == o.y; });
        if (!has_mirror) {
            rim_mirrored = false;
            break;
        }
    }
    // The pad is the largest shift along either axis: offsets (-2, 1) and (0, 3) give 3.
    float pad = 0;
    for (const Vector2 &o : rim_offsets) pad = std::max({pad, std::abs(o.x), std::abs(o.y)});
    batch.rim_pad = pad;
    batch.rim_color = rim;
    batch.rim_offsets.assign(rim_offsets.begin(), rim_offsets.end());
}

// The cursor is a position in draw_order, so it loses its meaning once that order is rebuilt and
// goes back to the start.
void SpriteBatch::sort_by_keys() {
    stable_key_order(keys.data(), int64_t(keys.size()), draw_order, sort_scratch, sort_scratch2);
    cursor = 0;
}

// Sorts with local buffers, so the batch's own draw_order and cursor stay as they are. The result
// lists the key indices from the smallest key to the largest.
PackedInt32Array SpriteBatch::order(const PackedFloat32Array &p_keys) const {
    std::vector<int32_t> sorted;
    std::vector<uint64_t> scratch, scratch2;
    stable_key_order(packed_read(p_keys), p_keys.size(), sorted, scratch, scratch2);
    PackedInt32Array out;
    out.resize(int64_t(sorted.size()));
    if (!sorted.empty()) std::copy(sorted.begin(), sorted.end(), packed_write(out));
    return out;
}

// The keys are kept after sorting because emit_until compares against them. Their number need not
// match the sprite count: sprite_at rejects indices that have no rectangle.
void SpriteBatch::sort_keys(const PackedFloat32Array &p_keys) {
    keys.assign(packed_read(p_keys), packed_read(p_keys) + p_keys.size());
    sort_by_keys();
}

// The opacities are looked up by sprite index, not by drawing position, so sorting does not
// disturb them. derive_rims comes last because it reads the new offsets and colour.
void SpriteBatch::set_rims(const PackedFloat32Array &p_alpha, const PackedVector2Array &p_offsets,
                           const Color &p_rim) {
    rim_alpha.assign(packed_read(p_alpha), packed_read(p_alpha) + p_alpha.size());
    rim_offsets.assign(packed_read(p_offsets), packed_read(p_offsets) + p_offsets.size());
    rim = p_rim;
    derive_rims();
}

// Walks the whole draw_order and leaves the cursor alone.
int64_t SpriteBatch::emit_shown(const RID &p_ci, int64_t p_pass, const Color &p_tint) {
    ProfZoneScope zone(PROF_ZONE_SB_EMIT);
    RenderingServer *rs = RenderingServer::get_singleton();
    const FrameView view = frame_view();
    int64_t shown = 0;
    for (const int32_t i : draw_order) {
        const int64_t entry = pass_entry(i, p_pass);
        // Tests the sprite's own alpha before the tint; written as a negated comparison so that
        // NaN is skipped too.
        if (entry < 0 || entry >= view.mod_count || !(view.mods[entry].a > 0)) continue;
        draw_any(rs, p_ci, view, i, p_pass, p_tint);
        // Counts sprites that pass the alpha test, including those draw_any then skips for lack of
        // a valid texture.
        shown++;
    }
    batch.flush(rs);
    return shown;
}

// Lets emit_until and emit_rest go through the same order again, for instance for another pass,
// without sorting anew.
void SpriteBatch::rewind() {
    cursor = 0;
}

// Draws from the cursor up to the given key and leaves the cursor on the first sprite not yet
// drawn. Calls with rising keys can thus place other drawing between groups of sprites.
int64_t SpriteBatch::emit_until(const RID &p_ci, double p_key, bool p_inclusive, int64_t p_pass,
                                const Color &p_tint) {
    ProfZoneScope zone(PROF_ZONE_SB_EMIT);
    RenderingServer *rs = RenderingServer::get_singleton();
    const FrameView view = frame_view();
    // Narrowed to the type of the stored keys; otherwise a key such as 0.1 in double precision
    // would not equal the same key held as a float.
    const float key = float(p_key);
    const int32_t start = cursor;
    while (size_t(cursor) < draw_order.size()) {
        const int32_t i = draw_order[size_t(cursor)];
        const float sprite_key = keys[size_t(i)];
        // With keys 1, 2, 2, 3 and a limit of 2, an inclusive call draws three sprites and an
        // exclusive one draws one. Comparisons with NaN are false, so NaN keys, sorted last, do
        // not stop the loop once reached.
        if (key < sprite_key || (key == sprite_key && !p_inclusive)) break;
        draw_any(rs, p_ci, view, i, p_pass, p_tint);
        cursor++;
    }
    batch.flush(rs);
    // The number of sprites passed over, which includes those that had nothing to draw.
    return cursor - start;
}

// Leaves the cursor at the end, so a repeated call returns 0 until rewind or a new sort.
int64_t SpriteBatch::emit_rest(const RID &p_ci, int64_t p_pass, const Color &p_tint) {
    ProfZoneScope zone(PROF_ZONE_SB_EMIT);
    RenderingServer *rs = RenderingServer::get_singleton();
    const FrameView view = frame_view();
    const int32_t start = cursor;
    for (; size_t(cursor) < draw_order.size(); cursor++)
        draw_any(rs, p_ci, view, draw_order[size_t(cursor)], p_pass, p_tint);
    batch.flush(rs);
    return cursor - start;
}

// Visits the sprites grouped by texture instead of by key, ignoring draw_order and the cursor.
// Sprites sharing a texture keep their index order.
int64_t SpriteBatch::emit_by_tex(const RID &p_ci, int64_t p_pass, const Color &p_tint) {
    ProfZoneScope zone(PROF_ZONE_SB_EMIT);
    RenderingServer *rs = RenderingServer::get_singleton();
    const FrameView view = frame_view();
    const int64_t n = rects.size() / QUAD_FLOATS;
    tex_order.resize(size_t(n));
    for (int64_t i = 0; i < n; i++) {
        const int64_t entry = pass_entry(i, p_pass);
        const bool present = entry >= 0 && entry < int64_t(tex.size());
        // A sprite without a texture entry sorts under id 0; it stays in the list and is dropped
        // later by sprite_at, yet still counts in the returned n.
        tex_order[size_t(i)] = {present ? uint64_t(tex[size_t(entry)].get_id()) : 0, i};
    }
    // Indices are unique, so ordering the pairs is the stable order by texture id.
    std::sort(tex_order.begin(), tex_order.end());
    for (const auto &[id, i] : tex_order) draw_any(rs, p_ci, view, i, p_pass, p_tint);
    batch.flush(rs);
    return n;
}

// Independent of the loaded frame: all quads share one texture and are drawn in array order. A
// trailing partial record is ignored.
int64_t SpriteBatch::emit_quads(const RID &p_ci, const RID &p_texture, const PackedFloat32Array &p_quads) {
    ProfZoneScope zone(PROF_ZONE_SB_EMIT);
    RenderingServer *rs = RenderingServer::get_singleton();
    const DrawRoute out = DrawRoute::server_only(rs, p_ci);
    const int64_t n = p_quads.size() / QUAD_FLOATS;
    const float *q = packed_read(p_quads);
    for (int64_t i = 0; i < n; i++, q += QUAD_FLOATS) {
        if (instanced) {
            batch.push_quad(rs, p_ci, p_texture, rect_at(q), rect_at(q + 4), 0, WHITE);
        } else {
            out.texture_region(rect_at(q), p_texture, rect_at(q + 4), WHITE);
        }
    }
    batch.flush(rs);
    return n;
}

// Draws the shadows in one go, so that they lie under the sprites emitted afterwards. Setting
// shadows_done keeps pass 0 from drawing them a second time, so this call belongs after
// set_shadows and before the first pass-0 emit.
int64_t SpriteBatch::emit_shadows(const RID &p_ci) {
    ProfZoneScope zone(PROF_ZONE_SB_EMIT);
    if (!shadow_tex.is_valid()) {
        shadows_done = true;
        return 0;
    }
    RenderingServer *rs = RenderingServer::get_singleton();
    const DrawRoute out = DrawRoute::server_only(rs, p_ci);
    int64_t drawn = 0;
    const size_t records = shadows.size() / QUAD_FLOATS;
    const float *q = shadows.data();
    // Goes by shadow records, not by sprites, so records past the last sprite are drawn as well.
    for (size_t r = 0; r < records; r++, q += QUAD_FLOATS) {
        if (q[2] == 0) continue;
        if (instanced) {
            batch.push_quad(rs, p_ci, shadow_tex, rect_at(q), rect_at(q + 4), 0, WHITE);
        } else {
            out.texture_region(rect_at(q), shadow_tex, rect_at(q + 4), WHITE);
        }
        drawn++;
    }
    batch.flush(rs);
    shadows_done = true;
    return drawn;
}

// The four arrays run in parallel and the shortest one decides: 3 textures, 3 places, 11 source
// floats and 3 tints give 11 / 4 = 2 pieces.
int64_t SpriteBatch::piece_count(const Array &p_tex, const PackedVector2Array &p_place,
                                 const PackedFloat32Array &p_src, const PackedColorArray &p_tint) {
    return std::min({p_tex.size(), p_place.size(), p_src.size() / 4, p_tint.size()});
}

// p_index must lie below piece_count, as nothing is checked here. p_k scales the size but not the
// placement, which is added to p_top as it is. Flipping only negates the width: a source 10 wide
// at scale 2 becomes 20 or -20 at the same position.
SpriteBatch::Piece SpriteBatch::piece_at(const Array &p_tex, const PackedVector2Array &p_place,
                                         const PackedFloat32Array &p_src, const PackedColorArray &p_tint,
                                         const Vector2 &p_top, float p_k, bool p_flip, int64_t p_index) {
    const Rect2 src = rect_at(packed_read(p_src) + 4 * p_index);
    const Vector2 at = p_top + packed_read(p_place)[p_index];
    const float w = src.size.x * p_k;
    return Piece{p_tex[p_index], Rect2(at.x, at.y, p_flip ? -w : w, src.size.y * p_k), src,
                 packed_read(p_tint)[p_index]};
}

// Goes straight to the server whether or not instancing is on, and leaves the batch and the loaded
// frame untouched.
void SpriteBatch::emit_pieces(const RID &p_ci, const Array &p_tex, const PackedVector2Array &p_place,
                              const PackedFloat32Array &p_src, const PackedColorArray &p_tint,
                              const Vector2 &p_top, double p_k, bool p_flip, const Color &p_mod,
                              const PackedVector2Array &p_offs) const {
    const int64_t m = piece_count(p_tex, p_place, p_src, p_tint);
    if (m < 1) return;
    RenderingServer *rs = RenderingServer::get_singleton();
    const DrawRoute out = DrawRoute::server_only(rs, p_ci);
    for (int64_t j = 0; j < m; j++) {
        const Piece piece = piece_at(p_tex, p_place, p_src, p_tint, p_top, float(p_k), p_flip, j);
        const Color col = p_mod * piece.tint;
        if (p_offs.is_empty()) {
            out.texture_region(piece.dst, piece.tex, piece.src, col);
            continue;
        }
        // Given offsets replace the plain draw: the piece appears at its own position only if a
        // zero offset is among them.
        for (int64_t k = 0; k < p_offs.size(); k++) {
            out.texture_region(Rect2(piece.dst.position + p_offs[k], piece.dst.size), piece.tex, piece.src,
                               col);
        }
    }
}

// Replaces rectangles, colours and textures and drops the shadow records. Keys, draw_order, the
// cursor and the rims stay from earlier calls, so a changed sprite order needs its own sort_keys.
void SpriteBatch::set_frame(const PackedFloat32Array &p_rects, const PackedColorArray &p_mods,
                            const Array &p_tex) {
    rects = p_rects;
    mods = p_mods;
    shadows.clear();
    shadows_done = false;
    tex.resize(size_t(p_tex.size()));
    for (int64_t j = 0; j < p_tex.size(); j++) tex[size_t(j)] = p_tex[j];
}

// Draws just the listed sprites in the order given, without shadows or rims and outside the batch.
// Repeated indices are drawn again; indices without a drawable sprite are skipped and not counted.
int64_t SpriteBatch::emit(const RID &p_ci, const PackedInt32Array &p_idx, int64_t p_pass,
                          const Color &p_tint) const {
    // Stricter than the other emitters: a pass outside the sprite's own entries draws nothing
    // instead of reaching a neighbour's.
    if (p_pass < 0 || p_pass >= PASSES) return 0;
    RenderingServer *rs = RenderingServer::get_singleton();
    const DrawRoute out = DrawRoute::server_only(rs, p_ci);
    const FrameView view = frame_view();
    int64_t drawn = 0;
    for (int64_t k = 0; k < p_idx.size(); k++) {
        const int32_t i = p_idx[k];
        Sprite sprite;
        if (!sprite_at(view, i, p_pass, sprite)) continue;
        out.texture_region(sprite.dst, sprite.tex, sprite.src, sprite.mod * p_tint);
        drawn++;
    }
    return drawn;
}

// Applies from the next emitter call on; the emitters here read the flag for each sprite or quad.
void SpriteBatch::set_instanced(bool p_on) {
    instanced = p_on;
}

bool SpriteBatch::is_instanced() const {
    return instanced;
}

// The switch is a static member of QuadBatch, so it affects the other batches too, not just this
// one.
void SpriteBatch::set_inst_off(bool p_on) {
    QuadBatch::inst_off = p_on;
}

// Values outside 32 bits select no pixel mode, as any other unknown value does; they are not wrapped.
void SpriteBatch::set_rows_px(int64_t p_on) {
    // 2^32 + 1 would wrap to 1 in a plain cast; clamped, it becomes 2147483647.
    QuadBatch::rows_px = int32_t(
        std::clamp<int64_t>(p_on, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Does the work of set_frame, set_rims and sort_keys in one call. The two derived steps come last
// because they read the offsets, colour and keys assigned above them. Shadows set earlier are lost
// here.
void SpriteBatch::prepare(const PackedFloat32Array &p_rects, const PackedColorArray &p_mods,
                          const std::vector<RID> &p_tex, const std::vector<float> &p_keys,
                          const std::vector<float> &p_rim_alpha, const Color &p_rim,
                          const PackedVector2Array &p_rim_offsets) {
    copy_contents(rects, p_rects);
    copy_contents(mods, p_mods);
    tex.assign(p_tex.begin(), p_tex.end());
    shadows.clear();
    shadows_done = false;
    keys.assign(p_keys.begin(), p_keys.end());
    rim_alpha.assign(p_rim_alpha.begin(), p_rim_alpha.end());
    rim = p_rim;
    rim_offsets.assign(packed_read(p_rim_offsets), packed_read(p_rim_offsets) + p_rim_offsets.size());
    derive_rims();
    sort_by_keys();
}

// Records are matched to sprites by index. Clearing shadows_done lets the new shadows be drawn
// even if emit_shadows has already run for this frame.
void SpriteBatch::set_shadows(const std::vector<float> &p_shadows, const RID &p_shadow_tex) {
    shadows.assign(p_shadows.begin(), p_shadows.end());
    shadow_tex = p_shadow_tex;
    shadows_done = false;
}

// The pointer is only lent: lists keeps ownership. Null means either an id out of range or a slot
// with no list in it.
const SpriteList *SpriteBatch::get_list(int64_t p_id) const {
    if (p_id < 0 || p_id >= int64_t(lists.size())) return nullptr;
    return lists[size_t(p_id)].get();
}

// clang-format off
void SpriteBatch::_bind_methods() {
    // These names and argument orders are what scripts rely on. prepare, set_shadows and get_list
    // are not bound, so they can be reached from C++ only.
    ClassDB::bind_method(D_METHOD("order", "keys"), &SpriteBatch::order);
    ClassDB::bind_method(D_METHOD("sort_keys", "keys"), &SpriteBatch::sort_keys);
    ClassDB::bind_method(D_METHOD("set_rims", "alpha", "offsets", "rim"), &SpriteBatch::set_rims);
    ClassDB::bind_method(D_METHOD("emit_shown", "ci", "pass", "tint"), &SpriteBatch::emit_shown);
    ClassDB::bind_method(D_METHOD("rewind"), &SpriteBatch::rewind);
    ClassDB::bind_method(D_METHOD("emit_until", "ci", "key", "inclusive", "pass", "tint"), &SpriteBatch::emit_until);
    ClassDB::bind_method(D_METHOD("emit_rest", "ci", "pass", "tint"), &SpriteBatch::emit_rest);
    ClassDB::bind_method(D_METHOD("emit_by_tex", "ci", "pass", "tint"), &SpriteBatch::emit_by_tex);
    ClassDB::bind_method(D_METHOD("emit_quads", "ci", "texture", "quads"), &SpriteBatch::emit_quads);
    ClassDB::bind_method(D_METHOD("emit_shadows", "ci"), &SpriteBatch::emit_shadows);
    ClassDB::bind_method(D_METHOD("fig_clear"), &SpriteBatch::fig_clear);
    ClassDB::bind_method(D_METHOD("list_set", "id", "quads", "tex", "mod"), &SpriteBatch::list_set);
    ClassDB::bind_method(D_METHOD("list_emit", "ci", "id"), &SpriteBatch::list_emit);
    ClassDB::bind_method(D_METHOD("fig_begin"), &SpriteBatch::fig_begin);
    ClassDB::bind_method(D_METHOD("fig_end", "into"), &SpriteBatch::fig_end);
    ClassDB::bind_method(D_METHOD("fig_quad", "tex", "dst", "src", "col", "flags"), &SpriteBatch::fig_quad);
    ClassDB::bind_method(D_METHOD("fig_pieces", "tex", "place", "src", "tint", "top", "k", "flip"), &SpriteBatch::fig_pieces);
    ClassDB::bind_method(D_METHOD("emit_fig", "ci", "id", "mod", "offs", "shift", "turn", "turned", "inst"), &SpriteBatch::emit_fig);
    ClassDB::bind_method(D_METHOD("emit_pieces", "ci", "tex", "place", "src", "tint", "top", "k", "flip", "mod", "offs"), &SpriteBatch::emit_pieces);
    ClassDB::bind_method(D_METHOD("set_frame", "rects", "mods", "tex"), &SpriteBatch::set_frame);
    ClassDB::bind_method(D_METHOD("emit", "ci", "idx", "pass", "tint"), &SpriteBatch::emit);
    ClassDB::bind_method(D_METHOD("set_instanced", "on"), &SpriteBatch::set_instanced);
    ClassDB::bind_method(D_METHOD("is_instanced"), &SpriteBatch::is_instanced);
    ClassDB::bind_method(D_METHOD("set_inst_off", "on"), &SpriteBatch::set_inst_off);
    ClassDB::bind_method(D_METHOD("set_rows_px", "on"), &SpriteBatch::set_rows_px);

    // Has to follow the binding of its setter and getter, which ClassDB looks up by name.
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "instanced"), "set_instanced", "is_instanced");
}
// clang-format on

bool SpriteBatch::validate() const {
    // A cursor equal to the size is valid: it means all sprites have been emitted.
    if (draw_order.size() != keys.size() || cursor < 0 || size_t(cursor) > draw_order.size()) return false;
    std::vector<uint8_t> placed(keys.size(), 0);
    for (const int32_t i : draw_order) {
        // The post-increment yields the earlier count, so a second use of an index fails. As the
        // sizes match, passing this loop proves that draw_order is a permutation of the key
        // indices.
        if (i < 0 || size_t(i) >= keys.size() || placed[size_t(i)]++) return false;
    }
    // Ids run from 0 to MAX_LIST_ID, hence one slot more than the highest id.
    if (lists.size() > size_t(MAX_LIST_ID) + 1) return false;
    for (const std::unique_ptr<SpriteList> &list : lists) {
        if (list && !list->validate()) return false;
    }
    return batch.validate();
}

} // namespace oskel
