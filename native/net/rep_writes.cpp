/*
 * Stores field values in replication records and filters out writes that change nothing. Calls
 * that take a key look up the record and pass it to a helper, where a raw memo, a quantized
 * comparison or a clock prediction may end the call early. What gets through reaches put_value,
 * which keeps value, tick, patch and change log in step. Streams go around put_value: they append
 * to a list of their own and only stamp the record.
 */
#include "net/rep_core.hpp"

#include "core/saturate.hpp"
#include "net/quantize.hpp"

#include <cmath>

namespace oskel {

using namespace godot;

namespace {

// The engine's value equality, but only between values of the same type: the integer 3 is a change from
// the float 3.0.
bool same_value(const Variant &p_a, const Variant &p_b) {
    return p_a.get_type() == p_b.get_type() && p_a == p_b;
}

} // namespace

// Compares nothing: an equal value still gets a new tick and a log entry.
void RepCore::put(const StringName &p_key, const StringName &p_field, const Variant &p_val,
                  const Variant &p_patch, int64_t p_patch_pv) {
    const CallScope scope(*this);
    put_value(record_for_key(p_key), p_field, p_val, p_patch, p_patch_pv);
}

// True means the raw input differs from the last one, even if its quantized form is equal and
// nothing was stored.
bool RepCore::rec_plain(const StringName &p_key, const StringName &p_field, const Variant &p_raw_val,
                        double p_snap_step) {
    const CallScope scope(*this);
    return put_if_raw_changed(record_for_key(p_key), p_field, p_raw_val, p_snap_step);
}

bool RepCore::check_hash(const StringName &p_key, const StringName &p_field, int64_t p_h) {
    return hash_matches(record_for_key(p_key), p_field, uint64_t(p_h));
}

bool RepCore::reckon_clock(const StringName &p_key, const StringName &p_field, double p_val, double p_rate,
                           double p_now_t, double p_slack) {
    const CallScope scope(*this);
    return reckon(record_for_key(p_key), p_field, p_val, p_rate, p_now_t, p_slack);
}

void RepCore::push_stream(const StringName &p_key, const StringName &p_field, const Array &p_elements,
                          int32_t p_keep_ticks) {
    if (p_elements.is_empty()) return;
    const CallScope scope(*this);
    RepRecord &rec = record_for_key(p_key);
    std::vector<StreamEntry> &stream = rec.streams[p_field];
    const std::vector<StreamEntry> released = trim_stream(stream, p_keep_ticks);
    stream.push_back({tick, p_elements});
    rec.stamp(tick);
}

// Cuts expired entries off the front and hands them back, so the caller decides when their Arrays
// are released. The scan stops at the first entry young enough, which relies on tick order: at
// tick 50 with p_keep 10, an entry from 39 goes and one from 40 stays.
std::vector<StreamEntry> RepCore::trim_stream(std::vector<StreamEntry> &r_stream, int64_t p_keep) const {
    size_t expired = 0;
    while (expired < r_stream.size() && sat_sub_i64(tick, r_stream[expired].tick) > p_keep) ++expired;
    std::vector<StreamEntry> released(std::make_move_iterator(r_stream.begin()),
                                      std::make_move_iterator(r_stream.begin() + ptrdiff_t(expired)));
    r_stream.erase(r_stream.begin(), r_stream.begin() + ptrdiff_t(expired));
    return released;
}

void RepCore::put_value(RepRecord &r_rec, const StringName &p_field, const Variant &p_val,
                        const Variant &p_patch, int64_t p_patch_pv) {
    const CallScope scope(*this);
    // What this write replaces is released only when the write is complete.
    Variant released_patch;
    if (p_patch.get_type() != Variant::NIL) {
        FieldPatch &patch = r_rec.patches[p_field];
        released_patch = patch.patch;
        patch = {p_patch, p_patch_pv};
    } else {
        const auto it = r_rec.patches.find(p_field);
        if (it != r_rec.patches.end()) {
            released_patch = it->second.patch;
            r_rec.patches.erase(it);
        }
    }
    // The cached change set lacks this write, so it must be built anew.
    r_rec.cached_tick = -1;
    Variant &value = r_rec.values[p_field];
    const Variant released_value = value;
    value = p_val;
    r_rec.ticks[p_field] = tick;
    r_rec.stamp(tick);

    std::vector<ChangeLogEntry> &log = r_rec.change_log;
    log.push_back({tick, p_field});
    // At 257 entries the oldest 128 go and 129 stay. The cut can fall between entries of one tick,
    // so the log is complete only for ticks after log_floor.
    if (log.size() > RepRecord::CHANGE_LOG_CAP) {
        log.erase(log.begin(), log.begin() + ptrdiff_t(log.size() / 2));
        r_rec.log_floor = log.front().tick;
    }
}

void RepCore::put_plain(RepRecord &r_rec, const StringName &p_field, const Variant &p_val) {
    put_value(r_rec, p_field, p_val, Variant(), 0);
}

void RepCore::put_quantized(RepRecord &r_rec, const StringName &p_field, const Variant &p_val,
                            double p_step) {
    Variant quantized;
    switch (p_val.get_type()) {
    case Variant::FLOAT:
        quantized = q(double(p_val));
        break;
    case Variant::VECTOR2:
        // The step matters to vectors alone; zero or less falls back to REP_GRID.
        quantized = snap_vector(Vector2(p_val), float(p_step > 0 ? p_step : REP_GRID));
        break;
    default:
        quantized = p_val;
        break;
    }
    const auto it = r_rec.values.find(p_field);
    if (it != r_rec.values.end() && same_value(it->second, quantized)) return;
    put_plain(r_rec, p_field, quantized);
}

bool RepCore::put_if_raw_changed(RepRecord &r_rec, const StringName &p_field, const Variant &p_raw,
                                 double p_step) {
    const CallScope scope(*this);
    const auto it = r_rec.raws.find(p_field);
    if (it != r_rec.raws.end() && same_value(it->second, p_raw)) return false;
    Variant &memo = it != r_rec.raws.end() ? it->second : r_rec.raws[p_field];
    const Variant released = memo;
    // Set even if the quantized value turns out equal, so the same raw input ends at the first
    // comparison next time.
    memo = p_raw;
    put_quantized(r_rec, p_field, p_raw, p_step);
    return true;
}

// Writes only when peers extrapolating from the last base would be off by p_slack or more. With
// base 10 at time 5 and rate -1, the prediction at time 7 is 8; a quantized value of 8.25 passes
// under slack 0.5, and the base stays, since peers still count from it.
bool RepCore::reckon(RepRecord &r_rec, const StringName &p_field, double p_val, double p_rate, double p_now_t,
                     double p_slack) {
    const double qv = q(p_val);
    const auto clock = r_rec.clocks.find(p_field);
    if (clock != r_rec.clocks.end()) {
        const double base = clock->second.base;
        double prediction = base + p_rate * (p_now_t - clock->second.t);
        if (p_rate < 0) {
            // A count-down stops at zero; one already at or below zero stays where it is.
            if (!(base > 0)) {
                prediction = base;
            } else if (!(prediction > 0)) {
                prediction = 0;
            }
        }
        if (p_slack > std::fabs(prediction - qv)) return false;
    } else {
        const auto value = r_rec.values.find(p_field);
        if (value != r_rec.values.end() && value->second.get_type() == Variant::FLOAT &&
            double(value->second) == qv) {
            // The peers already hold this value (from the defaults, say): only the base is new.
            r_rec.clocks[p_field] = {qv, p_now_t};
            return false;
        }
    }
    r_rec.clocks[p_field] = {qv, p_now_t};
    put_plain(r_rec, p_field, qv);
    return true;
}

// Remembers the new hash on a mismatch, so asking again with it returns true: the caller has to
// act on the first false. A field without a hash counts as a mismatch.
bool RepCore::hash_matches(RepRecord &r_rec, const StringName &p_field, uint64_t p_h) {
    const auto [it, inserted] = r_rec.hashes.try_emplace(p_field, p_h);
    if (!inserted && it->second == p_h) return true;
    it->second = p_h;
    return false;
}

} // namespace oskel
