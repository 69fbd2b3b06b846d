// Releasing a stored value can run script code that calls back into the same RepCore. Such calls must
// find the store consistent, and records they erase must stay alive until the outer call returns.

#include "rep_test_kit.hpp"

#include "kit/fake.hpp"

#include <functional>
#include <memory>

namespace {

using namespace godot;
using namespace reptest;

// A value that runs code when its last copy goes away, as a script object's destructor would.
struct OnRelease {
    std::function<void()> run;
    ~OnRelease() {
        if (run) run();
    }
};

Variant value_that_on_release(std::function<void()> p_run) {
    auto guard = std::make_shared<OnRelease>();
    guard->run = std::move(p_run);
    return kit::callable([guard](const std::vector<Variant> &) { return Variant(); });
}

using RepReentrancy = RepCoreTest;

TEST_F(RepReentrancy, OverwritingAValueWhoseReleaseClearsTheStore) {
    oskel::RepCore *c = core;
    call("set_tick", 4);
    call("put", sn("e1"), sn("obj"), value_that_on_release([c] {
             c->clear();
             EXPECT_TRUE(c->validate());
         }));
    call("put", sn("e1"), sn("other"), 1);
    call("put", sn("e1"), sn("obj"), 2); // releases the value, which clears the store mid-write
    EXPECT_TRUE(core->records.empty());
    EXPECT_TRUE(core->entity_index.empty());
}

TEST_F(RepReentrancy, ReleaseDuringRetainErasesMoreRecords) {
    oskel::RepCore *c = core;
    for (const char *key : {"e1", "e2", "e3", "e4"}) call("put", sn(key), sn("hp"), 1);
    call("set_v", sn("e2"), sn("obj"), value_that_on_release([c] {
             c->erase_record(StringName("e1"));
             c->erase_record(StringName("e3"));
             c->put(StringName("e4"), StringName("hp"), 5, Variant(), 0);
         }));
    call("retain_records", array({"e1", "e3", "e4"}));
    EXPECT_FALSE(bool(call("has_record", sn("e1"))));
    EXPECT_FALSE(bool(call("has_record", sn("e2"))));
    EXPECT_FALSE(bool(call("has_record", sn("e3"))));
    EXPECT_EQ(int64_t(call("get_v", sn("e4"), sn("hp"))), 5);
}

TEST_F(RepReentrancy, ReleaseOfADefaultOrPatchThatErasesItsOwnRecord) {
    oskel::RepCore *c = core;
    call("put", sn("e5"), sn("f"), 1, value_that_on_release([c] { c->erase_record(StringName("e5")); }), 0);
    call("put", sn("e5"), sn("f"), 2); // drops the patch
    EXPECT_FALSE(bool(call("has_record", sn("e5"))));

    call("init_from_defaults", sn("e6"), dict({{"f", value_that_on_release([c] { c->clear(); })}}));
    call("init_from_defaults", sn("e6"), dict({{"f", 1}}));
    EXPECT_TRUE(core->records.empty());
}

TEST_F(RepReentrancy, DestroyingAnErasedRecordMayEraseAnother) {
    oskel::RepCore *c = core;
    call("set_v", sn("e1"), sn("obj"), value_that_on_release([c] { c->erase_record(StringName("e2")); }));
    call("set_v", sn("e2"), sn("obj"), value_that_on_release([c] { c->clear(); }));
    call("create_record", sn("e3"));
    call("erase_record", sn("e1"));
    EXPECT_TRUE(core->records.empty());
}

} // namespace
