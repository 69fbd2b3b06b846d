#pragma once

// Calls by method name as a script makes them: Variant arguments checked and converted by the bound
// method's rules, defaults filled in. Misuse (unknown method, too few or too many arguments, an argument
// that cannot convert, a null target) gives an error result and a captured engine error, never a crash.

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gdextension_interface.h>

#include <string>
#include <vector>

namespace kit {

struct CallResult {
    godot::Variant value;
    int error = GDEXTENSION_CALL_OK;
    std::string message;
    bool ok() const { return error == GDEXTENSION_CALL_OK; }
};

CallResult try_callv(const godot::Variant &p_target, const std::string &p_method,
                     const std::vector<godot::Variant> &p_args);
CallResult try_call_staticv(const std::string &p_class, const std::string &p_method,
                            const std::vector<godot::Variant> &p_args);

template <typename... Args>
CallResult try_call(const godot::Variant &p_target, const std::string &p_method, const Args &...p_args) {
    return try_callv(p_target, p_method, std::vector<godot::Variant>{godot::Variant(p_args)...});
}
template <typename... Args>
godot::Variant call(const godot::Variant &p_target, const std::string &p_method, const Args &...p_args) {
    return try_call(p_target, p_method, p_args...).value;
}
template <typename... Args>
CallResult try_call_static(const std::string &p_class, const std::string &p_method, const Args &...p_args) {
    return try_call_staticv(p_class, p_method, std::vector<godot::Variant>{godot::Variant(p_args)...});
}
template <typename... Args>
godot::Variant call_static(const std::string &p_class, const std::string &p_method, const Args &...p_args) {
    return try_call_static(p_class, p_method, p_args...).value;
}

// Instantiates a class by name (nil, with an engine error, when it cannot be). A reference-counted object
// comes back held by the Variant and is freed when the last holder lets go; a plain object must be freed
// with kit::free.
godot::Variant make(const std::string &p_class);
void free(const godot::Variant &p_object);
// A Variant holding a plain object that has since been freed, as a script may still hand one on.
godot::Variant freed_object();

// Property access as a script's `obj.prop` and `obj.prop = value`: through the bound setter and getter,
// or the object's dynamic properties.
godot::Variant get(const godot::Variant &p_object, const std::string &p_property);
void set(const godot::Variant &p_object, const std::string &p_property, const godot::Variant &p_value);

// The text of a call error as the engine words it.
std::string describe_call_error(const std::string &p_class, const std::string &p_method,
                                const GDExtensionCallError &p_error,
                                const std::vector<godot::Variant> &p_args);

} // namespace kit
