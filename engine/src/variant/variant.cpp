/*
 * Holds the behaviour of a tagged value that can carry a number, text, vector, object, container
 * or packed array: construction, conversion, text, hashing, comparison and calls. Constructors put
 * the value into the storage slot whose index is its Type, and the other methods switch on
 * get_type() and read that slot back through _get(). Text, hashes and comparisons go down into
 * containers with a depth count, so the free helpers and the container methods call each other in
 * turn. Object slots own one reference to a reference-counted object and hold other objects by
 * pointer and id, which is why object access goes through get_validated_object(). Packed arrays
 * also carry a number in _packed_ref that copies keep, and identity comparison rests on it.
 */
#include "core/standin.hpp"
#include "variant/containers.hpp"
#include "variant/hashing.hpp"
#include "variant/number_text.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/callable_custom.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace godot {

namespace {

// The top bit of an instance id marks a reference-counted object. Slots test it in the id alone,
// so they never have to read an object that may already be gone.
constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

// Gives each newly wrapped packed array its own number, starting at 1. The counter is atomic, so
// two threads wrapping arrays at once can't receive the same one.
uint64_t new_packed_ref() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// Answers null for an empty slot and for an object that isn't reference-counted. The id bit is
// what makes the static_cast valid, so id and obj must be set together.
RefCounted *as_ref_counted(const _VariantObject &p_slot) {
    return (p_slot.id & REF_COUNTED_BIT) && p_slot.obj ? static_cast<RefCounted *>(p_slot.obj) : nullptr;
}

// The engine's comparison of values inside a key or a container: a float follows the comparison's kind
// (a key lookup takes NaN as equal to NaN, an element comparison as == does not), while the components of
// vectors, colours, rects, transforms and packed float arrays always take NaN as equal to NaN.
bool same_real(double p_a, double p_b, bool p_semantic) {
    // The plain == already takes 0.0 and -0.0 as equal; the second half only adds the NaN pair,
    // and only when p_semantic is true.
    return p_a == p_b || (p_semantic && std::isnan(p_a) && std::isnan(p_b));
}
// The three-argument calls pick the double overload with the flag fixed to true, so (NaN, 1)
// equals (NaN, 1) here whatever kind of comparison asked.
bool same_real(const Vector2 &p_a, const Vector2 &p_b) {
    return same_real(p_a.x, p_b.x, true) && same_real(p_a.y, p_b.y, true);
}
bool same_real(const Vector3 &p_a, const Vector3 &p_b) {
    return same_real(p_a.x, p_b.x, true) && same_real(p_a.y, p_b.y, true) && same_real(p_a.z, p_b.z, true);
}
bool same_real(const Color &p_a, const Color &p_b) {
    return same_real(p_a.r, p_b.r, true) && same_real(p_a.g, p_b.g, true) && same_real(p_a.b, p_b.b, true) &&
           same_real(p_a.a, p_b.a, true);
}
// Gives plain floats the same two-argument form as vectors and colours, so same_packed() can
// compare elements of either kind with one call. A float widens to double without loss, so the
// test stays exact.
bool same_real(double p_a, double p_b) {
    return same_real(p_a, p_b, true);
}

// Builds a new Array and wraps each element in a Variant, so later writes to the result don't
// reach the packed array. The resize comes first because the loop writes by index.
template <typename P>
Array packed_to_array(const P &p_packed) {
    Array out;
    out.resize(p_packed.size());
    for (int64_t i = 0; i < p_packed.size(); i++) out[i] = Variant(p_packed[i]);
    return out;
}

// The engine's packed conversion: the same type shares, an Array or another packed array converts
// element by element, anything else gives an empty array.
template <typename P, typename E>
P to_packed(const Variant &p_value) {
    // _standin_get() answers null unless the Variant holds exactly P, so this also serves as the
    // type test.
    if (const P *same = p_value._standin_get<P>()) return *same;
    Array source;
    switch (p_value.get_type()) {
    case Variant::ARRAY:
    case Variant::PACKED_BYTE_ARRAY:
    case Variant::PACKED_INT32_ARRAY:
    case Variant::PACKED_INT64_ARRAY:
    case Variant::PACKED_FLOAT32_ARRAY:
    case Variant::PACKED_FLOAT64_ARRAY:
    case Variant::PACKED_STRING_ARRAY:
    case Variant::PACKED_VECTOR2_ARRAY:
    case Variant::PACKED_VECTOR3_ARRAY:
    case Variant::PACKED_COLOR_ARRAY:
        // Goes through Variant::operator Array, which unpacks a packed array into Variants. Every
        // accepted source type then takes the same element loop below.
        source = Array(p_value);
        break;
    default:
        return P();
    }
    P out;
    out.resize(source.size());
    // The write pointer is taken after the resize, since resizing can move the storage. E must be
    // the element type of P, or these writes would not match its layout.
    E *w = out._standin_data_w();
    // Each element goes through the Variant conversion to E: the Array [true, "7"] becomes [1, 7]
    // as a PackedInt32Array, and an element that can't be converted becomes that type's default,
    // such as 0.
    for (int64_t i = 0; i < source.size(); i++) w[i] = E(source[i]);
    return out;
}

// Works one source character at a time, so the backslashes it adds are never escaped again. The
// text a"b comes out as "a\"b", and characters without a case here pass through unchanged.
String quoted(const String &p_text) {
    String out = "\"";
    for (int64_t i = 0; i < p_text.length(); i++) {
        char32_t c = p_text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\'':
            out += "\\'";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

// Declared ahead because stringify() and stringify_clean() call each other for nested values.
String stringify(const Variant &p_value, int p_depth);

// Inside containers, strings are quoted so that "1" and 1 read differently.
String stringify_clean(const Variant &p_value, int p_depth) {
    switch (p_value.get_type()) {
    case Variant::STRING:
        return quoted(String(p_value));
    case Variant::STRING_NAME:
        // The & and ^ prefixes are the GDScript literal forms of StringName and NodePath, so the
        // three text types stay apart inside a container.
        return "&" + quoted(String(StringName(p_value)));
    case Variant::NODE_PATH:
        return "^" + quoted(String(NodePath(p_value)));
    default:
        return stringify(p_value, p_depth);
    }
}

// Joins the elements of an Array or a packed array with ", ". The caller has already raised
// p_depth for the elements, so it is passed on as it is; an empty list gives "[]".
template <typename P>
String stringify_list(const P &p_list, int p_depth) {
    String out = "[";
    for (int64_t i = 0; i < p_list.size(); i++) {
        if (i > 0) out += ", ";
        out += stringify_clean(Variant(p_list[i]), p_depth);
    }
    return out + "]";
}

// Turns a value into text, with p_depth counting the containers around it. Text at the top level
// comes out bare; only values inside a container go through stringify_clean() and get quotes.
String stringify(const Variant &p_value, int p_depth) {
    // Ends the text of a container that holds itself, which would otherwise recurse until the
    // stack ran out.
    if (p_depth > standin::MAX_RECURSION)
        return p_value.get_type() == Variant::DICTIONARY ? "{...}" : "[...]";
    switch (p_value.get_type()) {
    case Variant::NIL:
        return "<null>";
    case Variant::BOOL:
        return bool(p_value) ? "true" : "false";
    case Variant::INT:
        return itos(int64_t(p_value));
    case Variant::FLOAT:
        return String::num_real(double(p_value), true);
    case Variant::STRING:
        // Must read the stored String directly: String(p_value) would go through Variant::operator
        // String, which calls this function again, and never end.
        return *p_value._standin_get<String>();
    case Variant::STRING_NAME:
        return String(*p_value._standin_get<StringName>());
    case Variant::NODE_PATH:
        return String(*p_value._standin_get<NodePath>());
    case Variant::VECTOR2:
        return String(*p_value._standin_get<Vector2>());
    case Variant::VECTOR2I:
        return String(*p_value._standin_get<Vector2i>());
    case Variant::RECT2:
        return String(*p_value._standin_get<Rect2>());
    case Variant::RECT2I:
        return String(*p_value._standin_get<Rect2i>());
    case Variant::VECTOR3:
        return String(*p_value._standin_get<Vector3>());
    case Variant::TRANSFORM2D:
        return String(*p_value._standin_get<Transform2D>());
    case Variant::AABB:
        return String(*p_value._standin_get<AABB>());
    case Variant::COLOR:
        return String(*p_value._standin_get<Color>());
    case Variant::RID:
        return "RID(" + itos(p_value._standin_get<RID>()->get_id()) + ")";
    case Variant::OBJECT: {
        // Three cases stay distinct: a slot that never had an object, one whose object has been
        // freed since, and a live object, which writes its own text. The liveness check must come
        // before to_string(), which uses the pointer.
        const _VariantObject *slot = p_value._standin_get<_VariantObject>();
        if (!slot->obj) return "<Object#null>";
        Object *obj = p_value.get_validated_object();
        if (!obj) return "<Freed Object>";
        return obj->to_string();
    }
    case Variant::CALLABLE: {
        // A custom callable supplies its own text. Another one reads as class::method, with "null"
        // for the class when the object can't be found.
        const Callable *c = p_value._standin_get<Callable>();
        if (c->is_custom()) return c->get_custom()->get_as_text();
        Object *obj = c->get_object();
        return (obj ? obj->get_class() : String("null")) + "::" + String(c->get_method());
    }
    case Variant::SIGNAL: {
        const Signal *signal = p_value._standin_get<Signal>();
        // The signal's object is looked up by id, so a signal that outlived its object prints
        // "null::" and its name instead of touching freed memory.
        Object *obj = ObjectDB::get_instance(signal->get_object_id());
        return (obj ? obj->get_class() : String("null")) + "::" + String(signal->get_name());
    }
    case Variant::DICTIONARY: {
        const Dictionary *d = p_value._standin_get<Dictionary>();
        String out = "{ ";
        // Walks the entries by position, so the text follows the dictionary's own order. One entry
        // "a" with value 1 reads { "a": 1 }, and an empty dictionary leaves two spaces between the
        // braces.
        for (int64_t i = 0; i < d->size(); i++) {
            if (i > 0) out += ", ";
            out += stringify_clean(d->_standin_key_at(i), p_depth + 1) + ": " +
                   stringify_clean(d->_standin_value_at(i), p_depth + 1);
        }
        return out + " }";
    }
    case Variant::ARRAY:
        return stringify_list(*p_value._standin_get<Array>(), p_depth + 1);
    case Variant::PACKED_BYTE_ARRAY:
        return stringify_list(*p_value._standin_get<PackedByteArray>(), p_depth + 1);
    case Variant::PACKED_INT32_ARRAY:
        return stringify_list(*p_value._standin_get<PackedInt32Array>(), p_depth + 1);
    case Variant::PACKED_INT64_ARRAY:
        return stringify_list(*p_value._standin_get<PackedInt64Array>(), p_depth + 1);
    case Variant::PACKED_FLOAT32_ARRAY:
        return stringify_list(*p_value._standin_get<PackedFloat32Array>(), p_depth + 1);
    case Variant::PACKED_FLOAT64_ARRAY:
        return stringify_list(*p_value._standin_get<PackedFloat64Array>(), p_depth + 1);
    case Variant::PACKED_STRING_ARRAY:
        return stringify_list(*p_value._standin_get<PackedStringArray>(), p_depth + 1);
    case Variant::PACKED_VECTOR2_ARRAY:
        return stringify_list(*p_value._standin_get<PackedVector2Array>(), p_depth + 1);
    case Variant::PACKED_VECTOR3_ARRAY:
        return stringify_list(*p_value._standin_get<PackedVector3Array>(), p_depth + 1);
    case Variant::PACKED_COLOR_ARRAY:
        return stringify_list(*p_value._standin_get<PackedColorArray>(), p_depth + 1);
    // A type with no case above still gives readable text, its type name in angle brackets,
    // instead of failing.
    default:
        return "<" + Variant::get_type_name(p_value.get_type()) + ">";
    }
}

// Packed arrays of integers hash as their bytes (an empty one as a 64-bit zero); the others chain their
// elements' hashes.
template <typename P>
uint32_t hash_bytes(const P &p_packed) {
    if (p_packed.is_empty()) return standin::hash_one_64(0);
    // The length is in bytes, not elements: three 32-bit integers hash as 12 bytes.
    return standin::hash_buffer(p_packed._standin_data(),
                                size_t(p_packed.size()) * sizeof(*p_packed._standin_data()));
}

// The hash_into() overloads fold one value into a running hash and return the new one, without
// finalising it. Callers can therefore chain several parts and call hash_fmix32() once at the end.
uint32_t hash_into(uint32_t p_hash, float p_value) {
    return standin::hash_one_float(p_value, p_hash);
}
// Doubles keep their full width here. A call that narrowed to the float overload would make
// different doubles hash alike.
uint32_t hash_into(uint32_t p_hash, double p_value) {
    return standin::hash_one_double(p_value, p_hash);
}
uint32_t hash_into(uint32_t p_hash, const String &p_text) {
    // A string enters the chain as one 32-bit word, its own hash, so its length doesn't change the
    // number of steps.
    return standin::hash_one_32(uint32_t(p_text.hash()), p_hash);
}
uint32_t hash_into(uint32_t p_hash, const Vector2 &p_v) {
    // The inner call takes x, so x enters before y. The order counts: (1, 2) and (2, 1) feed the
    // chain differently.
    return hash_into(hash_into(p_hash, p_v.x), p_v.y);
}
uint32_t hash_into(uint32_t p_hash, const Vector3 &p_v) {
    return hash_into(hash_into(hash_into(p_hash, p_v.x), p_v.y), p_v.z);
}
uint32_t hash_into(uint32_t p_hash, const Color &p_c) {
    // Nested from the inside out, so the channels enter as r, g, b, a.
    return hash_into(hash_into(hash_into(hash_into(p_hash, p_c.r), p_c.g), p_c.b), p_c.a);
}

// The engine finalises only a chain that took in elements; an empty array answers p_empty as it is.
template <typename P>
uint32_t hash_chain(const P &p_packed, uint32_t p_empty = standin::HASH_SEED) {
    if (p_packed.is_empty()) return p_empty;
    uint32_t h = standin::HASH_SEED;
    // The element type picks the hash_into() overload, so a vector element adds each of its
    // components to the same chain.
    for (int64_t i = 0; i < p_packed.size(); i++) h = hash_into(h, p_packed[i]);
    return standin::hash_fmix32(h);
}

// Sizes are compared first, so the loop can index both arrays by one counter. Two arrays [1, NaN]
// are equal here, though == on their second elements would be false; two empty arrays are equal
// too.
template <typename P>
bool same_packed(const P &p_a, const P &p_b) {
    if (p_a.size() != p_b.size()) return false;
    for (int64_t i = 0; i < p_a.size(); i++) {
        if (!same_real(p_a[i], p_b[i])) return false;
    }
    return true;
}

} // namespace

// Takes a reference of its own once obj and id are filled in, since as_ref_counted() reads them
// from this slot. Each copy of the slot thus pairs with one release in a destructor.
_VariantObject::_VariantObject(const _VariantObject &p_other) : obj(p_other.obj), id(p_other.id) {
    if (RefCounted *rc = as_ref_counted(*this)) rc->reference();
}

// Takes over the source's reference without touching the count. Clearing the source is what keeps
// its destructor from releasing the same reference a second time.
_VariantObject::_VariantObject(_VariantObject &&p_other) noexcept : obj(p_other.obj), id(p_other.id) {
    p_other.obj = nullptr;
    p_other.id = 0;
}

_VariantObject &_VariantObject::operator=(const _VariantObject &p_other) {
    if (this == &p_other) return *this;
    // The copy takes its reference before the old object is released. If the old object owns
    // p_other or is the last holder of the new one, the new object still survives the assignment.
    _VariantObject copy(p_other);
    *this = static_cast<_VariantObject &&>(copy);
    return *this;
}

_VariantObject &_VariantObject::operator=(_VariantObject &&p_other) noexcept {
    if (this == &p_other) return *this;
    // The old slot is filled by hand, without a reference() call, so it takes over the reference
    // this slot held. Its destructor gives that back on return, when this slot already has its new
    // value.
    _VariantObject old;
    old.obj = obj;
    old.id = id;
    obj = p_other.obj;
    id = p_other.id;
    p_other.obj = nullptr;
    p_other.id = 0;
    return *this;
}

// Gives back the slot's reference and deletes the object if it was the last one. An object that
// isn't reference-counted is left alone: the Variant never owns it.
_VariantObject::~_VariantObject() {
    RefCounted *rc = as_ref_counted(*this);
    // Cleared before the release, because memdelete() runs the object's destructor, and code there
    // that reaches this slot again must find it empty.
    obj = nullptr;
    id = 0;
    if (rc && rc->unreference()) memdelete(rc);
}

// The memberwise copy takes _packed_ref along, so a copy of a packed array stays identical to its
// source for _identity_compare().
Variant::Variant(const Variant &p_other) = default;
Variant::Variant(Variant &&p_other) : _v(std::move(p_other._v)), _packed_ref(p_other._packed_ref) {
    // Moving out of the storage leaves the source with the same Type but a moved-from value, so it
    // is set to NIL explicitly. Its old _packed_ref can stay, as it is read only for packed types.
    p_other._v.emplace<NIL>();
}
Variant &Variant::operator=(const Variant &p_other) {
    if (this == &p_other) return *this;
    // Copy first: releasing the old value may free an object that owns p_other.
    Storage copy = p_other._v;
    // After the swap the old value sits in the local and is destroyed on return. The next line
    // still reads p_other, so the old value must not be released any earlier.
    _v.swap(copy);
    _packed_ref = p_other._packed_ref;
    return *this;
}
Variant &Variant::operator=(Variant &&p_other) {
    if (this == &p_other) return *this;
    // The value is held in a local while the source is reset, and the swap then leaves the old
    // value there to be destroyed last, as in the copy assignment.
    Storage moved = std::move(p_other._v);
    p_other._v.emplace<NIL>();
    _v.swap(moved);
    _packed_ref = p_other._packed_ref;
    return *this;
}
Variant::~Variant() = default;

// In these constructors the Type enumerator is the index of the storage alternative. The
// alternatives must therefore stand in the same order as the enum, or a value would land under
// another type.
Variant::Variant(bool p_bool) : _v(std::in_place_index<BOOL>, p_bool) {}
Variant::Variant(double p_double) : _v(std::in_place_index<FLOAT>, p_double) {}
// Floats are widened and stored as double, so FLOAT has one representation and the other methods
// only need _get<double>().
Variant::Variant(float p_float) : _v(std::in_place_index<FLOAT>, double(p_float)) {}
Variant::Variant(const String &p_string) : _v(std::in_place_index<STRING>, p_string) {}
Variant::Variant(const char *p_string) : _v(std::in_place_index<STRING>, String(p_string)) {}
Variant::Variant(const char32_t *p_string) : _v(std::in_place_index<STRING>, String(p_string)) {}
Variant::Variant(const StringName &p_name) : _v(std::in_place_index<STRING_NAME>, p_name) {}
Variant::Variant(const NodePath &p_path) : _v(std::in_place_index<NODE_PATH>, p_path) {}
Variant::Variant(const Vector2 &p_vector2) : _v(std::in_place_index<VECTOR2>, p_vector2) {}
Variant::Variant(const Vector2i &p_vector2i) : _v(std::in_place_index<VECTOR2I>, p_vector2i) {}
Variant::Variant(const Rect2 &p_rect2) : _v(std::in_place_index<RECT2>, p_rect2) {}
Variant::Variant(const Rect2i &p_rect2i) : _v(std::in_place_index<RECT2I>, p_rect2i) {}
Variant::Variant(const Vector3 &p_vector3) : _v(std::in_place_index<VECTOR3>, p_vector3) {}
Variant::Variant(const Transform2D &p_transform) : _v(std::in_place_index<TRANSFORM2D>, p_transform) {}
// The qualified name is needed because inside Variant a bare AABB means the Type enumerator, not
// the class. RID needs the same.
Variant::Variant(const ::godot::AABB &p_aabb) : _v(std::in_place_index<AABB>, p_aabb) {}
Variant::Variant(const Color &p_color) : _v(std::in_place_index<COLOR>, p_color) {}
Variant::Variant(const ::godot::RID &p_rid) : _v(std::in_place_index<RID>, p_rid) {}
Variant::Variant(const Callable &p_callable) : _v(std::in_place_index<CALLABLE>, p_callable) {}
Variant::Variant(const Signal &p_signal) : _v(std::in_place_index<SIGNAL>, p_signal) {}
Variant::Variant(const Dictionary &p_dictionary) : _v(std::in_place_index<DICTIONARY>, p_dictionary) {}
Variant::Variant(const Array &p_array) : _v(std::in_place_index<ARRAY>, p_array) {}
// Each wrap of a bare packed array draws a new number. Two Variants made separately from one
// PackedByteArray are equal in value but not identical, while copying a Variant keeps the number.
Variant::Variant(const PackedByteArray &p_array)
    : _v(std::in_place_index<PACKED_BYTE_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}
Variant::Variant(const PackedInt32Array &p_array)
    : _v(std::in_place_index<PACKED_INT32_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}
Variant::Variant(const PackedInt64Array &p_array)
    : _v(std::in_place_index<PACKED_INT64_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}
Variant::Variant(const PackedFloat32Array &p_array)
    : _v(std::in_place_index<PACKED_FLOAT32_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}
Variant::Variant(const PackedFloat64Array &p_array)
    : _v(std::in_place_index<PACKED_FLOAT64_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}
Variant::Variant(const PackedStringArray &p_array)
    : _v(std::in_place_index<PACKED_STRING_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}
Variant::Variant(const PackedVector2Array &p_array)
    : _v(std::in_place_index<PACKED_VECTOR2_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}
Variant::Variant(const PackedVector3Array &p_array)
    : _v(std::in_place_index<PACKED_VECTOR3_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}
Variant::Variant(const PackedColorArray &p_array)
    : _v(std::in_place_index<PACKED_COLOR_ARRAY>, p_array), _packed_ref(new_packed_ref()) {}

// Gives an OBJECT Variant even for a null pointer: the slot is then empty, but the type isn't NIL.
// For a reference-counted object, init_ref() takes the reference that the slot will own.
Variant::Variant(const Object *p_object) {
    _VariantObject slot;
    Object *obj = const_cast<Object *>(p_object);
    if (obj) {
        // A reference-counted object must still be alive to be held: a dying one reads as null.
        if (obj->_standin_is_ref_counted() && !static_cast<RefCounted *>(obj)->init_ref()) obj = nullptr;
        if (obj) {
            // The fields are set directly, with no reference() call, because init_ref() has
            // already counted this holder. Counting again would keep the object alive forever.
            slot.obj = obj;
            slot.id = obj->get_instance_id();
        }
    }
    // Moved, not copied, so the one reference passes into the storage and the local slot ends
    // empty.
    _v.emplace<OBJECT>(std::move(slot));
}

Variant::operator bool() const {
    return booleanize();
}

// Text is parsed, true counts as 1, and a type without a case gives 0 instead of an error. A
// caller that must tell a real 0 from a failed conversion has to check get_type() first.
Variant::operator int64_t() const {
    switch (get_type()) {
    case BOOL:
        return *_get<bool>() ? 1 : 0;
    case INT:
        return *_get<int64_t>();
    case FLOAT:
        // A C++ cast of a double beyond the int64 range is undefined, so the value goes through
        // saturate_int() instead.
        return standin::saturate_int(*_get<double>());
    case STRING:
        return _get<String>()->to_int();
    default:
        return 0;
    }
}

// The engine narrows a float straight to 32 bits, not through 64.
Variant::operator int32_t() const {
    if (const double *value = _get<double>()) return standin::saturate_int<int32_t>(*value);
    // An INT is cut to its low 32 bits here, so 4294967297 gives 1. Only floats take the
    // saturating path above.
    return int32_t(operator int64_t());
}

// An int beyond 2^53 may not fit a double exactly and is then rounded to one that does.
Variant::operator double() const {
    switch (get_type()) {
    case BOOL:
        return *_get<bool>() ? 1.0 : 0.0;
    case INT:
        return double(*_get<int64_t>());
    case FLOAT:
        return *_get<double>();
    case STRING:
        return _get<String>()->to_float();
    default:
        return 0.0;
    }
}

// The engine rounds an int straight to float32: through a double it could round twice.
Variant::operator float() const {
    if (const int64_t *value = _get<int64_t>()) return float(*value);
    return float(operator double());
}

// Works for every type, not just text, since it asks for the printed form: an int 5 gives "5" and
// a NIL gives "<null>".
Variant::operator String() const {
    return stringify();
}

// Accepts only the two text types. A number gives an empty name, not its printed form, unlike the
// String conversion; NodePath below follows the same rule.
Variant::operator StringName() const {
    if (const StringName *name = _get<StringName>()) return *name;
    if (const String *text = _get<String>()) return StringName(*text);
    return StringName();
}

Variant::operator NodePath() const {
    if (const NodePath *path = _get<NodePath>()) return *path;
    if (const String *text = _get<String>()) return NodePath(*text);
    return NodePath();
}

Variant::operator Vector2() const {
    if (const Vector2 *v = _get<Vector2>()) return *v;
    if (const Vector2i *v = _get<Vector2i>()) return Vector2(*v);
    // The z component is dropped, so (1, 2, 3) gives (1, 2). The integer conversion below takes no
    // Vector3 and answers a zero vector for one.
    if (const Vector3 *v = _get<Vector3>()) return Vector2(v->x, v->y);
    return Vector2();
}

Variant::operator Vector2i() const {
    if (const Vector2i *v = _get<Vector2i>()) return *v;
    if (const Vector2 *v = _get<Vector2>()) return Vector2i(*v);
    return Vector2i();
}

Variant::operator Rect2() const {
    if (const Rect2 *r = _get<Rect2>()) return *r;
    // Only the two rect types convert into each other; anything else gives an empty rect at the
    // origin.
    if (const Rect2i *r = _get<Rect2i>()) return Rect2(*r);
    return Rect2();
}

Variant::operator Rect2i() const {
    if (const Rect2i *r = _get<Rect2i>()) return *r;
    if (const Rect2 *r = _get<Rect2>()) return Rect2i(*r);
    return Rect2i();
}

Variant::operator Vector3() const {
    if (const Vector3 *v = _get<Vector3>()) return *v;
    // A flat vector gets z = 0, so going to Vector3 and back to Vector2 keeps the value.
    if (const Vector2 *v = _get<Vector2>()) return Vector3(v->x, v->y, 0);
    return Vector3();
}

// Takes no other type: anything else gives the identity transform, which leaves points where they
// are, not an all-zero one.
Variant::operator Transform2D() const {
    if (const Transform2D *t = _get<Transform2D>()) return *t;
    return Transform2D();
}

Variant::operator ::godot::AABB() const {
    if (const ::godot::AABB *a = _get<::godot::AABB>()) return *a;
    return ::godot::AABB();
}

Variant::operator Color() const {
    if (const Color *c = _get<Color>()) return *c;
    if (const String *text = _get<String>()) return Color::html(*text);
    // The int is read as a packed colour, RRGGBBAA, from its low 32 bits: 0xff0000ff is opaque
    // red.
    if (const int64_t *i = _get<int64_t>()) return Color::hex(uint32_t(*i));
    return Color();
}

Variant::operator ::godot::RID() const {
    if (const ::godot::RID *rid = _get<::godot::RID>()) return *rid;
    if (get_type() == OBJECT) {
        // The engine asks the object for its RID (textures and other resources answer one).
        if (Object *obj = get_validated_object()) {
            GDExtensionCallError error;
            // Called by name, so any class with a get_rid method can answer. A failed call, or an
            // answer that isn't a RID, falls through to the empty RID below.
            Variant ret = obj->_standin_callp(StringName("get_rid"), nullptr, 0, error);
            if (error.error == GDEXTENSION_CALL_OK) {
                if (const ::godot::RID *rid = ret._get<::godot::RID>()) return *rid;
            }
        }
    }
    return ::godot::RID();
}

// The engine leaves a Variant as it was when its object is freed, and the bindings' plain conversion reads
// the object's instance binding through the stale pointer: the game crashes. Only get_validated_object()
// asks the object database first.
Variant::operator Object *() const {
    const _VariantObject *slot = _get<_VariantObject>();
    // Another type or an empty slot answers null without the crash below, as there is no stale
    // pointer to follow. Only a slot whose object existed and was freed goes on to fail.
    if (!slot || !slot->obj) return nullptr;
    Object *obj = get_validated_object();
    if (!obj)
        standin::crash("Variant holds a freed object: converted to Object * without get_validated_object().");
    return obj;
}

// The bindings take the id of an object Variant from the converted pointer, so a freed one crashes here too.
Variant::operator ObjectID() const {
    // An INT is taken as the id itself and isn't checked against live objects. Any other type goes
    // through the object conversion, so a null object gives an empty id.
    if (const int64_t *i = _get<int64_t>()) return ObjectID(*i);
    if (Object *obj = operator Object *()) return ObjectID(obj->get_instance_id());
    return ObjectID();
}

// Callable, Signal and Dictionary convert only from their own type and otherwise give an empty
// value, so a wrong type shows up as emptiness and not as an error.
Variant::operator Callable() const {
    if (const Callable *c = _get<Callable>()) return *c;
    return Callable();
}

Variant::operator Signal() const {
    if (const Signal *signal = _get<Signal>()) return *signal;
    return Signal();
}

Variant::operator Dictionary() const {
    if (const Dictionary *d = _get<Dictionary>()) return *d;
    return Dictionary();
}

// An ARRAY is returned as a handle to the same shared contents, so writes through it are seen by
// this Variant. A packed array gives a new Array, and writes to that one stay separate.
Variant::operator Array() const {
    switch (get_type()) {
    case ARRAY:
        return *_get<Array>();
    case PACKED_BYTE_ARRAY:
        return packed_to_array(*_get<PackedByteArray>());
    case PACKED_INT32_ARRAY:
        return packed_to_array(*_get<PackedInt32Array>());
    case PACKED_INT64_ARRAY:
        return packed_to_array(*_get<PackedInt64Array>());
    case PACKED_FLOAT32_ARRAY:
        return packed_to_array(*_get<PackedFloat32Array>());
    case PACKED_FLOAT64_ARRAY:
        return packed_to_array(*_get<PackedFloat64Array>());
    case PACKED_STRING_ARRAY:
        return packed_to_array(*_get<PackedStringArray>());
    case PACKED_VECTOR2_ARRAY:
        return packed_to_array(*_get<PackedVector2Array>());
    case PACKED_VECTOR3_ARRAY:
        return packed_to_array(*_get<PackedVector3Array>());
    case PACKED_COLOR_ARRAY:
        return packed_to_array(*_get<PackedColorArray>());
    default:
        return Array();
    }
}

// The second template argument must be the array's element type, because to_packed() writes the
// elements through a raw pointer of that type. The same holds for the conversions that follow.
Variant::operator PackedByteArray() const {
    return to_packed<PackedByteArray, uint8_t>(*this);
}
Variant::operator PackedInt32Array() const {
    return to_packed<PackedInt32Array, int32_t>(*this);
}
Variant::operator PackedInt64Array() const {
    return to_packed<PackedInt64Array, int64_t>(*this);
}
Variant::operator PackedFloat32Array() const {
    return to_packed<PackedFloat32Array, float>(*this);
}
Variant::operator PackedFloat64Array() const {
    return to_packed<PackedFloat64Array, double>(*this);
}
Variant::operator PackedStringArray() const {
    return to_packed<PackedStringArray, String>(*this);
}
Variant::operator PackedVector2Array() const {
    return to_packed<PackedVector2Array, Vector2>(*this);
}
Variant::operator PackedVector3Array() const {
    return to_packed<PackedVector3Array, Vector3>(*this);
}
Variant::operator PackedColorArray() const {
    return to_packed<PackedColorArray, Color>(*this);
}

// The table is indexed by Type, so its order must follow the enum. A name added in the wrong place
// would shift all the names after it without a compile error.
String Variant::get_type_name(Type p_type) {
    static const char *const names[VARIANT_MAX] = {"Nil",
                                                   "bool",
                                                   "int",
                                                   "float",
                                                   "String",
                                                   "Vector2",
                                                   "Vector2i",
                                                   "Rect2",
                                                   "Rect2i",
                                                   "Vector3",
                                                   "Vector3i",
                                                   "Transform2D",
                                                   "Vector4",
                                                   "Vector4i",
                                                   "Plane",
                                                   "Quaternion",
                                                   "AABB",
                                                   "Basis",
                                                   "Transform3D",
                                                   "Projection",
                                                   "Color",
                                                   "StringName",
                                                   "NodePath",
                                                   "RID",
                                                   "Object",
                                                   "Callable",
                                                   "Signal",
                                                   "Dictionary",
                                                   "Array",
                                                   "PackedByteArray",
                                                   "PackedInt32Array",
                                                   "PackedInt64Array",
                                                   "PackedFloat32Array",
                                                   "PackedFloat64Array",
                                                   "PackedStringArray",
                                                   "PackedVector2Array",
                                                   "PackedVector3Array",
                                                   "PackedColorArray",
                                                   "PackedVector4Array"};
    // Guards the index against a Type made from an unchecked integer, and against VARIANT_MAX
    // itself, which is one past the last name.
    if (p_type < 0 || p_type >= VARIANT_MAX) return "";
    return names[p_type];
}

// A value is false when it is empty, null or equal to its type's default, and true otherwise.
bool Variant::booleanize() const {
    switch (get_type()) {
    case NIL:
        return false;
    case BOOL:
        return *_get<bool>();
    case INT:
        return *_get<int64_t>() != 0;
    case FLOAT:
        // -0.0 counts as false, while NaN counts as true because it differs from 0.0.
        return *_get<double>() != 0.0;
    case STRING:
        // Only the length matters, so the texts "0" and "false" are both true.
        return !_get<String>()->is_empty();
    case STRING_NAME:
        return !_get<StringName>()->is_empty();
    case NODE_PATH:
        return !_get<NodePath>()->is_empty();
    case VECTOR2:
        return *_get<Vector2>() != Vector2();
    case VECTOR2I:
        return *_get<Vector2i>() != Vector2i();
    case RECT2:
        return *_get<Rect2>() != Rect2();
    case RECT2I:
        return *_get<Rect2i>() != Rect2i();
    case VECTOR3:
        return *_get<Vector3>() != Vector3();
    case TRANSFORM2D:
        // The default here is the identity, so an identity transform is false and an all-zero one
        // is true.
        return *_get<Transform2D>() != Transform2D();
    case AABB:
        return *_get<::godot::AABB>() != ::godot::AABB();
    case COLOR:
        // The default colour is opaque black, so that one is false and a fully transparent black
        // is true.
        return *_get<Color>() != Color();
    case RID:
        return _get<::godot::RID>()->is_valid();
    case OBJECT:
        // A freed object counts as false, so a plain truth test is a way to check an object
        // Variant without the crash of the pointer conversion.
        return get_validated_object() != nullptr;
    case CALLABLE:
        return !_get<Callable>()->is_null();
    case SIGNAL:
        return !_get<Signal>()->is_null();
    case DICTIONARY:
        return !_get<Dictionary>()->is_empty();
    case ARRAY:
        return !_get<Array>()->is_empty();
    case PACKED_BYTE_ARRAY:
        return !_get<PackedByteArray>()->is_empty();
    case PACKED_INT32_ARRAY:
        return !_get<PackedInt32Array>()->is_empty();
    case PACKED_INT64_ARRAY:
        return !_get<PackedInt64Array>()->is_empty();
    case PACKED_FLOAT32_ARRAY:
        return !_get<PackedFloat32Array>()->is_empty();
    case PACKED_FLOAT64_ARRAY:
        return !_get<PackedFloat64Array>()->is_empty();
    case PACKED_STRING_ARRAY:
        return !_get<PackedStringArray>()->is_empty();
    case PACKED_VECTOR2_ARRAY:
        return !_get<PackedVector2Array>()->is_empty();
    case PACKED_VECTOR3_ARRAY:
        return !_get<PackedVector3Array>()->is_empty();
    case PACKED_COLOR_ARRAY:
        return !_get<PackedColorArray>()->is_empty();
    default:
        return false;
    }
}

String Variant::stringify() const {
    // The qualified name is needed: this method hides the free function, and an unqualified call
    // would look only at the member.
    return ::godot::stringify(*this, 0);
}

// p_deep matters only for Dictionary and Array. Packed array elements are plain values or strings,
// so one level of copying already separates them.
Variant Variant::duplicate(bool p_deep) const {
    switch (get_type()) {
    case DICTIONARY:
        return _get<Dictionary>()->duplicate(p_deep);
    case ARRAY:
        return _get<Array>()->duplicate(p_deep);
    case PACKED_BYTE_ARRAY:
        // The result is wrapped in a new Variant and so draws a new _packed_ref: the duplicate is
        // equal to the original but not identical to it.
        return PackedByteArray(*_get<PackedByteArray>()).duplicate();
    case PACKED_INT32_ARRAY:
        return PackedInt32Array(*_get<PackedInt32Array>()).duplicate();
    case PACKED_INT64_ARRAY:
        return PackedInt64Array(*_get<PackedInt64Array>()).duplicate();
    case PACKED_FLOAT32_ARRAY:
        return PackedFloat32Array(*_get<PackedFloat32Array>()).duplicate();
    case PACKED_FLOAT64_ARRAY:
        return PackedFloat64Array(*_get<PackedFloat64Array>()).duplicate();
    case PACKED_STRING_ARRAY:
        return PackedStringArray(*_get<PackedStringArray>()).duplicate();
    case PACKED_VECTOR2_ARRAY:
        return PackedVector2Array(*_get<PackedVector2Array>()).duplicate();
    case PACKED_VECTOR3_ARRAY:
        return PackedVector3Array(*_get<PackedVector3Array>()).duplicate();
    case PACKED_COLOR_ARRAY:
        return PackedColorArray(*_get<PackedColorArray>()).duplicate();
    default:
        // Other types are copied as they are. For an OBJECT that means a second holder of the same
        // object, not a clone.
        return *this;
    }
}

uint32_t Variant::hash() const {
    return recursive_hash(0);
}

// Values that _hash_compare() takes as equal must hash alike, or a lookup would miss an existing
// key. A change to one of the two switches therefore has to be checked against the other.
uint32_t Variant::recursive_hash(int p_depth) const {
    using namespace standin;
    // Ends the walk through a container that holds itself. Containers that differ only below this
    // depth can hash alike, and the comparison has to tell them apart.
    if (p_depth > MAX_RECURSION) return 0;
    switch (get_type()) {
    case NIL:
        return 0;
    case BOOL:
        // Values of different types may share a hash, as false and NIL do here. That costs only a
        // comparison, because _hash_compare() checks the types first.
        return *_get<bool>() ? 1 : 0;
    case INT:
        return hash_int64(uint64_t(*_get<int64_t>()));
    case FLOAT:
        return hash_one_double(*_get<double>());
    case STRING:
        return uint32_t(_get<String>()->hash());
    case STRING_NAME:
        return uint32_t(_get<StringName>()->hash());
    case NODE_PATH:
        // The path is hashed through its text, so two paths with the same text get the same hash
        // however they were built.
        return uint32_t(String(*_get<NodePath>()).hash());
    case VECTOR2:
        return hash_fmix32(hash_into(HASH_SEED, *_get<Vector2>()));
    case VECTOR2I:
        // The inner call takes x and its result seeds the call for y, the same order as for
        // Vector2. The casts keep the bits of negative values: -1 goes in as 4294967295.
        return hash_fmix32(
            hash_one_32(uint32_t(_get<Vector2i>()->y), hash_one_32(uint32_t(_get<Vector2i>()->x))));
    case RECT2: {
        const Rect2 &r = *_get<Rect2>();
        return hash_fmix32(hash_into(hash_into(HASH_SEED, r.position), r.size));
    }
    case RECT2I: {
        const Rect2i &r = *_get<Rect2i>();
        uint32_t h = HASH_SEED;
        // hash_into() has no overload for integer vectors, so the four parts are chained by hand:
        // position first, then size.
        for (int32_t part : {r.position.x, r.position.y, r.size.x, r.size.y})
            h = hash_one_32(uint32_t(part), h);
        return hash_fmix32(h);
    }
    case VECTOR3:
        return hash_fmix32(hash_into(HASH_SEED, *_get<Vector3>()));
    case TRANSFORM2D: {
        uint32_t h = HASH_SEED;
        // Folds in all the columns as one chain of six floats and finalises once, so two
        // transforms with swapped columns feed the chain differently.
        for (const Vector2 &column : _get<Transform2D>()->columns) h = hash_into(h, column);
        return hash_fmix32(h);
    }
    case AABB: {
        const ::godot::AABB &a = *_get<::godot::AABB>();
        return hash_fmix32(hash_into(hash_into(HASH_SEED, a.position), a.size));
    }
    case COLOR:
        return hash_fmix32(hash_into(HASH_SEED, *_get<Color>()));
    case RID:
        return hash_int64(uint64_t(_get<::godot::RID>()->get_id()));
    case OBJECT:
        // The engine hashes the object's address; its id tells objects apart just as well.
        return hash_int64(_get<_VariantObject>()->id);
    case CALLABLE:
        return uint32_t(_get<Callable>()->hash());
    case SIGNAL:
        return _get<Signal>()->hash();
    case DICTIONARY:
        // The container calls back into recursive_hash() for its contents, so the depth must be
        // raised here or the limit above would never be reached.
        return _get<Dictionary>()->recursive_hash(p_depth + 1);
    case ARRAY:
        return _get<Array>()->recursive_hash(p_depth + 1);
    case PACKED_BYTE_ARRAY:
        return hash_bytes(*_get<PackedByteArray>());
    case PACKED_INT32_ARRAY:
        return hash_bytes(*_get<PackedInt32Array>());
    case PACKED_INT64_ARRAY:
        return hash_bytes(*_get<PackedInt64Array>());
    case PACKED_FLOAT32_ARRAY:
        // An empty float array answers the hash of a single zero, unfinalised. The array [0.0]
        // still goes through the chain and hash_fmix32(), so it takes a different path from [].
        return hash_chain(*_get<PackedFloat32Array>(), hash_one_float(0.0f));
    case PACKED_FLOAT64_ARRAY:
        return hash_chain(*_get<PackedFloat64Array>(), hash_one_double(0.0));
    case PACKED_STRING_ARRAY:
        // With no second argument an empty array answers the bare HASH_SEED. Empty string, vector
        // and colour arrays therefore share one hash and are told apart by type.
        return hash_chain(*_get<PackedStringArray>());
    case PACKED_VECTOR2_ARRAY:
        return hash_chain(*_get<PackedVector2Array>());
    case PACKED_VECTOR3_ARRAY:
        return hash_chain(*_get<PackedVector3Array>());
    case PACKED_COLOR_ARRAY:
        return hash_chain(*_get<PackedColorArray>());
    // Types without a case hash by their type number alone, so all values of such a type would
    // collide.
    default:
        return hash_one_32(uint32_t(get_type()));
    }
}

// Compares two values the way a container does for its keys and elements. p_semantic reaches only
// the plain FLOAT case; vectors, colours and packed floats use the fixed NaN rule of same_real().
bool Variant::_hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic) const {
    // There is no conversion between types here, so the int 1 and the float 1.0 are different
    // keys. The reads below also rely on it, since they take p_variant to hold the same type.
    if (get_type() != p_variant.get_type()) return false;
    switch (get_type()) {
    case FLOAT:
        return same_real(*_get<double>(), *p_variant._get<double>(), p_semantic);
    case VECTOR2:
        return same_real(*_get<Vector2>(), *p_variant._get<Vector2>());
    case RECT2: {
        const Rect2 &a = *_get<Rect2>(), &b = *p_variant._get<Rect2>();
        return same_real(a.position, b.position) && same_real(a.size, b.size);
    }
    case VECTOR3:
        return same_real(*_get<Vector3>(), *p_variant._get<Vector3>());
    case TRANSFORM2D: {
        const Transform2D &a = *_get<Transform2D>(), &b = *p_variant._get<Transform2D>();
        for (int i = 0; i < 3; i++) {
            if (!same_real(a.columns[i], b.columns[i])) return false;
        }
        return true;
    }
    case AABB: {
        const ::godot::AABB &a = *_get<::godot::AABB>(), &b = *p_variant._get<::godot::AABB>();
        return same_real(a.position, b.position) && same_real(a.size, b.size);
    }
    case COLOR:
        return same_real(*_get<Color>(), *p_variant._get<Color>());
    case OBJECT:
        // Compares ids without looking the objects up, so two Variants of one object stay equal
        // after it is freed. This matches the hash, which uses the id too.
        return _get<_VariantObject>()->id == p_variant._get<_VariantObject>()->id;
    case DICTIONARY:
        // The count is raised here but not checked: it travels through recursive_equal() so that
        // nested containers know how deep they are.
        return _get<Dictionary>()->recursive_equal(*p_variant._get<Dictionary>(), p_recursion_count + 1);
    case ARRAY:
        return _get<Array>()->recursive_equal(*p_variant._get<Array>(), p_recursion_count + 1);
    case PACKED_FLOAT32_ARRAY:
        return same_packed(*_get<PackedFloat32Array>(), *p_variant._get<PackedFloat32Array>());
    case PACKED_FLOAT64_ARRAY:
        return same_packed(*_get<PackedFloat64Array>(), *p_variant._get<PackedFloat64Array>());
    case PACKED_VECTOR2_ARRAY:
        return same_packed(*_get<PackedVector2Array>(), *p_variant._get<PackedVector2Array>());
    case PACKED_VECTOR3_ARRAY:
        return same_packed(*_get<PackedVector3Array>(), *p_variant._get<PackedVector3Array>());
    case PACKED_COLOR_ARRAY:
        return same_packed(*_get<PackedColorArray>(), *p_variant._get<PackedColorArray>());
    // Ints, strings, integer vectors and packed arrays of ints or strings hold no floats, so they
    // need no NaN rule and plain == serves.
    default:
        return *this == p_variant;
    }
}

// Identity: the same object or the same shared container; equal values otherwise.
bool Variant::_identity_compare(const Variant &p_variant) const {
    if (get_type() != p_variant.get_type()) return false;
    switch (get_type()) {
    case OBJECT:
        return _get<_VariantObject>()->id == p_variant._get<_VariantObject>()->id;
    case DICTIONARY:
        // Compares the shared storage and not the contents, so two dictionaries built apart with
        // the same entries aren't identical. Arrays follow the same rule.
        return _get<Dictionary>()->_standin_id() == p_variant._get<Dictionary>()->_standin_id();
    case ARRAY:
        return _get<Array>()->_standin_id() == p_variant._get<Array>()->_standin_id();
    case PACKED_BYTE_ARRAY:
    case PACKED_INT32_ARRAY:
    case PACKED_INT64_ARRAY:
    case PACKED_FLOAT32_ARRAY:
    case PACKED_FLOAT64_ARRAY:
    case PACKED_STRING_ARRAY:
    case PACKED_VECTOR2_ARRAY:
    case PACKED_VECTOR3_ARRAY:
    case PACKED_COLOR_ARRAY:
        // The number travels with copies and assignments of a Variant. After b = a the two are
        // identical, but unpacking the array from a and wrapping it again gives a new number.
        return _packed_ref == p_variant._packed_ref;
    default:
        return hash_compare(p_variant);
    }
}

// The way to get at the object without risking a stale pointer: null for another type, an empty
// slot or a freed object. The other object paths here build on it.
Object *Variant::get_validated_object() const {
    const _VariantObject *slot = _get<_VariantObject>();
    if (!slot || !slot->obj) return nullptr;
    if (slot->id & REF_COUNTED_BIT) return slot->obj; // kept alive by this Variant
    // Asks by id and not by pointer, since the memory behind the pointer may be gone or may
    // already belong to another object.
    return ObjectDB::get_instance(slot->id);
}

// Adds the loose conversions to the strict ones: text to a number or bool, and any type to String.
// STRING to INT is true here but false in can_convert_strict().
bool Variant::can_convert(Type p_from, Type p_to) {
    if (can_convert_strict(p_from, p_to)) return true;
    switch (p_to) {
    case BOOL:
    case INT:
    case FLOAT:
        return p_from == STRING;
    case STRING:
        return true;
    default:
        return false;
    }
}

// Judges the types alone, never a value, and is narrower than the conversion operators: VECTOR3 to
// VECTOR2 is refused here, though operator Vector2 would drop z and answer.
bool Variant::can_convert_strict(Type p_from, Type p_to) {
    // NIL as the target stands for "any type", so it accepts everything, while NIL as the source
    // is accepted only for OBJECT, where it means a null object.
    if (p_from == p_to || p_to == NIL) return true;
    if (p_from == NIL) return p_to == OBJECT;
    switch (p_to) {
    case BOOL:
        return p_from == INT || p_from == FLOAT;
    case INT:
        return p_from == BOOL || p_from == FLOAT;
    case FLOAT:
        return p_from == BOOL || p_from == INT;
    case STRING:
        return p_from == STRING_NAME || p_from == NODE_PATH;
    case STRING_NAME:
    case NODE_PATH:
        return p_from == STRING;
    case VECTOR2:
        return p_from == VECTOR2I;
    case VECTOR2I:
        return p_from == VECTOR2;
    case RECT2:
        return p_from == RECT2I;
    case RECT2I:
        return p_from == RECT2;
    case VECTOR3:
        return p_from == VECTOR3I;
    case VECTOR3I:
        return p_from == VECTOR3;
    case COLOR:
        return p_from == STRING || p_from == INT;
    case RID:
        return p_from == OBJECT;
    case ARRAY:
        // The range test needs the packed types to stand together in the enum, from
        // PACKED_BYTE_ARRAY to PACKED_VECTOR4_ARRAY. A type placed between them would count as
        // convertible to Array.
        return p_from >= PACKED_BYTE_ARRAY && p_from <= PACKED_VECTOR4_ARRAY;
    case PACKED_BYTE_ARRAY:
    case PACKED_INT32_ARRAY:
    case PACKED_INT64_ARRAY:
    case PACKED_FLOAT32_ARRAY:
    case PACKED_FLOAT64_ARRAY:
    case PACKED_STRING_ARRAY:
    case PACKED_VECTOR2_ARRAY:
    case PACKED_VECTOR3_ARRAY:
    case PACKED_COLOR_ARRAY:
    case PACKED_VECTOR4_ARRAY:
        // One packed type to another isn't strict, so PACKED_BYTE_ARRAY to PACKED_INT32_ARRAY is
        // refused here even though to_packed() can do it by way of an Array.
        return p_from == ARRAY;
    default:
        return false;
    }
}

// Only a live object can have methods here. A Callable answers false even for "call", which
// callp() below does accept.
bool Variant::has_method(const StringName &p_method) const {
    Object *obj = get_validated_object();
    return obj && obj->has_method(p_method);
}

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret,
                    GDExtensionCallError &r_error) {
    // A live object takes every call, and the result and the error both come from it. Only when
    // there is none do the cases below apply.
    if (Object *obj = get_validated_object()) {
        r_ret = obj->_standin_callp(p_method, p_args, p_argcount, r_error);
        return;
    }
    // The one method accepted on a value that isn't an object: "call" on a Callable, with the
    // arguments passed on unchanged.
    if (get_type() == CALLABLE && p_method == StringName("call")) {
        _get<Callable>()->callp(p_args, p_argcount, r_ret, r_error);
        return;
    }
    // The result is reset so that a caller who reuses r_ret can't take an earlier value for this
    // call's answer.
    r_ret = Variant();
    // An OBJECT gets here only when it is null or freed, since a live one returned above; that is
    // reported apart from a type that has no such method. The other two fields are zeroed because
    // no argument is to blame.
    r_error.error = get_type() == OBJECT ? GDEXTENSION_CALL_ERROR_INSTANCE_IS_NULL
                                         : GDEXTENSION_CALL_ERROR_INVALID_METHOD;
    r_error.argument = 0;
    r_error.expected = 0;
}

// Conversions of the packed arrays from an Array (element by element, by the Variant conversion).
#define PACKED_FROM_ARRAY(m_class)                                                                           \
    void m_class::_from_array(const Array &p_from) {                                                         \
        *this = m_class(Variant(p_from));                                                                    \
    }
// Each use wraps the Array in a Variant and converts that back, which ends in to_packed(). The new
// array is complete before it replaces the old contents, and a packed class left out of this list
// would have no _from_array() definition.
PACKED_FROM_ARRAY(PackedByteArray)
PACKED_FROM_ARRAY(PackedInt32Array)
PACKED_FROM_ARRAY(PackedInt64Array)
PACKED_FROM_ARRAY(PackedFloat32Array)
PACKED_FROM_ARRAY(PackedFloat64Array)
PACKED_FROM_ARRAY(PackedStringArray)
PACKED_FROM_ARRAY(PackedVector2Array)
PACKED_FROM_ARRAY(PackedVector3Array)
PACKED_FROM_ARRAY(PackedColorArray)
#undef PACKED_FROM_ARRAY

String PackedByteArray::get_string_from_utf8() const {
    // The length is passed along, so the bytes need no terminating NUL. An empty array answers at
    // once, without handing its pointer on.
    return size() ? String::utf8(reinterpret_cast<const char *>(ptr()), size()) : String();
}

// Each byte one character (Latin-1), up to the first NUL.
String PackedByteArray::get_string_from_ascii() const {
    std::string s;
    // The size is tested before the byte is read, so an array without a NUL ends at its last
    // element. The bytes 72, 105, 0, 33 give "Hi".
    for (int64_t i = 0; i < size() && (*this)[i] != 0; i++) s.push_back(char((*this)[i]));
    return String(s.c_str());
}

String PackedByteArray::hex_encode() const {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int64_t i = 0; i < size(); i++) {
        // The high four bits come first and each byte gives exactly two digits, so leading zeros
        // are kept: the bytes 10 and 255 give "0aff".
        s.push_back(digits[(*this)[i] >> 4]);
        s.push_back(digits[(*this)[i] & 15]);
    }
    return String(s.c_str());
}

} // namespace godot
