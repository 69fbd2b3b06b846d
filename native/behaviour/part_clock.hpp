#pragma once

// PartClock: periodic timers, one per worn part of an actor. A timer runs only while its part is worn and
// the context holds every bit it needs; each time it runs out it is reported and starts its period again.
// The scripts define the timers once and call tick() every frame with the worn bytes and the context bits.
//
// Touches no store and no engine object besides its arguments. Script thread only.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

class PartClock : public godot::RefCounted {
    GDCLASS(PartClock, godot::RefCounted)

public:
    // Script methods, in binding order.
    void define(const godot::PackedFloat32Array &p_periods, const godot::PackedInt32Array &p_parts,
                const godot::PackedInt32Array &p_needs);
    godot::PackedInt32Array tick(float p_dt, const godot::PackedByteArray &p_worn, int64_t p_ctx);
    void reset();

    // The four sequences have one element per timer. For tests.
    bool validate() const;

    int32_t timer_count() const { return int32_t(periods.size()); }
    float countdown(int32_t p_timer) const { return countdowns[size_t(p_timer)]; }
    int32_t part_of(int32_t p_timer) const { return parts[size_t(p_timer)]; }
    int32_t needs_of(int32_t p_timer) const { return needs[size_t(p_timer)]; }

protected:
    static void _bind_methods();

private:
    // Parallel, one element per timer.
    std::vector<float> periods;    // seconds
    std::vector<float> countdowns; // seconds left
    std::vector<int32_t> parts;    // index into the worn bytes
    std::vector<int32_t> needs;    // context bits the timer needs

    std::vector<int32_t> ran; // tick()'s result gathered here; kept so a frame only allocates the result
};

} // namespace oskel
