#include "behaviour/once_clip_table.hpp"

#include "core/packed_access.hpp"
#include "enemies/sim_enemies.hpp"

#include <algorithm>

namespace oskel {

using namespace godot;

OnceClipTable once_clip_table;

void SimEnemies::set_once_clips(const PackedStringArray &p_names, const PackedFloat32Array &p_lens) {
    // Lists of different lengths are cut to the shorter one, so every name keeps its own length.
    const int64_t n = std::min(p_names.size(), p_lens.size());
    once_clip_table.names.assign(packed_read(p_names), packed_read(p_names) + n);
    once_clip_table.lens.assign(packed_read(p_lens), packed_read(p_lens) + n);
}

void SimEnemies::clear_once_clips() {
    once_clip_table.names.clear();
    once_clip_table.lens.clear();
}

} // namespace oskel
