// spawn_ash: the pixels of a sprite become ash that is flung up and settles on a floor line, with now and
// then an additive ember. Its randomness is the object's own xorshift64*, never reseeded, so ash does not
// disturb the engine's random sequence.

#include "effects/particle_core.hpp"

#include "core/xorshift.hpp"

#include <godot_cpp/variant/variant.hpp>

#include <algorithm>

using namespace godot;

namespace oskel {

// 2π as the nearest float32.
static constexpr float TAU_F = 6.2831855f;
static constexpr int32_t MAX_ASH_SIZE_STEP = 3;
static constexpr float EMBER_CHANCE = 0.05f;
static const Color ASH_END(0.16f, 0.13f, 0.18f, 1);
static const Color EMBER_START(1, 0.55f, 0.2f, 1);
static const Color EMBER_END(0.5f, 0.1f, 0.05f, 1);

// A pixel entry is an Array [x, y, colour, ...]; anything shorter or of another type is no pixel.
static bool is_pixel_entry(const Variant &p_entry) {
    return p_entry.get_type() == Variant::ARRAY && Array(p_entry).size() >= 3;
}

// Ash and embers are appended as they are made, uncounted: they carry source 0 and are never minor, and the
// next recount takes them in.
void ParticleCore::spawn_ash(const Array &p_px, float p_w, float p_h, int32_t p_step, bool p_flip,
                             const Vector2 &p_top_left, float p_scale, const Color &p_tint, float p_foot_y,
                             float p_ember_life_k) {
    const int64_t entries = p_px.size();
    if (entries == 0) return;
    const int64_t stride = std::max<int32_t>(p_step, 1);
    // The ash size follows step itself, not the stride.
    const float ash_size = float(std::min(p_step, MAX_ASH_SIZE_STEP)) * p_scale;
    // Grown geometrically, so that a little ash every frame does not reallocate the pool every frame.
    const size_t needed = particles.size() + size_t(entries / stride) + 8;
    if (needed > particles.capacity()) particles.reserve(std::max(needed, 2 * particles.capacity()));

    auto roll = [this]() { return xorshift64_unit(ash_rng); };
    for (int64_t i = 0; i < entries; i += stride) {
        const Variant entry = p_px[i];
        if (!is_pixel_entry(entry)) continue;
        const Array pixel = entry;
        float x = float(double(pixel[0]));
        const float y = float(double(pixel[1]));
        const Color colour = pixel[2];
        if (p_flip) x = p_w - 1 - x;
        const Vector2 pos = p_top_left + Vector2(x, y) * p_scale;
        // 1 at the sprite's top row, 0 at its bottom; a sprite without height gives no lift.
        const float up = p_h > 0 ? 1 - y / p_h : 0.0f;

        const float r1 = roll(), r2 = roll(), r3 = roll(), r4 = roll(), r5 = roll();
        Particle ash;
        ash.pos = pos;
        ash.vel = Vector2(44 * r2 - 22, 36 * r1 - 30 - 30 * up);
        ash.life = ash.max_life = 0.32f + r3 + 0.25f * up;
        ash.c0 = colour * p_tint;
        ash.c1 = ASH_END;
        ash.size = ash_size;
        ash.drag = 2.5f;
        ash.grav = 50;
        ash.floor_y = p_foot_y + 6 * r4 - 3;
        ash.phase = TAU_F * r5;
        particles.push_back(ash);

        if (roll() >= EMBER_CHANCE) continue;
        const float r7 = roll(), r8 = roll(), r9 = roll(), r10 = roll();
        Particle ember;
        ember.pos = pos;
        ember.vel = Vector2(20 * r8 - 10, 20 * r7 - 40);
        ember.life = ember.max_life = (0.8f + 0.40000004f * r9) * 0.6f * p_ember_life_k;
        ember.c0 = EMBER_START;
        ember.c1 = EMBER_END;
        ember.drag = 1.5f;
        ember.phase = TAU_F * r10;
        ember.add = true;
        particles.push_back(ember);
    }
}

} // namespace oskel
