#pragma once

// The process-wide state the fuzzer knows about: the validators of every store, pool and cache, the resets
// that put the library back between inputs, and where the stores' handles are. validators.cpp keeps each
// as one list; a new store joins with one line in each list that concerns it.

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <vector>

namespace fuzz {

struct Validator {
    const char *name;
    bool (*holds)();
};

// For classes whose objects own a cache or pool: holds() is given every object of the pool and the
// returned values; it answers true for objects of other classes.
struct ObjectValidator {
    const char *name;
    bool (*holds)(godot::Object *p_object);
};

const std::vector<Validator> &validators();
const std::vector<ObjectValidator> &object_validators();

// The name of the first validator that fails over the process and the given objects; null when all hold.
const char *failing_validator(const std::vector<godot::Variant> &p_objects);

// Puts process-wide switches and tables back to their start values and lets go of what the input left.
void reset_process_state();

} // namespace fuzz
