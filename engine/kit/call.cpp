/*
 * Lets host code call, create, free and inspect bound objects by name, the way a script would. A
 * call resolves its target, passes the arguments as pointers and then goes through finish, which
 * turns the engine's error struct into a CallResult. Failures are logged as well as returned,
 * while get and set have only the log to report through. Names arrive as UTF-8 std::string and are
 * converted to StringName at the border.
 */
#include "kit/call.hpp"

#include "core/standin.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>

namespace kit {

namespace {

using godot::standin::utf8;

std::string type_name(godot::Variant::Type p_type) {
    return utf8(godot::Variant::get_type_name(p_type));
}

// Logs and returns in one step, so each failing path reports its message once; callers should not
// log the result's message again. The result's value keeps its default.
CallResult failure(int p_error, const std::string &p_message) {
    godot::standin::log_error(p_message);
    CallResult result;
    result.error = p_error;
    result.message = p_message;
    return result;
}

// The arguments are passed along only for the error text, which names the type of the one that did
// not convert.
CallResult finish(const std::string &p_class, const std::string &p_method, godot::Variant p_value,
                  const GDExtensionCallError &p_error, const std::vector<godot::Variant> &p_args) {
    if (p_error.error != GDEXTENSION_CALL_OK) {
        return failure(p_error.error, describe_call_error(p_class, p_method, p_error, p_args));
    }
    CallResult result;
    result.value = p_value;
    return result;
}

// The pointers refer to the caller's elements, so p_args must stay alive and unchanged until the
// call has returned.
std::vector<const godot::Variant *> pointers(const std::vector<godot::Variant> &p_args) {
    std::vector<const godot::Variant *> out;
    for (const godot::Variant &arg : p_args) out.push_back(&arg);
    return out;
}

} // namespace

// Builds the readable message for a call error, prefixed with class and method. An OK status
// returns early and gets no prefix, and a code the switch does not list gives the prefix with
// nothing after it.
std::string describe_call_error(const std::string &p_class, const std::string &p_method,
                                const GDExtensionCallError &p_error,
                                const std::vector<godot::Variant> &p_args) {
    std::string text;
    switch (p_error.error) {
    case GDEXTENSION_CALL_OK:
        return "Call OK";
    case GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT: {
        // The engine counts arguments from 0 and the message from 1. An index past the passed
        // arguments means that a bound default failed to convert. A String given first where an
        // int is expected reads "Cannot convert argument 1 from String to int".
        size_t at = size_t(p_error.argument);
        std::string from = at < p_args.size() ? type_name(p_args[at].get_type()) : "[default value]";
        text = "Cannot convert argument " + std::to_string(at + 1) + " from " + from + " to " +
               type_name(godot::Variant::Type(p_error.expected));
        break;
    }
    case GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS:
    case GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS:
        // Both count errors share this text, because `expected` holds an argument count here,
        // whereas for a conversion error it holds a Variant type.
        text = "Method expected " + std::to_string(p_error.expected) + " argument(s), but called with " +
               std::to_string(p_args.size());
        break;
    case GDEXTENSION_CALL_ERROR_INVALID_METHOD:
        text = "Method not found";
        break;
    case GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL:
        text = "Instance is null";
        break;
    case GDEXTENSION_CALL_ERROR_METHOD_NOT_CONST:
        text = "Method not const in const instance";
        break;
    }
    return "'" + p_class + "::" + p_method + "': " + text;
}

CallResult try_callv(const godot::Variant &p_target, const std::string &p_method,
                     const std::vector<godot::Variant> &p_args) {
    // Validation gives null for a nil Variant, a value that is no object and an object already
    // freed, so all three end in the same null-instance error.
    godot::Object *obj = p_target.get_validated_object();
    if (!obj) {
        return failure(GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL,
                       "Attempt to call function '" + p_method +
                           "' in base 'null instance' on a null instance.");
    }
    std::vector<const godot::Variant *> args = pointers(p_args);
    GDExtensionCallError error;
    godot::Variant value = obj->_standin_callp(godot::StringName(godot::standin::from_utf8(p_method)),
                                               args.data(), int(args.size()), error);
    return finish(utf8(obj->get_class()), p_method, value, error, p_args);
}

CallResult try_call_staticv(const std::string &p_class, const std::string &p_method,
                            const std::vector<godot::Variant> &p_args) {
    godot::StringName class_name(godot::standin::from_utf8(p_class));
    // Class, method and static flag are checked in this order so that the message names the first
    // thing that is wrong.
    if (!godot::standin::find_class(class_name)) {
        return failure(GDEXTENSION_CALL_ERROR_INVALID_METHOD, "Class '" + p_class + "' does not exist.");
    }
    godot::MethodBind *method =
        godot::standin::find_method(class_name, godot::StringName(godot::standin::from_utf8(p_method)));
    // Starts out as the missing-method error, which finish reports if the lookup failed. The same
    // struct then goes to call_bound, which has to overwrite it for the call to count as
    // successful.
    GDExtensionCallError error{GDEXTENSION_CALL_ERROR_INVALID_METHOD, 0, 0};
    if (!method) return finish(p_class, p_method, godot::Variant(), error, p_args);
    // The call below passes no instance, so a method that needs one must be turned away here.
    if (!method->is_static()) {
        return failure(GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL,
                       "'" + p_class + "::" + p_method + "': Method is not static, it needs an instance");
    }
    std::vector<const godot::Variant *> args = pointers(p_args);
    godot::Variant value = godot::standin::call_bound(method, nullptr, args.data(), int(args.size()), error);
    return finish(p_class, p_method, value, error, p_args);
}

// A Variant does not own a plain Object, so the caller has to end its life with free(); a
// RefCounted one lives as long as something refers to it.
godot::Variant make(const std::string &p_class) {
    return godot::ClassDB::instantiate(godot::StringName(godot::standin::from_utf8(p_class)));
}

void free(const godot::Variant &p_object) {
    godot::Object *obj = p_object.get_validated_object();
    if (!obj) {
        godot::standin::log_error("Attempt to free a null or freed object.");
        return;
    }
    // A reference-counted object is deleted when its last reference goes. Deleting it here would
    // leave the remaining holders, p_object among them, with a dangling pointer.
    if (obj->_standin_is_ref_counted()) {
        godot::standin::log_error("Can't free a RefCounted object.");
        return;
    }
    godot::memdelete(obj);
}

// Gives a Variant that still names an object which no longer exists, for trying calls on a freed
// target. The Variant must be made before the delete, since it takes the object's identity from
// the live object.
godot::Variant freed_object() {
    godot::Object *obj = memnew(godot::Object);
    const godot::Variant held(obj);
    godot::memdelete(obj);
    return held;
}

// Nil is also a valid property value, so only the logged error tells a failed read from a property
// that holds nil.
godot::Variant get(const godot::Variant &p_object, const std::string &p_property) {
    godot::Object *obj = p_object.get_validated_object();
    if (!obj) {
        godot::standin::log_error("Invalid access to property or key '" + p_property +
                                  "' on a null instance.");
        return godot::Variant();
    }
    godot::Variant value;
    if (!obj->_standin_get(godot::StringName(godot::standin::from_utf8(p_property)), value)) {
        godot::standin::log_error("Invalid access to property or key '" + p_property +
                                  "' on a base object of type '" + utf8(obj->get_class()) + "'.");
        return godot::Variant();
    }
    return value;
}

// The Variant is const because only the object it refers to changes. A refused assignment is
// logged with the value's type, to help tell a wrong type from a wrong name.
void set(const godot::Variant &p_object, const std::string &p_property, const godot::Variant &p_value) {
    godot::Object *obj = p_object.get_validated_object();
    if (!obj) {
        godot::standin::log_error("Invalid assignment of property or key '" + p_property +
                                  "' on a null instance.");
        return;
    }
    if (!obj->_standin_set(godot::StringName(godot::standin::from_utf8(p_property)), p_value)) {
        godot::standin::log_error("Invalid assignment of property or key '" + p_property +
                                  "' with value of type '" + type_name(p_value.get_type()) +
                                  "' on a base object of type '" + utf8(obj->get_class()) + "'.");
    }
}

} // namespace kit
