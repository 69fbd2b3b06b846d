#pragma once

// The shaded pixel disc of the particle and mote painters: 3 to 8 rows of fixed widths, lit on its top row
// (and the row below it on larger discs), shaded on its bottom row, pushed as flat quads into a QuadBatch.

#include "draw/quad_batch.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rid.hpp>

#include <cstdint>

namespace oskel {

constexpr int32_t PIXEL_DISC_MIN_ROWS = 3;
constexpr int32_t PIXEL_DISC_MAX_ROWS = 8;

// Row widths, top to bottom, of the disc of n rows, at index n - PIXEL_DISC_MIN_ROWS.
inline constexpr int32_t pixel_disc_rows[PIXEL_DISC_MAX_ROWS - PIXEL_DISC_MIN_ROWS + 1][PIXEL_DISC_MAX_ROWS] =
    {
        {1, 3, 1},          {2, 4, 4, 2},          {3, 5, 5, 5, 3},
        {4, 6, 6, 6, 6, 4}, {3, 5, 7, 7, 7, 5, 3}, {4, 6, 8, 8, 8, 8, 6, 4},
};

// Pushes the disc of a whole-pixel size centred at (p_x, p_y) (whole pixels too): min(p_size, 8) rows, row 1
// lit as well when p_size > 4. A size below 3 draws nothing. Returns the number of quads pushed.
int32_t push_pixel_disc(QuadBatch &r_batch, godot::RenderingServer *p_rs, const godot::RID &p_ci, float p_x,
                        float p_y, int32_t p_size, const godot::Color &p_col);

} // namespace oskel
