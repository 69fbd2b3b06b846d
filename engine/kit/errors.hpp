#pragma once

// What the engine printed: errors (push_error, the ERR_* macros, binding errors), warnings and print lines.

#include <string>
#include <vector>

namespace kit {

std::vector<std::string> engine_errors();
void clear_engine_errors();
std::vector<std::string> engine_warnings();
void clear_engine_warnings();
std::vector<std::string> printed();
void clear_printed();

// Also writes every error and print to stderr/stdout (the preview host turns this on).
void set_echo(bool p_echo);

} // namespace kit
