#pragma once

// The marker keys of the replication value forms, as String keys (the receiving scripts test for them by
// text). Made once through the engine-name table.

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace oskel {

struct RepMarkers {
    godot::Variant ref = godot::String("@r");    // {"@r": ref}
    godot::Variant object = godot::String("@o"); // {"@o": class key, "f": fields}
    godot::Variant fields = godot::String("f");
    godot::Variant packed = godot::String("@O");      // {"@O": [class key, values]}
    godot::Variant keyed = godot::String("@d");       // {"@d": [k, v, ...]}
    godot::Variant array_patch = godot::String("@p"); // {"@p": [n, changes]}
    godot::Variant dict_patch = godot::String("@q");  // {"@q": [changes, removed]}
    godot::Variant stream = godot::String("@s");      // {"@s": elements, "r": reset}
    godot::Variant reset = godot::String("r");
    godot::Variant def = godot::String("@def");
};

} // namespace oskel
