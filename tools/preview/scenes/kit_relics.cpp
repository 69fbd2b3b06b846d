// KitDraw's relic painters, on a dark ground.
//
// Left block, relic_items: the eleven ground-item kinds in rows, each at progress p = 0.05, 0.3, 0.6, 0.8
// and 0.95 (columns), the ground pass and then the top pass composited. Rows alternate between two palettes
// (moss and ember, each with its own glyph); the glyph kinds use the preview `baked` callable, so their
// full-coverage frames show too. The items are script-like objects read by property, as the scripts hand
// them over.
//
// Right block, relic_signs: all 25 relics, five per hero point (the grey dot; labelled in each row), at
// clk = 0, 0.1, 0.25, 0.5 and 1 (columns), with states that show them: counts of 3, a half vial, die faces
// 1 to 5 by column, the rosary lit and running, the lens at 0.3 (and 1 in the last column), a map target
// 120 px away.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"
#include "kit/fake.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace godot;

namespace {

constexpr int CELL_W = 84;
constexpr int CELL_H = 44;
constexpr int COLUMNS = 5;
constexpr int ROWS = 11;
constexpr int SIGN_W = 170;
constexpr int SIGN_H = 110;
constexpr int SIGN_ROWS = 5;
const double SIGN_CLOCKS[COLUMNS] = {0, 0.1, 0.25, 0.5, 1};
const char *const SIGN_GROUPS[SIGN_ROWS] = {"phoenix bellows leech die belt", "hourglass rod fang mail pact",
                                            "feather glass vow rope candle4",
                                            "eye prism merchant tome shield", "rosary lens quiver map rod_d"};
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

// The sign states of a column: counts of 3, a half vial, the column's die face, the rosary with 2 of 5 lit,
// the lens at 0.3 (1 in the last column), a map target 120 px away, a dowsing signal.
Dictionary dict_of_signs(int p_col, const Vector2 &p_hero) {
    Dictionary st;
    for (const char *flag : {"phoenix", "feather", "glass", "pact", "tome", "shield", "candle4"})
        st[flag] = true;
    for (const char *n : {"bellows", "rod", "fang", "mail", "quiver", "belt"}) st[n] = 3;
    st["hourglass"] = 0.5;
    st["leech"] = 0.5;
    st["die"] = p_col + 1;
    for (const char *pips : {"vow", "rope", "eye", "prism", "merchant"}) st[pips] = Vector2(2, 3);
    st["rosary"] = Vector2(2, 5);
    st["lens"] = p_col == COLUMNS - 1 ? 1.0 : 0.3;
    st["map"] = p_hero + Vector2(84, -86);
    st["rod_d"] = Vector2(0.8f, 0.3f);
    return st;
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
    // The signs' glyphs.
    glyphs["ember"] = rows({"..1..", ".121.", "12321", ".121."});
    glyphs["hourglass"] = rows({"3333", ".12.", "..1.", ".21.", "3333"});
    glyphs["bolt"] = rows({"..2", ".2.", "222", ".2.", "2.."});
    glyphs["feather"] = rows({"...3", "..32", ".32.", "32..", "1..."});
    glyphs["tooth"] = rows({"33", "33", "3."});
    glyphs["skull"] = rows({".222.", "20302", "22222", ".2.2."});
    glyphs["page"] = rows({"333", "313", "333"});
    glyphs["shield"] = rows({"2222", "2332", "2332", ".22."});
    pals["iron"] = colours({Color(0.12f, 0.12f, 0.16f), Color(0.45f, 0.47f, 0.55f),
                            Color(0.75f, 0.78f, 0.85f), Color(1.0f, 1.0f, 1.0f)});
    pals["fire"] = pals["ember"];
    pals["blood"] = colours({Color(0.2f, 0.02f, 0.04f), Color(0.6f, 0.05f, 0.1f), Color(0.9f, 0.2f, 0.25f),
                             Color(1.0f, 0.7f, 0.7f)});
    pals["bell"] = colours({Color(0.25f, 0.18f, 0.05f), Color(0.7f, 0.55f, 0.2f), Color(0.95f, 0.8f, 0.35f),
                            Color(1.0f, 0.95f, 0.7f)});
    pals["storm"] = colours({Color(0.1f, 0.1f, 0.3f), Color(0.3f, 0.4f, 0.9f), Color(0.6f, 0.75f, 1.0f),
                             Color(0.9f, 0.95f, 1.0f)});
    kit::call(kd, "set_relic", glyphs, pals, kit::glyph_baker());

    const int items_w = CELL_W * COLUMNS;
    ctx.width = items_w + SIGN_W * COLUMNS;
    ctx.height = std::max(CELL_H * ROWS, SIGN_H * SIGN_ROWS);
    const Color ground(0.07f, 0.08f, 0.11f), lines(0.2f, 0.22f, 0.3f);
    preview::cell_block(ctx, 0, 0, 1, 1, ctx.width, ctx.height, ground,
                        lines); // the ground under both blocks
    preview::cell_block(ctx, 0, 0, COLUMNS, ROWS, CELL_W, CELL_H, ground, lines);
    preview::cell_block(ctx, items_w, 0, COLUMNS, SIGN_ROWS, SIGN_W, SIGN_H, ground, lines);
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

    // The signs: five relics per hero point, one hero per cell.
    RenderingServer *rs = RenderingServer::get_singleton();
    for (int row = 0; row < SIGN_ROWS; row++) {
        for (int col = 0; col < COLUMNS; col++) {
            const Vector2 hero(float(items_w + col * SIGN_W + SIGN_W / 2), float(row * SIGN_H + 80));
            rs->canvas_item_add_rect(ctx.ci, Rect2(hero - Vector2(1, 1), Vector2(3, 3)),
                                     Color(0.6f, 0.6f, 0.65f));
            const Dictionary all = dict_of_signs(col, hero);
            Dictionary st;
            for (const String &name : String(SIGN_GROUPS[row]).split(" ")) {
                st[name] = all[name];
                if (name == "rosary") st["rosary_on"] = col % 2 == 1;
                if (name == "die") st["die_k"] = 1.0;
            }
            kit::call(kd, "relic_signs", ctx.canvas, st, hero, SIGN_CLOCKS[col], col % 2 == 0 ? 1.0 : -1.0);
        }
    }

    ctx.captions.title = "kit_relics: relic_items by kind and progress (left); relic_signs, five relics per "
                         "hero, by clk (right)";
    for (int col = 0; col < COLUMNS; col++) {
        char caption[16];
        std::snprintf(caption, sizeof(caption), "p %.2f", PROGRESS[col]);
        ctx.captions.columns.push_back({caption, col * CELL_W, (col + 1) * CELL_W});
    }
    for (int col = 0; col < COLUMNS; col++) {
        char caption[16];
        std::snprintf(caption, sizeof(caption), "clk %.2f", SIGN_CLOCKS[col]);
        ctx.captions.columns.push_back({caption, items_w + col * SIGN_W, items_w + (col + 1) * SIGN_W});
    }
    for (int row = 0; row < ROWS; row++) {
        ctx.captions.rows.push_back({std::string(KINDS[row]) + (row % 2 == 0 ? "\nmoss" : "\nember"),
                                     row * CELL_H, (row + 1) * CELL_H});
    }
    kit::Image picture = kit::rasterize(ctx.ci, ctx.width, ctx.height);
    for (int row = 0; row < SIGN_ROWS; row++)
        preview::draw_text(picture, items_w + 4, row * SIGN_H + 4, SIGN_GROUPS[row], 0xB0B8C8FF);
    ctx.save(picture);
}
