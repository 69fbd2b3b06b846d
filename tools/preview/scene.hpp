#pragma once

// Preview scenarios: each draws something through the library, called by name as the game's scripts call
// it, into a canvas item, names what its rows and columns show, and saves the picture. Register one in
// tools/preview/scenes/*.cpp:
//
//     OSKEL_PREVIEW_SCENE(discs) {
//         godot::Variant fx = kit::make("FxDraw");
//         kit::call(fx, "px_disc", ctx.canvas, ...);
//         ctx.captions.columns = {{"radius 1", 0, 40}, {"radius 5", 40, 80}};
//         ctx.save();
//     }
//
// A scene that shows routines the library does not bind declares itself with OSKEL_PREVIEW_NATIVE_SCENE:
// it runs against the copy of the library linked into the host, so it may call the library's natives on
// the objects it makes by name.

#include "caption.hpp"

#include "kit/raster.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

struct SceneContext {
    std::string name;
    std::string out_dir;
    int width = 256;
    int height = 256;
    // A Node2D made for the scene (a Variant, so it can be handed to kit::call) and its canvas item.
    godot::Variant canvas;
    godot::RID ci;
    // Painted around the picture in the saved PNG (caption.hpp).
    Captions captions;
    // Set by a save that wrote its file: the picture's pixels (captions not counted) that differ from its
    // background, its most common pixel value; -1 until then.
    int64_t drawn_pixels = -1;

    // Rasterises the canvas item's recorded commands at width x height (batched quads through p_material),
    // captions the picture and writes it to out_dir/name.png; false when it cannot be written.
    bool save();
    bool save(const kit::QuadMaterial &p_material);
    // The same for a picture the scene composed itself.
    bool save(const kit::Image &p_picture);
    // Rasterises the canvas item's commands and saves the picture p_zoom times larger (each pixel a
    // p_zoom x p_zoom block), for sheets of small pixel art; caption spans are in zoomed pixels.
    bool save_zoomed(int p_zoom);
};

// Sizes the picture to p_columns x p_rows cells of p_cell_w x p_cell_h and paints the ground, with 1-pixel
// lines between the cells.
void cell_grid(SceneContext &ctx, int p_columns, int p_rows, int p_cell_w, int p_cell_h,
               const godot::Color &p_ground, const godot::Color &p_lines);
// The same grid as a block at (p_x, p_y) of a picture already sized, for sheets of several blocks.
void cell_block(SceneContext &ctx, int p_x, int p_y, int p_columns, int p_rows, int p_cell_w, int p_cell_h,
                const godot::Color &p_ground, const godot::Color &p_lines);

// A contact sheet: sizes the picture to p_columns cells of p_cell_w and the given row heights, paints its
// background and the lines between rows and columns, and answers the top of each row (and the bottom).
std::vector<int> draw_sheet(SceneContext &ctx, int p_cell_w, int p_columns,
                            const std::vector<int> &p_row_heights);

using SceneFunction = void (*)(SceneContext &ctx);

struct SceneRegistrar {
    SceneRegistrar(const char *p_name, SceneFunction p_function, bool p_native = false);
};

struct Scene {
    std::string name;
    SceneFunction function;
    bool native = false;
};

// Registered scenes, sorted by name.
std::vector<Scene> scenes();

// The ground of a contact sheet of sprites drawn at p_zoom: sizes the picture, sets the zoom transform on
// the canvas item and fills the p_w x p_h sheet (sheet pixels) with a green ground, a darker line between
// its p_columns columns of p_cell.
void draw_sheet_ground(SceneContext &ctx, float p_w, float p_h, float p_zoom, float p_cell, int p_columns);

} // namespace preview

#define OSKEL_PREVIEW_SCENE(m_name)                                                                          \
    static void oskel_preview_scene_##m_name(::preview::SceneContext &ctx);                                  \
    static const ::preview::SceneRegistrar oskel_preview_registrar_##m_name(#m_name,                         \
                                                                            &oskel_preview_scene_##m_name);  \
    static void oskel_preview_scene_##m_name(::preview::SceneContext &ctx)

#define OSKEL_PREVIEW_NATIVE_SCENE(m_name)                                                                   \
    static void oskel_preview_scene_##m_name(::preview::SceneContext &ctx);                                  \
    static const ::preview::SceneRegistrar oskel_preview_registrar_##m_name(                                 \
        #m_name, &oskel_preview_scene_##m_name, true);                                                       \
    static void oskel_preview_scene_##m_name(::preview::SceneContext &ctx)
