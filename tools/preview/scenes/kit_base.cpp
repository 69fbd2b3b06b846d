// The kit painter's shared routines, one row each: frames of an art sheet anchored at their foot, frames
// turned about their centre from the sheet and from its glow page, a relic glyph at falling coverage,
// shadowed pixel lines, and rows of counter pips. They have no script face of their own, so this scene
// calls them natively on a KitDraw made by name; the art source and the `baked` glyph texture are the
// shared synthetic ones of the kit tests.

#include "kit_pages.hpp"
#include "preview_atlas.hpp"
#include "scene.hpp"

#include "kit/kit_canvas.hpp"
#include "kit/kit_draw.hpp"

#include "kit/art_source.hpp"
#include "kit/call.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace godot;

namespace {

constexpr int SHEET_W = 640;
constexpr int ROW_H = 72;
constexpr float PI_F = 3.14159265f;
Array strings(std::initializer_list<const char *> p_rows) {
    Array out;
    for (const char *row : p_rows) out.push_back(String(row));
    return out;
}

} // namespace

OSKEL_PREVIEW_NATIVE_SCENE(kit_base) {
    RenderingServer *rs = RenderingServer::get_singleton();
    ctx.width = SHEET_W;
    ctx.height = 5 * ROW_H;
    rs->canvas_item_add_rect(ctx.ci, Rect2(0, 0, float(ctx.width), float(ctx.height)),
                             Color(0.08f, 0.09f, 0.12f));
    for (int row = 1; row < 5; row++) {
        rs->canvas_item_add_rect(ctx.ci, Rect2(0, float(row * ROW_H - 1), float(SHEET_W), 1),
                                 Color(0.2f, 0.22f, 0.3f));
    }

    const preview::PreviewAtlas atlas = preview::build_preview_atlas();
    const Ref<Texture2D> atlas_tex = preview::atlas_texture(atlas);
    const Variant fx = preview::atlas_fx(atlas, atlas_tex);
    kit::ArtSource art(preview::kit_art_page(false), preview::kit_art_page(true));
    art.sheets["hero"] = {3, 6, float(preview::KIT_FRAME_W), float(preview::KIT_FRAME_H)};

    Variant kd = kit::make("KitDraw");
    oskel::KitDraw *native = Object::cast_to<oskel::KitDraw>(kd);
    kit::call(kd, "setup", fx, Variant(art.art));
    Dictionary glyphs;
    glyphs["ember"] = strings({"..1..", ".121.", "12321", "12321", ".111."});
    Dictionary pals;
    Array fire;
    for (const Color &c :
         {Color(0.35f, 0.05f, 0.05f), Color(0.85f, 0.3f, 0.1f), Color(1, 0.65f, 0.2f), Color(1, 0.95f, 0.6f)})
        fire.push_back(c);
    pals["fire"] = fire;
    Array iron;
    for (const Color &c : {Color(0.25f, 0.27f, 0.32f), Color(0.45f, 0.48f, 0.55f), Color(0.7f, 0.75f, 0.82f),
                           Color(0.95f, 0.97f, 1.0f)})
        iron.push_back(c);
    pals["iron"] = iron;
    kit::call(kd, "set_relic", glyphs, pals, kit::glyph_baker());

    const oskel::DrawRoute out = oskel::kit_route(ctx.canvas.get_validated_object());
    const Color white(1, 1, 1, 1);

    // Row 1: frames 0-4 of the 3-frame sheet at scale 2 (3 and 4 wrap to 0 and 1), then flipped.
    native->check_art_version();
    const oskel::ArtSheet *hero = native->art_entry("hero");
    for (int i = 0; i < 10 && hero != nullptr; i++) {
        const Vector2 foot(float(40 + 56 * i), 56);
        native->draw_art_frame(out, *hero, hero->sheet_tex, i % 5, foot, Vector2(2, 2), white, i >= 5);
    }

    // Row 2: turned frames at 0, pi/6, pi/3 and pi/2 at scale 2, from the sheet, then from the glow page.
    for (int i = 0; i < 8; i++) {
        const Vector2 centre(float(40 + 70 * i), float(ROW_H + 36));
        native->draw_art_rotated(out, "hero", i >= 4, centre, (i % 4) * PI_F / 6, white, 2.0);
    }

    // Row 3: the glyph at coverage 1 (baked), 0.75, 0.5, 0.25 and 0.05, at 3 pixels per cell; flipped below.
    const double coverages[] = {1.0, 0.75, 0.5, 0.25, 0.05};
    for (int i = 0; i < 5; i++) {
        for (int flip = 0; flip < 2; flip++) {
            const Vector2 centre(float(50 + 120 * i + 50 * flip), float(2 * ROW_H + 36));
            native->paint_glyph(out, "ember", native->relic_palette("fire"), flip == 1, centre, 3.0,
                                coverages[i]);
        }
    }

    // Row 4: fans of pixel lines at coverage 1 and 0.5.
    for (int half = 0; half < 2; half++) {
        const Vector2 from(float(60 + 320 * half), float(3 * ROW_H + 12));
        for (int k = 0; k < 7; k++) {
            const float a = PI_F * (0.1f + 0.8f * float(k) / 6);
            const Vector2 to = from + Vector2(std::cos(a) * 160, std::sin(a) * 48);
            oskel::KitDraw::pixel_line(out, from, to, Color::from_hsv(0.1f * k, 0.6f, 1),
                                       half == 0 ? 1.0 : 0.5);
        }
    }

    // Row 5: pip rows (0, 5), (2, 5), (5, 5) and (7, 5), in the iron palette.
    const Vector2 counts[] = {Vector2(0, 5), Vector2(2, 5), Vector2(5, 5), Vector2(7, 5)};
    for (int i = 0; i < 4; i++) {
        native->pip_row(out, counts[i], "iron", Vector2(float(80 + 150 * i), float(4 * ROW_H + 36)), 0.0);
    }

    // The columns name the glyph row's coverages; the row captions say what runs across the other rows.
    ctx.captions.title = "kit_base: KitDraw's shared routines, one per row";
    const char *const rows[] = {"draw_art_frame x2\nframes 0-4 |\n flipped 0-4",
                                "draw_art_rotated x2\n0, pi/6, pi/3, pi/2\n sheet | glow",
                                "paint_glyph x3\nby coverage,\n plain, flipped", "pixel_line fans\n 1 | 0.5",
                                "pip_row\n(0,5) (2,5)\n(5,5) (7,5)"};
    for (int row = 0; row < 5; row++)
        ctx.captions.rows.push_back({rows[row], row * ROW_H, row * ROW_H + ROW_H - 1});
    const char *const columns[] = {"1 (baked)", "0.75", "0.5", "0.25", "0.05"};
    for (int i = 0; i < 5; i++) ctx.captions.columns.push_back({columns[i], 120 * i + 10, 120 * i + 130});
    ctx.save();
}
