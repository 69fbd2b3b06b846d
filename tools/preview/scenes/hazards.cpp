// ZoneDraw's arena hazards from the shared synthetic atlas (preview_atlas.hpp) and a small raid sheet. Each
// row is one hazard; its caption names the moment shown in each numbered column.
//
// Rows, top to bottom: salt circles; bells at level 0 and at level 3 with all three layers; traps; meteors
// with their shadows; kegs; a flask; a raid floor of states 0-4; entrance cracks for four seeds at k 0.4
// and 1.

#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/call.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int COLUMNS = 8;
constexpr int CELL_W = 110;

struct Row {
    std::string caption;
    int height;
};

// A 64 x 16 raid sheet: three stone variants, an edged tile (a lighter slab), then its four edge strips,
// each 8 x 8 (strips 8 x 2 or 2 x 8 at the top left of their cell).
Ref<Texture2D> raid_sheet() {
    std::vector<uint8_t> rgba(64 * 16 * 4, 0);
    const auto fill = [&](int p_x, int p_y, int p_w, int p_h, Color p_c) {
        for (int y = p_y; y < p_y + p_h; y++) {
            for (int x = p_x; x < p_x + p_w; x++) {
                uint8_t *px = &rgba[size_t(y * 64 + x) * 4];
                const float shade = ((x + y) % 3 == 0) ? 0.85f : 1.0f;
                px[0] = uint8_t(p_c.r * shade * 255);
                px[1] = uint8_t(p_c.g * shade * 255);
                px[2] = uint8_t(p_c.b * shade * 255);
                px[3] = 255;
            }
        }
    };
    fill(0, 0, 8, 8, Color(0.45f, 0.42f, 0.4f));
    fill(8, 0, 8, 8, Color(0.5f, 0.45f, 0.38f));
    fill(16, 0, 8, 8, Color(0.4f, 0.4f, 0.45f));
    fill(24, 0, 8, 8, Color(0.75f, 0.7f, 0.55f));
    fill(32, 0, 8, 2, Color(1.0f, 0.9f, 0.5f));
    fill(40, 0, 2, 8, Color(1.0f, 0.9f, 0.5f));
    fill(48, 0, 2, 8, Color(0.35f, 0.25f, 0.1f));
    fill(56, 0, 8, 2, Color(0.35f, 0.25f, 0.1f));
    return standin::make_texture(64, 16, rgba);
}

PackedFloat32Array raid_layout() {
    PackedFloat32Array rg;
    const float rects[8][4] = {{0, 0, 8, 8},  {8, 0, 8, 8},  {16, 0, 8, 8}, {24, 0, 8, 8},
                               {32, 0, 8, 2}, {40, 0, 2, 8}, {48, 0, 2, 8}, {56, 0, 8, 2}};
    for (const auto &r : rects) {
        for (float v : r) rg.push_back(v);
    }
    return rg;
}

} // namespace

OSKEL_PREVIEW_SCENE(hazards) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> atlas_tex = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, atlas_tex);
    const Variant zd = kit::make("ZoneDraw");
    kit::call(zd, "setup", fx);
    const Variant ci = ctx.canvas;
    const Color hc(0.55f, 0.8f, 1.0f, 1.0f);

    const std::vector<Row> rows = {
        {"salt\n1 opening\n2 breathing\n3 fresh pulse\n4 pulse 0.2 s\n5 tether\n6 glow", 100},
        {"bell lvl 0\n1 delay\n2 wind-up\n3 strike+0.03\n4 +0.1\n5 +0.3\n6 +0.6", 150},
        {"bell lvl 3\n(as above)", 170},
        {"trap\n1 idle\n2 snapping\n3 fading\n4 glowing\n5 snap flash", 60},
        {"meteor\n1 q 1\n2 q 0.6\n3 q 0.3\n4 q 0", 200},
        {"keg\n1 before drop\n2 falling\n3 landed", 190},
        {"flask\n1 in flight", 70},
        {"raid floor\nstates 0-4", 90},
        {"cracks\n1-4 seeds k 0.4\n5-8 seeds k 1", 90},
    };
    ctx.width = CELL_W * COLUMNS;
    ctx.height = 0;
    for (const Row &r : rows) ctx.height += r.height;
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.12f, 0.11f, 0.1f));
    std::vector<int> tops;
    int y = 0;
    for (const Row &r : rows) {
        tops.push_back(y);
        ctx.captions.rows.push_back({r.caption, y, y + r.height});
        if (y > 0)
            rs->canvas_item_add_rect(ctx.ci, Rect2(0, float(y), float(ctx.width), 1),
                                     Color(0.22f, 0.2f, 0.2f));
        y += r.height;
    }
    const auto cell = [&](int p_row, int p_col, float p_dy) {
        return Vector2(float(p_col * CELL_W) + CELL_W / 2.0f, float(tops[p_row]) + p_dy);
    };
    const double time = 1.0;

    // Salt: (e, pulse, hero offset, glow) per column; max_life 4, so e = 4 - life.
    struct Salt {
        double e, pulse;
        Vector2 hero;
        bool glow;
    };
    const Salt salts[] = {{0.08, -9, Vector2(), false},      {2.0, -9, Vector2(), false},
                          {2.0, time, Vector2(), false},     {2.0, time - 0.2, Vector2(), false},
                          {2.0, -9, Vector2(48, 30), false}, {2.0, time, Vector2(), true}};
    for (int c = 0; c < 6; c++) {
        const Salt &s = salts[c];
        const Vector2 pos = cell(0, c, 50);
        kit::call(zd, "salt_ground", ci, pos, pos + s.hero, 40.0, 4.0 - s.e, 4.0, 1.0, time, s.pulse, hc);
        if (s.glow) kit::call(zd, "salt_glow", ci, pos, 40.0, 4.0 - s.e, 4.0, time, s.pulse, hc);
    }

    // Bells: s = e - delay - wind with delay 0.3 and wind 0.5; max_life 3.
    const double bell_s[] = {-0.65, -0.25, 0.03, 0.1, 0.3, 0.6};
    for (int b = 0; b < 2; b++) {
        const int lvl = b == 0 ? 0 : 3;
        for (int c = 0; c < 6; c++) {
            const Vector2 hero = cell(1 + b, c, b == 0 ? 125.0f : 140.0f);
            const double life = 3.0 - (bell_s[c] + 0.8);
            kit::call(zd, "bell_ground", ci, hero, hero, 44.0, life, 3.0, 1.0, time, 0.5, 0.3, lvl, 3);
            kit::call(zd, "bell_bell", ci, hero, life, 3.0, 1.0, 0.5, 0.3, lvl);
            kit::call(zd, "bell_glow", ci, hero, hero, 44.0, life, 3.0, time, 0.5, 0.3, lvl);
        }
    }

    // Traps: idle (armed), snapping 0.1 s in, fading at life 0.1, glowing (armed), the flash 0.15 s in.
    {
        const Vector2 p0 = cell(3, 0, 32), p1 = cell(3, 1, 32), p2 = cell(3, 2, 32), p3 = cell(3, 3, 32),
                      p4 = cell(3, 4, 32);
        kit::call(zd, "trap_ground", ci, p0, true, 1.0, time, 0.0);
        kit::call(zd, "trap_shut", ci, p1, 1.0, false, time, time - 0.1);
        kit::call(zd, "trap_shut", ci, p2, 0.1, false, time, time - 0.6);
        kit::call(zd, "trap_ground", ci, p3, true, 1.0, time, 0.0);
        kit::call(zd, "trap_glow", ci, p3, 9.0, true, time, 0.0, hc);
        kit::call(zd, "trap_shut", ci, p4, 1.0, false, time, time - 0.15);
        kit::call(zd, "trap_glow", ci, p4, 9.0, false, time, time - 0.15, hc);
    }

    // Meteors fall toward the bottom of their cell from 40 px right and 160 up.
    const double qs[] = {1.0, 0.6, 0.3, 0.0};
    for (int c = 0; c < 4; c++) {
        const Vector2 pos = cell(4, c, 185) - Vector2(20, 0);
        kit::call(zd, "meteor_shadow", ci, pos, 30.0, qs[c], 1.0);
        kit::call(zd, "meteor", ci, pos, qs[c], 1.0, time, 1);
        kit::call(zd, "meteor", ci, pos, qs[c], 1.0, time, 0);
    }

    // Kegs: max_life 1.4, so the fall lasts 1 s: before it, halfway, landed.
    const double keg_life[] = {1.6, 0.9, 0.2};
    for (int c = 0; c < 3; c++) {
        const Vector2 pos = cell(5, c, 175);
        kit::call(zd, "keg_ground", ci, pos, keg_life[c], 1.4, time);
        kit::call(zd, "keg_air", ci, pos, keg_life[c], 1.4, time, 1);
        kit::call(zd, "keg_air", ci, pos, keg_life[c], 1.4, time, 0);
    }

    // A flask a third of the way along its throw.
    {
        const Vector2 from = cell(6, 0, 55) - Vector2(40, 0), to = cell(6, 1, 55);
        const Vector2 pos = from + (to - from) * (1.0f / 3) + Vector2(0, -30);
        kit::call(zd, "flask", ci, pos, from, to, 0.55 / 3, time, 0);
        kit::call(zd, "flask", ci, pos, from, to, 0.55 / 3, time, 1);
    }

    // A raid floor: empty, plain, crumbling, edged and state-4 tiles. The sheet must live until the save.
    const Ref<Texture2D> sheet = raid_sheet();
    {
        const int cols = 24, grid_rows = 8;
        PackedByteArray tiles;
        tiles.resize(cols * grid_rows);
        uint8_t *t = tiles.ptrw();
        for (int r = 0; r < grid_rows; r++) {
            for (int c = 0; c < cols; c++) {
                uint8_t s = 1;
                if (c < 2 || r == 0) s = 0;
                if (c >= 5 && c < 9 && r >= 2 && r < 6) s = 3;
                if (c >= 12 && c < 15 && r >= 3) s = 2;
                if (c >= 17 && c < 20 && r >= 2 && r < 5) s = 3;
                if (c == 20 && r >= 2 && r < 5) s = 4;
                t[r * cols + c] = s;
            }
        }
        kit::call(zd, "raid_tiles", ci, sheet->get_rid(), raid_layout(), tiles, 0, cols * grid_rows, 40,
                  tops[7] + 8, cols, grid_rows, 8);
    }

    // Cracks.
    for (int c = 0; c < 8; c++) {
        const Vector2 at = cell(8, c, 45);
        kit::call(zd, "entrance_cracks", ci, at, 36.0, c < 4 ? 0.4 : 1.0, Color(0.9f, 0.5f, 0.3f, 1.0f),
                  11 + c % 4);
    }

    for (int c = 0; c < COLUMNS; c++)
        ctx.captions.columns.push_back({std::to_string(c + 1), c * CELL_W, (c + 1) * CELL_W});
    ctx.captions.title = "hazards: ZoneDraw salt, bells, traps, meteors, kegs, flask, raid floor, cracks";
    ctx.save();
}
