/*
 * Manages the gun objects around their per-frame motion: sizes the four pools, fills and frees
 * slots, counts the active ones and binds the calls for scripts. The add methods share one course:
 * find a slot, reset its record to the defaults, fill it from the arguments and return its index,
 * or -1 when nothing was added. Before setup() the pools are empty, so each add fails and each
 * count is zero. step() leaves the motion to step_native() and hands its events out as a packed
 * array.
 */
#include "combat/gun_mech_core.hpp"

#include "combat/gun_mech_rules.hpp"
#include "combat/shot_ref.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/fx_draw.hpp"
#include "enemies/enemy_ref.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>

namespace oskel {

using namespace godot;

namespace {

constexpr float TAU = 6.2831855f;

// Colour i of the palette is element i of the script's array, opaque white where it has none.
void fill_palette(Color (&r_pal)[GUN_PALETTE], const PackedColorArray &p_pal) {
    const Color *given = packed_read(p_pal);
    // All three entries are written whatever the array holds: one given colour leaves two white,
    // and a fourth is ignored. The size test also means an empty array is never read.
    for (int64_t i = 0; i < GUN_PALETTE; ++i) r_pal[i] = i < p_pal.size() ? given[i] : Color(1, 1, 1, 1);
}

template <typename Record>
int64_t count_active(const std::vector<Record> &p_pool) {
    return std::count_if(p_pool.begin(), p_pool.end(), [](const Record &p_r) { return p_r.active != 0; });
}

template <typename Record>
int64_t first_free(const std::vector<Record> &p_pool) {
    for (size_t i = 0; i < p_pool.size(); ++i) {
        if (!p_pool[i].active) return int64_t(i);
    }
    return -1;
}

template <typename Record>
void deactivate(std::vector<Record> &r_pool) {
    for (Record &record : r_pool) record.active = 0;
}

template <typename Record>
bool actives_hold(const std::vector<Record> &p_pool, size_t p_size) {
    // An empty pool passes, since this is also the state before setup(); validate() has by then
    // refused a mix of empty and filled pools.
    if (!p_pool.empty() && p_pool.size() != p_size) return false;
    return std::all_of(p_pool.begin(), p_pool.end(), [](const Record &p_r) { return p_r.active <= 1; });
}

} // namespace

void GunMechCore::setup(Object *p_fx) {
    // An object of another type leaves fx null; draw() then paints nothing, though the pools below
    // are still filled.
    fx = Object::cast_to<FxDraw>(p_fx);
    fx_hold = Ref<RefCounted>(Object::cast_to<RefCounted>(p_fx));
    // assign() overwrites each record, so a second setup() drops whatever was active, while clock
    // and vortex_serial run on.
    ropes.assign(GUN_ROPES, GunRope());
    stuck.assign(GUN_STUCK, GunStuck());
    vortexes.assign(GUN_VORTEXES, GunVortex());
    tornadoes.assign(GUN_TORNADOES, GunTornado());
}

void GunMechCore::clear() {
    deactivate(ropes);
    deactivate(stuck);
    deactivate(vortexes);
    deactivate(tornadoes);
}

bool GunMechCore::busy() const {
    return n_ropes() + n_stuck() + n_vort() + n_torn() > 0;
}

int64_t GunMechCore::n_ropes() const {
    return count_active(ropes);
}

int64_t GunMechCore::n_stuck() const {
    return count_active(stuck);
}

int64_t GunMechCore::n_vort() const {
    return count_active(vortexes);
}

int64_t GunMechCore::n_torn() const {
    return count_active(tornadoes);
}

int64_t GunMechCore::rope_add(Object *p_a, Object *p_b, int64_t p_el, const PackedColorArray &p_pal,
                              int64_t p_seed) {
    const ShotRef *b = Object::cast_to<ShotRef>(p_b);
    // End B must be a shot; null or any other object is refused before a slot is taken.
    if (!b) return -1;
    const int64_t slot = first_free(ropes);
    if (slot < 0) return -1;
    GunRope &rope = ropes[size_t(slot)];
    // A freed slot still holds its last rope. The reset drops the old hit memory and age, and sets
    // a_slot back to 0 for a rope tied to the hero.
    rope = GunRope();
    rope.active = 1;
    // Anything but a shot at end A ties the rope to the hero centre.
    if (const ShotRef *a = Object::cast_to<ShotRef>(p_a)) {
        rope.a_slot = a->slot();
        rope.a_gen = a->bound_generation();
    }
    rope.b_slot = b->slot();
    rope.b_gen = b->bound_generation();
    // Clamped rather than cut to 32 bits: 4294967296 would wrap to 0, the bolt rope, but clamps to
    // 2147483647, which draws as the cool chain.
    rope.el = clamp_to_i32(p_el);
    fill_palette(rope.pal, p_pal);
    rope.seed = clamp_to_i32(p_seed);
    return slot;
}

int64_t GunMechCore::stuck_add(Object *p_enemy, const Vector2 &p_pos, const Vector2 &p_off,
                               const Vector2 &p_dir, double p_fuse, int64_t p_el,
                               const PackedColorArray &p_pal, int64_t p_seed) {
    const EnemyRef *host = Object::cast_to<EnemyRef>(p_enemy);
    if (!host) return -1;
    const int64_t slot = first_free(stuck);
    if (slot < 0) return -1;
    GunStuck &charge = stuck[size_t(slot)];
    charge = GunStuck();
    charge.active = 1;
    charge.host_slot = host->slot();
    charge.host_gen = int32_t(host->bound_generation());
    charge.off = p_off;
    charge.dir = p_dir;
    charge.pos = p_pos;
    // Both start equal, so the burnt fraction that draw_stuck() derives begins at 0 for any fuse
    // above zero; with 0.5 s left of 2 s it is 0.75.
    charge.fuse = charge.fuse_total = float(p_fuse);
    charge.el = clamp_to_i32(p_el);
    fill_palette(charge.pal, p_pal);
    charge.seed = clamp_to_i32(p_seed);
    return slot;
}

int64_t GunMechCore::vortex_add(const Vector2 &p_pos, double p_r, double p_secs, int64_t p_el,
                                const PackedColorArray &p_pal, int64_t p_seed) {
    // Without this the search below would fall back to slot 0 of an empty pool.
    if (vortexes.empty()) return -1;
    int64_t slot = first_free(vortexes);
    if (slot < 0) {
        // Full: the oldest vortex makes way, silently; the first of equal serials.
        slot = 0;
        // Every slot is active here, so serials can be compared without testing `active`. Serials
        // 7, 4, 9, 5, 6 select slot 1.
        for (size_t i = 1; i < vortexes.size(); ++i) {
            if (vortexes[i].serial < vortexes[size_t(slot)].serial) slot = int64_t(i);
        }
    }
    GunVortex &vortex = vortexes[size_t(slot)];
    vortex = GunVortex();
    vortex.active = 1;
    vortex.pos = p_pos;
    vortex.r = float(p_r);
    vortex.left = vortex.secs = float(p_secs);
    vortex.pulse = 0.0f;
    vortex.el = clamp_to_i32(p_el);
    fill_palette(vortex.pal, p_pal);
    vortex.seed = clamp_to_i32(p_seed);
    // Raised before use, so the first serial is 1 and never the default 0, as validate() requires
    // of active vortexes.
    vortex_serial += 1;
    vortex.serial = vortex_serial;
    return slot;
}

int64_t GunMechCore::tornado_add(const Vector2 &p_pos, double p_r, double p_secs, double p_every,
                                 double p_pull, double p_speed, bool p_still, const PackedColorArray &p_pal,
                                 int64_t p_seed) {
    const int64_t slot = first_free(tornadoes);
    if (slot < 0) return -1;
    GunTornado &tornado = tornadoes[size_t(slot)];
    tornado = GunTornado();
    tornado.active = 1;
    tornado.pos = p_pos;
    tornado.vel = Vector2(0, 0);
    tornado.r = float(p_r);
    tornado.left = tornado.secs = float(p_secs);
    // The strike countdown starts at a full interval, so a new tornado waits before its first
    // strike, whereas a new vortex starts with its pulse due.
    tornado.every = tornado.hit_t = float(p_every);
    tornado.pull = float(p_pull);
    tornado.speed = float(p_speed);
    tornado.retarget = 0.0f;
    tornado.seed = clamp_to_i32(p_seed);
    // Spreads the starting directions by seed: a hash of 0 gives 0 radians and 65535 a full turn.
    // The same seed gives the same heading.
    tornado.heading = float(gun_hash16(tornado.seed)) / 65535.0f * TAU;
    tornado.still = p_still ? 1 : 0;
    fill_palette(tornado.pal, p_pal);
    tornado.target_slot = tornado.target_gen = 0;
    return slot;
}

void GunMechCore::tornado_pos(int64_t p_id, const Vector2 &p_pos) {
    // An id outside the pool or of a freed slot is ignored. `still` is not tested, so a roaming
    // tornado can be placed this way too.
    if (p_id < 0 || p_id >= int64_t(tornadoes.size()) || !tornadoes[size_t(p_id)].active) return;
    tornadoes[size_t(p_id)].pos = p_pos;
}

PackedFloat32Array GunMechCore::step(double p_dt, const Vector2 &p_hc) {
    step_native(p_dt, p_hc);
    // The script gets its own copy, so it may keep the array while the next step reuses the
    // storage of events.
    return packed_copy<PackedFloat32Array>(events);
}

Variant GunMechCore::enemy_of(int64_t p_handle) const {
    // Slots below 2 and beyond int32 are no live enemy; clamping keeps them so.
    const Ref<EnemyRef> ref = EnemyRef::ref_for_slot(clamp_to_i32(p_handle));
    return ref.is_valid() ? Variant(ref) : Variant();
}

bool GunMechCore::validate() const {
    const bool all_empty = ropes.empty() && stuck.empty() && vortexes.empty() && tornadoes.empty();
    const bool all_full = !ropes.empty() && !stuck.empty() && !vortexes.empty() && !tornadoes.empty();
    // setup() sizes all four pools together, so a mix of empty and filled ones means a broken
    // object.
    if (!all_empty && !all_full) return false;
    if (!actives_hold(ropes, GUN_ROPES) || !actives_hold(stuck, GUN_STUCK) ||
        !actives_hold(vortexes, GUN_VORTEXES) || !actives_hold(tornadoes, GUN_TORNADOES))
        return false;
    for (const GunRope &rope : ropes) {
        if (rope.hit_count < 0 || rope.hit_count > GUN_ROPE_MEMORY) return false;
    }
    for (size_t i = 0; i < vortexes.size(); ++i) {
        const GunVortex &v = vortexes[i];
        if (!v.active) continue;
        if (v.serial < 1 || v.serial > vortex_serial) return false;
        // Starting at i + 1 compares each pair once, at most ten pairs for five slots.
        for (size_t k = i + 1; k < vortexes.size(); ++k) {
            if (vortexes[k].active && vortexes[k].serial == v.serial) return false;
        }
    }
    // Sixteen floats are two whole records; twelve would mean one was left half written.
    return events.size() % GunMechEvent::FLOATS == 0;
}

// Scripts reach only the methods bound here; step_native(), painter() and the pool accessors stay
// native.
void GunMechCore::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("setup", "fx"), &GunMechCore::setup);
    ClassDB::bind_method(D_METHOD("clear"), &GunMechCore::clear);
    ClassDB::bind_method(D_METHOD("busy"), &GunMechCore::busy);
    ClassDB::bind_method(D_METHOD("n_ropes"), &GunMechCore::n_ropes);
    ClassDB::bind_method(D_METHOD("n_stuck"), &GunMechCore::n_stuck);
    ClassDB::bind_method(D_METHOD("n_vort"), &GunMechCore::n_vort);
    ClassDB::bind_method(D_METHOD("n_torn"), &GunMechCore::n_torn);
    ClassDB::bind_method(D_METHOD("rope_add", "a", "b", "el", "pal", "seed"), &GunMechCore::rope_add);
    ClassDB::bind_method(D_METHOD("stuck_add", "enemy", "pos", "off", "dir", "fuse", "el", "pal", "seed"), &GunMechCore::stuck_add);
    ClassDB::bind_method(D_METHOD("vortex_add", "pos", "r", "secs", "el", "pal", "seed"), &GunMechCore::vortex_add);
    ClassDB::bind_method(D_METHOD("tornado_add", "pos", "r", "secs", "every", "pull", "speed", "still", "pal", "seed"), &GunMechCore::tornado_add);
    ClassDB::bind_method(D_METHOD("tornado_pos", "id", "pos"), &GunMechCore::tornado_pos);
    ClassDB::bind_method(D_METHOD("step", "dt", "hc"), &GunMechCore::step);
    ClassDB::bind_method(D_METHOD("draw", "ci", "pass", "hc"), &GunMechCore::draw);
    ClassDB::bind_method(D_METHOD("enemy_of", "handle"), &GunMechCore::enemy_of);
    // clang-format on
}

} // namespace oskel
