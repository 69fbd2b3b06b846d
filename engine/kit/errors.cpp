#include "kit/errors.hpp"

#include "core/standin.hpp"

namespace kit {

std::vector<std::string> engine_errors() {
    return godot::standin::errors();
}
void clear_engine_errors() {
    godot::standin::clear_errors();
}
std::vector<std::string> engine_warnings() {
    return godot::standin::warnings();
}
void clear_engine_warnings() {
    godot::standin::clear_warnings();
}
std::vector<std::string> printed() {
    return godot::standin::prints();
}
void clear_printed() {
    godot::standin::clear_prints();
}
void set_echo(bool p_echo) {
    godot::standin::set_echo(p_echo);
}

} // namespace kit
