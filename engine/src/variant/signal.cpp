/*
 * Ties an object, kept as its instance id, to a signal name; a null object becomes id 0, and both
 * halves feed the hash.
 */
#include <godot_cpp/variant/signal.hpp>

#include <godot_cpp/classes/object.hpp>

namespace godot {

Signal::Signal(Object *p_object, const StringName &p_name)
    : _object(p_object ? p_object->get_instance_id() : uint64_t(0)), _name(p_name) {}

bool Signal::is_null() const {
    return _object.is_null() && _name == StringName();
}

uint32_t Signal::hash() const {
    return uint32_t(_name.hash()) ^ uint32_t(uint64_t(_object) * 0x9E3779B97F4A7C15ull >> 32);
}

} // namespace godot
