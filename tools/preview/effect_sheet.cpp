/*
 * Turns effect records into one captioned contact sheet. save_effect_sheet sizes the image and
 * lists the blocks, draw_block paints each of them, and the scene context takes the captions and
 * saves the result. A block gets its own ResFx, which is set up, given the record and then stepped
 * from column to column while three canvas items are rasterised and blended into the sheet. Pixels
 * and caption spans both follow the pitch, cell * SCALE + GAP, so the two must change together.
 * Registered tables of sheets share one scene function, which finds its builder by the scene's
 * name.
 */
#include "effect_sheet.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/clock.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <cstdio>
#include <string>

namespace preview {

namespace {

constexpr int SCALE = 3;
constexpr int GAP = 2; // between cells, in sheet pixels
constexpr uint32_t BACKGROUND = 0x16141cff;
constexpr uint32_t STRIKE_MARK = 0xff40ffff;
const char *const DRAW_METHODS[] = {"draw_ground", "draw_top", "draw_glow"};
const char *const ROW_CAPTIONS[] = {"ground", "top", "glow", "all"};

// Four palettes of warm to cool hues, dark to light.
godot::PackedColorArray sheet_palettes() {
    const float hues[4][3] = {
        {1.0f, 0.45f, 0.15f}, {0.35f, 0.65f, 1.0f}, {0.55f, 1.0f, 0.4f}, {0.85f, 0.4f, 1.0f}};
    godot::PackedColorArray pals;
    for (const auto &hue : hues) {
        for (int k = 0; k < 4; ++k) {
            const float light = 0.25f + 0.25f * float(k);
            pals.push_back(godot::Color(hue[0] * light + 0.1f * k, hue[1] * light + 0.1f * k,
                                        hue[2] * light + 0.1f * k));
        }
    }
    return pals;
}

godot::RID canvas_of(const godot::Variant &p_node) {
    return godot::RID(kit::call(p_node, "get_canvas_item"));
}

// Walks the destination pixels and divides back to the source, which gives nearest-neighbour
// sampling: at scale 3, x = 0, 1 and 2 all read source column 0. It blends with what the sheet
// already holds, so repeated blits to one place build up a composite.
void blit_scaled(kit::Image &r_sheet, const kit::Image &p_cell, int p_left, int p_top, int p_scale = SCALE) {
    for (int y = 0; y < p_cell.height * p_scale; ++y) {
        for (int x = 0; x < p_cell.width * p_scale; ++x) {
            const uint32_t c = p_cell.at(x / p_scale, y / p_scale);
            const int sx = p_left + x, sy = p_top + y;
            if (!r_sheet.contains(sx, sy)) continue;
            uint8_t *p = &r_sheet.rgba[(size_t(sy) * size_t(r_sheet.width) + size_t(sx)) * 4];
            // Drawn over the sheet's background, so faint pixels read as faint.
            const float a = float(c & 0xff) / 255.0f;
            for (int k = 0; k < 3; ++k) {
                const float over = float((c >> (24 - 8 * k)) & 0xff);
                // Adding 0.5 rounds instead of truncating: a white pixel of alpha 128 over a
                // background channel of 22 gives 138.96, stored as 139.
                p[k] = uint8_t(over * a + float(p[k]) * (1 - a) + 0.5f);
            }
            p[3] = 255;
        }
    }
}

void fill(kit::Image &r_image, uint32_t p_rgba) {
    for (size_t i = 0; i < r_image.rgba.size(); i += 4) {
        for (int k = 0; k < 4; ++k) r_image.rgba[i + size_t(k)] = uint8_t(p_rgba >> (24 - 8 * k));
    }
}

// Paints a cross seven pixels long each way. Only the sheet's bounds are checked, so a mark near a
// cell's edge can reach into the gap or the next cell.
void mark(kit::Image &r_sheet, int p_x, int p_y) {
    for (int d = -3; d <= 3; ++d) {
        for (const auto &[x, y] : {std::pair{p_x + d, p_y}, {p_x, p_y + d}}) {
            if (!r_sheet.contains(x, y)) continue;
            uint8_t *p = &r_sheet.rgba[(size_t(y) * size_t(r_sheet.width) + size_t(x)) * 4];
            for (int k = 0; k < 4; ++k) p[k] = uint8_t(STRIKE_MARK >> (24 - 8 * k));
        }
    }
}

} // namespace

kit::Image scaled_picture(const kit::Image &p_picture, int p_scale) {
    kit::Image out(p_picture.width * p_scale, p_picture.height * p_scale);
    // The background has to be there first, because blit_scaled blends with the pixels below it.
    fill(out, BACKGROUND);
    blit_scaled(out, p_picture, 0, 0, p_scale);
    return out;
}

namespace {

// Rows of a block: the three layers and their composite, or the composite alone.
int block_rows(bool p_composite_only) {
    return p_composite_only ? 1 : 4;
}

// Draws one block's record at every column into its rows, from sheet row p_top on.
void draw_block(kit::Image &r_sheet, const EffectSheet &p_sheet, const SheetBlock &p_block, int p_top) {
    const std::vector<float> &p_record = p_block.record;
    const int cell = p_sheet.cell;
    const int pitch = cell * SCALE + GAP;
    const int columns = int(p_sheet.columns.size());
    godot::Variant fx = kit::make("ResFx");
    kit::call(fx, "setup", sheet_palettes());
    godot::PackedFloat32Array fields;
    for (float v : p_record) fields.push_back(v);
    // The record sits at the cell's centre; a cell is canvas (0, 0) .. (cell, cell).
    fields.set(3, fields[3] + float(cell) / 2);
    fields.set(4, fields[4] + float(cell) / 2);
    // Field 1 is the token that strike_at is asked with, and field 5 the start time that each
    // column's elapsed time is added to. A record therefore needs at least six floats here.
    const int64_t token = int64_t(fields[1]);
    const double start = fields[5];
    kit::call(fx, "add", fields);

    // One canvas item per layer, as the game has; the composite is their pictures laid over each other.
    godot::Variant layers[3];
    for (godot::Variant &node : layers) node = kit::make("Node2D");
    // The composite is the block's last row: with a cell of 150 the pitch is 452, so it starts
    // 1356 pixels below p_top, or at p_top itself when it is the only row.
    const int composite_top = p_top + (block_rows(p_block.composite_only) - 1) * pitch;
    kit::advance_process_frames();
    for (int col = 0; col < columns; ++col) {
        // The same fx is stepped through the columns in their listed order, so any state it keeps
        // between steps carries over to the next column.
        kit::call(fx, "step", start + p_sheet.columns[size_t(col)].time);
        for (int layer = 0; layer < 3; ++layer) {
            // The three items are reused for each column; the clear keeps the commands of the
            // column before out of this picture.
            kit::clear_canvas_log(canvas_of(layers[layer]));
            kit::call(fx, DRAW_METHODS[layer], layers[layer]);
            const kit::Image picture = kit::rasterize(canvas_of(layers[layer]), cell, cell);
            if (!p_block.composite_only) blit_scaled(r_sheet, picture, col * pitch, p_top + layer * pitch);
            // Layers are blended in the order ground, top, glow, so a later layer covers an
            // earlier one.
            blit_scaled(r_sheet, picture, col * pitch, composite_top);
        }
        // The next column is the next frame.
        kit::advance_process_frames();
        for (int i = 0; i < p_sheet.strike_points; ++i) {
            // Strike points come in canvas pixels and are scaled to sheet pixels: (75, 75) lands
            // 225 pixels into the cell. They are marked after the layers so that the crosses stay
            // on top.
            const godot::Vector2 p = kit::call(fx, "strike_at", token, i);
            mark(r_sheet, col * pitch + int(p.x * SCALE), composite_top + int(p.y * SCALE));
        }
    }
    // Nodes are not reference counted, so they have to be freed by hand.
    for (const godot::Variant &node : layers) kit::free(node);
}

std::string seconds(double p_s) {
    char text[32];
    std::snprintf(text, sizeof(text), "%+g s", p_s);
    return text;
}

} // namespace

std::vector<SheetColumn> strike_columns(double p_delay, const std::vector<double> &p_offsets) {
    std::vector<SheetColumn> out;
    // An offset of exactly 0 is captioned plain "strike". With a delay of 0.6, an offset of -0.05
    // gives "strike -0.05 s" at time 0.55.
    for (double offset : p_offsets)
        out.push_back({offset == 0 ? std::string("strike") : "strike " + seconds(offset), p_delay + offset});
    return out;
}

bool save_effect_sheet(SceneContext &ctx, const EffectSheet &p_sheet) {
    const int cell = p_sheet.cell;
    const int pitch = cell * SCALE + GAP;
    const int columns = int(p_sheet.columns.size());
    // The sheet's own record becomes the first block, so the loops below treat it like the further
    // ones.
    std::vector<SheetBlock> blocks = {{p_sheet.caption, p_sheet.record, p_sheet.composite_only}};
    blocks.insert(blocks.end(), p_sheet.more_blocks.begin(), p_sheet.more_blocks.end());
    int rows = 0;
    for (const SheetBlock &b : blocks) rows += block_rows(b.composite_only);
    // Gaps lie only between cells, so the last one is taken off: two columns of cell 150 make 2 *
    // 452 - 2 = 902 pixels. At least one column is needed for a positive width.
    kit::Image sheet(columns * pitch - GAP, rows * pitch - GAP);
    fill(sheet, BACKGROUND);

    ctx.captions.title = p_sheet.title;
    for (int col = 0; col < columns; ++col)
        ctx.captions.columns.push_back(
            {p_sheet.columns[size_t(col)].caption, col * pitch, col * pitch + cell * SCALE});
    int top = 0;
    for (const SheetBlock &b : blocks) {
        draw_block(sheet, p_sheet, b, top);
        const std::string prefix = b.caption.empty() ? std::string() : b.caption + ": ";
        // Starts at caption 0 for a full block and at 3, "all", for a composite alone. top moves
        // one pitch per caption, which leaves it at the next block's first row.
        for (int row = 4 - block_rows(b.composite_only); row < 4; ++row) {
            ctx.captions.rows.push_back({prefix + ROW_CAPTIONS[row], top, top + cell * SCALE});
            top += pitch;
        }
    }
    return ctx.save(sheet);
}

namespace {

struct SheetTable {
    const SheetScene *rows;
    size_t count;
};

std::vector<SheetTable> &sheet_tables() {
    // Built on first use, so tables can register from static initialisers in whatever order those
    // run.
    static std::vector<SheetTable> tables;
    return tables;
}

void draw_registered_sheet(SceneContext &ctx) {
    // The search does not stop at a match, so a scene name should occur once across all tables.
    for (const SheetTable &table : sheet_tables()) {
        for (size_t i = 0; i < table.count; ++i) {
            if (ctx.name == table.rows[i].scene) save_effect_sheet(ctx, table.rows[i].build());
        }
    }
}

} // namespace

bool register_sheet_scenes(const SheetScene *p_table, size_t p_count) {
    sheet_tables().push_back({p_table, p_count});
    for (size_t i = 0; i < p_count; ++i) SceneRegistrar(p_table[i].scene, &draw_registered_sheet);
    return true;
}

} // namespace preview
