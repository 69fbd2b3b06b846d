#pragma once

// The packed position word that carries an enemy's host position to the peers: x in bits 0-15 and y in bits
// 16-31, each a signed 16-bit count of quarter pixels, so each axis spans -8192 to 8191.75. The sending
// scheduler packs it and the receiving correction hook decodes it; both ends use these two functions.

#include "core/saturate.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace oskel {

// One coordinate in quarter pixels, rounded half away from zero in double precision; NaN gives 0 and
// anything beyond the 16-bit range, the infinities included, the nearest end of it.
inline uint32_t net_pos_quarters(float p_coordinate) {
    const int32_t quarters = sat_round_i32(double(p_coordinate) * 4.0);
    const int32_t clamped = quarters < -32768 ? -32768 : (quarters > 32767 ? 32767 : quarters);
    return uint32_t(clamped) & 0xffffu;
}

inline int32_t pack_net_pos(const godot::Vector2 &p_pos) {
    return int32_t(net_pos_quarters(p_pos.y) << 16 | net_pos_quarters(p_pos.x));
}

inline godot::Vector2 unpack_net_pos(int32_t p_packed) {
    const uint32_t bits = uint32_t(p_packed);
    const int16_t quarter_x = int16_t(uint16_t(bits & 0xffffu));
    const int16_t quarter_y = int16_t(uint16_t(bits >> 16));
    return godot::Vector2(float(quarter_x) * 0.25f, float(quarter_y) * 0.25f);
}

} // namespace oskel
