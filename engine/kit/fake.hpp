#pragma once

// Script-like objects whose properties and methods are defined at run time, standing in for the game's
// script objects that the library reads, writes and calls.

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/script.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kit {

using FakeMethod = std::function<godot::Variant(const std::vector<godot::Variant> &)>;

class Fake : public godot::RefCounted {
    GDCLASS(Fake, godot::RefCounted)

    godot::Dictionary props_;
    std::map<godot::StringName, FakeMethod> methods_;
    std::map<godot::StringName, int> calls_;
    std::map<godot::StringName, std::vector<std::vector<godot::Variant>>> call_args_;
    mutable std::map<godot::StringName, int> reads_;

protected:
    static void _bind_methods() {}

public:
    // Properties: reads of a missing property give nil; writes create it.
    godot::Dictionary &props() { return props_; }
    void set_prop(const std::string &p_name, const godot::Variant &p_value);
    godot::Variant prop(const std::string &p_name) const;
    int reads(const std::string &p_name) const;

    // Methods: a fixed answer, or a function of the arguments.
    void on(const std::string &p_method, const godot::Variant &p_answer);
    void on(const std::string &p_method, FakeMethod p_method_fn);
    int calls(const std::string &p_method) const;
    const std::vector<std::vector<godot::Variant>> &call_args(const std::string &p_method) const;

    // Attaches a fresh Script, so get_script() answers non-null.
    godot::Ref<godot::Script> attach_script();

    bool _standin_dynamic_get(const godot::StringName &p_name, godot::Variant &r_value) const override;
    bool _standin_dynamic_set(const godot::StringName &p_name, const godot::Variant &p_value) override;
    bool _standin_dynamic_has_method(const godot::StringName &p_method) const override;
    bool _standin_dynamic_call(const godot::StringName &p_method, const godot::Variant **p_args,
                               int p_argcount, godot::Variant &r_ret, GDExtensionCallError &r_error) override;
    void _standin_dynamic_property_list(godot::Array &r_list) const override;
};

godot::Ref<Fake> fake(godot::Dictionary p_props = godot::Dictionary());

// A Dictionary of String keys, as the scripts write one inline: dict({{"t", 0.5}, {"pos", Vector2()}}).
godot::Dictionary dict(std::initializer_list<std::pair<const char *, godot::Variant>> p_entries);

// A Callable over a C++ function, counting its calls through the shared counter.
godot::Callable callable(FakeMethod p_function, int *r_calls = nullptr);

} // namespace kit
