#include "draw/shape_gen.hpp"

#include "core/packed_access.hpp"
#include "core/saturate.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace godot;

namespace oskel {

// Colour channels of fully opaque source pixels go through this table. Filled on the first blend that passes
// its checks and never changed afterwards.
static uint8_t channel_ramp[256];
static bool channel_ramp_filled = false;

// Scales 0..1 to a byte: clamped, truncated, and NaN (from degenerate script input) gives 0.
static uint8_t to_byte(float p_value) {
    return uint8_t(std::clamp(sat_i32(p_value), 0, 255));
}

static float clamp01(float p_value) {
    return p_value < 0 ? 0.0f : (p_value > 1 ? 1.0f : p_value);
}
static float lerpf(float p_from, float p_to, float p_weight) {
    return p_from + (p_to - p_from) * p_weight;
}

// Byte sizes in 64 bits: products of script-supplied 32-bit sizes overflow 32 bits long before they are
// implausible, and an overflowed size check would let reads and writes run past the arrays.
static uint64_t rgba_size(int32_t p_w, int32_t p_h) {
    return uint64_t(p_w) * uint64_t(p_h) * 4u;
}

// Three colour channels; the frame's layers carry alpha separately.
struct Rgb {
    float r, g, b;

    Rgb operator*(float p_s) const { return {r * p_s, g * p_s, b * p_s}; }
    Rgb lerp(const Rgb &p_to, float p_weight) const {
        return {lerpf(r, p_to.r, p_weight), lerpf(g, p_to.g, p_weight), lerpf(b, p_to.b, p_weight)};
    }
};

static Rgb rgb_of(const Color &p_color) {
    return {p_color.r, p_color.g, p_color.b};
}

// -- blend_tiles --------------------------------------------------------------------------------------------

static constexpr int64_t TILE_RECORD_INTS = 6;

static void fill_channel_ramp() {
    if (channel_ramp_filled) return;
    for (int i = 0; i < 256; i++) channel_ramp[i] = uint8_t(float(i) / 255.0f * 255.0f);
    channel_ramp_filled = true;
}

// Source over destination with straight (not premultiplied) alpha.
static void blend_pixel(const uint8_t *p_s, uint8_t *p_d) {
    const uint8_t source_alpha = p_s[3];
    if (source_alpha == 0) return;
    if (source_alpha == 255) {
        for (int ch = 0; ch < 3; ch++) p_d[ch] = channel_ramp[p_s[ch]];
        p_d[3] = 255;
        return;
    }
    const float as = source_alpha / 255.0f;
    const float ad = p_d[3] / 255.0f;
    const float ao = ad * (1 - as) + as;
    if (ao == 0) {
        std::memset(p_d, 0, 4);
        return;
    }
    for (int ch = 0; ch < 3; ch++) {
        p_d[ch] = to_byte(((p_d[ch] / 255.0f) * ad * (1 - as) + (p_s[ch] / 255.0f) * as) / ao * 255.0f);
    }
    p_d[3] = to_byte(ao * 255.0f);
}

PackedByteArray ShapeGen::blend_tiles(PackedByteArray p_dst, int32_t p_dw, int32_t p_dh,
                                      const PackedByteArray &p_src, int32_t p_sw, int32_t p_sh,
                                      const PackedInt32Array &p_ops, int32_t p_k) const {
    if (p_dw <= 0 || p_dh <= 0 || p_sw <= 0 || p_sh <= 0 || p_k <= 0) return p_dst;
    if (uint64_t(p_dst.size()) != rgba_size(p_dw, p_dh) || uint64_t(p_src.size()) != rgba_size(p_sw, p_sh)) {
        return p_dst;
    }
    fill_channel_ramp();

    const int64_t records = p_ops.size() / TILE_RECORD_INTS; // a trailing partial record is ignored
    if (records == 0) return p_dst;
    const int32_t *ops = packed_read(p_ops);
    const uint8_t *src = packed_read(p_src);
    uint8_t *dst = packed_write(p_dst); // detaches this copy from the caller's array
    const int64_t k = p_k, sw = p_sw, sh = p_sh, dw = p_dw, dh = p_dh;
    for (int64_t i = 0; i < records; i++) {
        const int32_t *op = ops + i * TILE_RECORD_INTS;
        // Tile units to pixels in 64 bits, so that no product wraps into range.
        const int64_t sx = op[0] * k, sy = op[1] * k, tw = op[2] * k, th = op[3] * k, dx = op[4] * k,
                      dy = op[5] * k;
        const int64_t c0 = std::max({int64_t(0), -sx, -dx});
        const int64_t c1 = std::min({tw, sw - sx, dw - dx});
        const int64_t r0 = std::max({int64_t(0), -sy, -dy});
        const int64_t r1 = std::min({th, sh - sy, dh - dy});
        if (c1 <= c0 || r1 <= r0) continue;
        for (int64_t r = r0; r < r1; r++) {
            const uint8_t *s = src + ((sy + r) * sw + sx + c0) * 4;
            uint8_t *d = dst + ((dy + r) * dw + dx + c0) * 4;
            for (int64_t c = c0; c < c1; c++, s += 4, d += 4) blend_pixel(s, d);
        }
    }
    return p_dst;
}

// -- ui_frame -----------------------------------------------------------------------------------------------

// Band limits in units of R: the gold rim runs from the edge to RIM_DEPTH, a dark line from there to
// INNER_DEPTH, and a darker gold band to EDGE_DEPTH. Small frames use narrower bands.
static constexpr float INNER_DEPTH = 1.15f, RIM_DEPTH = 0.55f, EDGE_DEPTH = 1.55f;
static constexpr float SMALL_INNER_DEPTH = 0.95f, SMALL_RIM_DEPTH = 0.45f, SMALL_EDGE_DEPTH = 1.25f;
// Corner studs sit STUD_INSET x R in from both edges; a gold disc with a dark dot in its middle.
static constexpr float STUD_INSET = 2.2f, STUD_RADIUS = 0.72f, STUD_DOT_RADIUS = 0.26f;

static float lattice_value(uint32_t p_x, uint32_t p_y, uint32_t p_seed) {
    // Unsigned arithmetic: the products wrap by design, only the low 31 bits are kept.
    uint32_t h = (p_x * 374761393u + p_y * 668265263u + p_seed * 144665u) & 0x7FFFFFFFu;
    h = (((h >> 13) ^ h) * 1274126177u) & 0x7FFFFFFFu;
    h ^= h >> 16;
    return float(h % 65536u) / 65535.0f;
}

float ShapeGen::tileable_value_noise(int32_t p_period, int32_t p_seed, float p_x, float p_y, float p_size) {
    const float s = p_size / float(p_period);
    const float u = p_x / s, v = p_y / s;
    // A zero or vanishing period size leaves no lattice to sample; a neutral mid value keeps the grain flat.
    if (!std::isfinite(u) || !std::isfinite(v)) return 0.5f;
    const float ix = std::floor(u), iy = std::floor(v);
    const float fx = u - ix, fy = v - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const int64_t period = p_period;
    const int64_t x0 = ((sat_i64(ix) % period) + period) % period;
    const int64_t y0 = ((sat_i64(iy) % period) + period) % period;
    const int64_t x1 = (x0 + 1) % period, y1 = (y0 + 1) % period;
    const uint32_t seed = uint32_t(p_seed);
    const float a = lerpf(lattice_value(uint32_t(x0), uint32_t(y0), seed),
                          lattice_value(uint32_t(x1), uint32_t(y0), seed), sx);
    const float b = lerpf(lattice_value(uint32_t(x0), uint32_t(y1), seed),
                          lattice_value(uint32_t(x1), uint32_t(y1), seed), sx);
    return lerpf(a, b, sy);
}

PackedByteArray ShapeGen::ui_frame(int32_t p_w, int32_t p_h, double p_R, double p_rr, const Color &p_fill,
                                   const Color &p_gold, bool p_bright, bool p_plain, int32_t p_lip,
                                   bool p_small, double p_per) const {
    PackedByteArray out;
    if (p_w < 1 || p_w > MAX_FRAME_SIDE || p_h < 1 || p_h > MAX_FRAME_SIDE) return out;
    out.resize(int64_t(rgba_size(p_w, p_h)));
    uint8_t *pixels = packed_write(out);
    std::memset(pixels, 0, size_t(out.size()));

    const float R = float(p_R), rr = float(p_rr), per = float(p_per);
    const float w = float(p_w), h = float(p_h);
    const float inner_depth = p_small ? SMALL_INNER_DEPTH : INNER_DEPTH;
    const float rim_depth = p_small ? SMALL_RIM_DEPTH : RIM_DEPTH;
    const float edge_depth = p_small ? SMALL_EDGE_DEPTH : EDGE_DEPTH;
    const Rgb fill = rgb_of(p_fill), gold = rgb_of(p_gold);
    const Rgb frame_dark = {0.42f * fill.r, 0.40f * fill.g, 0.38f * fill.b};
    const Rgb gold_lo = gold * 0.65f;
    const Rgb gold_hi = {gold.r + (1 - gold.r) * 0.5f, gold.g + (1 - gold.g) * 0.5f,
                         gold.b + (1 - gold.b) * 0.5f};
    const float lip_top = h - (float(p_lip) + 0.6f) * R;

    for (int32_t row = 0; row < p_h; row++) {
        for (int32_t col = 0; col < p_w; col++) {
            const float x = float(col) + 0.5f, y = float(row) + 0.5f;
            // Signed distance to the rounded rectangle that fills the image, negative inside.
            const float qx = std::abs(x - w / 2) - (w / 2 - rr);
            const float qy = std::abs(y - h / 2) - (h / 2 - rr);
            const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
            const float sd = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - rr;
            float cov = 0.5f - sd;
            if (!(cov > 0)) continue;
            if (cov > 1) cov = 1;

            Rgb c = fill;
            float a = p_fill.a;
            if (!p_plain) {
                const float J = 1 - 2 * (x + y) / float(p_w + p_h); // 1 top-left, -1 bottom-right
                const float J2 = 0.5f * J + 0.5f;
                // Depth inside the edge in units of R (I) and in pixels (d). With R = 0 every band has zero
                // width: I takes its limit instead of 0 / 0, and d is the plain depth.
                float I, d;
                if (R != 0) {
                    I = -sd / R;
                    d = R * I;
                } else {
                    d = -sd;
                    I = d > 0 ? std::numeric_limits<float>::infinity()
                              : (d < 0 ? -std::numeric_limits<float>::infinity() : 0.0f);
                }

                Rgb base;
                if (!p_bright) {
                    const float coarse = tileable_value_noise(8, 3, x, y, per);
                    const float fine = tileable_value_noise(24, 7, x, y, per);
                    const float grain = 1 + 0.4f * ((fine + coarse) * 0.5f - 0.5f);
                    base = fill * grain;
                    // Shade toward the rim: darkest at the edge, fading out 4.5 R deep.
                    const float t = 1 - I / 4.5f;
                    if (t > 1) {
                        base = base * 0.7f;
                    } else if (t >= 0) {
                        base = base * (1 - 0.3f * t * t);
                    }
                } else {
                    const float n = tileable_value_noise(24, 5, x, y, per);
                    const float k = 1 + 0.05f * (n - 0.5f);
                    // A light sheen from the top-left, fading out 3 R deep.
                    float sheen = clamp01(J);
                    const float fade = 1 - I / 3;
                    if (fade < 0) {
                        sheen = 0;
                    } else if (fade <= 1) {
                        sheen *= fade;
                    }
                    sheen = 0.18f * sheen;
                    base = (fill * k).lerp({1, 1, 1}, sheen);
                }
                if (p_lip >= 1 && y > lip_top && I > 1.8f) base = base * 0.68f;
                const Rgb dark = p_bright ? base * 0.55f : frame_dark;

                const Rgb G = gold_lo.lerp(gold_hi, J2);
                const Rgb E = gold * (0.75f + 0.1f * J2);
                const float inner = clamp01(d + 0.5f) * clamp01(inner_depth * R - d + 0.5f);
                const float rim = clamp01(d + 0.5f) * clamp01(rim_depth * R - d + 0.5f);
                const float edge = clamp01(d - inner_depth * R + 0.5f) * clamp01(edge_depth * R - d + 0.5f);

                c = base.lerp(dark, inner);
                c = c.lerp(G, rim);
                a = lerpf(a, p_gold.a, rim);
                c = c.lerp(E, edge);
                a = lerpf(a, p_gold.a, edge);

                if (!p_small) {
                    const float ex = std::min(x, w - x) - STUD_INSET * R;
                    const float ey = std::min(y, h - y) - STUD_INSET * R;
                    const float dist = std::sqrt(ex * ex + ey * ey);
                    const float stud = clamp01(STUD_RADIUS * R - dist + 0.5f);
                    c = c.lerp(G, stud);
                    a = lerpf(a, p_gold.a, stud);
                    const float dot = clamp01(STUD_DOT_RADIUS * R - dist + 0.5f);
                    c = c.lerp(dark, dot);
                    a = lerpf(a, p_fill.a, dot);
                }
            }

            uint8_t *px = pixels + (int64_t(row) * p_w + col) * 4;
            px[0] = to_byte(c.r * 255.0f);
            px[1] = to_byte(c.g * 255.0f);
            px[2] = to_byte(c.b * 255.0f);
            px[3] = to_byte(a * cov * 255.0f);
        }
    }
    return out;
}

// -- silhouette rings ---------------------------------------------------------------------------------------

enum Cell : uint8_t { CELL_EMPTY = 0, CELL_SOLID = 1, CELL_OUTSIDE = 2 };

// The region's silhouette on a grid padded by `pad` empty cells on every side, so neighbour tests near the
// region's border need no bounds checks. Cells end up solid, outside (reachable from the corner without
// crossing a solid cell) or empty (holes enclosed by the silhouette).
struct SilhouetteGrid {
    int64_t width = 0, height = 0;
    std::vector<uint8_t> cells;

    uint8_t at(int64_t p_x, int64_t p_y) const { return cells[size_t(p_y * width + p_x)]; }
};

static bool region_is_valid(const PackedByteArray &p_rgba, int32_t p_page_w, int32_t p_sx, int32_t p_sy,
                            int32_t p_w, int32_t p_h) {
    if (p_w <= 0 || p_h <= 0 || p_sx < 0 || p_sy < 0 || p_page_w <= 0) return false;
    if (int64_t(p_sx) + p_w > p_page_w) return false;
    // size >= page_w * (sy + h) * 4, rearranged into divisions so that the product cannot overflow.
    const int64_t rows = int64_t(p_sy) + p_h;
    return rows <= (p_rgba.size() / 4) / p_page_w;
}

static void mark_outside(SilhouetteGrid &r_grid) {
    const int64_t w = r_grid.width, h = r_grid.height;
    std::vector<int64_t> stack;
    // The corner cell lies in the padding and is never solid.
    r_grid.cells[0] = CELL_OUTSIDE;
    stack.push_back(0);
    const auto visit = [&](int64_t p_index) {
        if (r_grid.cells[size_t(p_index)] != CELL_EMPTY) return;
        r_grid.cells[size_t(p_index)] = CELL_OUTSIDE;
        stack.push_back(p_index);
    };
    while (!stack.empty()) {
        const int64_t i = stack.back();
        stack.pop_back();
        const int64_t x = i % w, y = i / w;
        if (x > 0) visit(i - 1);
        if (x < w - 1) visit(i + 1);
        if (y > 0) visit(i - w);
        if (y < h - 1) visit(i + w);
    }
}

static SilhouetteGrid build_silhouette(const PackedByteArray &p_rgba, int32_t p_page_w, int32_t p_sx,
                                       int32_t p_sy, int32_t p_w, int32_t p_h, int32_t p_amin,
                                       int32_t p_pad) {
    SilhouetteGrid grid;
    grid.width = int64_t(p_w) + 2 * p_pad;
    grid.height = int64_t(p_h) + 2 * p_pad;
    const int64_t gw = grid.width;
    std::vector<uint8_t> mask(size_t(gw * grid.height), CELL_EMPTY);
    const uint8_t *rgba = packed_read(p_rgba);
    for (int64_t y = 0; y < p_h; y++) {
        const uint8_t *alpha = rgba + ((p_sy + y) * p_page_w + p_sx) * 4 + 3;
        uint8_t *cell = mask.data() + (y + p_pad) * gw + p_pad;
        for (int64_t x = 0; x < p_w; x++) cell[x] = alpha[x * 4] >= p_amin ? CELL_SOLID : CELL_EMPTY;
    }
    // Close one-pixel gaps: read the mask, write the copy, so closed cells do not close further ones.
    grid.cells = mask;
    for (int64_t y = 1; y < grid.height - 1; y++) {
        for (int64_t x = 1; x < gw - 1; x++) {
            const int64_t i = y * gw + x;
            if (mask[size_t(i)]) continue;
            const bool across = mask[size_t(i - 1)] && mask[size_t(i + 1)];
            const bool down = mask[size_t(i - gw)] && mask[size_t(i + gw)];
            if (across || down) grid.cells[size_t(i)] = CELL_SOLID;
        }
    }
    mark_outside(grid);
    return grid;
}

static constexpr int32_t OUTLINE_PAD = 3, ELITE_PAD = 2;
static constexpr uint8_t OUTLINE_INNER_LUMINANCE = 10, OUTLINE_OUTER_LUMINANCE = 255;

template <typename Pred>
static bool any_of_8_neighbours(int64_t p_x, int64_t p_y, Pred p_pred) {
    for (int64_t dy = -1; dy <= 1; dy++) {
        for (int64_t dx = -1; dx <= 1; dx++) {
            if ((dx != 0 || dy != 0) && p_pred(p_x + dx, p_y + dy)) return true;
        }
    }
    return false;
}

PackedByteArray ShapeGen::elite_ring(const PackedByteArray &p_rgba, int32_t p_page_w, int32_t p_sx,
                                     int32_t p_sy, int32_t p_w, int32_t p_h, int32_t p_amin) const {
    PackedByteArray out;
    if (!region_is_valid(p_rgba, p_page_w, p_sx, p_sy, p_w, p_h)) return out;
    const SilhouetteGrid grid = build_silhouette(p_rgba, p_page_w, p_sx, p_sy, p_w, p_h, p_amin, ELITE_PAD);
    const int64_t ow = int64_t(p_w) + 2, oh = int64_t(p_h) + 2;
    out.resize(ow * oh * 4);
    uint8_t *px = packed_write(out);
    for (int64_t oy = 0; oy < oh; oy++) {
        for (int64_t ox = 0; ox < ow; ox++, px += 4) {
            const int64_t x = ox + 1, y = oy + 1;
            const bool touches = grid.at(x - 1, y) == CELL_SOLID || grid.at(x + 1, y) == CELL_SOLID ||
                                 grid.at(x, y - 1) == CELL_SOLID || grid.at(x, y + 1) == CELL_SOLID;
            const uint8_t v = grid.at(x, y) == CELL_OUTSIDE && touches ? 255 : 0;
            std::memset(px, v, 4);
        }
    }
    return out;
}

PackedByteArray ShapeGen::outline_ring(const PackedByteArray &p_rgba, int32_t p_page_w, int32_t p_sx,
                                       int32_t p_sy, int32_t p_w, int32_t p_h, int32_t p_amin) const {
    PackedByteArray out;
    if (!region_is_valid(p_rgba, p_page_w, p_sx, p_sy, p_w, p_h)) return out;
    const SilhouetteGrid grid = build_silhouette(p_rgba, p_page_w, p_sx, p_sy, p_w, p_h, p_amin, OUTLINE_PAD);
    const int64_t gw = grid.width;
    const int64_t ow = int64_t(p_w) + 4, oh = int64_t(p_h) + 4;
    // Ring 1 hugs the silhouette; ring 2 lies just outside ring 1 and is grown from ring 1 only.
    std::vector<uint8_t> ring1(grid.cells.size(), 0);
    for (int64_t y = 1; y <= oh; y++) {
        for (int64_t x = 1; x <= ow; x++) {
            if (grid.at(x, y) != CELL_OUTSIDE) continue;
            ring1[size_t(y * gw + x)] = any_of_8_neighbours(
                x, y, [&](int64_t p_x, int64_t p_y) { return grid.at(p_x, p_y) == CELL_SOLID; });
        }
    }
    out.resize(ow * oh * 2);
    uint8_t *px = packed_write(out);
    for (int64_t oy = 0; oy < oh; oy++) {
        for (int64_t ox = 0; ox < ow; ox++, px += 2) {
            const int64_t x = ox + 1, y = oy + 1;
            px[0] = px[1] = 0;
            if (ring1[size_t(y * gw + x)]) {
                px[0] = OUTLINE_INNER_LUMINANCE;
                px[1] = 255;
            } else if (grid.at(x, y) == CELL_OUTSIDE &&
                       any_of_8_neighbours(x, y, [&](int64_t p_x, int64_t p_y) {
                           return ring1[size_t(p_y * gw + p_x)] != 0;
                       })) {
                px[0] = OUTLINE_OUTER_LUMINANCE;
                px[1] = 255;
            }
        }
    }
    return out;
}

// clang-format off
void ShapeGen::_bind_methods() {
    ClassDB::bind_method(D_METHOD("blend_tiles", "dst", "dw", "dh", "src", "sw", "sh", "ops", "k"), &ShapeGen::blend_tiles);
    ClassDB::bind_method(D_METHOD("ui_frame", "w", "h", "R", "rr", "fill", "gold", "bright", "plain", "lip", "small", "per"), &ShapeGen::ui_frame);
    ClassDB::bind_method(D_METHOD("elite_ring", "rgba", "page_w", "sx", "sy", "w", "h", "amin"), &ShapeGen::elite_ring);
    ClassDB::bind_method(D_METHOD("outline_ring", "rgba", "page_w", "sx", "sy", "w", "h", "amin"), &ShapeGen::outline_ring);
}
// clang-format on

} // namespace oskel
