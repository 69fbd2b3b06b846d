// SpriteBatch's drawings that outlive a frame: recorded figures and stored quad lists.

#include "draw/sprite_batch.hpp"

#include "core/packed_access.hpp"
#include "draw/draw_route.hpp"
#include "frame/prof_zones.hpp"

#include <algorithm>

using namespace godot;

namespace oskel {

// Every id handed out by fig_end stops being drawable, since emit_fig returns 0 for ids past the
// end, and numbering restarts at 0. The figure under construction is left alone.
void SpriteBatch::fig_clear() {
    figures.clear();
}

void SpriteBatch::list_set(int64_t p_id, const PackedFloat32Array &p_quads, const Array &p_tex,
                           const Color &p_mod) {
    if (p_id < 0 || p_id > MAX_LIST_ID) return;
    if (int64_t(lists.size()) <= p_id) lists.resize(size_t(p_id) + 1);
    std::unique_ptr<SpriteList> &list = lists[size_t(p_id)];
    if (!list) list = std::make_unique<SpriteList>();
    // The shorter input decides: 20 floats with 3 textures give 2 quads, and the 4 left-over
    // floats are ignored.
    const int64_t n = std::min(p_tex.size(), p_quads.size() / QUAD_FLOATS);
    list_tex.resize(size_t(n));
    for (int64_t j = 0; j < n; j++) list_tex[size_t(j)] = p_tex[j];
    list->build(RenderingServer::get_singleton(), packed_read(p_quads), list_tex.data(), int32_t(n), p_mod);
}

int64_t SpriteBatch::list_emit(const RID &p_ci, int64_t p_id) const {
    const SpriteList *list = get_list(p_id);
    if (list == nullptr) return 0;
    return list->emit(RenderingServer::get_singleton(), p_ci);
}

// Drops any quads recorded since the last fig_end, while the vector keeps its capacity for the new
// recording.
void SpriteBatch::fig_begin() {
    fig.clear();
}

// Stores the recording under an existing id or appends it. With 3 figures stored, p_into 1
// replaces figure 1 and returns 1, while -1 or 7 appends and returns 3, so callers must keep the
// returned id.
int64_t SpriteBatch::fig_end(int64_t p_into) {
    int64_t id = p_into;
    if (p_into >= 0 && p_into < int64_t(figures.size())) {
        // Swapping hands the replaced figure's storage to the next recording.
        figures[size_t(p_into)].swap(fig);
    } else {
        figures.push_back(std::move(fig));
        id = int64_t(figures.size()) - 1;
    }
    // After a swap this still holds the replaced figure's quads, which would otherwise lead the
    // next recording.
    fig.clear();
    return id;
}

void SpriteBatch::fig_quad(const RID &p_tex, const Rect2 &p_dst, const Rect2 &p_src, const Color &p_col,
                           int64_t p_flags) {
    // Unknown flag bits are masked off before narrowing, so 7 is stored as 3.
    fig.push_back(
        FigQuad{p_tex, p_dst, p_src, p_col, int32_t(p_flags & (FigQuad::MODULATE_ALL | FigQuad::REPEAT))});
}

void SpriteBatch::fig_pieces(const Array &p_tex, const PackedVector2Array &p_place,
                             const PackedFloat32Array &p_src, const PackedColorArray &p_tint,
                             const Vector2 &p_top, double p_k, bool p_flip) {
    const int64_t m = piece_count(p_tex, p_place, p_src, p_tint);
    for (int64_t j = 0; j < m; j++) {
        const Piece piece = piece_at(p_tex, p_place, p_src, p_tint, p_top, float(p_k), p_flip, j);
        fig.push_back(
            FigQuad{piece.tex, piece.dst, piece.src, piece.tint, FigQuad::MODULATE_ALL | FigQuad::REPEAT});
    }
}

// Batched (inst and not turned): every quad goes to the batcher, which is flushed at the end. Direct: quads
// with copies under a turn are drawn at their own place under the turn moved by each offset, and the turn
// itself is set again afterwards; quads without copies draw under whatever transform the item has then.
int64_t SpriteBatch::emit_fig(const RID &p_ci, int64_t p_id, const Color &p_mod,
                              const PackedVector2Array &p_offs, const Vector2 &p_shift,
                              const Transform2D &p_turn, bool p_turned, bool p_inst) {
    ProfZoneScope zone(PROF_ZONE_SB_EMIT);
    if (p_id < 0 || p_id >= int64_t(figures.size())) return 0;
    RenderingServer *rs = RenderingServer::get_singleton();
    const DrawRoute out = DrawRoute::server_only(rs, p_ci);
    const Figure &figure = figures[size_t(p_id)];
    // A turn rules out batching even when p_inst is set.
    const bool batched = p_inst && !p_turned;
    for (const FigQuad &q : figure) {
        // With alpha 0.8 and red 0.5, a modulate of 0.5 throughout gives alpha 0.4 either way, but
        // red becomes 0.25 only with MODULATE_ALL.
        const Color col = (q.flags & FigQuad::MODULATE_ALL)
                              ? q.col * p_mod
                              : Color(q.col.r, q.col.g, q.col.b, q.col.a * p_mod.a);
        const Rect2 dst(q.dst.position + p_shift, q.dst.size);
        // Offsets replace the quad's own place: it is drawn there too only if the list holds a
        // zero offset. An empty list draws it once.
        const bool copies = !p_offs.is_empty() && (q.flags & FigQuad::REPEAT);
        if (!copies) {
            if (batched) {
                batch.push_quad(rs, p_ci, q.tex, dst, q.src, 0, col);
            } else {
                out.texture_region(dst, q.tex, q.src, col);
            }
            continue;
        }
        if (!p_turned) {
            for (const Vector2 &o : p_offs) {
                const Rect2 moved(dst.position + o, dst.size);
                if (batched) {
                    batch.push_quad(rs, p_ci, q.tex, moved, q.src, 0, col);
                } else {
                    out.texture_region(moved, q.tex, q.src, col);
                }
            }
            continue;
        }
        for (const Vector2 &o : p_offs) {
            Transform2D moved = p_turn;
            // Only the origin moves, so offsets are not rotated by the turn, whereas p_shift,
            // being part of dst, is.
            moved.set_origin(p_turn.get_origin() + o);
            out.xform(moved);
            out.texture_region(dst, q.tex, q.src, col);
        }
        out.xform(p_turn);
    }
    if (batched) batch.flush(rs);
    // Counts recorded quads, not copies: 4 quads with 8 offsets still return 4.
    return int64_t(figure.size());
}

} // namespace oskel
