// SimEnemies' prep_monsters: once per frame, the enemies of the frame become the input of the sprite batch:
// per sprite a quad, three colours and three textures (body, glow and flash pass), a sort key and a rim
// alpha, and a shadow quad. The scripts' own sprites (the pk_ arguments) come first, then the batched
// enemies in the order of `enemies`, then the drawn dying entries. Enemies the batch cannot draw go to
// mb_non_batch, flashing ones the scripts draw themselves to mb_flash_other; the result carries the enemy
// shadows and the lists of the mark drawing and the scripts' event handling.
//
// Script code runs inside a call: the art object's answers while a look is made, the world's _enemy_look,
// _shadow_pack and _sh_tex, and whatever that code calls in turn. So no reference into `looks` or a store
// column is held across those calls (look fields are copied, columns re-read by slot), every Array the
// scripts handed over is read by checked index into copies, and the counts that size the lists are fixed
// before the walk. A prep_monsters entered again from such code answers an empty result: the outer call
// is writing the process-wide lists.
//
// The live-enemy arithmetic is in 32-bit floats and the dying-entry arithmetic in doubles; rounding keeps
// floats (halves away from zero), and every float that becomes an index or a key saturates.

#include "behaviour/enemy_body.hpp"
#include "behaviour/enemy_extras.hpp"
#include "behaviour/looks_registry.hpp"
#include "behaviour/pass_context.hpp"
#include "core/engine_equal.hpp"
#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/sprite_batch.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/string_name.hpp>

#include <algorithm>
#include <cmath>

namespace oskel {

using namespace godot;

namespace {

struct DrawNames {
    Variant affix = String("affix");
    // Variants, so an affix name is compared where it stands in `m` without copying it out.
    Variant affix_names[5] = {String("hasted"), String("armored"), String("splitting"), String("vampiric"),
                              String("gale")};
    StringName enemy_look = "_enemy_look", sh_tex = "_sh_tex";
};

// Tints of the affix names, in the order of DrawNames::affix_names; any other name tints white.
const Color AFFIX_TINTS[5] = {Color(1.25f, 1.08f, 0.72f), Color(0.78f, 0.9f, 1.2f),
                              Color(0.92f, 1.22f, 0.78f), Color(1.28f, 0.72f, 0.76f),
                              Color(0.95f, 0.9f, 1.25f)};
const Color WHITE(1, 1, 1, 1);
const Color CLEAR(0, 0, 0, 0);
const Color REFLECT_GLOW(0.62f, 0.82f, 1.15f, 0.78f);
const Color ELITE_BODY(1.08f, 0.98f, 0.95f, 1);

// A hit flash is at full strength from this many seconds left on.
constexpr float FLASH_FULL = 0.09f;
constexpr float RIM_ALPHA = 0.65f;
// Flash alpha factor of a flash_pulse definition, with and without the batched flash style.
constexpr float READ_PULSE_K = 0.6f;
constexpr float PLAIN_PULSE_K = 0.5f;
// Shadow size keys: twice the scaled base size, the base a share of the frame width (fixed for fliers;
// a smaller share for a dying body).
constexpr float SHADOW_WIDTH_SHARE = 0.28f;
constexpr float FLYER_SHADOW_BASE = 4;
constexpr double DYING_SHADOW_SHARE = 0.2;
// A blinker glows while its cooldown is below this.
constexpr float BLINKER_GLOW_CD = 0.5f;
// Elements of a dying entry: look name, seconds since death, feet, mirrored, scale, height.
constexpr int64_t DYING_ENTRY_SIZE = 6;
// The element of an _enemy_look answer that holds the frame region.
constexpr int64_t ENEMY_LOOK_REGION = 3;

constexpr int64_t Q = SpriteBatch::QUAD_FLOATS;
constexpr int64_t P = SpriteBatch::PASSES;

// Set while a prep_monsters runs, so one entered again from a script callback refuses.
bool preparing = false;

struct PreparingScope {
    PreparingScope() { preparing = true; }
    ~PreparingScope() { preparing = false; }
};

// std::round for the per-sprite floats, without a libm call per value: halves away from zero, exact.
// Floats of magnitude 2^23 and more are whole already, and NaN stays NaN.
float round_away(float p_x) {
    if (!(std::fabs(p_x) < 8388608.0f)) return p_x;
    const float whole = float(int32_t(p_x));
    return std::copysign(std::fabs(p_x - whole) >= 0.5f ? whole + std::copysign(1.0f, p_x) : whole, p_x);
}

bool in_view(const Rect2 &p_vr, const Vector2 &p_pos) {
    return p_pos.x >= p_vr.position.x && p_pos.y >= p_vr.position.y &&
           p_pos.x < p_vr.position.x + p_vr.size.x && p_pos.y < p_vr.position.y + p_vr.size.y;
}

// The flash-list rule: flashing, and not an elite or boss whose flash the batched style already shows.
bool flash_listed(float p_flash, bool p_read_on, uint32_t p_flags, bool p_foot) {
    return p_flash > 0 && !(p_read_on && (p_flags & (EnemyFlags::ELITE | EnemyFlags::BOSS)) != 0 && !p_foot);
}

// One quad: destination x, y, width, height, then the source rectangle.
void put_quad(float *r_quad, float p_x, float p_y, float p_w, float p_h, const Rect2 &p_src) {
    r_quad[0] = p_x, r_quad[1] = p_y, r_quad[2] = p_w, r_quad[3] = p_h;
    r_quad[4] = p_src.position.x, r_quad[5] = p_src.position.y, r_quad[6] = p_src.size.x,
    r_quad[7] = p_src.size.y;
}

// What the sprite rule reads of a look; copied, since the look list may change under a callback.
struct LookCopy {
    Rect2 region;
    RID tex[3];
};

LookCopy copy_look(const LookRecord &p_look, int32_t p_frame) {
    LookCopy c;
    c.region = p_look.regions[size_t(p_frame)];
    c.tex[0] = p_look.sheet_tex, c.tex[1] = p_look.glow_tex, c.tex[2] = p_look.flash_tex;
    return c;
}

// The looping frame of a look at p_time.
int32_t loop_frame(const LookRecord &p_look, float p_time) {
    if (p_look.fps == 0 || p_look.frame_count < 1) return 0;
    const int32_t f = sat_floor_i32(p_time * p_look.fps) % p_look.frame_count;
    return f < 0 ? f + p_look.frame_count : f;
}

// Extras scripts add to `m` after the enemy's set-up.
struct Extras {
    float lift = 0;
    bool lift_ended = false;
    bool tinted = false;
    Color tint = WHITE;
    bool branded = false;
};

Extras read_extras(const Dictionary &p_m, double p_w_time, bool p_brands) {
    const DrawNames &names = engine_names<DrawNames>();
    Extras e;
    const Lift lift = lift_of(p_m, p_w_time);
    e.lift = lift.height;
    e.lift_ended = lift.ended;
    const Variant affix = p_m.get(names.affix, Variant());
    if (affix.get_type() == Variant::ARRAY) {
        const Array list = affix;
        e.tinted = true;
        if (!list.is_empty()) {
            const Variant &first = list[0];
            for (int i = 0; i < 5; i++) {
                if (engine_equal(first, names.affix_names[i])) e.tint = AFFIX_TINTS[i];
            }
        }
    }
    if (p_brands) e.branded = branded(p_m);
    return e;
}

// One call's walk over the enemies and the dying entries, writing the registry's frame lists.
struct MonsterFrame {
    // The arguments the rules read.
    const Dictionary &sh_reg;
    uint64_t world_id;
    int32_t frame_no;
    bool read_on;
    float dens_k;
    bool cull;
    Rect2 vr;
    bool brands;
    double w_time;

    LooksRegistry &registry;
    EnemyStore &store;
    SimEnemies &sim;
    // Raw views of the frame lists, sized before the walk. No callback can resize them: the only writer is
    // prep_monsters, which refuses while this one runs.
    float *rects = nullptr;
    Color *mods = nullptr;
    RID *textures = nullptr;
    float *keys = nullptr;
    float *rims = nullptr;
    float *enemy_shadows = nullptr;

    int64_t j = 0; // next sprite index
    int64_t shadow_count = 0;
    int64_t rims_left = 0;
    Array no_shadow{}, glow_marks{}, statuses{}, lift_ended{};
    PackedInt32Array not_drawn{};

    Object *world() const { return world_id != 0 ? ObjectDB::get_instance(world_id) : nullptr; }

    void put_sprite(const float *p_quad, const Color *p_mods, const RID *p_tex, float p_key, float p_rim) {
        std::copy(p_quad, p_quad + Q, rects + Q * j);
        std::copy(p_mods, p_mods + P, mods + P * j);
        std::copy(p_tex, p_tex + P, textures + P * j);
        keys[j] = p_key;
        rims[j] = p_rim;
        j++;
    }

    void enemy(const Array &p_enemies, int64_t p_index);
    int32_t shadow_key(int32_t p_slot, const Rect2 &p_region) const;
    void shadow(int32_t p_slot, const Variant &p_element, int32_t p_key);
    void not_batched(int32_t p_slot, const Variant &p_element, bool p_flash_closed, int32_t p_dflags);
    void batched(int32_t p_slot, const Variant &p_element, const LookCopy &p_look, int32_t p_dflags);
    bool dying(const Variant &p_entry);
};

// The element is read in place while nothing can reach a script, and copied before anything can: the copy
// keeps the EnemyRef alive, and a callback may change the Array under a reference into it.
void MonsterFrame::enemy(const Array &p_enemies, int64_t p_index) {
    const Variant *element = &p_enemies[p_index];
    Variant pinned;
    const auto pin = [&]() {
        if (element == &pinned) return;
        pinned = *element;
        element = &pinned;
    };
    const int32_t p = live_enemy_slot(store, *element);
    if (p == 0) return;
    const size_t s = size_t(p);
    if ((store.flags[s] & EnemyFlags::DEAD) != 0) return;

    if (store.swarm[s] > 0) {
        const uint32_t flags = store.flags[s];
        if ((flags & EnemyFlags::HIDDEN) == 0 &&
            flash_listed(store.flash[s], read_on, flags, (flags & EnemyFlags::FOOT) != 0) &&
            in_view(vr, store.pos[s])) {
            sim.mb_flash_other.push_back(*element);
        }
        return;
    }

    if (store.dflags[s] < 0) {
        const Dictionary def = store.def[s];
        store.set_def(p, def);
    }
    const int32_t dflags = std::max(store.dflags[s], 0);

    const bool prefixed = (dflags & DFlags::PREFIX) != 0;
    LookCopy look;
    if (!prefixed) {
        int32_t index = registry.cached_look(store, p);
        if (index < 0) {
            pin();
            index = SimEnemies::look_name(p, dflags);
        }
        const LookRecord &record = registry.looks[size_t(index)];
        const float time = store.anim[s].is_empty() ? store.t[s] : store.anim_t[s];
        look = copy_look(record, loop_frame(record, time));
    }

    const uint32_t flags = store.flags[s];
    if ((flags & EnemyFlags::HIDDEN) != 0) {
        if (store.anim[s].is_empty()) {
            store.mb_frame[s] = frame_no;
            store.mb_index[s] = -1;
            return;
        }
        not_batched(p, *element, true, dflags);
        return;
    }
    if (store.spawn[s] > 0 || (dflags & DFlags::FOOT) != 0) {
        not_batched(p, *element, false, dflags);
        return;
    }
    if (prefixed) {
        Rect2 region;
        if (Object *w = world()) {
            pin();
            const Variant answer = w->call(engine_names<DrawNames>().enemy_look, *element);
            if (answer.get_type() == Variant::ARRAY) {
                const Array parts = answer;
                if (parts.size() > ENEMY_LOOK_REGION) region = parts[ENEMY_LOOK_REGION];
            }
        }
        const int32_t key = shadow_key(p, region);
        if (!registry.shadows.known(key)) pin();
        shadow(p, *element, key);
        not_batched(p, *element, false, dflags);
        return;
    }
    const int32_t key = shadow_key(p, look.region);
    if (!registry.shadows.known(key)) pin();
    shadow(p, *element, key);
    if ((store.flags[s] & EnemyFlags::FLAILER) == 0 && (!cull || in_view(vr, store.pos[s]))) {
        batched(p, *element, look, dflags);
    } else {
        not_batched(p, *element, false, dflags);
    }
}

int32_t MonsterFrame::shadow_key(int32_t p_slot, const Rect2 &p_region) const {
    const size_t s = size_t(p_slot);
    const float base =
        (store.flags[s] & EnemyFlags::FLY) != 0 ? FLYER_SHADOW_BASE : SHADOW_WIDTH_SHARE * p_region.size.x;
    return sat_round_i32(base * store.scale[s] * 2);
}

// The enemy's shadow quad, or its entry in the no-shadow list. Outside the view too: a shadow may reach in.
void MonsterFrame::shadow(int32_t p_slot, const Variant &p_element, int32_t p_key) {
    ShadowRegionCache &cache = registry.shadows;
    const Rect2 r = cache.known(p_key) ? cache.region[p_key] : cache.lookup(p_key, sh_reg, world_id);
    if (r.size.x <= 0) {
        no_shadow.push_back(p_element);
        return;
    }
    const Vector2 pos = store.pos[size_t(p_slot)];
    const float w = r.size.x, h = r.size.y;
    put_quad(enemy_shadows + Q * shadow_count, round_away(pos.x - 0.5f * w),
             round_away(pos.y - 0.5f - 0.5f * h), w, h, Rect2(r.position, Size2(w, h)));
    shadow_count++;
}

void MonsterFrame::not_batched(int32_t p_slot, const Variant &p_element, bool p_flash_closed,
                               int32_t p_dflags) {
    const size_t s = size_t(p_slot);
    store.mb_frame[s] = frame_no;
    store.mb_index[s] = -1;
    const Vector2 pos = store.pos[s];
    if (!cull || in_view(vr, pos)) {
        sim.mb_non_batch.push_back(Array::make(pos.y + store.def_foot[s], Variant(), p_element));
    }
    if (!p_flash_closed &&
        flash_listed(store.flash[s], read_on, store.flags[s], (p_dflags & DFlags::FOOT) != 0)) {
        sim.mb_flash_other.push_back(p_element);
    }
}

void MonsterFrame::batched(int32_t p_slot, const Variant &p_element, const LookCopy &p_look,
                           int32_t p_dflags) {
    const size_t s = size_t(p_slot);
    const uint32_t flags = store.flags[s];
    Extras extras;
    const Dictionary &m = store.m[s];
    // Only keys the scripts added after set-up count, which keeps the common case free of lookups.
    if (m.size() > store.m_count[s]) extras = read_extras(m, w_time, brands);
    if (extras.lift_ended) lift_ended.push_back(p_element);

    const Vector2 squash = squash_scale(store.squash[s]);
    const Rect2 &region = p_look.region;
    const Vector2 pos = store.pos[s];
    const float scale = store.scale[s];
    const float w = region.size.x * scale * squash.x, h = region.size.y * scale * squash.y;
    const float top = pos.y - store.air[s] - extras.lift;
    const float width = round_away(w);
    float quad[Q];
    put_quad(quad, round_away(pos.x - 0.5f * w), round_away(top - h), store.face[s] < 0 ? -width : width,
             round_away(h), region);

    Color colours[P];
    colours[1] = (p_dflags & DFlags::REFLECT) != 0 ? REFLECT_GLOW : WHITE;
    if (store.freeze[s] > 0) {
        colours[0] = frozen_body();
    } else if (store.poison[s] > 0) {
        colours[0] = poisoned_body();
    } else if (extras.tinted) {
        colours[0] = Color(extras.tint.r, extras.tint.g, extras.tint.b, 1);
    } else if ((flags & EnemyFlags::ELITE) != 0) {
        colours[0] = ELITE_BODY;
    } else {
        colours[0] = colours[1];
    }
    float rim = 0;
    const float flash = store.flash[s];
    colours[2] = CLEAR;
    if (flash > 0) {
        const float k = std::min(1.0f, flash / FLASH_FULL);
        const bool pulse = (p_dflags & DFlags::FLASH_PULSE) != 0;
        if (read_on) {
            const bool boss = (flags & EnemyFlags::BOSS) != 0;
            if (boss || rims_left > 0) {
                rim = RIM_ALPHA * k;
                rims_left = sat_sub_i64(rims_left, 1);
            }
            if ((flags & (EnemyFlags::ELITE | EnemyFlags::BOSS)) == 0)
                colours[2] = Color(1, 1, 1, k * k * k * dens_k * (pulse ? READ_PULSE_K : 1.0f));
        } else {
            colours[2] = Color(1, 1, 1, k * (pulse ? PLAIN_PULSE_K : 1.0f));
        }
    }

    const bool glows = ((p_dflags & DFlags::BIOME) != 0 &&
                        (store.motion[s] != MOTION_UP || (flags & EnemyFlags::WISP_OR_HAUNT) != 0 ||
                         ((flags & EnemyFlags::BLINKER) != 0 && store.cd[s] < BLINKER_GLOW_CD))) ||
                       extras.tinted || (store.slow[s] > 0 && store.slow_k[s] > 1);
    if (glows) glow_marks.push_back(p_element);
    if (store.freeze[s] > 0 || store.burn[s] > 0 || store.poison[s] > 0 || store.curse[s] > 0 ||
        extras.branded)
        statuses.push_back(p_element);

    store.mb_frame[s] = frame_no;
    store.mb_index[s] = int32_t(j);
    put_sprite(quad, colours, p_look.tex, pos.y, rim);
}

// Draws one dying entry at index j; false when it cannot be drawn.
bool MonsterFrame::dying(const Variant &p_entry) {
    if (p_entry.get_type() != Variant::ARRAY) return false;
    const Array entry = p_entry;
    if (entry.size() < DYING_ENTRY_SIZE) return false;
    const String name = entry[0];
    const double time = entry[1];
    const Vector2 pos = entry[2];
    const bool mirrored = entry[3];
    const double scale = entry[4];
    const float lift = float(double(entry[5]));

    const int32_t index = SimEnemies::resolve_look(name);
    const LookRecord &record = registry.looks[size_t(index)];
    if (record.regions.empty()) return false;
    const int64_t last = int64_t(record.frame_count) - 1;
    const int64_t frame = std::min(last, sat_i64(double(record.fps) * time));
    const LookCopy look = copy_look(record, frame < 1 ? 0 : int32_t(frame));
    const double width0 = record.regions[0].size.x;

    const int32_t key = sat_round_i32(width0 * DYING_SHADOW_SHARE * scale * 2);
    const Rect2 sh = registry.shadows.lookup(key, sh_reg, world_id);
    if (sh.size.x <= 0) return false;

    const double s = float(scale);
    const double w = double(look.region.size.x) * s, h = double(look.region.size.y) * s;
    const float width = float(std::round(w));
    float quad[Q];
    put_quad(quad, float(std::round(pos.x - 0.5 * w)), float(std::round(pos.y - lift - h)),
             mirrored ? -width : width, float(std::round(h)), look.region);

    std::vector<float> &shadows = registry.frame.sprite_shadows;
    if (shadows.size() < size_t(Q * (j + 1))) shadows.resize(size_t(Q * (j + 1)), 0.0f);
    const double sw = sh.size.x, shh = sh.size.y;
    put_quad(shadows.data() + Q * j, float(std::round(pos.x - 0.5 * sw)),
             float(std::round(pos.y - 0.5 - 0.5 * shh)), sh.size.x, sh.size.y, sh);

    const Color colours[P] = {WHITE, WHITE, CLEAR};
    put_sprite(quad, colours, look.tex, pos.y, 0);
    return true;
}

Array empty_result() {
    return Array::make(PackedFloat32Array(), Array(), Array(), Array(), int64_t(0), Array(),
                       PackedInt32Array());
}

} // namespace

Array SimEnemies::prep_monsters(const Array &p_enemies, Object *p_mb_obj, int64_t p_pk_count,
                                const PackedFloat32Array &p_pk_rects, const PackedColorArray &p_pk_mods,
                                const Array &p_pk_tex, const PackedFloat32Array &p_pk_keys,
                                const PackedFloat32Array &p_pk_rim, const Dictionary &p_sh_reg,
                                Object *p_world, int64_t p_frame_no, int64_t p_rims_max, bool p_read_on,
                                float p_dens_k, bool p_cull, const Rect2 &p_vr, bool p_brands,
                                double p_w_time, const PackedVector2Array &p_rim_offsets,
                                const Color &p_rim_col, const Array &p_dying,
                                const PackedFloat32Array &p_pk_shadows) {
    if (preparing) return empty_result();
    const PreparingScope scope;

    LooksRegistry &registry = looks_registry();
    registry.refresh();
    // Both objects are held by id: a callback during the walk may free them.
    const uint64_t batch_id = Object::cast_to<SpriteBatch>(p_mb_obj) ? p_mb_obj->get_instance_id() : 0;
    const uint64_t world_id = p_world != nullptr ? p_world->get_instance_id() : 0;
    if (p_sh_reg.is_empty()) registry.shadows.reset();

    // Every count is fixed here: callbacks may change the Arrays, never the list sizes.
    const int64_t pk = std::clamp<int64_t>(p_pk_count, 0, p_pk_rects.size() / Q);
    const int64_t n_enemies = p_enemies.size();
    const int64_t n_dying = p_dying.size();
    const int64_t n = pk + n_enemies + n_dying;
    SpriteFrameLists &lists = registry.frame;
    lists.rects.resize(Q * n);
    lists.mods.resize(P * n);
    lists.textures.resize(size_t(P * n));
    lists.keys.resize(size_t(n));
    lists.rims.resize(size_t(n));
    lists.enemy_shadows.resize(Q * n_enemies);

    MonsterFrame frame{p_sh_reg, world_id, int32_t(p_frame_no), p_read_on, p_dens_k, p_cull, p_vr, p_brands,
                       p_w_time, registry, enemy_store(),       *this};
    frame.rects = packed_write(lists.rects);
    frame.mods = packed_write(lists.mods);
    frame.textures = lists.textures.data();
    frame.keys = lists.keys.data();
    frame.rims = lists.rims.data();
    frame.enemy_shadows = packed_write(lists.enemy_shadows);
    frame.rims_left = p_rims_max;

    // The scripts' sprites, as far as each of their arrays reaches.
    if (pk > 0) {
        std::copy(packed_read(p_pk_rects), packed_read(p_pk_rects) + Q * pk, frame.rects);
        const Color *pk_mods = packed_read(p_pk_mods);
        const float *pk_keys = packed_read(p_pk_keys);
        const float *pk_rim = packed_read(p_pk_rim);
        for (int64_t i = 0; i < P * pk; i++) {
            frame.mods[i] = i < p_pk_mods.size() ? pk_mods[i] : CLEAR;
            frame.textures[i] = i < p_pk_tex.size() ? RID(p_pk_tex[i]) : RID();
        }
        for (int64_t i = 0; i < pk; i++) {
            frame.keys[i] = i < p_pk_keys.size() ? pk_keys[i] : 0.0f;
            frame.rims[i] = i < p_pk_rim.size() ? pk_rim[i] : 0.0f;
        }
    }
    frame.j = pk;

    mb_non_batch.clear();
    mb_flash_other.clear();
    for (int64_t i = 0; i < n_enemies && i < p_enemies.size(); i++) frame.enemy(p_enemies, i);

    // Sprite shadows: the scripts' own first, zeros for everything else.
    std::vector<float> &shadows = lists.sprite_shadows;
    shadows.assign(size_t(Q * frame.j), 0.0f);
    const int64_t pk_shadow_floats = std::min<int64_t>(p_pk_shadows.size(), Q * pk);
    bool script_shadow = false;
    const float *pk_shadows = packed_read(p_pk_shadows);
    for (int64_t i = 0; i < pk_shadow_floats; i++) {
        shadows[size_t(i)] = pk_shadows[i];
        if (i % Q == 2 && pk_shadows[i] != 0) script_shadow = true;
    }

    const int64_t j0 = frame.j;
    for (int64_t d = 0; d < n_dying; d++) {
        const Variant entry = d < p_dying.size() ? p_dying[d] : Variant();
        if (!frame.dying(entry)) frame.not_drawn.push_back(int32_t(d));
    }

    const int64_t j = frame.j;
    lists.rects.resize(Q * j);
    lists.mods.resize(P * j);
    lists.textures.resize(size_t(P * j));
    lists.keys.resize(size_t(j));
    lists.rims.resize(size_t(j));
    lists.enemy_shadows.resize(Q * frame.shadow_count);
    shadows.resize(size_t(Q * j), 0.0f);

    if (SpriteBatch *batch = Object::cast_to<SpriteBatch>(ObjectDB::get_instance(batch_id))) {
        batch->prepare(lists.rects, lists.mods, lists.textures, lists.keys, lists.rims, p_rim_col,
                       p_rim_offsets);
        Object *world = frame.world();
        if ((j > j0 || script_shadow) && world != nullptr) {
            const Variant tex = world->get(engine_names<DrawNames>().sh_tex);
            const Texture2D *texture = Object::cast_to<Texture2D>(tex.get_validated_object());
            // The batch is fetched again: reading the property may run script code.
            if (SpriteBatch *still = Object::cast_to<SpriteBatch>(ObjectDB::get_instance(batch_id)))
                still->set_shadows(shadows, texture != nullptr ? texture->get_rid() : RID());
        }
    }

    const int64_t used = sat_sub_i64(p_rims_max, std::max<int64_t>(frame.rims_left, 0));
    return Array::make(lists.enemy_shadows, frame.no_shadow, frame.glow_marks, frame.statuses, used,
                       frame.lift_ended, frame.not_drawn);
}

Array SimEnemies::get_mb_non_batch() const {
    return mb_non_batch;
}

Array SimEnemies::get_mb_flash_other() const {
    return mb_flash_other;
}

int64_t SimEnemies::get_mb_index(int64_t p_h, int64_t p_frame_no) const {
    const EnemyStore &store = enemy_store();
    if (!store.is_live(p_h) || store.mb_frame[size_t(p_h)] != int32_t(p_frame_no)) return -1;
    return store.mb_index[size_t(p_h)];
}

} // namespace oskel
