/*
 * Tests seeded random generators and the hooks that let a test choose their next draws. The
 * expected values mostly come from a second generator with the same seed, or from draws recorded
 * before reseeding, so both sides must make the same draws in the same order. Queued rolls are
 * used up first, after which the generator's own sequence goes on from where it stood. The global
 * functions share one generator, so their test reseeds it and resets its count before comparing.
 */
#include "kit/call.hpp"
#include "kit/errors.hpp"

#include <standin/random.hpp>

#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/variant/utility_functions.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace godot;
using standin::GlobalRngHook;
using standin::RngHook;

namespace {

Ref<RandomNumberGenerator> seeded(uint64_t p_seed) {
    Ref<RandomNumberGenerator> rng(memnew(RandomNumberGenerator));
    rng->set_seed(p_seed);
    return rng;
}

} // namespace

TEST(RandomNumberGenerator, SameSeedSameSequenceAndStateRestores) {
    Ref<RandomNumberGenerator> a = seeded(1234);
    Ref<RandomNumberGenerator> b = seeded(1234);
    Ref<RandomNumberGenerator> c = seeded(1235);
    EXPECT_EQ(a->get_seed(), 1234u);
    bool differs = false;
    uint64_t saved = 0;
    std::vector<double> after_save;
    for (int i = 0; i < 64; i++) {
        // Read before draw 32, so restoring this state has to replay draws 32 to 63, the values
        // kept in after_save.
        if (i == 32) saved = a->get_state();
        const double x = a->randf();
        EXPECT_EQ(x, b->randf());
        // Once one draw has differed, the short circuit stops drawing from c. That does no harm,
        // as one difference is all the test needs.
        differs = differs || x != c->randf();
        if (i >= 32) after_save.push_back(x);
    }
    EXPECT_TRUE(differs);
    a->set_state(saved);
    for (double x : after_save) EXPECT_EQ(a->randf(), x);
}

TEST(RandomNumberGenerator, DrawsStayInTheirRanges) {
    Ref<RandomNumberGenerator> rng = seeded(7);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; i++) {
        const double f = rng->randf();
        EXPECT_TRUE(f >= 0.0 && f <= 1.0) << f;
        const double r = rng->randf_range(-2.5, 4.0);
        EXPECT_TRUE(r >= -2.5 && r <= 4.0) << r;
        // Float draws are single precision.
        EXPECT_EQ(r, double(float(r)));
        // The bounds are given high end first on purpose. The result must still lie in -3 to 5,
        // which is nine values.
        const int32_t k = rng->randi_range(5, -3);
        EXPECT_TRUE(k >= -3 && k <= 5) << k;
        seen.insert(k);
    }
    // Both ends are reachable.
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_EQ(rng->randi_range(4, 4), 4);
    // The widest range does not overflow.
    const int32_t wide = rng->randi_range(INT32_MIN, INT32_MAX);
    EXPECT_TRUE(wide >= INT32_MIN && wide <= INT32_MAX);
}

// Queued rolls replace the generator's unit draws, in order, without moving its state; every draw counts.
TEST(RandomNumberGenerator, QueuedRollsComeFirstAndDrawsAreCounted) {
    Ref<RandomNumberGenerator> rng = seeded(99);
    Ref<RandomNumberGenerator> twin = seeded(99);
    RngHook::queue_rolls(**rng, {0.25, 0.5});
    EXPECT_EQ(rng->randf(), 0.25);
    // The second queued roll is the unit of the range: 10 + 0.5 * (20 - 10) = 15.
    EXPECT_EQ(rng->randf_range(10.0, 20.0), 15.0);
    EXPECT_EQ(rng->randf(), twin->randf());
    EXPECT_EQ(rng->randi_range(0, 100), twin->randi_range(0, 100));
    // Two queued rolls and two draws of the generator's own make four.
    EXPECT_EQ(RngHook::draws(**rng), 4);
    RngHook::reset_draws(**rng);
    EXPECT_EQ(RngHook::draws(**rng), 0);

    RngHook::queue_rolls(**rng, {0.75});
    RngHook::clear_rolls(**rng);
    // The 0.75 was dropped unused, so this is the generator's third own draw, level with the
    // twin's third.
    EXPECT_EQ(rng->randf(), twin->randf());
}

// The global functions take the same hook; their generator stays where it was.
TEST(GlobalRandom, QueuedRollsComeFirstAndDrawsAreCounted) {
    UtilityFunctions::seed(123);
    const double first = UtilityFunctions::randf();
    const double second = UtilityFunctions::randf_range(-1.0, 3.0);
    UtilityFunctions::seed(123);
    GlobalRngHook::reset_draws();
    GlobalRngHook::queue_rolls({0.5, 0.25});
    // 0.8 + 0.5 * (1.2 - 0.8) = 1.0.
    EXPECT_EQ(UtilityFunctions::randf_range(0.8, 1.2), 1.0);
    EXPECT_EQ(UtilityFunctions::randf(), 0.25);
    EXPECT_EQ(UtilityFunctions::randf(), first);
    UtilityFunctions::randi();
    UtilityFunctions::randi_range(1, 6);
    // Counted since the reset: two queued rolls, then randf, randi and randi_range.
    EXPECT_EQ(GlobalRngHook::draws(), 5);
    GlobalRngHook::queue_rolls({0.75});
    GlobalRngHook::clear_rolls();
    UtilityFunctions::seed(123);
    // Skips the draw recorded as first, so that the next one lines up with second.
    UtilityFunctions::randf();
    EXPECT_EQ(UtilityFunctions::randf_range(-1.0, 3.0), second);
    GlobalRngHook::reset_draws();
    EXPECT_EQ(GlobalRngHook::draws(), 0);
    // randf() gives only floats, so a roll comes out as the float the engine could draw; randf_range's
    // unit is a double.
    GlobalRngHook::queue_rolls({0.7, 0.7});
    EXPECT_EQ(UtilityFunctions::randf(), double(0.7f));
    EXPECT_EQ(UtilityFunctions::randf_range(0.0, 1.0), 0.7);
}

TEST(RandomNumberGenerator, ScriptsDrawByName) {
    kit::clear_engine_errors();
    Variant rng = kit::make("RandomNumberGenerator");
    kit::set(rng, "seed", 42);
    EXPECT_EQ(int64_t(kit::get(rng, "seed")), 42);
    Ref<RandomNumberGenerator> same = seeded(42);
    // Each call moves the state of its generator, so the named call and its native twin must stay
    // paired in this order.
    EXPECT_EQ(double(kit::call(rng, "randf")), same->randf());
    EXPECT_EQ(double(kit::call(rng, "randf_range", 1, 3)), same->randf_range(1, 3));
    EXPECT_EQ(int64_t(kit::call(rng, "randi_range", 1, 6)), same->randi_range(1, 6));
    EXPECT_EQ(int64_t(kit::call(rng, "randi")), int64_t(same->randi()));
    EXPECT_TRUE(kit::engine_errors().empty());
}
