// SimWeapons' vein: a field of 24 enemies (small circles) and the beam SimWeapons.vein finds through them,
// drawn by SimWeapons.vein_draw with the shared synthetic atlas (preview_atlas.hpp), on a dark ground. Every
// cell holds the same field, so the cells of a row differ only in how the beam is drawn.
//
// Rows, top to bottom: a chain (fork 1, links 6) drawn with seeds 1, 2 and 3, whose jitter differs while
// its nodes stay; a tree (fork 2, cap 7) with the same seeds; the chain with seed -120 at effects-clock
// times 0, 0.4 and 0.8, whose bolts stay while its glows (their time is negative) follow the clock.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int CELL_W = 220;
constexpr int CELL_H = 160;
constexpr int ROWS = 3;
constexpr int COLUMNS = 3;
constexpr int FIELD = 24;
constexpr float FOE_R = 5.0f;

// A fixed scatter of the field over a cell, kept clear of the cell's edges.
std::vector<Vector2> field_layout() {
    std::vector<Vector2> out;
    uint32_t state = 2463534242u;
    const auto next = [&state]() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state % 10000) / 10000.0f;
    };
    while (int(out.size()) < FIELD) {
        const Vector2 p(40 + next() * (CELL_W - 56), 24 + next() * (CELL_H - 40));
        bool apart = true;
        for (const Vector2 &q : out) apart = apart && p.distance_to(q) > 22;
        if (apart) out.push_back(p);
    }
    return out;
}

} // namespace

OSKEL_PREVIEW_SCENE(vein) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> texture = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, texture);
    const Variant sim = kit::make("SimWeapons");
    ctx.width = CELL_W * COLUMNS;
    ctx.height = CELL_H * ROWS;
    ctx.draw_cell_grid(CELL_W, CELL_H);

    const std::vector<Vector2> layout = field_layout();
    const Color beam(0.55f, 0.7f, 1.0f, 1.0f);
    const int64_t seeds[ROWS][COLUMNS] = {{1, 2, 3}, {1, 2, 3}, {-120, -120, -120}};
    const double clocks[COLUMNS] = {0.0, 0.4, 0.8};
    Array keep; // the enemies live until the picture is saved
    for (int row = 0; row < ROWS; row++) {
        for (int col = 0; col < COLUMNS; col++) {
            const Vector2 origin(float(col * CELL_W), float(row * CELL_H));
            Array field;
            for (const Vector2 &p : layout) {
                Variant foe = kit::make("EnemyRef");
                kit::set(foe, "pos", origin + p);
                kit::set(foe, "r", FOE_R);
                field.push_back(foe);
                keep.push_back(foe);
                rs->canvas_item_add_circle(ctx.ci, origin + p - Vector2(0, FOE_R), FOE_R,
                                           Color(0.75f, 0.35f, 0.3f));
            }
            const Vector2 from = origin + Vector2(12, CELL_H / 2.0f);
            const bool tree = row == 1;
            const PackedInt32Array pairs =
                kit::call(sim, "vein", field, Variant(), from, 70.0, 60.0, tree ? 0 : 6, tree ? 2 : 1,
                          tree ? 7 : 0, Array(), Rect2(0, 0, 0, 0));
            Array chain;
            PackedInt32Array par;
            for (int64_t k = 0; k + 1 < pairs.size(); k += 2) {
                chain.push_back(field[pairs[k]]);
                par.push_back(pairs[k + 1]);
            }
            if (row == 2) kit::call(fx, "set_clock", clocks[col]);
            kit::call(sim, "vein_draw", ctx.canvas, fx, from, chain, par, seeds[row][col], beam, 2.0);
        }
    }

    ctx.captions.title = "vein: a chain and a tree through one field of 24 enemies, drawn by vein_draw";
    ctx.captions.columns = {{"seed 1 | clock 0", 0, CELL_W},
                            {"seed 2 | clock 0.4", CELL_W, 2 * CELL_W},
                            {"seed 3 | clock 0.8", 2 * CELL_W, 3 * CELL_W}};
    ctx.captions.rows = {{"chain\nfork 1\nlinks 6", 0, CELL_H},
                         {"tree\nfork 2\ncap 7", CELL_H, 2 * CELL_H},
                         {"chain\nseed -120\nby clock", 2 * CELL_H, 3 * CELL_H}};
    ctx.save();
}
