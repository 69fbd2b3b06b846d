#pragma once

// RepRecord: what the sending side has replicated about one key (an entity, a hero part, a script object):
// each field's current value and the tick of its last write, the patch that goes with that write, the
// memos that let repeated writes of unchanged input cost one comparison, clock bases for dead reckoning,
// element streams, a bounded change log and the cached change set for views one tick behind.

#include "net/enemy_shadow.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace oskel {

struct StringNameHash {
    size_t operator()(const godot::StringName &p_name) const { return p_name.hash(); }
};

template <typename Value>
using FieldMap = std::unordered_map<godot::StringName, Value, StringNameHash>;

// The patch of a field's last write and the tick of the value it applies to.
struct FieldPatch {
    godot::Variant patch;
    int64_t base_tick = 0;
};

// Where a dead-reckoned clock was last written: peers extrapolate from `base` at time `t`.
struct ClockBase {
    double base = 0;
    double t = 0;
};

struct StreamEntry {
    int64_t tick = 0;
    godot::Array elements; // the caller's Array itself, shared
};

struct ChangeLogEntry {
    int64_t tick = 0;
    godot::StringName field;
};

struct RepRecord {
    // The change log holds at most this many entries between writes; the write that exceeds it drops the
    // older half, so trimming happens at most once per 128 writes.
    static constexpr size_t CHANGE_LOG_CAP = 256;

    godot::StringName key;
    bool is_entity = false;
    int64_t id = -1;
    std::unique_ptr<EnemyShadow> shadow; // made by the enemy scanner, dropped with the record
    // Tick of the newest change; 0 until something is written, but also 0 for writes at tick 0, so
    // `written` tells the two apart.
    int64_t top = 0;
    bool written = false;
    godot::Vector2 pos =
        godot::Vector2(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    godot::String def;
    bool net_local = false;
    int32_t slot = 0;
    bool first_full = false;

    FieldMap<godot::Variant> values;
    FieldMap<int64_t> ticks;
    FieldMap<FieldPatch> patches;
    FieldMap<uint64_t> hashes;
    FieldMap<godot::Variant> raws;
    FieldMap<ClockBase> clocks;
    FieldMap<std::vector<StreamEntry>> streams;

    bool has_key = false;
    godot::Vector2 key_pos;
    godot::Vector2 key_vel;
    double key_t = 0;

    std::vector<ChangeLogEntry> change_log; // oldest first
    int64_t log_floor = 0;                  // tick of the oldest entry kept by the last trim
    godot::Dictionary cached_changes;
    int64_t cached_tick = -1; // -1: nothing cached
    int64_t cached_size = -1; // the schedulers' size estimate of cached_changes; -1 until made

    // Marks a change at the tick: the record now counts as changed for views that hold it up to an
    // earlier tick.
    void stamp(int64_t p_tick) {
        top = p_tick;
        written = true;
    }
};

} // namespace oskel
