// SimShots' drawing: gun shots in runs from their registered looks, and the enemies' shots from flat arrays.
//
// draw_run draws consecutive gun shots of a list and stops at the first element it cannot draw, answering
// that element's index; the scripts draw that one their own way and call again after it. Each drawn shot
// costs three canvas commands (its transform, its frame, the identity back), four with its halo glow, and
// the look is searched by name only when the shot's sprite or the art version changed.

#include "combat/shot_ref.hpp"
#include "combat/shot_store.hpp"
#include "combat/sim_shots.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "draw/draw_route.hpp"
#include "draw/fx_draw.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace oskel {

using namespace godot;

namespace {

// Shots higher than this are out of sight (a lob not yet thrown sits at 9999).
constexpr double OUT_OF_SIGHT_Z = 2000.0;
constexpr int64_t HALO_PASS = 1;
constexpr int64_t BODY_PASS = 0;
// Shots of one age start their animation up to 6 x 0.05 s apart, by their instance id.
constexpr int64_t STAGGER_STEPS = 7;
constexpr double STAGGER_SECONDS = 0.05;
// Drawn size: (0.75 + 0.25 pw) x sc, never above 1.
constexpr double BASE_SCALE = 0.75;
constexpr double SCALE_PER_POWER = 0.25;
// Halo radius: (region width x 0.2 + 3) x scale, at most 12 px.
constexpr double HALO_PER_WIDTH = 0.2;
constexpr double HALO_BASE_PX = 3.0;
constexpr double HALO_MAX_PX = 12.0;
constexpr double HALO_ALPHA = 0.26;

// Per hostile shot: ints (mark kind, mark frame, shot frame), nums (mark x, y, shot x, y, rotation, scale),
// cols (body, hot).
constexpr int64_t HOSTILE_INTS = 3;
constexpr int64_t HOSTILE_NUMS = 6;
constexpr int64_t HOSTILE_COLS = 2;
// The one-pixel rim: the sprite drawn four times around the body, in this order.
const Vector2 RIM_OFFSETS[] = {Vector2(1, 0), Vector2(-1, 0), Vector2(0, 1), Vector2(0, -1)};

String hostile_mark_name(int32_t p_kind) {
    return String("hostile_") + String::num_int64(p_kind);
}

// The frame of a look's animation for a shot of p_age. The stagger reads the instance id as scripts see
// it, a signed 64-bit integer (reference-counted objects have bit 63 set, so it is negative). Saturating,
// so that a NaN or huge age or rate still picks a region.
int64_t region_index(const GunLook &p_look, uint64_t p_instance_id, double p_age) {
    if (p_look.fps == 0.0) return 0;
    const int64_t m = wrap_index(int64_t(p_instance_id), STAGGER_STEPS);
    const int64_t frame = sat_floor_i64((double(m) * STAGGER_SECONDS + p_age) * p_look.fps);
    const int64_t count = int64_t(p_look.regions.size());
    // The 32-bit division is several times faster, and frames of any real age and rate fit it.
    if (frame >= 0 && frame <= INT32_MAX && count <= INT32_MAX) return int32_t(frame) % int32_t(count);
    return wrap_index(frame, count);
}

// The shot's drawing rotation as the unit vector (cos, sin): along `vel` when it faces its flight (a lob
// excepted), else `rot`. A finite non-zero velocity gives the vector without a trigonometric call; the
// zero, infinite and NaN velocities take the angle as the engine computes it.
Vector2 rotation_axis(const ShotRecord &p_shot) {
    float angle = float(p_shot.rot);
    if (p_shot.face_vel && !p_shot.lob) {
        const float length = p_shot.vel.length();
        if (length > 0 && length < std::numeric_limits<float>::infinity()) return p_shot.vel / length;
        angle = p_shot.vel.angle();
    }
    return Vector2(std::cos(angle), std::sin(angle));
}

bool skipped_by_owner(const ShotRecord &p_shot, bool p_only, bool p_skip_other, int64_t p_cur) {
    if (p_only) return p_shot.owner != p_cur;
    if (p_shot.hostile) return true;
    return p_skip_other && p_shot.owner >= 0 && p_shot.owner != p_cur;
}

} // namespace

void SimShots::set_gun_look(const String &p_sprite, const Array &p_regions, double p_fps, const RID &p_sheet,
                            const RID &p_glow, const Color &p_halo, int64_t p_version) {
    gun_looks.set(p_sprite, p_regions, p_fps, p_sheet, p_glow, p_halo, clamp_to_i32(p_version));
}

bool SimShots::has_gun_look(const String &p_sprite, int64_t p_version) const {
    const GunLook *look = gun_looks.at(gun_looks.find(p_sprite));
    return look && look->version == clamp_to_i32(p_version);
}

const GunLook *SimShots::current_look(ShotRecord &r_shot, int32_t p_version) const {
    // An index past this table's end was resolved by another SimShots: resolve it again here.
    if (r_shot.look_seen != p_version || r_shot.look_index >= gun_looks.size()) {
        r_shot.look_index = gun_looks.find(r_shot.sprite);
        r_shot.look_seen = r_shot.look_index < 0 ? -1 : p_version;
        if (r_shot.look_index < 0) return nullptr;
    }
    const GunLook *look = gun_looks.at(r_shot.look_index);
    if (!look || look->version != p_version) {
        r_shot.look_seen = -1;
        return nullptr;
    }
    return look->regions.empty() ? nullptr : look;
}

int64_t SimShots::draw_run(Object *p_ci, const Array &p_list, int64_t p_from, int64_t p_pass,
                           bool p_skip_other, int64_t p_cur, Object *p_fx, double p_w_time, bool p_halo_on,
                           int64_t p_version, bool p_only) {
    ShotStore &store = shot_store();
    const int64_t count = p_list.size();
    // A negative start counts as 0: scripts would read a negative answer as an index from the end.
    const int64_t from = std::max<int64_t>(p_from, 0);
    const CanvasItem *canvas = Object::cast_to<CanvasItem>(p_ci);
    if (!canvas || from >= count) return std::min(from, count);
    const FxDraw *fx = Object::cast_to<FxDraw>(p_fx);
    const bool halo = p_pass == HALO_PASS && p_halo_on;
    const int32_t version = clamp_to_i32(p_version);
    const RID ci = canvas->get_canvas_item();
    const DrawRoute out(ci);

    for (int64_t i = from; i < count; ++i) {
        const ShotRef *ref = as_shot_ref(p_list[i]);
        // After shutdown the store has no record at all, not even the default one.
        if (!ref || store.slot_count() == 0) return i;
        ShotRecord &shot = store.records[size_t(ref->read_slot(store))];
        if (skipped_by_owner(shot, p_only, p_skip_other, p_cur)) continue;
        if (!shot.gun) return i;
        const GunLook *look = current_look(shot, version);
        if (!look) return i;
        if (shot.z > OUT_OF_SIGHT_Z) continue;
        if (p_pass == BODY_PASS && shot.lob) return i;
        if (halo && (shot.evo || (shot.glow && !fx))) return i;

        const Rect2 &region = look->regions[size_t(region_index(*look, ref->get_instance_id(), shot.age))];
        const double s = std::min(1.0, (BASE_SCALE + SCALE_PER_POWER * shot.pw) * std::min(1.0, shot.sc));
        const Vector2 p(shot.pos.x, float(double(shot.pos.y) - shot.z));
        if (halo && shot.glow) {
            const double radius =
                std::min((double(region.size.x) * HALO_PER_WIDTH + HALO_BASE_PX) * s, HALO_MAX_PX);
            fx->glow_rid(ci, p, radius, radius, with_alpha(look->halo, HALO_ALPHA), shot.age + p_w_time);
        }
        const Vector2 axis = rotation_axis(shot) * float(s);
        const Vector2 origin(round_half_away(p.x), round_half_away(p.y));
        out.xform(Transform2D(axis, Vector2(-axis.y, axis.x), origin));
        out.texture_region(Rect2(-region.size * 0.5f, region.size),
                           p_pass == BODY_PASS ? look->sheet : look->glow, region, Color(1, 1, 1, 1), false,
                           true);
        out.xform(Transform2D());
    }
    return count;
}

const String &SimShots::mark_name(int32_t p_kind) {
    if (p_kind < 0 || p_kind >= HOSTILE_MARK_NAMES) {
        other_mark_name = hostile_mark_name(p_kind);
        return other_mark_name;
    }
    if (mark_names.empty()) mark_names.resize(HOSTILE_MARK_NAMES);
    String &name = mark_names[size_t(p_kind)];
    if (name.is_empty()) name = hostile_mark_name(p_kind);
    return name;
}

bool SimShots::mark_names_hold() const {
    if (!mark_names.empty() && mark_names.size() != size_t(HOSTILE_MARK_NAMES)) return false;
    for (size_t k = 0; k < mark_names.size(); ++k) {
        if (!mark_names[k].is_empty() && mark_names[k] != hostile_mark_name(int32_t(k))) return false;
    }
    return true;
}

void SimShots::draw_hostile(Object *p_ci, Object *p_fx, const PackedStringArray &p_names,
                            const PackedInt32Array &p_ints, const PackedFloat64Array &p_nums,
                            const PackedColorArray &p_cols, const Color &p_mark_col, const Color &p_rim) {
    const FxDraw *fx = Object::cast_to<FxDraw>(p_fx);
    const int64_t n = p_names.size();
    if (!fx || !p_ci || n < 1) return;
    if (p_ints.size() / HOSTILE_INTS < n || p_nums.size() / HOSTILE_NUMS < n ||
        p_cols.size() / HOSTILE_COLS < n)
        return;
    // FxDraw::draw resolves the target and the sprite at every blit; here each is resolved once per shot.
    const RID ci = FxDraw::canvas_target(p_ci);
    const String *names = packed_read(p_names);
    const int32_t *ints = packed_read(p_ints);
    const double *nums = packed_read(p_nums);
    const Color *cols = packed_read(p_cols);
    for (int64_t i = 0; i < n; ++i) {
        const int32_t *in = ints + HOSTILE_INTS * i;
        const double *num = nums + HOSTILE_NUMS * i;
        const Color *col = cols + HOSTILE_COLS * i;
        const Vector2 mark_at{float(num[0]), float(num[1])};
        const Vector2 shot_at{float(num[2]), float(num[3])};
        const double rot = num[4];
        const Vector2 scale{float(num[5]), float(num[5])};

        fx->blit_rot(ci, fx->find_sprite(mark_name(in[0])), in[1], mark_at, p_mark_col, NO_HOT, 0.0,
                     Vector2(1, 1));
        const int32_t sprite = fx->find_sprite(names[i]);
        for (const Vector2 &offset : RIM_OFFSETS)
            fx->blit_rot(ci, sprite, in[2], shot_at + offset, p_rim, NO_HOT, rot, scale);
        fx->blit_rot(ci, sprite, in[2], shot_at, col[0], col[1], rot, scale);
    }
}

} // namespace oskel
