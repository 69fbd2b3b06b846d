#pragma once

// NProfApi: the script face of the profiler. Every method is static; the timing zones and the sampler are
// process-wide, so the objects carry no state.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <cstdint>

namespace oskel {

class NProfApi : public godot::RefCounted {
    GDCLASS(NProfApi, godot::RefCounted)

public:
    static void set_phase(int64_t p_phase);
    static void sample_start(int64_t p_us);
    static godot::Dictionary sample_take();
    static void enable(bool p_on);
    static godot::Dictionary take();

protected:
    static void _bind_methods();
};

// Registers NProfApi with the class database; called at its place in the registration list.
void register_nprof();

} // namespace oskel
