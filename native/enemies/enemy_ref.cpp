/*
 * Gives scripts an object that stands for one slot of the shared enemy store. A ref holds a slot
 * number and the generation it was taken at; the accessors pass through read and write, which swap
 * a stale pair for a sink slot so that callers need no error path. Construction allocates a slot
 * or adopts a pending one, and destruction offers the slot back. One accessor table is expanded
 * twice, first into getters and setters and later into script bindings. The SimEnemies methods at
 * the end convert and filter arrays of refs and slot numbers.
 */
#include "enemies/enemy_ref.hpp"

#include "core/packed_access.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_mates.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>

namespace oskel {

using namespace godot;

// Carries a slot number into the next EnemyRef constructor, which takes no arguments. Zero means
// that nothing is to be adopted, so it has to be back at zero before an unrelated ref is
// constructed.
int32_t pending_enemy_slot = 0;

namespace {

// After shutdown the store holds no slot at all, not even the read sink: reads then answer from a one-slot
// default record made for the call.
template <typename F>
auto read_default_record(F p_read) {
    EnemyStore defaults;
    defaults.grow();
    // Marked dead so that a script testing the flag after shutdown does not take the default
    // record for a living enemy.
    defaults.flags[ENEMY_READ_SINK] = EnemyFlags::DEAD;
    // The plain auto return type makes the result a value, so it outlives the local store it was
    // read from.
    return p_read(static_cast<const EnemyStore &>(defaults), size_t(ENEMY_READ_SINK));
}

} // namespace

// Ends with a slot by one of two routes. A pending number that lies above the write sink, below
// the capacity and on an occupied slot is adopted; any other value, including the resting 0, falls
// through to a new allocation.
EnemyRef::EnemyRef() {
    EnemyStore &store = enemy_store();
    const int32_t pending = pending_enemy_slot;
    if (pending > ENEMY_WRITE_SINK && pending < store.capacity() && store.alive[size_t(pending)]) {
        // Adopted: the slot's record stays as it is.
        handle = pending;
        // Cleared as soon as it is used: a second EnemyRef constructed after this one must get a
        // slot of its own, not adopt the same slot again.
        pending_enemy_slot = 0;
        generation = store.generation[size_t(pending)];
        // Recording the owner lets ref_for_slot hand out this same object next time instead of
        // making a second ref for the slot.
        store.owner[size_t(pending)] = this;
        return;
    }
    handle = store.alloc(this, &generation);
}

EnemyRef::~EnemyRef() {
    // Once closed, the store is empty and ignores releases; it may even be gone at process exit.
    if (enemy_store_closing) return;
    // The object itself is passed along with the pair because set_handle can point a second ref at
    // the same slot. Both then hold equal handles and generations, and the owner entry alone tells
    // which of them may release it.
    enemy_store().release_if_owner(handle, generation, this);
}

// Returns the slot's existing owner if there is one, so repeated calls give the same object. A
// live slot without an owner gets a new ref, made through the constructor's adopting route so that
// the slot's record is kept.
Ref<EnemyRef> EnemyRef::ref_for_slot(int32_t p_slot) {
    EnemyStore &store = enemy_store();
    if (!store.is_live(p_slot)) return Ref<EnemyRef>();
    // A Ref to an owner whose count has already reached zero stays null.
    if (EnemyRef *owner = store.owner[size_t(p_slot)]) return Ref<EnemyRef>(owner);
    // Set just before the construction and reset just after it, so the number cannot leak into a
    // later constructor even if this one did not take it up.
    pending_enemy_slot = p_slot;
    Ref<EnemyRef> made(memnew(EnemyRef));
    pending_enemy_slot = 0;
    // The script is attached after the pending slot is cleared, because attaching it can run
    // script code that creates further enemies. The local Ref keeps the script alive meanwhile.
    const Ref<Script> script = store.enemy_script;
    if (script.is_valid()) made->set_script(script);
    return made;
}

// The slot number alone is not enough, since a freed slot can be taken by another enemy. A ref to
// slot 7 made at one generation stops matching once slot 7 carries a different one.
bool EnemyRef::is_valid_in(const EnemyStore &p_store) const {
    return p_store.valid_ref(handle, generation);
}

// A stale ref reads the read sink, so it gets that slot's values and not those of the enemy now
// using its old number.
int32_t EnemyRef::read_slot(const EnemyStore &p_store) const {
    return is_valid_in(p_store) ? handle : ENEMY_READ_SINK;
}

// Stale writes have a sink apart from the one for reads, so a value written through one stale ref
// does not show up in what another reads.
int32_t EnemyRef::write_slot(const EnemyStore &p_store) const {
    return is_valid_in(p_store) ? handle : ENEMY_WRITE_SINK;
}

// Resolves the slot once and gives the callback the store and an index that can be used without
// further checks. The result is returned by value, and an emptied store is answered from the
// default record, since even the sink index would be out of bounds there.
template <typename F>
auto EnemyRef::read(F p_read) const {
    const EnemyStore &store = enemy_store();
    if (store.capacity() == 0) return read_default_record(p_read);
    return p_read(store, size_t(read_slot(store)));
}

// The callback receives either this ref's own slot or the write sink, so setters do not test the
// handle themselves. The callback runs before write returns, which is why the setters may capture
// their argument by reference.
template <typename F>
void EnemyRef::write(F p_write) {
    EnemyStore &store = enemy_store();
    // A closed store has no write sink either: the write goes nowhere.
    if (store.capacity() <= ENEMY_WRITE_SINK) return;
    p_write(store, size_t(write_slot(store)));
}

// Hit shape.

void EnemyRef::hurt_set(const PackedFloat32Array &p_xyrk) {
    EnemyStore &store = enemy_store();
    // A stale ref is turned away here rather than sent to the write sink, so the sink is given no
    // hit shape by this call.
    if (!is_valid_in(store)) return;
    // Four floats make one circle and an incomplete group at the end is ignored: 10 floats give 10
    // / 4 = 2 circles. Circles beyond the maximum are dropped.
    const int64_t count = std::min<int64_t>(p_xyrk.size() / 4, HIT_SHAPE_MAX_CIRCLES);
    store.set_hit_shape(handle, packed_read(p_xyrk), int32_t(count));
}

// Flattens the circles into groups of four floats, so two circles give eight values with the
// second starting at index 4. A slot without a shape gives an empty array.
PackedFloat32Array EnemyRef::hurt_get() const {
    return read([](const EnemyStore &s, size_t i) {
        PackedFloat32Array out;
        const HitShape *shape = s.hit_shape_of(int64_t(i));
        if (!shape) return out;
        out.resize(4 * shape->count);
        // Fetched after the resize, because resizing can move the array's storage and leave an
        // earlier pointer dangling.
        float *w = packed_write(out);
        for (int32_t c = 0; c < shape->count; ++c) {
            const HitCircle &circle = shape->circles[c];
            w[4 * c] = circle.x;
            w[4 * c + 1] = circle.y;
            w[4 * c + 2] = circle.r;
            w[4 * c + 3] = circle.w;
        }
        return out;
    });
}

// Zero stands both for a slot without a shape and for a shape with no circles.
int64_t EnemyRef::hurt_count() const {
    return read([](const EnemyStore &s, size_t i) {
        const HitShape *shape = s.hit_shape_of(int64_t(i));
        return int64_t(shape ? shape->count : 0);
    });
}

// A slot with a hit shape is judged by that shape alone; the plain body circle is the fallback for
// slots without one.
bool EnemyRef::hurt_touch(const Vector2 &p_p, double p_r) const {
    return read([&](const EnemyStore &s, size_t i) {
        if (s.hit_shape_of(int64_t(i))) return s.shape_hit(int64_t(i), nullptr, nullptr, p_p, p_r, 1.0);
        // The body circle stands on the ground below the enemy's drawn centre, lifted by its height.
        const float er = s.r[i];
        // Y grows downwards, so subtracting raises the centre. With pos (100, 200), radius 10 and
        // air 5, the circle is centred on (100, 185).
        const Vector2 centre(s.pos[i].x, s.pos[i].y - er - s.air[i]);
        const float d = centre.distance_squared_to(p_p);
        const double reach = p_r + double(er);
        // Squares are compared to avoid a square root. The test is strict, so circles that just
        // meet do not touch: radii 5 and 10 give 225, and a squared distance of 225 returns false.
        return reach * reach > double(d);
    });
}

// Without a hit the query point itself comes back, so the caller has a usable position but cannot
// tell a miss from the result alone.
Vector2 EnemyRef::hurt_contact(const Vector2 &p_p, double p_r) const {
    return read([&](const EnemyStore &s, size_t i) {
        Vector2 point;
        return s.shape_hit(int64_t(i), &point, nullptr, p_p, p_r, 1.0) ? point : p_p;
    });
}

// A miss answers 1.0, which leaves a value multiplied by it unchanged.
double EnemyRef::hurt_mult(const Vector2 &p_p, double p_r) const {
    return read([&](const EnemyStore &s, size_t i) {
        float weight = 1.0f;
        return s.shape_hit(int64_t(i), nullptr, &weight, p_p, p_r, 1.0) ? double(weight) : 1.0;
    });
}

// Handle.

int64_t EnemyRef::get_handle() const {
    return handle;
}

void EnemyRef::set_handle(int64_t p_v) {
    // Assigning the number already held must not reach the release below, or the ref would give up
    // its own slot.
    if (p_v == handle) return;
    EnemyStore &store = enemy_store();
    // The release may run destructors that change the store, so the new slot is tested after it.
    store.release_if_owner(handle, generation, this);
    if (p_v > ENEMY_WRITE_SINK && p_v < store.capacity() && store.alive[size_t(p_v)]) {
        handle = int32_t(p_v);
        generation = store.generation[size_t(p_v)];
        // Takes the slot over from any earlier owner. That ref keeps its handle and generation,
        // but the store no longer names it as the owner.
        store.owner[size_t(p_v)] = this;
    } else {
        // A negative number, one at or past the capacity, a sink or an unoccupied slot ends here.
        // The old slot has been given up by then, so a rejected number still detaches the ref from
        // it.
        handle = 0;
        generation = 0;
    }
}

// Field accessors, one family of getter and setter per kind of column. Containers read through an invalid
// handle come back as new empty objects: a script that changed the read sink's own containers would change
// what every later stale read sees.

#define OSKEL_ER_DEFINE_HANDLE(p_name, p_arg)

// Scripts work in doubles while the column holds floats, so a value can come back rounded: 0.1 is
// read back as about 0.100000001.
#define OSKEL_ER_DEFINE_F32(p_name, p_arg)                                                                   \
    double EnemyRef::get_##p_name() const {                                                                  \
        return read([](const EnemyStore &s, size_t i) { return double(s.p_name[i]); });                      \
    }                                                                                                        \
    void EnemyRef::set_##p_name(double p_v) {                                                                \
        write([p_v](EnemyStore &s, size_t i) { s.p_name[i] = float(p_v); });                                 \
    }

// The script's 64-bit integer keeps its low 32 bits.
#define OSKEL_ER_DEFINE_I32(p_name, p_arg)                                                                   \
    int64_t EnemyRef::get_##p_name() const {                                                                 \
        return read([](const EnemyStore &s, size_t i) { return int64_t(s.p_name[i]); });                     \
    }                                                                                                        \
    void EnemyRef::set_##p_name(int64_t p_v) {                                                               \
        write([p_v](EnemyStore &s, size_t i) { s.p_name[i] = int32_t(uint32_t(uint64_t(p_v))); });           \
    }

// Changes one bit and leaves the rest of the flags as they were. Setting DEAD also cuts the mate
// links, after the flag is stored; the returned links are dropped at the end of that statement,
// when both the flag and the dictionaries are settled. Clearing DEAD does not restore a link.
#define OSKEL_ER_DEFINE_BIT(p_name, p_bit)                                                                   \
    bool EnemyRef::get_##p_name() const {                                                                    \
        return read([](const EnemyStore &s, size_t i) { return (s.flags[i] & EnemyFlags::p_bit) != 0; });    \
    }                                                                                                        \
    void EnemyRef::set_##p_name(bool p_v) {                                                                  \
        write([p_v](EnemyStore &s, size_t i) {                                                               \
            s.flags[i] = p_v ? s.flags[i] | EnemyFlags::p_bit : s.flags[i] & ~EnemyFlags::p_bit;             \
            if (EnemyFlags::p_bit == EnemyFlags::DEAD && p_v) cut_mate_links(s, int64_t(i));                 \
        });                                                                                                  \
    }

#define OSKEL_ER_DEFINE_V2(p_name, p_arg)                                                                    \
    Vector2 EnemyRef::get_##p_name() const {                                                                 \
        return read([](const EnemyStore &s, size_t i) { return s.p_name[i]; });                              \
    }                                                                                                        \
    void EnemyRef::set_##p_name(const Vector2 &p_v) {                                                        \
        write([&p_v](EnemyStore &s, size_t i) { s.p_name[i] = p_v; });                                       \
    }

// Strings need no special case for the read sink: a String is copied on write, so a script that
// changes the result leaves the stored text alone.
#define OSKEL_ER_DEFINE_STRING_GETTER(p_name)                                                                \
    String EnemyRef::get_##p_name() const {                                                                  \
        return read([](const EnemyStore &s, size_t i) { return s.p_name[i]; });                              \
    }

#define OSKEL_ER_DEFINE_STR(p_name, p_arg)                                                                   \
    OSKEL_ER_DEFINE_STRING_GETTER(p_name)                                                                    \
    void EnemyRef::set_##p_name(const String &p_v) {                                                         \
        write([&p_v](EnemyStore &s, size_t i) { s.p_name[i] = p_v; });                                       \
    }

// For columns that have to be set through a store method. The getter is the ordinary one, and a
// stale ref passes the write sink's index to that method.
#define OSKEL_ER_DEFINE_STRW(p_name, p_writer)                                                               \
    OSKEL_ER_DEFINE_STRING_GETTER(p_name)                                                                    \
    void EnemyRef::set_##p_name(const String &p_v) {                                                         \
        write([&p_v](EnemyStore &s, size_t i) { s.p_writer(int32_t(i), p_v); });                             \
    }

// Copies of a Dictionary or Array share their contents, so for a valid ref the getter hands out
// the stored container itself, and changes a script makes to it reach the store without the
// setter.
#define OSKEL_ER_DEFINE_CONTAINER_GETTER(p_type, p_name)                                                     \
    p_type EnemyRef::get_##p_name() const {                                                                  \
        return read(                                                                                         \
            [](const EnemyStore &s, size_t i) { return i == ENEMY_READ_SINK ? p_type() : s.p_name[i]; });    \
    }

// The replaced container is dropped only once the slot holds the new one: dropping it may destroy an
// EnemyRef kept inside, whose destructor re-enters the store.
#define OSKEL_ER_DEFINE_CONTAINER(p_type, p_name)                                                            \
    OSKEL_ER_DEFINE_CONTAINER_GETTER(p_type, p_name)                                                         \
    void EnemyRef::set_##p_name(const p_type &p_v) {                                                         \
        write([&p_v](EnemyStore &s, size_t i) {                                                              \
            const p_type old = s.p_name[i];                                                                  \
            s.p_name[i] = p_v;                                                                               \
        });                                                                                                  \
    }

#define OSKEL_ER_DEFINE_DICT(p_name, p_arg) OSKEL_ER_DEFINE_CONTAINER(Dictionary, p_name)
#define OSKEL_ER_DEFINE_ARR(p_name, p_arg) OSKEL_ER_DEFINE_CONTAINER(Array, p_name)

// Here the store method receives the new dictionary and does the replacing, so this setter does
// not hold the old one itself.
#define OSKEL_ER_DEFINE_DICTW(p_name, p_writer)                                                              \
    OSKEL_ER_DEFINE_CONTAINER_GETTER(Dictionary, p_name)                                                     \
    void EnemyRef::set_##p_name(const Dictionary &p_v) {                                                     \
        write([&p_v](EnemyStore &s, size_t i) { s.p_writer(int32_t(i), p_v); });                             \
    }

// A new `m` makes the entry count and the affix cache stale: both start again from zero.
#define OSKEL_ER_DEFINE_M(p_name, p_arg)                                                                     \
    OSKEL_ER_DEFINE_CONTAINER_GETTER(Dictionary, p_name)                                                     \
    void EnemyRef::set_##p_name(const Dictionary &p_v) {                                                     \
        write([&p_v](EnemyStore &s, size_t i) {                                                              \
            const Dictionary old = s.m[i];                                                                   \
            s.m[i] = p_v;                                                                                    \
            s.m_count[i] = 0;                                                                                \
            s.affix_cache[i] = 0;                                                                            \
        });                                                                                                  \
    }

// The getter computes and caches the bits when the cache is empty. The setter fills the cache directly,
// marked as computed, so reads answer v & 0x7f until `m` is written again.
#define OSKEL_ER_DEFINE_AFX(p_name, p_arg)                                                                   \
    int64_t EnemyRef::get_##p_name() const {                                                                 \
        EnemyStore &store = enemy_store();                                                                   \
        if (store.capacity() == 0) return 0;                                                                 \
        return store.affix_bits(read_slot(store));                                                           \
    }                                                                                                        \
    void EnemyRef::set_##p_name(int64_t p_v) {                                                               \
        write([p_v](EnemyStore &s, size_t i) {                                                               \
            s.affix_cache[i] = uint8_t(uint64_t(p_v) | AffixBits::COMPUTED);                                 \
        });                                                                                                  \
    }

// Pastes the family onto the macro name, so an F32 row expands through OSKEL_ER_DEFINE_F32. Each
// family macro therefore takes two arguments, even where the second is unused. The HANDLE family
// expands to nothing because its pair is written out by hand above.
#define OSKEL_ER_DEFINE(p_family, p_name, p_arg, p_usage) OSKEL_ER_DEFINE_##p_family(p_name, p_arg)
OSKEL_ENEMY_REF_ACCESSORS(OSKEL_ER_DEFINE)
#undef OSKEL_ER_DEFINE

// Schema.

Array EnemyRef::field_names() {
    return enemy_field_name_array(false);
}

// Uses the same builder as field_names, with the flag that narrows the list to replicated fields.
Array EnemyRef::replicated_fields() {
    return enemy_field_name_array(true);
}

// Maps field names to their steps for replicated Vector2 fields; a field of another type is left
// out whatever its step holds.
Dictionary EnemyRef::field_steps() {
    int32_t count = 0;
    const EnemyFieldSpec *specs = enemy_field_specs(&count);
    Dictionary steps;
    for (int32_t id = 0; id < count; ++id) {
        if (specs[id].replicated && specs[id].type == Variant::VECTOR2)
            steps[String(specs[id].name)] = double(specs[id].step);
    }
    return steps;
}

Dictionary EnemyRef::field_clocks() {
    int32_t count = 0;
    const EnemyFieldSpec *specs = enemy_field_specs(&count);
    Dictionary clocks;
    for (int32_t id = 0; id < count; ++id) {
        // A clock of zero means that the field has none, so a missing key in the result carries
        // that meaning and scripts need not test for 0.
        if (specs[id].replicated && specs[id].clock != 0.0f)
            clocks[String(specs[id].name)] = double(specs[id].clock);
    }
    return clocks;
}

// Binding. The handle's accessor pair is bound with the handle methods; its row in the accessor table adds
// only the property.

#define OSKEL_ER_VARIANT_HANDLE Variant::INT
// The type a script sees for each family. STRW and DICTW match STR and DICT because they differ
// just in how the setter stores the value. A new family needs a line here as well as a DEFINE and
// a BIND macro.
#define OSKEL_ER_VARIANT_F32 Variant::FLOAT
#define OSKEL_ER_VARIANT_I32 Variant::INT
#define OSKEL_ER_VARIANT_AFX Variant::INT
#define OSKEL_ER_VARIANT_BIT Variant::BOOL
#define OSKEL_ER_VARIANT_V2 Variant::VECTOR2
#define OSKEL_ER_VARIANT_STR Variant::STRING
#define OSKEL_ER_VARIANT_STRW Variant::STRING
#define OSKEL_ER_VARIANT_DICT Variant::DICTIONARY
#define OSKEL_ER_VARIANT_DICTW Variant::DICTIONARY
#define OSKEL_ER_VARIANT_M Variant::DICTIONARY
#define OSKEL_ER_VARIANT_ARR Variant::ARRAY

// The usage argument is a bare suffix, pasted onto PROPERTY_USAGE_ to form the engine constant.
#define OSKEL_ER_PROPERTY(p_family, p_name, p_usage)                                                         \
    ADD_PROPERTY(PropertyInfo(OSKEL_ER_VARIANT_##p_family, #p_name, PROPERTY_HINT_NONE, "",                  \
                              PROPERTY_USAGE_##p_usage),                                                     \
                 "set_" #p_name, "get_" #p_name);

// The order matters: ADD_PROPERTY names its setter and getter as strings, and Godot reports an
// error if those methods are not registered yet.
#define OSKEL_ER_BIND_PAIR(p_family, p_name, p_usage)                                                        \
    ClassDB::bind_method(D_METHOD("get_" #p_name), &EnemyRef::get_##p_name);                                 \
    ClassDB::bind_method(D_METHOD("set_" #p_name, "v"), &EnemyRef::set_##p_name);                            \
    OSKEL_ER_PROPERTY(p_family, p_name, p_usage)

// Goes straight to the property, since binding the pair a second time would register the same
// method names twice.
#define OSKEL_ER_BIND_HANDLE OSKEL_ER_PROPERTY
#define OSKEL_ER_BIND_F32 OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_I32 OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_AFX OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_BIT OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_V2 OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_STR OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_STRW OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_DICT OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_DICTW OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_M OSKEL_ER_BIND_PAIR
#define OSKEL_ER_BIND_ARR OSKEL_ER_BIND_PAIR

// Drops the table's third argument, which the definitions use and the bindings do not.
#define OSKEL_ER_BIND(p_family, p_name, p_arg, p_usage) OSKEL_ER_BIND_##p_family(p_family, p_name, p_usage)

void EnemyRef::_bind_methods() {
    // clang-format off
    // Hit shape.
    ClassDB::bind_method(D_METHOD("hurt_set", "xyrk"), &EnemyRef::hurt_set);
    ClassDB::bind_method(D_METHOD("hurt_get"), &EnemyRef::hurt_get);
    ClassDB::bind_method(D_METHOD("hurt_count"), &EnemyRef::hurt_count);
    ClassDB::bind_method(D_METHOD("hurt_touch", "p", "r"), &EnemyRef::hurt_touch);
    ClassDB::bind_method(D_METHOD("hurt_contact", "p", "r"), &EnemyRef::hurt_contact);
    ClassDB::bind_method(D_METHOD("hurt_mult", "p", "r"), &EnemyRef::hurt_mult);

    // Handle.
    ClassDB::bind_method(D_METHOD("get_handle"), &EnemyRef::get_handle);
    // Has to stay ahead of the accessor table below, whose handle row adds a property that refers
    // to this pair by name.
    ClassDB::bind_method(D_METHOD("set_handle", "v"), &EnemyRef::set_handle);

    // Accessors and their properties.
    OSKEL_ENEMY_REF_ACCESSORS(OSKEL_ER_BIND)

    // Schema.
    ClassDB::bind_static_method("EnemyRef", D_METHOD("field_names"), &EnemyRef::field_names);
    // Bound as static so that scripts can ask for the schema without constructing an EnemyRef,
    // which would take up a slot.
    ClassDB::bind_static_method("EnemyRef", D_METHOD("replicated_fields"), &EnemyRef::replicated_fields);
    ClassDB::bind_static_method("EnemyRef", D_METHOD("field_steps"), &EnemyRef::field_steps);
    ClassDB::bind_static_method("EnemyRef", D_METHOD("field_clocks"), &EnemyRef::field_clocks);
    // clang-format on
}

// Gives null for a value that is not an object, for an object already freed and for an object of
// another class. The pointer is borrowed and adds no reference, so the Variant or another Ref has
// to keep the enemy alive while it is used.
EnemyRef *as_enemy_ref(const Variant &p_value) {
    return Object::cast_to<EnemyRef>(p_value.get_validated_object());
}

// SimEnemies methods that take or make EnemyRefs. handles_of, regulars_of and compact_live test the slot a
// ref holds with the script-handle rule, without its generation.

Variant SimEnemies::get_ref(int64_t p_h) {
    // Tested before narrowing, because a number outside 32 bits could wrap onto a real slot:
    // 4294967301 would become 5 and return an unrelated enemy.
    if (p_h < INT32_MIN || p_h > INT32_MAX) return Variant();
    const Ref<EnemyRef> ref = EnemyRef::ref_for_slot(int32_t(p_h));
    return ref.is_valid() ? Variant(ref) : Variant();
}

// The result has the same length as the input, with 0 where an element is not an enemy or its slot
// is not live. Live refs in slots 5 and 9 with a null between them give 5, 0, 9, so positions
// still correspond.
PackedInt32Array SimEnemies::handles_of(const Array &p_enemies) {
    const int64_t n = p_enemies.size();
    PackedInt32Array handles;
    handles.resize(n);
    const EnemyStore &store = enemy_store();
    for (int64_t i = 0; i < n; ++i) {
        const EnemyRef *ref = as_enemy_ref(p_enemies[i]);
        handles.set(i, ref && store.is_live(ref->slot()) ? ref->slot() : 0);
    }
    return handles;
}

// Making a ref may run the enemy script, which may change the store: nothing of it is kept across the loop.
Array SimEnemies::refs_of(const PackedInt32Array &p_handles) {
    const int64_t n = p_handles.size();
    Array refs;
    refs.resize(n);
    // A handle without a live enemy leaves null in its place, which keeps the results aligned with
    // the handles.
    for (int64_t i = 0; i < n; ++i) refs[i] = get_ref(p_handles[i]);
    return refs;
}

// Collects, in order, the live enemies whose swarm value is 0 and leaves the input array
// unchanged. Unlike compact_live, it does not test the DEAD flag itself.
Array SimEnemies::regulars_of(const Array &p_enemies) {
    const EnemyStore &store = enemy_store();
    Array regulars;
    const int64_t n = p_enemies.size();
    for (int64_t i = 0; i < n; ++i) {
        const Variant element = p_enemies[i];
        const EnemyRef *ref = as_enemy_ref(element);
        if (ref && store.is_live(ref->slot()) && store.swarm[size_t(ref->slot())] == 0)
            regulars.push_back(element);
    }
    return regulars;
}

// Overwriting a dropped element may destroy its ref and so release a slot; every element is therefore tested
// against the store as it is when the walk reaches it.
void SimEnemies::compact_live(const Array &p_enemies) {
    const EnemyStore &store = enemy_store();
    // Copying an Array shares its storage, so the moves and the final resize act on the caller's
    // own array.
    Array enemies = p_enemies;
    const int64_t n = enemies.size();
    int64_t kept = 0;
    for (int64_t j = 0; j < n; ++j) {
        // This copy holds a reference, so the enemy stays alive while elements are overwritten
        // below.
        const Variant element = enemies[j];
        const EnemyRef *ref = as_enemy_ref(element);
        // An enemy flagged DEAD is dropped even while its slot is still held.
        if (!ref || !store.is_live(ref->slot()) || (store.flags[size_t(ref->slot())] & EnemyFlags::DEAD))
            continue;
        // Survivors slide down over the gaps in their old order. For A, a dead B, C and D, C moves
        // to index 1 and D to index 2, and the array is then cut to 3. Until something has been
        // dropped the two indices are equal and no write is needed.
        if (kept != j) enemies[kept] = element;
        ++kept;
    }
    // Cutting the tail can destroy refs and release slots too, so it comes last, when no element
    // is left to test.
    if (kept < n) enemies.resize(kept);
}

} // namespace oskel
