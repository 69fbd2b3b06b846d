#pragma once

// Values a careless or hostile script passes: zero values, NaN and infinities, negative sizes, empty and
// malformed containers, null and wrong-class objects. The surface test and the call fuzzer draw from the same
// table, so a value added here reaches both.

#include <godot_cpp/variant/variant.hpp>

#include <string>
#include <vector>

namespace kit {

// A few values of one argument type, from harmless (first) to hostile (last). p_plain is a plain Object,
// p_canvas a canvas item and p_self the object under test; containers refer to them.
std::vector<godot::Variant> hostile_values(godot::Variant::Type p_type, const godot::Variant &p_plain,
                                           const godot::Variant &p_canvas, const godot::Variant &p_self);

// Methods whose effect reaches outside the object under test and the process's library state (the sampler
// arms a process-wide timer signal); callers that drive every method leave them out.
bool reaches_outside(const std::string &p_class, const std::string &p_method);

} // namespace kit
