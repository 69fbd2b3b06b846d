// KitDraw's art-sheet objects and after-images from the synthetic art pages (kit_pages.hpp), over five
// moments: an object rising out of the ground (t 0.05 .. 0.5 of a 0.5 s rise), one sinking back at the end
// of its life, a ghost (body and glow pass), one turned by 0.4 and flipped, and after-images plain and
// flipped. The field effects are not painted yet and have no row.

#include "kit_pages.hpp"
#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int COLUMNS = 5;
constexpr int CELL_W = 100;
constexpr int ROW_H = 70;

} // namespace

OSKEL_PREVIEW_SCENE(kit_fields) {
    RenderingServer *rs = RenderingServer::get_singleton();
    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> atlas_tex = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, atlas_tex);
    kit::ArtSource art(preview::kit_art_page(false), preview::kit_art_page(true));
    art.sheets["totem"] = {3, 6, float(preview::KIT_FRAME_W), float(preview::KIT_FRAME_H)};
    const Variant kd = kit::make("KitDraw");
    kit::call(kd, "setup", fx, Variant(art.art));
    const Variant ci = ctx.canvas;

    const std::vector<std::string> rows = {"rising\nt 0.05 .. 0.5", "sinking\nlast 0.5 s",
                                           "ghost\nbody + glow", "turned 0.4\nflipped",
                                           "after-images\nplain / flipped"};
    ctx.width = CELL_W * COLUMNS;
    ctx.height = ROW_H * int(rows.size());
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.1f, 0.1f, 0.14f));
    const auto foot = [](int p_row, int p_col) {
        return Vector2(float(p_col * CELL_W) + CELL_W / 2.0f, float(p_row * ROW_H) + ROW_H - 12.0f);
    };
    for (int c = 0; c < COLUMNS; c++) {
        const auto object = [&](double p_t, double p_rise, bool p_ghost, double p_rot, bool p_flip,
                                int p_row) {
            Dictionary d;
            d["name"] = "totem";
            d["t"] = p_t;
            d["alpha"] = 1.0;
            d["life"] = 2.0;
            d["sink"] = 0.5;
            d["rise"] = p_rise;
            d["sc"] = 4.0;
            d["frame"] = c % 3;
            d["z"] = 0.0;
            d["c"] = foot(p_row, c);
            d["tint"] = Color(1, 1, 1);
            d["ghost"] = p_ghost;
            d["glow"] = true;
            d["rot"] = p_rot;
            d["flip"] = p_flip;
            for (int pass = 0; pass < 2; pass++) kit::call(kd, "cfx_obj", ci, d, pass);
        };
        object(0.05 + 0.1125 * c, 0.5, false, 0.0, false, 0);
        object(1.5 + 0.1125 * c, 0.0, false, 0.0, false, 1);
        object(1.0, 0.0, true, 0.0, false, 2);
        object(1.0, 0.0, false, 0.4, c % 2 == 1, 3);
        kit::call(kd, "cfx_after", ci, String("totem"), foot(4, c), c % 2 == 1,
                  Color(1, 1, 1, 1.0f - 0.15f * c));
    }
    for (int c = 0; c < COLUMNS; c++)
        ctx.captions.columns.push_back({"moment " + std::to_string(c + 1), c * CELL_W, (c + 1) * CELL_W});
    for (size_t r = 0; r < rows.size(); r++)
        ctx.captions.rows.push_back({rows[r], int(r) * ROW_H, int(r + 1) * ROW_H});
    ctx.captions.title = "kit_fields: KitDraw art-sheet objects and after-images";
    ctx.save();
}
