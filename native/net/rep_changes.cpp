#include "net/rep_core.hpp"

#include "core/engine_names.hpp"
#include "net/rep_markers.hpp"

#include <algorithm>

namespace oskel {

using namespace godot;

namespace {

// A field's entry in a change set: its patch when the view already holds the value the patch applies to,
// else its current value. A view that holds nothing (kt < 0) always gets the value. Field names stay the
// StringName keys they are.
void report_field(Dictionary &r_out, const RepRecord &p_rec, const StringName &p_field, int64_t p_kt) {
    const auto patch = p_rec.patches.find(p_field);
    if (patch != p_rec.patches.end() && p_kt >= 0 && p_kt >= patch->second.base_tick) {
        r_out.set(p_field, patch->second.patch);
        return;
    }
    const auto value = p_rec.values.find(p_field);
    if (value != p_rec.values.end()) r_out.set(p_field, value->second);
}

// The newest `cap` elements of the stream's entries after kt, oldest first; r_total counts all of them.
Array stream_tail(const std::vector<StreamEntry> &p_stream, int64_t p_kt, int32_t p_cap, int64_t &r_total) {
    int64_t total = 0;
    for (const StreamEntry &entry : p_stream) {
        if (entry.tick > p_kt) total += entry.elements.size();
    }
    r_total = total;
    Array tail;
    int64_t skip = total - std::max<int64_t>(p_cap, 0);
    for (const StreamEntry &entry : p_stream) {
        if (entry.tick <= p_kt) continue;
        const int64_t size = entry.elements.size();
        for (int64_t i = 0; i < size; ++i) {
            if (skip > 0) {
                --skip;
                continue;
            }
            tail.push_back(entry.elements[i]);
        }
    }
    return tail;
}

} // namespace

bool RepCore::shares_cached_changes(const RepRecord &p_rec, int64_t p_kt) const {
    const bool one_tick_behind = p_kt >= 0 && tick != INT64_MIN && p_kt == tick - 1;
    return one_tick_behind && p_rec.log_floor <= p_kt && p_rec.streams.empty();
}

Dictionary RepCore::changes(const StringName &p_key, int64_t p_kt, int32_t p_cap) {
    RepRecord *rec = find_record(p_key);
    if (!rec) return Dictionary();
    const CallScope scope(*this);
    // Views one tick behind share one cached set per record and tick; a view that holds nothing gets a set
    // of its own, since the scheduler adds to those.
    const bool cacheable = shares_cached_changes(*rec, p_kt);
    if (cacheable && rec->cached_tick == tick) return rec->cached_changes;

    Dictionary out;
    if (p_kt < rec->log_floor) {
        // The log may no longer reach back to kt: every field's own tick decides.
        for (const auto &[field, field_tick] : rec->ticks) {
            if (field_tick > p_kt) report_field(out, *rec, field, p_kt);
        }
    } else {
        // Newest first, so a field written several times is reported once, as its latest write left it.
        for (auto it = rec->change_log.rbegin(); it != rec->change_log.rend() && it->tick > p_kt; ++it) {
            if (!out.has(it->field)) report_field(out, *rec, it->field, p_kt);
        }
    }
    if (cacheable) {
        const Dictionary released = rec->cached_changes;
        rec->cached_changes = out;
        rec->cached_tick = tick;
        rec->cached_size = -1;
        return out;
    }

    const RepMarkers &k = engine_names<RepMarkers>();
    for (const auto &[field, stream] : rec->streams) {
        int64_t total = 0;
        const Array tail = stream_tail(stream, p_kt, p_cap, total);
        // A view that holds nothing is told about every stream, so it can reset its copy.
        if (p_kt >= 0 && total == 0) continue;
        Dictionary entry;
        entry[k.stream] = tail;
        entry[k.reset] = p_kt < 0;
        out.set(field, entry);
    }
    return out;
}

} // namespace oskel
