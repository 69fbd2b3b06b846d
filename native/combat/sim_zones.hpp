#pragma once

// SimZones: the arena's ground cracks and the per-frame triangle run they are drawn in. The scripts register
// a crack once (its polyline, the distance of each point from the origin, branch polylines, growth speed,
// width, length, cooling and fading times, hot colour) and keep its handle and its age; each frame they
// open a run, append each crack's mesh at its age (hot glow or dark scar) and triangles of their own, and
// draw the run with one triangle-array command. A crack's mesh is built fresh while it grows and cached
// once grown, by a key that steps with its cooling or fading. Cracks not drawn or fetched for more than
// 4096 runs are collected, so a crack whose handle the scripts dropped goes away by itself.
//
// Handles: bits 0-19 the slot, bits 20-39 the low 20 bits of the slot's generation, bits 40 and up this
// object's 20-bit id, so handles of another SimZones or of a collected crack do not match.
//
// Re-entrancy: a crack's branch Array may hold script objects whose destruction runs script code that calls
// back into this object; the collector releases the arrays it replaces only after its walk.
//
// Script thread only.

#include "frame/sim_module.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace oskel {

struct CrackRecord {
    uint32_t generation = 1; // moves at every collection of the slot; wraps
    uint8_t alive = 0;
    godot::PackedVector2Array pts;
    godot::PackedFloat32Array dist;
    godot::Array branches; // the caller's Array, shared
    double speed = 0;
    double width = 0;
    double len = 0;
    double cool = 0;
    double life = 0;
    godot::Color col;
    double cold_key = -1; // -1: no cached cold mesh
    double hot_key = -1;
    std::vector<godot::Vector2> cold_points;
    std::vector<godot::Vector2> hot_points;
    std::vector<godot::Color> cold_colors;
    std::vector<godot::Color> hot_colors;
    int64_t last_use = 0;
};

// One point of a strip: position, width before the layer's scale, and shade.
struct StripPoint {
    godot::Vector2 p;
    double w = 0;
    double s = 0;
};

class SimZones : public SimModule {
    GDCLASS(SimZones, SimModule)

public:
    static constexpr int32_t ORDER = 40;
    static constexpr size_t MAX_CRACKS = 1048575;
    // Cracks unused for more than this many runs are collected, at every run count that is a multiple of it.
    static constexpr int64_t STALE_RUNS = 4096;
    static constexpr size_t FIXED_STRIP_POINTS = 64;

    SimZones();

    void load_content(CombatSim *, const godot::String &, const godot::Dictionary &) override {}
    void step(CombatSim *, float) override {}
    void render(CombatSim *, const godot::RID &, int32_t, int32_t, float) override {}
    void clear(CombatSim *) override {}

    // Script methods, in binding order.
    int64_t crack_add(const godot::PackedVector2Array &p_pts, const godot::PackedFloat32Array &p_dist,
                      const godot::Array &p_branches, double p_speed, double p_width, double p_len,
                      double p_cool, double p_life, const godot::Color &p_col);
    godot::Array crack_mesh(int64_t p_h, double p_t, bool p_hot);
    bool crack_draw(int64_t p_h, double p_t, bool p_hot);
    int64_t crack_count() const;
    void run_begin();
    void run_add(const godot::Array &p_m);
    void run_flush(const godot::RID &p_ci);
    godot::Array run_peek() const;

    // The record a handle names, or null when the handle is not valid for this object.
    CrackRecord *record_of(int64_t p_h);

    // What the mesh of a crack at an age is.
    enum class MeshSource {
        NONE,   // not shown at that age
        BUILT,  // built fresh, appended to the vectors given
        CACHED, // the record's cached mesh of that layer set
    };
    // Builds or looks up the crack's mesh at age t; the crack counts as used.
    MeshSource crack_mesh_cached(CrackRecord &r_rec, double p_t, bool p_hot,
                                 std::vector<godot::Vector2> &r_points, std::vector<godot::Color> &r_colors);
    // Appends the layers of the crack's polylines, every point (full) or up to the growth front c.
    void color_crack(const CrackRecord &p_rec, bool p_full, bool p_hot, double p_c, double p_k,
                     std::vector<godot::Vector2> &r_points, std::vector<godot::Color> &r_colors);
    // Appends one layer strip of a polyline: three vertices per point, four triangles per segment.
    static void polyline_strip(const StripPoint *p_points, size_t p_count, double p_scale,
                               const godot::Color &p_col, double p_edge,
                               std::vector<godot::Vector2> &r_points, std::vector<godot::Color> &r_colors);
    // Frees the cracks unused for more than STALE_RUNS runs.
    void collect_stale();

    // The pool's invariants: `live` counts the alive records, the free list holds dead slots once each, the
    // pool lies within its cap, the id is not 0, every cached mesh holds as many colours as positions in
    // whole triangles, and the run holds one colour per position.
    bool validate() const;

    std::vector<CrackRecord> cracks;
    std::vector<int32_t> free_slots;
    int32_t live = 0;
    uint64_t zone_id = 1;
    int64_t run_frame = 0;
    std::vector<godot::Vector2> run_points;
    std::vector<godot::Color> run_colors;

protected:
    static void _bind_methods();

private:
    // The points of one polyline as the strips take them: fixed storage up to FIXED_STRIP_POINTS, above that
    // a buffer kept from call to call.
    StripPoint *strip_storage(size_t p_count);

    std::array<StripPoint, FIXED_STRIP_POINTS> strip_fixed;
    std::vector<StripPoint> strip_heap;
    // crack_mesh builds a growing crack here before copying it out.
    std::vector<godot::Vector2> mesh_points;
    std::vector<godot::Color> mesh_colors;
};

} // namespace oskel
