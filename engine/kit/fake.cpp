/*
 * Builds objects and callables whose behaviour is set at run time and which record how they are
 * used. A test fills a Fake through set_prop and on; the engine side then reaches it through the
 * _standin_dynamic_ overrides, which look up the same maps and count reads and calls as they go.
 * The test reads those counts back with reads, calls and call_args. FunctionCallable does the same
 * job for a single C++ function wrapped in a Callable.
 */
#include "kit/fake.hpp"

#include "core/standin.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/callable_custom.hpp>

namespace kit {

namespace {

using godot::StringName;
using godot::Variant;

// Lets call_args return a reference even for a method that was never called.
const std::vector<std::vector<Variant>> no_calls;

StringName name_of(const std::string &p_name) {
    return StringName(godot::standin::from_utf8(p_name));
}

// Compares by address, so two callables over the same function are still different. The counter is
// borrowed, not owned: it must outlive every Callable that holds this object, and null turns
// counting off.
class FunctionCallable : public godot::CallableCustom {
    FakeMethod function_;
    int *calls_;

    static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
    static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }

public:
    FunctionCallable(FakeMethod p_function, int *p_calls)
        : function_(std::move(p_function)), calls_(p_calls) {}

    // Hashing the address agrees with equal, which is true only for the same object.
    uint32_t hash() const override { return uint32_t(reinterpret_cast<uintptr_t>(this) >> 4); }
    godot::String get_as_text() const override { return "<kit callable>"; }
    CompareEqualFunc get_compare_equal_func() const override { return &equal; }
    CompareLessFunc get_compare_less_func() const override { return &less; }
    godot::ObjectID get_object() const override { return godot::ObjectID(); }
    // A script's function without an object, like a lambda: valid for as long as it exists.
    bool is_valid() const override { return true; }
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              GDExtensionCallError &r_call_error) const override {
        // The arguments are copied into a vector because FakeMethod takes values, not the engine's
        // pointer array.
        std::vector<Variant> args;
        for (int i = 0; i < p_argcount; i++) args.push_back(*p_arguments[i]);
        if (calls_) (*calls_)++;
        r_call_error.error = GDEXTENSION_CALL_OK;
        r_return_value = function_(args);
    }
};

} // namespace

void Fake::set_prop(const std::string &p_name, const Variant &p_value) {
    props_[name_of(p_name)] = p_value;
}

// Reads the dictionary directly, so looking at a property from a test does not add to its reads
// count.
Variant Fake::prop(const std::string &p_name) const {
    return props_.get(name_of(p_name), Variant());
}

int Fake::reads(const std::string &p_name) const {
    auto found = reads_.find(name_of(p_name));
    return found == reads_.end() ? 0 : found->second;
}

// Answers with the same stored value whatever the arguments are. Redefining a method replaces only
// its function; its call count and recorded arguments carry on.
void Fake::on(const std::string &p_method, const Variant &p_answer) {
    methods_[name_of(p_method)] = [p_answer](const std::vector<Variant> &) { return p_answer; };
}

void Fake::on(const std::string &p_method, FakeMethod p_method_fn) {
    methods_[name_of(p_method)] = std::move(p_method_fn);
}

int Fake::calls(const std::string &p_method) const {
    auto found = calls_.find(name_of(p_method));
    return found == calls_.end() ? 0 : found->second;
}

// The reference points into the live record, so later calls to the method add rows to it.
const std::vector<std::vector<Variant>> &Fake::call_args(const std::string &p_method) const {
    auto found = call_args_.find(name_of(p_method));
    return found == call_args_.end() ? no_calls : found->second;
}

godot::Ref<godot::Script> Fake::attach_script() {
    godot::Ref<godot::Script> script;
    script.instantiate();
    set_script(script);
    return script;
}

bool Fake::_standin_dynamic_get(const StringName &p_name, Variant &r_value) const {
    if (!props_.has(p_name)) return false;
    // Only reads that find the property are counted. The method is const, which is why reads_ is
    // mutable.
    reads_[p_name]++;
    r_value = props_.get(p_name, Variant());
    return true;
}

// A script object only takes values for the properties it declares.
bool Fake::_standin_dynamic_set(const StringName &p_name, const Variant &p_value) {
    // Returning false reports the write as not handled. A new property has to be declared first
    // through set_prop, props or the dictionary given to fake.
    if (!props_.has(p_name)) return false;
    props_[p_name] = p_value;
    return true;
}

bool Fake::_standin_dynamic_has_method(const StringName &p_method) const {
    return methods_.count(p_method) != 0;
}

bool Fake::_standin_dynamic_call(const StringName &p_method, const Variant **p_args, int p_argcount,
                                 Variant &r_ret, GDExtensionCallError &r_error) {
    auto found = methods_.find(p_method);
    if (found == methods_.end()) return false;
    std::vector<Variant> args;
    for (int i = 0; i < p_argcount; i++) args.push_back(*p_args[i]);
    // The call is recorded before the function runs, so a method that asks for its own count sees
    // the current call included: 1 during the first call.
    calls_[p_method]++;
    call_args_[p_method].push_back(args);
    r_error.error = GDEXTENSION_CALL_OK;
    // Copy the function: the method may redefine itself while it runs.
    FakeMethod method = found->second;
    r_ret = method(args);
    return true;
}

// Lists the properties as they are now, each with the type of its present value, so the reported
// type changes when a value of another type is written.
void Fake::_standin_dynamic_property_list(godot::Array &r_list) const {
    godot::Array keys = props_.keys();
    for (int64_t i = 0; i < keys.size(); i++) {
        godot::Dictionary entry;
        entry["name"] = StringName(keys[i]);
        entry["type"] = int64_t(props_.get(keys[i], Variant()).get_type());
        entry["usage"] = int64_t(godot::PROPERTY_USAGE_SCRIPT_VARIABLE | godot::PROPERTY_USAGE_DEFAULT);
        r_list.push_back(entry);
    }
}

godot::Dictionary dict(std::initializer_list<std::pair<const char *, godot::Variant>> p_entries) {
    godot::Dictionary out;
    for (const auto &entry : p_entries) out[godot::String(entry.first)] = entry.second;
    return out;
}

godot::Ref<Fake> fake(godot::Dictionary p_props) {
    // The class must be registered before the first instance is made; the check keeps later calls
    // from registering it again.
    if (!godot::ClassDB::class_exists(Fake::get_class_static()))
        godot::ClassDB::_standin_register_engine_class<Fake>();
    godot::Ref<Fake> f;
    f.instantiate();
    // Godot dictionaries are shared by reference, so the caller's dictionary and the fake's
    // properties stay the same one: a change on either side shows on the other.
    f->props() = p_props;
    return f;
}

godot::Callable callable(FakeMethod p_function, int *r_calls) {
    // The Callable takes over the new object, so nothing here deletes it.
    return godot::Callable(new FunctionCallable(std::move(p_function), r_calls));
}

} // namespace kit
