// SimPickups' draw preparation: prep_draw turns a list of pickups into the frame's draw batch (one or two
// textured, coloured rectangles per pickup in three layers, a depth key, and the twinkles due), and
// gd_drawables names the pickups the scripts still draw themselves. Nothing here draws: the scripts submit
// the batch.
//
// The batch's per-entry arrays are sized once for two entries per listed pickup, filled by index and
// shrunk once at the end, so a frame allocates per call, never per entry (the twinkles, Arrays of their
// own, excepted).

#include "combat/pickup_ref.hpp"
#include "combat/pickup_store.hpp"
#include "combat/sim_pickups.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/color.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// Per entry of the batch: destination and source rectangles, one colour and one texture per layer, the
// depth key, a zero, and eight zeros.
constexpr int64_t QUAD_FLOATS = 8;
constexpr int64_t LAYERS = 3;
constexpr int64_t ZERO_FLOATS = 8;
// A key draws a glow entry beside its sprite.
constexpr int64_t MOST_ENTRIES_PER_PICKUP = 2;

// The animation phase runs with the world time, offset by the position so that neighbours differ.
constexpr double PHASE_PER_X = 0.013;
constexpr double PHASE_PER_Y = 0.007;
// A soul grows by up to 30 % over the 0.09 s hop before its flight.
constexpr double LIFT_TIME = 0.09;
constexpr double LIFT_GROWTH = 0.3;
constexpr double COIN_RATE = 0.8;    // share of `fps` a coin turns at
constexpr double HEART_CYCLE = 2.2;  // hearts, half hearts and keys play their frames once per this phase
constexpr float FLIGHT_SIZE = 0.8f;  // pickups in flight are drawn at 80 % size, centred
constexpr double SOUL_TWINKLE = 2.3; // twinkle periods
constexpr double COIN_TWINKLE = 3.1;
constexpr double KEY_TWINKLE = 2.9;
// The look whose `tex2` holds the key's glow.
constexpr int32_t KEY_LOOK = 10;

const Color WHITE(1, 1, 1, 1);
const Color CLEAR(0, 0, 0, 0);
const Color SOUL_FLIGHT(1.3f, 1.3f, 1.3f, 1);
const Color COIN_GOLD(1, 0.8f, 0.35f, 0.22f);
const Color COIN_FLIGHT_GOLD(1, 0.85f, 0.4f, 0.6f);
const Color KEY_GLOW(1, 0.8f, 0.35f, 0.18f);

// Whether the view rect shows p_pos. A flipped view (a negative size) shows nothing, as has_point answers
// for it; it is not asked, since a debug build of the engine reports every such call, once per pickup.
bool view_shows(const Rect2 &p_view, const Vector2 &p_pos) {
    return !(p_view.size.x < 0 || p_view.size.y < 0) && p_view.has_point(p_pos);
}

float rounded(double p_value) {
    return float(sat_round_i32(p_value));
}

bool prepared_class(int32_t p_class, bool p_sixteen_looks) {
    return p_class >= PickupClass::SOUL_S && (p_class <= PickupClass::COIN || p_sixteen_looks);
}

bool owned_locally(int32_t p_owner, int64_t p_local_i) {
    return p_owner < 0 || p_owner == p_local_i;
}

// The look of a kind class: souls and coins c and c + 4 in flight, the others c + 4 and c + 8 in flight.
int32_t look_index(int32_t p_class, bool p_flying) {
    const int32_t first = p_class <= PickupClass::COIN ? p_class : p_class + 4;
    return p_flying ? first + 4 : first;
}

// The frame of a pickup not in flight at phase p_ph. Saturating and non-negative, so a negative or huge
// phase (a pickup left of the room, a negative world time) still names a frame.
int64_t idle_frame(int32_t p_class, const PickupLook &p_look, double p_ph) {
    switch (p_class) {
    case PickupClass::COIN:
        if (p_look.fps == 0.0) return 0;
        return wrap_index(sat_floor_i64(COIN_RATE * p_look.fps * p_ph), p_look.frames);
    case PickupClass::HEART_HALF:
    case PickupClass::HEART:
    case PickupClass::KEY: {
        const double x = std::fmod(p_ph, HEART_CYCLE) * p_look.fps;
        return x < double(p_look.frames) ? sat_i64(x) : 0;
    }
    case PickupClass::BOMB:
        return wrap_index(sat_i64(p_look.fps * p_ph), p_look.frames);
    default: // souls
        if (p_look.fps == 0.0) return 0;
        return wrap_index(sat_floor_i64(p_look.fps * p_ph), p_look.frames);
    }
}

// The batch under construction: the per-entry arrays sized for the most entries, written through their
// pointers.
struct BatchWriter {
    PackedFloat32Array quads, keys, zero, zeros;
    PackedColorArray cols;
    Array textures;
    float *quad = nullptr;
    float *key = nullptr;
    Color *col = nullptr;
    int64_t n = 0;

    explicit BatchWriter(int64_t p_most) {
        quads.resize(p_most * QUAD_FLOATS);
        keys.resize(p_most);
        zero.resize(p_most);
        zeros.resize(p_most * ZERO_FLOATS);
        cols.resize(p_most * LAYERS);
        textures.resize(p_most * LAYERS);
        quad = packed_write(quads);
        key = packed_write(keys);
        col = packed_write(cols);
        std::fill_n(packed_write(zero), p_most, 0.0f);
        std::fill_n(packed_write(zeros), p_most * ZERO_FLOATS, 0.0f);
    }

    void add(const Rect2 &p_dst, const Rect2 &p_src, const Color (&p_cols)[LAYERS],
             const RID (&p_tex)[LAYERS], float p_key) {
        float *q = quad + n * QUAD_FLOATS;
        q[0] = p_dst.position.x;
        q[1] = p_dst.position.y;
        q[2] = p_dst.size.x;
        q[3] = p_dst.size.y;
        q[4] = p_src.position.x;
        q[5] = p_src.position.y;
        q[6] = p_src.size.x;
        q[7] = p_src.size.y;
        for (int64_t l = 0; l < LAYERS; ++l) {
            col[n * LAYERS + l] = p_cols[l];
            textures[n * LAYERS + l] = p_tex[l];
        }
        key[n] = p_key;
        n += 1;
    }

    // The batch with its arrays shrunk to the entries written.
    Array finish(const Array &p_twinkles) {
        quads.resize(n * QUAD_FLOATS);
        keys.resize(n);
        zero.resize(n);
        zeros.resize(n * ZERO_FLOATS);
        cols.resize(n * LAYERS);
        textures.resize(n * LAYERS);
        Array batch;
        batch.push_back(n);
        batch.push_back(quads);
        batch.push_back(cols);
        batch.push_back(textures);
        batch.push_back(keys);
        batch.push_back(zero);
        batch.push_back(p_twinkles);
        batch.push_back(zeros);
        return batch;
    }
};

void add_twinkle(Array &r_twinkles, double p_ph, double p_period, double p_twinkle_dur,
                 const Vector2 &p_anchor) {
    // The remainder keeps the sign of the phase.
    if (!(std::fmod(p_ph, p_period) < p_twinkle_dur)) return;
    Array twinkle;
    twinkle.push_back(p_anchor);
    twinkle.push_back(p_ph);
    twinkle.push_back(p_period);
    r_twinkles.push_back(twinkle);
}

} // namespace

void SimPickups::set_looks(const Array &p_looks, double p_twinkle_dur, int64_t p_version) {
    looks.load(p_looks, p_twinkle_dur, clamp_to_i32(p_version));
}

int64_t SimPickups::looks_version() const {
    return looks.usable_version();
}

Array SimPickups::prep_draw(const Array &p_list, double p_w_time, int64_t p_local_i, bool p_cull,
                            const Rect2 &p_vr, int64_t p_frame) const {
    Array twinkles;
    if (!looks.looks_ok) return BatchWriter(0).finish(twinkles);

    PickupStore &s = pickup_store();
    const int64_t count = p_list.size();
    BatchWriter batch(count * MOST_ENTRIES_PER_PICKUP);
    const PickupLook &key_look = looks.looks[KEY_LOOK];
    for (int64_t i = 0; i < count; ++i) {
        const size_t slot = size_t(live_pickup_slot(p_list[i], s));
        if (slot == PICKUP_DEFAULT_SLOT) continue;
        const int32_t c = s.kind_class[slot];
        if (!prepared_class(c, looks.sixteen_looks) || !owned_locally(s.owner[slot], p_local_i)) continue;
        const Vector2 pos = s.pos[slot];
        if (p_cull && !view_shows(p_vr, pos)) continue;

        const double ph = double(pos.x) * PHASE_PER_X + p_w_time + double(pos.y) * PHASE_PER_Y;
        const int32_t state = s.state[slot];
        const double z = s.z[slot];
        const float depth = pos.y;

        if (state == PickupState::FLIGHT) {
            const PickupLook &look = looks.looks[size_t(look_index(c, true))];
            const Rect2 &region = look.regions[0];
            const float w = region.size.x, h = region.size.y;
            const Vector2 r(round_half_away(pos.x), round_half_away(pos.y));
            const Rect2 dst(r.x - 0.5f * FLIGHT_SIZE * w, r.y - 0.5f * FLIGHT_SIZE * h, FLIGHT_SIZE * w,
                            FLIGHT_SIZE * h);
            if (c <= PickupClass::SOUL_L) {
                batch.add(dst, region, {SOUL_FLIGHT, WHITE, CLEAR}, {look.tex0, look.tex1, look.tex1}, depth);
            } else if (c == PickupClass::COIN) {
                batch.add(dst, region, {WHITE, COIN_FLIGHT_GOLD, CLEAR}, {look.tex0, look.tex2, look.tex2},
                          depth);
            } else {
                batch.add(dst, region, {WHITE, CLEAR, CLEAR}, {look.tex0, RID(), RID()}, depth);
            }
            s.drawn_frame[slot] = p_frame;
            continue;
        }

        const PickupLook &look = looks.looks[size_t(look_index(c, false))];
        const double t = s.t[slot];
        const bool idle = state == PickupState::IDLE;
        const double b = idle ? std::round(std::sin(4.0 * t + double(pos.x))) : 0.0;
        const double b2 = idle ? std::round(std::sin(3.0 * t)) : 0.0;
        const Rect2 &region =
            look.regions[size_t(wrap_index(idle_frame(c, look, ph), int64_t(look.regions.size())))];
        double k = 1.0;
        double x0 = pos.x, y0;
        if (c <= PickupClass::SOUL_L) {
            if (state == PickupState::LIFT)
                k = 1.0 + LIFT_GROWTH * std::sin(Math::PI * std::min(s.st[slot] / LIFT_TIME, 1.0));
            y0 = double(pos.y) + b - z - 1.0;
        } else if (c == PickupClass::COIN) {
            y0 = double(pos.y) + 1.0 - z;
        } else {
            y0 = double(pos.y) + b2 - z + 1.0;
        }
        const double w = double(region.size.x) * k, h = double(region.size.y) * k;
        const Rect2 dst(rounded(x0 - w / 2), rounded(y0 - h), rounded(w), rounded(h));

        if (c <= PickupClass::SOUL_L) {
            batch.add(dst, region, {WHITE, WHITE, CLEAR}, {look.tex0, look.tex1, look.tex1}, depth);
            add_twinkle(twinkles, ph, SOUL_TWINKLE, looks.twinkle_dur,
                        Vector2(float(double(pos.x) + 3.0),
                                float(double(pos.y) + 2.0 + b - z - double(look.extent.y))));
        } else if (c == PickupClass::COIN) {
            batch.add(dst, region, {WHITE, COIN_GOLD, CLEAR}, {look.tex0, look.tex2, look.tex2}, depth);
            add_twinkle(twinkles, ph, COIN_TWINKLE, looks.twinkle_dur,
                        Vector2(float(double(pos.x) - 3.0), float(double(pos.y) - 9.0 - z)));
        } else {
            batch.add(dst, region, {WHITE, WHITE, CLEAR}, {look.tex0, look.tex1, look.tex1}, depth);
            if (c == PickupClass::KEY) {
                batch.add(dst, region, {CLEAR, KEY_GLOW, CLEAR}, {RID(), key_look.tex2, key_look.tex2},
                          depth);
                add_twinkle(twinkles, ph, KEY_TWINKLE, looks.twinkle_dur,
                            Vector2(float(double(pos.x) + 2.0), float(double(pos.y) - 14.0 - z + b2)));
            }
        }
        s.drawn_frame[slot] = p_frame;
    }
    return batch.finish(twinkles);
}

Array SimPickups::gd_drawables(const Array &p_list, bool p_cull, const Rect2 &p_vr, int64_t p_local_i,
                               bool p_nat, int64_t p_frame) const {
    const PickupStore &s = pickup_store();
    Array out;
    const int64_t count = p_list.size();
    for (int64_t i = 0; i < count; ++i) {
        const Variant element = p_list[i];
        const PickupRef *ref = as_pickup_ref(element);
        // A stale ref is judged by slot 0; after shutdown there is no slot to judge by.
        if (!ref || s.slot_count() == 0) continue;
        const size_t slot = size_t(ref->read_slot(s));
        if (!owned_locally(s.owner[slot], p_local_i)) continue;
        if (p_cull && !view_shows(p_vr, s.pos[slot])) continue;
        if (p_nat && s.drawn_frame[slot] == p_frame) continue;
        out.push_back(element);
    }
    return out;
}

} // namespace oskel
