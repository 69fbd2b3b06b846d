#include "behaviour/mark_clock.hpp"
#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/utility_functions.hpp>

#include <algorithm>

using namespace godot;

namespace oskel {

// The float field numbered p_field, or null for the byte fields and unknown numbers.
template <typename M>
static auto float_field(M &p_mark, int64_t p_field) -> decltype(&p_mark.age) {
    switch (p_field) {
    case MarkField::AGE:
        return &p_mark.age;
    case MarkField::WARN:
        return &p_mark.warn;
    case MarkField::DUR:
        return &p_mark.dur;
    case MarkField::TICK:
        return &p_mark.tick;
    case MarkField::RAMP_T:
        return &p_mark.ramp_t;
    case MarkField::RAMP_FROM:
        return &p_mark.ramp_from;
    case MarkField::RAMP_TO:
        return &p_mark.ramp_to;
    case MarkField::RAMP_V:
        return &p_mark.ramp_v;
    default:
        return nullptr; // a flag or no field at all
    }
}

// The byte field numbered p_field, or null for every other number.
template <typename M>
static auto flag_field(M &p_mark, int64_t p_field) -> decltype(&p_mark.fired) {
    switch (p_field) {
    case MarkField::RANDOM:
        return &p_mark.random;
    case MarkField::FIRED:
        return &p_mark.fired;
    default:
        return nullptr; // a float or no field at all
    }
}

int64_t MarkClock::add(int64_t p_kind, float p_warn, int64_t p_owner) {
    Mark mark;
    mark.kind = uint8_t(p_kind & 0xff);
    mark.warn = p_warn;
    mark.owner = p_owner;
    if (free_ids.empty()) {
        marks.push_back(mark);
        return int64_t(marks.size()) - 1;
    }
    const int32_t id = free_ids.back();
    free_ids.pop_back();
    marks[size_t(id)] = mark;
    return id;
}

void MarkClock::set_f(int64_t p_id, int64_t p_field, double p_v) {
    if (!in_range(p_id)) return;
    Mark &mark = marks[size_t(p_id)];
    if (!mark.alive) return;
    if (float *value = float_field(mark, p_field)) *value = float(p_v);
    if (uint8_t *flag = flag_field(mark, p_field)) *flag = p_v != 0 ? 1 : 0;
}

double MarkClock::get_f(int64_t p_id, int64_t p_field) const {
    // A freed mark still answers with its last values.
    if (!in_range(p_id)) return 0.0;
    const Mark &mark = marks[size_t(p_id)];
    if (const float *value = float_field(mark, p_field)) return *value;
    if (const uint8_t *flag = flag_field(mark, p_field)) return *flag ? 1.0 : 0.0;
    return 0.0;
}

void MarkClock::remove(int64_t p_id) {
    if (!in_range(p_id) || !marks[size_t(p_id)].alive) return;
    marks[size_t(p_id)].alive = 0;
    free_ids.push_back(int32_t(p_id));
}

void MarkClock::clear() {
    marks.clear();
    free_ids.clear();
}

namespace {

// Where one step writes: its event pairs, into a buffer with room for the most a step can report, and the
// ids it frees.
struct StepOut {
    int32_t *cursor;
    std::vector<int32_t> &free_ids;

    void report(int32_t p_code, int32_t p_id) {
        cursor[0] = p_code;
        cursor[1] = p_id;
        cursor += 2;
    }
    void free(Mark &p_mark, int32_t p_id) {
        p_mark.alive = 0;
        free_ids.push_back(p_id);
        report(MarkEvent::FREED, p_id);
    }
};

void step_one_shot(Mark &p_mark, int32_t p_id, StepOut &r_out) {
    if (p_mark.age < p_mark.warn) return;
    r_out.report(MarkEvent::ONE_SHOT, p_id);
    r_out.free(p_mark, p_id);
}

void step_ramp(Mark &p_mark, int32_t p_id, StepOut &r_out) {
    if (p_mark.age >= p_mark.warn) {
        // A ramp of no length (or a negative one) jumps straight to its end value.
        const float u =
            p_mark.ramp_t > 0 ? std::clamp((p_mark.age - p_mark.warn) / p_mark.ramp_t, 0.0f, 1.0f) : 1.0f;
        p_mark.ramp_v = p_mark.ramp_from + u * (p_mark.ramp_to - p_mark.ramp_from);
        r_out.report(p_mark.fired ? MarkEvent::RAMP : MarkEvent::RAMP_FIRST, p_id);
        p_mark.fired = 1;
    }
    if (p_mark.age >= p_mark.warn + p_mark.ramp_t + MarkClock::RAMP_LINGER) r_out.free(p_mark, p_id);
}

void step_timed(Mark &p_mark, int32_t p_id, float p_dt, StepOut &r_out) {
    if (!p_mark.fired && p_mark.age >= p_mark.warn) {
        p_mark.fired = 1;
        r_out.report(MarkEvent::WARNED, p_id);
    }
    // The active time; a mark fired early by a script ticks before its warning time as well.
    if (p_mark.fired && p_mark.dur > 0 && p_mark.age - p_mark.warn < p_mark.dur) {
        // tick_left starts at 0, so the first active frame ticks at once.
        p_mark.tick_left -= p_dt;
        if (p_mark.tick_left <= 0) {
            p_mark.tick_left = p_mark.tick;
            r_out.report(MarkEvent::TICK, p_id);
        }
        // One draw per active frame of a mark with pulses, none for the others.
        if (p_mark.random && UtilityFunctions::randf() < double(MarkClock::PULSE_RATE * p_dt))
            r_out.report(MarkEvent::PULSE, p_id);
    }
    if (p_mark.age >= p_mark.warn + std::max(MarkClock::TIMED_MIN_TAIL, p_mark.dur)) r_out.free(p_mark, p_id);
}

} // namespace

PackedInt32Array MarkClock::step(float p_dt, int64_t p_boss) {
    // The event buffer grows only with the mark count.
    const size_t most = marks.size() * MAX_EVENTS_PER_MARK * 2;
    if (events.size() < most) events.resize(most);
    StepOut out{events.data(), free_ids};
    // A mark's owner must be the boss, so one test of the boss's slot serves every mark.
    const bool boss_live = is_live_boss(p_boss);
    const int32_t count = int32_t(marks.size());
    for (int32_t id = 0; id < count; id++) {
        Mark &mark = marks[size_t(id)];
        if (!mark.alive) continue;
        if (mark.owner != p_boss || !boss_live) {
            out.free(mark, id);
            continue;
        }
        mark.age += p_dt;
        switch (mark.kind) {
        case MarkKind::ONE_SHOT:
            step_one_shot(mark, id, out);
            break;
        case MarkKind::RAMP:
            step_ramp(mark, id, out);
            break;
        default: // every other kind is timed
            step_timed(mark, id, p_dt, out);
            break;
        }
    }
    return packed_copy<PackedInt32Array>(events.data(), size_t(out.cursor - events.data()));
}

bool MarkClock::validate() const {
    std::vector<uint8_t> listed(marks.size(), 0);
    for (int32_t id : free_ids) {
        if (id < 0 || size_t(id) >= marks.size() || marks[size_t(id)].alive || listed[size_t(id)]++)
            return false;
    }
    for (size_t id = 0; id < marks.size(); id++) {
        if (!marks[id].alive && !listed[id]) return false;
    }
    return true;
}

bool MarkClock::is_live_boss(int64_t p_boss) {
    const EnemyStore &store = enemy_store();
    return store.is_live(p_boss) && !(store.flags[size_t(p_boss)] & EnemyFlags::DEAD);
}

// clang-format off
void MarkClock::_bind_methods() {
    ClassDB::bind_method(D_METHOD("add", "kind", "warn", "owner"), &MarkClock::add);
    ClassDB::bind_method(D_METHOD("set_f", "id", "field", "v"), &MarkClock::set_f);
    ClassDB::bind_method(D_METHOD("get_f", "id", "field"), &MarkClock::get_f);
    ClassDB::bind_method(D_METHOD("remove", "id"), &MarkClock::remove);
    ClassDB::bind_method(D_METHOD("clear"), &MarkClock::clear);
    ClassDB::bind_method(D_METHOD("step", "dt", "boss"), &MarkClock::step);
}
// clang-format on

} // namespace oskel
