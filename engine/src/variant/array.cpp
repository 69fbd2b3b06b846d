/*
 * Implements the engine's Array as a handle on reference-counted storage, so handles sharing one
 * _ArrayData see each other's edits, element type and read-only flag. Methods that store a value,
 * such as set, push_back, insert and fill, first pass it through fit, which accepts, converts or
 * refuses it before the list changes. Searching uses string_like_equal, while min, max and sort go
 * through compare and the engine's operators. Slicing and duplicating build new storage that
 * carries over the element type but not the read-only flag.
 */
#include "core/standin.hpp"
#include "variant/containers.hpp"
#include "variant/hashing.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/array.hpp>
#include <standin/sort.hpp>

#include <algorithm>

namespace godot {

namespace standin {

// Runs the Variant's own C++ conversion for the requested type and wraps the result again. It does
// not judge whether the conversion makes sense: fit asks can_convert_strict first, and
// default_element passes nil on purpose to get a type's default. A type without a case gives nil.
Variant convert_to(const Variant &p_value, Variant::Type p_type) {
    switch (p_type) {
    case Variant::NIL:
        return p_value;
    case Variant::BOOL:
        return bool(p_value);
    case Variant::INT:
        return int64_t(p_value);
    case Variant::FLOAT:
        return double(p_value);
    case Variant::STRING:
        return String(p_value);
    case Variant::VECTOR2:
        return Vector2(p_value);
    case Variant::VECTOR2I:
        return Vector2i(p_value);
    case Variant::RECT2:
        return Rect2(p_value);
    case Variant::RECT2I:
        return Rect2i(p_value);
    case Variant::VECTOR3:
        return Vector3(p_value);
    case Variant::TRANSFORM2D:
        return Transform2D(p_value);
    case Variant::AABB:
        return ::godot::AABB(p_value);
    case Variant::COLOR:
        return Color(p_value);
    case Variant::STRING_NAME:
        return StringName(p_value);
    case Variant::NODE_PATH:
        return NodePath(p_value);
    case Variant::RID:
        return ::godot::RID(p_value);
    case Variant::OBJECT:
        // Nothing but an object can become an object, so any other value turns into a null object.
        return p_value.get_type() == Variant::OBJECT ? p_value : Variant((Object *)nullptr);
    case Variant::CALLABLE:
        return Callable(p_value);
    case Variant::SIGNAL:
        return Signal(p_value);
    case Variant::DICTIONARY:
        return Dictionary(p_value);
    case Variant::ARRAY:
        return Array(p_value);
    case Variant::PACKED_BYTE_ARRAY:
        return PackedByteArray(p_value);
    case Variant::PACKED_INT32_ARRAY:
        return PackedInt32Array(p_value);
    case Variant::PACKED_INT64_ARRAY:
        return PackedInt64Array(p_value);
    case Variant::PACKED_FLOAT32_ARRAY:
        return PackedFloat32Array(p_value);
    case Variant::PACKED_FLOAT64_ARRAY:
        return PackedFloat64Array(p_value);
    case Variant::PACKED_STRING_ARRAY:
        return PackedStringArray(p_value);
    case Variant::PACKED_VECTOR2_ARRAY:
        return PackedVector2Array(p_value);
    case Variant::PACKED_VECTOR3_ARRAY:
        return PackedVector3Array(p_value);
    case Variant::PACKED_COLOR_ARRAY:
        return PackedColorArray(p_value);
    default:
        return Variant();
    }
}

} // namespace standin

namespace {

// Used for error messages: an object array restricted to a class is named by that class, any other
// by its built-in type.
String type_text(const _ArrayData &p_data) {
    return p_data.type == Variant::OBJECT && !p_data.class_name.is_empty()
               ? String(p_data.class_name)
               : Variant::get_type_name(p_data.type);
}

// A value as a typed array stores it, or false (with an engine error) when it does not fit.
bool fit(const _ArrayData &p_data, const Variant &p_value, Variant &r_stored, const char *p_operation) {
    if (!p_data.typed) {
        r_stored = p_value;
        return true;
    }
    const Variant::Type from = p_value.get_type();
    if (p_data.type == Variant::OBJECT) {
        // A null or freed object has no live instance to ask for its class, so it fits an object
        // array of any class.
        Object *obj = p_value.get_validated_object();
        bool ok = from == Variant::NIL || (from == Variant::OBJECT && (!obj || p_data.class_name.is_empty() ||
                                                                       obj->is_class(p_data.class_name)));
        ERR_FAIL_COND_V_MSG(!ok, false,
                            String("Attempted to ") + p_operation + " a variable of type '" +
                                Variant::get_type_name(from) + "' into a TypedArray of type '" +
                                type_text(p_data) + "'.");
        // Nil is stored as a null object, so the slot still holds an object value.
        r_stored = from == Variant::NIL ? Variant((Object *)nullptr) : p_value;
        return true;
    }
    // Nil is refused for built-in element types whatever can_convert_strict says about it; only
    // object and untyped arrays take it.
    ERR_FAIL_COND_V_MSG(!Variant::can_convert_strict(from, p_data.type) || from == Variant::NIL, false,
                        String("Attempted to ") + p_operation + " a variable of type '" +
                            Variant::get_type_name(from) + "' into a TypedArray of type '" +
                            type_text(p_data) + "'.");
    // A matching type is stored untouched. Otherwise the value is converted: 2.5 set into an INT
    // array is stored as 2.
    r_stored = from == p_data.type ? p_value : standin::convert_to(p_value, p_data.type);
    return true;
}

// Keeps "the operator does not apply to this pair" apart from a plain false, because extreme must
// give up on the former and carry on after the latter.
enum Compared { COMPARED_FALSE, COMPARED_TRUE, COMPARED_INVALID };

Compared compare(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
    Variant result;
    bool valid = false;
    Variant::evaluate(p_op, p_a, p_b, result, valid);
    if (!valid) return COMPARED_INVALID;
    return bool(result) ? COMPARED_TRUE : COMPARED_FALSE;
}

// min and max by the engine's operator: nil as soon as two elements have none.
Variant extreme(const _ArrayData &p_data, Variant::Operator p_beats) {
    if (p_data.items.empty()) return Variant();
    Variant best = p_data.items[0];
    for (size_t i = 1; i < p_data.items.size(); i++) {
        const Compared beats = compare(p_beats, p_data.items[i], best);
        if (beats == COMPARED_INVALID) return Variant();
        if (beats == COMPARED_TRUE) best = p_data.items[i];
    }
    return best;
}

// The value that resize puts into new slots: converting nil gives the type's default, such as 0
// for INT. Untyped and object arrays get plain nil.
Variant default_element(const _ArrayData &p_data) {
    if (!p_data.typed || p_data.type == Variant::OBJECT) return Variant();
    return standin::convert_to(Variant(), p_data.type);
}

} // namespace

Array::Array() : _p(std::make_shared<_ArrayData>()) {}
// Moving copies the pointer instead of taking it. Methods here dereference _p without a check, so
// the moved-from array must keep its storage; it goes on sharing it with the new one.
Array::Array(Array &&p_from) : _p(p_from._p) {}
Array &Array::operator=(Array &&p_from) {
    _p = p_from._p;
    return *this;
}
Array::~Array() = default;

// Shares the base's storage when the base already has exactly the requested type and class, so
// edits through either are seen by both. Otherwise it fills separate storage with converted
// elements. A request for NIL makes an untyped copy and never shares, because the first test
// requires a typed base.
Array::Array(const Array &p_base, int64_t p_type, const StringName &p_class_name, const Variant &)
    : _p(std::make_shared<_ArrayData>()) {
    const _ArrayData &base = *p_base._p;
    if (base.typed && base.type == Variant::Type(p_type) && base.class_name == p_class_name) {
        _p = p_base._p;
        return;
    }
    _standin_set_typed(p_type, p_class_name);
    // All or nothing, as the engine assigns: one element that does not fit leaves the array empty.
    std::vector<Variant> items;
    for (const Variant &item : base.items) {
        Variant stored;
        if (!fit(*_p, item, stored, "assign")) return;
        items.push_back(stored);
    }
    // The elements are collected in a local list and moved in only after the last one has passed
    // fit.
    _p->items = std::move(items);
}

// Sets the type information alone and neither checks nor converts elements already stored, so call
// it before filling the array. NIL means untyped.
void Array::_standin_set_typed(int64_t p_type, const StringName &p_class_name) {
    _p->typed = p_type != Variant::NIL;
    _p->type = Variant::Type(p_type);
    _p->class_name = p_class_name;
}

// Takes over the storage of a temporary Array converted from the packed value. Other handles on
// the previous storage keep it unchanged.
void Array::_from_packed(const Variant &p_packed) {
    _p = Array(p_packed)._p;
}

int64_t Array::size() const {
    return int64_t(_p->items.size());
}
bool Array::is_empty() const {
    return _p->items.empty();
}

void Array::clear() {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    // Elements are released after the list is emptied, so destructors they run see a consistent array.
    std::vector<Variant> old;
    old.swap(_p->items);
}

// The bindings dereference the element pointer the engine answers, which is null out of range.
const Variant &Array::operator[](int64_t p_index) const {
    if (p_index < 0 || p_index >= size()) _standin_crash_bad_index(__FUNCTION__, p_index, size(), "size()");
    return _p->items[size_t(p_index)];
}

Variant &Array::operator[](int64_t p_index) {
    if (p_index < 0 || p_index >= size()) _standin_crash_bad_index(__FUNCTION__, p_index, size(), "size()");
    return _p->items[size_t(p_index)];
}

// The engine's own method: out of range it reports and answers null.
Variant Array::get(int64_t p_index) const {
    ERR_FAIL_INDEX_V(p_index, size(), Variant());
    return _p->items[size_t(p_index)];
}

// A negative index is an error here, unlike in insert, pop_at and remove_at, which count it from
// the end. A value that does not fit leaves the old element in place.
void Array::set(int64_t p_index, const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    ERR_FAIL_INDEX(p_index, size());
    Variant stored;
    if (!fit(*_p, p_value, stored, "set")) return;
    _p->items[size_t(p_index)] = stored;
}

void Array::push_back(const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant stored;
    if (!fit(*_p, p_value, stored, "push_back")) return;
    // Appends the separate copy made by fit, so p_value may itself refer to an element of this
    // array even if the list reallocates.
    _p->items.push_back(stored);
}

void Array::append(const Variant &p_value) {
    push_back(p_value);
}

void Array::append_array(const Array &p_array) {
    // The copy makes appending an array to itself work: [1, 2] becomes [1, 2, 1, 2], whereas
    // looping over the live list would read it while it grows. Each item is checked on its own, so
    // one that does not fit is skipped with an error and the rest still go in.
    std::vector<Variant> items = p_array._p->items;
    for (const Variant &item : items) push_back(item);
}

void Array::push_front(const Variant &p_value) {
    insert(0, p_value);
}

Variant Array::pop_back() {
    ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
    if (_p->items.empty()) return Variant();
    Variant v = _p->items.back();
    _p->items.pop_back();
    return v;
}

Variant Array::pop_front() {
    return pop_at(0);
}

// Negative positions count from the end: with three elements, -1 becomes 2, while -4 becomes -1
// and is reported. An empty array answers nil without an error, which also covers pop_front.
Variant Array::pop_at(int64_t p_position) {
    ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
    if (_p->items.empty()) return Variant();
    if (p_position < 0) p_position += size();
    ERR_FAIL_INDEX_V(p_position, size(), Variant());
    Variant v = _p->items[size_t(p_position)];
    _p->items.erase(_p->items.begin() + p_position);
    return v;
}

int64_t Array::resize(int64_t p_size) {
    ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
    ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
    if (p_size < size()) {
        // Removed elements die after the array has its new size.
        std::vector<Variant> removed(std::make_move_iterator(_p->items.begin() + p_size),
                                     std::make_move_iterator(_p->items.end()));
        _p->items.resize(size_t(p_size));
        return OK;
    }
    // Growing a typed array must not leave nil in slots of a built-in type, hence the default
    // element. An unchanged size also comes through here and alters nothing.
    _p->items.resize(size_t(p_size), default_element(*_p));
    return OK;
}

int64_t Array::insert(int64_t p_position, const Variant &p_value) {
    ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
    if (p_position < 0) p_position += size();
    // The position may equal size(), which appends; that is why the bound is one larger. Negative
    // positions are resolved against the old size, so -1 on three elements becomes 2 and inserts
    // before the last one.
    ERR_FAIL_INDEX_V(p_position, size() + 1, ERR_INVALID_PARAMETER);
    Variant stored;
    if (!fit(*_p, p_value, stored, "insert")) return ERR_INVALID_PARAMETER;
    _p->items.insert(_p->items.begin() + p_position, stored);
    return OK;
}

void Array::remove_at(int64_t p_position) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    if (p_position < 0) p_position += size();
    ERR_FAIL_INDEX(p_position, size());
    // Holds the element until the function returns, so a destructor it triggers runs after the
    // list has closed the gap.
    Variant removed = _p->items[size_t(p_position)];
    _p->items.erase(_p->items.begin() + p_position);
}

// Unlike find, erase matches by the engine's own Variant equality: the same type and value only.
void Array::erase(const Variant &p_value) {
    for (size_t i = 0; i < _p->items.size(); i++) {
        if (_p->items[i].hash_compare(p_value)) {
            // Only the first match goes. The read-only check sits in remove_at, so a search
            // without a match reports nothing even on a read-only array.
            remove_at(int64_t(i));
            return;
        }
    }
}

void Array::fill(const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant stored;
    // The value is checked and converted once, before the loop, so a misfit changes no element.
    if (!fit(*_p, p_value, stored, "fill")) return;
    for (Variant &item : _p->items) item = stored;
}

Variant Array::front() const {
    ERR_FAIL_COND_V_MSG(_p->items.empty(), Variant(), "Can't take value from empty array.");
    return _p->items.front();
}

Variant Array::back() const {
    ERR_FAIL_COND_V_MSG(_p->items.empty(), Variant(), "Can't take value from empty array.");
    return _p->items.back();
}

// Unlike rfind and the packed arrays' find, the engine's Array::find takes no offset from the end: a
// negative start finds nothing.
int64_t Array::find(const Variant &p_what, int64_t p_from) const {
    if (p_from < 0) return -1;
    for (int64_t i = p_from; i < size(); i++) {
        if (standin::string_like_equal(_p->items[size_t(i)], p_what)) return i;
    }
    return -1;
}

// A start before the first element or past the last searches from the last.
int64_t Array::rfind(const Variant &p_what, int64_t p_from) const {
    if (p_from < 0) p_from = size() + p_from;
    // With four elements, -2 becomes 2, while -9 becomes -5 and falls back to 3. On an empty array
    // the start becomes -1, so the loop is skipped and the answer is -1.
    if (p_from < 0 || p_from >= size()) p_from = size() - 1;
    for (int64_t i = p_from; i >= 0; i--) {
        if (standin::string_like_equal(_p->items[size_t(i)], p_what)) return i;
    }
    return -1;
}

int64_t Array::count(const Variant &p_value) const {
    int64_t n = 0;
    for (const Variant &item : _p->items) n += standin::string_like_equal(item, p_value) ? 1 : 0;
    return n;
}

bool Array::has(const Variant &p_value) const {
    return find(p_value) >= 0;
}

void Array::reverse() {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    std::reverse(_p->items.begin(), _p->items.end());
}

void Array::sort() {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    standin::engine_sort(_p->items.data(), size(), [](const Variant &p_a, const Variant &p_b) {
        // A pair the operator cannot order counts as not less, so mixed types do not stop the
        // sort.
        return compare(Variant::OP_LESS, p_a, p_b) == COMPARED_TRUE;
    });
}

Array Array::slice(int64_t p_begin, int64_t p_end, int64_t p_step, bool p_deep) const {
    Array out;
    out._p->typed = _p->typed;
    out._p->type = _p->type;
    out._p->class_name = _p->class_name;
    // The type is copied before this check, so even the failed call returns an empty array of the
    // right type.
    ERR_FAIL_COND_V_MSG(p_step == 0, out, "Slice step cannot be zero.");
    const int64_t n = size();
    // Negative bounds count from the end: on five elements, slice(1, -1, 2) has its end at 4 and
    // takes indices 1 and 3.
    if (p_begin < 0) p_begin += n;
    if (p_end < 0) p_end += n;
    if (p_step > 0) {
        p_begin = std::clamp<int64_t>(p_begin, 0, n);
        p_end = std::clamp<int64_t>(p_end, 0, n);
        for (int64_t i = p_begin; i < p_end; i += p_step) {
            out._p->items.push_back(p_deep ? _p->items[size_t(i)].duplicate(true) : _p->items[size_t(i)]);
        }
    } else {
        // Walking backwards, the exclusive end must be able to lie before index 0, so the range
        // starts at -1. On five elements, end -6 becomes -1 and a walk from 4 by -2 takes 4, 2 and
        // 0; end -1 means index 4 and gives nothing. An empty array clamps both bounds to -1.
        p_begin = std::clamp<int64_t>(p_begin, -1, n - 1);
        p_end = std::clamp<int64_t>(p_end, -1, n - 1);
        for (int64_t i = p_begin; i > p_end; i += p_step) {
            out._p->items.push_back(p_deep ? _p->items[size_t(i)].duplicate(true) : _p->items[size_t(i)]);
        }
    }
    return out;
}

Array Array::duplicate(bool p_deep) const {
    return slice(0, size(), 1, p_deep);
}

Variant Array::max() const {
    return extreme(*_p, Variant::OP_GREATER);
}

Variant Array::min() const {
    return extreme(*_p, Variant::OP_LESS);
}

int64_t Array::hash() const {
    return recursive_hash(0);
}

// Chains the element hashes in order, starting from the array type tag. Element type and read-only
// flag stay out of the hash, matching recursive_equal, which ignores them too.
uint32_t Array::recursive_hash(int p_depth) const {
    uint32_t h = standin::hash_one_32(Variant::ARRAY);
    for (const Variant &item : _p->items) h = standin::hash_one_32(item.recursive_hash(p_depth + 1), h);
    return standin::hash_fmix32(h);
}

bool Array::is_typed() const {
    return _p->typed;
}

// Needs an exact match of type and class name; a derived class does not count as the same.
bool Array::is_same_typed(const Array &p_array) const {
    return _p->typed == p_array._p->typed && _p->type == p_array._p->type &&
           _p->class_name == p_array._p->class_name;
}

int64_t Array::get_typed_builtin() const {
    return _p->typed ? _p->type : Variant::NIL;
}

StringName Array::get_typed_class_name() const {
    return _p->class_name;
}

Variant Array::get_typed_script() const {
    return Variant();
}

// The flag lives in the shared storage, so every handle on it becomes read-only at once.
void Array::make_read_only() {
    _p->read_only = true;
}

bool Array::is_read_only() const {
    return _p->read_only;
}

bool Array::operator==(const Array &p_array) const {
    return recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
    // Shared storage is equal by definition, which also lets an array that contains itself be
    // compared with itself.
    if (_p == p_array._p) return true;
    if (size() != p_array.size()) return false;
    // Two separate arrays that each contain themselves would recurse without end. Past the limit
    // the pair counts as equal, so the outer comparison can finish.
    if (p_recursion_count > standin::MAX_RECURSION) {
        ERR_PRINT("Max recursion reached");
        return true;
    }
    for (size_t i = 0; i < _p->items.size(); i++) {
        if (!_p->items[i]._hash_compare(p_array._p->items[i], p_recursion_count + 1, false)) return false;
    }
    return true;
}

} // namespace godot
