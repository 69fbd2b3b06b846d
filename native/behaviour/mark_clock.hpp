#pragma once

// MarkClock: the timers of the marks a boss sets. A mark warns for a while and then, by its kind, goes off
// and ticks for a while (timed), ramps a value (ramp) or simply ends (one-shot); step() reports each stage
// to the scripts as MarkEvent pairs (code, mark id) and frees the mark at its end.
//
// A mark lives only while its owner is the boss handed to step() and that enemy is a live slot of the
// EnemyStore without the dead bit. Ids are indices into `marks`; freed ids are reused last in, first out.
// Ids and owners are the script's 64-bit integers and are never cut to 32 bits, so no out-of-range value
// reaches a real mark or slot.
//
// Script thread only.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <cstdint>
#include <vector>

namespace oskel {

namespace MarkKind {
constexpr uint8_t RAMP = 4;
constexpr uint8_t ONE_SHOT = 5; // every other kind is a timed mark
} // namespace MarkKind

namespace MarkEvent {
constexpr int32_t WARNED = 1;     // a timed mark reached its warning time
constexpr int32_t ONE_SHOT = 2;   // a one-shot mark reached its warning time; FREED follows at once
constexpr int32_t TICK = 3;       // tick of a timed mark in its active time
constexpr int32_t RAMP_FIRST = 4; // first ramp update
constexpr int32_t RAMP = 5;       // later ramp update
constexpr int32_t PULSE = 6;      // random pulse of a timed mark
constexpr int32_t FREED = 7;      // freed by step()
} // namespace MarkEvent

// Field numbers of set_f() and get_f().
namespace MarkField {
constexpr int64_t AGE = 0;
constexpr int64_t WARN = 1;
constexpr int64_t DUR = 2;
constexpr int64_t TICK = 3;
constexpr int64_t RAMP_T = 4;
constexpr int64_t RAMP_FROM = 5;
constexpr int64_t RAMP_TO = 6;
constexpr int64_t RAMP_V = 7;
constexpr int64_t RANDOM = 8;
constexpr int64_t FIRED = 9;
} // namespace MarkField

struct Mark {
    uint8_t alive = 1;
    uint8_t kind = 0;
    uint8_t fired = 0;  // warning time reached (event 1 sent, or the first ramp event)
    uint8_t random = 0; // random pulses enabled
    int64_t owner = 0;  // enemy slot, as the script gave it
    float age = 0;      // seconds since add()
    float warn = 0;     // warning time
    float dur = 0;      // active time after the warning
    float tick = 0.6f;  // seconds between ticks
    float tick_left = 0;
    float ramp_t = 1.0f;
    float ramp_from = 0;
    float ramp_to = 0;
    float ramp_v = 0;
};

class MarkClock : public godot::RefCounted {
    GDCLASS(MarkClock, godot::RefCounted)

public:
    // A pulse comes with this probability per second of active time.
    static constexpr float PULSE_RATE = 6.0f;
    // A timed mark stays at least this long after its warning; a ramp mark lingers this long after its ramp.
    static constexpr float TIMED_MIN_TAIL = 0.5f;
    static constexpr float RAMP_LINGER = 0.15f;
    // A timed mark can go off, tick, pulse and be freed in one step.
    static constexpr size_t MAX_EVENTS_PER_MARK = 4;

    // Script methods, in binding order.
    int64_t add(int64_t p_kind, float p_warn, int64_t p_owner);
    void set_f(int64_t p_id, int64_t p_field, double p_v);
    double get_f(int64_t p_id, int64_t p_field) const;
    void remove(int64_t p_id);
    void clear();
    godot::PackedInt32Array step(float p_dt, int64_t p_boss);

    // free_ids holds exactly the ids of the freed marks, each once. For tests.
    bool validate() const;

    const std::vector<Mark> &all_marks() const { return marks; }

protected:
    static void _bind_methods();

private:
    bool in_range(int64_t p_id) const { return p_id >= 0 && p_id < int64_t(marks.size()); }
    // A live slot of the EnemyStore without the dead bit.
    static bool is_live_boss(int64_t p_boss);

    std::vector<Mark> marks;       // indexed by id
    std::vector<int32_t> free_ids; // ids of freed marks, reused last in, first out
    // step() gathers its pairs here; kept from frame to frame so that a step allocates only its result.
    std::vector<int32_t> events;
};

} // namespace oskel
