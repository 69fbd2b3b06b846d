#pragma once

// Contact sheets of the effect painters: one record drawn through ResFx by name, as the scripts draw it,
// at a few times (the columns) in each layer (rows: ground, top, glow, and the three composited), every
// cell scaled x3 with nearest-neighbour sampling and captioned. The strike points are marked in the
// composite row with small crosses. A sheet may hold further blocks: the same rows and columns for another
// record (another param or variant), below the first.
//
//     preview::EffectSheet sheet;
//     sheet.record = {50, 1, -1, 0, 0, 0, 3.0, 7, 0, 40, ...}; // the 17 floats of ResFx.add
//     sheet.columns = {{"before", 0.55}, {"strike", 0.6}};
//     preview::save_effect_sheet(ctx, sheet);

#include "scene.hpp"

#include "kit/raster.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace preview {

struct SheetColumn {
    std::string caption;
    double time; // elapsed seconds since the record's start
};

// A further record drawn with the sheet's columns; its rows are captioned "caption: layer". A block may
// show its composite row alone.
struct SheetBlock {
    std::string caption;
    std::vector<float> record;
    bool composite_only = false;
};

struct EffectSheet {
    std::string title;
    // The 17 floats of ResFx.add; the offset is relative to the centre of a cell.
    std::vector<float> record;
    std::vector<SheetColumn> columns;
    int cell = 150;        // cell side, canvas pixels before scaling
    int strike_points = 0; // strikes 0 .. n - 1 to mark
    // Caption of the first block's rows when there are more blocks, and whether it shows only its composite.
    std::string caption;
    bool composite_only = false;
    std::vector<SheetBlock> more_blocks;
};

// Columns of a strike-driven painter taken from its own timeline: the record's first-strike delay plus
// each offset, captioned by the offset ("strike", "strike +0.1 s", "strike -0.05 s").
std::vector<SheetColumn> strike_columns(double p_delay, const std::vector<double> &p_offsets);

// p_picture scaled p_scale times with nearest-neighbour sampling, laid over an opaque background, so
// faint pixels read as faint; for sheets of effect pictures.
kit::Image scaled_picture(const kit::Image &p_picture, int p_scale);

// Draws the sheet into ctx's picture and saves it; false when the picture cannot be written.
bool save_effect_sheet(SceneContext &ctx, const EffectSheet &p_sheet);

// A scene that saves one sheet, for a table of sheets by scene name.
struct SheetScene {
    const char *scene;
    EffectSheet (*build)();
};

// Registers a preview scene for every entry of the table, which must outlive the registry (a static table).
// Returns true, so a file can register its table in a constant's initialiser.
bool register_sheet_scenes(const SheetScene *p_table, size_t p_count);

} // namespace preview
