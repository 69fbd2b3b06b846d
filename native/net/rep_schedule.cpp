// Per-view send scheduling: which entity change sets and hero parts a view receives this network frame.
// The view's bookkeeping (kv: record key -> tick of the last send; order_t: list index -> tick of the last
// order sent) belongs to the scripts and is updated here in place.

#include "net/rep_core.hpp"

#include "core/engine_equal.hpp"
#include "core/engine_names.hpp"
#include "core/packed_access.hpp"
#include "core/saturate.hpp"
#include "net/rep_markers.hpp"

namespace oskel {

using namespace godot;

namespace {

struct ScheduleKeys {
    Variant lists = String("lists");
    Variant held = String("held");
    Variant motion_part = String("m"); // the hero part whose rate squeezes like another hero's
    Variant none = int64_t(-1);
    Variant one = int64_t(1);
};

// Entities whose ids share a list are keyed li * 1000000 + id in the entity index.
constexpr int64_t LIST_KEY_STRIDE = 1000000;

// The size of a change set in the units of a view's budget, from its top-level values only.
int64_t send_size(const Dictionary &p_set) {
    int64_t size = 8;
    const Array values = p_set.values();
    for (int64_t i = 0; i < values.size(); ++i) {
        const Variant value = values[i];
        switch (value.get_type()) {
        case Variant::STRING:
        case Variant::STRING_NAME:
            size += String(value).length() + 16;
            break;
        case Variant::DICTIONARY:
            size += 24 * Dictionary(value).size() + 24;
            break;
        case Variant::ARRAY:
            size += 16 * Array(value).size() + 24;
            break;
        default:
            size += 20;
            break;
        }
    }
    return size;
}

// The element of a script's Array, nil past its end, so a short entry reads as empty without an error.
Variant element_or_nil(const Array &p_array, int64_t p_index) {
    return p_index < p_array.size() ? p_array[p_index] : Variant();
}

} // namespace

Dictionary RepCore::collect_entity_deltas(const Dictionary &p_orders, const Dictionary &p_order_t,
                                          const Dictionary &p_kv, const Vector2 &p_hero_p, int32_t p_squeeze,
                                          int32_t p_budget) {
    const CallScope scope(*this);
    const ScheduleKeys &names = engine_names<ScheduleKeys>();
    Dictionary order_t = p_order_t;
    Dictionary kv = p_kv;
    Dictionary lists;
    bool held = false;
    const int64_t far_gap = int64_t(p_squeeze) * 4 + 4;
    const bool hero_ok = p_hero_p.is_finite();

    BorrowedBuffer<DeltaCandidate> buffer(delta_candidates);
    std::vector<DeltaCandidate> &candidates = buffer.items;
    const Array order_keys = p_orders.keys();
    for (int64_t k = 0; k < order_keys.size(); ++k) {
        const int32_t li = int32_t(order_keys[k]);
        const Variant list_key = int64_t(li);
        const Array entry = p_orders.get(list_key, Variant());
        const Variant ids_value = element_or_nil(entry, 0);
        const int64_t order_tick = int64_t(element_or_nil(entry, 1));
        if (int64_t(order_t.get(list_key, names.none)) < order_tick) {
            order_t[list_key] = tick;
            Array sent;
            sent.push_back(ids_value);
            sent.push_back(Dictionary());
            lists[list_key] = sent;
        }

        // A copy of the ids, so nothing a script does while this call runs can move them.
        const PackedInt32Array ids = ids_value;
        const int32_t *id_data = packed_read(ids);
        for (int64_t i = 0; i < ids.size(); ++i) {
            const int32_t id = id_data[i];
            const auto found = entity_index.find(int64_t(li) * LIST_KEY_STRIDE + id);
            if (found == entity_index.end()) continue;
            const RepRecord &rec = *found->second;
            const int64_t kt = int64_t(kv.get(rec.key, names.none));
            if (kt >= rec.top) continue;
            const int64_t waited = sat_sub_i64(tick, kt);
            float g = 0;
            if (rec.pos.is_finite() && hero_ok) {
                if (outside_near_box(rec.pos, p_hero_p)) {
                    if (kt >= 0) {
                        if (waited < far_gap) {
                            held = true;
                            continue;
                        }
                        g = float(sat_sub_i64(1000, waited));
                    }
                } else if (kt >= 0) {
                    g = rec.pos.distance_to(p_hero_p);
                    if (p_squeeze > 0 && g > 72.0f && waited <= 1) {
                        held = true;
                        continue;
                    }
                }
            } else if (kt >= 0) {
                if (p_squeeze > 0 && waited <= 1) {
                    held = true;
                    continue;
                }
                g = 100.0f;
            }
            candidates.push_back({g, candidates.size(), li, id, rec.key, kt});
        }
    }

    sort_by_priority(candidates, &DeltaCandidate::g);
    const RepMarkers &markers = engine_names<RepMarkers>();
    int64_t used = 0;
    for (const DeltaCandidate &c : candidates) {
        Dictionary set = changes(c.key, c.kt, 32);
        // Looked up again: script code run by a value released above may have erased the record.
        RepRecord *rec = find_record(c.key);
        if (c.kt < 0 && rec && !rec->def.is_empty()) set[markers.def] = rec->def;
        int64_t size;
        if (rec && rec->cached_tick == tick && shares_cached_changes(*rec, c.kt)) {
            // The set every view one tick behind shares: estimated once per tick.
            if (rec->cached_size < 0) rec->cached_size = send_size(set);
            size = rec->cached_size;
        } else {
            size = send_size(set);
        }
        if (used + size > p_budget && c.kt >= 0) {
            held = true; // a later, smaller set may still fit
            continue;
        }
        const Variant list_key = int64_t(c.list);
        if (!lists.has(list_key)) {
            Array sent;
            sent.push_back(Variant());
            sent.push_back(Dictionary());
            lists[list_key] = sent;
        }
        Dictionary sets = Array(lists[list_key])[1];
        sets[int64_t(c.id)] = set;
        kv[String(c.key)] = tick;
        used = sat_add_i64(used, size);
    }

    Dictionary result;
    result[names.lists] = lists;
    result[names.held] = held;
    return result;
}

Array RepCore::view_heroes(const Array &p_hero_keys, const Dictionary &p_kv, const Dictionary &p_stale,
                           int32_t p_view_hero, int32_t p_squeeze, const Dictionary &p_part_every,
                           int32_t p_cap_own, int32_t p_cap_other) {
    const CallScope scope(*this);
    const ScheduleKeys &names = engine_names<ScheduleKeys>();
    Dictionary kv = p_kv;
    Array heroes;
    bool more = false;
    const int64_t squeeze_factor = int64_t(p_squeeze) + 1;
    for (int64_t i = 0; i < p_hero_keys.size(); ++i) {
        const bool own = i == p_view_hero;
        const Array parts = p_hero_keys[i];
        Dictionary out;
        for (int64_t j = 0; j < parts.size(); ++j) {
            const Array p = parts[j];
            const Variant part = element_or_nil(p, 0);
            const Variant rkey = element_or_nil(p, 1);
            const int64_t kt = int64_t(kv.get(rkey, names.none));
            if (kt >= 0 && p_stale.has(rkey)) {
                more = true;
                continue;
            }
            const StringName key = rkey;
            const RepRecord *rec = find_record(key);
            if (kt >= (rec ? rec->top : 0)) continue;

            const Variant pe = p_part_every.get(part, Variant());
            if (pe.get_type() == Variant::ARRAY) {
                const Array periods = pe;
                const bool known = kt >= 0;
                int64_t v = int64_t(element_or_nil(periods, own ? 0 : 1));
                // Periods and part names compare as a script's == does: 1.0 is 1, &"m" is "m".
                const bool every_tick = periods.size() == 2 && engine_equal(periods[0], names.one) &&
                                        engine_equal(periods[1], names.one);
                bool rated = true;
                if (!every_tick && p_squeeze > 0) {
                    if (!own || engine_equal(part, names.motion_part)) {
                        v = sat_mul_i64(v, squeeze_factor);
                    } else {
                        // The own hero's other parts: every v-th tick at squeeze 1, every other tick beyond.
                        const int64_t period = p_squeeze == 1 ? v : 2;
                        if (period > 0 && known && tick % period != 0) {
                            more = true;
                            continue;
                        }
                        rated = false;
                    }
                }
                if (rated && v > 0 && known && tick % v != 0) {
                    more = true;
                    continue;
                }
            }

            const Dictionary set = changes(key, kt, own ? p_cap_own : p_cap_other);
            kv[rkey] = tick;
            // Under the part name as passed, String or StringName.
            if (!set.is_empty()) out.set(part, set);
        }
        heroes.push_back(out);
    }
    Array result;
    result.push_back(heroes);
    result.push_back(more);
    return result;
}

void RepCore::forget_view(const Dictionary &p_kv, const Dictionary &p_script_recs) const {
    Dictionary kv = p_kv;
    const Array keys = kv.keys();
    for (int64_t i = 0; i < keys.size(); ++i) {
        const Variant key = keys[i];
        if (find_record(key.operator StringName()) || p_script_recs.has(key)) continue;
        kv.erase(key);
    }
}

} // namespace oskel
