// KitDraw.relic_items: the eleven relic ground-item kinds in rows, each at progress p = 0.05, 0.3, 0.6,
// 0.8 and 0.95 (columns), the ground pass and then the top pass composited, on a dark ground. Rows
// alternate between two palettes (moss and ember, each with its own glyph); the glyph kinds use the preview
// `baked` callable, so their full-coverage frames show too. The items are script-like objects read by
// property, as the game's scripts hand them over.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdio>
#include <string>

using namespace godot;

namespace {

constexpr int CELL_W = 84;
constexpr int CELL_H = 44;
constexpr int COLUMNS = 5;
constexpr int ROWS = 11;
constexpr int ZOOM = 2;
const char *const KINDS[ROWS] = {"ring",   "star",  "zap",    "hop",   "glyph",  "mark",
                                 "puddle", "shard", "column", "slide", "streaks"};
const double PROGRESS[COLUMNS] = {0.05, 0.3, 0.6, 0.8, 0.95};

Array colours(std::initializer_list<Color> p_colours) {
    Array out;
    for (const Color &c : p_colours) out.push_back(c);
    return out;
}

Array rows(std::initializer_list<const char *> p_rows) {
    Array out;
    for (const char *r : p_rows) out.push_back(String(r));
    return out;
}

} // namespace

OSKEL_PREVIEW_SCENE(kit_relics) {
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> texture = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, texture);
    const Variant kd = kit::make("KitDraw");
    kit::call(kd, "setup", fx, Variant());
    Dictionary pals;
    pals["moss"] = colours({Color(0.1f, 0.2f, 0.1f), Color(0.3f, 0.6f, 0.3f), Color(0.5f, 0.9f, 0.45f),
                            Color(0.9f, 1.0f, 0.7f)});
    pals["ember"] = colours({Color(0.25f, 0.08f, 0.05f), Color(0.7f, 0.25f, 0.1f), Color(1.0f, 0.55f, 0.2f),
                             Color(1.0f, 0.9f, 0.6f)});
    Dictionary glyphs;
    glyphs["leaf"] = rows({"..11..", ".1221.", "123321", ".1221.", "..11.."});
    glyphs["leaf2"] = rows({"..22..", ".2332.", "231132", ".2332.", "..22.."});
    glyphs["bud"] = rows({".11.", "1221", "1331", ".11."});
    glyphs["bud2"] = rows({".22.", "2112", "2112", ".22."});
    kit::call(kd, "set_relic", glyphs, pals, kit::glyph_baker());

    preview::cell_grid(ctx, COLUMNS, ROWS, CELL_W, CELL_H, Color(0.07f, 0.08f, 0.11f),
                       Color(0.2f, 0.22f, 0.3f));
    Array items;
    for (int row = 0; row < ROWS; row++) {
        const std::string kind = KINDS[row];
        const bool ground = kind == "puddle" || kind == "mark" || kind == "shard";
        for (int col = 0; col < COLUMNS; col++) {
            const Vector2 pos(float(col * CELL_W + 22), float(row * CELL_H + CELL_H / 2 + 6));
            Dictionary props;
            props["layer"] = ground ? 0 : 1;
            props["t"] = PROGRESS[col];
            props["dur"] = 1.0;
            props["theme"] = row % 2 == 0 ? "moss" : "ember";
            props["k"] = KINDS[row];
            props["pos"] = kind == "column" || kind == "glyph" ? pos + Vector2(18, 10) : pos;
            props["p2"] = pos + Vector2(44, kind == "streaks" ? -6.0f : -8.0f);
            props["f"] = kind == "ring" ? 2.0 : kind == "hop" ? 14.0 : kind == "glyph" ? 10.0 : 3.0;
            const bool glyph_kind = kind == "glyph" || kind == "mark" || kind == "slide";
            props["sz"] = kind == "ring"     ? 14.0
                          : kind == "column" ? 26.0
                          : kind == "puddle" ? 9.0
                          : kind == "slide"  ? 2.0
                          : glyph_kind       ? 1.0
                                             : 8.0;
            props["n"] = kind == "slide" ? 3 : kind == "streaks" ? 4 : kind == "star" ? 5 : 2;
            props["seed"] = 3 + row;
            // One glyph per palette: the preview baker keeps a glyph's first picture.
            props["s"] = row % 2 == 0 ? "leaf" : "bud";
            if (kind == "puddle" || kind == "mark" || kind == "shard") props["pos"] = pos + Vector2(18, 0);
            items.push_back(Variant(kit::fake(props)));
        }
    }
    kit::call(kd, "relic_items", ctx.canvas, items, true, 0.4, false);
    kit::call(kd, "relic_items", ctx.canvas, items, false, 0.4, false);

    ctx.captions.title = "kit_relics: relic_items by kind (rows) and progress (columns), ground + top passes";
    for (int col = 0; col < COLUMNS; col++) {
        char caption[16];
        std::snprintf(caption, sizeof(caption), "p %.2f", PROGRESS[col]);
        ctx.captions.columns.push_back({caption, col * CELL_W * ZOOM, (col + 1) * CELL_W * ZOOM});
    }
    for (int row = 0; row < ROWS; row++) {
        ctx.captions.rows.push_back({std::string(KINDS[row]) + (row % 2 == 0 ? "\nmoss" : "\nember"),
                                     row * CELL_H * ZOOM, (row + 1) * CELL_H * ZOOM});
    }
    ctx.save_zoomed(ZOOM);
}
