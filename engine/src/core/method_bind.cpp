/*
 * Checks the arguments of a call by name and fills the gaps with defaults, leaving in r_args one
 * pointer per declared argument, or an error that says what was expected.
 */
#include <godot_cpp/core/method_bind.hpp>

namespace godot {

bool MethodBind::_prepare(const Variant **p_args, int p_argcount, const Variant **r_args,
                          GDExtensionCallError &r_error) const {
    const int defaults = int(default_arguments.size());
    r_error.argument = 0;
    if (p_argcount > argument_count) {
        r_error.error = GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS;
        r_error.expected = argument_count;
        return false;
    }
    // With 3 arguments and 1 default, a call needs at least 2. Given 2, the loop below reaches i =
    // 2 and takes default 1 - (3 - 2) = 0.
    if (p_argcount < argument_count - defaults) {
        r_error.error = GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = argument_count - defaults;
        return false;
    }
    for (int i = 0; i < argument_count; i++) {
        // Defaults cover the trailing arguments: the last default belongs to the last argument.
        r_args[i] = i < p_argcount ? p_args[i] : &default_arguments[size_t(defaults - (argument_count - i))];
        // A Variant parameter takes a value of whatever type, so there is nothing to check.
        if (argument_is_variant[size_t(i)]) continue;
        const Variant::Type wanted = argument_types[size_t(i)];
        if (!Variant::can_convert_strict(r_args[i]->get_type(), wanted)) {
            r_error.error = GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT;
            r_error.argument = i;
            r_error.expected = wanted;
            return false;
        }
    }
    r_error.error = GDEXTENSION_CALL_OK;
    r_error.expected = 0;
    return true;
}

} // namespace godot
