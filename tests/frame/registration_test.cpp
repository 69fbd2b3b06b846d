/*
 * Checks which classes the library registers, in what order and with which parents, flags and
 * methods, and how it starts and shuts down. The class checks use the library instance shared by
 * the process through kit::library(), while the start and shut-down run in a child process on a
 * kit::Host of their own. Both paths judge the class list with table_order_problem, which gathers
 * the deviations into one text and returns it empty on a match. The child reports through stderr
 * and its exit code, which the parent's death test checks.
 */
#include "frame/sampler.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"

#include <gdextension_interface.h>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Declared here so that its address can be handed to kit::Host, which then plays the engine's
// part. C linkage has to agree with the definition, or the symbol is not found at link time.
extern "C" GDExtensionBool oskel_core_init(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                                           GDExtensionClassLibraryPtr p_library,
                                           GDExtensionInitialization *r_initialization);

namespace {

using namespace godot;

// One expected class. The parent is the direct base only, so SimFx names SimModule and not
// RefCounted.
struct TableRow {
    const char *name;
    const char *parent;
    bool is_abstract;
};

// The fixed registration order of all the library's classes, with the class each derives from.
const TableRow REGISTRATION_TABLE[] = {
    {"BootPresent", "Object", false},      {"CrowdCore", "RefCounted", false},
    {"ParticleCore", "RefCounted", false}, {"SpriteBatch", "RefCounted", false},
    {"SnapScan", "RefCounted", false},     {"PartClock", "RefCounted", false},
    {"MarkClock", "RefCounted", false},    {"ActClock", "RefCounted", false},
    {"GunMechCore", "RefCounted", false},  {"RepCore", "RefCounted", false},
    {"FxDraw", "RefCounted", false},       {"ArsenalDraw", "RefCounted", false},
    {"ShapeGen", "RefCounted", false},     {"ZoneDraw", "RefCounted", false},
    {"FxItems", "RefCounted", false},      {"FuryEmbers", "RefCounted", false},
    {"KitDraw", "RefCounted", false},      {"UiMeshN", "RefCounted", false},
    {"DrawRec", "RefCounted", false},      {"ResCore", "RefCounted", false},
    {"ResFx", "RefCounted", false},        {"NProfApi", "RefCounted", false},
    {"CombatSim", "RefCounted", false},    {"SimModule", "RefCounted", true},
    {"EnemyRef", "RefCounted", false},     {"SimEnemies", "SimModule", false},
    {"SimShots", "SimModule", false},      {"ShotRef", "RefCounted", false},
    {"SimWeapons", "SimModule", false},    {"SimFx", "SimModule", false},
    {"SimPickups", "SimModule", false},    {"PickupRef", "RefCounted", false},
    {"SimZones", "SimModule", false},
};
// Computed from the array, so a new row is covered without changing a count.
constexpr int TABLE_SIZE = sizeof(REGISTRATION_TABLE) / sizeof(REGISTRATION_TABLE[0]);

// Classes that have to be registered. Any other row of the table may be absent without being
// reported.
const char *const FRAME_CLASSES[] = {"BootPresent", "NProfApi", "CombatSim", "SimModule", "SimFx"};

// Registered by the driver's tests when they share the process with these.
const char *const TEST_CLASSES[] = {"RecordingModule", "StepOnlyModule"};

// The elements are C strings, but each is compared with a std::string, so the characters are
// compared and not the pointers.
bool is_test_class(const std::string &p_name) {
    return std::find(std::begin(TEST_CLASSES), std::end(TEST_CLASSES), p_name) != std::end(TEST_CLASSES);
}

// The index serves as the rank of a class in the order check, and -1 marks a name the table does
// not hold.
int table_position(const std::string &p_name) {
    for (int i = 0; i < TABLE_SIZE; i++) {
        if (p_name == REGISTRATION_TABLE[i].name) return i;
    }
    return -1;
}

std::vector<std::string> names_of(const std::vector<kit::ClassRow> &p_rows) {
    std::vector<std::string> names;
    for (const auto &row : p_rows) names.push_back(row.name);
    return names;
}

// The library's classes are registered in table order with their parents; classes of later parts of the
// library may be missing, but none is out of place and none is unknown. Returns what is wrong, or "".
std::string table_order_problem(const std::vector<kit::ClassRow> &p_rows) {
    std::string problem;
    // Starts below the first index, so a class at position 0 passes the order check.
    int previous = -1;
    for (const kit::ClassRow &row : p_rows) {
        if (is_test_class(row.name)) continue;
        const int position = table_position(row.name);
        if (position < 0) {
            problem += row.name + " is not a class of the library; ";
            // Leaves previous as it was, so an unknown name does not disturb the order check of
            // the classes after it.
            continue;
        }
        const TableRow &expected = REGISTRATION_TABLE[position];
        // Positions must rise but may skip. CrowdCore (1) followed by SpriteBatch (3) passes;
        // ParticleCore (2) coming after that is reported, and so is a class listed twice, because
        // its position equals previous.
        if (position <= previous) problem += row.name + " is out of order; ";
        if (row.parent != expected.parent) problem += row.name + " derives from " + row.parent + "; ";
        if (row.is_abstract != expected.is_abstract) problem += row.name + " has the wrong abstract flag; ";
        previous = position;
    }
    const std::vector<std::string> names = names_of(p_rows);
    // Needs a pass of its own, because the loop above accepts gaps and so cannot notice an absent
    // class.
    for (const char *name : FRAME_CLASSES) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            problem += std::string(name) + " is missing; ";
    }
    return problem;
}

// Failures of a child process, written to stderr where the parent's death test shows them.
struct ChildChecks {
    // Failures are counted rather than ending the run, so one child process reports as many
    // problems as it meets.
    int failures = 0;
    void expect(bool p_ok, const std::string &p_what) {
        if (p_ok) return;
        failures++;
        std::fprintf(stderr, "FAILED: %s\n", p_what.c_str());
    }
};

// The start and shut-down as the engine drives them, on a host of its own. It needs a process in which
// the library has not been started: the classes register once per process and the stores never reopen.
int run_lifecycle() {
    ChildChecks check;
    kit::Host host(&oskel_core_init);
    check.expect(host.start(), "the entry loads");
    const GDExtensionInitialization &record = host.record();
    check.expect(record.minimum_initialization_level == GDEXTENSION_INITIALIZATION_SCENE,
                 "minimum level SCENE");
    // The log holds the level as a number: CORE is 0, SERVERS 1, SCENE 2 and EDITOR 3. One entry
    // therefore means that the other levels were not passed on, in keeping with the minimum level
    // in the record.
    check.expect(host.level_log() == std::vector<std::string>{"init 2"}, "only SCENE reaches the library");
    const std::vector<kit::ClassRow> registered = kit::classes();
    const std::string problem = table_order_problem(registered);
    check.expect(problem.empty(), problem);
    // The empty check has to come first, since front() on an empty vector is undefined.
    check.expect(!registered.empty() && registered.front().name == "BootPresent", "BootPresent first");

    // The callbacks act at SCENE only.
    for (GDExtensionInitializationLevel level :
         {GDEXTENSION_INITIALIZATION_CORE, GDEXTENSION_INITIALIZATION_SERVERS,
          GDEXTENSION_INITIALIZATION_EDITOR}) {
        // Called directly on the record and not through the host, because the host passes on only
        // the levels from the library's minimum upwards.
        record.initialize(record.userdata, level);
        check.expect(names_of(kit::classes()) == names_of(registered),
                     "initialising level " + std::to_string(level) + " registers nothing");
    }
    check.expect(kit::engine_errors().empty(), "no engine errors");

    // A running sampler makes the shut-down visible: it has to survive the EDITOR level and end
    // with the SCENE level, which goes down later.
    kit::call_static("NProfApi", "sample_start", 500);
    check.expect(oskel::sampling_running(), "the sampler starts");
    record.deinitialize(record.userdata, GDEXTENSION_INITIALIZATION_EDITOR);
    check.expect(oskel::sampling_running(), "the EDITOR level going down leaves the sampler running");

    host.stop();
    check.expect(!oskel::sampling_running(), "the SCENE level going down stops the sampler");
    check.expect(host.level_log() == std::vector<std::string>{"init 2", "deinit 2"}, "SCENE down last");
    // Asked again after the stop, since the list in registered is a copy taken while the classes
    // were still there.
    check.expect(kit::classes().empty(), "the classes are unregistered");
    return check.failures == 0 ? 0 : 1;
}

TEST(Registration, LibraryStartsAtSceneLevelAndShutsDownInOrder) {
    // A child process that runs this test alone, so no other test has started the library in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement has to end the process or the death test fails, so the result goes to
    // std::exit. Any failed check turns it into 1, which is not the expected code.
    EXPECT_EXIT(std::exit(run_lifecycle()), ::testing::ExitedWithCode(0), "");
}

TEST(Registration, ClassesFollowTheFixedTableWithTheirParents) {
    kit::library();
    EXPECT_EQ(table_order_problem(kit::classes()), "");
}

TEST(Registration, SimModuleIsAbstractAndSimFxDerivesFromIt) {
    kit::library();
    // Drops errors left by earlier tests, so the check below can only be met by the attempt to
    // create the abstract class.
    kit::clear_engine_errors();
    EXPECT_EQ(kit::make("SimModule").get_type(), Variant::NIL);
    EXPECT_FALSE(kit::engine_errors().empty());

    Variant fx = kit::make("SimFx");
    ASSERT_EQ(fx.get_type(), Variant::OBJECT);
    EXPECT_EQ(String(kit::call(fx, "get_class")), String("SimFx"));
    // get_class names the class itself, while is_class also accepts its ancestors, so these two
    // lines prove the whole chain from SimFx through SimModule to RefCounted.
    EXPECT_TRUE(bool(kit::call(fx, "is_class", "SimModule")));
    EXPECT_TRUE(bool(kit::call(fx, "is_class", "RefCounted")));
}

TEST(Registration, BootPresentAnswersFalseWithoutAnInstance) {
    kit::library();
    kit::CallResult result = kit::try_call_static("BootPresent", "present");
    ASSERT_TRUE(result.ok()) << result.message;
    // The type is checked as well, because a NIL also converts to false and would pass the next
    // line unnoticed.
    EXPECT_EQ(result.value.get_type(), Variant::BOOL);
    EXPECT_FALSE(bool(result.value));
}

// The script surface of the frame's classes: method names, argument names, static and const flags in
// binding order; none has default values.
TEST(Registration, BoundMethodsMatchTheMethodTables) {
    kit::library();
    struct MethodSpec {
        const char *name;
        std::vector<std::string> args;
        bool is_static;
        bool is_const;
    };
    struct ClassSpec {
        const char *name;
        std::vector<MethodSpec> methods;
    };
    // Methods are compared by index, so their order here is part of the check. An empty list
    // demands that the class binds no methods of its own, as for SimFx.
    const ClassSpec classes[] = {
        {"BootPresent", {{"present", {}, true, false}}},
        {"NProfApi",
         {{"set_phase", {"p"}, true, false},
          {"sample_start", {"us"}, true, false},
          {"sample_take", {}, true, false},
          {"enable", {"on"}, true, false},
          {"take", {}, true, false}}},
        {"CombatSim",
         {{"attach", {"module"}, false, false},
          {"load_content", {"kind", "table"}, false, false},
          {"set_hero", {"i", "pos", "vel", "flags"}, false, false},
          {"advance", {"real_dt"}, false, false},
          {"alpha", {}, false, true},
          {"take_events", {}, false, false},
          {"query", {"pos", "r"}, false, true},
          {"render", {"ci", "layer", "pass"}, false, false},
          {"clear", {}, false, false},
          {"body_count", {}, false, true}}},
        {"SimModule", {}},
        {"SimFx", {}},
    };
    for (const ClassSpec &spec : classes) {
        SCOPED_TRACE(spec.name);
        const std::vector<kit::MethodRow> rows = kit::methods_of(spec.name);
        // Has to stop the test on a mismatch, because the loop below uses one index for both lists
        // and would run past the shorter one.
        ASSERT_EQ(rows.size(), spec.methods.size());
        for (size_t k = 0; k < rows.size(); k++) {
            SCOPED_TRACE(spec.methods[k].name);
            EXPECT_EQ(rows[k].name, spec.methods[k].name);
            EXPECT_EQ(rows[k].arg_names, spec.methods[k].args);
            EXPECT_TRUE(rows[k].default_values.empty());
            EXPECT_EQ(rows[k].is_static, spec.methods[k].is_static);
            EXPECT_EQ(rows[k].is_const, spec.methods[k].is_const);
        }
    }
}

} // namespace
