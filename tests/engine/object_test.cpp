// Object lifetime: a reference-counted object dies exactly once, when its last holder lets go; a freed
// object's id looks up to null; class tests work without RTTI.

#include "kit/errors.hpp"
#include "kit/fake.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace godot;

namespace {

int deaths = 0;

class Counted : public RefCounted {
    GDCLASS(Counted, RefCounted)

protected:
    static void _bind_methods() {}

public:
    ~Counted() override { deaths++; }
};

class CountedChild : public Counted {
    GDCLASS(CountedChild, Counted)

protected:
    static void _bind_methods() {}
};

// A holder takes the new object, and dies (or lets go) when the returned function runs.
struct HolderCase {
    const char *name;
    std::function<std::function<void()>(Counted *)> hold;
};

TEST(ObjectLifetime, RefCountedDiesOnceWhenTheLastHolderLetsGo) {
    const std::vector<HolderCase> cases = {
        {"Ref",
         [](Counted *c) {
             auto r = std::make_shared<Ref<Counted>>(c);
             return [r] { r->unref(); };
         }},
        {"two Refs",
         [](Counted *c) {
             auto a = std::make_shared<Ref<Counted>>(c);
             auto b = std::make_shared<Ref<Counted>>(*a);
             return [a, b] {
                 a->unref();
                 EXPECT_EQ(deaths, 0);
                 b->unref();
             };
         }},
        {"Variant copies",
         [](Counted *c) {
             auto v = std::make_shared<Variant>(c);
             auto w = std::make_shared<Variant>(*v);
             return [v, w] {
                 *v = Variant();
                 EXPECT_EQ(deaths, 0);
                 *w = int64_t(1);
             };
         }},
        {"Array slot",
         [](Counted *c) {
             Array a;
             a.push_back(c);
             return [a]() mutable { a.resize(0); };
         }},
        {"Array cleared while shared",
         [](Counted *c) {
             Array a;
             a.push_back(c);
             Array alias = a;
             return [a, alias]() mutable {
                 a.clear();
                 EXPECT_EQ(alias.size(), 0);
             };
         }},
        {"Dictionary value",
         [](Counted *c) {
             Dictionary d;
             d["v"] = c;
             return [d]() mutable { d.erase("v"); };
         }},
        {"Dictionary key",
         [](Counted *c) {
             Dictionary d;
             d[Variant(c)] = true;
             return [d]() mutable { d.clear(); };
         }},
        {"nested containers",
         [](Counted *c) {
             auto outer = std::make_shared<Array>();
             Dictionary d;
             d["c"] = c;
             outer->push_back(d);
             return [outer] { outer->clear(); };
         }},
        {"Ref from Variant",
         [](Counted *c) {
             auto v = std::make_shared<Variant>(c);
             auto r = std::make_shared<Ref<Counted>>(*v);
             return [v, r] {
                 *v = Variant();
                 EXPECT_EQ(deaths, 0);
                 r->unref();
             };
         }},
    };
    for (const HolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        deaths = 0;
        // The bare object with its creation reference (memnew would hand it back in a Ref).
        std::function<void()> let_go = c.hold(new Counted);
        EXPECT_EQ(deaths, 0);
        let_go();
        EXPECT_EQ(deaths, 1);
        let_go = nullptr;
        EXPECT_EQ(deaths, 1);
    }
}

TEST(ObjectLifetime, ReferenceFailsOnceTheCountReachedZero) {
    deaths = 0;
    Counted *c = new Counted; // bare, with its creation reference: memnew would hand it back in a Ref
    EXPECT_EQ(c->get_reference_count(), 1);
    ASSERT_TRUE(c->init_ref());
    EXPECT_EQ(c->get_reference_count(), 1);
    ASSERT_TRUE(c->reference());
    EXPECT_EQ(c->get_reference_count(), 2);
    EXPECT_FALSE(c->unreference());
    EXPECT_TRUE(c->unreference());
    // The object is dying: it can be referenced no more, and a Ref or Variant made of it holds nothing.
    EXPECT_FALSE(c->reference());
    EXPECT_TRUE(Ref<Counted>(c).is_null());
    EXPECT_EQ(Variant(c).get_validated_object(), nullptr);
    memdelete(c);
    EXPECT_EQ(deaths, 1);
}

TEST(ObjectLifetime, FreedObjectIdLooksUpToNull) {
    Object *plain = memnew(Object);
    const uint64_t plain_id = plain->get_instance_id();
    EXPECT_EQ(ObjectDB::get_instance(plain_id), plain);
    EXPECT_TRUE(UtilityFunctions::is_instance_id_valid(int64_t(plain_id)));
    memdelete(plain);
    EXPECT_EQ(ObjectDB::get_instance(plain_id), nullptr);
    EXPECT_FALSE(UtilityFunctions::is_instance_id_valid(int64_t(plain_id)));

    uint64_t counted_id;
    {
        Ref<Counted> c;
        c.instantiate();
        counted_id = c->get_instance_id();
        // The engine marks reference-counted ids with bit 63; ids are never reused.
        EXPECT_NE(counted_id & (uint64_t(1) << 63), 0u);
        EXPECT_NE(counted_id, plain_id);
    }
    EXPECT_EQ(ObjectDB::get_instance(counted_id), nullptr);
    Object *next = memnew(Object);
    EXPECT_NE(next->get_instance_id(), plain_id);
    memdelete(next);
}

TEST(ObjectLifetime, ClassTestsWalkTheClassChain) {
    Ref<CountedChild> child;
    child.instantiate();
    Ref<kit::Fake> fake = kit::fake();
    Object *as_object = child.ptr();
    EXPECT_EQ(Object::cast_to<Counted>(as_object), child.ptr());
    EXPECT_EQ(Object::cast_to<RefCounted>(as_object), child.ptr());
    EXPECT_EQ(Object::cast_to<Resource>(as_object), nullptr);
    EXPECT_EQ(Object::cast_to<Counted>(static_cast<Object *>(fake.ptr())), nullptr);
    EXPECT_EQ(Object::cast_to<Counted>(static_cast<Object *>(nullptr)), nullptr);
    EXPECT_TRUE(child->is_class("Counted"));
    EXPECT_TRUE(child->is_class("Object"));
    EXPECT_FALSE(child->is_class("Resource"));
    EXPECT_EQ(std::string(child->get_class().utf8().get_data()), "CountedChild");
    // A Ref of the wrong class holds nothing.
    EXPECT_TRUE(Ref<CountedChild>(Variant(fake)).is_null());
    EXPECT_TRUE(Ref<Counted>(Ref<CountedChild>(child)).is_valid());
}

TEST(ObjectLifetime, IsSameComparesIdentityNotValue) {
    Array a;
    Array b = a.duplicate();
    Ref<Counted> x;
    x.instantiate();
    Ref<Counted> y;
    y.instantiate();
    EXPECT_TRUE(UtilityFunctions::is_same(a, a));
    EXPECT_FALSE(UtilityFunctions::is_same(a, b));
    EXPECT_TRUE(UtilityFunctions::is_same(Variant(x), Variant(x)));
    EXPECT_FALSE(UtilityFunctions::is_same(Variant(x), Variant(y)));
    EXPECT_TRUE(UtilityFunctions::is_same(int64_t(3), int64_t(3)));
    EXPECT_FALSE(UtilityFunctions::is_same(int64_t(3), 3.0));

    // A packed array is a reference only inside Variants: copies of one Variant are the same, while a Variant
    // made again from the packed array is another one, of the same elements.
    const PackedInt32Array packed = {1, 2};
    const Variant held = packed;
    Variant copy = held;
    const Array list = Array::make(held);
    EXPECT_TRUE(UtilityFunctions::is_same(held, copy));
    EXPECT_TRUE(UtilityFunctions::is_same(list.duplicate()[0], held));
    EXPECT_TRUE(UtilityFunctions::is_same(Variant(std::move(copy)), held));
    EXPECT_FALSE(UtilityFunctions::is_same(held, packed));
    EXPECT_FALSE(UtilityFunctions::is_same(held, PackedInt32Array(held)));
}

} // namespace

TEST(ObjectLifetimeDeathTest, DeletingNullEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Object *none = nullptr;
    EXPECT_DEATH(memdelete(none), "");
}
