#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/geometry2d.hpp>
#include <godot_cpp/classes/time.hpp>

#include "classes/triangulate.hpp"
#include "servers/clock_state.hpp"

#include <vector>

namespace godot {

// The singletons live until the process ends: static destructors may still reach them.

Engine *Engine::get_singleton() {
    static Engine *singleton = new Engine;
    return singleton;
}

uint64_t Engine::get_process_frames() const {
    return standin::process_frames();
}

Time *Time::get_singleton() {
    static Time *singleton = new Time;
    return singleton;
}

uint64_t Time::get_ticks_msec() const {
    // Rounds down to whole milliseconds: 1999 microseconds read as 1.
    return standin::ticks_usec() / 1000;
}
uint64_t Time::get_ticks_usec() const {
    return standin::ticks_usec();
}

Geometry2D *Geometry2D::get_singleton() {
    static Geometry2D *singleton = new Geometry2D;
    return singleton;
}

PackedInt32Array Geometry2D::triangulate_polygon(const PackedVector2Array &p_polygon) {
    std::vector<int32_t> triangles;
    // A failed run can leave some triangles in the vector, so they are dropped and the caller gets
    // an empty array.
    if (!standin::triangulate(p_polygon._standin_data(), int32_t(p_polygon.size()), triangles))
        return PackedInt32Array();
    PackedInt32Array out;
    out.resize(int64_t(triangles.size()));
    for (size_t i = 0; i < triangles.size(); i++) out.set(int64_t(i), triangles[i]);
    return out;
}

} // namespace godot
