// ArsenalDraw's weapons and auras from the shared synthetic atlas (preview_atlas.hpp) and a small sword
// texture. Each row is one look or method; the columns step the angle by 0.6 and the time by 0.15.
//
// Rows, top to bottom: orbit_look kinds 0-5 at level 1, then at level 6, each drawn as the back half, a
// hero marker and the front half, the first weapon flashing; thrown blades plain, skull and burning with
// their trails; flails and mirror shards in both passes, evolved or not; the standing and the ground aura
// with and without crown; glacier and shard cones at k 0.1, 0.4 and 0.8; eruptions at k 0.2, 0.5 and 0.9.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int COLUMNS = 5;
constexpr int CELL_W = 130;
constexpr int CELL_H = 72;
constexpr float TAU_F = 6.2831853f;

// A 12 x 8 sword pointing right: grey blade with a light edge, gold guard, brown grip.
Ref<Texture2D> sword_texture() {
    // All bytes start at zero, so pixels that put never touches stay fully transparent.
    std::vector<uint8_t> rgba(12 * 8 * 4, 0);
    // Writes one opaque pixel without a bounds check, so x must stay in 0-11 and y in 0-7.
    // Channels are truncated, not rounded: 0.45 * 255 = 114.75 is stored as 114.
    const auto put = [&](int p_x, int p_y, Color p_c) {
        uint8_t *px = &rgba[size_t(p_y * 12 + p_x) * 4];
        px[0] = uint8_t(p_c.r * 255);
        px[1] = uint8_t(p_c.g * 255);
        px[2] = uint8_t(p_c.b * 255);
        px[3] = 255;
    };
    for (int x = 0; x < 3; x++) put(x, 4, Color(0.45f, 0.3f, 0.15f));
    for (int y = 1; y < 7; y++) put(3, y, Color(0.95f, 0.75f, 0.2f));
    for (int x = 4; x < 12; x++) {
        put(x, 3, Color(0.95f, 0.97f, 1.0f));
        // The lower blade row stops one pixel short, at x 10, which leaves the light edge alone at
        // x 11 as the tip.
        if (x < 11) put(x, 4, Color(0.6f, 0.65f, 0.75f));
    }
    return standin::make_texture(12, 8, rgba);
}

} // namespace

// Lists the row labels first, because their count sets the picture height, then records the sheet
// column by column and saves it. Each column walks down the rows with a running index, so the
// blocks of drawing calls must keep the same order and number as the labels.
OSKEL_PREVIEW_SCENE(arsenal) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    // The atlas and its texture are held in locals until the scene ends, because the recorded
    // commands that use them are rasterised only in the save at the bottom.
    const Ref<Texture2D> atlas_tex = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, atlas_tex);
    const Variant ad = kit::make("ArsenalDraw");
    kit::call(ad, "setup", fx);
    const Ref<Texture2D> sword = sword_texture();
    // A RID does not hold a reference to its texture, so the sword Ref has to stay alive until the
    // save.
    const RID tex = sword->get_rid();
    const Rect2 src(0, 0, 12, 8);
    const Variant ci = ctx.canvas;

    // There are 12 orbit_look rows, 11 rows of other weapons and auras, 6 cones and 3 eruptions.
    // These 32 rows of 72 pixels make a picture 2304 pixels high. A new row needs both a label
    // here and a drawing step at the same position in the column loop.
    std::vector<std::string> rows;
    for (int lvl : {1, 6}) {
        for (int kind = 0; kind < 6; kind++)
            rows.push_back("orbit_look " + std::to_string(kind) + " lvl " + std::to_string(lvl));
    }
    for (const char *r : {"orbit plain", "orbit skull", "orbit burn", "flail", "flail evo", "mirror",
                          "mirror evo", "aura", "aura crown", "aura_ground", "ground crown"})
        rows.push_back(r);
    for (const char *r : {"glacier", "shard"}) {
        for (const char *k : {" k 0.1", " k 0.4", " k 0.8"}) rows.push_back(std::string(r) + k);
    }
    for (const char *r : {"erupt k 0.2", "erupt k 0.5", "erupt k 0.9"}) rows.push_back(r);

    ctx.width = CELL_W * COLUMNS;
    ctx.height = CELL_H * int(rows.size());
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.1f, 0.1f, 0.13f));
    for (size_t r = 1; r < rows.size(); r++) {
        rs->canvas_item_add_rect(ctx.ci, Rect2(0, float(r * CELL_H), float(ctx.width), 1),
                                 Color(0.2f, 0.2f, 0.26f));
    }
    // A 5 x 10 body with a 3 x 3 head on top, reaching from 11 pixels above the given point to 2
    // below it. Where it is recorded among the passes decides what it hides and what covers it.
    const auto hero_marker = [&](Vector2 p_c) {
        rs->canvas_item_add_rect(ctx.ci, Rect2(p_c.x - 2, p_c.y - 8, 5, 10), Color(0.55f, 0.4f, 0.3f));
        rs->canvas_item_add_rect(ctx.ci, Rect2(p_c.x - 1, p_c.y - 11, 3, 3), Color(0.9f, 0.75f, 0.6f));
    };

    const PackedFloat32Array flash({0.6f, 0.0f, 0.0f});
    const Color auto_hot(-1, 0, 0, 1);
    for (int col = 0; col < COLUMNS; col++) {
        const double angle = 0.6 * col, time = 0.15 * col;
        const float x = float(col * CELL_W) + CELL_W / 2.0f;
        int row = 0;
        // The middle of a row's cell in this column, 4 pixels lower to leave more room above.
        // Column 1, row 2 gives x = 130 + 65 = 195 and y = 144 + 36 + 4 = 184.
        const auto centre = [&](int p_row) { return Vector2(x, float(p_row * CELL_H) + CELL_H / 2.0f + 4); };

        for (int lvl : {1, 6}) {
            // The row index advances in the inner loop and is not reset between levels, so level 1
            // fills rows 0-5 and level 6 rows 6-11.
            for (int kind = 0; kind < 6; kind++, row++) {
                const Vector2 hc = centre(row);
                kit::call(ad, "orbit_look", ci, hc, 32.0, angle, 3, 1.0, kind, lvl, 0, flash, tex, src);
                hero_marker(hc);
                kit::call(ad, "orbit_look", ci, hc, 32.0, angle, 3, 1.0, kind, lvl, 1, flash, tex, src);
            }
        }
        for (int style = 0; style < 3; style++, row++) {
            const Vector2 hc = centre(row);
            // Four points a quarter turn apart on an ellipse with radii 40 and 28. At angle 0 they
            // lie at (40, 0), (0, 28), (-40, 0) and (0, -28) from the centre.
            const auto ring = [&](double p_a) {
                Array pts;
                for (int i = 0; i < 4; i++) {
                    const double a = p_a + TAU_F * i / 4;
                    pts.push_back(hc + Vector2(float(std::cos(a)), float(0.7 * std::sin(a))) * 40.0f);
                }
                return pts;
            };
            // Entry 0 holds the current positions and each further entry lies 0.22 rad behind, so
            // the oldest trails by 0.66 rad. Every entry has its points in the same order as the
            // ring, which keeps index i on the same blade throughout.
            Array trail;
            for (int l = 0; l < 4; l++) {
                const Array at = ring(angle - 0.22 * l);
                PackedVector2Array list;
                for (int i = 0; i < at.size(); i++) list.push_back(at[i]);
                trail.push_back(list);
            }
            hero_marker(hc);
            // Both passes come after the marker here, so the blades and trails cover it wherever
            // they overlap. Style 0 leaves both flags off, 1 sets the first and 2 the second,
            // matching the plain, skull and burn labels.
            for (int pass : {1, 0}) {
                kit::call(ad, "orbit", ci, pass, ring(angle), angle * 2, 1.0, style == 1, style == 2, false,
                          trail, tex, src);
            }
        }
        for (bool evo : {false, true}) {
            const Vector2 hc = centre(row++);
            Array heads;
            // The two heads sit on opposite sides of the hero at different distances. At angle 0
            // they are 40 pixels to the right and 30 to the left; the 0.8 flattens their paths
            // vertically.
            heads.push_back(hc + Vector2(float(std::cos(angle)), float(0.8 * std::sin(angle))) * 40.0f);
            heads.push_back(hc - Vector2(float(std::cos(angle)), float(0.8 * std::sin(angle))) * 30.0f);
            // Pass 1 goes behind the marker and pass 0 in front of it, the reverse of the numbers
            // orbit_look is given above. Swapping them would put the wrong half over the hero.
            kit::call(ad, "flail", ci, 1, heads, hc, angle, evo, tex, src, time);
            hero_marker(hc);
            kit::call(ad, "flail", ci, 0, heads, hc, angle, evo, tex, src, time);
        }
        for (bool evo : {false, true}) {
            const Vector2 hc = centre(row++);
            hero_marker(hc);
            // time * 4 steps by 0.6 per column, the same values as angle.
            kit::call(ad, "mirror", ci, 0, hc, 34.0, time * 4, evo, tex, src);
            kit::call(ad, "mirror", ci, 1, hc, 34.0, time * 4, evo, tex, src);
        }
        for (bool crown : {false, true}) {
            const Vector2 hc = centre(row++) + Vector2(0, 8);
            kit::call(ad, "aura", ci, 1, hc, 34.0, angle, crown, time);
            hero_marker(hc);
            kit::call(ad, "aura", ci, 0, hc, 34.0, angle, crown, time);
        }
        // aura_ground is one call without a pass number, so the marker simply goes on top of it.
        for (bool crown : {false, true}) {
            const Vector2 hc = centre(row++);
            kit::call(ad, "aura_ground", ci, hc, 44.0, angle, crown, time);
            hero_marker(hc);
        }
        // Starts with true because the glacier labels come before the shard ones.
        for (bool glacier : {true, false}) {
            for (double k : {0.1, 0.4, 0.8}) {
                // Moved 30 pixels left of the middle, to 35 pixels from the cell's left edge, so a
                // reach of 56 to the right ends at 91 of the 130 pixels.
                const Vector2 at = centre(row++) - Vector2(30, 0);
                // The direction turns by half the column's angle, from straight right in column 0
                // to 1.2 rad in column 4, which is downwards because y grows down.
                const Vector2 dir(float(std::cos(angle * 0.5)), float(std::sin(angle * 0.5)));
                kit::call(ad, "cone", ci, at, 56.0, k, dir, 0.5, 3.0 + col, glacier,
                          Color(0.55f, 0.85f, 1.0f), Color(0.9f, 1.0f, 1.0f),
                          Color(0.75f, 0.85f, 0.95f, 0.7f));
            }
        }
        for (double k : {0.2, 0.5, 0.9}) {
            const Vector2 at = centre(row++) + Vector2(0, 14);
            // Neither angle nor time is passed here; only the column number varies along the row,
            // while k is fixed by the row.
            kit::call(ad, "erupt", ci, at, 40.0, k, col, Color(0.5f, 0.8f, 0.3f), auto_hot);
        }
        char label[40];
        std::snprintf(label, sizeof(label), "angle %.1f t %.2f", angle, time);
        // Spans are in picture pixels and each one starts where the last ended: column 2 covers
        // 260 to 390 and reads "angle 1.2 t 0.30".
        ctx.captions.columns.push_back({label, col * CELL_W, (col + 1) * CELL_W});
    }
    for (size_t r = 0; r < rows.size(); r++)
        ctx.captions.rows.push_back({rows[r], int(r) * CELL_H, int(r + 1) * CELL_H});
    ctx.captions.title = "arsenal: ArsenalDraw weapons, auras, cones and eruptions";
    ctx.save();
}
