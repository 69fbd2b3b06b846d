#pragma once

// ValuePool: the arguments of a fuzzed call program. Every argument starts with an ArgKind byte; the bytes
// after it pick or build the value. Besides values built from the bytes (nested containers bounded in depth
// and size), a program reaches the surface test's hostile values, small ints that name live slots and
// handles, the objects it made (live or freed), canvas items, textures and what earlier calls returned.
//
// Other fuzz targets reuse it: build() makes any value the engine can store from a ByteSource, and a
// target with its own input format (a replication record, say) builds its leaves through it.

#include "byte_source.hpp"

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <vector>

namespace fuzz {

struct ValueBounds {
    int max_depth = 3; // containers nested in containers
    int max_items = 8; // entries of one container or packed array
    int max_text = 24; // bytes of one raw string
};

// The first byte of every argument.
enum ArgKind : uint8_t {
    ARG_HOSTILE = 0, // hostile_values(declared type)[next byte]
    ARG_BUILT = 1,   // a value of the declared type built from the bytes
    ARG_HANDLE = 2,  // a small int naming a live slot, a reserved slot or an edge of a store
    ARG_OBJECT = 3,  // an object of the pool, live or freed
    ARG_RETURN = 4,  // a value an earlier call returned
    ARG_TYPED = 5,   // an index into BUILT_TYPES, then a value of that type (type confusion)
    ARG_NIL = 6,
    ARG_KIND_COUNT = 7,
};

// The types build() makes; ARG_TYPED picks among them by index.
extern const godot::Variant::Type BUILT_TYPES[];
extern const size_t BUILT_TYPE_COUNT;
size_t built_type_index(godot::Variant::Type p_type);

// Sub-choices of INT and FLOAT builds (the low two bits of their first byte).
enum NumberForm : uint8_t { NUMBER_SMALL = 0, NUMBER_RAW = 1, NUMBER_HANDLE = 2, NUMBER_EDGE = 3 };
// Sub-choices of a handle (the low two bits of its byte; the other six pick within).
enum HandleForm : uint8_t { HANDLE_SMALL = 0, HANDLE_LIVE = 1, HANDLE_RETURNED = 2, HANDLE_EDGE = 3 };
// Sub-choice of a STRING build.
enum TextForm : uint8_t { TEXT_WORD = 0, TEXT_RAW = 1 };

class ValuePool {
public:
    // The first objects of every program: a plain Object, a canvas item, then a texture; hostile values
    // refer to the first two.
    static constexpr size_t PLAIN = 0;
    static constexpr size_t CANVAS = 1;
    static constexpr size_t RETURNS_KEPT = 8;

    // p_words: the names the library reacts to (methods, properties, fields), which strings are often drawn
    // from; they must outlive the pool.
    explicit ValuePool(const std::vector<godot::String> &p_words, ValueBounds p_bounds = ValueBounds())
        : words(p_words), bounds_(p_bounds) {}

    std::vector<godot::Variant> objects; // in the order made or met; freed ones stay, dropped refs are nil
    std::vector<godot::Variant> returns; // the last RETURNS_KEPT call results, oldest first
    const std::vector<godot::String> &words;

    void keep_return(const godot::Variant &p_value);

    // One argument for a parameter of type p_declared (NIL: any) of a call on p_self.
    godot::Variant argument(ByteSource &p_in, godot::Variant::Type p_declared, const godot::Variant &p_self);
    // A value of the type; containers at depth max_depth come back empty.
    godot::Variant build(ByteSource &p_in, godot::Variant::Type p_type, int p_depth = 0);
    godot::Variant build_any(ByteSource &p_in, int p_depth);
    godot::Variant object(ByteSource &p_in) const;
    int64_t handle(ByteSource &p_in) const;

private:
    ValueBounds bounds_;

    float real(ByteSource &p_in) { return float(double(build(p_in, godot::Variant::FLOAT))); }
    godot::Variant rid(ByteSource &p_in) const;
    size_t items(ByteSource &p_in) { return p_in.below(size_t(bounds_.max_items) + 1); }
};

// Handles the stores hand out now (live enemy slots, and the handles of later stores), in a fixed order.
std::vector<int64_t> live_handles();

} // namespace fuzz
