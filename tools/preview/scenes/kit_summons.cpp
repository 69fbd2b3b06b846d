// KitDraw's summons, a contact sheet: twisters of three types (skirt and both passes composited) over their
// life; the five arsenal zone kinds over their progress; familiar bombs at three heights in both passes; the
// familiar kinds (body in pass 0, glow page and lights in pass 1) at five animation times, the wisp
// recharging; and one evolution flight with its trail glows. The art pages are striped blocks, one hue per
// sheet, so each familiar's frames show where they are drawn.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace godot;

namespace {

constexpr int COLUMNS = 6;
constexpr int CELL_W = 110;
constexpr int ROW_H = 80;

// Sheet pages: every 10-px frame column a block whose hue follows the sheet (100 px per sheet) and whose
// brightness steps with the frame; the glow page a soft warm wash.
std::vector<uint8_t> page(bool p_glow) {
    const int w = kit::ArtSource::PAGE_W, h = kit::ArtSource::PAGE_H;
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const int frame = (x % 100) / 10;
            const Color c =
                p_glow ? Color(1, 0.8f, 0.4f, 0.45f)
                       : Color::from_hsv(float(x / 100) * 0.2f, 0.6f, 0.6f + 0.1f * float(frame % 4));
            const bool edge = !p_glow && (x % 10 == 0 || y == 0);
            uint8_t *px = &rgba[(size_t(y) * w + x) * 4];
            px[0] = uint8_t((edge ? 0.1f : c.r) * 255);
            px[1] = uint8_t((edge ? 0.1f : c.g) * 255);
            px[2] = uint8_t((edge ? 0.15f : c.b) * 255);
            px[3] = uint8_t(c.a * 255);
        }
    }
    return rgba;
}

} // namespace

OSKEL_PREVIEW_SCENE(kit_summons) {
    std::vector<std::string> rows;
    const int row_count = 3 + 5 + 1 + 5 + 1;
    preview::draw_sheet(ctx, CELL_W, COLUMNS, std::vector<int>(size_t(row_count), ROW_H));
    kit::ArtSource art(page(false), page(true));
    art.sheets["f_bat"] = {4, 8, 9, 8};
    art.sheets["f_hound"] = {4, 10, 10, 8};
    art.sheets["f_imp"] = {2, 4, 7, 9};
    art.sheets["f_shade"] = {3, 6, 8, 12};
    art.sheets["f_wisp"] = {3, 6, 7, 7};
    art.sheets["icon"] = {1, 0, 9, 9};
    const preview::KitPainter painter = preview::kit_painter(Variant(art.art));
    const Variant &kd = painter.kd;
    const Variant &ci = ctx.canvas;
    const auto cell = [](int p_row, int p_col, float p_dx, float p_dy) {
        return Vector2(float(p_col * CELL_W) + p_dx, float(p_row * ROW_H) + p_dy);
    };
    int row = 0;

    // Twisters: warn 0.5, max_life 3; t and life per column.
    const double twister_t[5] = {0.4, 0.65, 1.5, 2.7, 2.9};
    for (const char *type : {"fire", "spore", "ice"}) {
        const Color rim = std::string(type) == "fire"    ? Color(1, 0.5f, 0.2f)
                          : std::string(type) == "spore" ? Color(0.5f, 0.9f, 0.4f)
                                                         : Color(0.6f, 0.85f, 1);
        for (int c = 0; c < 5; c++) {
            const Vector2 foot = cell(row, c, CELL_W / 2.0f, ROW_H - 10);
            const double life = 3.0 - twister_t[c];
            kit::call(kd, "twister_skirt", ci, foot, 16.0, rim, life, 3.0, 0.5 * c);
            for (int pass = 0; pass < 2; pass++) {
                kit::call(kd, "twister_draw", ci, pass, foot, 16.0, rim, String(type), twister_t[c], 0.5,
                          life, 3.0, 0.5 * c);
            }
        }
        rows.push_back(std::string("twister ") + type + "\nt .4 .65 1.5 2.7 2.9");
        row++;
    }
    // Zones at k 0.1 .. 0.9 (max_life 4).
    for (const char *kind : {"erupt", "spore", "whirl", "eclipse", "void"}) {
        for (int c = 0; c < 5; c++) {
            const double k = 0.1 + 0.2 * c;
            kit::call(kd, "ars_zone", ci, String(kind), cell(row, c, CELL_W / 2.0f, ROW_H / 2.0f + 6), 34.0,
                      4 * (1 - k), 4.0, 1.0, 0.4 * c, Color(0.9f, 0.35f, 0.15f), Color(1, 0.75f, 0.3f));
        }
        rows.push_back(std::string("ars_zone ") + kind + "\nk .1 .3 .5 .7 .9");
        row++;
    }
    // Bombs at z 0, 3, 6, 9, 12, both passes.
    for (int c = 0; c < 5; c++) {
        Array bombs;
        bombs.push_back(
            kit::dict({{"t", 0.2}, {"pos", cell(row, c, CELL_W / 2.0f, ROW_H - 20)}, {"z", 3.0 * c}}));
        for (int pass = 0; pass < 2; pass++) kit::call(kd, "fam_bombs", ci, pass, bombs);
    }
    rows.push_back("fam_bombs\nz 0 3 6 9 12");
    row++;
    // Familiars at five times; the wisp recharging (charge 0 .. 1), the bat lighting its fuse.
    const char *const kinds[5][2] = {{"hound", "f_hound"},
                                     {"bomb_bat", "f_bat"},
                                     {"wisp", "f_wisp"},
                                     {"shade", "f_shade"},
                                     {"imp", "f_imp"}};
    for (const auto &kind : kinds) {
        for (int c = 0; c < 5; c++) {
            const Ref<kit::Fake> al =
                kit::fake(kit::dict({{"src", String(kind[0])},
                                     {"pos", cell(row, c, CELL_W / 2.0f, ROW_H / 2.0f + 8)},
                                     {"vel", Vector2(20, 0)},
                                     {"t", 0.11 * c},
                                     {"face", c % 2 ? -1.0 : 1.0},
                                     {"state", String(c >= 3 ? "go" : "wait")}}));
            for (int pass = 0; pass < 2; pass++) {
                kit::call(kd, "fam_ally", ci, pass, Variant(al), String(kind[1]), Color(1, 1, 1), 3.0, c == 4,
                          Color(1, 0.4f, 0.5f), 0.25 * c, 0.3 * c);
            }
        }
        rows.push_back(std::string("fam_ally ") + kind[0] + "\nt 0 .. .44" +
                       (std::string(kind[0]) == "wisp" ? "\ncharge 0..1" : ""));
        row++;
    }
    // One evolution flight at t 0 .. 0.42, its trail glows over it.
    const double fly_t[COLUMNS] = {0, 0.1, 0.2, 0.3, 0.38, 0.42};
    for (int c = 0; c < COLUMNS; c++) {
        Dictionary fly = kit::dict({{"a", cell(row, c, 16, ROW_H - 12)},
                                    {"icon", String("icon")},
                                    {"col", Color(1, 0.75f, 0.3f)},
                                    {"hot", Color(1, 1, 0.85f)}});
        const Dictionary dd = kit::dict({{"t", fly_t[c]}, {"fly", fly}});
        kit::call(kd, "evo_trail", ci, dd, 0.2 * c);
        kit::call(kd, "evo_fly", ci, dd, cell(row, c, CELL_W - 20, 30));
        kit::call(kd, "evo_trail", ci, dd, 0.2 * c);
    }
    rows.push_back("evo_fly + trail\nt 0 .1 .2 .3 .38 .42");
    row++;

    ctx.captions.title = "kit_summons: twisters, arsenal zones, bombs, familiars and an evolution flight";
    for (int r = 0; r < row_count; r++)
        ctx.captions.rows.push_back({rows[size_t(r)], r * ROW_H, (r + 1) * ROW_H});
    for (int c = 0; c < COLUMNS; c++) {
        ctx.captions.columns.push_back(
            {c < 5 ? "step " + std::to_string(c + 1) : "flight 6", c * CELL_W, (c + 1) * CELL_W});
    }
    ctx.save();
}
