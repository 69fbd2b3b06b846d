// The random functions against the engine's own draws: every value below was printed by Godot 4.6 (as the
// bytes of a double) for the same seed and the same calls, so a stand-in that spends one draw more or less,
// or rounds once more or less, fails here.

#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

using namespace godot;

namespace {

uint64_t bits(double p_x) {
    uint64_t out;
    std::memcpy(&out, &p_x, sizeof out);
    return out;
}

// What follows seed(s) then randf(): the global randf() spends one draw, so each later column is the
// engine's answer for the function called right after it, on a fresh seed(s) + randf().
struct AfterRandfCase {
    int64_t seed;
    uint64_t randf;
    int64_t randi;
    uint64_t randf_range; // randf_range(-2.5, 4.0)
    uint64_t randfn;      // randfn(1.0, 2.0)
    int64_t randi_range;  // randi_range(1, 6)
};

const AfterRandfCase AFTER_RANDF[] = {
    {0, 0x3fca452320000000, 1327520283, 0xbfd676805117b370, 0xbfec09f342a0b75c, 4},
    {1, 0x3fdafea860000000, 683407368, 0xbfed619bd03f3bf0, 0xc002d91e78f9f1e3, 1},
    {12345, 0x3fd3b108e0000000, 17539747, 0xc003aee9a00fd2aa, 0x401d48b031efc5d7, 2},
    {1099511627783, 0x3fe30a8840000000, 2007094037, 0xbfc73bd8a9a9fcc0, 0xbff7dd0c1e91bbde, 6},
};

TEST(GlobalRandom, RandfIsOneDrawInSinglePrecisionAsTheEngineDraws) {
    for (const AfterRandfCase &c : AFTER_RANDF) {
        SCOPED_TRACE(c.seed);
        UtilityFunctions::seed(c.seed);
        const double first = UtilityFunctions::randf();
        EXPECT_EQ(bits(first), c.randf) << first;
        EXPECT_EQ(first, double(float(first)));
        EXPECT_EQ(UtilityFunctions::randi(), c.randi);

        UtilityFunctions::seed(c.seed);
        UtilityFunctions::randf();
        const double range = UtilityFunctions::randf_range(-2.5, 4.0);
        EXPECT_EQ(bits(range), c.randf_range) << range;
        UtilityFunctions::seed(c.seed);
        UtilityFunctions::randf();
        const double normal = UtilityFunctions::randfn(1.0, 2.0);
        EXPECT_EQ(bits(normal), c.randfn) << normal;
        UtilityFunctions::seed(c.seed);
        UtilityFunctions::randf();
        EXPECT_EQ(UtilityFunctions::randi_range(1, 6), c.randi_range);
    }
}

// Single precision rounds the largest draws up to the divisor: the engine's randf() can answer 1.0. The
// second seed's draw, 0xFFFFFF80, lies halfway between two floats and rounds to the even one, 2^32.
TEST(GlobalRandom, RandfReachesOneFromTheLargestDraws) {
    for (int64_t seed : {int64_t(9485320), int64_t(64615263)}) {
        UtilityFunctions::seed(seed);
        EXPECT_EQ(UtilityFunctions::randf(), 1.0) << seed;
    }
}

// The other global functions in one run from seed(s): randf_range(-2.5, 4.0), randfn(1.0, 2.0),
// randi_range(-100, 100), randi(), each from where the one before left the generator.
struct InSequenceCase {
    int64_t seed;
    uint64_t randf_range;
    uint64_t randfn;
    int64_t randi_range;
    int64_t randi;
};

const InSequenceCase IN_SEQUENCE[] = {
    {0, 0xbff2f6b6d93dced0, 0x3ff3687982bc1bc6, -53, 1601767543},
    {1, 0xbfd6e746791d8670, 0x3fed1fe2b95b7f27, 25, 144778585},
    {12345, 0xbfeb9345ed76e9a0, 0x3fec6edad7cf9071, -12, 2491055202},
    {1099511627783, 0x400e4cdee0691884, 0x3ff4e5e479667b68, -8, 2585850735},
};

TEST(GlobalRandom, DrawsInSequenceAsTheEngineDraws) {
    for (const InSequenceCase &c : IN_SEQUENCE) {
        SCOPED_TRACE(c.seed);
        UtilityFunctions::seed(c.seed);
        const double range = UtilityFunctions::randf_range(-2.5, 4.0);
        EXPECT_EQ(bits(range), c.randf_range) << range;
        const double normal = UtilityFunctions::randfn(1.0, 2.0);
        EXPECT_EQ(bits(normal), c.randfn) << normal;
        EXPECT_EQ(UtilityFunctions::randi_range(-100, 100), c.randi_range);
        EXPECT_EQ(UtilityFunctions::randi(), c.randi);
    }
}

// The ends of randi_range are 32-bit ints in the engine: it wraps each end, then draws between the two.
TEST(GlobalRandom, RandiRangeTakesItsEndsAs32BitInts) {
    struct Case {
        int64_t from, to;
        int64_t after_seed[4]; // after seed(0), seed(1), seed(2), seed(3)
    } cases[] = {
        {0, 4294967295, {0, 0, -1, -1}},
        {0, 2147483648, {-2141309219, -1919035549, -1052643847, -4371179}},
        {-5, 4294967300, {-2, 2, -5, -1}},
        {0, 4294967296, {0, 0, 0, 0}},
        {-2147483648, 2147483647, {-1266006465, -335896151, 1094839802, -864900404}},
        {8589934592, 8589934602, {4, 5, 3, 8}},
    };
    for (const Case &c : cases) {
        for (int64_t seed = 0; seed < 4; seed++) {
            UtilityFunctions::seed(seed);
            EXPECT_EQ(UtilityFunctions::randi_range(c.from, c.to), c.after_seed[seed])
                << c.from << ".." << c.to << " after seed " << seed;
        }
    }
}

// A generator object seeded with s: randf(), randf_range(-2.5, 4.0), randi(), randi_range(-100, 100) in
// one run, then its state. Its randf() is the two-draw form, unlike the global one.
struct GeneratorCase {
    uint64_t seed;
    uint64_t randf;
    uint64_t randf_range;
    uint32_t randi;
    int32_t randi_range;
    int64_t state;
};

const GeneratorCase GENERATOR[] = {
    {0, 0x3fc9e40b40000000, 0xbffaf66e80000000, 2046399657u, 11, 5822712955866432040},
    {1, 0x3fd5177f00000000, 0xbfe677e0c0000000, 2873319489u, 19, -3865055664179818387},
    {12345, 0x3fd0217460000000, 0x3ffd558080000000, 85463406u, 98, 560928343928037253},
    {1099511627783, 0x3feef43a60000000, 0x3ff980d100000000, 2266482389u, -86, -7259908196674787829},
};

TEST(RandomNumberGenerator, DrawsAsTheEngineDraws) {
    for (const GeneratorCase &c : GENERATOR) {
        SCOPED_TRACE(c.seed);
        Ref<RandomNumberGenerator> rng(memnew(RandomNumberGenerator));
        rng->set_seed(c.seed);
        const double unit = rng->randf();
        EXPECT_EQ(bits(unit), c.randf) << unit;
        const double range = rng->randf_range(-2.5, 4.0);
        EXPECT_EQ(bits(range), c.randf_range) << range;
        EXPECT_EQ(rng->randi(), c.randi);
        EXPECT_EQ(rng->randi_range(-100, 100), c.randi_range);
        EXPECT_EQ(int64_t(rng->get_state()), c.state);
    }
}

} // namespace
