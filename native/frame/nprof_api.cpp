/*
 * Lets scripts drive two independent profilers. Sampler calls are passed straight on, while the
 * timing zones' shared counters are switched, read and reset here. Both take methods empty what
 * they return, so successive results don't add up the same measurements twice.
 */
#include "frame/nprof_api.hpp"

#include "frame/prof_zones.hpp"
#include "frame/sampler.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/string.hpp>

namespace oskel {

using namespace godot;

void NProfApi::set_phase(int64_t p_phase) {
    set_sample_phase(p_phase);
}

void NProfApi::sample_start(int64_t p_us) {
    // Has no effect while sampling already runs, or for an interval of zero or less.
    start_sampling(p_us);
}

Dictionary NProfApi::sample_take() {
    Dictionary result;
    for (const auto &[key, count] : take_sample_histogram()) {
        result[String::utf8(key.c_str(), static_cast<int>(key.size()))] = count;
    }
    return result;
}

void NProfApi::enable(bool p_on) {
    prof_zones_enabled = p_on;
    // Switching off clears the totals too, so call take before enable(false) or the figures are
    // lost.
    for (int zone = 0; zone < PROF_ZONE_COUNT; zone++) {
        prof_zone_counts[zone] = 0;
        prof_zone_ns[zone] = 0;
    }
}

Dictionary NProfApi::take() {
    Dictionary result;
    for (int zone = 0; zone < PROF_ZONE_COUNT; zone++) {
        Array entry;
        // Nanoseconds become milliseconds: 2500000 gives 2.5. A zone that never ran still gets an
        // entry, with two zeros.
        entry.push_back(static_cast<double>(prof_zone_ns[zone]) / 1000000.0);
        entry.push_back(static_cast<int64_t>(prof_zone_counts[zone]));
        result[String(prof_zone_names[zone])] = entry;
        prof_zone_counts[zone] = 0;
        prof_zone_ns[zone] = 0;
    }
    return result;
}

// clang-format off
void NProfApi::_bind_methods() {
    ClassDB::bind_static_method("NProfApi", D_METHOD("set_phase", "p"), &NProfApi::set_phase);
    ClassDB::bind_static_method("NProfApi", D_METHOD("sample_start", "us"), &NProfApi::sample_start);
    ClassDB::bind_static_method("NProfApi", D_METHOD("sample_take"), &NProfApi::sample_take);
    ClassDB::bind_static_method("NProfApi", D_METHOD("enable", "on"), &NProfApi::enable);
    ClassDB::bind_static_method("NProfApi", D_METHOD("take"), &NProfApi::take);
}
// clang-format on

void register_nprof() {
    GDREGISTER_CLASS(NProfApi);
}

} // namespace oskel
