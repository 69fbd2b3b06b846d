// The store swarm's multimesh fill, as the scripts drive it: four swarm looks registered on four pages, store
// members set by name, swarm_fill_store into the scripts' page and shadow multimeshes, then the shown
// instances of the recorded buffers drawn the way the scripts' swarm material draws them: a sprite standing
// on the instance origin (x +- |w| / 2, y - h .. y), mirrored for a negative width, tinted by the instance
// colour, its atlas region from the custom data; shadows are a blob from the sheet. At 3x.
//
// Rows: the four looks, one per page, then corpses of the first look by age. Columns: plain, facing left,
// squashed, appearing (spawn 0.4, 0.25, 0.09), frozen, poisoned, burning, and a flyer with its lighter
// shadow.

#include "scene.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <standin/texture.hpp>

#include <algorithm>
#include <cstdint>
#include <vector>

using namespace godot;

namespace {

constexpr int LOOKS = 4;
constexpr int FW = 12, FH = 10; // frame size
const char *const LOOK_NAMES[LOOKS] = {"crawler", "beetle", "moth", "slug"};
constexpr int SHEET_W = FW * LOOKS, SHEET_H = FH + 4; // the shadow blob below the frames
const Rect2 BLOB(0, FH, 10, 4);
constexpr int COLUMNS = 10;
constexpr float CELL = 24;
constexpr float WIDTH = CELL * COLUMNS, HEIGHT = CELL * (LOOKS + 1);
constexpr float ZOOM = 3;
constexpr int CORPSES = 5;
const double CORPSE_AGES[CORPSES] = {0.0, 0.1, 0.2, 0.3, 0.35};

Ref<Texture2D> make_sheet() {
    const uint8_t hues[LOOKS][3] = {{200, 120, 90}, {90, 160, 110}, {170, 150, 220}, {210, 200, 110}};
    std::vector<uint8_t> px(size_t(SHEET_W) * SHEET_H * 4, 0);
    const auto put = [&px](int p_x, int p_y, uint8_t p_r, uint8_t p_g, uint8_t p_b, uint8_t p_a) {
        uint8_t *p = &px[(size_t(p_y) * SHEET_W + size_t(p_x)) * 4];
        p[0] = p_r, p[1] = p_g, p[2] = p_b, p[3] = p_a;
    };
    for (int l = 0; l < LOOKS; ++l) {
        for (int y = 0; y < FH; ++y) {
            for (int x = 0; x < FW; ++x) {
                const float dx = (float(x) + 0.5f - 6) / (4.5f + float(l % 2)),
                            dy = (float(y) + 0.5f - 6) / 4;
                if (dx * dx + dy * dy > 1) continue;
                const float light = std::clamp(1.2f - 0.3f * (dx + dy), 0.6f, 1.3f);
                put(l * FW + x, y, uint8_t(std::min(255.0f, hues[l][0] * light)),
                    uint8_t(std::min(255.0f, hues[l][1] * light)),
                    uint8_t(std::min(255.0f, hues[l][2] * light)), 255);
            }
        }
        // An eye looking right, so mirroring shows.
        put(l * FW + 9, 4, 20, 20, 20, 255);
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 10; ++x) {
            const float dx = (float(x) + 0.5f - 5) / 5, dy = (float(y) + 0.5f - 2) / 2;
            if (dx * dx + dy * dy < 1) put(x, FH + y, 0, 0, 0, uint8_t(140 * (1.1f - dx * dx - dy * dy)));
        }
    }
    return standin::make_texture(SHEET_W, SHEET_H, std::move(px));
}

RID make_multimesh(RenderingServer *p_rs, int32_t p_n) {
    const RID mm = p_rs->multimesh_create();
    p_rs->multimesh_allocate_data(mm, p_n, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    return mm;
}

// The first p_shown instances of a buffer as the swarm material draws them.
void draw_instances(RenderingServer *p_rs, const RID &p_ci, const PackedFloat32Array &p_buffer,
                    int64_t p_shown, const RID &p_tex) {
    for (int64_t i = 0; i < p_shown; ++i) {
        const float *in = p_buffer.ptr() + i * 16;
        const float w = in[0], h = in[5];
        if (w == 0 || h == 0) continue;
        const float aw = std::abs(w);
        const Rect2 custom(in[12], in[13], in[14], in[15]);
        const Rect2 src = custom.position.x == -2048 ? BLOB : custom;
        const Rect2 dst(in[3] - aw / 2, in[7] - h, w, h);
        p_rs->canvas_item_add_texture_rect_region(p_ci, dst, p_tex, src, Color(in[8], in[9], in[10], in[11]),
                                                  false, true);
    }
}

} // namespace

OSKEL_PREVIEW_SCENE(swarm) {
    preview::draw_sheet_ground(ctx, WIDTH, HEIGHT, ZOOM, CELL, COLUMNS);
    RenderingServer *rs = RenderingServer::get_singleton();

    const Ref<Texture2D> sheet = make_sheet();
    const Variant se = kit::make("SimEnemies");
    for (int l = 0; l < LOOKS; ++l) {
        kit::call(se, "register_swarm_look", String(LOOK_NAMES[l]), Array::make(Rect2(0, 0, FW, FH)), 0.0,
                  Array::make(Rect2(float(l * FW), 0, FW, FH)), l);
    }

    Array list, corpses;
    for (int row = 0; row < LOOKS; ++row) {
        for (int col = 0; col < COLUMNS; ++col) {
            const Variant e = kit::make("EnemyRef");
            kit::set(e, "swarm", 1);
            kit::set(e, "sprite", String(LOOK_NAMES[row]));
            kit::set(e, "pos", Vector2(CELL * float(col) + CELL / 2, CELL * float(row) + CELL - 5));
            switch (col) {
            case 1:
                kit::set(e, "face", -1.0);
                break;
            case 2:
                kit::set(e, "squash", 0.06);
                break;
            case 3:
                kit::set(e, "spawn", 0.4);
                break;
            case 4:
                kit::set(e, "spawn", 0.25);
                break;
            case 5:
                kit::set(e, "spawn", 0.09);
                break;
            case 6:
                kit::set(e, "freeze", 1.0);
                break;
            case 7:
                kit::set(e, "poison", 1.0);
                break;
            case 8:
                kit::set(e, "burn", 1.0);
                break;
            case 9:
                kit::set(e, "fly", true);
                kit::set(e, "air", 6.0);
                break;
            default:
                break;
            }
            list.push_back(e);
        }
    }
    const Array look =
        Array::make(Array::make(Rect2(0, 0, FW, FH)), 0, 0, 0, 0, 0, Array::make(Rect2(0, 0, FW, FH)), 0);
    for (int c = 0; c < CORPSES; ++c) {
        corpses.push_back(Array::make(Vector2(CELL * float(c) + CELL / 2, CELL * LOOKS + CELL - 5),
                                      CORPSE_AGES[c], look, c % 2 == 1, 6.0));
    }

    std::vector<RID> pages;
    Array page_rids;
    for (int l = 0; l < LOOKS; ++l) {
        pages.push_back(make_multimesh(rs, 408));
        page_rids.push_back(pages.back());
    }
    const RID shadows = make_multimesh(rs, 360);
    const Array result = kit::call(se, "swarm_fill_store", list, corpses, Rect2(0, 0, WIDTH, HEIGHT), LOOKS,
                                   Vector2(10, 4), page_rids, shadows);
    const PackedInt32Array counts = result[0];
    // Shadows first, under every page, as the scripts order their multimeshes.
    draw_instances(rs, ctx.ci, kit::multimesh_buffer(shadows), int64_t(result[1]), sheet->get_rid());
    for (int l = 0; l < LOOKS; ++l)
        draw_instances(rs, ctx.ci, kit::multimesh_buffer(pages[size_t(l)]), counts[l], sheet->get_rid());

    ctx.captions.title = "swarm: swarm_fill_store pages and shadows at 3x (looks, tints, appearing, corpses)";
    const char *const column_names[COLUMNS] = {"plain",       "left",   "squash", "spawn\n0.4", "spawn\n0.25",
                                               "spawn\n0.09", "frozen", "poison", "burning",    "flyer"};
    const int cell = int(CELL * ZOOM);
    for (int c = 0; c < COLUMNS; c++)
        ctx.captions.columns.push_back({column_names[c], c * cell, (c + 1) * cell});
    for (int r = 0; r < LOOKS; r++) {
        ctx.captions.rows.push_back(
            {std::string(LOOK_NAMES[r]) + "\npage " + std::to_string(r), r * cell, (r + 1) * cell});
    }
    ctx.captions.rows.push_back({"corpses\n0 .1 .2\n.3 .35 s", LOOKS * cell, (LOOKS + 1) * cell});
    ctx.save();

    for (const RID &page : pages) rs->free_rid(page);
    rs->free_rid(shadows);
}
