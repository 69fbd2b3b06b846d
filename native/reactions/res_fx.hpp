#pragma once

// ResFx keeps the game's timed reaction effects and schedules their strikes.
//
// The scripts add an effect as 17 floats (see effect_from_fields) and address it later by a token of their
// own. Each record lives for its life, anchored at a hero's feet plus its offset, or at its offset alone
// when its hero is not one of the feet. A record may follow an enemy, whose position then replaces the
// offset; the anchor is still feet[hero] + offset when the hero is valid, so the scripts pass hero -1 for
// records that follow enemies. Strikes come due at delay + i * interval after the start, i = 0 .. count-1,
// and `step` queues each once, where strike_point places it. The scripts take the queue with
// drain_strikes and apply the hits themselves.
//
// Records are held by value in one contiguous list in order of addition, at most MAX_RECORDS, and are
// found by a linear search for their token; when the list is full an add drops the oldest record. The
// strike queue is a flat float list of STRIKE_FLOATS per strike:
//   token, strike index, x, y, kind, hero, radius (all as single-precision floats).
// It keeps its capacity across drains, so a steady game allocates nothing per frame here.
//
// Three passes draw the records, one per layer (ground, top, glow), each into the canvas item the scripts
// hand it: every record within its life and near the view goes, in an EffectDrawContext on the stack, to
// the painter root of its kind, and every painter draws into the one QuadBatch, flushed once per pass.
// Painters read the records, the palettes and the clock through the const accessors, place strikes with
// strike_point and find the latest due strike with strike_index_at. Script thread only.

#include "draw/quad_batch.hpp"
#include "reactions/effect_context.hpp"
#include "reactions/res_effect.hpp"

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace godot {
class Object;
}

namespace oskel {

// Kinds first .. last (inclusive) are drawn by root.
struct PainterRootRow {
    int32_t first;
    int32_t last;
    EffectPainter root;
};

struct PainterRootTable {
    const PainterRootRow *rows;
    size_t count;
};

class ResFx : public godot::RefCounted {
    GDCLASS(ResFx, godot::RefCounted)

public:
    static constexpr int32_t MAX_RECORDS = 160;
    static constexpr int32_t STRIKE_FLOATS = 7;
    // A record queues at most this many strikes in one step; the rest come due in the next steps, in
    // order, so a huge count with a tiny interval cannot fill memory in one call.
    static constexpr int32_t MAX_STRIKES_PER_STEP = 1024;
    // A record outlives its life by this margin before a step erases it, so its last frames still draw.
    static constexpr double ERASE_MARGIN = 0.05;
    // An effect ties itself to an enemy closer than this plus its radius.
    static constexpr double ATTACH_REACH = 36.0;

    ResFx();

    // Script methods, in binding order.
    void setup(const godot::PackedColorArray &p_pals);
    int64_t add(const godot::PackedFloat32Array &p_fields);
    void step(double p_now);
    void set_heroes(const godot::PackedVector2Array &p_feet);
    void set_view(const godot::Rect2 &p_view);
    void end_token(int64_t p_token, double p_fade);
    void clear();
    int64_t count() const;
    bool alive(int64_t p_token) const;
    godot::PackedFloat32Array drain_strikes();
    godot::Vector2 strike_at(int64_t p_token, int64_t p_i) const;
    void draw_ground(godot::Object *p_ci);
    void draw_top(godot::Object *p_ci);
    void draw_glow(godot::Object *p_ci);

    // The drawing pass (res_fx_draw.cpp). Layer 0 is the ground, 1 the top and any other value the glow;
    // the pass is timed on its layer's zone whatever it draws. A ci that is not a CanvasItem, a missing
    // RenderingServer, no records or no palettes draw nothing; otherwise every record within 0 .. life
    // (and a life above 0) whose anchor is near the view goes to the root of its kind in p_roots, and the
    // batch is flushed once. Allocates nothing beyond the batch's own growth.
    void draw_layer(godot::Object *p_ci, int32_t p_layer);
    void draw_layer(godot::Object *p_ci, int32_t p_layer, const PainterRootTable &p_roots);
    // The roots by kind: 0-6, 8-12, 16-18, 24-31, 40-52 and the styled kinds 98-163.
    static const PainterRootTable &painter_roots();
    // The fade of every record: a 0.3 s smoothstep in, and a smoothstep out over the last
    // min(0.4 life, 0.8) s. For a life above 0.
    static double record_fade(double p_elapsed, double p_life);

    // Strike placement (strike_points.cpp), for the scheduler, the scripts and the painters alike. Neither
    // allocates or changes anything.

    // Where strike p_i of the record lands, by its mode; any p_i gives a point. Reads the feet.
    godot::Vector2 strike_point(const ResEffect &p_record, int32_t p_i) const;
    // feet[hero] + offset when the hero is one of the feet, else the offset.
    godot::Vector2 anchor(const ResEffect &p_record) const;

    // Natives of the scheduler.

    // Ties a record being added to the nearest live enemy strictly within ATTACH_REACH + radius of its
    // offset, the lowest slot on a tie; leaves it alone when there is none. Reads the enemy store in place.
    static void attach_nearest_enemy(ResEffect &r_record);

    const std::vector<ResEffect> &get_records() const { return records; }
    const std::vector<EffectPalette> &get_palettes() const { return palettes; }
    double get_now() const { return now; }
    const godot::Rect2 &get_view() const { return view; }
    bool is_culling() const { return has_view; }

    // Checks the invariants: at most MAX_RECORDS records, a queue of whole strikes, every fired count
    // within 0 .. max(count, 0), every followed slot 0 or 2 and above. True when they hold.
    bool validate() const;

protected:
    static void _bind_methods();

private:
    // Queues the record's strikes that have come due at p_age, at most MAX_STRIKES_PER_STEP.
    void queue_due_strikes(ResEffect &r_record, double p_age);

    std::vector<ResEffect> records;
    std::vector<float> strikes;
    std::vector<godot::Vector2> feet;
    std::vector<EffectPalette> palettes;
    QuadBatch batch;   // every painter draws into it; its destructor frees its pools
    double now = 0;    // the time of the last step
    godot::Rect2 view; // culling rectangle of the drawing passes
    bool has_view = false;
};

// The latest strike due at time p_t since the record's start: -1 before the first or when the record
// has no strikes (count <= 0, interval not above 0), else 0 .. count-1, staying at count-1 after the last.
int32_t strike_index_at(const ResEffect &p_record, double p_t);

} // namespace oskel
