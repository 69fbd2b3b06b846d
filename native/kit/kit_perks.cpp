// Perk visuals: the overlays that show a perk's state (flash star, shield, shot pips, recharge halo, thorn
// roots, poise ring, furnace tongues, circling stars, crawler, webs, facing cone) and the short-lived perk
// items, painted by kind. Everything goes through the FxDraw natives with `ci` itself, so the recorder
// choice is FxDraw's. Script values that would put a NaN or an infinity into a position, a size or an alpha
// skip what they drive; a zero lifetime is absorbed by the 0..1 clamp of the progress.

#include "kit/kit_draw.hpp"

#include "core/engine_equal.hpp"
#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/core/math_defs.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The String members are sprite names and the StringName members are property keys. chip has two
// uses: it is a sprite and, like rock, a piece name that paint_shard compares with.
struct PerkNames {
    // Sprites.
    String pip = String("pip");
    String shield = String("shield");
    String thorn = String("thorn");
    String tongue = String("tongue");
    String crawler = String("crawler");
    String shard = String("shard");
    String chip = String("chip");
    String heart = String("heart");
    String bubble = String("bubble");
    String gauntlet = String("gauntlet");
    String wisp = String("wisp");
    String reticle = String("reticle");
    // Shard piece names drawn as a chip.
    String rock = String("rock");
    // Properties of items, enemies, crawlers and webs.
    StringName layer = StringName("layer");
    StringName t = StringName("t");
    StringName dur = StringName("dur");
    StringName k = StringName("k");
    StringName pos = StringName("pos");
    StringName p2 = StringName("p2");
    StringName rot = StringName("rot");
    StringName f = StringName("f");
    StringName sz = StringName("sz");
    StringName c = StringName("c");
    StringName e = StringName("e");
    StringName pts = StringName("pts");
    StringName vel = StringName("vel");
    StringName did = StringName("did");
    StringName r = StringName("r");
    StringName air = StringName("air");
    StringName dead = StringName("dead");
    StringName life = StringName("life");
    StringName max_life = StringName("max_life");
    StringName dir = StringName("dir");
    StringName bite = StringName("bite");
};

// The item kinds, in the order they are matched.
enum class PerkKind {
    // The values double as indices into PerkKindNames::names, so a new kind has to go in at the
    // same place in both lists, before NONE.
    SLASH,
    SCRATCH,
    TENDRIL,
    STING,
    STREAKS,
    CRACKS,
    SHARD,
    PUFF,
    HEART,
    ORB,
    CLOCK,
    HELLFIRE,
    TAIL,
    FIST,
    BEAM,
    CLOUD,
    FLAME,
    WISP,
    RETICLE,
    // Stays last: its value is the number of real kinds, which sizes the name array and ends the
    // search, and it is also the result for an unknown name.
    NONE,
};

// Kept as Variants: a kind read from an item is compared as read, without a String copy.
struct PerkKindNames {
    // The size comes from the enum, so a name left out at the end still compiles and leaves a nil
    // entry, while one left out in the middle shifts the kinds after it.
    Variant names[int(PerkKind::NONE)] = {
        String("slash"),  String("scratch"),  String("tendril"), String("sting"),   String("streaks"),
        String("cracks"), String("shard"),    String("puff"),    String("heart"),   String("orb"),
        String("clock"),  String("hellfire"), String("tail"),    String("fist"),    String("beam"),
        String("cloud"),  String("flame"),    String("wisp"),    String("reticle"),
    };
};

// A linear search whose index is cast straight to the enum. An unmatched name gives NONE, for
// which paint_perk_item draws nothing.
PerkKind perk_kind(const Variant &p_name) {
    const PerkKindNames &kinds = engine_names<PerkKindNames>();
    for (int i = 0; i < int(PerkKind::NONE); i++) {
        if (engine_equal(p_name, kinds.names[i])) return PerkKind(i);
    }
    return PerkKind::NONE;
}

const Color HOT_AUTO = AUTO_HOT;
const Color HOT_NONE = NO_HOT;

// The angle of element i of n spread evenly from the top, going clockwise on screen (y points down).
double from_top(int p_i, int p_n) {
    // For 8 elements, element 0 is at -PI / 2, straight up, and element 2 at 0, to the right.
    return p_i * Math::TAU / p_n - Math::PI / 2;
}

// (trunc(x) + i) remainder n, the frame of a clock-driven animation; saturates instead of overflowing.
int32_t clock_frame(double p_x, int64_t p_i, int64_t p_n) {
    // p_x is truncated before p_i is added: 7.9 with i = 2 and n = 3 gives 9 % 3 = 0. The
    // remainder takes the sign of the sum, so a negative clock can give a negative frame.
    return int32_t(sat_add_i64(sat_i64(p_x), p_i) % p_n);
}

// A sprite draw with no rotation.
void sprite(FxDraw &p_fx, Object *p_ci, const String &p_name, int32_t p_frame, const Vector2 &p_c,
            const Color &p_col, const Color &p_hot, const Vector2 &p_scale = Vector2(1, 1)) {
    p_fx.draw(p_ci, p_name, p_frame, p_c, p_col, p_hot, 0.0, p_scale);
}

// A flame tongue standing on p_base, h high and about w wide, mirrored by the parity of its pixel column so
// that neighbours differ; its animation phase follows its x.
void draw_tongue(FxDraw &p_fx, Object *p_ci, const Vector2 &p_base, double p_h, double p_w,
                 const Color &p_col, const Color &p_hot, double p_t) {
    const PerkNames &n = engine_names<PerkNames>();
    // A height of 11 is scale 1 and 22 is scale 2. Below a height of 4.4 the scale stays at 0.4,
    // so a dying flame keeps a visible size.
    const double sy = std::max(p_h / 11, 0.4);
    const double sx = std::clamp(p_w / 3, 0.6, 2.0);
    // Compared with 0 and not with 1, because the remainder of a negative odd column is -1.
    const bool odd = sat_i64(p_base.x) % 2 != 0;
    // Each pixel of x shifts the animation by 0.07, so tongues side by side do not flicker in
    // step.
    const int32_t frame = p_fx.frame_at(p_fx.find_sprite(n.tongue), 0.07 * p_base.x + p_t);
    // The alphas are raised and capped at 1, so callers pass weaker values than the ones drawn:
    // 0.6 becomes 0.9 here.
    const Color col = with_alpha(p_col, std::min(p_col.a * 1.5, 1.0));
    const Color hot = with_alpha(p_hot, std::min(p_hot.a * 1.3, 1.0));
    // The sprite is placed by its centre, so lifting it by half the height puts its foot on
    // p_base. A negative x scale mirrors it.
    sprite(p_fx, p_ci, n.tongue, frame, kit_offset(p_base, 0, -p_h / 2), col, hot,
           Vector2(float(odd ? sx : -sx), float(sy)));
}

// ---- Perk items ----

// An item's common properties, read once whatever its kind.
struct PerkItem {
    // Kept so that a painter can read the properties its own kind needs, such as pts, e, vel or
    // did, which read_item does not fetch.
    Object *object = nullptr;
    double t = 0;
    double dur = 0;
    Variant kind;
    Vector2 pos;
    // The far end of the motion for the sting and the fist, which travel towards it. read_item
    // wants it finite for the other kinds as well.
    Vector2 p2;
    // An angle for most of its users, but the sting and the tail multiply horizontal distances by
    // it, so there it acts as a signed side.
    double rot = 0;
    // Mostly a phase that keeps items of one kind out of step. The slash uses it as a factor on
    // its sweep angles, so its sign sets the direction.
    double f = 0;
    double sz = 0;
    Color c;
    double u = 0; // progress t / dur in 0..1
};

// What an item's drawing needs beside the item.
struct PerkScene {
    FxDraw &fx;
    Object *ci;
    double clk;
    Vector2 hero_pos;
    // Read by the reticle alone, which tests it itself: perk_items does not check it, so a NaN
    // here hides reticles and nothing else.
    double dens;
    // One buffer serves the painters in turn. Each resizes it before writing, because it still
    // holds the points of the line before.
    PackedVector2Array &pts; // scratch point list for the tendrils
};

// Fills r_item and returns false when a common value is not finite, which drops the whole item.
// Values specific to a kind are not covered, so their painters have to test them.
bool read_item(Object *p_object, PerkItem &r_item) {
    const PerkNames &n = engine_names<PerkNames>();
    r_item.object = p_object;
    r_item.t = p_object->get(n.t);
    r_item.dur = p_object->get(n.dur);
    r_item.kind = p_object->get(n.k);
    r_item.pos = p_object->get(n.pos);
    r_item.p2 = p_object->get(n.p2);
    r_item.rot = p_object->get(n.rot);
    r_item.f = p_object->get(n.f);
    r_item.sz = p_object->get(n.sz);
    r_item.c = p_object->get(n.c);
    // Clamped here, so painters can rely on 0..1: a t of 0.3 with dur 1.2 gives 0.25. That is why
    // u is missing from the test below.
    r_item.u = clamp01(r_item.t / r_item.dur);
    return kit_finite_all(r_item.t, r_item.dur, r_item.pos, r_item.p2, r_item.rot, r_item.f, r_item.sz,
                          r_item.c);
}

// Where an enemy's head is: above its position by its radius and its height off the ground. False when
// the enemy gives no finite point.
bool enemy_head(Object *p_enemy, Vector2 &r_head) {
    const PerkNames &n = engine_names<PerkNames>();
    const Vector2 pos = p_enemy->get(n.pos);
    const double r = p_enemy->get(n.r), air = p_enemy->get(n.air);
    // y points down, so going up means subtracting: y 100, radius 8 and air 5 give a head at 87.
    r_head = kit_offset(pos, 0, -r - air);
    return kit_finite(r_head);
}

// Draws three parallel arcs whose head runs ahead of the tail, so that a blade trail opens,
// travels and closes again.
void paint_slash(const PerkScene &p_s, const PerkItem &p_it) {
    const double u = p_it.u, f = p_it.f, rot = p_it.rot;
    // The centre lies 6 pixels behind the item's position, against the slash direction.
    const Vector2 centre = kit_offset(p_it.pos, -6 * std::cos(rot), -6 * std::sin(rot));
    const double s = 2.4 * u;
    // The head starts at once and arrives at u = 0.42; the tail starts at u = 0.19 and arrives at
    // u = 0.6, when the arc has no length left. At u = 0.25 the head is at 0.6 and the tail at
    // 0.15.
    const double lead = std::min(s, 1.0), trail = std::clamp(s - 0.45, 0.0, 1.0);
    const double fade = u <= 0.3 ? 1.0 : 1 - (u - 0.3) / 0.7;
    const double px = std::cos(rot + Math::PI / 2), py = std::sin(rot + Math::PI / 2);
    // Maps the 0..1 positions to angles of 0.95 f on either side of rot. A negative f swaps the
    // start and the end.
    const double tail = rot + (2 * trail - 1) * 0.95 * f, head = rot + (2 * lead - 1) * 0.95 * f;
    for (int i = -1; i <= 1; i++) {
        // The arcs are shifted 6 pixels sideways from each other, and the outer two have radius 23
        // against 25 for the middle one.
        p_s.fx.sweep(p_s.ci, kit_offset(centre, px * 6 * i, py * 6 * i), 25 - 2 * std::abs(i), 1, tail, head,
                     3, Color(1, 0.45f, 0.35f, float(fade)), u, Color(1, 0.96f, 0.88f, float(fade)));
    }
}

void paint_scratch(const PerkScene &p_s, const PerkItem &p_it) {
    const Color col = with_alpha(p_it.c, 1 - p_it.u);
    const double dx = std::cos(p_it.rot + 1), dy = std::sin(p_it.rot + 1);
    // The far end grows from 1.8 to 6 pixels by u = 0.175 while the near end stays put, so the
    // mark looks drawn in one stroke.
    const double len = 6 * std::min(4 * p_it.u + 0.3, 1.0);
    for (int i = -1; i <= 1; i++) {
        p_s.fx.tracer(p_s.ci, kit_offset(p_it.pos, -6 * dx, 3 * i - 6 * dy),
                      kit_offset(p_it.pos, len * dx, 3 * i + len * dy), col, 1);
    }
}

// A wavy line from the hero to the enemy's head. The head is read anew on each draw, so the tip
// follows a moving enemy, and the tendril vanishes when the enemy is freed.
void paint_tendril(const PerkScene &p_s, const PerkItem &p_it) {
    const PerkNames &n = engine_names<PerkNames>();
    const Variant enemy_v = p_it.object->get(n.e);
    Object *enemy = enemy_v.get_validated_object();
    Vector2 target;
    if (enemy == nullptr || !enemy_head(enemy, target)) return;
    const double u = p_it.u;
    const Vector2 start = kit_offset(p_s.hero_pos, 0, -10);
    // The tip travels for the first 30 percent of the lifetime and then holds on to the target.
    const double a = u / 0.3, k = clamp01(a);
    const Vector2 tip = a > 1 ? target : start + (target - start) * float(k);
    const double fade = 1 - clamp01((u - 0.8) / 0.2);
    const Vector2 v = tip - start;
    // One segment per 4 pixels, between 2 and 24: a length of 60 gives 15 segments and 16 points.
    // The minimum also keeps the division by count below valid when the tip is still at the start.
    const int32_t count = std::clamp(sat_i32(v.length() * 0.25), 2, 24);
    const Vector2 normal = Vector2(v.y, -v.x).normalized();
    // The wave flattens from 3.5 to 1.4 pixels on the way out and gains 1 pixel once the enemy is
    // reached.
    const double amplitude = (1 - 0.6 * k) * 3.5 + (u > 0.3 ? 1 : 0);
    p_s.pts.resize(count + 1);
    Vector2 *pts = packed_write(p_s.pts);
    for (int32_t j = 0; j <= count; j++) {
        const double s = double(j) / count;
        // The factor sin(PI * s) is 0 at both ends, which pins the line to the hero and the tip.
        // The term -24 t makes the wave run outwards.
        const double offset = std::sin(9 * s - 24 * p_it.t + p_it.f) * amplitude * std::sin(Math::PI * s);
        pts[j] = (start + v * float(s) + normal * float(offset)).round();
    }
    p_s.fx.tendril(p_s.ci, p_s.pts, Color(0.35f, 0.18f, 0.55f, float(fade)),
                   Color(0.78f, 0.6f, 1, float(fade)), 3, true);
    p_s.fx.glow(p_s.ci, tip, 2.5, 2.5, Color(0.9f, 0.8f, 1, float(fade)), p_s.clk);
}

// A curve that rises over the hero and comes down on p2: it shoots out until u = 0.34, holds, and
// from u = 0.5 fades while its root end is pulled in.
void paint_sting(const PerkScene &p_s, const PerkItem &p_it) {
    const PerkNames &n = engine_names<PerkNames>();
    const double u = p_it.u;
    // rot moves the root and the control point to the same side of the hero, opposite to its sign.
    const Vector2 shoulder = kit_offset(p_s.hero_pos, -5 * p_it.rot, -9);
    const Vector2 control = kit_offset(p_s.hero_pos, -12 * p_it.rot, -54);
    const double a = u / 0.34;
    const double reach = a <= 1 ? ease_out(a) : 1.0;
    const double back = clamp01((u - 0.5) * 2);
    const double fade = 1 - back;
    constexpr int POINTS = 13;
    p_s.pts.resize(POINTS);
    Vector2 *pts = packed_write(p_s.pts);
    for (int j = 0; j < POINTS; j++) {
        // The points cover the part of the curve from 0.6 * back to reach. At u = 0.75, back is
        // 0.5, so they run from 0.3 to 1: the tip stays in place while the root lets go.
        const double s = 0.6 * back + (j / 12.0) * (reach - 0.6 * back);
        pts[j] = kit_bezier(shoulder, control, p_it.p2, s).round();
    }
    p_s.fx.tendril(p_s.ci, p_s.pts, Color(0.18f, 0.28f, 0.12f, float(fade)),
                   Color(0.55f, 0.8f, 0.3f, float(fade)), 3, false);
    const Vector2 last = pts[POINTS - 1];
    const Vector2 step = last - pts[POINTS - 2];
    // The points are rounded, so the last two can coincide, as they do at u = 0 when the curve has
    // no length. The barb then points straight down.
    const Vector2 dir = step == Vector2() ? Vector2(0, 1) : step.normalized();
    p_s.fx.draw(p_s.ci, n.shard, 0, last + dir * 2, Color(0.8f, 1, 0.45f, float(fade)),
                Color(1, 1, 0.9f, float(fade)), dir.angle(), Vector2(0.6f, 0.8f));
}

void paint_streaks(const PerkScene &p_s, const PerkItem &p_it) {
    const double u = p_it.u;
    const Color col = with_alpha(p_it.c, 1 - u);
    for (int i = -3; i <= 3; i++) {
        const double dx = std::cos(p_it.rot + 0.32 * i), dy = std::sin(p_it.rot + 0.32 * i);
        // The strokes fly outwards and stretch at the same time: from 5..12 pixels at u = 0 to
        // 13..32 at u = 1. The seven of them fan over 1.92 radians.
        const double from = 8 * u + 5, to = 20 * u + 12;
        p_s.fx.tracer(p_s.ci, kit_offset(p_it.pos, dx * from, dy * from),
                      kit_offset(p_it.pos, dx * to, dy * to), col, 1);
    }
}

// Reveals the crack lines point by point. The growth runs on t and takes 0.2 whatever the
// lifetime, while the cooling and the fading follow u.
void paint_cracks(const PerkScene &p_s, const PerkItem &p_it) {
    const PerkNames &n = engine_names<PerkNames>();
    const double grow = std::min(p_it.t / 0.2, 1.0);
    // The glowing rim cools from u = 0.2 on, well before the dark crack starts to fade at 0.6.
    const double heat = 1 - clamp01((p_it.u - 0.2) / 0.8);
    const double fade = 1 - clamp01((p_it.u - 0.6) / 0.4);
    const Color col(0.06f, 0.03f, 0.04f, float(0.9 * fade));
    const Color rim(1, 0.55f, 0.2f, float(fade * heat));
    const Array lines = p_it.object->get(n.pts);
    for (int64_t l = 0; l < lines.size(); l++) {
        const PackedVector2Array line = kit_at(lines, l);
        const int64_t size = line.size();
        // At least 2 points, as a line needs, but no more than there are: 10 points at grow 0.35
        // show 4. A line of one point is held to 1 and skipped below.
        const int64_t kept = std::min<int64_t>(std::max<int64_t>(sat_ceil_i64(double(size) * grow), 2), size);
        if (kept < 2) continue;
        p_s.pts.resize(kept);
        Vector2 *pts = packed_write(p_s.pts);
        const Vector2 *from = packed_read(line);
        bool finite = true;
        for (int64_t j = 0; j < kept; j++) {
            // The points are offsets from the item's position, and y is squeezed to 0.6 so that
            // the cracks lie flat on the ground.
            pts[j] = kit_offset(p_it.pos, from[j].x, 0.6 * from[j].y).round();
            finite = finite && kit_finite(pts[j]);
        }
        // A bad point drops its own crack alone; the other lines of the item are still drawn.
        if (finite) p_s.fx.tendril(p_s.ci, p_s.pts, col, rim, 2, heat > 0.3);
    }
}

double late_fade(double p_u) {
    // Opaque up to u = 0.6, then linear to 0 at u = 1; 0.8 gives 0.5. It does not clamp, so it
    // relies on u being in 0..1 already.
    return 1 - std::max(p_u - 0.6, 0.0) / 0.4;
}

void paint_shard(const PerkScene &p_s, const PerkItem &p_it) {
    const PerkNames &n = engine_names<PerkNames>();
    const Array pieces = p_it.object->get(n.pts);
    // For this kind pts holds the piece's name as its first element, not lines as for the cracks.
    // An empty list draws nothing.
    if (pieces.is_empty()) return;
    const String piece = kit_at(pieces, 0);
    const double fade = late_fade(p_it.u);
    const Color col = with_alpha(p_it.c, fade);
    if (piece == n.chip || piece == n.rock) {
        // A chip of sz 3 is drawn at scale 2. It tumbles by its frames, with f as the starting
        // frame, and so needs no rotation, unlike the shard below.
        const float s = float(std::clamp(p_it.sz / 1.5, 0.8, 2.5));
        sprite(p_s.fx, p_s.ci, n.chip, clock_frame(12 * p_it.t + p_it.f, 0, 4), p_it.pos, col,
               Color(1, 1, 1, float(0.6 * fade)), Vector2(s, s));
        return;
    }
    // The shard art has another base size: sz 3 is scale 1 here.
    const float s = float(std::clamp(p_it.sz / 3, 0.5, 1.6));
    p_s.fx.draw(p_s.ci, n.shard, clock_frame(8 * p_it.t, 0, 2), p_it.pos, col,
                Color(1, 1, 1, float(0.8 * fade)), p_it.rot, Vector2(s, s));
}

void paint_puff(const PerkScene &p_s, const PerkItem &p_it) {
    const double u = p_it.u;
    // The radius triples over the lifetime, from 0.8 to 2.4 times sz. At u = 0.5 with sz 5 it is 8
    // and the centre is lifted by 4.7, so the puff swells upwards more than into the ground.
    const double radius = (1.6 * u + 0.8) * p_it.sz;
    p_s.fx.billow(p_s.ci, kit_offset(p_it.pos, 0, -0.4 * radius - 3 * u), radius,
                  with_alpha(p_it.c, (1 - 0.3 * u) * 0.8), u, false);
}

void paint_heart(const PerkScene &p_s, const PerkItem &p_it) {
    const double fade = late_fade(p_it.u);
    // The heart climbs 22 pixels over its lifetime while swaying 3 pixels to either side; f sets
    // where the sway starts.
    sprite(p_s.fx, p_s.ci, engine_names<PerkNames>().heart, 0,
           kit_offset(p_it.pos, 3 * std::sin(6 * p_it.t + p_it.f), -22 * p_it.u), with_alpha(p_it.c, fade),
           Color(1, 0.9f, 0.9f, float(fade)));
}

void paint_orb(const PerkScene &p_s, const PerkItem &p_it) {
    // Size and alpha do not depend on u, so an orb looks the same until its item is taken out of
    // the list.
    p_s.fx.glow(p_s.ci, p_it.pos, 2.5, 2.5, Color(0.95f, 0.15f, 0.25f, 0.9f), p_s.clk);
    sprite(p_s.fx, p_s.ci, engine_names<PerkNames>().pip, 0, p_it.pos, Color(0.95f, 0.15f, 0.25f, 1),
           Color(1, 0.85f, 0.85f, 1));
}

void paint_clock(const PerkScene &p_s, const PerkItem &p_it) {
    const double u = p_it.u;
    // The dial opens from 14 to 20 pixels in the first sixth of the lifetime and holds that size;
    // the fade takes the last quarter.
    const double radius = 14 + 6 * std::min(6 * u, 1.0);
    const float fade = float(1 - clamp01((u - 0.75) * 4));
    p_s.fx.rune_ring(p_s.ci, p_it.pos, radius, 1, Color(0.7f, 0.9f, 1, fade), 0, 0, 12);
    // The long hand turns 1.2 times over the lifetime, starting straight up; the short one follows slowly.
    const double long_angle = u * Math::TAU * 1.2 - Math::PI / 2;
    // It turns through 0.08 of the long hand's angle, about 0.6 radians over the lifetime.
    const double short_angle = 0.08 * long_angle - 1;
    p_s.fx.tracer(
        p_s.ci, p_it.pos,
        kit_offset(p_it.pos, (radius - 3) * std::cos(long_angle), (radius - 3) * std::sin(long_angle)),
        Color(1, 0.95f, 0.7f, fade), 1);
    p_s.fx.tracer(
        p_s.ci, p_it.pos,
        kit_offset(p_it.pos, (radius - 7) * std::cos(short_angle), (radius - 7) * std::sin(short_angle)),
        Color(0.7f, 0.9f, 1, fade), 1);
    p_s.fx.star(p_s.ci, p_it.pos, 3, Color(1, 1, 1, fade), 1, false, Vector2());
}

// A row of nine tongues that shoots up in the first quarter of the lifetime and fades from u =
// 0.6, over a shrinking glow at its foot.
void paint_hellfire(const PerkScene &p_s, const PerkItem &p_it) {
    const double u = p_it.u;
    const double rise = std::min(4 * u, 1.0);
    const double fade = 1 - clamp01((u - 0.6) / 0.4);
    const Color col(1, 0.3f, 0.08f, float(0.45 * fade)), hot(1, 0.82f, 0.3f, float(0.7 * fade));
    for (int i = 0; i < 9; i++) {
        const double dx = (i - 4) * 3.2;
        // The middle tongue reaches 62 pixels and the outer ones, 12.8 pixels away, about 34. The
        // sine takes each one down to half of that and back, out of step with its neighbours.
        const double h = (0.25 * std::sin(1.7 * i + 16 * p_s.clk) + 0.75) * (62 - 2.2 * std::abs(dx)) * rise;
        draw_tongue(p_s.fx, p_s.ci, kit_offset(p_it.pos, dx, 2), h, 3.4, col, hot, p_s.clk);
    }
    const double shrink = 1 - 0.5 * u;
    p_s.fx.glow(p_s.ci, kit_offset(p_it.pos, 0, -4), 10 * shrink, 9 * shrink,
                Color(1, 0.4f, 0.1f, float(0.5 * fade)), p_s.clk);
}

// A tail that thrashes with one end on the ground point; its free end moves the most because the
// swing is scaled by s.
void paint_tail(const PerkScene &p_s, const PerkItem &p_it) {
    const double t = p_it.t;
    // Falls from 1 to 0.2 and scales both the width and the speed of the swing, so the thrashing
    // dies down.
    const double e = 1 - 0.8 * p_it.u;
    // Counted from the time left, not from u: the fade takes the last 0.5 whatever dur is.
    const double a = std::min((p_it.dur - t) * 2, 1.0);
    constexpr int POINTS = 9;
    p_s.pts.resize(POINTS);
    Vector2 *pts = packed_write(p_s.pts);
    for (int j = 0; j < POINTS; j++) {
        const double s = j / 8.0;
        const double x = 20 * p_it.rot * s;
        // At s = 0 the swing and the flick vanish, leaving the root 1 pixel above the ground. The
        // flick is cut at 0 before it is subtracted, so it lifts the tail and does not push it
        // down.
        const double y =
            3 * s * e * std::sin(6 * s - 14 * t * e) - 1 - std::max(2 * std::sin(11 * t) * s * e, 0.0);
        pts[j] = kit_offset(p_it.pos, x, y).round();
    }
    p_s.fx.tendril(p_s.ci, p_s.pts, with_alpha(p_it.c, a), Color(0.75f, 0.95f, 0.55f, float(0.8 * a)), 3,
                   true);
    sprite(p_s.fx, p_s.ci, engine_names<PerkNames>().pip, 0, p_it.pos, Color(0.7f, 0.15f, 0.2f, float(a)),
           HOT_AUTO);
}

void paint_fist(const PerkScene &p_s, const PerkItem &p_it) {
    const double u = p_it.u;
    // The fist arrives at p2 at u = 0.35 and stays there while it is drawn.
    const double k = clamp01(u / 0.35);
    const Vector2 reach = p_it.p2 - p_it.pos;
    const Vector2 fist = (p_it.pos + reach * float(k)).round();
    // The fist fades from u = 0.5 and is cut at 0.6, when its opacity is still 0.8; the burst,
    // running since 0.3, covers the spot.
    if (u < 0.6) {
        const float g = float(u < 0.5 ? 1.0 : 1 - 2 * (u - 0.5));
        sprite(p_s.fx, p_s.ci, engine_names<PerkNames>().gauntlet, 0, fist, Color(0.62f, 0.66f, 0.78f, g),
               Color(1, 1, 1, g));
        // The smear trails 4 pixels behind the fist and is left out once the fist has stopped.
        if (k < 1) {
            p_s.fx.smear(p_s.ci, fist - reach.normalized() * 4, reach.angle(), 10,
                         Color(0.8f, 0.85f, 1, 0.7f * g), k, HOT_AUTO, 1);
        }
    }
    // The impact starts slightly before the fist lands and has its own progress p, from 0 at u =
    // 0.3 to 1 at the end.
    if (u >= 0.3) {
        const double p = (u - 0.3) / 0.7;
        // 3 * p reaches 3 at p = 1, one past the last frame used, so it is held at 2.
        p_s.fx.star(p_s.ci, p_it.p2, 6 * p + 8, Color(1, 0.97f, 0.8f, 1), std::min(sat_i32(3 * p), 2), true,
                    Vector2());
        if (p < 0.5)
            p_s.fx.ring(p_s.ci, p_it.p2, 20 * p + 6, 0.7, Color(1, 0.92f, 0.7f, float(1 - p)), p, HOT_AUTO);
    }
}

void paint_beam(const PerkScene &p_s, const PerkItem &p_it) {
    const double u = p_it.u;
    // The beam opens from nothing by u = 0.125, where it is 12.5 wide, then narrows to 2. Half of
    // that goes to the pillar, with a floor of 1 so that it does not vanish at the start.
    const double width = ((1 - u) * 12 + 2) * std::min(8 * u, 1.0);
    p_s.fx.pillar(p_s.ci, p_it.pos, 120, std::max(0.5 * width, 1.0),
                  Color(1, 0.92f, 0.55f, float((1 - u * u) * 0.9)), p_s.clk, HOT_AUTO, true);
}

// Six puffs circle the item on a flattened path while bubbles rise between them; the whole cloud
// fades from u = 0.65.
void paint_cloud(const PerkScene &p_s, const PerkItem &p_it) {
    const double u = p_it.u;
    const double g = u < 0.65 ? std::min(6 * u, 1.0) : 1.0;
    const double fade = 1 - clamp01((u - 0.65) / 0.35);
    for (int i = 0; i < 6; i++) {
        const double angle = 0.9 * i + p_it.f + 0.7 * p_s.clk;
        // The distances repeat 8, 11, 14 by index, so the puffs fill the disc instead of forming
        // one ring.
        const double rd = ((i % 3) * 3 + 8) * g;
        const Vector2 centre = kit_offset(p_it.pos, rd * std::cos(angle), 0.55 * rd * std::sin(angle) - 6);
        // The remainder keeps each puff's own progress below 0.7 and starts the puffs at different
        // stages.
        p_s.fx.billow(p_s.ci, centre, (2 * (i & 1) + 4) * g, Color(0.4f, 0.82f, 0.25f, float(0.7 * fade)),
                      std::fmod(0.13 * i + u, 0.7), i % 2 == 0);
    }
    const String &bubble = engine_names<PerkNames>().bubble;
    for (int j = 0; j < 5; j++) {
        // Each bubble restarts at a rate of 0.9 per unit of t. At v = 0.5 it shows frame 2 and has
        // risen 9 of its 18 pixels; its x depends on the index alone, so it rises straight up.
        const double v = std::fmod(0.21 * j + 0.9 * p_it.t, 1.0);
        sprite(p_s.fx, p_s.ci, bubble, std::clamp(sat_i32(5 * v), 0, 4),
               kit_offset(p_it.pos, 11 * g * std::sin(4.1 * j), -4 - 18 * v),
               Color(0.75f, 1, 0.55f, float(fade)), HOT_AUTO);
    }
}

void paint_flame(const PerkScene &p_s, const PerkItem &p_it) {
    const double v = 1 - p_it.u;
    // At sz 1 a fresh flame flickers between 5 and 13 pixels. The added 2 stays when v reaches 0,
    // so the height does not fall to nothing before the alpha does.
    const double h = (4 * std::sin(18 * p_s.clk + p_it.f) + 7) * p_it.sz * v + 2;
    draw_tongue(p_s.fx, p_s.ci, p_it.pos, h, 3 * p_it.sz, Color(1, 0.4f, 0.1f, float(0.6 * v)),
                Color(1, 0.85f, 0.4f, float(0.8 * v)), p_s.clk);
}

void paint_wisp(const PerkScene &p_s, const PerkItem &p_it) {
    const PerkNames &n = engine_names<PerkNames>();
    const Vector2 vel = p_it.object->get(n.vel);
    const bool did = p_it.object->get(n.did);
    // vel is not among the common properties, so read_item has not tested it.
    if (!kit_finite(vel)) return;
    // Fades in over the first sixth of a unit of t and out along the whole lifetime.
    const float a = float((1 - p_it.u) * std::min(6 * p_it.t, 1.0));
    // A wisp at rest is taken to face up, which together with the quarter turn below gives no
    // rotation.
    const Vector2 dir = vel == Vector2() ? Vector2(0, -1) : vel.normalized();
    const int32_t frame = p_s.fx.frame_at(p_s.fx.find_sprite(n.wisp), p_it.t + p_it.f);
    p_s.fx.draw(p_s.ci, n.wisp, frame, p_it.pos, with_alpha(p_it.c, a), Color(1, 1, 1, a),
                dir.angle() + Math::PI / 2, Vector2(1, 1));
    // The two dark eyes appear once did is true.
    if (!did) return;
    const Color eye(0.05f, 0.02f, 0.1f, a);
    sprite(p_s.fx, p_s.ci, n.pip, 0, kit_offset(p_it.pos, -1.5, -1), eye, HOT_NONE, Vector2(0.5f, 0.5f));
    sprite(p_s.fx, p_s.ci, n.pip, 0, kit_offset(p_it.pos, 1.5, -1), eye, HOT_NONE, Vector2(0.5f, 0.5f));
}

void paint_reticle(const PerkScene &p_s, const PerkItem &p_it) {
    const PerkNames &n = engine_names<PerkNames>();
    const Variant enemy_v = p_it.object->get(n.e);
    Object *enemy = enemy_v.get_validated_object();
    Vector2 centre;
    // A freed or dead enemy takes its reticle away at once, whatever lifetime the item has left.
    if (enemy == nullptr || bool(enemy->get(n.dead)) || !enemy_head(enemy, centre) || !kit_finite(p_s.dens)) {
        return;
    }
    const double u = p_it.u;
    // Closes in from 10 to 6 during the first third: at u = 1 / 3, 10 - 12 * u is 6, so the two
    // branches meet without a jump.
    const double size = u < 1.0 / 3 ? 10 - 12 * u : 6.0;
    // A dens of 0 gives a peak alpha of 0.7 and a dens of 1 gives 0.45, so reticles grow fainter
    // as it rises.
    const double alpha = late_fade(u) * (0.7 + (0.45 - 0.7) * p_s.dens);
    const float scale = float(size / 5);
    sprite(p_s.fx, p_s.ci, n.reticle, 0, centre, with_alpha(p_it.c, alpha),
           Color(1, 0.3f, 0.2f, float(alpha)), Vector2(scale, scale));
}

// Reads the common properties once, then hands the item to the painter of its kind. An item with a
// value that is not finite or with an unknown kind is passed over silently.
void paint_perk_item(const PerkScene &p_s, Object *p_object) {
    PerkItem item;
    if (!read_item(p_object, item)) return;
    switch (perk_kind(item.kind)) {
    case PerkKind::SLASH:
        return paint_slash(p_s, item);
    case PerkKind::SCRATCH:
        return paint_scratch(p_s, item);
    case PerkKind::TENDRIL:
        return paint_tendril(p_s, item);
    case PerkKind::STING:
        return paint_sting(p_s, item);
    case PerkKind::STREAKS:
        return paint_streaks(p_s, item);
    case PerkKind::CRACKS:
        return paint_cracks(p_s, item);
    case PerkKind::SHARD:
        return paint_shard(p_s, item);
    case PerkKind::PUFF:
        return paint_puff(p_s, item);
    case PerkKind::HEART:
        return paint_heart(p_s, item);
    case PerkKind::ORB:
        return paint_orb(p_s, item);
    case PerkKind::CLOCK:
        return paint_clock(p_s, item);
    case PerkKind::HELLFIRE:
        return paint_hellfire(p_s, item);
    case PerkKind::TAIL:
        return paint_tail(p_s, item);
    case PerkKind::FIST:
        return paint_fist(p_s, item);
    case PerkKind::BEAM:
        return paint_beam(p_s, item);
    case PerkKind::CLOUD:
        return paint_cloud(p_s, item);
    case PerkKind::FLAME:
        return paint_flame(p_s, item);
    case PerkKind::WISP:
        return paint_wisp(p_s, item);
    case PerkKind::RETICLE:
        return paint_reticle(p_s, item);
    case PerkKind::NONE:
        return;
    }
}

} // namespace

// ---- Script methods ----

void KitDraw::cmb_poise(Object *p_ci, const Vector2 &p_top, bool p_broken, double p_p, double p_time) {
    if (fx == nullptr || !kit_finite_all(p_top, p_p, p_time)) return;
    if (p_broken) {
        // The pulse runs between about 0.09 and 0.455. The glow replaces the ring of pips while
        // the poise is broken.
        const double alpha = 1.3 * 0.35 * (0.6 + 0.4 * std::sin(14 * p_time));
        fx->glow(p_ci, p_top, 7.5, 7.5, Color(1, 0.8f, 0.4f, float(alpha)), p_time);
        return;
    }
    const String &pip = engine_names<PerkNames>().pip;
    for (int i = 0; i < 8; i++) {
        const double angle = from_top(i, 8);
        // A pip lights as soon as its share has begun: p_p = 0.3 gives 2.4, which is above 0, 1
        // and 2, so three are bright. At 0 none is.
        const Color col(1, 0.85f, 0.5f, p_p * 8 > i ? 0.9f : 0.25f);
        sprite(*fx, p_ci, pip, 0, kit_offset(p_top, 5 * std::cos(angle), 5 * std::sin(angle)), col, HOT_NONE);
    }
}

void KitDraw::perk_items(Object *p_ci, const Array &p_items, int32_t p_layer, double p_clk,
                         const Vector2 &p_hero_pos, double p_dens) {
    if (fx == nullptr || !kit_finite_all(p_clk, p_hero_pos)) return;
    const StringName &layer = engine_names<PerkNames>().layer;
    // The scene borrows fx and line_pts by reference, so it must not outlive this call.
    const PerkScene scene{*fx, p_ci, p_clk, p_hero_pos, p_dens, line_pts};
    for (int64_t i = 0; i < p_items.size(); i++) {
        const Variant element = kit_at(p_items, i);
        Object *object = element.get_validated_object();
        // One call paints one layer, in list order, so later items cover earlier ones. Items freed
        // while still in the list are passed over.
        if (object == nullptr || kit_i32(object->get(layer)) != p_layer) continue;
        paint_perk_item(scene, object);
    }
}

void KitDraw::perk_webs(Object *p_ci, const Array &p_webs) {
    if (fx == nullptr) return;
    const PerkNames &n = engine_names<PerkNames>();
    const Color thread(0.92f, 0.92f, 0.98f, 1);
    for (int64_t w = 0; w < p_webs.size(); w++) {
        const Variant element = kit_at(p_webs, w);
        Object *web = element.get_validated_object();
        if (web == nullptr) continue;
        const double life = web->get(n.life), max_life = web->get(n.max_life), r = web->get(n.r);
        const Vector2 pos = web->get(n.pos);
        const double rot = web->get(n.rot);
        // The web spreads over the first eighth of its life; a zero max_life gives no finite growth.
        const double grow = std::min((1 - life / max_life) * 8, 1.0);
        // life counts down here: with max_life 8 and life 7.5, grow is 0.5 and the web has half
        // its radius.
        const double radius = grow * r;
        if (!kit_finite_all(grow, radius, life, pos, rot)) continue;
        // Fades over the last two thirds of a second without a jump: at life 0.4 the factor is
        // 0.6, giving 0.51.
        const double alpha = life * 1.5 < 1 ? life * 1.5 * 0.85 : 0.85;
        for (int i = 0; i < 7; i++) {
            const double th = i * Math::TAU / 7 + rot;
            // The 0.55 on the vertical part lays the web flat on the ground; the threads between
            // the spokes use the same factor and so stay on them.
            fx->px_line(p_ci, pos, kit_offset(pos, radius * std::cos(th), 0.55 * radius * std::sin(th)),
                        with_alpha(thread, alpha), 1);
        }
        // Three threads cross the spokes at these fractions of the radius, each drawn a little
        // fainter than the spokes.
        for (const double f : {0.35, 0.65, 1.0}) {
            Vector2 ring[8];
            for (int j = 0; j < 8; j++) {
                // The eighth point lies on the first spoke again; the radius sags a little between spokes.
                const double th = j * Math::TAU / 7 + rot;
                const double rj = (1 - 0.12 * std::sin(2 * j + 5 * f)) * radius * f;
                ring[j] = kit_offset(pos, rj * std::cos(th), 0.55 * rj * std::sin(th)).round();
            }
            for (int j = 0; j < 7; j++)
                fx->px_line(p_ci, ring[j], ring[j + 1], with_alpha(thread, 0.8 * alpha), 1);
            // A bright dot marks the first spoke at each thread.
            sprite(*fx, p_ci, n.pip, 0, ring[0], Color(1, 1, 1, float(0.7 * alpha)), HOT_AUTO);
        }
    }
}

void KitDraw::perk_crawler(Object *p_ci, Object *p_c) {
    if (fx == nullptr || p_c == nullptr) return;
    const PerkNames &n = engine_names<PerkNames>();
    const double life = p_c->get(n.life), t = p_c->get(n.t);
    const Vector2 pos = p_c->get(n.pos);
    const double dir = p_c->get(n.dir), bite = p_c->get(n.bite);
    // bite is left out of the test because it is merely compared with 0, and a NaN fails that
    // comparison.
    if (!kit_finite_all(life, t, pos, dir)) return;
    // t counts up to life here, unlike in the webs, so life - t is the time left; the crawler
    // fades over the last third of a unit.
    const float a = float(std::min((life - t) * 3, 1.0));
    // dir is the horizontal scale, so its sign mirrors the sprite. A 0 would squash it to nothing,
    // hence the 1.
    const double sx = dir == 0 ? 1.0 : dir;
    sprite(*fx, p_ci, n.crawler, clock_frame(t * 14, 0, 2), kit_offset(pos, 0, -2),
           Color(0.45f, 0.32f, 0.6f, a), Color(1, 0.3f, 0.3f, a), Vector2(float(sx), 1));
    // The star sits 5 pixels ahead in the direction of dir.
    if (bite > 0)
        fx->star(p_ci, kit_offset(pos, dir * 5, -2), 3, Color(0.95f, 0.95f, 0.8f, a), 1, false, Vector2());
}

void KitDraw::perk_furnace(Object *p_ci, const Vector2 &p_hp, double p_clk) {
    if (fx == nullptr || !kit_finite_all(p_hp, p_clk)) return;
    // draw_tongue at width 3 keeps the unit scale; its alpha boost turns 0.55 and 0.7 into 0.825 and 0.91.
    const Color col(1, 0.45f, 0.12f, 0.55f), hot(1, 0.85f, 0.35f, 0.7f);
    for (int i = 0; i < 9; i++) {
        const double angle = i * Math::TAU / 9;
        const Vector2 base = kit_offset(p_hp, 7 * std::cos(angle), 3 * std::sin(angle) - 1);
        // The heights swing between 12 and 20 pixels, and 1.9 per index keeps the tongues out of
        // step.
        const double h = (0.5 * std::sin(13 * p_clk + 1.9 * i) + 0.5) * 8 + 12;
        draw_tongue(*fx, p_ci, base, h, 3, col, hot, p_clk);
    }
}

void KitDraw::perk_flash(Object *p_ci, const Vector2 &p_hp, double p_k) {
    if (fx == nullptr || !kit_finite_all(p_hp, p_k)) return;
    // As p_k falls from 1 to 0 the star grows from 3 to 11 and fades out, so the caller counts p_k
    // down to play the burst.
    fx->star(p_ci, kit_offset(p_hp, 0, -38), (1 - p_k) * 8 + 3, Color(1, 0.9f, 0.4f, float(p_k)),
             sat_i32((1 - p_k) * 3), true, Vector2());
}

void KitDraw::perk_roots(Object *p_ci, const Vector2 &p_hp, double p_still_t, double p_clk) {
    if (fx == nullptr || !kit_finite_all(p_hp, p_still_t, p_clk)) return;
    const double g = (p_still_t - 0.4) / 0.4;
    // The roots grow from nothing at a p_still_t of 0.4 to full size at 0.8, and s scales their
    // size, circle, lift and alpha together.
    const double s = g < 1 ? g : 1.0;
    const double lift = -4 * s;
    double alpha = 0.8 * s;
    // Up to 0.6 the alpha is halved: at 0.6 it is 0.8 * 0.5 * 0.5 = 0.2, and just after that it
    // jumps to 0.4.
    if (p_still_t <= 0.6) alpha *= 0.5;
    const Color col(0.4f, 0.9f, 0.4f, float(alpha)), hot(0.7f, 1, 0.5f, float(alpha * 0.8));
    const String &thorn = engine_names<PerkNames>().thorn;
    for (int i = 0; i < 6; i++) {
        const double angle = i * Math::TAU / 6 + p_clk * 0.8;
        const Vector2 centre =
            kit_offset(p_hp, 10 * std::cos(angle) * s, -1 + 5 * std::sin(angle) * s + lift);
        // Odd roots are mirrored by a negative x scale, and the index added to the frame below
        // keeps neighbours in different poses.
        const Vector2 scale(float(i % 2 == 0 ? s : -s), float(s));
        sprite(*fx, p_ci, thorn, clock_frame(p_clk * 5, i, 3), centre, col, hot, scale);
    }
}

void KitDraw::perk_cone(Object *p_ci, const Vector2 &p_hp, double p_face_angle, double p_clk) {
    if (fx == nullptr || !kit_finite_all(p_hp, p_face_angle, p_clk)) return;
    const Vector2 o = kit_offset(p_hp, 0, -8);
    const double pulse = 0.5 * std::sin(3 * p_clk) + 0.5;
    const String &pip = engine_names<PerkNames>().pip;
    constexpr double REACH = 84;
    for (int i = 0; i < 9; i++) {
        // Each mote travels outward and restarts every 1 / 0.45 s, fading in and out on the way.
        const double u = std::fmod(0.618 * i, 1.0);
        const double v = std::fmod(0.111 * i + 0.45 * p_clk, 1.0);
        // u is fixed per mote and spreads the motes over 0.75 radians on either side of the
        // facing; v alone moves them.
        const double angle = p_face_angle - 0.75 + 1.5 * u;
        const double dd = REACH * v;
        sprite(*fx, p_ci, pip, 0, kit_offset(o, std::cos(angle) * dd, 0.8 * std::sin(angle) * dd),
               Color(0.7f, 0.4f, 1, float(0.5 * std::sin(Math::PI * v))), HOT_NONE);
    }
    // Three strokes mark the far edge of the cone, at 0.6 radians to either side and in the
    // middle, squeezed to 0.8 vertically like the motes' paths.
    for (int j = 0; j < 3; j++) {
        const double th = p_face_angle - 0.6 + 0.6 * j;
        fx->smear(p_ci, kit_offset(o, REACH * std::cos(th), 0.8 * REACH * std::sin(th)), th, 12,
                  Color(0.75f, 0.45f, 1, float(0.25 + 0.15 * pulse)), 0.55, HOT_AUTO, 1);
    }
}

void KitDraw::perk_halo(Object *p_ci, const Vector2 &p_head, double p_recharge, double p_clk) {
    if (fx == nullptr || !kit_finite_all(p_head, p_recharge, p_clk)) return;
    const float a = float(0.35 * std::sin(4 * p_clk) + 0.55);
    // The pips count a recharge of 20 down: with 5 left, 0.75 * 8 lights 6 of them. Above 20 the
    // count is negative and none is lit; at 0 or below all 8 are.
    const int32_t lit = p_recharge <= 0 ? 8 : sat_i32((1 - p_recharge / 20) * 8);
    const String &pip = engine_names<PerkNames>().pip;
    for (int i = 0; i < 8; i++) {
        const double angle = from_top(i, 8);
        const bool on = i < lit;
        // Half axes of 6 and 2 make the ring look like a halo seen from the side, filling
        // clockwise from its back.
        sprite(*fx, p_ci, pip, 0, kit_offset(p_head, 6 * std::cos(angle), 2 * std::sin(angle)),
               on ? Color(1, 0.92f, 0.5f, a) : Color(0.5f, 0.45f, 0.3f, 0.4f),
               on ? Color(1, 1, 0.9f, a) : HOT_NONE, Vector2(0.7f, 0.7f));
    }
}

void KitDraw::perk_shield(Object *p_ci, const Vector2 &p_p) {
    if (fx == nullptr || !kit_finite(p_p)) return;
    sprite(*fx, p_ci, engine_names<PerkNames>().shield, 0, p_p, Color(0.62f, 0.68f, 0.82f, 1),
           Color(0.95f, 0.96f, 1, 1));
}

void KitDraw::perk_pips(Object *p_ci, const Vector2 &p_p, int32_t p_shots, double p_clk) {
    if (fx == nullptr || !kit_finite_all(p_p, p_clk)) return;
    // A negative count leaves a negative remainder: no pip lit.
    const int32_t lit = p_shots % 6;
    const String &pip = engine_names<PerkNames>().pip;
    // The row starts over every 6 shots: 8 shots light two pips, and 6 leave the row dark again.
    for (int i = 0; i < 6; i++) {
        // Subtracting 2.5 centres the row on p_p, from -12.5 to 12.5 pixels.
        const Vector2 centre = kit_offset(p_p, (i - 2.5) * 5, 0);
        if (i < lit) {
            sprite(*fx, p_ci, pip, 0, centre, Color(1, 0.82f, 0.3f, 1), Color(1, 1, 0.8f, 1));
        } else if (lit == 5) {
            // One shot short of a full row: the last pip pulses.
            sprite(*fx, p_ci, pip, 0, centre, Color(1, float(0.6 + 0.4 * std::sin(18 * p_clk)), 0.3f, 1),
                   HOT_NONE);
        } else {
            sprite(*fx, p_ci, pip, 0, centre, Color(0.3f, 0.26f, 0.2f, 0.7f), HOT_NONE);
        }
    }
}

void KitDraw::perk_stars(Object *p_ci, Object *p_foe, double p_clk) {
    if (fx == nullptr || p_foe == nullptr || !kit_finite(p_clk)) return;
    const PerkNames &n = engine_names<PerkNames>();
    const double r = p_foe->get(n.r), air = p_foe->get(n.air);
    const Vector2 pos = p_foe->get(n.pos);
    // Twice the radius plus 8 clears the foe's head: a radius of 8 on the ground puts the stars 24
    // pixels above its position.
    const Vector2 c = kit_offset(pos, 0, -2 * r - 8 - air);
    if (!kit_finite(c)) return;
    for (int i = 0; i < 3; i++) {
        const double angle = i * Math::TAU / 3 + p_clk * 5;
        // The stars circle on a flat ellipse at 5 radians per second and switch between two frames
        // 8 times a second; the index in the frame keeps neighbours on different ones.
        fx->star(p_ci, kit_offset(c, 8 * std::cos(angle), 2.5 * std::sin(angle)), 3, Color(1, 0.9f, 0.35f, 1),
                 clock_frame(i + p_clk * 8, 0, 2), false, Vector2());
    }
}

} // namespace oskel
