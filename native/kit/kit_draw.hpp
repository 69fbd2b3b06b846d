#pragma once

// KitDraw: the immediate-mode painter of the hero's kit (cards, perks, brands, relics, ordnance, weapon
// effects, familiars, evolutions) and of the enemy-move telegraphs. The scripts link it once to the shared
// FxDraw and to an art source (`setup`), hand it helper Callables, relic tables and brand ramps, and call
// its painters every frame; each painter draws at once and keeps no per-frame state.
//
// The only state is below: the links, the three script Callables, the relic and brand tables and the
// art-sheet cache. Painters read it and never write it, except that the art-sheet painters fill and flush
// the cache. Every painter follows the conventions of kit_canvas.hpp for its input and output.
//
// Files: this header and the member table; kit_draw_bind.cpp (the binding); kit_draw.cpp (construction,
// the setters, check_art_version); kit_canvas.cpp (the conventions, `ribbon`); kit_art.cpp (the art-sheet
// cache); kit_relic.cpp (the relic routines); and one file per painter family, named at each block below.

#include "core/string_hash.hpp"
#include "draw/draw_route.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace godot {
class Object;
}

namespace oskel {

class FxDraw;

// What the art source answered about one sheet key, asked once per page version. An entry the source does
// not know is kept too (found false: one frame, no regions, empty RIDs), so it is not asked again.
struct ArtSheet {
    int32_t frames = 1; // at least 1
    double fps = 0;
    std::vector<godot::Rect2> regions; // one source rectangle per frame; empty when not found
    godot::RID sheet_tex;
    godot::RID glow_tex;
    godot::RID diffuse_tex;
    godot::Vector2 size;
    bool found = false;
};

// A relic's palette: its first four colours (dark to light; opaque black where the script gave fewer) and
// the script's whole colour Array, shared, handed on to the `baked` Callable.
struct RelicPalette {
    godot::Color colors[4] = {godot::Color(0, 0, 0, 1), godot::Color(0, 0, 0, 1), godot::Color(0, 0, 0, 1),
                              godot::Color(0, 0, 0, 1)};
    godot::Array source;
};

// A triangle mesh gathered from pieces: three indices per triangle into the points, one colour per point.
// Appending keeps the vectors' capacity from call to call.
struct CardMesh {
    std::vector<int32_t> idx;
    std::vector<godot::Vector2> pts;
    std::vector<godot::Color> cols;

    void clear() {
        idx.clear();
        pts.clear();
        cols.clear();
    }
    int32_t base() const { return int32_t(pts.size()); }
    // p_other's triangles after this mesh's, their indices moved past this mesh's points.
    void append(const CardMesh &p_other) {
        const int32_t offset = base();
        for (int32_t i : p_other.idx) idx.push_back(i + offset);
        pts.insert(pts.end(), p_other.pts.begin(), p_other.pts.end());
        cols.insert(cols.end(), p_other.cols.begin(), p_other.cols.end());
    }
};

class KitDraw : public godot::RefCounted {
    GDCLASS(KitDraw, godot::RefCounted)

public:
    // ---- State (the member table). Written only by the setters and the art cache; tests read it. ----

    // The shared painter; set only while `fx_ref` holds that same object, so it never dangles. Painters
    // that use FxDraw draw nothing while it is null.
    FxDraw *fx = nullptr;
    // Keeps the object given to `setup` alive while it is reference-counted (an FxDraw or not).
    godot::Ref<godot::RefCounted> fx_ref;
    // The art source, kept by instance id without a reference: a freed source resolves to none.
    godot::ObjectID art;
    int64_t art_version = -1;
    // Entries are node-stable: a pointer from `art_entry` stays valid until the next flush.
    std::unordered_map<godot::String, ArtSheet, StringHash> art_cache;
    std::unordered_map<godot::String, std::vector<godot::Color>, StringHash> brand_ramps;
    std::unordered_map<godot::String, RelicPalette, StringHash> relic_palettes;
    godot::Dictionary glyphs; // relic name -> Array of pixel-row Strings
    godot::Callable baked;    // baked(name, rows, palette, scale, flip) -> Texture2D
    godot::Callable tri;      // tri(ci, mesh arrays) draws a triangle mesh
    godot::Callable dither;   // dither(level) -> Texture2D for dithered polygons

    KitDraw();
    ~KitDraw();

    // The invariants of the links and the art cache, for the tests and the call fuzzer.
    bool validate() const;

    // ---- Script methods, in binding order, each block marked with the file that paints it. ----

    // kit_move_ribbons.cpp
    void mv_sights(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Vector2 &p_chest,
                   double p_time, const godot::Color &p_blood);

    // kit_moves.cpp
    void mv_names(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_col);
    void mv_lane(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_col,
                 const godot::Color &p_hot, double p_wall_speed, double p_wall_t, double p_wall_half);
    void mv_pull(godot::Object *p_ci, const godot::Dictionary &p_dd, double p_pull,
                 const godot::Color &p_bronze, const godot::Color &p_hot);
    void mv_wave(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_hot);

    // kit_move_ribbons.cpp
    void mv_writing(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_col,
                    const godot::Color &p_ink, double p_time);

    // kit_moves.cpp
    void mv_moon(godot::Object *p_ci, const godot::Dictionary &p_dd);

    // kit_move_ribbons.cpp
    void mv_volley(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_col,
                   const godot::Color &p_hot, const godot::Color &p_deep);
    void mv_wings(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_col,
                  const godot::Color &p_hot, double p_time);
    void mv_cross(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_hot,
                  const godot::Array &p_panes);

    // kit_moves.cpp
    void mv_glass(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_col,
                  const godot::Array &p_panes, double p_time);
    void mv_rose(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Array &p_jewels,
                 const godot::Array &p_jewel_light);
    void mv_lantern(godot::Object *p_ci, const godot::Dictionary &p_dd);
    void mv_dazzle(godot::Object *p_ci, const godot::Dictionary &p_dd, double p_blind);
    void mv_fall_warning(godot::Object *p_ci, const godot::Dictionary &p_dd, double p_halo_half);

    // kit_move_ribbons.cpp
    void mv_halo_fall(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_col,
                      const godot::Color &p_hot, double p_halo_half);
    void mv_lash(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Color &p_col,
                 const godot::Color &p_hot);

    // kit_summons.cpp
    void evo_fly(godot::Object *p_ci, const godot::Dictionary &p_dd, const godot::Vector2 &p_hero);
    bool evo_trail(godot::Object *p_ci, const godot::Dictionary &p_dd, double p_time);

    // kit_card_fields.cpp
    void cfx_after(godot::Object *p_ci, const godot::String &p_name, const godot::Vector2 &p_foot,
                   bool p_flip, const godot::Color &p_mod);
    void cfx_warp(godot::Object *p_ci, const godot::Array &p_items, godot::Object *p_soft, bool p_reduced);

    // kit_ordnance.cpp
    void ord_sight(godot::Object *p_ci, const godot::Vector2 &p_hc, const godot::Vector2 &p_dir,
                   double p_reach, double p_t, double p_aim_t, bool p_locked, bool p_has_body,
                   const godot::Vector2 &p_body);

    // kit_summons.cpp
    void fam_ally(godot::Object *p_ci, int32_t p_pass_i, godot::Object *p_al, const godot::String &p_name,
                  const godot::Color &p_tint, double p_sc, bool p_form, const godot::Color &p_form_tint,
                  double p_charge, double p_time);
    void ars_zone(godot::Object *p_ci, const godot::String &p_kind, const godot::Vector2 &p_pos, double p_r,
                  double p_life, double p_max_life, double p_a, double p_time, const godot::Color &p_c0,
                  const godot::Color &p_c1);

    // kit_draw.cpp
    void setup(godot::Object *p_fx, godot::Object *p_art);

    // kit_weapon_fx.cpp
    void wfx_draw(godot::Object *p_ci, int32_t p_pass_i, const godot::Array &p_sprites,
                  const godot::Array &p_flashes, const godot::Array &p_shafts, const godot::Array &p_bolts,
                  double p_time, int32_t p_off);
    void wfx_ground(godot::Object *p_ci, const godot::Array &p_decals);

    // kit_ordnance.cpp
    void ord_zone(godot::Object *p_ci, godot::Object *p_zone, double p_alpha, double p_time);
    void ord_ground(godot::Object *p_ci, const godot::Array &p_wells, const godot::Array &p_rockets);
    void ord_draw(godot::Object *p_ci, int32_t p_pass_i, const godot::Array &p_wells,
                  const godot::Array &p_rockets, const godot::Array &p_tracers, const godot::Array &p_zones,
                  double p_time);
    void ord_breath(godot::Object *p_ci, const godot::Vector2 &p_hc, const godot::Array &p_dirs,
                    double p_reach, double p_half, double p_fuel, double p_time);

    // kit_card_fields.cpp
    void cfx_sigil(godot::Object *p_ci, const godot::Dictionary &p_d, double p_time);
    void cfx_bolts(godot::Object *p_ci, const godot::Array &p_bolts, double p_time);
    void cfx_field(godot::Object *p_ci, const godot::Dictionary &p_f, double p_time);
    void cfx_miasma(godot::Object *p_ci, const godot::Dictionary &p_f, double p_time);

    // kit_summons.cpp
    void fam_bombs(godot::Object *p_ci, int32_t p_pass_i, const godot::Array &p_bombs);

    // kit_draw.cpp
    void set_relic(const godot::Dictionary &p_glyphs, const godot::Dictionary &p_pals,
                   const godot::Callable &p_baked);

    // kit_relics.cpp
    void relic_items(godot::Object *p_ci, const godot::Array &p_items, bool p_ground, double p_clk,
                     bool p_crowded);
    void relic_signs(godot::Object *p_ci, const godot::Dictionary &p_st, const godot::Vector2 &p_hp,
                     double p_clk, double p_face_x);

    // kit_perks.cpp
    void cmb_poise(godot::Object *p_ci, const godot::Vector2 &p_top, bool p_broken, double p_p,
                   double p_time);

    // kit_summons.cpp
    void twister_skirt(godot::Object *p_ci, const godot::Vector2 &p_pos, double p_r,
                       const godot::Color &p_rim, double p_life, double p_max_life, double p_time);
    void twister_draw(godot::Object *p_ci, int32_t p_pass_i, const godot::Vector2 &p_pos, double p_r,
                      const godot::Color &p_rim, const godot::String &p_type, double p_t, double p_warn,
                      double p_life, double p_max_life, double p_time);

    // kit_card_fields.cpp
    void cfx_obj(godot::Object *p_ci, const godot::Dictionary &p_d, int32_t p_pass_i);

    // kit_draw.cpp
    void set_helpers(const godot::Callable &p_tri, const godot::Callable &p_dither);

    // kit_cards.cpp
    void card_links(godot::Object *p_ci, const godot::Dictionary &p_d);
    void card_scales(godot::Object *p_ci, const godot::Dictionary &p_d, const godot::Vector2 &p_hero,
                     double p_time);
    void card_scales_eye(godot::Object *p_ci, const godot::Dictionary &p_d, const godot::Vector2 &p_hero);
    void card_eye(godot::Object *p_ci, const godot::Vector2 &p_c, double p_hw, double p_open, double p_a,
                  double p_t);
    godot::Array card_marks(godot::Object *p_ci, const godot::Array &p_marks, double p_time);
    void card_zone(godot::Object *p_ci, const godot::Dictionary &p_d, double p_time);
    godot::Variant card_lob(godot::Object *p_ci, const godot::Dictionary &p_d, double p_time);
    void card_wings(godot::Object *p_ci, const godot::Dictionary &p_d);
    void card_dome(godot::Object *p_ci, const godot::Dictionary &p_d, const godot::Vector2 &p_hero,
                   double p_time);
    godot::PackedVector2Array card_moths(godot::Object *p_ci, const godot::Dictionary &p_d,
                                         const godot::Vector2 &p_hero, double p_time);
    void card_orbit(godot::Object *p_ci, const godot::Dictionary &p_d, const godot::Vector2 &p_hero,
                    double p_time);
    void card_orbit_bodies(godot::Object *p_ci, const godot::Dictionary &p_d, const godot::Vector2 &p_hero,
                           double p_time);
    void card_orb(godot::Object *p_ci, const godot::String &p_style, const godot::Vector2 &p_p,
                  const godot::Vector2 &p_tang, const godot::Color &p_col, const godot::Color &p_hc,
                  double p_a, double p_t, double p_time);

    // kit_draw.cpp
    void set_brands(const godot::Dictionary &p_all);

    // kit_perks.cpp
    void perk_items(godot::Object *p_ci, const godot::Array &p_items, int32_t p_layer, double p_clk,
                    const godot::Vector2 &p_hero_pos, double p_dens);
    void perk_webs(godot::Object *p_ci, const godot::Array &p_webs);
    void perk_crawler(godot::Object *p_ci, godot::Object *p_c);
    void perk_furnace(godot::Object *p_ci, const godot::Vector2 &p_hp, double p_clk);
    void perk_flash(godot::Object *p_ci, const godot::Vector2 &p_hp, double p_k);
    void perk_roots(godot::Object *p_ci, const godot::Vector2 &p_hp, double p_still_t, double p_clk);
    void perk_cone(godot::Object *p_ci, const godot::Vector2 &p_hp, double p_face_angle, double p_clk);
    void perk_halo(godot::Object *p_ci, const godot::Vector2 &p_head, double p_recharge, double p_clk);
    void perk_shield(godot::Object *p_ci, const godot::Vector2 &p_p);
    void perk_pips(godot::Object *p_ci, const godot::Vector2 &p_p, int32_t p_shots, double p_clk);
    void perk_stars(godot::Object *p_ci, godot::Object *p_foe, double p_clk);

    // kit_brands.cpp
    void brands_draw(godot::Object *p_ci, int32_t p_pass_i, const godot::Array &p_list, double p_time,
                     const godot::Vector2 &p_hero_pos);
    bool brand_shot(godot::Object *p_ci, int32_t p_pass_i, godot::Object *p_shot, double p_time);
    void brand_embers(godot::Object *p_ci, godot::Object *p_zone, double p_time);
    void brand_status(godot::Object *p_ci, godot::Object *p_foe, const godot::Vector2 &p_foot, double p_wid,
                      double p_time);

    // ---- Shared routines of the painters. ----

    // kit_brands.cpp: the colours of a brand's ramp with alpha p_alpha: entry p_i clamped to the ramp, its
    // third entry (or last), its first; white for a brand without a ramp.
    godot::Color brand_color(const godot::String &p_brand, int64_t p_i, double p_alpha) const;
    godot::Color brand_color_hi(const godot::String &p_brand, double p_alpha) const;
    godot::Color brand_color_lo(const godot::String &p_brand, double p_alpha) const;

    // kit_draw.cpp: flushes the art cache when the art source's page_version changed (or the source is
    // gone). Every art-sheet painter calls it once, first.
    void check_art_version();

    // kit_canvas.cpp: a soft ribbon along pts through `tri`; nothing without `fx`, for fewer than 2 points,
    // short wd or al, or values that are not finite. The ribbon painters build their strokes in the
    // stroke_* scratch buffers below.
    void ribbon(godot::Object *p_ci, const godot::PackedVector2Array &p_pts,
                const godot::PackedFloat32Array &p_wd, const godot::PackedFloat32Array &p_al,
                const godot::Color &p_col, double p_hard);

    // kit_art.cpp. art_entry answers null without an art source; the entry stays valid until the next
    // flush, so never hold it across a script call.
    const ArtSheet *art_entry(const godot::String &p_key);
    void draw_art_frame(const DrawRoute &p_out, const ArtSheet &p_entry, const godot::RID &p_tex,
                        int32_t p_frame, const godot::Vector2 &p_foot, const godot::Vector2 &p_scale,
                        const godot::Color &p_mod, bool p_flip) const;
    void draw_art_rotated(const DrawRoute &p_out, const godot::String &p_key, bool p_glow,
                          const godot::Vector2 &p_centre, double p_angle, const godot::Color &p_mod,
                          double p_scale);

    // kit_relic.cpp. relic_palette answers a reference into `relic_palettes` (or a fixed fallback): do not
    // hold it across a script call, which may replace the palettes.
    const RelicPalette &relic_palette(const godot::String &p_name) const;
    static double relic_hash(int64_t p_m);
    // The ordered-dither test of a fading relic element: keeps pixel (x, y) at coverage c.
    static bool relic_dither_keeps(double p_coverage, int64_t p_x, int64_t p_y);
    static double glyph_scale(const godot::Dictionary &p_glyphs, const godot::String &p_name, double p_x);
    static void pixel_rect(const DrawRoute &p_out, const godot::Vector2 &p_pos, const godot::Color &p_col);
    static void relic_rect(const DrawRoute &p_out, const godot::Rect2 &p_rect, const godot::Color &p_col);
    static void pixel_line(const DrawRoute &p_out, const godot::Vector2 &p_from, const godot::Vector2 &p_to,
                           const godot::Color &p_col, double p_coverage);
    void paint_glyph(const DrawRoute &p_out, const godot::String &p_name, const RelicPalette &p_palette,
                     bool p_flip, const godot::Vector2 &p_centre, double p_scale, double p_coverage);
    void pip_row(const DrawRoute &p_out, const godot::Variant &p_counts, const godot::String &p_palette,
                 const godot::Vector2 &p_pos, double p_dy) const;

    // kit_ordnance.cpp: the bodies of ord_ground and ord_draw, run once `fx` is known to be set.
    void paint_ord_ground(godot::Object *p_ci, const godot::Array &p_wells, const godot::Array &p_rockets);
    void paint_ordnance(godot::Object *p_ci, int32_t p_pass_i, const godot::Array &p_wells,
                        const godot::Array &p_rockets, const godot::Array &p_tracers,
                        const godot::Array &p_zones, double p_time);
    // The ten points of one well arm, rebuilt in place per arm.
    godot::PackedVector2Array arm_pts;
    // kit_moves.cpp: the 16-point closed outline of a petal along the ray at p_angle from p_centre, from
    // radius p_r0 to p_r1 and p_width at its widest, flattened by p_squash about the centre, into r_points.
    static void petal_polygon(const godot::Vector2 &p_centre, double p_angle, double p_r0, double p_r1,
                              double p_width, double p_squash, godot::PackedVector2Array &r_points);
    // kit_moves.cpp: a polygon of at least 3 points in one colour, textured with what `dither` answers for
    // p_level (untextured when it answers no Texture2D or is unset), uv = floor(point) / 4; nothing for a
    // colour that is not visible.
    void dither_polygon(const DrawRoute &p_out, const godot::PackedVector2Array &p_points, int32_t p_level,
                        const godot::Color &p_col);

    // An art-sheet entry copied out of the cache by a painter that makes script calls after its lookup
    // (which may flush the cache); assigned in place, so its region list keeps its capacity.
    ArtSheet art_copy;

    // kit_relics.cpp: one ground item of relic_items, by its kind; one sign of relic_signs, by its name.
    void paint_relic_item(godot::Object *p_ci, godot::Object *p_item, bool p_crowded, double p_clk);
    void paint_relic_sign(godot::Object *p_ci, const godot::String &p_name, const godot::Variant &p_v,
                          const godot::Dictionary &p_st, const godot::Vector2 &p_hp, double p_clk,
                          double p_face_x);

    // Scratch of the ribbon painters: a stroke's points, half widths and alphas, filled per stroke.
    godot::PackedVector2Array stroke_pts;
    godot::PackedFloat32Array stroke_wd;
    godot::PackedFloat32Array stroke_al;
    // A pass's widths times its factor, or a second width list of the same stroke.
    godot::PackedFloat32Array stroke_wd_scaled;
    // Scratch of the painters that hand FxDraw or the server a point list (tendrils, rings, petals), filled
    // per list, and of the polygon fills: their colour and uv arrays.
    godot::PackedVector2Array line_pts;
    godot::PackedColorArray poly_cols;
    godot::PackedVector2Array poly_uvs;

    // Scratch of the card painters: the one colour of a polygon or polyline; the marks' ring as the ribbon
    // builder hands it back; and the rings and the eyes of all marks, gathered over one call.
    godot::PackedColorArray card_colour;
    godot::PackedInt32Array mark_ring_idx;
    godot::PackedVector2Array mark_ring_pts;
    godot::PackedColorArray mark_ring_cols;
    CardMesh mark_rings;
    CardMesh mark_eyes;

protected:
    static void _bind_methods();

private:
    // Empties the art cache (capacity kept) and counts the flush, so that an entry filled across script
    // calls can tell that the cache it was meant for is gone.
    void flush_art();
    // The art source, or null; a freed source is forgotten here and the cache flushed.
    godot::Object *art_source();

    uint64_t art_flushes = 0;
    // The ribbon mesh, rebuilt in place per stroke; copy-on-write keeps a mesh a script kept intact.
    godot::PackedInt32Array mesh_idx;
    godot::PackedVector2Array mesh_pts;
    godot::PackedColorArray mesh_cols;
    // A glyph's cells (palette index, or -1 for empty), flip applied, reused from glyph to glyph.
    std::vector<int8_t> glyph_cells;
    // The palette of a relic name that neither it nor "iron" has.
    RelicPalette no_palette;
};

// The slide glyphs' second-frame names (kit_relics.cpp) are each their glyph's name + "2", and few. For
// the tests and the call fuzzer.
bool relic_second_frames_hold();

} // namespace oskel
