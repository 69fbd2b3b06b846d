// The vein drawn as lightning: one jagged bolt per link from the enemy it jumped from (or the weapon) to the
// enemy it reached, then a glow on every enemy of the chain. The jitter and the flicker come from 32-bit
// integer hashes of the seed, the node index and the segment index, so the same seed draws the same beam.

#include "combat/sim_weapons.hpp"

#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/rid.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

constexpr uint32_t SEED_MULTIPLIER = 0x9E3779B1u;
constexpr uint32_t FLICKER_SALT = 0xF0440FDCu;
constexpr uint32_t NODE_MULTIPLIER = 0x85EBCA77u;
constexpr uint32_t NODE_OFFSET = 0xC1CF3FC3u;
constexpr uint32_t FIRST_SEGMENT_SALT = 0x0AD5B16Au;
constexpr uint32_t SEGMENT_SALT_STEP = 0x3D4D51C3u;

constexpr float MIN_SEGMENT_PX = 2.0f;
constexpr double PX_PER_SEGMENT = 12.0;
// The jitter grows with the segment's length, between these bounds in pixels.
constexpr double JITTER_PER_PX = 0.07;
constexpr double MIN_JITTER_PX = 2.0;
constexpr double MAX_JITTER_PX = 6.0;

// The beam's brightness lies in [MIN_FLICKER, MIN_FLICKER + FLICKER_SPAN].
constexpr double MIN_FLICKER = 0.82;
constexpr double FLICKER_SPAN = 0.18;
constexpr double GLOW_ALPHA = 0.55;
constexpr double GLOW_RADIUS_PER_WIDTH = 4.0;
constexpr double GLOW_TIME_PER_SEED = 1.0 / 12.0;
constexpr double GLOW_TIME_PER_NODE = 0.3;

constexpr double PI = 3.14159265358979323846;

// Five steps of shifts and multiplies that spread every input bit over the low 16 bits.
uint32_t mix(uint32_t p_x) {
    p_x ^= p_x >> 15;
    p_x *= 0x2C1B3C6Du;
    p_x ^= p_x >> 12;
    p_x *= 0x297A2D39u;
    p_x ^= p_x >> 15;
    return p_x;
}

// The low 16 bits as a value in [-1, 1].
double signed_unit(uint32_t p_x) {
    return double(p_x & 0xFFFFu) / 32767.5 - 1.0;
}

// The seed as the 32-bit value every hash of the beam starts from.
int32_t seed32(int64_t p_seed) {
    return int32_t(uint32_t(uint64_t(p_seed)));
}

// Where node i is drawn: the body centre of a shown enemy; false for anything else, and for an enemy whose
// position is not finite, which would draw its bolts and glow at odd places.
bool node_point(const Variant &p_element, const EnemyStore &p_store, Vector2 &r_point) {
    const int32_t s = shown_foe_slot(p_element, p_store);
    if (s < 0) return false;
    const Vector2 p = p_store.pos[size_t(s)] - Vector2(0, p_store.r[size_t(s)]);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    r_point = p;
    return true;
}

} // namespace

uint32_t VeinBolt::seed_hash(int64_t p_seed) {
    return uint32_t(seed32(p_seed)) * SEED_MULTIPLIER;
}

double VeinBolt::flicker(uint32_t p_hash) {
    const double v = signed_unit(mix(p_hash ^ FLICKER_SALT));
    return MIN_FLICKER + FLICKER_SPAN * (0.5 * v + 0.5);
}

bool VeinBolt::points(const Vector2 &p_start, const Vector2 &p_end, uint32_t p_node, uint32_t p_hash,
                      PackedVector2Array &r_points) {
    const Vector2 d = p_end - p_start;
    const float length = d.length();
    if (!(length >= MIN_SEGMENT_PX) || !std::isfinite(length)) return false;
    const int32_t n = std::clamp(sat_i32(double(length) / PX_PER_SEGMENT), MIN_SEGMENTS, MAX_SEGMENTS);
    const double amplitude = std::clamp(JITTER_PER_PX * double(length), MIN_JITTER_PX, MAX_JITTER_PX);
    const Vector2 normal = Vector2(d.y, -d.x) / length;

    if (r_points.size() != n + 1) r_points.resize(n + 1);
    Vector2 *out = packed_write(r_points);
    out[0] = p_start;
    out[n] = p_end;
    const uint32_t node_hash = (p_node * NODE_MULTIPLIER + NODE_OFFSET) ^ p_hash;
    uint32_t salt = FIRST_SEGMENT_SALT;
    for (int32_t j = 1; j < n; ++j, salt -= SEGMENT_SALT_STEP) {
        const double a = double(j) / double(n);
        // Zero at both ends, widest in the middle.
        const double swell = std::sin(PI * a);
        const double offset = signed_unit(mix(node_hash ^ salt)) * amplitude * swell;
        const Vector2 p = p_start + d * float(a) + normal * float(offset);
        out[j] = Vector2(round_half_away(p.x), round_half_away(p.y));
    }
    return true;
}

double VeinBolt::glow_time(int64_t p_seed, int64_t p_node) {
    return double(seed32(p_seed)) * GLOW_TIME_PER_SEED + GLOW_TIME_PER_NODE * double(p_node);
}

void SimWeapons::vein_draw(Object *p_ci, Object *p_fx, const Vector2 &p_from, const Array &p_chain,
                           const PackedInt32Array &p_par, int64_t p_seed, const Color &p_col, double p_wd) {
    FxDraw *fx = Object::cast_to<FxDraw>(p_fx);
    const int64_t count = p_chain.size();
    if (!fx || !p_ci || count == 0 || p_par.size() < count) return;
    const EnemyStore &store = enemy_store();
    const int32_t *par = packed_read(p_par);
    const uint32_t hash = VeinBolt::seed_hash(p_seed);
    const double k0 = VeinBolt::flicker(hash);

    for (int64_t i = 0; i < count; ++i) {
        Vector2 end, start = p_from;
        if (!node_point(p_chain[i], store, end)) continue;
        const int32_t parent = par[i];
        if (parent >= 0 && (parent >= count || !node_point(p_chain[parent], store, start))) continue;
        if (!VeinBolt::points(start, end, uint32_t(uint64_t(i)), hash, bolt_points)) continue;
        fx->bolt(p_ci, bolt_points, p_col, p_wd, k0);
    }

    const RID target = FxDraw::canvas_target(p_ci);
    const double radius = GLOW_RADIUS_PER_WIDTH * p_wd;
    const Color glow = with_alpha(p_col, GLOW_ALPHA * k0);
    for (int64_t i = 0; i < count; ++i) {
        Vector2 point;
        if (node_point(p_chain[i], store, point))
            fx->glow_rid(target, point, radius, radius, glow, VeinBolt::glow_time(p_seed, i));
    }
}

} // namespace oskel
