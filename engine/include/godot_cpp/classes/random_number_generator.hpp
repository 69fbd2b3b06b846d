#pragma once

#include <godot_cpp/classes/ref_counted.hpp>

#include <cstdint>
#include <deque>

namespace godot {

namespace standin {
struct RngHook;
}

// The engine's PCG32 generator as a script object. Float draws are computed in single precision.
class RandomNumberGenerator : public RefCounted {
    GDEXTENSION_CLASS(RandomNumberGenerator, RefCounted)

    uint64_t _state = 0;
    uint64_t _inc = 0;
    uint64_t _seed = 0;
    // Stand-in test hook: values handed out by the float draws before the generator's own.
    std::deque<float> _queued;
    int64_t _draws = 0;

    friend struct standin::RngHook;

    uint32_t _next();
    uint32_t _bounded(uint32_t p_bound);
    float _unit();

protected:
    static void _bind_methods();

public:
    RandomNumberGenerator();

    void set_seed(uint64_t p_seed);
    uint64_t get_seed();
    void set_state(uint64_t p_state);
    uint64_t get_state() const;

    uint32_t randi();
    // [0, 1]. Single precision in and out, as in the bindings: a caller's arithmetic on the result stays in
    // float.
    float randf();
    float randf_range(float p_from, float p_to);
    // Both ends included.
    int32_t randi_range(int32_t p_from, int32_t p_to);
};

} // namespace godot
