/*
 * Turns the fuzzer's bytes into the Variants a call program passes. argument() reads a kind and
 * then takes a hostile value, a handle, a pool object, an earlier result or a freshly built value.
 * build() works by type: numbers and strings read a form first, while vectors, containers and
 * packed arrays are put together from smaller builds. The result depends on the bytes and also on
 * the pool, the kept results and the live slots at that moment, so a replay gives the same values
 * only if the earlier operations ran the same way. The order in which bytes are read is part of
 * the input format.
 */
#include "value_pool.hpp"

#include "kit/hostile.hpp"

#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rect2i.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform2d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>

#include <cfloat>
#include <cmath>
#include <limits>

namespace fuzz {

using namespace godot;

// The position in this table is what an input encodes, so inserting or reordering entries changes
// what saved raw inputs mean. NIL must stay first, as built_type_index falls back to 0.
const Variant::Type BUILT_TYPES[] = {
    Variant::NIL,
    Variant::BOOL,
    Variant::INT,
    Variant::FLOAT,
    Variant::STRING,
    Variant::VECTOR2,
    Variant::VECTOR2I,
    Variant::RECT2,
    Variant::RECT2I,
    Variant::TRANSFORM2D,
    Variant::COLOR,
    Variant::STRING_NAME,
    Variant::RID,
    Variant::OBJECT,
    Variant::CALLABLE,
    Variant::DICTIONARY,
    Variant::ARRAY,
    Variant::PACKED_BYTE_ARRAY,
    Variant::PACKED_INT32_ARRAY,
    Variant::PACKED_INT64_ARRAY,
    Variant::PACKED_FLOAT32_ARRAY,
    Variant::PACKED_FLOAT64_ARRAY,
    Variant::PACKED_STRING_ARRAY,
    Variant::PACKED_VECTOR2_ARRAY,
    Variant::PACKED_COLOR_ARRAY,
};
// Counted here because the header declares the array without a size, and sizeof needs the full
// definition.
const size_t BUILT_TYPE_COUNT = sizeof(BUILT_TYPES) / sizeof(BUILT_TYPES[0]);

// The inverse of indexing BUILT_TYPES: BOOL gives 1, VECTOR2 gives 5. A type missing from the
// table gives 0, which a caller cannot tell from NIL.
size_t built_type_index(Variant::Type p_type) {
    for (size_t i = 0; i < BUILT_TYPE_COUNT; i++) {
        if (BUILT_TYPES[i] == p_type) return i;
    }
    return 0;
}

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Integers at the edges of the library's conversions and counts.
constexpr int64_t EDGE_INTS[] = {0,         -1,        1,       INT32_MAX, INT32_MIN, int64_t(INT32_MAX) + 1,
                                 INT64_MAX, INT64_MIN, 1 << 16, 1 << 24,   -(1 << 30)};
// DBL_MAX and 3.5e38 are finite doubles beyond the largest float, about 3.4e38, and 1e-40 lies
// below the smallest normal float, so these entries probe the narrowing to float as well as the
// arithmetic.
constexpr double EDGE_REALS[] = {NaN, INF, -INF, 0.0, -0.0, 1e30, -1e30, 1e-40, DBL_MAX, 3.5e38, 0.5};

// N is deduced from the table, so a new entry is reachable at once, but it also shifts what
// existing bytes pick.
template <typename T, size_t N>
T pick(ByteSource &p_in, const T (&p_table)[N]) {
    return p_table[p_in.below(N)];
}

// A packed array of p_count elements, each made by p_make in order.
template <typename Packed, typename Make>
Packed filled(size_t p_count, Make p_make) {
    Packed out;
    for (size_t i = 0; i < p_count; i++) out.push_back(p_make());
    return out;
}

} // namespace

void ValuePool::keep_return(const Variant &p_value) {
    // The oldest result goes first: a ninth one pushes out the first and moves the others down an
    // index. The test is for equality, so the bound holds as long as results are added only
    // through here.
    if (returns.size() == RETURNS_KEPT) returns.erase(returns.begin());
    returns.push_back(p_value);
}

Variant ValuePool::argument(ByteSource &p_in, Variant::Type p_declared, const Variant &p_self) {
    switch (p_in.below(ARG_KIND_COUNT)) {
    case ARG_HOSTILE: {
        // A pool that does not hold its first objects yet gives nil in their place instead of an
        // index past the end.
        const Variant plain = objects.size() > PLAIN ? objects[PLAIN] : Variant();
        const Variant canvas = objects.size() > CANVAS ? objects[CANVAS] : Variant();
        const std::vector<Variant> values = kit::hostile_values(p_declared, plain, canvas, p_self);
        return values[p_in.below(values.size())];
    }
    case ARG_BUILT:
        // A parameter declared NIL accepts anything, and build() would return only null for that
        // type, so the type is drawn from the input too.
        return p_declared == Variant::NIL ? build_any(p_in, 0) : build(p_in, p_declared);
    case ARG_HANDLE:
        return handle(p_in);
    case ARG_OBJECT:
        return object(p_in);
    case ARG_RETURN:
        return returns.empty() ? Variant() : returns[p_in.below(returns.size())];
    case ARG_TYPED:
        return build_any(p_in, 0);
    default:
        return Variant();
    }
}

// Passes the depth on unchanged; the container cases of build() are the ones that add a level.
Variant ValuePool::build_any(ByteSource &p_in, int p_depth) {
    return build(p_in, BUILT_TYPES[p_in.below(BUILT_TYPE_COUNT)], p_depth);
}

Variant ValuePool::object(ByteSource &p_in) const {
    return objects.empty() ? Variant() : objects[p_in.below(objects.size())];
}

// One byte carries both choices: the low two bits are the form, the upper six an index from 0 to
// 63. Byte 41 means form 1 (live) and index 10, which with three live slots picks 10 % 3 = 1, the
// second one. Where the live or returned list is empty, the bare index is the handle.
int64_t ValuePool::handle(ByteSource &p_in) const {
    const uint8_t b = p_in.byte();
    const uint32_t index = b >> 2;
    switch (b & 3) {
    case HANDLE_SMALL:
        // Shifted down by 8 to cover -8 to 55, so negative handles come up too.
        return int64_t(index) - 8;
    case HANDLE_LIVE: {
        const std::vector<int64_t> live = live_handles();
        return live.empty() ? int64_t(index) : live[index % live.size()];
    }
    case HANDLE_RETURNED: {
        std::vector<int64_t> ints;
        for (const Variant &value : returns) {
            // Results of other types are skipped, not converted, so the index counts integer
            // results only.
            if (value.get_type() == Variant::INT) ints.push_back(int64_t(value));
        }
        return ints.empty() ? int64_t(index) : ints[index % ints.size()];
    }
    default: {
        // Around the end of the handle space: the last slot, the first one past it.
        const std::vector<int64_t> live = live_handles();
        // The highest live slot, or 2 when nothing is live. With a top of 9, index 13 takes entry
        // 13 % 8 = 5, which is top + 1 = 10.
        const int64_t top = live.empty() ? 2 : live.back();
        const int64_t edges[] = {0, 1, 2, top - 1, top, top + 1, top + 2, 64};
        return edges[index % 8];
    }
    }
}

Variant ValuePool::rid(ByteSource &p_in) const {
    // The object is picked before the form is read, so all four forms use up that pick, even the
    // two that ignore it. A freed object or one of the wrong class gives an empty RID.
    const Variant target = object(p_in);
    switch (p_in.byte() & 3) {
    case 0:
        return RID();
    case 1:
        if (CanvasItem *ci = Object::cast_to<CanvasItem>(target.get_validated_object()))
            return ci->get_canvas_item();
        return RID();
    case 2:
        if (Texture2D *texture = Object::cast_to<Texture2D>(target.get_validated_object()))
            return texture->get_rid();
        return RID();
    default:
        return make_standin_rid(p_in.byte());
    }
}

Variant ValuePool::build(ByteSource &p_in, Variant::Type p_type, int p_depth) {
    switch (p_type) {
    case Variant::NIL:
        return Variant();
    case Variant::BOOL:
        return (p_in.byte() & 1) != 0;
    case Variant::INT:
        switch (p_in.byte() & 3) {
        case NUMBER_SMALL:
            // Read as signed, giving -128 to 127: byte 0xFE is -2.
            return int64_t(int8_t(p_in.byte()));
        case NUMBER_RAW:
            return p_in.i64();
        case NUMBER_HANDLE:
            return handle(p_in);
        default:
            return pick(p_in, EDGE_INTS);
        }
    case Variant::FLOAT:
        switch (p_in.byte() & 3) {
        case NUMBER_SMALL:
            // Quarter steps from -32.0 to 31.75, all exact in a float; byte 6 gives 1.5.
            return double(int8_t(p_in.byte())) / 4.0;
        case NUMBER_RAW:
            return p_in.f64();
        case NUMBER_HANDLE:
            // In a FLOAT build this form reads a 32-bit float rather than a handle, a value that
            // real() can narrow without changing it.
            return double(p_in.f32());
        default:
            return pick(p_in, EDGE_REALS);
        }
    case Variant::STRING: {
        if ((p_in.byte() & 1) == TEXT_WORD) return words.empty() ? String() : words[p_in.below(words.size())];
        // The added one makes max_text itself reachable, so the default bounds give 0 to 24 bytes.
        const size_t length = p_in.below(size_t(bounds_.max_text) + 1);
        std::string bytes;
        for (size_t i = 0; i < length; i++) bytes.push_back(char(p_in.byte()));
        return String::utf8(bytes.data(), int64_t(bytes.size()));
    }
    case Variant::STRING_NAME:
        return StringName(String(build(p_in, Variant::STRING)));
    case Variant::VECTOR2: {
        // x is read in its own statement because C++ leaves the order of function arguments open;
        // with two reads inside the call, compilers could swap the components. The other compound
        // types keep at most one read in the call for the same reason.
        const float x = real(p_in);
        return Vector2(x, real(p_in));
    }
    case Variant::VECTOR2I: {
        // Only the low 32 bits survive, so the edge value INT32_MAX + 1 becomes INT32_MIN.
        const int32_t x = int32_t(int64_t(build(p_in, Variant::INT)));
        return Vector2i(x, int32_t(int64_t(build(p_in, Variant::INT))));
    }
    case Variant::RECT2: {
        const float x = real(p_in), y = real(p_in), w = real(p_in);
        return Rect2(x, y, w, real(p_in));
    }
    case Variant::RECT2I: {
        int32_t v[4];
        for (int32_t &c : v) c = int32_t(int64_t(build(p_in, Variant::INT)));
        return Rect2i(v[0], v[1], v[2], v[3]);
    }
    case Variant::TRANSFORM2D: {
        float v[6];
        for (float &c : v) c = real(p_in);
        return Transform2D(v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    case Variant::COLOR: {
        const float r = real(p_in), g = real(p_in), b = real(p_in);
        return Color(r, g, b, real(p_in));
    }
    case Variant::RID:
        return rid(p_in);
    case Variant::OBJECT:
        return object(p_in);
    case Variant::CALLABLE: {
        const Variant target = object(p_in);
        // The name is read even when the target turns out to be nil or freed, so the bytes used do
        // not depend on whether the object is still alive.
        const Variant name = build(p_in, Variant::STRING);
        Object *obj = target.get_validated_object();
        return obj ? Variant(Callable(obj, StringName(String(name)))) : Variant(Callable());
    }
    case Variant::DICTIONARY: {
        Dictionary d;
        // The count is read before the depth test, so a container at the limit still uses it up.
        // With max_depth 3, containers at depths 0, 1 and 2 can have entries and one at depth 3
        // comes back empty.
        const size_t n = items(p_in);
        if (p_depth >= bounds_.max_depth) return d;
        for (size_t i = 0; i < n; i++) {
            // Kept in a local so that the key's bytes come before the value's; inside the
            // assignment the right side would be evaluated first. A repeated key overwrites, so
            // the result can hold fewer than n entries.
            const Variant key = build_any(p_in, p_depth + 1);
            d[key] = build_any(p_in, p_depth + 1);
        }
        return d;
    }
    case Variant::ARRAY: {
        Array a;
        const size_t n = items(p_in);
        if (p_depth >= bounds_.max_depth) return a;
        for (size_t i = 0; i < n; i++) a.push_back(build_any(p_in, p_depth + 1));
        return a;
    }
    case Variant::PACKED_BYTE_ARRAY:
        // items() is evaluated as an argument, before filled() first calls the lambda, so the
        // count's bytes precede those of the elements here and in the packed cases below.
        return filled<PackedByteArray>(items(p_in), [&] { return p_in.byte(); });
    case Variant::PACKED_INT32_ARRAY:
        return filled<PackedInt32Array>(items(p_in),
                                        [&] { return int32_t(int64_t(build(p_in, Variant::INT))); });
    case Variant::PACKED_INT64_ARRAY:
        return filled<PackedInt64Array>(items(p_in), [&] { return int64_t(build(p_in, Variant::INT)); });
    case Variant::PACKED_FLOAT32_ARRAY:
        return filled<PackedFloat32Array>(items(p_in), [&] { return real(p_in); });
    case Variant::PACKED_FLOAT64_ARRAY:
        // Builds the FLOAT directly instead of through real(), which would cut each element to
        // float precision.
        return filled<PackedFloat64Array>(items(p_in), [&] { return double(build(p_in, Variant::FLOAT)); });
    case Variant::PACKED_STRING_ARRAY:
        return filled<PackedStringArray>(items(p_in), [&] { return String(build(p_in, Variant::STRING)); });
    case Variant::PACKED_VECTOR2_ARRAY:
        return filled<PackedVector2Array>(items(p_in),
                                          [&] { return Vector2(build(p_in, Variant::VECTOR2)); });
    case Variant::PACKED_COLOR_ARRAY:
        return filled<PackedColorArray>(items(p_in), [&] { return Color(build(p_in, Variant::COLOR)); });
    default:
        // Types the engine build cannot store here (3D values) and the rest: the script's null.
        return Variant();
    }
}

} // namespace fuzz
