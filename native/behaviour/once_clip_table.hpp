#pragma once

// OnceClipTable: the animation clips that play once and then hold their last frame, with their lengths in
// seconds; entry i of both lists belongs together. Replaced by the scripts (SimEnemies.set_once_clips),
// emptied at shutdown.

#include <godot_cpp/variant/string.hpp>

#include <vector>

namespace oskel {

struct OnceClipTable {
    std::vector<godot::String> names;
    std::vector<float> lens;

    // Both lists one length; true when it holds. For tests and the call fuzzer.
    bool validate() const { return names.size() == lens.size(); }
};

// Process-wide. Both lists are empty whenever the library is not initialised, so the table's own destruction
// at unload touches no engine value.
extern OnceClipTable once_clip_table;

} // namespace oskel
