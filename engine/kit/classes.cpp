/*
 * Copies entries of the class database into plain rows with std::string names, so callers can
 * compare them without handling the records themselves. The listings by class name go through
 * find_class and give an empty list for an unknown class, which looks the same as a known class
 * that binds nothing; class_exists tells the two apart. Rows keep the order of the records they
 * are read from.
 */
#include "kit/classes.hpp"

#include "core/standin.hpp"

namespace kit {

namespace {

using godot::standin::ClassRecord;
using godot::standin::utf8;

std::string text(const godot::StringName &p_name) {
    return utf8(godot::String(p_name));
}

ClassRow row_of(const ClassRecord &p_record) {
    return ClassRow{text(p_record.name), text(p_record.parent), p_record.is_abstract};
}

} // namespace

std::vector<ClassRow> classes() {
    std::vector<ClassRow> out;
    for (const ClassRecord *record : godot::standin::class_list()) {
        // Engine classes share the same list, so they have to be filtered out by their flag here;
        // all_classes keeps them.
        if (!record->is_engine) out.push_back(row_of(*record));
    }
    return out;
}

std::vector<ClassRow> all_classes() {
    std::vector<ClassRow> out;
    for (const ClassRecord *record : godot::standin::class_list()) out.push_back(row_of(*record));
    return out;
}

std::vector<MethodRow> methods_of(const std::string &p_class) {
    std::vector<MethodRow> out;
    const ClassRecord *record =
        godot::standin::find_class(godot::StringName(godot::standin::from_utf8(p_class)));
    if (!record) return out;
    for (const godot::MethodBind *method : record->methods) {
        MethodRow row;
        row.name = text(method->get_name());
        for (const godot::StringName &arg : method->get_argument_names()) row.arg_names.push_back(text(arg));
        // Can be shorter than arg_names and lines up with its end: with three arguments and one
        // default, the default belongs to the third argument.
        row.default_values = method->get_default_arguments();
        row.is_static = method->is_static();
        row.is_const = method->is_const();
        // Needed beside return_type, because NIL is the type both of a method that returns nothing
        // and of one that returns an untyped Variant.
        row.has_return = method->has_return();
        row.return_type = method->get_return_type();
        // Types are fetched by index, so arg_types[i] describes argument i and the return type
        // stays out of the list.
        for (int i = 0; i < method->get_argument_count(); i++)
            row.arg_types.push_back(method->get_argument_type(i));
        out.push_back(row);
    }
    return out;
}

std::vector<PropertyRow> properties_of(const std::string &p_class) {
    std::vector<PropertyRow> out;
    const ClassRecord *record =
        godot::standin::find_class(godot::StringName(godot::standin::from_utf8(p_class)));
    if (!record) return out;
    for (const godot::standin::PropertyRecord &property : record->properties) {
        PropertyRow row;
        row.name = text(property.info.name);
        row.type = property.info.type;
        row.usage = property.info.usage;
        row.hint = property.info.hint;
        row.hint_string = utf8(property.info.hint_string);
        row.class_name = text(property.info.class_name);
        row.setter = text(property.setter);
        row.getter = text(property.getter);
        out.push_back(row);
    }
    return out;
}

bool class_exists(const std::string &p_class) {
    return godot::standin::find_class(godot::StringName(godot::standin::from_utf8(p_class))) != nullptr;
}

std::vector<std::string> unregistered_classes() {
    return godot::standin::unregistered();
}

} // namespace kit
