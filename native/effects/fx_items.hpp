#pragma once

// FxItems: the short-lived effect items of a scene (arcs, rings, glows, beams, streaks, decals, puffs) and
// its motes, added by the scripts, aged by step, trimmed by script calls and painted in four layers through
// the shared FxDraw (decals, puffs, ground glows, and everything else on top, ending with the motes).
//
// Items are kept oldest first and every removal keeps the order of the rest. Each carries a script-chosen
// sequence number that the store only compares: the decal and puff layers draw a range of it, so that the
// scripts can interleave those layers with their own drawing.
//
// Motes are a FIFO: the live ones run from `mote_head` to the end of `motes`. The cap of add_mote drops the
// oldest by moving the head; the dead prefix is erased only in bulk, or by step.
//
// Script thread only.

#include "draw/quad_batch.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <vector>

namespace godot {
class Object;
}

namespace oskel {

class FxDraw;

enum FxItemKind : uint8_t {
    FXI_ARC = 0,
    FXI_RING = 1,
    FXI_GLOW = 2,
    FXI_BEAM = 3,
    FXI_STREAK = 4,
    FXI_DECAL = 5,
    FXI_PUFF = 6,
};
constexpr int32_t FXI_KIND_COUNT = 7;

// One effect item; all kinds share the record. The meaning of params[i] depends on the kind (the names of
// the add methods' arguments, in their order); slots a kind does not use stay 0.
struct FxItem {
    int64_t seq = 0;
    uint8_t kind = FXI_ARC;
    uint8_t ground = 0; // glows only: painted by the ground layer instead of the top one
    double age = 0;
    double life = 0;
    godot::Vector2 pos; // centre, a beam's base or a streak's start
    godot::Vector2 end; // a streak's end
    godot::Vector2 vel; // a puff's drift per time unit
    godot::Color col = godot::Color(0, 0, 0, 1);
    godot::Color core = godot::Color(0, 0, 0, 1); // arcs, rings, beams and streaks
    double params[8] = {};
};

struct Mote {
    godot::Vector2 pos;
    godot::Vector2 vel;
    double life_left = 0;
    double life = 0;
    double size = 0; // nominal diameter in pixels
    double drag = 0;
    double grav = 0;
    double stretch = 0; // trail length per unit of velocity; a trail is drawn when above 0
    godot::Color c0 = godot::Color(0, 0, 0, 1);
    godot::Color c1 = godot::Color(0, 0, 0, 1);
};

class FxItems : public godot::RefCounted {
    GDCLASS(FxItems, godot::RefCounted)

public:
    // Compaction of the mote FIFO waits for more than this many dead entries.
    static constexpr int64_t MOTE_COMPACT_AFTER = 64;

    FxItems();
    ~FxItems();

    // Script methods, in binding order.
    void setup(godot::Object *p_fx);
    void add_arc(int64_t p_seq, const godot::Vector2 &p_c, double p_a0, double p_a1, double p_r,
                 double p_width, const godot::Color &p_col, const godot::Color &p_core, double p_sq,
                 double p_life, double p_sweep, double p_lift, double p_trail);
    void add_ring(int64_t p_seq, const godot::Vector2 &p_c, double p_r0, double p_r1, double p_life,
                  double p_width, const godot::Color &p_col, const godot::Color &p_core, double p_sq,
                  double p_lift, double p_ease);
    void add_glow(int64_t p_seq, const godot::Vector2 &p_c, double p_r, const godot::Color &p_col,
                  double p_life, double p_sq, double p_grow, bool p_ground, double p_fade_in);
    void add_beam(int64_t p_seq, const godot::Vector2 &p_base, double p_h, double p_width, double p_life,
                  const godot::Color &p_col, const godot::Color &p_core, double p_fade_in);
    void add_streak(int64_t p_seq, const godot::Vector2 &p_a, const godot::Vector2 &p_b, double p_width,
                    double p_life, const godot::Color &p_col, const godot::Color &p_core, double p_grow);
    void add_decal(int64_t p_seq, const godot::Vector2 &p_c, double p_r, double p_life,
                   const godot::Color &p_col, double p_sq);
    void add_puff(int64_t p_seq, const godot::Vector2 &p_c, double p_r, const godot::Color &p_col,
                  double p_life, const godot::Vector2 &p_vel, double p_grow);
    void add_mote(const godot::Vector2 &p_p, const godot::Vector2 &p_v, double p_life, double p_size,
                  const godot::Color &p_c0, const godot::Color &p_c1, double p_drag, double p_grav,
                  double p_stretch, int64_t p_cap);
    void step(double p_dt);
    void clear();
    int64_t count() const { return int64_t(items.size()); }
    int64_t mote_count() const { return int64_t(motes.size()) - mote_head; }
    bool drop_cheap();
    int64_t oldest_seq() const { return items.empty() ? -1 : items.front().seq; }
    void drop_oldest();
    void set_view(bool p_connected, const godot::Rect2 &p_view);
    void draw_lit(godot::Object *p_ci, int64_t p_lo, int64_t p_hi);
    void draw_ground(godot::Object *p_ci, double p_time);
    void draw_top(godot::Object *p_ci, double p_time, int64_t p_skip);
    void draw_smoke(godot::Object *p_ci, int64_t p_lo, int64_t p_hi);
    godot::Array dump() const;
    godot::Array dump_motes() const;

    // The painter link, the mote head within 0..size of `motes`, every item's kind known and only glows
    // on the ground. For tests and the call fuzzer.
    bool validate() const;

    const std::vector<FxItem> &all_items() const { return items; }
    const std::vector<Mote> &all_motes() const { return motes; }
    int64_t head() const { return mote_head; }

protected:
    static void _bind_methods();

private:
    FxItem &append(uint8_t p_kind, int64_t p_seq, const godot::Vector2 &p_pos, double p_life,
                   const godot::Color &p_col);
    // Whether an item of radius p_r at p_pos lies inside the view grown by its margin (true while culling
    // is off).
    bool in_view(const godot::Vector2 &p_pos, double p_r) const;
    void paint_motes(godot::Object *p_ci);

    // Destroyed in reverse: the batch first (freeing its pooled multimeshes), then the String and the
    // arrays, and the reference last, which may free the painter.
    FxDraw *fx = nullptr;
    godot::Ref<godot::RefCounted> fx_ref;
    std::vector<FxItem> items;
    std::vector<Mote> motes; // the entries before mote_head are dead
    int64_t mote_head = 0;
    bool view_on = false;
    godot::Rect2 view;
    godot::String decal_mark = "mk_scorch";
    QuadBatch batch;
};

} // namespace oskel
