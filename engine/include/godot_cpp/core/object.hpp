#pragma once

// Object lookup by instance id, and the method description used for signals.

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/property_info.hpp>

#include <vector>

namespace godot {

class ObjectDB {
public:
    // Null once the object has been freed: ids are never reused.
    static Object *get_instance(uint64_t p_object_id);
};

struct MethodInfo {
    StringName name;
    PropertyInfo return_val;
    uint32_t flags = METHOD_FLAGS_DEFAULT;
    std::vector<PropertyInfo> arguments;
    std::vector<Variant> default_arguments;

    MethodInfo() = default;
    template <typename... Args>
    MethodInfo(StringName p_name, const Args &...p_args) : name(p_name), arguments{p_args...} {}
};

} // namespace godot
