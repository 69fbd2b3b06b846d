/*
 * Replays the drawing commands recorded for a canvas item in software and yields an 8-bit RGBA
 * image, which can also be written as a PNG. Commands go one by one through a dispatcher to a
 * painter that holds the framebuffer and the current transform. Their order matters, because a
 * transform stays in force until the next one and blending depends on what is already there.
 * Shapes other than circles are split into triangles, and a shader callback blends each covered
 * pixel. Colours stay in floats until the final conversion.
 */
#include "kit/raster.hpp"

#include "kit/canvas.hpp"

#include <godot_cpp/classes/geometry2d.hpp>

#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>

using namespace godot;

namespace kit {

// Negative sizes become zero and give an empty buffer. The product is formed in size_t so that it
// is not computed in int, and the pixels start as transparent black.
Image::Image(int p_width, int p_height)
    : width(std::max(p_width, 0)), height(std::max(p_height, 0)),
      rgba(size_t(width) * size_t(height) * 4, 0) {}

// Packs a pixel as 0xRRGGBBAA, so opaque red reads 0xff0000ff. A position outside the image gives
// 0, which is also what a transparent black pixel gives.
uint32_t Image::at(int p_x, int p_y) const {
    if (!contains(p_x, p_y)) return 0;
    const uint8_t *p = &rgba[(size_t(p_y) * size_t(width) + size_t(p_x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool Image::operator==(const Image &p_other) const {
    return width == p_other.width && height == p_other.height && rgba == p_other.rgba;
}

int64_t covered_pixels(const Image &p_image) {
    int64_t count = 0;
    // Starts at byte 3 and steps by 4 to visit the alpha bytes alone; a pixel with colour but zero
    // alpha does not count.
    for (size_t i = 3; i < p_image.rgba.size(); i += 4) count += p_image.rgba[i] != 0;
    return count;
}

namespace {

using Rgba = std::array<float, 4>;

constexpr Rgba WHITE = {1, 1, 1, 1};
constexpr Rgba CLEAR = {0, 0, 0, 0};
// Custom-data source positions of textured instances are shifted by this much.
constexpr float SOURCE_SHIFT = 2048.0f;
// Thresholds 0 to 15 in row-major order, each occurring once, so keeping the cells below level L
// keeps L pixels of each 4 by 4 block. Level 4 keeps columns 0 and 2 of rows 0 and 2.
constexpr int BAYER4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

Rgba rgba_of(const Color &p_c) {
    return {p_c.r, p_c.g, p_c.b, p_c.a};
}

Rgba modulate(const Rgba &p_a, const Rgba &p_b) {
    return {p_a[0] * p_b[0], p_a[1] * p_b[1], p_a[2] * p_b[2], p_a[3] * p_b[3]};
}

bool finite(double p_v) {
    return std::isfinite(p_v);
}

// Float RGBA accumulation; the render target clamps each fragment to 0..1 before blending, as an 8-bit
// target does, and the blend is the canvas's "mix": rgb by source alpha, alpha by one.
struct Framebuffer {
    int width;
    int height;
    std::vector<float> px;

    Framebuffer(int p_width, int p_height)
        : width(std::max(p_width, 0)), height(std::max(p_height, 0)),
          px(size_t(width) * size_t(height) * 4, 0) {}

    // The position is not checked here; callers clip to the framebuffer first.
    void blend(int p_x, int p_y, const Rgba &p_src) {
        float s[4];
        // NaN has to be replaced before the clamp, since std::clamp hands a NaN back unchanged and
        // it would then stay in the buffer.
        for (int i = 0; i < 4; i++) s[i] = std::clamp(std::isnan(p_src[i]) ? 0.0f : p_src[i], 0.0f, 1.0f);
        if (s[3] <= 0) return;
        float *d = &px[(size_t(p_y) * size_t(width) + size_t(p_x)) * 4];
        // Half-opaque red over a clear pixel stores red 0.5 and alpha 0.5. On conversion 0.5 / 0.5
        // restores red to 255, while alpha 127.5 rounds to 128.
        for (int i = 0; i < 3; i++) d[i] = s[i] * s[3] + d[i] * (1 - s[3]);
        d[3] = s[3] + d[3] * (1 - s[3]);
    }

    // The blend leaves colours premultiplied by alpha, as on the GPU; the image holds straight alpha, as a
    // PNG does.
    Image to_image() const {
        Image image(width, height);
        for (size_t p = 0; p < px.size(); p += 4) {
            const float alpha = px[p + 3];
            for (size_t i = 0; i < 4; i++) {
                // Alpha itself is never divided, and a pixel with zero alpha skips the division by
                // zero. The clamp below takes off rounding that lands slightly above 1.
                const float value = i == 3 || alpha <= 0 ? px[p + i] : px[p + i] / alpha;
                image.rgba[p + i] = uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
            }
        }
        return image;
    }
};

// A vertex in screen pixels with the attributes interpolated across a triangle.
struct Vtx {
    double x = 0;
    double y = 0;
    Rgba col = WHITE;
    double u = 0;
    double v = 0;
};

// Twice the signed area of the triangle a, b, p: zero when p lies on the line, with the sign
// telling the side. For a (0, 0), b (4, 0) and p (0, 4) it gives 16, for an area of 8.
double edge(const Vtx &p_a, const Vtx &p_b, double p_px, double p_py) {
    return (p_b.x - p_a.x) * (p_py - p_a.y) - (p_b.y - p_a.y) * (p_px - p_a.x);
}

// With y pointing down and the triangle wound so that its interior is on the positive side, a top edge runs
// horizontally to the right and a left edge runs upwards. Centres exactly on such an edge are inside, those
// on the other edges outside, so shapes sharing an edge never both cover a pixel.
bool is_top_left(const Vtx &p_a, const Vtx &p_b) {
    const double dx = p_b.x - p_a.x;
    const double dy = p_b.y - p_a.y;
    return dy < 0 || (dy == 0 && dx > 0);
}

using Shader = std::function<void(int, int, const Vtx &)>;

// Calls the shader once for each pixel whose centre is inside, with attributes interpolated there.
// The vertices are taken by value because two of them may be swapped. The framebuffer only
// supplies the size to clip to; the shader does the writing.
void fill_triangle(const Framebuffer &p_fb, Vtx p_a, Vtx p_b, Vtx p_c, const Shader &p_shade) {
    for (const Vtx *v : {&p_a, &p_b, &p_c}) {
        // One NaN or infinite coordinate drops the whole triangle, as neither the edge tests nor
        // the integer bounds would mean anything with it.
        if (!finite(v->x) || !finite(v->y)) return;
    }
    double area = edge(p_a, p_b, p_c.x, p_c.y);
    if (area == 0) return;
    // Swapping two vertices, attributes included, reverses the winding. The tests below can then
    // take the inside as positive, whichever way round the caller or a mirroring transform left
    // the triangle.
    if (area < 0) {
        std::swap(p_b, p_c);
        area = -area;
    }
    // The upper bounds are exclusive: an extent from 1.2 to 3.7 visits columns 1, 2 and 3.
    // Clipping to the framebuffer here is what allows blend to index without a check.
    const double min_x = std::max(0.0, std::floor(std::min({p_a.x, p_b.x, p_c.x})));
    const double max_x = std::min(double(p_fb.width), std::ceil(std::max({p_a.x, p_b.x, p_c.x})));
    const double min_y = std::max(0.0, std::floor(std::min({p_a.y, p_b.y, p_c.y})));
    const double max_y = std::min(double(p_fb.height), std::ceil(std::max({p_a.y, p_b.y, p_c.y})));
    // Each flag belongs to the edge opposite the vertex it is named after, matching wa, wb and wc
    // below.
    const bool tl_a = is_top_left(p_b, p_c);
    const bool tl_b = is_top_left(p_c, p_a);
    const bool tl_c = is_top_left(p_a, p_b);
    for (int y = int(min_y); y < int(max_y); y++) {
        const double py = y + 0.5;
        for (int x = int(min_x); x < int(max_x); x++) {
            const double px = x + 0.5;
            const double wa = edge(p_b, p_c, px, py);
            const double wb = edge(p_c, p_a, px, py);
            const double wc = edge(p_a, p_b, px, py);
            if (wa < 0 || wb < 0 || wc < 0) continue;
            // An exact zero means the centre lies on that edge. Two neighbours with the same
            // winding run along their shared edge in opposite directions, so just one of them
            // finds it top-left and takes the pixel.
            if ((wa == 0 && !tl_a) || (wb == 0 && !tl_b) || (wc == 0 && !tl_c)) continue;
            // The three edge values add up to area, so the weights add up to 1. At vertex a, wa
            // equals area and the other two are zero, which yields the attributes of a itself.
            const double la = wa / area;
            const double lb = wb / area;
            const double lc = wc / area;
            Vtx f;
            f.x = px;
            f.y = py;
            for (int i = 0; i < 4; i++) f.col[i] = float(la * p_a.col[i] + lb * p_b.col[i] + lc * p_c.col[i]);
            f.u = la * p_a.u + lb * p_b.u + lc * p_c.u;
            f.v = la * p_a.v + lb * p_b.v + lc * p_c.v;
            p_shade(x, y, f);
        }
    }
}

// The corners have to follow the outline, since the quad is split along the diagonal from a to c.
// The edge rule gives centres on that diagonal to one half only, so translucent quads show no
// seam.
void fill_quad(const Framebuffer &p_fb, const Vtx &p_a, const Vtx &p_b, const Vtx &p_c, const Vtx &p_d,
               const Shader &p_shade) {
    fill_triangle(p_fb, p_a, p_b, p_c, p_shade);
    fill_triangle(p_fb, p_a, p_c, p_d, p_shade);
}

// Texture pixels as the stand-in's texture helper hands them out.
struct Texels {
    int width = 0;
    int height = 0;
    // Borrowed, not owned: the pixels have to stay alive while a shader that copied this struct is
    // running.
    const uint8_t *rgba = nullptr;

    bool valid() const { return rgba != nullptr && width > 0 && height > 0; }
    Rgba at(int64_t p_x, int64_t p_y) const {
        // Positions outside the texture read as transparent instead of repeating the border, and
        // blend then leaves the target alone.
        if (!valid() || p_x < 0 || p_y < 0 || p_x >= width || p_y >= height) return CLEAR;
        const uint8_t *p = rgba + (size_t(p_y) * size_t(width) + size_t(p_x)) * 4;
        return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
    }
};

// Floor, not truncation, keeps -0.5 at texel -1 instead of pulling it to 0. Non-finite input also
// gives -1, which Texels::at treats as outside, and the clamp keeps the conversion within int64_t.
int64_t texel_index(double p_coord) {
    if (!finite(p_coord)) return -1;
    return int64_t(std::floor(std::clamp(p_coord, -1e15, 1e15)));
}

// A texel index wrapped into 0 .. p_size - 1, for repeated textures.
int64_t wrapped(int64_t p_index, int p_size) {
    // The remainder takes the sign of the dividend, hence the second step: for size 8, index -1
    // gives -1, then 7. The size has to be above zero.
    return ((p_index % p_size) + p_size) % p_size;
}

// Draws in local coordinates under the current transform. The material is held by reference and
// has to outlive the painter. Shaders made here refer to the framebuffer and are used up within
// the call that creates them.
class Painter {
public:
    Painter(int p_width, int p_height, const QuadMaterial &p_material)
        : fb(p_width, p_height), material(p_material) {}

    Image finish() const { return fb.to_image(); }

    // Replaces the transform instead of combining it with the previous one; what is already
    // painted stays as it is.
    void set_transform(const Transform2D &p_xf) { xf = p_xf; }

    void rect(const Rect2 &p_rect, const Color &p_col) {
        const Rect2 r = p_rect.abs();
        const Rgba col = rgba_of(p_col);
        fill_quad(fb, at(r.position.x, r.position.y, col), at(r.position.x + r.size.x, r.position.y, col),
                  at(r.position.x + r.size.x, r.position.y + r.size.y, col),
                  at(r.position.x, r.position.y + r.size.y, col), flat_shader());
    }

    // A texture region: a negative width or height flips the texture over the rect's absolute extent (the
    // engine's flip flags), transpose swaps the source axes, clip_uv keeps samples inside the source region.
    void texture_region(const Rect2 &p_dst, const Texels &p_tex, const Rect2 &p_src, const Color &p_modulate,
                        bool p_transpose, bool p_clip_uv, bool p_tile = false) {
        // The sign only selects the flip. The position stays the left or top edge, so x 10 with
        // width -8 covers 10 to 18, mirrored.
        const bool flip_h = p_dst.size.x < 0;
        const bool flip_v = p_dst.size.y < 0;
        const double x0 = p_dst.position.x;
        const double y0 = p_dst.position.y;
        const double x1 = x0 + std::abs(p_dst.size.x);
        const double y1 = y0 + std::abs(p_dst.size.y);
        const Rgba col = rgba_of(p_modulate);
        // Unit coordinates of the four corners in the source, then mapped to texels.
        double corner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (auto &c : corner) {
            // The swap comes before the flips, so a flip reverses a source axis. With transpose,
            // flip_h reverses source x, which then runs down the destination.
            if (p_transpose) std::swap(c[0], c[1]);
            if (flip_h) c[0] = 1 - c[0];
            if (flip_v) c[1] = 1 - c[1];
        }
        const double pos[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        Vtx v[4];
        for (int i = 0; i < 4; i++) {
            v[i] = at(pos[i][0], pos[i][1], col);
            // These are texel units, not 0 to 1. A negative source size makes the coordinate run
            // backwards from the source position.
            v[i].u = p_src.position.x + corner[i][0] * p_src.size.x;
            v[i].v = p_src.position.y + corner[i][1] * p_src.size.y;
        }
        const Texels tex = p_tex;
        const Rect2 src = p_src.abs();
        Framebuffer &target = fb;
        fill_quad(fb, v[0], v[1], v[2], v[3],
                  [&target, tex, src, p_clip_uv, p_tile](int x, int y, const Vtx &f) {
                      double u = f.u;
                      double v = f.v;
                      // As the engine's canvas shader does: the coordinates are clamped to the source rect.
                      if (p_clip_uv) {
                          u = std::clamp(u, double(src.position.x), double(src.position.x + src.size.x));
                          v = std::clamp(v, double(src.position.y), double(src.position.y + src.size.y));
                      }
                      int64_t tx = texel_index(u);
                      int64_t ty = texel_index(v);
                      // Without a valid texture there is no size to wrap by, and the remainder
                      // would divide by zero.
                      if (p_tile && tex.valid()) {
                          tx = wrapped(tx, tex.width);
                          ty = wrapped(ty, tex.height);
                      }
                      // With no texture the region is filled with the plain modulate colour.
                      target.blend(x, y, modulate(tex.valid() ? tex.at(tx, ty) : WHITE, f.col));
                  });
    }

    // A line of width w is the quad of half-width w / 2 around it, flush with its end points; widths of zero
    // or below are the engine's thin lines, one pixel wide.
    void line(const Vector2 &p_a, const Vector2 &p_b, const Rgba &p_ca, const Rgba &p_cb, double p_width) {
        const double w = p_width > 0 ? p_width : 1.0;
        const double dx = double(p_b.x) - p_a.x;
        const double dy = double(p_b.y) - p_a.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // Written as a negation so that a NaN length is rejected together with zero, before the
        // division by len.
        if (!(len > 0)) return;
        // The unit normal scaled to half the width. From (0, 0) to (10, 0) with width 2 it is (0,
        // 1), so the quad spans y from -1 to 1. The width is in local units, so the transform
        // scales it too.
        const double nx = -dy / len * w / 2;
        const double ny = dx / len * w / 2;
        // Both corners at an end share that end's colour, which makes the colour change along the
        // line and not across it.
        fill_quad(fb, at(p_a.x + nx, p_a.y + ny, p_ca), at(p_b.x + nx, p_b.y + ny, p_cb),
                  at(p_b.x - nx, p_b.y - ny, p_cb), at(p_a.x - nx, p_a.y - ny, p_ca), flat_shader());
    }

    void circle(const Vector2 &p_centre, double p_radius, const Color &p_col) {
        if (!(p_radius > 0) || !finite(p_radius)) return;
        // The bounding box of the transformed circle; each pixel centre is tested in local coordinates.
        const Transform2D inv = xf.affine_inverse();
        // All four corners are needed, because under rotation or skew any of them can be the
        // extreme one.
        const Vector2 corners[4] = {xf.xform(p_centre + Vector2(-p_radius, -p_radius)),
                                    xf.xform(p_centre + Vector2(p_radius, -p_radius)),
                                    xf.xform(p_centre + Vector2(p_radius, p_radius)),
                                    xf.xform(p_centre + Vector2(-p_radius, p_radius))};
        double min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
        for (const Vector2 &c : corners) {
            min_x = std::min(min_x, double(c.x));
            max_x = std::max(max_x, double(c.x));
            min_y = std::min(min_y, double(c.y));
            max_y = std::max(max_y, double(c.y));
        }
        if (!finite(min_x) || !finite(max_x) || !finite(min_y) || !finite(max_y)) return;
        const int x0 = int(std::max(0.0, std::floor(min_x)));
        const int x1 = int(std::min(double(fb.width), std::ceil(max_x)));
        const int y0 = int(std::max(0.0, std::floor(min_y)));
        const int y1 = int(std::min(double(fb.height), std::ceil(max_y)));
        const double r2 = p_radius * p_radius;
        for (int y = y0; y < y1; y++) {
            for (int x = x0; x < x1; x++) {
                const Vector2 local = inv.xform(Vector2(x + 0.5f, y + 0.5f));
                const double ddx = double(local.x) - p_centre.x;
                const double ddy = double(local.y) - p_centre.y;
                // The comparison is strict, so a centre exactly on the circle stays unpainted.
                // Each pixel is visited once, which keeps a translucent disc even.
                if (ddx * ddx + ddy * ddy < r2) fb.blend(x, y, rgba_of(p_col));
            }
        }
    }

    // Triangles with per-vertex colours and, with a texture, normalised uvs.
    void triangles(const std::vector<std::array<int32_t, 3>> &p_tris, const PackedVector2Array &p_points,
                   const PackedColorArray &p_colors, const PackedVector2Array &p_uvs, const Texels &p_tex) {
        const int64_t n = p_points.size();
        // Colours count as per-vertex only if there is one for each point. Otherwise the first
        // colour serves the whole mesh, or white if there is none; uvs are likewise used only when
        // their count matches.
        const bool per_vertex = p_colors.size() == n;
        const Rgba single = p_colors.size() > 0 ? rgba_of(p_colors[0]) : WHITE;
        const bool has_uv = p_uvs.size() == n;
        const Texels tex = p_tex;
        Framebuffer &target = fb;
        const bool repeat = material.repeat_textures;
        const Shader shade = [&target, tex, has_uv, repeat](int x, int y, const Vtx &f) {
            Rgba texel = WHITE;
            if (tex.valid() && has_uv) {
                int64_t tx = texel_index(f.u * tex.width), ty = texel_index(f.v * tex.height);
                // Wrapping would turn the -1 that stands for a non-finite coordinate into the last
                // texel, 7 for a width of 8. Leaving it unwrapped keeps such pixels transparent.
                if (repeat && finite(f.u * tex.width) && finite(f.v * tex.height)) {
                    tx = wrapped(tx, tex.width);
                    ty = wrapped(ty, tex.height);
                }
                texel = tex.at(tx, ty);
            } else if (tex.valid()) {
                // A texture without usable uvs tints the whole mesh with its first texel.
                texel = tex.at(0, 0);
            }
            target.blend(x, y, modulate(texel, f.col));
        };
        for (const auto &t : p_tris) {
            Vtx v[3];
            bool in_range = true;
            for (int k = 0; k < 3; k++) {
                const int32_t i = t[k];
                // A bad index drops only its own triangle; the others are still drawn.
                if (i < 0 || i >= n) {
                    in_range = false;
                    break;
                }
                v[k] = at(p_points[i].x, p_points[i].y, per_vertex ? rgba_of(p_colors[i]) : single);
                if (has_uv) {
                    v[k].u = p_uvs[i].x;
                    v[k].v = p_uvs[i].y;
                }
            }
            if (in_range) fill_triangle(fb, v[0], v[1], v[2], shade);
        }
    }

    // One instance of the unit quad under the canvas transform, shaded by the reference canvas material.
    void instance(const float *p_f, bool p_has_color, bool p_has_custom, const Texels &p_tex) {
        // The first eight floats are two rows of four: the x axis is in 0 and 4, the y axis in 1
        // and 5, the origin in 3 and 7, while 2 and 6 are not read. Colour follows at 8, and
        // custom data at 12, or at 8 when there is no colour.
        const Transform2D inst(Vector2(p_f[0], p_f[4]), Vector2(p_f[1], p_f[5]), Vector2(p_f[3], p_f[7]));
        const Transform2D saved = xf;
        // The instance transform applies first, then the canvas one. It has to be in place before
        // at() maps the corners, and the saved one is put back at the end so that instances do not
        // pile up.
        xf = saved * inst;
        Rgba col = p_has_color ? Rgba{p_f[8], p_f[9], p_f[10], p_f[11]} : WHITE;
        const float *custom = p_has_custom ? p_f + (p_has_color ? 12 : 8) : nullptr;
        const float zero[4] = {0, 0, 0, 0};
        // All-zero custom data means level 0 and no width of its own, which the flat material
        // draws as a solid quad.
        if (custom == nullptr) custom = zero;
        Vtx v[4] = {at(0, 0, col), at(1, 0, col), at(1, 1, col), at(0, 1, col)};
        const double unit[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; i++) {
            v[i].u = unit[i][0];
            v[i].v = unit[i][1];
        }
        // Instance size in its own pixels: the lengths of its axes.
        const double span_x = std::hypot(p_f[0], p_f[4]);
        const double span_y = std::hypot(p_f[1], p_f[5]);
        const bool mirrored = p_f[0] < 0;
        if (p_tex.valid()) {
            fill_quad(fb, v[0], v[1], v[2], v[3],
                      textured_material(p_tex, col, custom, span_x, span_y, mirrored));
        } else {
            fill_quad(fb, v[0], v[1], v[2], v[3], flat_material(col, custom, span_x, span_y));
        }
        xf = saved;
    }

private:
    // Maps a local point through the transform in force at the time of the call; u and v stay 0
    // for the caller to fill in.
    Vtx at(double p_x, double p_y, const Rgba &p_col) const {
        const Vector2 p = xf.xform(Vector2(float(p_x), float(p_y)));
        Vtx v;
        v.x = p.x;
        v.y = p.y;
        v.col = p_col;
        return v;
    }

    Shader flat_shader() {
        Framebuffer &target = fb;
        return [&target](int x, int y, const Vtx &f) { target.blend(x, y, f.col); };
    }

    // Custom data (level + row phase / 4, column phase, 0, width): the pixel in column i and row j of the
    // quad is kept where bayer4 at (column phase + i, row phase + j) is below the level. Level 0 is solid.
    Shader flat_material(const Rgba &p_col, const float *p_custom, double p_span_x, double p_span_y) {
        Framebuffer &target = fb;
        const double level = std::floor(p_custom[0]);
        // A value of 6.5 splits into level 6 and row phase 0.5 * 4 = 2. A fraction that rounds up
        // to 4 is folded back to phase 0 by the mask.
        const int row_phase = int(std::lround((p_custom[0] - level) * 4)) & 3;
        const int col_phase = int(p_custom[1]) & 3;
        // A stored width overrides the measured one; zero falls back to the length of the x axis.
        const double width = std::abs(p_custom[3]) > 0 ? std::abs(p_custom[3]) : p_span_x;
        return [&target, p_col, level, row_phase, col_phase, width, p_span_y](int x, int y, const Vtx &f) {
            if (level > 0) {
                const int64_t i = texel_index(f.u * width);
                const int64_t j = texel_index(f.v * p_span_y);
                // At level 6 the six thresholds 0 to 5 pass and the other ten cells are left out.
                // From 16 up, no threshold is high enough to drop a pixel.
                if (BAYER4[((row_phase + j) & 3) * 4 + ((col_phase + i) & 3)] >= level) return;
            }
            target.blend(x, y, p_col);
        };
    }

    // Custom data (source x - 2048, source y - 2048, source w, source h, negated for a rimmed sprite). A
    // rimmed instance is the sprite grown by the rim margin on every side, with its colour's alpha carrying
    // rim alpha + 1; its rim copies are drawn beneath the sprite, in offset order, as the direct path does.
    Shader textured_material(const Texels &p_tex, const Rgba &p_col, const float *p_custom, double p_span_x,
                             double p_span_y, bool p_mirrored) {
        Framebuffer &target = fb;
        const double sx = p_custom[0] + SOURCE_SHIFT;
        const double sy = p_custom[1] + SOURCE_SHIFT;
        const double sw = p_custom[2];
        const double sh = std::abs(p_custom[3]);
        const bool rimmed = p_custom[3] < 0;
        // A 20 pixel span around a 16 pixel source leaves a margin of 2 on each side, so lx below
        // runs from -2 to 18 and the sprite occupies 0 to 16.
        const double pad_x = rimmed ? (p_span_x - sw) / 2 : 0;
        const double pad_y = rimmed ? (p_span_y - sh) / 2 : 0;
        Rgba sprite_col = p_col;
        Rgba rim_col = rgba_of(material.rim_color);
        if (rimmed) {
            // An instance alpha of 1.5 gives the rim alpha 0.5, replacing the alpha of the
            // material's rim colour. The sprite is then set to 1, as its own alpha slot was used
            // to carry the rim's.
            rim_col[3] = p_col[3] - 1;
            sprite_col[3] = 1;
        }
        std::vector<Vector2> offsets = rimmed ? material.rim_offsets : std::vector<Vector2>();
        const Texels tex = p_tex;
        return [&target, tex, sx, sy, sw, sh, pad_x, pad_y, sprite_col, rim_col, offsets, p_span_x, p_span_y,
                p_mirrored](int x, int y, const Vtx &f) {
            // The fragment in the sprite's own pixels, x running along the instance's x axis.
            const double lx = f.u * p_span_x - pad_x;
            const double ly = f.v * p_span_y - pad_y;
            auto sample = [&](double p_lx, double p_ly, Rgba &r_out) {
                // Positions beyond the source rectangle are refused, so the margin does not pick
                // up neighbouring texels of a shared texture. The negated form refuses NaN as
                // well.
                if (!(p_lx >= 0 && p_lx < sw && p_ly >= 0 && p_ly < sh)) return false;
                r_out = tex.at(texel_index(sx + p_lx), texel_index(sy + p_ly));
                return true;
            };
            Rgba texel;
            for (const Vector2 &o : offsets) {
                // Offsets are in canvas pixels; a mirrored instance's x axis points the other way.
                const double ox = p_mirrored ? -o.x : o.x;
                // Subtracting the offset moves the copy towards it: with offset (1, 0), the
                // fragment at 16.5 samples 15.5, so the rim shows one pixel past the right side of
                // a 16 pixel sprite.
                if (sample(lx - ox, ly - o.y, texel)) target.blend(x, y, modulate(texel, rim_col));
            }
            if (sample(lx, ly, texel)) target.blend(x, y, modulate(texel, sprite_col));
        };
    }

    Framebuffer fb;
    const QuadMaterial &material;
    Transform2D xf;
};

// An invalid RID gives an empty result, which the shaders treat as untextured and not as
// transparent.
Texels texels_of(const RID &p_texture) {
    Texels out;
    if (!p_texture.is_valid()) return out;
    const TexturePixels px = texture_pixels(p_texture);
    out.width = px.width;
    out.height = px.height;
    out.rgba = px.rgba;
    return out;
}

// Leftover indices are dropped: a count of 7 gives two triples. The count must not exceed the
// array's size; the index values themselves are checked later, in Painter::triangles.
std::vector<std::array<int32_t, 3>> triples(const PackedInt32Array &p_indices, int64_t p_count) {
    std::vector<std::array<int32_t, 3>> out;
    for (int64_t i = 0; i + 2 < p_count; i += 3)
        out.push_back({p_indices[i], p_indices[i + 1], p_indices[i + 2]});
    return out;
}

std::vector<std::array<int32_t, 3>> sequential_triples(int64_t p_points) {
    std::vector<std::array<int32_t, 3>> out;
    for (int64_t i = 0; i + 2 < p_points; i += 3) out.push_back({int32_t(i), int32_t(i + 1), int32_t(i + 2)});
    return out;
}

// A missing entry falls back to the first colour, and an empty array to white.
Rgba color_at(const PackedColorArray &p_colors, int64_t p_index) {
    if (p_colors.size() == 0) return WHITE;
    if (p_index < p_colors.size()) return rgba_of(p_colors[p_index]);
    return rgba_of(p_colors[0]);
}

void paint_polyline(Painter &p_painter, const PackedVector2Array &p_points, const PackedColorArray &p_colors,
                    double p_width) {
    // With one colour per point, each segment blends from its own point's colour to the next. With
    // another count the first colour is used throughout. Segments are drawn separately, with no
    // join geometry between them.
    const bool per_vertex = p_colors.size() == p_points.size();
    for (int64_t i = 0; i + 1 < p_points.size(); i++) {
        const Rgba a = per_vertex ? color_at(p_colors, i) : color_at(p_colors, 0);
        const Rgba b = per_vertex ? color_at(p_colors, i + 1) : color_at(p_colors, 0);
        p_painter.line(p_points[i], p_points[i + 1], a, b, p_width);
    }
}

void paint_multiline(Painter &p_painter, const PackedVector2Array &p_points, const PackedColorArray &p_colors,
                     double p_width) {
    const int64_t n = p_points.size();
    // Points are taken in pairs, so an odd last point is ignored.
    for (int64_t i = 0; i + 1 < n; i += 2) {
        Rgba a = color_at(p_colors, 0);
        Rgba b = a;
        // Six points accept six colours, one per end, or three, one per segment. Other counts use
        // the first colour for all segments.
        if (p_colors.size() == n) {
            a = color_at(p_colors, i);
            b = color_at(p_colors, i + 1);
        } else if (p_colors.size() == n / 2) {
            a = b = color_at(p_colors, i / 2);
        }
        p_painter.line(p_points[i], p_points[i + 1], a, b, p_width);
    }
}

void paint_multimesh(Painter &p_painter, const RID &p_multimesh, const RID &p_texture) {
    const MultimeshInfo info = multimesh_info(p_multimesh);
    // Painter::instance reads the 2D layout only, so other transform formats are skipped. A stride
    // of zero has to be stopped here because the buffer size is divided by it below.
    if (!info.exists || info.transform_format != 0 || info.stride <= 0) return;
    int64_t visible = info.visible_instances < 0 ? info.instance_count : info.visible_instances;
    // A negative visible count means all instances. The cap keeps reads to whole instances in the
    // buffer: 40 floats with stride 16 allow two.
    visible = std::min<int64_t>(visible, info.buffer.size() / info.stride);
    const float *data = info.buffer._standin_data();
    const Texels tex = texels_of(p_texture);
    for (int64_t i = 0; i < visible; i++) {
        p_painter.instance(data + i * info.stride, info.use_colors, info.use_custom_data, tex);
    }
}

// Picks the drawing method by command name and reads the arguments by position. The size checks
// guard that indexing; an unknown name or a short list is passed over without effect.
void paint(Painter &p_painter, const CanvasCmd &p_cmd) {
    const std::vector<Variant> &a = p_cmd.args;
    const std::string &name = p_cmd.name;
    if (name == "canvas_item_add_set_transform" && a.size() >= 1) {
        p_painter.set_transform(a[0]);
    } else if (name == "canvas_item_add_rect" && a.size() >= 2) {
        p_painter.rect(a[0], a[1]);
    } else if (name == "canvas_item_add_texture_rect_region" && a.size() >= 6) {
        p_painter.texture_region(a[0], texels_of(a[1]), a[2], a[3], a[4], a[5]);
    } else if (name == "canvas_item_add_texture_rect" && a.size() >= 5) {
        const Rect2 dst = a[0];
        const Texels tex = texels_of(a[1]);
        const bool tile = a[2];
        // A tiled source is as large as the destination, giving one texel per unit, and the
        // sampler wraps it: for a 16 pixel texture, coordinate 39.5 lands on texel 39 and wraps to
        // 7. Otherwise the whole texture is stretched over the rectangle.
        const Rect2 src = tile ? Rect2(0, 0, std::abs(dst.size.x), std::abs(dst.size.y))
                               : Rect2(0, 0, float(tex.width), float(tex.height));
        p_painter.texture_region(dst, tex, src, a[3], a[4], false, tile);
    } else if (name == "canvas_item_add_line" && a.size() >= 4) {
        const Rgba col = rgba_of(a[2]);
        p_painter.line(a[0], a[1], col, col, double(a[3]));
    } else if (name == "canvas_item_add_polyline" && a.size() >= 3) {
        paint_polyline(p_painter, a[0], a[1], double(a[2]));
    } else if (name == "canvas_item_add_multiline" && a.size() >= 3) {
        paint_multiline(p_painter, a[0], a[1], double(a[2]));
    } else if (name == "canvas_item_add_polygon" && a.size() >= 4) {
        const PackedVector2Array points = a[0];
        // The triangulation is a flat list of point indices. It is empty when the polygon cannot
        // be triangulated, and then nothing is drawn.
        const PackedInt32Array tris = Geometry2D::get_singleton()->triangulate_polygon(points);
        p_painter.triangles(triples(tris, tris.size()), points, a[1], a[2], texels_of(a[3]));
    } else if (name == "canvas_item_add_triangle_array" && a.size() >= 8) {
        const PackedInt32Array indices = a[0];
        const PackedVector2Array points = a[1];
        const int64_t count = a.size() >= 9 ? int64_t(a[8]) : -1;
        std::vector<std::array<int32_t, 3>> tris;
        // Without indices the points themselves are taken three at a time. The count is in
        // triangles, hence the factor 3: a count of 2 with 12 indices uses the first 6. A negative
        // count uses them all.
        if (indices.size() > 0) {
            tris =
                triples(indices, count < 0 ? indices.size() : std::min<int64_t>(count * 3, indices.size()));
        } else {
            tris =
                sequential_triples(count < 0 ? points.size() : std::min<int64_t>(count * 3, points.size()));
        }
        p_painter.triangles(tris, points, a[2], a[3], texels_of(a[7]));
    } else if (name == "canvas_item_add_circle" && a.size() >= 3) {
        p_painter.circle(a[0], double(a[1]), a[2]);
    } else if (name == "canvas_item_add_multimesh" && a.size() >= 2) {
        paint_multimesh(p_painter, a[0], a[1]);
    }
}

} // namespace

Image rasterize(RID p_ci, int p_width, int p_height) {
    // The temporary material lives until this whole expression is done, which covers the painter's
    // reference to it.
    return rasterize(p_ci, p_width, p_height, QuadMaterial());
}

// Each call starts from a clear framebuffer and a default transform, so nothing carries over
// between items or calls.
Image rasterize(RID p_ci, int p_width, int p_height, const QuadMaterial &p_material) {
    Painter painter(p_width, p_height, p_material);
    for (const CanvasCmd &cmd : canvas_log(p_ci)) paint(painter, cmd);
    return painter.finish();
}

// Returns true only once the file is both written and closed. An empty image is refused before the
// path is opened, so an existing file there is left alone.
bool write_png(const Image &p_image, const std::string &p_path) {
    if (p_image.width <= 0 || p_image.height <= 0) return false;
    FILE *file = std::fopen(p_path.c_str(), "wb");
    if (file == nullptr) return false;
    // libpng's simplified interface expects the struct zeroed, with the version set, before use.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(p_image.width);
    png.height = png_uint_32(p_image.height);
    png.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that the rows are tightly packed, as they are in rgba.
    const bool ok = png_image_write_to_stdio(&png, file, 0, p_image.rgba.data(), 0, nullptr) != 0;
    png_image_free(&png);
    // Closing flushes buffered data, so a full disk may show up only here; the result therefore
    // counts as much as the write's. On failure the partial file is removed.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        std::remove(p_path.c_str());
        return false;
    }
    return true;
}

} // namespace kit
