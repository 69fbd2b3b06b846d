#pragma once

// BootPresent: a plain object (not reference-counted) with one static query that the scripts make at
// start-up; this library always answers false.

#include <godot_cpp/classes/object.hpp>

namespace oskel {

class BootPresent : public godot::Object {
    GDCLASS(BootPresent, godot::Object)

public:
    static bool present();

protected:
    static void _bind_methods();
};

} // namespace oskel
