// The class database and calls by name, on a small fixture hierarchy registered through an extension entry
// the way the library registers its own: positions, parents, the refusals, method and property tables, the
// engine's argument rules, and the host's level order.

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/godot.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;

namespace {

// Runs a small class hierarchy through kit::Host. The host is given fixture_entry, which hooks up
// fixture_initialize and fixture_terminate; the scene level registers the classes, and the tests
// then read the recorded tables or call methods by name through kit. The callbacks and Square
// write to shared globals (library_levels, fixture_minimum, Square::setter_calls), so a test has
// to reset the ones it depends on before it starts a host or counts calls. Engine errors pile up
// in one list as well, which is why counts are taken only after a clear.
class Shape : public RefCounted {
    GDCLASS(Shape, RefCounted)

protected:
    static void _bind_methods() { ClassDB::bind_method(D_METHOD("area"), &Shape::area); }

public:
    virtual double area() const { return 0; }
};

// Supplies one method per argument rule under test. A new instance has side 1, and the expected
// values in the call table rely on that.
class Square : public Shape {
    GDCLASS(Square, Shape)

    float side = 1;

protected:
    static void _bind_methods();

public:
    // Static, so it counts calls on every instance; a test zeroes it first. It shows whether a
    // refused property write was stopped before the setter body ran.
    static int setter_calls;

    // Widens before multiplying, so the product is computed in double: side 3 gives 9.0.
    double area() const override { return double(side) * side; }
    // The float parameter is where a script's double loses precision: 0.1 arrives, and is stored,
    // as 0.1f.
    void set_side(float p_side) {
        setter_calls++;
        side = p_side;
    }
    float get_side() const { return side; }
    // Despite its name, p_round cuts toward zero through int64_t. With side 1, by 3 and extra 0.75
    // the sum is 3.75, returned as 3.0 when p_round is true and as 3.75 when it is false.
    double scale(int32_t p_by, double p_extra, bool p_round) {
        double v = side * p_by + p_extra;
        return p_round ? double(int64_t(v)) : v;
    }
    // Taken by value, yet the Array still refers to the caller's storage, so the caller sees the
    // added element.
    void take_list(Array p_list) { p_list.push_back("added"); }
    // The write detaches this copy, so the caller's array keeps its own element 0. Index 0 must
    // exist, so callers pass at least one element.
    void take_packed(PackedInt32Array p_packed) { p_packed.set(0, 99); }
    // An object of another class arrives as an empty Ref, so a Circle gives false instead of a
    // conversion error.
    bool take_square(const Ref<Square> &p_square) { return p_square.is_valid(); }
    bool take_object(Object *p_object) { return p_object != nullptr; }
    // Returns the type number, so a test can see which type arrived, nil included.
    int64_t take_any(const Variant &p_value) { return p_value.get_type(); }
    String name_of(const StringName &p_name) { return String(p_name) + "!"; }
    // Takes 24 arguments to exercise a long argument list. Because it returns the sum, a dropped
    // argument shows: 24 twos must give 48.
    int64_t wide(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f, int64_t g, int64_t h,
                 int64_t i, int64_t j, int64_t k, int64_t l, int64_t m, int64_t n, int64_t o, int64_t p,
                 int64_t q, int64_t r, int64_t s, int64_t t, int64_t u, int64_t v, int64_t w, int64_t x) {
        return a + b + c + d + e + f + g + h + i + j + k + l + m + n + o + p + q + r + s + t + u + v + w + x;
    }
    static int64_t twice(int64_t p_x) { return 2 * p_x; }
};

int Square::setter_calls = 0;

// The binding order is part of the test data: the method table is expected in this order and read
// by index, with scale at 2, wide at 9 and twice last. Insert a new method only together with
// those expectations.
void Square::_bind_methods() {
    ClassDB::bind_method(D_METHOD("set_side", "side"), &Square::set_side);
    ClassDB::bind_method(D_METHOD("get_side"), &Square::get_side);
    // Defaults belong to the last parameters: extra falls back to 0.5 and round to true, while by
    // stays required. Calling with just 3 gives 3.5, cut to 3.0.
    ClassDB::bind_method(D_METHOD("scale", "by", "extra", "round"), &Square::scale, DEFVAL(0.5),
                         DEFVAL(true));
    ClassDB::bind_method(D_METHOD("take_list", "list"), &Square::take_list);
    ClassDB::bind_method(D_METHOD("take_packed", "packed"), &Square::take_packed);
    ClassDB::bind_method(D_METHOD("take_square", "square"), &Square::take_square);
    ClassDB::bind_method(D_METHOD("take_object", "object"), &Square::take_object);
    ClassDB::bind_method(D_METHOD("take_any", "value"), &Square::take_any);
    ClassDB::bind_method(D_METHOD("name_of", "name"), &Square::name_of);
    ClassDB::bind_method(D_METHOD("wide", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                  "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x"),
                         &Square::wide);
    ClassDB::bind_static_method("Square", D_METHOD("twice", "x"), &Square::twice);
    // Refused: a second method of the same name, and more argument names than the method takes.
    ClassDB::bind_method(D_METHOD("get_side"), &Square::area);
    // area takes no arguments, so the single name "x" is already one too many. Neither refused
    // binding may add a row to the method table.
    ClassDB::bind_method(D_METHOD("area_of", "x"), &Square::area);
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "side"), "set_side", "get_side");
    // The empty setter name makes the property read-only: a write is reported as an error. The
    // property is still recorded, with usage NONE.
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "hidden", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "",
                 "get_side");
}

// A sibling of Square, used to pass a valid object of the wrong class to a Ref<Square> parameter.
class Circle : public Shape {
    GDCLASS(Circle, Shape)

protected:
    static void _bind_methods() {}
};

// Deliberately left out of fixture_initialize, so that Orphan has an unregistered parent.
class Unlisted : public RefCounted {
    GDCLASS(Unlisted, RefCounted)

protected:
    static void _bind_methods() {}
};

class Orphan : public Unlisted {
    GDCLASS(Orphan, Unlisted)

protected:
    static void _bind_methods() {}
};

// Filled by the two level callbacks in call order, across hosts; clear it before starting a host
// whose levels are to be compared.
std::vector<std::string> library_levels;
// Read when fixture_entry runs, so it must be set before host.start(); a later change does not
// affect that host.
ModuleInitializationLevel fixture_minimum = MODULE_INITIALIZATION_LEVEL_SCENE;

// Logs before testing the level, so every raised level leaves an entry while the classes are
// registered only once, at the scene level.
void fixture_initialize(ModuleInitializationLevel p_level) {
    library_levels.push_back("init " + std::to_string(p_level));
    if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) return;
    // Shape comes first because Square and Circle need their parent registered. Being abstract, it
    // is listed but cannot be instantiated.
    GDREGISTER_ABSTRACT_CLASS(Shape);
    GDREGISTER_CLASS(Orphan); // its parent was never registered
    GDREGISTER_CLASS(Square);
    GDREGISTER_CLASS(Circle);
}

// Only logs; the class tables empty without any work here.
void fixture_terminate(ModuleInitializationLevel p_level) {
    library_levels.push_back("deinit " + std::to_string(p_level));
}

// Hands the callbacks and the minimum level to the binding and returns its verdict. When the
// engine is too old, neither callback is run.
GDExtensionBool fixture_entry(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                              GDExtensionClassLibraryPtr p_library,
                              GDExtensionInitialization *r_initialization) {
    GDExtensionBinding::InitObject init(p_get_proc_address, p_library, r_initialization);
    init.register_initializer(fixture_initialize);
    init.register_terminator(fixture_terminate);
    init.set_minimum_library_initialization_level(fixture_minimum);
    return init.init();
}

class ClassDbTest : public ::testing::Test {
protected:
    // Starting the host always produces the three deliberate registration errors. They are saved
    // for the one test that checks them and then cleared, so that the other tests count only
    // errors of their own.
    void SetUp() override {
        library_levels.clear();
        fixture_minimum = MODULE_INITIALIZATION_LEVEL_SCENE;
        kit::clear_engine_errors();
        ASSERT_TRUE(host.start());
        registration_errors = kit::engine_errors();
        kit::clear_engine_errors();
        square = kit::make("Square");
    }
    // Drops the Square before the host stops, because stopping unregisters its class.
    void TearDown() override {
        square = Variant();
        host.stop();
    }

    kit::Host host{&fixture_entry};
    std::vector<std::string> registration_errors;
    Variant square;
};

// Checks that only accepted classes are listed, in registration order: Orphan was refused, and
// Unlisted was never offered. Errors are compared in order too, and Orphan's comes first because
// it is registered before Square binds its methods.
TEST_F(ClassDbTest, RecordsPositionsParentsAndRefusals) {
    std::vector<std::string> rows;
    for (const kit::ClassRow &row : kit::classes()) {
        rows.push_back(row.name + " " + row.parent + (row.is_abstract ? " abstract" : ""));
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Shape RefCounted abstract", "Square Shape", "Circle Shape"}));
    EXPECT_EQ(
        registration_errors,
        (std::vector<std::string>{"Class 'Orphan' requires parent class 'Unlisted' to be registered first.",
                                  "Binding duplicate method: Square::get_side.",
                                  "Method definition provides more arguments than the method actually has: "
                                  "Square::area_of."}));
    // Making an abstract class yields nil plus one error, not a crash or a half-made object.
    EXPECT_EQ(kit::make("Shape").get_type(), Variant::NIL);
    EXPECT_EQ(kit::engine_errors(),
              (std::vector<std::string>{"Class 'Shape' or its base class cannot be instantiated."}));
    kit::clear_engine_errors();
    // An engine class is known from the start and inherited methods are found through the parent.
    EXPECT_TRUE(kit::class_exists("RefCounted"));
    // The fixture's Variant holds the only reference, so the count is 1.
    EXPECT_EQ(int64_t(kit::call(square, "get_reference_count")), 1);
    // area is bound only on Shape, but the virtual call reaches Square's override: 1 * 1, not
    // Shape's 0.
    EXPECT_DOUBLE_EQ(double(kit::call(square, "area")), 1.0);
}

TEST_F(ClassDbTest, ListsMethodsInBindingOrderWithTheirShapes) {
    std::vector<kit::MethodRow> methods = kit::methods_of("Square");
    std::vector<std::string> names;
    for (const kit::MethodRow &m : methods) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"set_side", "get_side", "scale", "take_list", "take_packed",
                                               "take_square", "take_object", "take_any", "name_of", "wide",
                                               "twice"}));
    const kit::MethodRow &scale = methods[2];
    EXPECT_EQ(scale.arg_names, (std::vector<std::string>{"by", "extra", "round"}));
    // Two defaults for three arguments: entry 0 belongs to extra and entry 1 to round, counted
    // from the end of the list.
    ASSERT_EQ(scale.default_values.size(), 2u);
    EXPECT_TRUE(scale.default_values[0] == Variant(0.5));
    EXPECT_TRUE(scale.default_values[1] == Variant(true));
    EXPECT_EQ(scale.arg_types, (std::vector<Variant::Type>{Variant::INT, Variant::FLOAT, Variant::BOOL}));
    EXPECT_EQ(scale.return_type, Variant::FLOAT);
    EXPECT_FALSE(scale.is_const);
    EXPECT_TRUE(methods[1].is_const);
    EXPECT_TRUE(methods.back().is_static);
    EXPECT_EQ(methods[9].arg_names.size(), 24u);

    std::vector<kit::PropertyRow> properties = kit::properties_of("Square");
    ASSERT_EQ(properties.size(), 2u);
    EXPECT_EQ(properties[0].name, "side");
    EXPECT_EQ(properties[0].type, Variant::FLOAT);
    EXPECT_EQ(properties[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    EXPECT_EQ(properties[0].setter, "set_side");
    EXPECT_EQ(properties[0].getter, "get_side");
    EXPECT_EQ(properties[1].usage, uint32_t(PROPERTY_USAGE_NONE));
}

// One call by name with its expected outcome. A failing row expects a nil value and the full
// message; a successful one expects an empty message.
struct CallCase {
    const char *method;
    std::vector<Variant> args;
    int error;
    Variant value;
    const char *message;
};

TEST_F(ClassDbTest, CallsByNameCheckConvertAndFillDefaults) {
    Array list;
    const Variant circle = kit::make("Circle");
    const Variant freed = kit::freed_object();
    // No row changes side, so it stays 1 and the rows do not depend on each other. For {2.9, 1,
    // 0}, by is cut to 2, extra becomes 1.0 and round false, giving 3.0. For 2^32 + 2, the low 32
    // bits leave 2. The too-few message counts only the required argument, 1, while the too-many
    // message counts all 3.
    const std::vector<CallCase> cases = {
        {"scale", {int64_t(3)}, GDEXTENSION_CALL_OK, 3.0, ""},
        {"scale", {int64_t(3), 0.75}, GDEXTENSION_CALL_OK, 3.0, ""},
        {"scale", {int64_t(3), 0.75, false}, GDEXTENSION_CALL_OK, 3.75, ""},
        // Floats and bools go to int parameters (truncated), ints to float and bool parameters.
        {"scale", {2.9, int64_t(1), int64_t(0)}, GDEXTENSION_CALL_OK, 3.0, ""},
        // A 64-bit int keeps its low 32 bits in an int32 parameter.
        {"scale", {(int64_t(1) << 32) + 2, 0.0}, GDEXTENSION_CALL_OK, 2.0, ""},
        {"scale",
         {},
         GDEXTENSION_CALL_ERROR_TOO_FEW_ARGUMENTS,
         Variant(),
         "'Square::scale': Method expected 1 argument(s), but called with 0"},
        {"scale",
         {int64_t(1), 1.0, true, int64_t(4)},
         GDEXTENSION_CALL_ERROR_TOO_MANY_ARGUMENTS,
         Variant(),
         "'Square::scale': Method expected 3 argument(s), but called with 4"},
        {"scale",
         {"3"},
         GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
         Variant(),
         "'Square::scale': Cannot convert argument 1 from String to int"},
        {"scale",
         {Variant()},
         GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
         Variant(),
         "'Square::scale': Cannot convert argument 1 from Nil to int"},
        {"name_of", {"hp"}, GDEXTENSION_CALL_OK, "hp!", ""},
        {"name_of", {StringName("hp")}, GDEXTENSION_CALL_OK, "hp!", ""},
        {"take_square", {square}, GDEXTENSION_CALL_OK, true, ""},
        {"take_square", {circle}, GDEXTENSION_CALL_OK, false, ""},
        {"take_square", {Variant()}, GDEXTENSION_CALL_OK, false, ""},
        {"take_object", {Variant()}, GDEXTENSION_CALL_OK, false, ""},
        // A freed object reaches an object parameter as null.
        {"take_object", {freed}, GDEXTENSION_CALL_OK, false, ""},
        {"take_square", {freed}, GDEXTENSION_CALL_OK, false, ""},
        {"take_object",
         {int64_t(1)},
         GDEXTENSION_CALL_ERROR_INVALID_ARGUMENT,
         Variant(),
         "'Square::take_object': Cannot convert argument 1 from int to Object"},
        {"take_any", {Dictionary()}, GDEXTENSION_CALL_OK, int64_t(Variant::DICTIONARY), ""},
        {"take_any", {Variant()}, GDEXTENSION_CALL_OK, int64_t(Variant::NIL), ""},
        {"twice", {int64_t(21)}, GDEXTENSION_CALL_OK, int64_t(42), ""},
        {"wide", std::vector<Variant>(24, int64_t(2)), GDEXTENSION_CALL_OK, int64_t(48), ""},
        {"no_such_method",
         {},
         GDEXTENSION_CALL_ERROR_INVALID_METHOD,
         Variant(),
         "'Square::no_such_method': Method not found"},
    };
    for (const CallCase &c : cases) {
        SCOPED_TRACE(c.method + std::string("/") + std::to_string(c.args.size()));
        // Cleared on each pass so that the count below belongs to this row alone.
        kit::clear_engine_errors();
        kit::CallResult r = kit::try_callv(square, c.method, c.args);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.value == c.value) << String(r.value).utf8().get_data();
        EXPECT_EQ(r.message, c.message);
        // A failed call must report exactly one engine error, and a successful one none.
        EXPECT_EQ(kit::engine_errors().size(), r.ok() ? 0u : 1u);
    }
    kit::clear_engine_errors();
}

TEST_F(ClassDbTest, ContainersArePassedAsTheEnginePassesThem) {
    Array list;
    kit::call(square, "take_list", list);
    EXPECT_EQ(list.size(), 1); // shared with the callee
    PackedInt32Array packed{1, 2};
    kit::call(square, "take_packed", packed);
    EXPECT_EQ(packed[0], 1); // copied on the callee's write
    // An Array goes to a packed parameter and converts.
    Array numbers;
    numbers.push_back(int64_t(5));
    // The callee writes to the packed array made by the conversion. The one element pushed above
    // gives that write a valid index 0.
    EXPECT_TRUE(kit::try_call(square, "take_packed", numbers).ok());
}

TEST_F(ClassDbTest, StaticMethodsNeedNoInstance) {
    EXPECT_EQ(int64_t(kit::call_static("Square", "twice", int64_t(4))), 8);
    kit::CallResult not_static = kit::try_call_static("Square", "scale", int64_t(1));
    // The class and method exist, but scale needs an object, so the error is the null instance and
    // not a missing method.
    EXPECT_EQ(not_static.error, GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL);
    kit::CallResult no_class = kit::try_call_static("Nowhere", "twice", int64_t(1));
    EXPECT_FALSE(no_class.ok());
    // One error for each of the two refused calls.
    EXPECT_EQ(kit::engine_errors().size(), 2u);
    kit::clear_engine_errors();
}

TEST_F(ClassDbTest, PropertiesGoThroughSetterAndGetter) {
    Square::setter_calls = 0;
    kit::set(square, "side", int64_t(3));
    EXPECT_EQ(Square::setter_calls, 1);
    EXPECT_TRUE(kit::get(square, "side") == Variant(3.0));
    EXPECT_DOUBLE_EQ(double(kit::call(square, "area")), 9.0);
    // A plain pointer that holds no reference; square keeps the object alive for the rest of the
    // test.
    Object *obj = square;
    obj->set("side", 0.1); // narrowed to float32 by the setter
    // Compared with double(0.1f), since the value read back is the float widened again and differs
    // from 0.1.
    EXPECT_EQ(double(obj->get("side")), double(0.1f));
    EXPECT_TRUE(kit::engine_errors().empty());

    // From here on, each of four accesses adds an error: a String for a float, a write with no
    // setter, and a write and a read of an unknown name.
    kit::set(square, "side", "wide");
    kit::set(square, "hidden", 1.0); // no setter: read-only
    kit::set(square, "missing", 1.0);
    EXPECT_EQ(kit::get(square, "missing").get_type(), Variant::NIL);
    // Still 2, from the writes of 3 and 0.1: the String was refused before set_side ran.
    EXPECT_EQ(Square::setter_calls, 2);
    EXPECT_EQ(kit::engine_errors().size(), 4u);
    kit::clear_engine_errors();

    TypedArray<Dictionary> listed = obj->get_property_list();
    ASSERT_GE(listed.size(), 1);
    EXPECT_EQ(String(Dictionary(listed[0])["name"]), String("side"));
}

TEST(ClassDbUnregistration, ClassesGoInReverseOrderAfterTheTerminator) {
    kit::Host host(&fixture_entry);
    ASSERT_TRUE(host.start());
    // The list of unregistered classes grows over all hosts run in this process, so the count
    // before stopping marks where this host's entries begin.
    const size_t before = kit::unregistered_classes().size();
    host.stop();
    std::vector<std::string> gone = kit::unregistered_classes();
    gone.erase(gone.begin(), gone.begin() + std::ptrdiff_t(before));
    // The reverse of registration order, so a child always goes before its parent and Shape is
    // last.
    EXPECT_EQ(gone, (std::vector<std::string>{"Circle", "Square", "Shape"}));
    EXPECT_TRUE(kit::classes().empty());
    // Stopping removes the library's classes only; the engine's own stay known.
    EXPECT_TRUE(kit::class_exists("RefCounted"));
    kit::clear_engine_errors();
}

TEST(HostLevels, RaiseAndLowerInTheEnginesOrder) {
    struct LevelCase {
        ModuleInitializationLevel minimum;
        std::vector<std::string> expected;
    };
    const std::vector<LevelCase> cases = {
        {MODULE_INITIALIZATION_LEVEL_CORE,
         {"init 0", "init 1", "init 2", "deinit 2", "deinit 1", "deinit 0"}},
        {MODULE_INITIALIZATION_LEVEL_SCENE, {"init 2", "deinit 2"}},
    };
    for (const LevelCase &c : cases) {
        library_levels.clear();
        // Set before the start, which is when the entry passes it on.
        fixture_minimum = c.minimum;
        kit::Host host(&fixture_entry);
        ASSERT_TRUE(host.start());
        // Three whichever minimum is used, because only the scene level registers classes.
        EXPECT_EQ(kit::classes().size(), 3u);
        host.stop();
        EXPECT_EQ(library_levels, c.expected);
        // The host keeps its own log, which must agree with what the library saw.
        EXPECT_EQ(host.level_log(), c.expected);
    }
    // Puts the global back so that later tests start from the usual minimum.
    fixture_minimum = MODULE_INITIALIZATION_LEVEL_SCENE;
    kit::clear_engine_errors();
}

TEST(HostLevels, AnOlderEngineIsRefused) {
    library_levels.clear();
    kit::clear_engine_errors();
    kit::Host host(&fixture_entry, kit::EngineVersion{4, 6, 3});
    EXPECT_FALSE(host.start());
    // The refusal comes before any level is raised, so the library's code has not run at all.
    EXPECT_TRUE(library_levels.empty());
    EXPECT_EQ(
        kit::engine_errors(),
        (std::vector<std::string>{
            "Cannot load a GDExtension built for Godot 4.7.0 using an older version of Godot (4.6.3)."}));
    kit::clear_engine_errors();
}

} // namespace
