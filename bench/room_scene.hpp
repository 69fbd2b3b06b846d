#pragma once

// The room the crowd and enemy-pass benchmarks share: 960 x 640 px (60 x 40 cells from the grid's origin at
// (16, 40)) with a wall ring, a pillar every 8 cells and walk blocks between them, and the fixed-seed
// generator their scenes are drawn from.

#include "scene_rng.hpp"

#include <godot_cpp/variant/packed_byte_array.hpp>

#include <cstdint>

namespace benchscene {

constexpr float DT = 1.0f / 60.0f;
constexpr int32_t ROOM_COLS = 60, ROOM_ROWS = 40;
constexpr float ROOM_X1 = 16.0f + 16.0f * ROOM_COLS, ROOM_Y1 = 40.0f + 16.0f * ROOM_ROWS;

using Rng = ::Rng;

inline godot::PackedByteArray make_room_cells() {
    godot::PackedByteArray cells;
    cells.resize(ROOM_COLS * ROOM_ROWS);
    uint8_t *w = cells.ptrw();
    for (int32_t cy = 0; cy < ROOM_ROWS; ++cy) {
        for (int32_t cx = 0; cx < ROOM_COLS; ++cx) {
            const bool edge = cx == 0 || cy == 0 || cx == ROOM_COLS - 1 || cy == ROOM_ROWS - 1;
            const bool pillar = cx % 8 == 4 && cy % 8 == 4;
            const bool block = cx % 8 == 0 && cy % 8 == 4;
            w[cy * ROOM_COLS + cx] = edge || pillar ? 1 : block ? 2 : 0;
        }
    }
    return cells;
}

} // namespace benchscene
