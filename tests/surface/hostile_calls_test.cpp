// Every bound method of every class, called as a careless or hostile script would call it: zero values,
// NaN and infinities, negative sizes, empty and malformed containers, null and wrong-class objects. The
// library must absorb all of it: no crash, no hang, no memory error (the sanitizer build runs this too).
// Engine errors are allowed; they are what the engine would print for such calls.

#include "validators.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"
#include "kit/hostile.hpp"

#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;

namespace {

// Objects the hostile values refer to; they outlive every call of a test.
struct Targets {
    Variant plain = kit::make("Object");
    Variant canvas = kit::make("Node2D");
    ~Targets() {
        kit::free(plain);
        kit::free(canvas);
    }
};

// Calls one method with each argument running through its hostile values while the others stay at their
// first (harmless) value, so every value meets every position without a combinatorial blow-up.
void call_hostile(const kit::ClassRow &p_class, const kit::MethodRow &p_method, const Variant &p_self,
                  const Targets &p_targets) {
    const size_t n = p_method.arg_types.size();
    std::vector<std::vector<Variant>> choices(n);
    for (size_t i = 0; i < n; i++)
        choices[i] = kit::hostile_values(p_method.arg_types[i], p_targets.plain, p_targets.canvas, p_self);
    // The stores, pools and caches must hold together after every call, whatever its arguments.
    auto call = [&](const std::vector<Variant> &p_args) {
        const kit::CallResult result = p_method.is_static
                                           ? kit::try_call_staticv(p_class.name, p_method.name, p_args)
                                           : kit::try_callv(p_self, p_method.name, p_args);
        const char *broken = fuzz::failing_validator({p_self});
        EXPECT_EQ(broken, nullptr) << broken;
        return result;
    };
    std::vector<Variant> args(n);
    for (size_t i = 0; i < n; i++) args[i] = choices[i][0];
    // The harmless values must get through the binding, or the hostile ones would never reach the library.
    const kit::CallResult first = call(args);
    EXPECT_TRUE(first.ok()) << first.message;
    for (size_t i = 0; i < n; i++) {
        for (size_t k = 1; k < choices[i].size(); k++) {
            args[i] = choices[i][k];
            call(args);
        }
        args[i] = choices[i][0];
    }
    // And every argument hostile at once.
    for (size_t i = 0; i < n; i++) args[i] = choices[i].back();
    call(args);
}

TEST(HostileCalls, EveryBoundMethodAbsorbsHostileArguments) {
    kit::library();
    const Targets targets;
    size_t methods = 0;
    for (const kit::ClassRow &cls : kit::classes()) {
        if (cls.is_abstract) continue;
        SCOPED_TRACE(cls.name);
        Variant self = kit::make(cls.name);
        const bool is_plain_object = cls.parent == "Object";
        for (const kit::MethodRow &method : kit::methods_of(cls.name)) {
            if (kit::reaches_outside(cls.name, method.name)) continue;
            SCOPED_TRACE(method.name);
            call_hostile(cls, method, self, targets);
            methods++;
        }
        if (is_plain_object) kit::free(self);
    }
    kit::clear_engine_errors();
    EXPECT_GT(methods, 250u); // the listing really reached the classes
}

} // namespace
