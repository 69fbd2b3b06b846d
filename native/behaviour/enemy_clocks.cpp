/*
 * Advances enemies' timers and chooses the clip and clip time each body shows. The two halves meet
 * in the store's columns: run_clocks raises the running clocks and lowers the countdowns for a
 * list of handles, and pick_anim reads some of those same values for one slot. Attack clips take
 * their time from the phase countdown, so the picture follows the movement, while an empty clip
 * name stands for plain moving.
 */
#include "behaviour/enemy_clocks.hpp"

#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/variant/string.hpp>

#include <algorithm>
#include <iterator>
#include <vector>

namespace oskel {

using namespace godot;

namespace {

// Must equal the number of names listed: a larger count would leave empty strings at the end of
// the array, a smaller one would not compile.
constexpr int32_t KEPT_CLIP_COUNT = 9;

struct AnimNames {
    String cultist_cast = "cultist_cast", ghoul_attack = "ghoul_attack", mother_rage = "mother_rage";
    String hit_suffix = "_hit", idle_suffix = "_idle";
    // One-off clips that play to their end whatever the enemy does.
    String kept_clips[KEPT_CLIP_COUNT] = {"ring",       "cast",          "rise",
                                          "sink",       "warden_bash",   "raiser_channel",
                                          "mimic_wake", "mother_scream", "mother_lunge"};
};

// The chase movement's phase lengths; the ghoul's attack clip runs through all three, the cultist's cast
// clip through an aim of 0.6 s and the recoil.
constexpr float WIND_S = 0.47f;
constexpr float LUNGE_S = 0.27f;
constexpr float RECOVER_S = 0.33f;
constexpr float LUNGE_END_S = 0.74f; // WIND_S + LUNGE_S
constexpr float CAST_AIM_S = 0.6f;
// The hit clip plays for 4/15 s after a hit.
constexpr float HIT_CLIP_RATE = 15.0f;
constexpr float HIT_CLIP_FRAMES = 4.0f;
// Slower than this, with no knockback, an enemy stands.
constexpr float STANDING_SPEED = 3.0f;

// Matches whole names, so "cast" is kept but "cultist_cast" is not and gives way once its timers
// run out.
bool is_kept_clip(const AnimNames &p_names, const String &p_anim) {
    if (p_anim.is_empty()) return false;
    return std::find(std::begin(p_names.kept_clips), std::end(p_names.kept_clips), p_anim) !=
           std::end(p_names.kept_clips);
}

// Is p_anim exactly p_sprite followed by p_suffix, tested without building the name.
bool is_sprite_clip(const String &p_anim, const String &p_sprite, const String &p_suffix) {
    // The length test comes first because it keeps both comparisons inside p_anim: "bat" with
    // "_hit" needs exactly 3 + 4 = 7 characters.
    const int64_t prefix = p_sprite.length(), suffix = p_suffix.length();
    if (p_anim.length() != prefix + suffix) return false;
    const char32_t *a = p_anim.ptr();
    return std::equal(a, a + prefix, p_sprite.ptr()) &&
           std::equal(a + prefix, a + prefix + suffix, p_suffix.ptr());
}

void play(String &r_anim, const String &p_clip) {
    if (r_anim != p_clip) r_anim = p_clip;
}

// Joins the two strings only when the clip changes, so an enemy that stays in one clip costs no
// allocation per call.
void play_sprite_clip(String &r_anim, const String &p_sprite, const String &p_suffix) {
    if (!is_sprite_clip(r_anim, p_sprite, p_suffix)) r_anim = p_sprite + p_suffix;
}

void play_moving(String &r_anim) {
    if (!r_anim.is_empty()) r_anim = String();
}

} // namespace

// The first rule that matches wins: attack, kept clip, hit, then standing or moving. The slot is
// not checked here, so it must be valid. An enemy without a sprite family keeps whatever clip it
// has.
void pick_anim(EnemyStore &p_store, int32_t p_slot) {
    const size_t s = size_t(p_slot);
    const uint8_t family = p_store.sprite_family[s];
    if (family == SPRITE_FAMILY_NONE) return;
    const AnimNames &names = engine_names<AnimNames>();
    String &anim = p_store.anim[s];
    float &anim_t = p_store.anim_t[s];
    const float state_t = p_store.state_t[s];

    if (family == SPRITE_FAMILY_CULTIST) {
        if (p_store.charge[s] > 0) {
            play(anim, names.cultist_cast);
            // Charge scales the aim part of the clip: 0.5 shows it at 0.3 s, and 1 reaches 0.6 s,
            // where the recoil below takes over.
            anim_t = CAST_AIM_S * p_store.charge[s];
            return;
        }
        if (state_t > 0) {
            play(anim, names.cultist_cast);
            anim_t = (WIND_S - state_t) + CAST_AIM_S;
            return;
        }
    } else if (family == SPRITE_FAMILY_GHOUL) {
        switch (p_store.motion[s]) {
        case MOTION_WIND:
            play(anim, names.ghoul_attack);
            // state_t counts down, so each phase subtracts it from its length and adds the phases
            // before it: wind covers 0 to 0.47 s, lunge 0.47 to 0.74 s, recovery 0.74 to 1.07 s.
            anim_t = WIND_S - state_t;
            return;
        case MOTION_LUNGE:
            play(anim, names.ghoul_attack);
            anim_t = (LUNGE_S - state_t) + WIND_S;
            return;
        case MOTION_UP:
            play(anim, names.ghoul_attack);
            anim_t = (RECOVER_S - state_t) + LUNGE_END_S;
            return;
        default:
            break;
        }
    }

    // Leaves anim_t alone too, so a kept clip runs on with the clock; the attack clips above still
    // replace it.
    if (is_kept_clip(names, anim)) return;
    const String &sprite = p_store.sprite[s];
    const float hit_t = p_store.hit_t[s];
    if (HIT_CLIP_RATE * hit_t < HIT_CLIP_FRAMES) {
        play_sprite_clip(anim, sprite, names.hit_suffix);
        anim_t = hit_t;
        return;
    }
    // Tested before the standing rule, so a bat that hovers in place never gets an idle clip.
    if (family == SPRITE_FAMILY_BAT) {
        play_moving(anim);
        return;
    }
    if (p_store.vel[s].length() < STANDING_SPEED && p_store.kb[s] == Vector2(0, 0)) {
        if (family == SPRITE_FAMILY_MOTHER && p_store.phase[s] > 1) {
            play(anim, names.mother_rage);
        } else {
            play_sprite_clip(anim, sprite, names.idle_suffix);
        }
        // Idle time follows the enemy's own running clock, so a hit in between does not restart
        // the cycle.
        anim_t = p_store.t[s];
        return;
    }
    play_moving(anim);
}

// The countdowns that run_clocks lowers, none below 0.
static std::vector<float> EnemyStore::*const COUNTDOWNS[] = {
    &EnemyStore::flash,  &EnemyStore::squash, &EnemyStore::dot_tick, &EnemyStore::state_t, &EnemyStore::burn,
    &EnemyStore::poison, &EnemyStore::bleed,  &EnemyStore::slow,     &EnemyStore::freeze,  &EnemyStore::stun,
    &EnemyStore::curse,  &EnemyStore::cd,     &EnemyStore::cd2,      &EnemyStore::spawn,
};

// Applies one time step to each live handle; a handle listed twice advances twice.
void SimEnemies::run_clocks(const PackedInt32Array &p_handles, float p_dt) {
    EnemyStore &store = enemy_store();
    const int32_t *handles = packed_read(p_handles);
    const int64_t n = p_handles.size();
    for (int64_t i = 0; i < n; ++i) {
        // Dead enemies too: only the slot must be live.
        if (!store.is_live(handles[i])) continue;
        const size_t s = size_t(handles[i]);
        store.t[s] += p_dt;
        store.hit_t[s] += p_dt;
        store.anim_t[s] += p_dt;
        for (std::vector<float> EnemyStore::*column : COUNTDOWNS) {
            float &value = (store.*column)[s];
            // A countdown that has run out stays where it is, negative ones included.
            if (value > 0) value = value - p_dt > 0 ? value - p_dt : 0.0f;
        }
    }
}

} // namespace oskel
