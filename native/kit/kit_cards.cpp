// The card figures: the orbit ring with its bodies' trails and the bodies themselves (small orbs in five
// styles), the dome over the hero, the zone ring, the chain between two points, the wings, the lobbed orb,
// the moth swarm, the eye and the balance scale that carries it, and the marks over marked enemies (an eye
// and a ring each, all in one mesh). Every figure is a function of its arguments and the card's state
// Dictionary, whose "t" is the card's own clock; the scripts' global `time` only animates the glow
// sprites, the marks' bob and blink.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "core/pixel_round.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/classes/geometry2d.hpp>
#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Three sorts of names: Variants are keys of the card Dictionaries, StringNames are properties
// read from enemy objects through kit_prop, and Strings are the orb styles. "pos" therefore occurs
// twice, as the key `pos` and as the property `enemy_pos`.
struct CardKeys {
    Variant o = String("o"), hist = String("hist"), col = String("col"), life = String("life"),
            age = String("age"), r = String("r"), n = String("n"), angle = String("angle"), t = String("t"),
            dur = String("dur"), hot = String("hot"), z = String("z"), pos = String("pos"), a = String("a"),
            b = String("b"), seed = String("seed"), c = String("c"), dir = String("dir"),
            open = String("open"), style = String("style"), e = String("e"), t0 = String("t0");
    StringName dead = StringName("dead"), hidden = StringName("hidden"), enemy_pos = StringName("pos"),
               enemy_r = StringName("r"), air = StringName("air"), curse = StringName("curse");
    String scythe = String("scythe"), glass = String("glass"), candle = String("candle"),
           lantern = String("lantern");
};

const CardKeys &keys() {
    return engine_names<CardKeys>();
}

// A missing number reads as 0. A card without "life" thus makes t / life infinite or NaN, which
// the finite tests in card_links and card_wings turn into drawing nothing.
double num(const Dictionary &p_d, const Variant &p_key) {
    return double(kit_get(p_d, p_key));
}

// Every card glow is boosted: the nominal alpha, as a 32-bit float, times 1.3, capped at 1.
void card_glow(FxDraw *p_fx, Object *p_ci, const Vector2 &p_c, double p_rx, double p_ry, const Color &p_rgb,
               double p_alpha, double p_time) {
    // A nominal 0.4 becomes 0.52, and from about 0.77 up the result is 1. The value is made 32-bit
    // before the multiplication, so moving the casts can change the last bit.
    const float alpha = std::min(1.0f, float(double(float(p_alpha)) * 1.3));
    // The test sits here so that callers can pass positions and sizes straight from their
    // formulas.
    if (!kit_finite(p_c) || !kit_finite(p_rx) || !kit_finite(p_ry) || !kit_finite(alpha)) return;
    p_fx->glow(p_ci, p_c, p_rx, p_ry, Color(p_rgb.r, p_rgb.g, p_rgb.b, alpha), p_time);
}

// The card hot colour: each channel 62% of the way toward (1, 1, 0.95).
Color card_hot(const Color &p_c, float p_alpha) {
    // A channel of 0.5 becomes 0.81 in red and green and 0.779 in blue. A blue above 0.95 is
    // lowered slightly, which keeps the hot colour warm.
    return Color(p_c.r + (1 - p_c.r) * 0.62f, p_c.g + (1 - p_c.g) * 0.62f, p_c.b + (0.95f - p_c.b) * 0.62f,
                 p_alpha);
}

// Drops a line with an unusable end or colour, so the figures can compute their points without
// testing them one by one. The width is not tested; callers pass constants.
void card_line(const DrawRoute &p_out, const Vector2 &p_a, const Vector2 &p_b, const Color &p_col,
               float p_width) {
    if (kit_finite(p_a) && kit_finite(p_b) && kit_finite(p_col)) p_out.line(p_a, p_b, p_col, p_width);
}

// Body i of an orbit: on an ellipse squashed to 0.6 above the hero, growing in over the orbit's first 0.3 s.
Vector2 orbit_point(const Dictionary &p_o, int64_t p_i, const Vector2 &p_hero) {
    const CardKeys &k = keys();
    // A missing "age" counts as 1 and so as fully grown. At age 0.15, g is 0.5 and the radius is
    // 75% of its final value.
    const double g = double(kit_get(p_o, k.age, 1.0)) / 0.3;
    const double grow = g < 0 ? 0.0 : g > 1 ? 1.0 : ease_out(g);
    // The bodies are spread evenly by index: with n = 4 and angle 0, body 1 is a quarter turn on.
    // The callers loop over indices below n, so the divisor is not zero there.
    const double theta = Math::TAU * double(p_i) / num(p_o, k.n) + num(p_o, k.angle);
    const float radius = float(num(p_o, k.r) * grow);
    return p_hero + Vector2(0, -12) +
           Vector2(float(std::cos(theta)) * radius, 0.6f * float(std::sin(theta)) * radius);
}

// A closed ring of p_points + 1 points (the last repeating the first) into the kit's stroke buffers, with
// one width for all and the alpha of each point from p_alpha.
template <typename PointAt, typename AlphaAt>
void fill_ring(KitDraw &p_kit, int32_t p_points, float p_width, const PointAt &p_point_at,
               const AlphaAt &p_alpha_at) {
    // The buffers belong to the KitDraw and are shared with the lens, bowl, arc and trail code, so
    // a ring lasts until the next figure writes them. Draw it before calling anything else that
    // strokes.
    p_kit.stroke_pts.resize(p_points + 1);
    p_kit.stroke_wd.resize(p_points + 1);
    p_kit.stroke_al.resize(p_points + 1);
    Vector2 *pts = p_kit.stroke_pts.ptrw();
    float *wd = p_kit.stroke_wd.ptrw();
    float *al = p_kit.stroke_al.ptrw();
    for (int32_t k = 0; k <= p_points; k++) {
        // p_point_at is also called with k = p_points; the callers' angle is then a full turn,
        // which closes the ring on its first point.
        pts[k] = p_point_at(k);
        wd[k] = p_width;
        al[k] = float(p_alpha_at(k));
    }
}

// A free function that borrows the KitDraw for its FxDraw and stroke buffers; card_zone has tested
// `fx` before. The clock and colour come from the card, while life, radius and position come from
// the nested "z" Dictionary.
void paint_card_zone(KitDraw &p_kit, Object *p_ci, const Dictionary &p_d, double p_time) {
    const CardKeys &k = keys();
    const Dictionary z = kit_get(p_d, k.z);
    const Color col = kit_get(p_d, k.col);
    const double t = num(p_d, k.t);
    // Fades in over 0.2 s of the card's clock and out as the zone's remaining life drops below
    // 0.6: a life of 0.3 gives half strength.
    const double a = std::min(t / 0.2, 1.0) * clamp01(num(z, k.life) / 0.6);
    const double r = num(z, k.r);
    const Vector2 p = kit_get(z, k.pos);
    if (!kit_finite(a) || !kit_finite(r)) return;
    const double breath = std::sin(3.5 * t);
    // The glow reaches about 0.79 r across and 0.63 r down, inside the ring, and its nominal alpha
    // breathes between 0.1 and 0.16 before the boost in card_glow.
    card_glow(p_kit.fx, p_ci, p, r * 1.05 * 0.75, 0.8 * r * 1.05 * 0.75, col,
              (0.1 + 0.06 * (0.5 + 0.5 * breath)) * a, p_time);
    // About one segment for every 2 pixels of radius, within 28..64: r = 100 gives 50, r = 20 is
    // raised to 28 and r = 200 is held at 64.
    const int32_t n = std::max(std::min(sat_i32(0.5 * r), 64), 28);
    fill_ring(
        p_kit, n, 1.4f,
        [&](int32_t p_k) {
            const double theta = Math::TAU * p_k / n;
            return kit_offset(p, r * std::cos(theta), 0.8 * r * std::sin(theta));
        },
        // Three bright waves run around the ring.
        [&](int32_t p_k) { return (0.4 + 0.3 * std::sin(3 * Math::TAU * p_k / n - 4 * t)) * a; });
    // The alpha swings between 0.1 and 0.7 of the fade. Because a whole number of waves fits the
    // ring, the closing point has the same alpha as the first and no seam shows.
    p_kit.ribbon(p_ci, p_kit.stroke_pts, p_kit.stroke_wd, p_kit.stroke_al, col, 0.3);
}

// ---- The eye figure ----

const Color EYE_RIM(0.32f, 0.2f, 0.05f, 1.0f);
// card_eye and the mark mesh share these colours, so both eyes look alike. Their alpha of 1 is not
// used: kit_color replaces it in each place.
const Color EYE_WHITE(1.0f, 0.96f, 0.8f, 1.0f);
const Color EYE_IRIS(0.35f, 0.78f, 1.0f, 1.0f);
const Color EYE_PUPIL(0.07f, 0.05f, 0.1f, 1.0f);
const Color EYE_LASH(1.0f, 0.85f, 0.4f, 1.0f);
// Must equal the number of points lens_points emits, 13 for each lid. card_eye sizes its buffer
// with it and then writes through a raw pointer, so an extra point would land past the end.
constexpr int32_t LENS_POINTS = 26;

// The lens of half-width p_w and half-height p_h around p_c: the upper lid left to right, then the lower
// lid back, whole-pixel offsets; the corner points appear twice.
template <typename Emit>
void lens_points(const Vector2 &p_c, double p_w, double p_h, const Emit &p_emit) {
    for (int k = 0; k <= 12; k++) {
        // x runs from -1 to 1 and the lid is the parabola 1 - x^2. For half-width 9 and
        // half-height 5, k = 0 is the left corner, k = 3 gives (-4.5, -3.75) before rounding, and
        // k = 6 the top at (0, -5).
        const double x = 2.0 * k / 12 - 1;
        p_emit(p_c + pixel_round(Vector2(float(p_w * x), float(-p_h * (1 - x * x)))));
    }
    // The lower lid runs from right to left, so the outline goes round in one direction and does
    // not cross itself.
    for (int k = 12; k >= 0; k--) {
        const double x = 2.0 * k / 12 - 1;
        p_emit(p_c + pixel_round(Vector2(float(p_w * x), float(p_h * (1 - x * x)))));
    }
}

// The iris and pupil radii of an eye h high: 0.9 h but at least 1.5, and half that but at least 1.
double iris_radius(double p_h) {
    // A height of 5 gives an iris of 4.5; a nearly closed eye of height 1 keeps 1.5, so the iris
    // stays visible.
    return std::max(0.9 * p_h, 1.5);
}
double pupil_radius(double p_iris) {
    // An iris of 4.5 has a pupil of 2.25; the smallest iris of 1.5 would give 0.75 and gets 1.
    return 0.5 * p_iris > 1 ? 0.5 * p_iris : 1.0;
}

// The three lashes over an eye of half-width p_w and half-height p_h: (from, to) of lash i = -1, 0, 1.
std::pair<Vector2, Vector2> lash(const Vector2 &p_c, double p_w, double p_h, int p_i) {
    // The outer lashes lean away from the middle one, which is upright. For w = 9 and h = 5 around
    // the origin, lash 1 runs from (4.95, -7.5) to (6.55, -10.5).
    const double x0 = p_c.x + 0.55 * p_w * p_i, top = p_c.y - p_h - 2.5;
    return {Vector2(float(x0), float(top)), Vector2(float(x0 + 1.6 * p_i), float(top - 3))};
}

// ---- The mark mesh ----

void add_lens_fan(CardMesh &r_mesh, const Vector2 &p_c, double p_w, double p_h, const Color &p_col) {
    // Taken before the points are added, since the indices below count from the first vertex of
    // this lens within the whole mesh.
    const int32_t first = r_mesh.base();
    lens_points(p_c, p_w, p_h, [&](const Vector2 &p_point) {
        r_mesh.pts.push_back(p_point);
        r_mesh.cols.push_back(p_col);
    });
    // The fan starts at the left corner and makes 24 triangles with indices up to first + 25. The
    // doubled corner points yield triangles without area, which draw nothing.
    for (int32_t k = 1; k <= LENS_POINTS - 2; k++) {
        r_mesh.idx.insert(r_mesh.idx.end(), {first, first + k, first + k + 1});
    }
}

// A disc as a fan of 16 segments when its radius is 4 or more, else 10.
void add_disc_fan(CardMesh &r_mesh, const Vector2 &p_c, double p_r, const Color &p_col) {
    const int32_t segments = p_r >= 4 ? 16 : 10;
    const int32_t centre = r_mesh.base();
    r_mesh.pts.push_back(p_c);
    r_mesh.cols.push_back(p_col);
    for (int32_t j = 0; j < segments; j++) {
        const double a = Math::TAU * j / segments;
        r_mesh.pts.push_back(p_c + Vector2(float(p_r * std::cos(a)), float(p_r * std::sin(a))));
        r_mesh.cols.push_back(p_col);
        // The modulo joins the last segment to the first rim point, so no rim point is stored
        // twice: 16 segments take 17 vertices and 48 indices.
        r_mesh.idx.insert(r_mesh.idx.end(), {centre, centre + 1 + j, centre + 1 + (j + 1) % segments});
    }
}

// A line one pixel wide as two triangles, used for the lashes in the mesh, where card_eye draws
// lines.
void add_quad(CardMesh &r_mesh, const Vector2 &p_a0, const Vector2 &p_a1, const Color &p_col) {
    const Vector2 d = p_a1 - p_a0;
    // A line of practically no length has no direction to take a normal from, so it adds nothing.
    if (d.length_squared() < 1e-6f) return;
    const Vector2 u = d.normalized();
    // Half a pixel at right angles to the line. For a line to the right, u = (1, 0) and o = (0,
    // -0.5), so the quad reaches half a pixel above and below.
    const Vector2 o = Vector2(u.y, -u.x) * 0.5f;
    const int32_t first = r_mesh.base();
    for (const Vector2 &p : {p_a0 + o, p_a1 + o, p_a1 - o, p_a0 - o}) {
        r_mesh.pts.push_back(p);
        r_mesh.cols.push_back(p_col);
    }
    r_mesh.idx.insert(r_mesh.idx.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// The scale's fade (in over 0.16 s, out as 1 - q^2 over its last 0.35 s) and its size (popping from 0.3 to
// 1 in 0.2 s).
struct ScalesPose {
    // Used by card_scales and card_scales_eye, so that the eye fades and grows together with the
    // scale that carries it.
    double alpha, size;
};
ScalesPose scales_pose(double p_t, double p_life) {
    // q runs from 0 to 1 over the last 0.35 s. With a life of 2 and t = 1.825, q is 0.5 and the
    // fade-out factor 0.75.
    const double q = (p_t - (p_life - 0.35)) / 0.35;
    const double out = q < 0 ? 1.0 : q > 1 ? 0.0 : 1 - q * q;
    const double g = p_t / 0.2;
    // The pop is fast at first: at t = 0.1, g is 0.5 and the size is already about 0.88.
    const double size = g < 0 ? 0.3 : g > 1 ? 1.0 : 0.3 + 0.7 * (1 - std::pow(1 - g, 2.5));
    return {std::min(p_t / 0.16, 1.0) * out, size};
}

} // namespace

// Draws lines through the route alone and so works without an FxDraw. Even links are seen from the
// side, as strokes along the chain, and odd ones edge-on, as thinner strokes across it.
void KitDraw::card_links(Object *p_ci, const Dictionary &p_d) {
    const CardKeys &keys_ = keys();
    const DrawRoute out = kit_route(p_ci);
    const double t = num(p_d, keys_.t), life = num(p_d, keys_.life);
    const double k = t / life;
    const Vector2 a = kit_get(p_d, keys_.a), b = kit_get(p_d, keys_.b);
    const Color col = kit_get(p_d, keys_.col);
    const double seed = num(p_d, keys_.seed);
    if (!kit_finite(k) || !kit_finite(t) || !kit_finite(seed)) return;
    const Vector2 v = b - a;
    // One link for every 5 pixels and at least three: 60 pixels give 12. kit_count caps the loop
    // for far-apart ends.
    const int32_t links = std::max(kit_count(v.length() / 5), 3);
    // When both ends coincide, this and `across` are zero vectors and the links shrink to points
    // on the spot.
    const Vector2 along = v.normalized();
    const Vector2 across(along.y, -along.x);
    double alpha = 1 - k;
    if (30 * t < 1) alpha *= 30 * t; // fades in over a thirtieth of a second
    // The sideways wobble, up to 1.6 pixels, dies out within a sixth of a second and leaves a
    // straight chain.
    const double wobble = 1 - std::min(6 * t, 1.0);
    for (int32_t i = 0; i < links; i++) {
        const float w = float(1.6 * std::sin(1.3 * i + seed) * wobble);
        // The half step centres each link in its share of the length, so none sits on an end
        // point.
        const Vector2 c = a + v * float((i + 0.5) / links) + across * w;
        // A flash runs down the chain while it forms.
        const double x = 1 - (8 * t - 2.0 * i / links);
        // A link starts at the full flash of 0.8 and loses it over an eighth of a second, later
        // the further along it lies. With 10 links, link 5 is full until t = 0.125 and has its own
        // colour from t = 0.25.
        const double flash = x < 0 ? 0.0 : x > 1 ? 0.8 : 0.8 * x;
        const Color rgb(float(col.r + (1 - col.r) * flash), float(col.g + (1 - col.g) * flash),
                        float(col.b + (1 - col.b) * flash));
        if (i % 2 == 0) {
            card_line(out, c - along * 2.0f, c + along * 2.0f, kit_color(rgb, alpha), 2);
        } else {
            card_line(out, c - across * 1.6f, c + across * 1.6f, kit_color(rgb, 0.9 * alpha), 1);
        }
    }
}

// Draws from back to front: two glows, turning rays, post and foot, the beam, then the two pans.
// Sizes are multiplied by the pose's size, so the figure pops up as one piece around `top`.
void KitDraw::card_scales(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero, double p_time) {
    if (fx == nullptr) return;
    const CardKeys &keys_ = keys();
    const double t = num(p_d, keys_.t);
    const Color col = kit_get(p_d, keys_.col);
    const ScalesPose pose = scales_pose(t, num(p_d, keys_.life));
    const double a = pose.alpha, s = pose.size;
    if (!kit_finite(a) || !kit_finite(t)) return;
    const DrawRoute out = kit_route(p_ci);
    // The scale bobs 2 pixels; its beam rocks and settles level within 0.9 s.
    const Vector2 top = kit_offset(p_hero, 0, -50 - 2 * std::sin(4 * t));
    // A positive tilt lowers the right end and raises the left by the same amount; at size 1 and
    // tilt 0.1 that is 2.1 pixels each.
    const double tilt = 0.16 * std::sin(7 * t) * clamp01(1 - t / 0.9);
    const Color hot = card_hot(col, 1.0f);
    card_glow(fx, p_ci, top, 22.5 * s, 16.5 * s, col, 0.3 * a, p_time);
    card_glow(fx, p_ci, top, 9 * s, 6.75 * s, hot, 0.35 * a, p_time);
    const Color spoke = kit_color(col, 0.55 * a);
    for (int i = 0; i < 6; i++) {
        const double theta = Math::TAU * i / 6 + 0.8 * t;
        const Vector2 u(float(std::cos(theta)), float(0.8 * std::sin(theta)));
        // The rays start 12 pixels out, which leaves the middle free, and end at 26. Their
        // directions are squashed to 0.8 in height.
        card_line(out, top + u * float(12 * s), top + u * float(26 * s), spoke, 1);
    }
    const Color frame = kit_color(col, 0.95 * a), string = kit_color(col, 0.7 * a);
    card_line(out, kit_offset(top, 0, -2), kit_offset(top, 0, 17 * s), frame, 2);
    card_line(out, kit_offset(top, -6 * s, 17 * s), kit_offset(top, 6 * s, 17 * s), frame, 2);
    const Vector2 ends[2] = {kit_offset(top, -21 * s, -21 * s * tilt),
                             kit_offset(top, 21 * s, 21 * s * tilt)};
    card_line(out, ends[0], ends[1], frame, 2);
    // A one-element array kept as a member: a polyline takes a single colour for its whole length,
    // and reusing the array saves making one for each bowl.
    if (card_colour.size() != 1) card_colour.resize(1);
    card_colour.set(0, frame);
    for (const Vector2 &end : ends) {
        // The pan hangs straight below the end of the beam and its rim is level, however far the
        // beam tilts.
        const Vector2 pan = kit_offset(end, 0, 13 * s);
        card_line(out, end, kit_offset(pan, -6 * s, 0), string, 1);
        card_line(out, end, kit_offset(pan, 6 * s, 0), string, 1);
        // The bowl: a half circle hanging below the pan's centre.
        stroke_pts.resize(10);
        // The write pointer is fetched after the resize, which may move the buffer. The sine is
        // positive over the half turn and y grows downward, so the points run from the right rim
        // through the bottom to the left rim.
        Vector2 *bowl = packed_write(stroke_pts);
        for (int k = 0; k < 10; k++) {
            bowl[k] = kit_offset(pan, 6 * s * std::cos(Math::PI * k / 9), 6 * s * std::sin(Math::PI * k / 9));
        }
        if (kit_finite(pan) && kit_finite(frame)) out.polyline(stroke_pts, card_colour, 2);
        card_glow(fx, p_ci, pan, 4.5 * s, 3 * s, hot, 0.4 * a, p_time);
    }
}

// The bob is computed again here with the same -50 and 2 * sin(4t) as in card_scales. The two must
// change together, or the eye comes off its post.
void KitDraw::card_scales_eye(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero) {
    const CardKeys &keys_ = keys();
    const double t = num(p_d, keys_.t);
    const ScalesPose pose = scales_pose(t, num(p_d, keys_.life));
    // At the upper end of the scale's post; it opens between t = 0.1 and 0.32.
    card_eye(p_ci, kit_offset(p_hero, 0, -50 - 2 * std::sin(4 * t) - 2), 11 * pose.size,
             clamp01((t - 0.1) / 0.22), pose.alpha, t);
}

// An almost invisible eye or one narrower than 1 pixel each way is skipped; the negated
// comparisons also catch NaN. The openness is not tested, because a NaN fails the comparisons
// below and counts as closed.
void KitDraw::card_eye(Object *p_ci, const Vector2 &p_c, double p_hw, double p_open, double p_a, double p_t) {
    if (!(p_a > 0.01) || !(p_hw >= 1) || !kit_finite(p_hw) || !kit_finite(p_a) || !kit_finite(p_c) ||
        !kit_finite(p_t)) {
        return;
    }
    const DrawRoute out = kit_route(p_ci);
    // A closed eye keeps 8% of its height.
    const double open = p_open > 1 ? 1.0 : p_open > 0.08 ? p_open : 0.08;
    // At half-width 11 a fully open eye is 6.05 pixels high from the middle line, and a closed one
    // 0.484.
    const double h = 0.55 * p_hw * open;
    if (card_colour.size() != 1) card_colour.resize(1);
    // The outline is filled only when it triangulates: a degenerate lens is left out.
    const auto lens = [&](double p_w, double p_lh, const Color &p_col) {
        stroke_pts.resize(LENS_POINTS);
        Vector2 *pts = packed_write(stroke_pts);
        lens_points(p_c, p_w, p_lh, [&](const Vector2 &p_point) { *pts++ = p_point; });
        // Fewer than three indices mean that no triangle came out. Rounding to whole pixels can
        // flatten a narrow lens that far.
        if (Geometry2D::get_singleton()->triangulate_polygon(stroke_pts).size() < 3) return;
        card_colour.set(0, p_col);
        out.polygon(stroke_pts, card_colour, PackedVector2Array(), RID());
    };
    // The rim is a lens 1.5 pixels larger drawn underneath; the white covers its middle and leaves
    // the border.
    lens(p_hw + 1.5, h + 1.5, kit_color(EYE_RIM, 0.95 * p_a));
    lens(p_hw, h, kit_color(EYE_WHITE, p_a));
    // Below this opening the lids leave too little room, so the white stays without iris and
    // pupil.
    if (p_open > 0.3) {
        // The gaze wanders up to 22% of the half-width to either side: 2.42 pixels for a
        // half-width of 11.
        const float drift = float(std::sin(1.7 * p_t) * p_hw * 0.22);
        const Vector2 centre = pixel_round(Vector2(p_c.x + drift, p_c.y));
        const double iris = iris_radius(h);
        out.circle(centre, float(iris), kit_color(EYE_IRIS, p_a));
        out.circle(centre, float(pupil_radius(iris)), kit_color(EYE_PUPIL, p_a));
    }
    // The lashes are drawn for a closed eye too; they start 2.5 pixels above the lid and follow
    // its height.
    for (int i = -1; i <= 1; i++) {
        const auto [from, to] = lash(p_c, p_hw, h, i);
        card_line(out, from, to, kit_color(EYE_LASH, 0.9 * p_a), 1);
    }
}

// Returns, in their order, the marks whose enemy still exists and is neither dead nor hidden.
// Rings and eyes are collected in two member meshes and joined at the end, which gives one call
// however many marks there are. Without an FxDraw the result is an empty Array.
Array KitDraw::card_marks(Object *p_ci, const Array &p_marks, double p_time) {
    Array kept;
    if (fx == nullptr) return kept;
    const CardKeys &keys_ = keys();
    // The meshes are members and still hold the marks of the previous call.
    mark_rings.clear();
    mark_eyes.clear();
    const Color ring_col(1.0f, 0.86f, 0.4f, 1.0f), glow_rgb(1.0f, 0.85f, 0.4f);
    for (int64_t m = 0; m < p_marks.size(); m++) {
        const Variant mark_value = p_marks[m];
        const Dictionary mark = mark_value;
        Object *e = Variant(kit_get(mark, keys_.e)).get_validated_object();
        if (e == nullptr || bool(kit_prop(e, keys_.dead)) || bool(kit_prop(e, keys_.hidden))) continue;
        // Kept before the numbers are tested: a mark whose position is unusable in this frame is
        // not drawn but stays in the result.
        kept.push_back(mark_value);
        const Vector2 pos = kit_prop(e, keys_.enemy_pos);
        const double r = kit_prop(e, keys_.enemy_r), air = kit_prop(e, keys_.air),
                     curse = kit_prop(e, keys_.curse);
        // "t0" is compared with p_time, so it must come from the scripts' global clock and not
        // from a card's own.
        const double age = p_time - num(mark, keys_.t0);
        // The eye pops in from 2.6 times its size, and blinks while the curse is under way.
        const double g = age / 0.16;
        // Halfway through the pop, at age 0.08, the size is about 1.57; it comes to rest at 1.35,
        // which makes the eye 12.15 pixels wide from its centre.
        const double s = g < 0 ? 2.6 : g > 1 ? 1.35 : 2.6 - 1.25 * (1 - std::pow(1 - g, 2.5));
        // The blink runs between 0 and 1 while curse lies strictly between 0 and 0.9, and the eye,
        // its glow and the ring follow it. Outside that range the mark is steady.
        const double b = curse > 0 && curse < 0.9 ? 0.5 + 0.5 * std::sin(26 * p_time) : 1.0;
        // The eye floats above the enemy by twice its radius, its height in the air and 13 pixels.
        // Adding pos.x to the phase keeps enemies standing side by side from bobbing in step.
        const Vector2 head = kit_offset(pos, 0, -2 * r - air - 13 - 1.5 * std::sin(5 * p_time + pos.x));
        if (!kit_finite(head) || !kit_finite(s) || !kit_finite(b) || !kit_finite(age) || !kit_finite(r))
            continue;
        card_glow(fx, p_ci, head, 7.5 * s, 5.25 * s, glow_rgb, 0.22 * b, p_time);
        if (b > 0.01) {
            const double w = 9 * s, h = 0.55 * w;
            // Within a mesh later triangles cover earlier ones, so the order rim, white, iris,
            // pupil, lashes is what stacks the eye correctly.
            add_lens_fan(mark_eyes, head, w + 1.5, h + 1.5, kit_color(EYE_RIM, 0.95 * b));
            add_lens_fan(mark_eyes, head, w, h, kit_color(EYE_WHITE, b));
            const float drift = float(std::sin((pos.x + p_time) * 1.7) * w * 0.22);
            const Vector2 centre = pixel_round(Vector2(head.x + drift, head.y));
            const double iris = iris_radius(h);
            add_disc_fan(mark_eyes, centre, iris, kit_color(EYE_IRIS, b));
            add_disc_fan(mark_eyes, centre, pupil_radius(iris), kit_color(EYE_PUPIL, b));
            for (int i = -1; i <= 1; i++) {
                const auto [from, to] = lash(head, w, h, i);
                add_quad(mark_eyes, from, to, kit_color(EYE_LASH, 0.9 * b));
            }
        }
        // The ring, also while the eye is shut.
        const double ring_r = r + 7 + 3 * std::sin(6 * p_time);
        const float ring_alpha = float(0.8 * b * clamp01(age / 0.1));
        fill_ring(
            *this, 26, 1.2f,
            [&](int32_t p_k) {
                const double a = Math::TAU * p_k / 26;
                return kit_offset(pos, ring_r * std::cos(a), 0.8 * ring_r * std::sin(a));
            },
            [&](int32_t) { return ring_alpha; });
        // The ring goes into scratch arrays first. When no ribbon comes out, the mark adds no ring
        // and the eyes are unaffected.
        if (FxDraw::ribbon_into(stroke_pts, stroke_wd, stroke_al, stroke_pts.size(), ring_col, 0.3, false,
                                0.8, mark_ring_idx, mark_ring_pts, mark_ring_cols)) {
            // The ribbon's indices count from its own first vertex, so they are shifted by the
            // vertices already present. The offset must be read before the new vertices are
            // inserted: with 100 present, index 3 becomes 103.
            const int32_t offset = mark_rings.base();
            const int32_t *idx = packed_read(mark_ring_idx);
            for (int64_t i = 0; i < mark_ring_idx.size(); i++) mark_rings.idx.push_back(idx[i] + offset);
            const Vector2 *pts = packed_read(mark_ring_pts);
            mark_rings.pts.insert(mark_rings.pts.end(), pts, pts + mark_ring_pts.size());
            const Color *cols = packed_read(mark_ring_cols);
            mark_rings.cols.insert(mark_rings.cols.end(), cols, cols + mark_ring_cols.size());
        }
    }
    // Every eye lies above every ring, in one mesh and one call.
    mark_rings.append(mark_eyes);
    // With nothing to draw or no valid callable the marks are still returned.
    if (mark_rings.idx.empty() || !tri.is_valid()) return kept;
    Array mesh;
    // The callable receives the mesh as one Array in the fixed order indices, points, colours.
    mesh.push_back(packed_copy<PackedInt32Array>(mark_rings.idx));
    mesh.push_back(packed_copy<PackedVector2Array>(mark_rings.pts));
    mesh.push_back(packed_copy<PackedColorArray>(mark_rings.cols));
    tri.call(Variant(p_ci), mesh);
    return kept;
}

void KitDraw::card_zone(Object *p_ci, const Dictionary &p_d, double p_time) {
    if (fx == nullptr) return;
    paint_card_zone(*this, p_ci, p_d, p_time);
}

// Draws the orb and returns its position on about 70% of the calls, nil on the others. The choice
// uses the engine's random generator, so the result differs between equal calls.
Variant KitDraw::card_lob(Object *p_ci, const Dictionary &p_d, double p_time) {
    if (fx == nullptr) return Variant();
    const CardKeys &keys_ = keys();
    // Clamped at both ends: past its life the orb rests on b, and a quotient of NaN puts it on a.
    const double k = clamp01(num(p_d, keys_.t) / num(p_d, keys_.life));
    const Vector2 a = kit_get(p_d, keys_.a), b = kit_get(p_d, keys_.b);
    const Color col = kit_get(p_d, keys_.col);
    // The orb rises 36 pixels above the straight path at mid-flight.
    const float k32 = float(k);
    // For a flight from (0, 0) to (100, 0) the orb is at (25, -25.5) after a quarter of the time
    // and at (50, -36) halfway; the sine brings it back to the path at both ends.
    const Vector2 p(a.x + (b.x - a.x) * k32, a.y + (b.y - a.y) * k32 - float(36 * std::sin(Math::PI * k)));
    if (!kit_finite(p)) return Variant();
    card_glow(fx, p_ci, p, 5.25, 5.25, col, 0.55, p_time);
    kit_route(p_ci).rect(Rect2(pixel_round(p) + Vector2(-2, -2), Vector2(4, 4)), card_hot(col, 0.95f));
    return UtilityFunctions::randf() < 0.7 ? Variant(p) : Variant();
}

// Each wing is a fan of six feathers drawn twice, a wide stroke and a thin shine over it. It uses
// lines alone and needs no FxDraw.
void KitDraw::card_wings(Object *p_ci, const Dictionary &p_d) {
    const CardKeys &keys_ = keys();
    const DrawRoute out = kit_route(p_ci);
    const double t = num(p_d, keys_.t);
    const double k = t / num(p_d, keys_.life);
    const Vector2 c = kit_get(p_d, keys_.c);
    // The same lean is added to both wings, so the pair tips sideways together instead of opening
    // further.
    const double tilt = -0.15 * num(p_d, keys_.dir);
    const Color col = kit_get(p_d, keys_.col), hot = kit_get(p_d, keys_.hot);
    const bool open = kit_get(p_d, keys_.open, false);
    if (!kit_finite(k) || !kit_finite(t)) return;
    double alpha = 1 - k;
    if (24 * t < 1) alpha *= 24 * t;
    // Open wings spread fully by 1/1.4 of the card's life; folded ones keep widening without a limit.
    double spread, length;
    if (open) {
        // At half life o is 0.7 and e is 0.91, so the spread is 0.955 and the length 0.964. From k
        // = 0.714 on both stay at 1.
        const double o = 1.4 * k;
        const double e = o < 0 ? 0.0 : o > 1 ? 1.0 : ease_out(o);
        spread = 0.5 + 0.5 * e;
        length = 0.6 + 0.4 * e;
    } else {
        // The folded wings move evenly and far less: at the end of the life the spread is 0.8 and
        // the length 0.84.
        const double o = 0.6 * k;
        spread = 0.5 + 0.5 * o;
        length = 0.6 + 0.4 * o;
    }
    const Color feather = kit_color(col, 0.75 * alpha), shine = kit_color(hot, 0.85 * alpha);
    for (int side = -1; side <= 1; side += 2) {
        const Vector2 root(c.x + 4.0f * side, c.y - 2);
        for (int j = 0; j < 6; j++) {
            const double u = j / 5.0;
            // Minus a quarter turn points straight up, and `side` mirrors the fan. At full spread
            // the feathers stand between 0.25 and 1.25 radians from the vertical, before the tilt.
            const double theta = (spread * u + 0.25) * side - Math::PI / 2 + tilt;
            // At full length the feather at u = 0.4 measures 34.9, the innermost 28.3 and the
            // outermost 21.7, which rounds the outline of the wing.
            const double l = 14 + 22 * length * (1 - std::abs(u - 0.35)); // longest at u = 0.35
            const Vector2 tip = kit_offset(root, l * std::cos(theta), 0.75 * l * std::sin(theta));
            card_line(out, root, tip, feather, 2);
            // The shine begins 15% along the feather, so the root keeps the plain colour.
            card_line(out, root + (tip - root) * 0.15f, tip, shine, 1);
        }
    }
}

void KitDraw::card_dome(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero, double p_time) {
    if (fx == nullptr) return;
    const CardKeys &keys_ = keys();
    const double t = num(p_d, keys_.t), rem = num(p_d, keys_.dur) - t;
    const Color col = kit_get(p_d, keys_.col), hot = kit_get(p_d, keys_.hot);
    double a = std::min(t / 0.15, 1.0);
    // In the last 0.6 s the strength flickers between 10% and 100% of a falling line: with 0.3 s
    // left the line stands at 0.5. The max holds it at 0 once the duration is over.
    if (rem < 0.6) a *= (0.55 + 0.45 * std::sin(32 * t)) * std::max(rem / 0.6, 0.0); // flickers out
    if (!kit_finite(a)) return;
    const Vector2 c = p_hero + Vector2(0, -12);
    card_glow(fx, p_ci, c, 16.5, 18, col, 0.16 * a, p_time);
    fill_ring(
        *this, 36, 1.3f,
        [&](int32_t p_k) {
            const double theta = Math::TAU * p_k / 36;
            // An upright ellipse 17 wide and 21 high from its centre, which lies 2 pixels above
            // the glow's.
            return kit_offset(c, 17 * std::cos(theta), -2 + 21 * std::sin(theta));
        },
        // Two bright arcs run around the dome.
        [&](int32_t p_k) { return (0.55 + 0.4 * std::sin(2 * Math::TAU * p_k / 36 + 5 * t)) * a; });
    // Both strokes read the ring that fill_ring left in the shared buffers, so nothing may write
    // to them between these two calls.
    ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, Color(col.r, col.g, col.b, 0.9f), 0.3);
    ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, hot, 0.5);
}

// Draws ten moths and returns the places of a random tenth of them, about one for each call.
// Without an FxDraw, or with unusable times, the result is empty.
PackedVector2Array KitDraw::card_moths(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero,
                                       double p_time) {
    PackedVector2Array landed;
    if (fx == nullptr) return landed;
    const CardKeys &keys_ = keys();
    const double t = num(p_d, keys_.t), dur = num(p_d, keys_.dur);
    const Color hot = kit_get(p_d, keys_.hot), col = kit_get(p_d, keys_.col);
    const double a = std::min(t / 0.2, 1.0) * clamp01(2 * (dur - t)); // fades out over the last 0.5 s
    if (!kit_finite(a) || !kit_finite(t)) return landed;
    const DrawRoute out = kit_route(p_ci);
    const Vector2 c(p_hero.x, p_hero.y - 14);
    const Color upper = kit_color(hot, 0.9 * a), lower = kit_color(col, 0.9 * a),
                body = kit_color(Color(1, 1, 1), a);
    for (int i = 0; i < 10; i++) {
        // Each moth turns at its own rate and its radius breathes between 13 and 31.
        const double theta = (0.07 * i + 1.1) * t + Math::TAU * i / 10;
        const double r = 22 + 9 * std::sin(i + 1.7 * t);
        // The path is squashed to 0.55 in height, and a separate bob of 4 pixels, shifted by the
        // index, keeps the moths from tracing one clean ellipse.
        const Vector2 p =
            kit_offset(c, r * std::cos(theta), 0.55 * r * std::sin(theta) - 4 * std::sin(i + 3 * t));
        // The wing width swings between 40% and 100%, so a wing narrows but does not vanish. The
        // index shifts the beat from moth to moth.
        const double flap = 0.4 + 0.6 * std::abs(std::sin(i + 18 * t));
        card_glow(fx, p_ci, p, 4.5, 3.75, col, 0.35 * a, p_time);
        card_line(out, p, kit_offset(p, -6 * flap, -3), upper, 2);
        card_line(out, p, kit_offset(p, 6 * flap, -3), upper, 2);
        const Vector2 under(p.x, p.y + 1);
        card_line(out, under, kit_offset(p, -4.5 * flap, 2.5), lower, 1);
        card_line(out, under, kit_offset(p, 4.5 * flap, 2.5), lower, 1);
        if (kit_finite(p)) out.rect(Rect2(pixel_round(p), Vector2(1, 3)), body);
        // One random number is drawn for each moth whether or not it is kept, so changing the
        // number of moths also shifts the engine's random sequence for later users.
        if (UtilityFunctions::randf() < 0.1) landed.push_back(p);
    }
    return landed;
}

void KitDraw::card_orbit(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero, double p_time) {
    if (fx == nullptr) return;
    const CardKeys &keys_ = keys();
    const Dictionary o = kit_get(p_d, keys_.o);
    // An orbit without the "hist" key draws nothing here or in card_orbit_bodies; an empty list of
    // trails is enough to show ring and glows.
    if (!o.has(keys_.hist)) return;
    const Color col = kit_get(o, keys_.col);
    const double age = num(o, keys_.age);
    // "life" is the time left: the orbit fades out as it drops below 0.45, and fades in over the
    // first 0.15 of its age.
    const double fade = std::min(age / 0.15, 1.0) * clamp01(num(o, keys_.life) / 0.45);
    // The same growth and the same 0.6 squash as in orbit_point, so the ring passes through the
    // bodies while both are still growing.
    const double grow = ease_out(clamp01(age / 0.3));
    const double rx = num(o, keys_.r) * grow, ry = 0.6 * rx;
    if (!kit_finite(fade) || !kit_finite(rx)) return;
    const Vector2 c = p_hero + Vector2(0, -12);
    fill_ring(
        *this, 40, 0.9f,
        [&](int32_t p_k) {
            const double theta = Math::TAU * p_k / 40;
            return c + Vector2(float(std::cos(theta) * rx), float(std::sin(theta) * ry));
        },
        [&](int32_t) { return 0.18 * fade; });
    ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, col, 0.3);

    // Each body's trail, thin and clear at its old end, then the body's glow. A body without a trail still
    // glows.
    const int32_t bodies = std::min(kit_i32(kit_get(o, keys_.n)), MAX_SCRIPT_COUNT);
    const Array hist = kit_get(o, keys_.hist);
    for (int32_t i = 0; i < bodies; i++) {
        // A list shorter than the number of bodies gives nil here, which becomes an empty Array,
        // so that body simply has no trail.
        const Array trail = kit_at(hist, i);
        const int64_t m = trail.size();
        if (m >= 2) {
            stroke_pts.resize(m);
            stroke_wd.resize(m);
            stroke_al.resize(m);
            Vector2 *pts = stroke_pts.ptrw();
            float *wd = stroke_wd.ptrw();
            float *al = stroke_al.ptrw();
            for (int64_t j = 0; j < m; j++) {
                // Here the last point is the strong end, the reverse of a bolt's trail. With five
                // points the middle one has u = 0.5, width 2.1 and alpha 0.2 times the fade. The
                // test for two points keeps m - 1 above zero.
                const double u = double(j) / double(m - 1);
                pts[j] = trail[j];
                wd[j] = float(1 + 2.2 * u);
                al[j] = float(0.8 * u * u * fade);
            }
            ribbon(p_ci, stroke_pts, stroke_wd, stroke_al, col, 0.2);
        }
        card_glow(fx, p_ci, orbit_point(o, i, p_hero), 6.75, 6.75, col, 0.4 * fade, p_time);
    }
}

// Draws the bodies themselves over whatever was painted since card_orbit. It works out the same
// fade and the same places again from the Dictionary, so the two calls need the same state to
// match.
void KitDraw::card_orbit_bodies(Object *p_ci, const Dictionary &p_d, const Vector2 &p_hero, double p_time) {
    if (fx == nullptr) return;
    const CardKeys &keys_ = keys();
    const Dictionary o = kit_get(p_d, keys_.o);
    if (!o.has(keys_.hist)) return;
    const Color col = kit_get(o, keys_.col);
    // The alpha moves towards 1 by the same 62% as red and green: 0.5 becomes 0.81.
    const Color hc = card_hot(col, col.a + (1 - col.a) * 0.62f);
    const double age = num(o, keys_.age);
    const double fade = std::min(age / 0.15, 1.0) * clamp01(num(o, keys_.life) / 0.45);
    const int32_t bodies = std::min(kit_i32(kit_get(o, keys_.n)), MAX_SCRIPT_COUNT);
    const double angle = num(o, keys_.angle);
    for (int32_t i = 0; i < bodies; i++) {
        // Each body faces its direction of travel on the squashed orbit.
        const double theta = Math::TAU * i / bodies + angle;
        // The derivative of the squashed circle: at theta = 0 the body is at the right end and
        // moves straight down, (0, 1).
        const Vector2 tang = Vector2(float(-std::sin(theta)), float(0.6 * std::cos(theta))).normalized();
        const String style = kit_get(o, keys_.style);
        // The index is added to the age as the orb's clock, so the pulses of neighbouring bodies
        // are out of step.
        card_orb(p_ci, style, orbit_point(o, i, p_hero), tang, col, hc, fade, i + age, p_time);
    }
}

// The glows of the candle, the lantern and the default orb are skipped without a painter; the rest draws.
void KitDraw::card_orb(Object *p_ci, const String &p_style, const Vector2 &p_p, const Vector2 &p_tang,
                       const Color &p_col, const Color &p_hc, double p_a, double p_t, double p_time) {
    if (!kit_finite(p_p) || !kit_finite(p_a) || !kit_finite(p_t)) return;
    const CardKeys &keys_ = keys();
    const DrawRoute out = kit_route(p_ci);
    const auto glow = [&](const Vector2 &p_c, double p_rx, double p_ry, const Color &p_rgb, double p_alpha) {
        if (fx != nullptr) card_glow(fx, p_ci, p_c, p_rx, p_ry, p_rgb, p_alpha, p_time);
    };
    // The position is rounded and the callers give whole sizes, so the small shapes cover full
    // pixels and do not blur.
    const auto rect = [&](const Vector2 &p_at, const Vector2 &p_size, const Color &p_c) {
        out.rect(Rect2(pixel_round(p_at), p_size), p_c);
    };
    if (card_colour.size() != 1) card_colour.resize(1);
    if (p_style == keys_.scythe) {
        // A blade curving round the orb's direction of travel: a thick arc and a thin bright edge.
        const double ang = double(p_tang.angle());
        if (!kit_finite(ang)) return;
        const auto arc = [&](double p_half, float p_width, const Color &p_c) {
            stroke_pts.resize(10);
            Vector2 *pts = packed_write(stroke_pts);
            for (int k = 0; k < 10; k++) {
                // Ten points from ang - p_half to ang + p_half at a radius of 6; for a half angle
                // of 1.2 the step is about 0.27 radians.
                const double a = ang - p_half + 2 * p_half * k / 9;
                pts[k] = p_p + Vector2(6.0f * float(std::cos(a)), 6.0f * float(std::sin(a)));
            }
            card_colour.set(0, p_c);
            out.polyline(stroke_pts, card_colour, p_width);
        };
        arc(1.2, 3, kit_color(p_col, 0.95 * p_a));
        // Thinner and shorter than the blade and drawn after it, so the edge lies within the blade
        // and its tips stay in the card's colour.
        arc(1.0, 1, kit_color(Color(1, 0.85f, 0.85f), p_a));
    } else if (p_style == keys_.glass) {
        const double h = 4 + std::sin(8 * p_t); // a pulsing glass diamond
        stroke_pts.resize(4);
        Vector2 *pts = packed_write(stroke_pts);
        // With h between 3 and 5 the diamond is 1.5 times as high as wide, 12 by 8 pixels at h =
        // 4. It cannot collapse, so it is drawn without the triangulation test that card_eye
        // needs.
        pts[0] = kit_offset(p_p, 0, -1.5 * h);
        pts[1] = kit_offset(p_p, h, 0);
        pts[2] = kit_offset(p_p, 0, 1.5 * h);
        pts[3] = kit_offset(p_p, -h, 0);
        card_colour.set(0, kit_color(Color(0.85f, 0.95f, 1.0f), 0.85 * p_a));
        out.polygon(stroke_pts, card_colour, PackedVector2Array(), RID());
        card_line(out, kit_offset(p_p, -0.3 * h, -h), kit_offset(p_p, 0, -0.2 * h),
                  kit_color(Color(1, 1, 1), p_a), 1);
    } else if (p_style == keys_.candle) {
        rect(p_p - Vector2(1, 1), Vector2(3, 6), kit_color(Color(1, 0.95f, 0.8f), p_a));
        glow(p_p + Vector2(0, -4), 3, 3.75, Color(1, 0.8f, 0.4f), 0.9 * p_a);
        // The flame's base position moves between 5 and 7 pixels above the orb's centre, and it is
        // drawn after the glow so that it stays sharp.
        rect(kit_offset(p_p, 0, -6 - std::sin(14 * p_t)), Vector2(1, 2),
             kit_color(Color(1, 1, 0.8f), p_a)); // flame
    } else if (p_style == keys_.lantern) {
        // The dark case goes first, then the glow, then the lit window of 3 by 4, which leaves a
        // frame one pixel wide, and last the cap on top.
        rect(p_p - Vector2(2, 2), Vector2(5, 6), kit_color(Color(0.18f, 0.2f, 0.22f), p_a));
        glow(p_p, 3.75, 3.75, p_hc, 0.95 * p_a);
        rect(p_p - Vector2(1, 1), Vector2(3, 4), kit_color(p_hc, p_a));
        rect(Vector2(p_p.x - 1, p_p.y - 5), Vector2(3, 2), kit_color(Color(0.3f, 0.32f, 0.34f), p_a));
    } else {
        // A style that matches none of the four names ends here, as a glow with a white square of
        // 3 pixels.
        glow(p_p, 3.75, 3.75, p_hc, 0.9 * p_a);
        rect(p_p - Vector2(1, 1), Vector2(3, 3), kit_color(Color(1, 1, 1), p_a));
    }
}

} // namespace oskel
