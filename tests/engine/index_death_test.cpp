// Out of range, the engine reports an index error and answers a null element pointer, which the bindings'
// operator[] dereferences: the game crashes, and so does the stand-in. The engine's own get and set only
// report (Containers.MisuseReportsAnEngineErrorAndKeepsRunning).

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/string.hpp>

#include <gtest/gtest.h>

using namespace godot;

namespace {

// Both forms of operator[] on a two-element container, and on an empty one, past either end.
template <typename Container>
void expect_index_out_of_range_ends_the_program() {
    Container two;
    two.resize(2);
    const Container &read = two;
    (void)read[0];
    (void)two[1];
    EXPECT_DEATH((void)read[2], "Index p_index = 2 is out of bounds");
    EXPECT_DEATH((void)read[-1], "Index p_index = -1 is out of bounds");
    EXPECT_DEATH((void)two[2], "Index p_index = 2 is out of bounds");
    EXPECT_DEATH((void)two[-1], "Index p_index = -1 is out of bounds");
    Container empty;
    const Container &read_empty = empty;
    EXPECT_DEATH((void)read_empty[0], "Index p_index = 0 is out of bounds");
    EXPECT_DEATH((void)empty[0], "Index p_index = 0 is out of bounds");
}

TEST(IndexDeathTest, ArrayIndexOutOfRangeEndsTheProgram) {
    expect_index_out_of_range_ends_the_program<Array>();
}

TEST(IndexDeathTest, PackedArrayIndexOutOfRangeEndsTheProgram) {
    expect_index_out_of_range_ends_the_program<PackedByteArray>();
    expect_index_out_of_range_ends_the_program<PackedInt32Array>();
    expect_index_out_of_range_ends_the_program<PackedInt64Array>();
    expect_index_out_of_range_ends_the_program<PackedFloat32Array>();
    expect_index_out_of_range_ends_the_program<PackedFloat64Array>();
    expect_index_out_of_range_ends_the_program<PackedStringArray>();
    expect_index_out_of_range_ends_the_program<PackedVector2Array>();
    expect_index_out_of_range_ends_the_program<PackedVector3Array>();
    expect_index_out_of_range_ends_the_program<PackedColorArray>();
}

// The engine's check lets a String's index reach the terminating zero; an empty String has no storage, so
// even index 0 answers null.
TEST(IndexDeathTest, StringIndexPastTheTerminatorEndsTheProgram) {
    String ab = "ab";
    const String &read = ab;
    EXPECT_EQ(read[1], U'b');
    EXPECT_EQ(read[2], U'\0');
    EXPECT_DEATH((void)read[3], "Index p_index = 3 is out of bounds");
    EXPECT_DEATH((void)read[-1], "Index p_index = -1 is out of bounds");
    EXPECT_DEATH((void)ab[3], "Index p_index = 3 is out of bounds");
    const String empty;
    EXPECT_DEATH((void)empty[0], "CRASH: operator\\[\\]");
}

} // namespace
