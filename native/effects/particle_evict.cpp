// Eviction: the pool is trimmed from its oldest end, minor particles first. Both passes compact in place and
// keep the order of the particles that stay.

#include "effects/particle_core.hpp"

#include <algorithm>

namespace oskel {

// A pool under this size loses one particle per eviction, a larger one a tenth.
static constexpr int64_t SMALL_POOL = 20;

void ParticleCore::evict() {
    const int64_t n = int64_t(particles.size());
    evict_n(int32_t(n < SMALL_POOL ? 1 : n / 10));
}

void ParticleCore::evict_n(int32_t p_n) {
    if (minor_total > 0) {
        // Only minor particles go while there are any, even when fewer than n exist.
        int32_t removed = 0;
        size_t kept = 0;
        for (size_t i = 0; i < particles.size(); i++) {
            if (particles[i].minor && removed < p_n) {
                removed++;
                continue;
            }
            if (kept != i) particles[kept] = particles[i];
            kept++;
        }
        particles.resize(kept);
        if (removed > 0) {
            minor_total -= removed;
            recount_sources();
            return;
        }
    }
    const int64_t oldest = std::min<int64_t>(std::max(p_n, 0), int64_t(particles.size()));
    particles.erase(particles.begin(), particles.begin() + oldest);
    recount_sources();
}

} // namespace oskel
