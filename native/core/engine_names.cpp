#include "core/engine_names.hpp"

#include <vector>

namespace oskel {

namespace {
// Holds function pointers only, so its own destruction at unload touches no engine value.
std::vector<void (*)()> made_groups;
} // namespace

void engine_names_detail::remember(void (*p_free)()) {
    made_groups.push_back(p_free);
}

void free_engine_names() {
    while (!made_groups.empty()) {
        void (*free_group)() = made_groups.back();
        made_groups.pop_back();
        free_group();
    }
}

int engine_name_groups_made() {
    return int(made_groups.size());
}

} // namespace oskel
