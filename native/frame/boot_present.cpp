/*
 * Gives scripts a constant answer through a static method, so no instance is needed.
 */
#include "frame/boot_present.hpp"

#include <godot_cpp/core/class_db.hpp>

namespace oskel {

using namespace godot;

bool BootPresent::present() {
    return false;
}

void BootPresent::_bind_methods() {
    ClassDB::bind_static_method("BootPresent", D_METHOD("present"), &BootPresent::present);
}

} // namespace oskel
