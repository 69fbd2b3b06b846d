#pragma once

// The baseline of the quad drawers: writing p_quads instances of 16 floats once into a reused buffer, the
// least a batched draw of that many quads can cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

inline void write_quad_instances(std::vector<float> &r_buffer, int64_t p_quads) {
    float *w = r_buffer.data();
    for (int64_t i = 0; i < p_quads; i++, w += 16) {
        const float x = float(i % 960), y = float((i / 960) % 640);
        w[0] = 1, w[1] = 0, w[2] = 0, w[3] = x, w[4] = 0, w[5] = 1, w[6] = 0, w[7] = y;
        w[8] = 1, w[9] = 0.8f, w[10] = 0.3f, w[11] = 1, w[12] = 0, w[13] = 0, w[14] = 0, w[15] = 0;
    }
    benchmark::DoNotOptimize(r_buffer.data());
    benchmark::ClobberMemory();
}
