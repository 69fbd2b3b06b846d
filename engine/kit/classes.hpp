#pragma once

// Listings of the class database, to compare with a class's method table.

#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct ClassRow {
    std::string name;
    std::string parent;
    bool is_abstract = false;
};

struct MethodRow {
    std::string name;
    std::vector<std::string> arg_names;
    std::vector<godot::Variant> default_values; // trailing defaults, in argument order
    bool is_static = false;
    bool is_const = false;
    godot::Variant::Type return_type = godot::Variant::NIL;
    bool has_return = false;
    std::vector<godot::Variant::Type> arg_types;
};

struct PropertyRow {
    std::string name;
    godot::Variant::Type type = godot::Variant::NIL;
    uint32_t usage = 0;
    uint32_t hint = 0;
    std::string hint_string;
    std::string class_name;
    std::string setter;
    std::string getter;
};

// Extension classes in registration order.
std::vector<ClassRow> classes();
// Every known class, engine classes first, in registration order.
std::vector<ClassRow> all_classes();
// The class's own bound methods and properties, in binding order (not the inherited ones).
std::vector<MethodRow> methods_of(const std::string &p_class);
std::vector<PropertyRow> properties_of(const std::string &p_class);
bool class_exists(const std::string &p_class);
// Classes unregistered so far in this process, in the order they went.
std::vector<std::string> unregistered_classes();

} // namespace kit
