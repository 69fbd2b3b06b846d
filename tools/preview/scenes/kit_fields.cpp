// KitDraw's art-sheet objects and after-images from the synthetic art pages (art_pages.hpp), over five
// moments: an object rising out of the ground (t 0.05 .. 0.5 of a 0.5 s rise), one sinking back at the end
// of its life, a ghost (body and glow pass), one turned by 0.4 and flipped, and after-images plain and
// flipped; then the field effects: a fire patch, a fire line, miasma ground with its cloud and a stain
// (mid-life), bolts of each head kind (the first one charging), five of the sigil kinds, and warp quads
// over their life drawn with a visible soft texture, so that the modulate channels show as colour.

#include "art_pages.hpp"
#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

// The tables of field, bolt and sigil kinds have this length, one kind per column.
constexpr int COLUMNS = 5;
constexpr int CELL_W = 100;
constexpr int ROW_H = 70;

} // namespace

// The first column loop draws rows 0 to 4 from the art sheet, the second draws the field effects
// in rows 5 to 8. Both use the same KitDraw, which gets its atlas and art source before either
// starts.
OSKEL_PREVIEW_SCENE(kit_fields) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> atlas_tex = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, atlas_tex);
    kit::ArtSource layout;
    // The layout is filled in first because both art pages are generated from it.
    layout.sheets["totem"] = {3, 6, 8, 10};
    kit::ArtSource art(preview::art_page(layout, false), preview::art_page(layout, true));
    // The art source needs the same sheet table as the pages were built from, or lookups would not
    // match what is painted on them.
    art.sheets = layout.sheets;
    const Variant kd = kit::make("KitDraw");
    kit::call(kd, "setup", fx, Variant(art.art));
    const Variant ci = ctx.canvas;

    const std::vector<std::string> rows = {"rising\nt 0.05 .. 0.5",
                                           "sinking\nlast 0.5 s",
                                           "ghost\nbody + glow",
                                           "turned 0.4\nflipped",
                                           "after-images\nplain / flipped",
                                           "fields: patch line\nmiasma+cloud stain",
                                           "bolts: charging\narrow fire wisp orb",
                                           "sigils: halo hunt\nrose wheel cylinder",
                                           "warp over p\n0 .. 1"};
    ctx.width = CELL_W * COLUMNS;
    ctx.height = ROW_H * int(rows.size());
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.1f, 0.1f, 0.14f));
    // Gives a ground point, centred in the column and 12 px above the row's bottom edge: foot(1,
    // 2) is (250, 128). Figures that float subtract from its y.
    const auto foot = [](int p_row, int p_col) {
        return Vector2(float(p_col * CELL_W) + CELL_W / 2.0f, float(p_row * ROW_H) + ROW_H - 12.0f);
    };
    for (int c = 0; c < COLUMNS; c++) {
        // Draws one object at the current column. The rows differ only in the arguments;
        // everything else is fixed here, so a change to the dictionary affects rows 0 to 3 alike.
        const auto object = [&](double p_t, double p_rise, bool p_ghost, double p_rot, bool p_flip,
                                int p_row) {
            Dictionary d;
            d["name"] = "totem";
            d["t"] = p_t;
            d["alpha"] = 1.0;
            d["life"] = 2.0;
            // With a life of 2, a sink of 0.5 begins at t = 1.5, which is where row 1 starts
            // sampling.
            d["sink"] = 0.5;
            d["rise"] = p_rise;
            d["sc"] = 4.0;
            // Cycles through frames 0, 1, 2, 0, 1 over the five columns.
            d["frame"] = c % 3;
            d["z"] = 0.0;
            d["c"] = foot(p_row, c);
            d["tint"] = Color(1, 1, 1);
            d["ghost"] = p_ghost;
            d["glow"] = true;
            d["rot"] = p_rot;
            d["flip"] = p_flip;
            // Both passes get the same dictionary, and pass 1 goes over pass 0.
            for (int pass = 0; pass < 2; pass++) kit::call(kd, "cfx_obj", ci, d, pass);
        };
        object(0.05 + 0.1125 * c, 0.5, false, 0.0, false, 0);
        // Runs from 1.5 to 1.95, so the last sample stops just short of the end of life at 2.
        object(1.5 + 0.1125 * c, 0.0, false, 0.0, false, 1);
        // At t = 1 the object is past any rise and not yet sinking, which leaves the ghost look as
        // the only effect in this row.
        object(1.0, 0.0, true, 0.0, false, 2);
        object(1.0, 0.0, false, 0.4, c % 2 == 1, 3);
        // Odd columns are flipped, and the alpha falls from 1 to 0.4 in steps of 0.15.
        kit::call(kd, "cfx_after", ci, String("totem"), foot(4, c), c % 2 == 1,
                  Color(1, 1, 1, 1.0f - 0.15f * c));
    }
    // Miasma stands twice so that the ground can be seen alone in the third column and under its
    // cloud in the fourth.
    const char *fields[COLUMNS] = {"fire", "fireline", "miasma", "miasma", "ooze"};
    // The arrow stands twice: the first has a delay of 0.4 and is still charging, the second is in
    // flight.
    const char *bolts[COLUMNS] = {"arrow", "arrow", "fire", "wisp", "orb"};
    const char *sigils[COLUMNS] = {"halo", "hunt", "rose", "wheel", "cylinder"};
    const Ref<Texture2D> soft = standin::make_texture(32, 32, [] {
        std::vector<uint8_t> rgba(32 * 32 * 4);
        for (int y = 0; y < 32; y++) {
            for (int x = 0; x < 32; x++) {
                const float r = std::sqrt(float((x - 16) * (x - 16) + (y - 16) * (y - 16))) / 16;
                // The clamp matters in the corners: at (0, 0) the distance is 22.6, r is 1.41 and
                // 1 - r is negative, which must not be converted to an unsigned byte. Half-way
                // out, r = 0.5 gives 127.
                const uint8_t a = uint8_t(std::max(0.0f, 1 - r) * 255);
                uint8_t *px = &rgba[size_t(y * 32 + x) * 4];
                // White in every texel, so whatever colour shows up comes from the modulate and
                // only the alpha shapes the spot.
                px[0] = px[1] = px[2] = 255;
                px[3] = a;
            }
        }
        return rgba;
    }());
    for (int c = 0; c < COLUMNS; c++) {
        Dictionary f;
        f["max"] = 4.0;
        // Half of the maximum of 4, so every field is shown in mid-life.
        f["life"] = 2.0;
        f["col"] = Color(0.55f, 0.9f, 0.35f);
        f["seed"] = 1.0 + c;
        f["kind"] = fields[c];
        // Only the fire line is shifted: it starts 30 px left of the cell's middle and its "b"
        // lies 30 px right, a 60 px line. The other kinds sit in the middle.
        f["pos"] = foot(5, c) - Vector2(c == 1 ? 30.0f : 0.0f, 14);
        f["r"] = 26.0;
        // Just the fire patch carries an infinite end point; every later column has a finite one,
        // though only the line's start is moved to match it.
        f["b"] = c == 0 ? Vector2(INFINITY, INFINITY) : foot(5, c) + Vector2(30, -14);
        f["width"] = 3.0;
        kit::call(kd, "cfx_field", ci, f, 0.0);
        if (c == 3) kit::call(kd, "cfx_miasma", ci, f, 0.0);

        Dictionary b;
        PackedVector2Array trail;
        // Newest point first, unlike the orbit trails in kit_cards. Point 0 equals the bolt's
        // "pos", and each step goes 7 px left and drops along a parabola: k = 2 lies at (-14, -14)
        // from the foot.
        for (int k = 0; k < 6; k++) trail.push_back(foot(6, c) + Vector2(-7.0f * k, -20.0f + 1.5f * k * k));
        b["trail"] = trail;
        b["col"] = Color(1, 0.55f, 0.2f);
        b["core"] = Color(1, 1, 0.85f);
        b["width"] = 3.0;
        b["pos"] = foot(6, c) + Vector2(0, -20);
        b["delay"] = c == 0 ? 0.4 : 0.0;
        b["kind"] = bolts[c];
        b["vel"] = Vector2(3, -1);
        Array list;
        list.push_back(b);
        kit::call(kd, "cfx_bolts", ci, list, 0.0);

        Dictionary g;
        // Past the 0.2 s of "in" and far from the end at 4, so the sigils are compared in their
        // steady state.
        g["t"] = 1.0;
        g["in"] = 0.2;
        g["life"] = 4.0;
        g["r"] = 26.0;
        g["col"] = Color(0.6f, 0.8f, 1.0f);
        g["c"] = foot(7, c) - Vector2(0, 24);
        g["sq"] = 0.6;
        // The turn grows by 0.3 rad per column, on top of the change of kind.
        g["rot"] = 0.3 * c;
        g["spin"] = 0.5;
        g["kind"] = sigils[c];
        g["lit"] = 2;
        g["hot"] = Color(1, 0.6f, 0.2f);
        kit::call(kd, "cfx_sigil", ci, g, 0.0);

        Dictionary w;
        w["k"] = "warp";
        // Runs from 0 to 1 with life 1, so both the first and the last instant of the warp are
        // sampled.
        w["t"] = 0.25 * c;
        w["life"] = 1.0;
        w["r0"] = 4.0;
        w["r1"] = 18.0;
        w["s"] = 0.9;
        w["c"] = foot(8, c) - Vector2(0, 24);
        w["sq"] = 0.6;
        Array warps;
        warps.push_back(w);
        // The soft spot made above is handed over as the texture of the warp quads.
        kit::call(kd, "cfx_warp", ci, warps, Variant(soft.ptr()), false);
    }
    for (int c = 0; c < COLUMNS; c++)
        ctx.captions.columns.push_back({"moment " + std::to_string(c + 1), c * CELL_W, (c + 1) * CELL_W});
    for (size_t r = 0; r < rows.size(); r++)
        ctx.captions.rows.push_back({rows[r], int(r) * ROW_H, int(r + 1) * ROW_H});
    ctx.captions.title = "kit_fields: KitDraw art-sheet objects, after-images and card field effects";
    ctx.save();
}
