#pragma once

// SpriteList: a static group of textured quads stored once and drawn any number of times. Runs of
// pixel-exact quads that share a texture become the instances of a multimesh the list owns, so drawing the
// list costs one canvas command per run; the instances are written when the list is built, never per
// frame. Later builds reuse the multimeshes and reallocate one only when a run outgrows it.

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

struct SpriteRun {
    godot::RID tex;
    int32_t first = 0; // index of the run's first record
    int32_t count = 0;
    int32_t slot = -1; // pool slot of its multimesh, or -1 for a record drawn as a texture region
};

struct MultimeshSlot {
    godot::RID multimesh;
    int32_t capacity = 0; // instances allocated
};

class SpriteList {
public:
    static constexpr int32_t RECORD_FLOATS = 8;
    static constexpr int32_t INSTANCE_FLOATS = 16;

    SpriteList() = default;
    SpriteList(const SpriteList &) = delete;
    SpriteList &operator=(const SpriteList &) = delete;

    // Rebuilds the list from p_count records of 8 floats (destination x, y, w, h, source x, y, w, h) with
    // one texture each, all drawn in p_modulate. Allocates only when the list or one of its runs grows.
    void build(godot::RenderingServer *p_rs, const float *p_records, const godot::RID *p_textures,
               int32_t p_count, const godot::Color &p_modulate);
    // Draws the runs in order into p_ci and returns their number. While QuadBatch::inst_off is set every
    // record is drawn as a texture region instead.
    int32_t emit(godot::RenderingServer *p_rs, const godot::RID &p_ci) const;
    // Frees the multimeshes and the mesh while the server exists, then forgets everything.
    void release();
    // Checks the runs against the records and the pool; true when they hold. For tests and the call fuzzer.
    bool validate() const;

    const std::vector<SpriteRun> &get_runs() const { return runs; }
    const std::vector<MultimeshSlot> &get_pool() const { return pool; }
    godot::RID get_mesh() const { return mesh; }

private:
    // Fills pool slot p_slot (created or grown as needed) with the instances of p_run.
    void fill_slot(godot::RenderingServer *p_rs, int32_t p_slot, const SpriteRun &p_run,
                   godot::PackedFloat32Array &r_buffer);
    godot::Rect2 record_dst(int32_t p_index) const;
    godot::Rect2 record_src(int32_t p_index) const;

    std::vector<SpriteRun> runs;     // drawing order
    std::vector<float> quads;        // the records of the last build, 8 floats each
    std::vector<MultimeshSlot> pool; // only grows; slots no run reaches keep their contents, undrawn
    godot::RID mesh;                 // unit quad of the pool's multimeshes, made on the first build
    godot::Color modulate = godot::Color(0, 0, 0, 1);
};

} // namespace oskel
