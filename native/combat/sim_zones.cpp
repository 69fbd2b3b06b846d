/*
 * Keeps cracks in a vector of reusable slots and gives scripts integer handles to them. Each later
 * call resolves its handle through record_of, so a handle whose crack has been collected finds
 * nothing. A mesh is either returned as a pair of arrays or appended to the run's shared point and
 * colour arrays, which gather many cracks. Collection of cracks unused for too many runs raises
 * the slot's generation, frees its data and puts the slot up for reuse.
 */
#include "combat/sim_zones.hpp"

#include "core/packed_access.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <chrono>
#include <unordered_set>

namespace oskel {

using namespace godot;

namespace {

constexpr int64_t SLOT_BITS = 20;
constexpr int64_t SLOT_MASK = (int64_t(1) << SLOT_BITS) - 1;
constexpr int64_t ID_SHIFT = 40;

// The slot fills bits 0 to 19, the low 20 bits of the generation bits 20 to 39, and the zone id
// the bits from 40 up. Slot 5, generation 2, zone id 1 gives 1099511627776 + 2097152 + 5 =
// 1099513724933. The slot is not masked, so it must stay below 1048576 or it would spill into the
// generation.
int64_t handle_of(int64_t p_slot, uint32_t p_generation, uint64_t p_zone_id) {
    return p_slot | (int64_t(p_generation) & SLOT_MASK) << SLOT_BITS | int64_t(p_zone_id) << ID_SHIFT;
}

// The released arrays of a collected crack, kept until the collector's walk is done.
struct ReleasedArrays {
    PackedVector2Array pts;
    PackedFloat32Array dist;
    Array branches;
};

} // namespace

SimZones::SimZones() {
    order = ORDER;
    // Distinct per object in practice: the address mixed with the clock, its top 20 bits.
    const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
    const uint64_t v = uint64_t(reinterpret_cast<uintptr_t>(this)) ^ now;
    // The product wraps at 64 bits; shifting by 44 leaves 20 bits, so a handle stays positive.
    zone_id = (v * 0x9E3779B97F4A7C15ull) >> 44;
    // With a zone id of 0, slot 0 at generation 0 would get handle 0, which crack_add returns for
    // a full store.
    if (zone_id == 0) zone_id = 1;
}

// The pointer aims into `cracks`, so it must not be held across a crack_add, whose growth may move
// the records.
CrackRecord *SimZones::record_of(int64_t p_h) {
    if ((p_h >> ID_SHIFT) != int64_t(zone_id)) return nullptr;
    const size_t slot = size_t(p_h & SLOT_MASK);
    if (slot >= cracks.size()) return nullptr;
    CrackRecord &rec = cracks[slot];
    // Both sides are masked because the handle carries only 20 generation bits; a record at
    // generation 1048576 or above would otherwise never match.
    if (!rec.alive || ((p_h >> SLOT_BITS) & SLOT_MASK) != (int64_t(rec.generation) & SLOT_MASK))
        return nullptr;
    return &rec;
}

int64_t SimZones::crack_add(const PackedVector2Array &p_pts, const PackedFloat32Array &p_dist,
                            const Array &p_branches, double p_speed, double p_width, double p_len,
                            double p_cool, double p_life, const Color &p_col) {
    size_t slot;
    if (!free_slots.empty()) {
        slot = size_t(free_slots.back());
        free_slots.pop_back();
    } else {
        if (cracks.size() >= MAX_CRACKS) return 0;
        slot = cracks.size();
        cracks.emplace_back();
    }
    CrackRecord &rec = cracks[slot];
    // The generation is not reset: collect_stale raised it, which keeps handles to the slot's
    // former crack dead.
    rec.alive = 1;
    rec.pts = p_pts;
    rec.dist = p_dist;
    // Array assignment shares the caller's array, so later edits to it show in the record too.
    rec.branches = p_branches;
    rec.speed = p_speed;
    rec.width = p_width;
    rec.len = p_len;
    rec.cool = p_cool;
    rec.life = p_life;
    rec.col = p_col;
    // collect_stale frees the cached meshes but leaves their keys, so a reused slot needs the keys
    // reset here.
    rec.cold_key = -1;
    rec.hot_key = -1;
    rec.cold_points.clear();
    rec.hot_points.clear();
    rec.cold_colors.clear();
    rec.hot_colors.clear();
    rec.last_use = run_frame;
    ++live;
    return handle_of(int64_t(slot), rec.generation, zone_id);
}

// The result is always a pair, points then colours; both are empty for a dead handle or when there
// is no mesh.
Array SimZones::crack_mesh(int64_t p_h, double p_t, bool p_hot) {
    PackedVector2Array points;
    PackedColorArray colors;
    if (CrackRecord *rec = record_of(p_h)) {
        mesh_points.clear();
        mesh_colors.clear();
        switch (crack_mesh_cached(*rec, p_t, p_hot, mesh_points, mesh_colors)) {
        case MeshSource::BUILT:
            points = packed_copy<PackedVector2Array>(mesh_points);
            colors = packed_copy<PackedColorArray>(mesh_colors);
            break;
        case MeshSource::CACHED:
            points = packed_copy<PackedVector2Array>(p_hot ? rec->hot_points : rec->cold_points);
            colors = packed_copy<PackedColorArray>(p_hot ? rec->hot_colors : rec->cold_colors);
            break;
        case MeshSource::NONE:
            break;
        }
    }
    Array out;
    out.push_back(points);
    out.push_back(colors);
    return out;
}

// True means the handle is live, even if no mesh was added; false means the crack is gone.
bool SimZones::crack_draw(int64_t p_h, double p_t, bool p_hot) {
    CrackRecord *rec = record_of(p_h);
    if (!rec) return false;
    // A built mesh goes straight into the run's arrays, while a cached one stays in the record and
    // has to be appended here.
    if (crack_mesh_cached(*rec, p_t, p_hot, run_points, run_colors) == MeshSource::CACHED) {
        const std::vector<Vector2> &points = p_hot ? rec->hot_points : rec->cold_points;
        const std::vector<Color> &colors = p_hot ? rec->hot_colors : rec->cold_colors;
        run_points.insert(run_points.end(), points.begin(), points.end());
        run_colors.insert(run_colors.end(), colors.begin(), colors.end());
    }
    return true;
}

int64_t SimZones::crack_count() const {
    return live;
}

void SimZones::collect_stale() {
    // Declared outside the loop so that it outlives the walk: a crack_add called back from a
    // destructor could grow `cracks` and leave `rec` dangling.
    std::vector<ReleasedArrays> released;
    for (size_t slot = 0; slot < cracks.size(); ++slot) {
        CrackRecord &rec = cracks[slot];
        // A crack last used exactly STALE_RUNS runs ago is still kept.
        if (!rec.alive || run_frame - rec.last_use <= STALE_RUNS) continue;
        ++rec.generation;
        rec.alive = 0;
        released.push_back({std::move(rec.pts), std::move(rec.dist), std::move(rec.branches)});
        rec.pts = PackedVector2Array();
        rec.dist = PackedFloat32Array();
        rec.branches = Array();
        // Swapping with a temporary gives the memory back, where clear() would keep the capacity
        // on an idle slot.
        std::vector<Vector2>().swap(rec.cold_points);
        std::vector<Vector2>().swap(rec.hot_points);
        std::vector<Color>().swap(rec.cold_colors);
        std::vector<Color>().swap(rec.hot_colors);
        free_slots.push_back(int32_t(slot));
        --live;
    }
    // `released` goes last: the destruction of what a branch held may call back into this object.
}

bool SimZones::validate() const {
    if (zone_id == 0 || cracks.size() > MAX_CRACKS || run_points.size() != run_colors.size()) return false;
    int64_t alive = 0;
    for (const CrackRecord &rec : cracks) {
        alive += rec.alive != 0;
        // Points come in threes, one triangle each, with one colour per point.
        if (rec.cold_points.size() != rec.cold_colors.size() || rec.cold_points.size() % 3 != 0) return false;
        if (rec.hot_points.size() != rec.hot_colors.size() || rec.hot_points.size() % 3 != 0) return false;
    }
    if (alive != live) return false;
    std::unordered_set<int32_t> seen;
    // A slot listed twice would be handed to two cracks, and a live one would be overwritten by
    // the next crack_add.
    for (int32_t slot : free_slots) {
        if (slot < 0 || size_t(slot) >= cracks.size() || cracks[size_t(slot)].alive ||
            !seen.insert(slot).second)
            return false;
    }
    return true;
}

void SimZones::_bind_methods() {
    // clang-format off
    ClassDB::bind_method(D_METHOD("crack_add", "pts", "dist", "branches", "speed", "width", "len", "cool", "life", "col"), &SimZones::crack_add);
    ClassDB::bind_method(D_METHOD("crack_mesh", "h", "t", "hot"), &SimZones::crack_mesh);
    ClassDB::bind_method(D_METHOD("crack_draw", "h", "t", "hot"), &SimZones::crack_draw);
    ClassDB::bind_method(D_METHOD("crack_count"), &SimZones::crack_count);
    ClassDB::bind_method(D_METHOD("run_begin"), &SimZones::run_begin);
    ClassDB::bind_method(D_METHOD("run_add", "m"), &SimZones::run_add);
    ClassDB::bind_method(D_METHOD("run_flush", "ci"), &SimZones::run_flush);
    ClassDB::bind_method(D_METHOD("run_peek"), &SimZones::run_peek);
    // clang-format on
}

} // namespace oskel
