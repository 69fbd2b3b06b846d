// Hits as scripts apply them: knockback and damage with their flash and status rules, and the batch hits
// that roll with a generator whose rolls the tests choose. Each table row states the rolls it queues and
// how many the call consumed, since the order of the draws is part of the contract.

#include "enemy_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "kit/call.hpp"
#include "kit/classes.hpp"

#include <standin/random.hpp>

#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using enemytest::dict;
using standin::RngHook;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Copies in order, so index i of the vector stays index i of the packed array that the call
// receives. An empty vector gives an empty array, which the rows for a missing forced or ks list
// depend on.
template <typename Packed, typename T>
Packed packed(const std::vector<T> &p_items) {
    Packed a;
    for (const T &item : p_items) a.push_back(item);
    return a;
}

// Stat arrays: crit chance, crit bonus, burn, bleed, freeze, poison, leech, then index 7 and 8.
PackedFloat64Array stats(std::vector<double> p_values) {
    return packed<PackedFloat64Array>(p_values);
}

// Joins script-style calls on enemies with a generator whose rolls are queued. A test makes its
// enemies, sets fields by name, queues rolls, makes the call, then reads the fields and the draw
// count back. The helpers are public, as the setup functions in the tables reach them through an
// EnemyHitsTest reference, where protected access from the test's own subclass would not compile.
class EnemyHitsTest : public enemytest::SimEnemiesTest {
public:
    using SimEnemiesTest::call;
    void SetUp() override {
        SimEnemiesTest::SetUp();
        rng_ref.instantiate();
        rng_ref->set_seed(1);
        // The same generator in two forms: the Variant goes into the calls as an argument, while
        // rng_ref is what RngHook needs to queue rolls and count draws. Both must keep naming one
        // object, or the counter would watch a generator that the call never uses.
        rng = Variant(rng_ref);
    }
    void TearDown() override {
        // Frees every slot that enemy() handed out, including those a table row has already freed
        // itself, so free_handle has to accept a slot that is no longer live.
        for (int32_t h : slots) call("free_handle", h);
    }

    // A live plain enemy: radius 7, speed 30, 100 of 100 hit points.
    int32_t enemy() {
        // Radius 7 is the size at which knockback is not divided: KnockTable turns an impulse of 4
        // into exactly 4. Other tests can therefore expect kb times direction without a mass in
        // the sum.
        const int32_t h = alloc();
        slots.push_back(h);
        set(h, "r", 7.0);
        set(h, "hp", 100.0);
        set(h, "max_hp", 100.0);
        return h;
    }
    void set(int32_t p_h, const char *p_name, const Variant &p_value) {
        call("set_by_name", p_h, p_name, p_value);
    }
    Variant get(int32_t p_h, const char *p_name) { return call("get_by_name", p_h, p_name); }
    // Widens the value to double. A field that went through a 32-bit float reads back as that
    // float, so 0.09 must be compared as double(0.09f), while 2.5 or 97 are exact in both widths.
    double num(int32_t p_h, const char *p_name) { return get(p_h, p_name); }
    Vector2 vec(int32_t p_h, const char *p_name) { return get(p_h, p_name); }

    // The next rolls of the generator, and the draw counter from zero.
    void rolls(const std::vector<double> &p_rolls) {
        // Clearing comes first, so that rolls left over from an earlier call or table row cannot
        // shift the new ones. The counter is reset last and counts only what the next call draws.
        // The double star goes from the Ref to its pointer and then to the object.
        RngHook::clear_rolls(**rng_ref);
        RngHook::queue_rolls(**rng_ref, p_rolls);
        RngHook::reset_draws(**rng_ref);
    }
    int64_t draws() { return RngHook::draws(**rng_ref); }

    Ref<RandomNumberGenerator> rng_ref;
    Variant rng;
    std::vector<int32_t> slots;
};

// One knock on a fresh enemy. r and speed shape the mass and the cap, flags are added to those the
// enemy has, and kb_before is the knockback already present when the impulse arrives.
struct KnockCase {
    const char *name;
    double r, speed;
    uint32_t flags;
    Vector2 kb_before, impulse;
    double kb_max;
    Vector2 kb_after;
};

// The expected values agree with a mass of (r / 7) squared, held at 6, and doubled for elites. The
// impulse is divided by it, then the sum is cut to a limit that slides from kb_max towards a cap
// of 0.6 x speed as the mass goes from 1 to 2. For r 8.75 the mass is 1.5625: 100 becomes 64, and
// the limit is 40 + (18 - 40) x 0.5625 = 27.625. For r 14 and speed 100 the cap of 60 lies above
// 40, so 40 stays.
TEST_F(EnemyHitsTest, KnockTable) {
    const std::vector<KnockCase> cases = {
        {"light enemy keeps the limit", 7, 30, 0, {}, {50, 0}, 40, {40, 0}},
        {"elite is held near its cap", 7, 30, EnemyFlags::ELITE, {}, {50, 0}, 40, {18, 0}},
        {"mass 6 divides the impulse", 35, 30, 0, {}, {60, 0}, 1000, {10, 0}},
        {"mass 1.5625 blends the cap in part", 8.75, 30, 0, {}, {100, 0}, 40, {27.625f, 0}},
        {"a cap above the limit does not raise it", 14, 100, 0, {}, {400, 0}, 40, {40, 0}},
        {"elite limit is at most 120", 7, 1000, EnemyFlags::ELITE, {}, {1000, 0}, 500, {120, 0}},
        {"boss never moves", 7, 30, EnemyFlags::BOSS, {}, {500, 0}, 1000, {0, 0}},
        {"boss keeps its knockback", 7, 30, EnemyFlags::BOSS, {5, 5}, {500, 0}, 1000, {5, 5}},
        {"below the limit nothing is cut", 7, 30, 0, {3, 0}, {4, 0}, 40, {7, 0}},
    };
    for (const KnockCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t h = enemy();
        set(h, "r", c.r);
        set(h, "speed", c.speed);
        // Added with an or, so the flags that the allocation gave the enemy remain. Writing
        // c.flags alone would wipe them, and rows with flags 0 would change the enemy too.
        store().flags[size_t(h)] |= c.flags;
        set(h, "kb", c.kb_before);
        call("knock", h, c.impulse, c.kb_max);
        EXPECT_EQ(vec(h, "kb"), c.kb_after);
    }
}

// The limit of 40 is below the 100 the enemy already has, so the old length takes its place. (100,
// 0) plus (0, 10) is about 100.5 long and is scaled back to 100, keeping the new direction.
TEST_F(EnemyHitsTest, KnockNeverShortensAStrongerKnockback) {
    const int32_t h = enemy();
    set(h, "kb", Vector2(100, 0));
    call("knock", h, Vector2(0, 10), 40.0);
    const Vector2 kb = vec(h, "kb");
    EXPECT_NEAR(kb.length(), 100.0, 1e-4);
    EXPECT_GT(kb.y, 0.0f) << "the impulse still turns it";

    // Slots 0 and 1 are reserved, -4 is negative, and 1 << 40 has 32 zero low bits, so cutting it
    // to 32 bits before the range check would turn it into slot 0. That is why slot 0 is read
    // afterwards.
    for (int64_t dead : {int64_t(0), int64_t(1), int64_t(-4), int64_t(1) << 40})
        call("knock", dead, Vector2(9, 9), 40.0);
    EXPECT_EQ(vec(0, "kb"), Vector2());
}

// The first three hits each miss one condition: no direction, a kb of zero, a negative kb. Their
// damage still lands, 100 - 3 x 0.5 = 98.5, so the knockback test must not skip the rest of the
// hit.
TEST_F(EnemyHitsTest, DamageKnocksOnlyWithADirectionAndAPositiveKb) {
    const int32_t h = enemy();
    EXPECT_FALSE(bool(call("damage", h, 0.5, Vector2(0, 0), 100.0, 1000.0, 0, 0.0, 0.0, 0.0, 0.0)));
    EXPECT_FALSE(bool(call("damage", h, 0.5, Vector2(1, 0), 0.0, 1000.0, 0, 0.0, 0.0, 0.0, 0.0)));
    EXPECT_FALSE(bool(call("damage", h, 0.5, Vector2(1, 0), -5.0, 1000.0, 0, 0.0, 0.0, 0.0, 0.0)));
    EXPECT_EQ(vec(h, "kb"), Vector2());
    EXPECT_EQ(num(h, "hp"), 98.5);

    // The direction is normalised; an elite takes 0.6 of the impulse, then its doubled mass.
    call("damage", h, 0.0, Vector2(0, 3), 10.0, 1000.0, 0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(vec(h, "kb"), Vector2(0, 10));
    const int32_t elite = enemy();
    set(elite, "elite", true);
    call("damage", elite, 0.0, Vector2(2, 0), 50.0, 1000.0, 0, 0.0, 0.0, 0.0, 0.0);
    // Compared with a tolerance because 0.6 has no exact 32-bit value: 50 x 0.6 = 30, halved by
    // the elite's mass, gives 15 only up to rounding. The kb_max of 1000 is not what holds it
    // here, since the unrounded sum is already far below.
    EXPECT_NEAR(vec(elite, "kb").x, 15.0, 1e-5) << "50 x 0.6 / mass 2, in 32-bit floats";
    EXPECT_EQ(vec(elite, "kb").y, 0.0f);

    const int32_t boss = enemy();
    set(boss, "boss", true);
    call("damage", boss, 1.0, Vector2(1, 0), 500.0, 1000.0, 0, 0.0, 0.0, 0.0, 0.0);
    EXPECT_EQ(vec(boss, "kb"), Vector2());
}

// The answer means that hit points are at or below zero after the hit, not that this hit crossed
// the line. A second hit on the same slot answers true again and takes hp from 0 to -1, so a
// caller that counts kills has to guard against counting one enemy twice.
TEST_F(EnemyHitsTest, DamageReportsDeathAndIgnoresEnemiesThatAreNotLive) {
    const int32_t h = enemy();
    set(h, "hp", 1.0);
    EXPECT_TRUE(bool(call("damage", h, 1.0, Vector2(), 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0.0))) << "hp 0 counts";
    EXPECT_TRUE(bool(call("damage", h, 1.0, Vector2(), 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0.0)));
    EXPECT_EQ(num(h, "hp"), -1.0);

    const int32_t freed = alloc();
    call("free_handle", freed);
    // Each of these would be a deadly hit with all three mask bits, freeze, curse and stun set, so
    // a slot that slipped past the live check would show it in the answer or in the fields of slot
    // 0 read below.
    for (int64_t slot : {int64_t(0), int64_t(1), int64_t(freed), int64_t(-1), int64_t(1) << 40}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(bool(call("damage", slot, 50.0, Vector2(1, 0), 9.0, 9.0, 7, 1.0, 1.0, 1.0, 0.0)));
    }
    // Slot 0 still holds 1 hit point. A single 50 point hit that reached it would leave -49.
    EXPECT_EQ(num(0, "hp"), 1.0);
    EXPECT_EQ(num(0, "burn"), 0.0);
    EXPECT_EQ(num(0, "squash"), 0.0);
}

// A NaN amount would leave hit points that no later hit can lower to zero.
TEST_F(EnemyHitsTest, DamageWithANaNAmountKeepsTheEnemyKillable) {
    // NaN minus anything is NaN, and NaN <= 0 is false, so storing it would make the enemy
    // immortal. The amount counts as 0 instead: hp stays 100, and the plain hit of 100 at the end
    // still kills.
    const int32_t h = enemy();
    EXPECT_FALSE(bool(call("damage", h, NaN, Vector2(), 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0.0)));
    EXPECT_EQ(num(h, "hp"), 100.0);
    EXPECT_EQ(num(h, "squash"), 0.12f) << "the hit itself still lands";
    EXPECT_TRUE(bool(call("damage", h, 100.0, Vector2(), 0.0, 0.0, 0, 0.0, 0.0, 0.0, 0.0)));
}

// Timers start at 9, longer than what the hit sets, which tells replacing apart from keeping the
// longer one: burn drops from 9 to 2.5. The curse starts at 5 and is offered 2, so it must stay.
TEST_F(EnemyHitsTest, DamageSetsStatusesReplacingTimersExceptTheCurse) {
    const int32_t h = enemy();
    for (const char *timer : {"burn", "bleed", "poison", "freeze", "stun"}) set(h, timer, 9.0);
    set(h, "curse", 5.0);
    // After the mask come the freeze, curse and stun durations: 0.5, 2 and 0.25. Burn, bleed and
    // poison have fixed lengths of 2.5, 3 and 4 and are chosen by the three mask bits alone.
    call("damage", h, 0.0, Vector2(), 0.0, 0.0, 0x7, 0.5, 2.0, 0.25, 0.0);
    EXPECT_EQ(num(h, "burn"), 2.5);
    EXPECT_EQ(num(h, "bleed"), 3.0);
    EXPECT_EQ(num(h, "poison"), 4.0);
    EXPECT_EQ(num(h, "freeze"), 0.5);
    EXPECT_EQ(num(h, "curse"), 5.0) << "the curse only grows";
    EXPECT_EQ(num(h, "stun"), 0.25);
    // Durations of zero leave a running freeze as it is instead of ending it, and a curse of 8
    // beats the 5 that is there.
    call("damage", h, 0.0, Vector2(), 0.0, 0.0, 0, 0.0, 8.0, 0.0, 0.0);
    EXPECT_EQ(num(h, "curse"), 8.0);
    EXPECT_EQ(num(h, "burn"), 2.5) << "no mask bit, no change";
    EXPECT_EQ(num(h, "freeze"), 0.5);

    const int32_t boss = enemy();
    set(boss, "boss", true);
    // Bit 0x1 by itself sets the burn. The boss flag holds back the stun only, so the freeze of
    // 1.5 arrives in full.
    call("damage", boss, 0.0, Vector2(), 0.0, 0.0, 0x1, 1.5, 0.0, 3.0, 0.0);
    EXPECT_EQ(num(boss, "burn"), 2.5);
    EXPECT_EQ(num(boss, "freeze"), 1.5) << "bosses freeze";
    EXPECT_EQ(num(boss, "stun"), 0.0) << "but are never stunned";
}

// Three rules decide whether a hit shows: plain enemies flash each time, foot and flash_pulse
// enemies keep the next allowed time in m, and swarm members are held by the time of their last
// flash unless they have gone unhit for long. All times come from the caller's now_time, so the
// test can move them backwards.
TEST_F(EnemyHitsTest, HitFlashIsThrottledForFootPulseAndSwarmEnemies) {
    // The flash is cleared before each hit, so the returned value belongs to this hit alone: 0
    // means it was held back, not that an older flash has faded.
    auto hit = [&](int32_t p_h, double p_now) {
        set(p_h, "flash", 0.0);
        call("damage", p_h, 0.0, Vector2(), 0.0, 0.0, 0, 0.0, 0.0, 0.0, p_now);
        return num(p_h, "flash");
    };
    const double flashed = double(0.09f);
    const double pulsed = double(0.07f);

    const int32_t plain = enemy();
    set(plain, "hit_t", 5.0);
    EXPECT_EQ(hit(plain, 10.0), flashed);
    EXPECT_EQ(hit(plain, 10.0), flashed) << "plain enemies flash every hit";
    EXPECT_EQ(num(plain, "hit_t"), 0.0);
    EXPECT_EQ(num(plain, "squash"), double(0.12f));

    // Either key in def selects the slower rule, with a shorter flash of 0.07 and 0.4 between
    // flashes.
    for (const char *key : {"foot", "flash_pulse"}) {
        SCOPED_TRACE(key);
        const int32_t h = enemy();
        set(h, "def", dict({{key, 1}}));
        EXPECT_EQ(hit(h, 10.0), pulsed);
        // The stored value is the next time a flash is allowed, 10 + 0.4, not the time of the last
        // one.
        EXPECT_EQ(double(Dictionary(get(h, "m"))["flash_at"]), 10.4);
        EXPECT_EQ(hit(h, 10.0), 0.0) << "twice at one time flashes once";
        EXPECT_EQ(hit(h, 10.39), 0.0);
        EXPECT_EQ(hit(h, 10.4), pulsed) << "again once the gap is over";
        // The flash at 10.4 stored 10.8, which is 0.9 ahead of 9.9. As a valid entry can be at
        // most 0.4 ahead, it is taken as left over from another clock. Without this, a clock that
        // starts again from zero would keep the enemy from flashing until it caught up.
        EXPECT_EQ(hit(h, 9.9), pulsed) << "a stored time more than one gap ahead does not hold";
        EXPECT_EQ(num(h, "hit_t"), 99.0) << "hit_t is not touched";
    }

    // The swarm rule reads two values: the time since the last flash, and hit_t, which each hit
    // sets to 0. With hit_t at 3 the hit 0.1 after the flash is held; at 51 a hit only 0.01 after
    // a flash shows.
    const int32_t member = enemy();
    set(member, "swarm", 1);
    EXPECT_EQ(hit(member, 20.0), flashed);
    set(member, "hit_t", 3.0);
    EXPECT_EQ(hit(member, 20.1), 0.0) << "within 0.15 s";
    EXPECT_EQ(num(member, "hit_t"), 0.0) << "reset on every hit";
    EXPECT_EQ(hit(member, 20.25), flashed);
    set(member, "hit_t", 51.0);
    EXPECT_EQ(hit(member, 20.26), flashed) << "unhit for long enough";
    EXPECT_EQ(hit(member, 19.0), flashed) << "a last flash in the future does not hold";

    // A member in a slot far beyond the ones seen so far grows the flash times.
    std::vector<int32_t> more;
    // The earlier enemies took low slots, so 300 more push the last one well past them. The first
    // hit must find no flash recorded there, and the second, 0.05 later, must find the one just
    // stored.
    for (int i = 0; i < 300; ++i) more.push_back(enemy());
    set(more.back(), "swarm", 3);
    EXPECT_EQ(hit(more.back(), 1.0), flashed);
    EXPECT_EQ(hit(more.back(), 1.05), 0.0);
}

// hit_sum on one enemy (hp 100 of 100, r 7) with st = {0.5 crit chance, 0.5 crit bonus, zeros...}.
struct SumCase {
    const char *name;
    // Runs after the enemy is made and before the rolls are queued, so it may change any field
    // without using up a roll.
    std::function<void(EnemyHitsTest &, int32_t)> setup;
    double dmg;
    Dictionary opts;
    // A forced hit is critical whatever it rolls, yet it still draws, so the rolls that follow
    // keep their places. The crit option differs: it draws nothing.
    bool forced;
    double k1, k2;
    std::vector<double> rolls;
    // Twice the damage, with the low bit set for a critical: 25 damage gives 51, and 10 without a
    // critical gives 20. -1 means that the enemy was not plain and nothing was done.
    int64_t result;
    double hp_after;
    int64_t draws;
};

// A critical multiplies by 2 plus the crit bonus, so 10 becomes 10 x 2.5 = 25. The full option
// doubles at max hp, and freeze with curse gives 10 x 1.5625 = 15.625, rounded to 16. A plate of 5
// turns 8 into 3, and a plate of 100 with a floor of 0.5 lets 5 of 10 through. Damage never ends
// below 1, which covers NaN as well.
TEST_F(EnemyHitsTest, HitSumTable) {
    const auto none = [](EnemyHitsTest &, int32_t) {};
    const auto with = [](const char *p_name, Variant p_value) {
        return [p_name, p_value](EnemyHitsTest &p_t, int32_t p_h) { p_t.set(p_h, p_name, p_value); };
    };
    const auto plated = with("def", dict({{"plate", 5}}));
    const auto frozen_cursed = [](EnemyHitsTest &p_t, int32_t p_h) {
        p_t.set(p_h, "freeze", 1.0);
        p_t.set(p_h, "curse", 1.0);
    };
    // Both dictionaries carry a plate, 5 in def and 2 in m. The expected 8 - 2 = 6 shows that the
    // value in m wins over the one in def.
    const auto plate_in_m = [](EnemyHitsTest &p_t, int32_t p_h) {
        p_t.set(p_h, "def", dict({{"plate", 5}}));
        p_t.set(p_h, "m", dict({{"plate", 2}}));
    };
    // A plate of 0 takes nothing off but still marks the enemy as plated. It has 10 of 100 hit
    // points, low enough for reap, so only the presence of the key keeps it alive at 8.
    const auto plated_low = [](EnemyHitsTest &p_t, int32_t p_h) {
        p_t.set(p_h, "def", dict({{"plate", 0}}));
        p_t.set(p_h, "hp", 10.0);
    };
    const Dictionary crit = dict({{"crit", true}}), full = dict({{"full", true}}),
                     reap = dict({{"reap", true}});
    // The cap is 2 to the power of 52, which doubles to the record 1 << 53. Hit points are 32-bit,
    // where 100 is lost beside such a number, so the expected value goes through the same float
    // rounding.
    const double huge_hp = double(float(100.0 - 4503599627370496.0));
    // clang-format off
    const std::vector<SumCase> cases = {
        // name                                  setup          dmg    opts  forced k1   k2   rolls   result     hp     draws
        {"critical by roll",                     none,          10,    {},    false, 1,   1,   {0.25}, 51,        75,    1},
        {"no critical",                          none,          10,    {},    false, 1,   1,   {0.75}, 20,        90,    1},
        {"crit option draws no roll",            none,          10,    crit,  false, 1,   1,   {},     51,        75,    0},
        {"forced draws its roll, is critical",   none,          10,    {},    true,  1,   1,   {0.75}, 51,        75,    1},
        {"k1 and k2 multiply",                   none,          10,    {},    false, 2,   1.5, {0.75}, 60,        70,    1},
        {"frozen and cursed",                    frozen_cursed, 10,    {},    false, 1,   1,   {0.75}, 32,        84,    1},
        {"full at max hp",                       none,          10,    full,  false, 1,   1,   {0.75}, 40,        80,    1},
        {"full just below max hp",               with("hp", 99.5), 10, full,  false, 1,   1,   {0.75}, 20,        89.5,  1},
        {"reap takes the rest",                  with("hp", 10.0), 2,  reap,  false, 1,   1,   {0.75}, 20,        0,     1},
        {"reap needs less than 15 % left",       with("hp", 20.0), 2,  reap,  false, 1,   1,   {0.75}, 4,         18,    1},
        {"halves round away from zero",          none,          2.5,   {},    false, 1,   1,   {0.75}, 6,         97,    1},
        {"at least 1",                           none,          0.2,   {},    false, 1,   1,   {0.75}, 2,         99,    1},
        {"plate takes its value off",            plated,        8,     {},    false, 1,   1,   {0.75}, 6,         97,    1},
        {"plate passes at least 1",              plated,        4,     {},    false, 1,   1,   {0.75}, 2,         99,    1},
        {"plate in m comes first",               plate_in_m,    8,     {},    false, 1,   1,   {0.75}, 12,        94,    1},
        {"plate floor",                          with("def", dict({{"plate", 100}, {"plate_floor", 0.5}})),
                                                                10,    {},    false, 1,   1,   {0.75}, 10,        95,    1},
        {"noplate counts by presence",           plated,        8,     dict({{"noplate", false}}),
                                                                              false, 1,   1,   {0.75}, 16,        92,    1},
        {"no reap for plated enemies",           plated_low,    2,     reap,  false, 1,   1,   {0.75}, 4,         8,     1},
        {"NaN damage deals 1",                   none,          NaN,   {},    false, 1,   1,   {0.75}, 2,         99,    1},
        {"NaN multiplier deals 1",               none,          10,    {},    false, NaN, 1,   {0.75}, 2,         99,    1},
        {"huge damage is capped",                none,          1e300, {},    false, 1,   1,   {0.75}, int64_t(1) << 53, huge_hp, 1},
        {"affix is not plain",                   with("m", dict({{"affix", Array()}})),
                                                                10,    {},    false, 1,   1,   {0.25}, -1,        100,   0},
        {"acid is not plain",                    with("m", dict({{"acid", 0}})),
                                                                10,    {},    false, 1,   1,   {0.25}, -1,        100,   0},
        {"boss is not plain",                    with("boss", true),   10, {}, false, 1,  1,   {0.25}, -1,        100,   0},
        {"hidden is not plain",                  with("hidden", true), 10, {}, false, 1,  1,   {0.25}, -1,        100,   0},
        {"dead is not plain",                    with("dead", true),   10, {}, false, 1,  1,   {0.25}, -1,        100,   0},
        {"raid is not plain",                    with("def", dict({{"raid", 0}})),   10, {}, false, 1, 1, {0.25}, -1, 100, 0},
        {"prefix is not plain",                  with("def", dict({{"prefix", 0}})), 10, {}, false, 1, 1, {0.25}, -1, 100, 0},
        {"hooks is not plain",                   with("def", dict({{"hooks", 0}})),  10, {}, false, 1, 1, {0.25}, -1, 100, 0},
        {"elite is plain",                       with("elite", true),  10, {}, false, 1,  1,   {0.75}, 20,        90,    1},
    };
    // clang-format on
    for (const SumCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t h = enemy();
        c.setup(*this, h);
        rolls(c.rolls);
        // Eight values are passed, the least that hit_sum accepts; only the first two, crit chance
        // and crit bonus, are not zero.
        const Variant result =
            call("hit_sum", h, c.dmg, c.opts, c.forced, c.k1, c.k2, rng, stats({0.5, 0.5, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(int64_t(result), c.result);
        EXPECT_EQ(num(h, "hp"), c.hp_after);
        EXPECT_EQ(draws(), c.draws);
        // Asked after the hit, so the rows that leave the enemy at 0 hit points also show that
        // being plain does not depend on hp. A row with -1 must get the same verdict from
        // hit_plain, or scripts that ask first would take another path than the hit.
        EXPECT_EQ(bool(kit::call_static("SimEnemies", "hit_plain", h)), c.result >= 0);
    }
}

// Two hits on a plate of 5 add up in m: 8 and 4 come in as 12, 3 and 1 go out as 4. Only the 8 is
// larger than the plate and counts in hv_big.
TEST_F(EnemyHitsTest, HitSumKeepsPlateStatisticsInM) {
    const int32_t h = enemy();
    set(h, "def", dict({{"plate", 5}}));
    rolls({0.75, 0.75});
    EXPECT_EQ(int64_t(call("hit_sum", h, 8.0, Dictionary(), false, 1.0, 1.0, rng,
                           stats({0.5, 0.5, 0, 0, 0, 0, 0, 0}))),
              6);
    EXPECT_EQ(int64_t(call("hit_sum", h, 4.0, Dictionary(), false, 1.0, 1.0, rng,
                           stats({0.5, 0.5, 0, 0, 0, 0, 0, 0}))),
              2);
    const Dictionary m = get(h, "m");
    EXPECT_EQ(double(m["hv_in"]), 12.0);
    EXPECT_EQ(double(m["hv_out"]), 4.0);
    EXPECT_EQ(double(m["hv_n"]), 2.0);
    EXPECT_EQ(double(m["hv_big"]), 1.0) << "only the hit above the plate";
}

// Each call breaks one precondition: no generator, seven stats instead of eight, a reserved slot.
// The queued 0.25 would be a critical, so any draw or hit would show in hp or in the counter.
TEST_F(EnemyHitsTest, HitSumWithoutAGeneratorOrAFullStatArrayChangesNothing) {
    const int32_t h = enemy();
    rolls({0.25});
    EXPECT_EQ(int64_t(call("hit_sum", h, 10.0, Dictionary(), false, 1.0, 1.0, Variant(),
                           stats({0.5, 0.5, 0, 0, 0, 0, 0, 0}))),
              -1);
    EXPECT_EQ(int64_t(call("hit_sum", h, 10.0, Dictionary(), false, 1.0, 1.0, rng,
                           stats({0.5, 0.5, 0, 0, 0, 0, 0}))),
              -1);
    EXPECT_EQ(int64_t(call("hit_sum", 1, 10.0, Dictionary(), false, 1.0, 1.0, rng,
                           stats({0.5, 0.5, 0, 0, 0, 0, 0, 0}))),
              -1);
    EXPECT_EQ(num(h, "hp"), 100.0);
    EXPECT_EQ(draws(), 0);
}

// hit_status on one enemy (hp 100, r 7, speed 30): which rolls are drawn and which statuses follow.
struct StatusCase {
    const char *name;
    std::function<void(EnemyHitsTest &, int32_t)> setup;
    // A status key here can settle its status without a roll, such as burn true or bleed 1.0; a
    // negative bleed leaves the choice to the stat chance. Curse and stun carry durations, and
    // freeze a chance of its own.
    Dictionary opts;
    std::vector<double> st;
    // Drawn in the order burn, bleed, freeze, poison. A status that the options settle takes no
    // roll, so later statuses move up in the queue.
    std::vector<double> rolls;
    int64_t draws;
    double burn, bleed, freeze, poison, curse, stun;
};

// A chance wins only when the roll is below it, so a roll of 0.25 against 0.25 fails. A failed
// freeze option draws once more for the stat chance: with rolls 0.5, 0.5, 0.5, 0.0625, 0.5 the
// third misses the option, the fourth beats 0.125 and gives the shorter freeze, and the fifth is
// for poison. That makes five draws instead of four.
TEST_F(EnemyHitsTest, HitStatusTable) {
    const auto none = [](EnemyHitsTest &, int32_t) {};
    const std::vector<double> zero = {0, 0, 0, 0, 0, 0, 0, 0};
    // Chances for burn, bleed, freeze and poison sit at indices 2 to 5. Freeze has a smaller one,
    // so a roll that was compared with its neighbour's chance would show.
    const std::vector<double> quarter = {0, 0, 0.25, 0.25, 0.125, 0.25, 0, 0};
    const auto boss = [](EnemyHitsTest &p_t, int32_t p_h) { p_t.set(p_h, "boss", true); };
    // The slot is given back before the call. The rolls are still drawn for it, which keeps a
    // shared generator in step whether or not the target is alive, while no timer may change.
    const auto freed = [](EnemyHitsTest &p_t, int32_t p_h) { p_t.call("free_handle", p_h); };
    const Dictionary decided = dict({{"burn", true}, {"bleed", 1.0}, {"poison", true}});
    // The row in which this option wins rolls exactly 0.25 and gets the longer freeze of 1.6
    // instead of 1.2.
    const Dictionary freeze_option = dict({{"freeze", 0.25}});
    const Dictionary everything = dict(
        {{"burn", true}, {"bleed", 1.0}, {"poison", true}, {"freeze", 1.0}, {"curse", 2.0}, {"stun", 1.0}});
    const std::vector<double> every = {0, 0, 1, 1, 1, 1, 0, 0};
    const std::vector<double> four = {0.5, 0.5, 0.5, 0.5};
    // Neither value is exact in 32 bits. Keeping them as floats makes the expected doubles equal
    // to what the fields give back.
    const float f12 = 1.2f, f16 = 1.6f;
    // clang-format off
    const std::vector<StatusCase> cases = {
        // name                                     setup  opts            st       rolls                        draws burn bleed freeze poison curse stun
        {"options decide without rolls",            none,  decided,        zero,    {0.5},                       1,    2.5, 3, 0,   4, 0, 0},
        {"every status by roll",                    none,  {},             every,   four,                        4,    2.5, 3, f12, 4, 0, 0},
        {"every roll fails",                        none,  {},             quarter, four,                        4,    0,   0, 0,   0, 0, 0},
        {"a chance equal to its roll fails",        none,  {},             quarter, {0.25, 0.25, 0.125, 0.25},   4,    0,   0, 0,   0, 0, 0},
        {"freeze option wins the longer freeze",    none,  freeze_option,  quarter, {0.5, 0.5, 0.25, 0.5},       4,    0,   0, f16, 0, 0, 0},
        {"freeze option fails, base chance wins",   none,  freeze_option,  quarter, {0.5, 0.5, 0.5, 0.0625, 0.5}, 5,   0,   0, f12, 0, 0, 0},
        {"freeze option fails, base chance fails",  none,  freeze_option,  quarter, {0.5, 0.5, 0.5, 0.5, 0.5},   5,    0,   0, 0,   0, 0, 0},
        {"a negative bleed option rolls",           none,  dict({{"bleed", -1.0}}), quarter, {0.5, 0.125, 0.5, 0.5}, 4, 0, 3, 0, 0, 0, 0},
        {"curse and stun durations",                none,  dict({{"curse", 2.0}, {"stun", 0.5}}), zero, four, 4,  0,   0, 0,   0, 2, 0.5},
        {"boss: statuses but no stun",              boss,  everything,     zero,    {0.5},                       1,    2.5, 3, f16, 4, 2, 0},
        {"not live: rolls drawn, nothing changes",  freed, dict({{"curse", 2.0}}), every, four,                  4,    0,   0, 0,   0, 0, 0},
        {"short stat array: nothing",               none,  decided,        {0, 0, 1, 1, 1, 1, 0}, four,          0,    0,   0, 0,   0, 0, 0},
    };
    // clang-format on
    for (const StatusCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t h = enemy();
        c.setup(*this, h);
        rolls(c.rolls);
        // try_call is used so that the type of the answer can be checked: scripts get nothing
        // back, although the native function underneath returns a bool.
        const kit::CallResult result =
            kit::try_call(se, "hit_status", h, c.opts, Vector2(1, 0), 50.0, 1000.0, rng, stats(c.st), 0.0);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.value.get_type(), Variant::NIL) << "no result for the scripts";
        EXPECT_EQ(draws(), c.draws);
        EXPECT_EQ(num(h, "burn"), c.burn);
        EXPECT_EQ(num(h, "bleed"), c.bleed);
        EXPECT_EQ(num(h, "freeze"), c.freeze);
        EXPECT_EQ(num(h, "poison"), c.poison);
        EXPECT_EQ(num(h, "curse"), c.curse);
        EXPECT_EQ(num(h, "stun"), c.stun);
    }
}

// The direction (0, -4) is normalised first, then 10 x (1 + 1.0) = 20 is applied along it, well
// under the limit of 100. The same call on a boss rolls as usual but moves nothing.
TEST_F(EnemyHitsTest, HitStatusKnockbackTakesTheBonusAndSparesBosses) {
    const int32_t h = enemy();
    rolls({0.5, 0.5, 0.5, 0.5});
    call("hit_status", h, Dictionary(), Vector2(0, -4), 10.0, 100.0, rng, stats({0, 0, 0, 0, 0, 0, 0, 1.0}),
         0.0);
    EXPECT_EQ(vec(h, "kb"), Vector2(0, -20)) << "kb x (1 + st[7])";
    EXPECT_EQ(num(h, "flash"), double(0.09f));

    const int32_t boss = enemy();
    set(boss, "boss", true);
    rolls({0.5, 0.5, 0.5, 0.5});
    call("hit_status", boss, Dictionary(), Vector2(0, -4), 10.0, 100.0, rng,
         stats({0, 0, 0, 0, 0, 0, 0, 1.0}), 0.0);
    EXPECT_EQ(vec(boss, "kb"), Vector2());

    // Queued afresh for each call, since a call with no options draws four rolls. With all chances
    // at zero none of them wins, so only the enemy's hit points can change the answer between the
    // two calls.
    rolls({0.5, 0.5, 0.5, 0.5});
    EXPECT_FALSE(SimEnemies::apply_hit_status(h, Dictionary(), Vector2(), 0.0, 0.0, rng_ref,
                                              stats({0, 0, 0, 0, 0, 0, 0, 0}), 0.0));
    set(h, "hp", 0.0);
    rolls({0.5, 0.5, 0.5, 0.5});
    EXPECT_TRUE(SimEnemies::apply_hit_status(h, Dictionary(), Vector2(), 0.0, 0.0, rng_ref,
                                             stats({0, 0, 0, 0, 0, 0, 0, 0}), 0.0))
        << "natively it answers damage's result";
}

// Handles in the batch tables: an index into the row's enemies, or a literal slot as (LITERAL + slot).
constexpr int64_t LITERAL = 1000;

struct ManyCase {
    const char *name;
    int enemies;
    std::function<void(EnemyHitsTest &, const std::vector<int32_t> &)> setup;
    std::vector<int64_t> handles;
    size_t dmgs, dirs; // how many of each the call gets (all 10 damage, direction (1, 0))
    // Either empty, or at least one flag per handle; once it is given, ks must hold a pair of
    // multipliers per handle, k1 then k2.
    std::vector<uint8_t> forced;
    std::vector<double> ks;
    std::vector<double> st;
    // No leech may happen while now is before leech_t, and a successful one moves that time to now
    // + leech_gap for the rest of the batch.
    double leech_t, leech_gap, now;
    std::vector<double> rolls;
    // Four times the damage, plus 1 for a critical and 2 for a leech: 25 damage with both is 25 x
    // 4 + 3 = 103. Negative records mean no hit, and a handle of -2 is passed through as -2.
    std::vector<int64_t> records;
    int64_t draws;
};

// Called after setup, but the enemy handles were stored before it, so a row that frees an enemy
// still gets its old slot number here.
std::vector<int32_t> resolve(const std::vector<int64_t> &p_handles, const std::vector<int32_t> &p_enemies) {
    std::vector<int32_t> handles;
    for (int64_t h : p_handles) {
        // Numbers from 990 up are literal slots, so LITERAL + 1 becomes slot 1. Below that, 0 and
        // up are indices into the row's enemies, and negatives go through unchanged, as the call
        // has its own rules for them.
        if (h >= LITERAL - 10) {
            handles.push_back(int32_t(h - LITERAL));
        } else {
            handles.push_back(h >= 0 ? p_enemies[size_t(h)] : int32_t(h));
        }
    }
    return handles;
}

// Handles are worked off in order, each taking its crit roll, a leech roll if one is due, then
// four status rolls; a handle that cannot be hit takes none. Arrays that are too short refuse the
// whole batch: with one damage for two handles even the first gets -1, and nothing is drawn.
TEST_F(EnemyHitsTest, HitManyTable) {
    const auto none = [](EnemyHitsTest &, const std::vector<int32_t> &) {};
    const std::vector<double> plain = {0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<double> leech = {0, 0, 0, 0, 0, 0, 0.5, 0};
    const std::vector<double> misses(5, 0.75); // a crit roll and four status rolls that all miss
    const std::vector<double> status_misses(4, 0.75);
    auto join = [](std::vector<std::vector<double>> p_parts) {
        std::vector<double> all;
        for (const auto &part : p_parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    const auto free_first = [](EnemyHitsTest &p_t, const std::vector<int32_t> &p_e) {
        p_t.call("free_handle", p_e[0]);
    };
    const auto boss_first = [](EnemyHitsTest &p_t, const std::vector<int32_t> &p_e) {
        p_t.set(p_e[0], "boss", true);
    };
    // Crit chance 0.5 with bonus 0.5, burn certain, leech 0.5. The rolls 0.25 and 0.25 win both
    // the critical and the leech, while bleed, freeze and poison have no chance.
    const std::vector<double> ordered = {0.5, 0.5, 1, 0, 0, 0, 0.5, 0};
    const std::vector<double> forced_st = {0, 0.5, 0, 0, 0, 0, 0, 0};
    // The first enemy leeches with 0.25 at time 1, which closes leeching until 11. The second
    // therefore draws five rolls instead of six, 11 in all.
    const std::vector<double> first_leeches = join({{0.75, 0.25}, status_misses, misses});
    // Here the first leech roll of 0.75 misses, so the time stays open and the second enemy rolls
    // for itself and wins. Both draw six, 12 in all.
    const std::vector<double> second_leeches =
        join({{0.75, 0.75}, status_misses, {0.75, 0.25}, status_misses});
    const std::vector<double> two_misses = join({misses, misses});
    const int64_t r0 = LITERAL + 0, r1 = LITERAL + 1;
    // clang-format off
    const std::vector<ManyCase> cases = {
        // name                                             n  setup       handles      dmgs dirs forced  ks            st         leech_t gap now rolls  records  draws
        {"-2 is kept, other negatives are -1, no rolls",    0, none,       {-2, -5, -1}, 3,  3,   {},     {},           plain,     0,  0,  0, {},     {-2, -1, -1}, 0},
        {"reserved and freed slots roll nothing",           1, free_first, {r0, r1, 0},  3,  3,   {},     {},           plain,     0,  0,  0, {},     {-1, -1, -1}, 0},
        {"roll order: crit, leech, 4 statuses",             1, none,       {0},          1,  1,   {},     {},           ordered,   0,  10, 1, {0.25, 0.25, 0.5, 0.5, 0.5, 0.5},
                                                                                                                                                {25 * 4 | 1 | 2}, 6},
        {"a leech holds the next off for the gap",          2, none,       {0, 1},       2,  2,   {},     {},           leech,     0,  10, 1, first_leeches,  {42, 40}, 11},
        {"a failed leech roll keeps the time open",         2, none,       {0, 1},       2,  2,   {},     {},           leech,     0,  10, 1, second_leeches, {40, 42}, 12},
        {"no leech roll before leech_t",                    1, none,       {0},          1,  1,   {},     {},           leech,     5,  10, 1, misses, {40},     5},
        {"an empty forced array ignores ks",                1, none,       {0},          1,  1,   {},     {3, 3},       plain,     0,  0,  0, misses, {40},     5},
        {"forced flags and ks pairs",                       2, none,       {0, 1},       2,  2,   {1, 0}, {2, 1, 1, 3}, forced_st, 0,  0,  0, two_misses, {50 * 4 | 1, 30 * 4}, 10},
        {"enemies that are not plain are skipped",          2, boss_first, {0, 1},       2,  2,   {},     {},           plain,     0,  0,  0, misses, {-1, 40}, 5},
        {"fewer dmgs than handles",                         2, none,       {0, 1},       1,  2,   {},     {},           plain,     0,  0,  0, misses, {-1, -1}, 0},
        {"fewer dirs than handles",                         2, none,       {0, 1},       2,  1,   {},     {},           plain,     0,  0,  0, misses, {-1, -1}, 0},
        {"a short forced array",                            2, none,       {0, 1},       2,  2,   {1},    {1, 1, 1, 1}, plain,     0,  0,  0, misses, {-1, -1}, 0},
        {"a short ks array",                                2, none,       {0, 1},       2,  2,   {1, 1}, {1, 1, 1},    plain,     0,  0,  0, misses, {-1, -1}, 0},
        {"a short stat array",                              1, none,       {0},          1,  1,   {},     {},           {0, 0, 0, 0, 0, 0, 0}, 0, 0, 0, misses, {-1}, 0},
    };
    // clang-format on
    for (const ManyCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> enemies;
        for (int i = 0; i < c.enemies; ++i) enemies.push_back(enemy());
        c.setup(*this, enemies);
        const PackedInt32Array handles = packed<PackedInt32Array>(resolve(c.handles, enemies));
        const PackedFloat64Array dmgs = packed<PackedFloat64Array>(std::vector<double>(c.dmgs, 10.0));
        const PackedVector2Array dirs =
            packed<PackedVector2Array>(std::vector<Vector2>(c.dirs, Vector2(1, 0)));
        // Queued after the enemies are made and set up, so the counter holds only the draws of
        // hit_many.
        rolls(c.rolls);
        const PackedInt64Array records =
            c.forced.empty() && c.ks.empty()
                ? call("hit_many", handles, dmgs, dirs, Dictionary(), 0.0, 100.0, rng, stats(c.st), c.leech_t,
                       c.leech_gap, c.now)
                : call("hit_many", handles, dmgs, dirs, Dictionary(), 0.0, 100.0, rng, stats(c.st), c.leech_t,
                       c.leech_gap, c.now, packed<PackedByteArray>(c.forced),
                       packed<PackedFloat64Array>(c.ks));
        ASSERT_EQ(records.size(), int64_t(c.records.size()));
        for (size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(records[int64_t(i)], c.records[i]) << "element " << i;
        EXPECT_EQ(draws(), c.draws);
        for (size_t i = 0; i < enemies.size(); ++i) {
            // In the rows that have live enemies, record i belongs to enemy i. Enemies without a
            // hit must keep all 100 hit points; a freed slot is left out, as its fields no longer
            // stand for an enemy.
            const bool hit = i < c.records.size() && c.records[i] >= 0;
            if (!hit && store().is_live(enemies[i])) {
                EXPECT_EQ(num(enemies[i], "hp"), 100.0) << "enemy " << i;
            }
        }
    }
}

// One options dictionary serves the whole batch, while damage and direction are taken per index.
// Enemy a loses 10 and b loses 8 - 5 = 3, and each is pushed along its own direction.
TEST_F(EnemyHitsTest, HitManyAppliesDamageThenStatusesPerElement) {
    const int32_t a = enemy();
    const int32_t b = enemy();
    set(b, "def", dict({{"plate", 5}}));
    // Five rolls per enemy. The first of each five is the crit roll, 0.75 against 0.5, and misses;
    // the second is for burn, whose chance of 1.0 wins with 0.25 and with 0.75 alike.
    rolls({0.75, 0.25, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75});
    const PackedInt64Array records =
        call("hit_many", packed<PackedInt32Array>(std::vector<int32_t>{a, b}),
             packed<PackedFloat64Array>(std::vector<double>{10, 8}),
             packed<PackedVector2Array>(std::vector<Vector2>{Vector2(1, 0), Vector2(0, 1)}),
             dict({{"stun", 0.5}}), 10.0, 100.0, rng, stats({0.5, 0.5, 1.0, 0, 0, 0, 0, 0}), 0.0, 0.0, 0.0);
    EXPECT_EQ(records[0], 40);
    EXPECT_EQ(records[1], 3 * 4) << "the plate rule of hit_sum";
    EXPECT_EQ(num(a, "hp"), 90.0);
    EXPECT_EQ(num(b, "hp"), 97.0);
    EXPECT_EQ(num(a, "burn"), 2.5);
    EXPECT_EQ(num(b, "burn"), 2.5);
    EXPECT_EQ(num(a, "stun"), 0.5);
    EXPECT_EQ(vec(a, "kb"), Vector2(10, 0));
    EXPECT_EQ(vec(b, "kb"), Vector2(0, 10));
}

struct DotCase {
    const char *name;
    int enemies;
    std::function<void(EnemyHitsTest &, const std::vector<int32_t> &)> setup;
    std::vector<int64_t> handles;
    std::vector<float> dmgs;
    // Nine values instead of the eight of the other hits: index 7 is the time from which leeching
    // is open and index 8 the gap after a leech, which hit_many takes as separate arguments.
    std::vector<double> st;
    double now;
    std::vector<double> rolls;
    // Built like the records of hit_many, but in 32 bits: damage x 4, plus 1 for a critical and 2
    // for a leech.
    std::vector<int32_t> records;
    std::vector<double> hp_after;
    int64_t draws;
};

// Rounding and the minimum of 1 work as in hit_sum: 0.4 gives 1, 2.5 gives 3, and 2 x 1.5625 =
// 3.125 gives 3. Unlike hit_many, a short dmgs array costs only the handles beyond it, so the
// first of two is still hit and draws its five rolls.
TEST_F(EnemyHitsTest, DotHitsTable) {
    const auto none = [](EnemyHitsTest &, const std::vector<int32_t> &) {};
    const std::vector<double> plain = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<double> misses(5, 0.75);
    std::vector<double> two_misses = misses;
    two_misses.insert(two_misses.end(), misses.begin(), misses.end());
    const auto frozen_cursed = [](EnemyHitsTest &p_t, const std::vector<int32_t> &p_e) {
        p_t.set(p_e[0], "freeze", 1.0);
        p_t.set(p_e[0], "curse", 1.0);
    };
    const std::vector<double> crit = {1, 0.5, 0, 0, 0, 0, 0, 0, 0};
    // Leech is certain and open from time 0, with a gap of 5. At time 1 the first enemy leeches
    // and closes it until 6, so the record of the second has no leech bit and its leech roll is
    // not drawn.
    const std::vector<double> leech_gap_5 = {0, 0, 0, 0, 0, 0, 1, 0, 5};
    const std::vector<double> leech_from_2 = {0, 0, 0, 0, 0, 0, 1, 2, 5};
    const std::vector<double> leech_once = {0.75, 0.5, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75, 0.75};
    const float nan_f = std::numeric_limits<float>::quiet_NaN();
    // The cap is 2 to the power of 28, so that four times it is 1 << 30 and still fits the 32-bit
    // record with its two flag bits. Rounded to a 32-bit float, the remaining -268435356 becomes
    // -268435360.
    const double capped_hp = double(float(100.0 - 268435456.0));
    const int64_t r0 = LITERAL + 0, r1 = LITERAL + 1;
    // clang-format off
    const std::vector<DotCase> cases = {
        // name                                        n  setup          handles       dmgs          st            now rolls       records         hp after     draws
        {"0.4 deals 1 and 2.5 deals 3",                2, none,          {0, 1},       {0.4f, 2.5f}, plain,        0,  two_misses, {4, 12},        {99, 97},    10},
        {"reserved and negative handles roll nothing", 0, none,          {r0, r1, -1}, {1, 1, 1},    plain,        0,  {},         {-1, -1, -1},   {},          0},
        {"handles beyond dmgs get -1",                 2, none,          {0, 1},       {2},          plain,        0,  two_misses, {8, -1},        {98, 100},   5},
        {"frozen and cursed: x 1.5625, then rounded",  1, frozen_cursed, {0},          {2},          plain,        0,  misses,     {12},           {97},        5},
        {"critical",                                   1, none,          {0},          {2},          crit,         0,  misses,     {5 * 4 | 1},    {95},        5},
        {"one leech per call with a gap",              2, none,          {0, 1},       {1, 1},       leech_gap_5,  1,  leech_once, {6, 4},         {99, 99},    11},
        {"no leech before st[7]",                      1, none,          {0},          {1},          leech_from_2, 1,  misses,     {4},            {99},        5},
        {"NaN damage deals 1",                         1, none,          {0},          {nan_f},      plain,        0,  misses,     {4},            {99},        5},
        {"huge damage is capped",                      1, none,          {0},          {1e30f},      plain,        0,  misses,     {1 << 30},      {capped_hp}, 5},
        {"a short stat array",                         1, none,          {0},          {1},          {0, 0, 0, 0, 0, 0, 0, 0}, 0, misses, {-1},  {100},       0},
    };
    // clang-format on
    for (const DotCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> enemies;
        for (int i = 0; i < c.enemies; ++i) enemies.push_back(enemy());
        c.setup(*this, enemies);
        rolls(c.rolls);
        const PackedInt32Array records =
            call("dot_hits", packed<PackedInt32Array>(resolve(c.handles, enemies)),
                 packed<PackedFloat32Array>(c.dmgs), rng, stats(c.st), c.now);
        ASSERT_EQ(records.size(), int64_t(c.records.size()));
        for (size_t i = 0; i < c.records.size(); ++i)
            EXPECT_EQ(records[int64_t(i)], c.records[i]) << "element " << i;
        // Rows that make no enemies list no hit points, so this loop has nothing to read there. An
        // enemy that was not hit is listed with 100.
        for (size_t i = 0; i < c.hp_after.size(); ++i)
            EXPECT_EQ(num(enemies[i], "hp"), c.hp_after[i]) << "enemy " << i;
        EXPECT_EQ(draws(), c.draws);
    }
}

// The existing knockback of (3, 0) must come through unchanged: neither pushed further nor
// cleared. The first of the five rolls is the crit roll, which has no chance here, and the other
// four win their statuses against chances of 1.
TEST_F(EnemyHitsTest, DotHitsRollStatusesAndFlashWithoutKnockback) {
    const int32_t h = enemy();
    set(h, "kb", Vector2(3, 0));
    rolls({0.5, 0.5, 0.5, 0.5, 0.5});
    const PackedInt32Array records =
        call("dot_hits", packed<PackedInt32Array>(std::vector<int32_t>{h}),
             packed<PackedFloat32Array>(std::vector<float>{1}), rng, stats({0, 0, 1, 1, 1, 1, 0, 0, 0}), 0.0);
    EXPECT_EQ(records[0], 4);
    EXPECT_EQ(num(h, "burn"), 2.5);
    EXPECT_EQ(num(h, "bleed"), 3.0);
    EXPECT_EQ(num(h, "freeze"), double(1.2f));
    EXPECT_EQ(num(h, "poison"), 4.0);
    EXPECT_EQ(num(h, "flash"), double(0.09f));
    EXPECT_EQ(num(h, "squash"), double(0.12f));
    EXPECT_EQ(vec(h, "kb"), Vector2(3, 0));

    // Without a generator the call still answers one -1 per handle, so a script can index the
    // result by handle. The 99 hit points left by the hit before show that nothing was dealt.
    rolls({0.5});
    const PackedInt32Array without_rng =
        call("dot_hits", packed<PackedInt32Array>(std::vector<int32_t>{h, h}),
             packed<PackedFloat32Array>(std::vector<float>{1, 1}), Variant(),
             stats({0, 0, 1, 1, 1, 1, 0, 0, 0}), 0.0);
    EXPECT_EQ(without_rng.size(), 2);
    EXPECT_EQ(without_rng[0], -1);
    EXPECT_EQ(without_rng[1], -1);
    EXPECT_EQ(num(h, "hp"), 99.0);
    EXPECT_EQ(draws(), 0);
}

// Scripts may leave out the last two arguments, and the bound defaults must then act like empty
// arrays: no forced critical and no multipliers. The hit deals its plain 10, recorded as 40.
TEST_F(EnemyHitsTest, HitManyWithElevenArgumentsUsesEmptyForcedAndKs) {
    const int32_t h = enemy();
    rolls({0.75, 0.75, 0.75, 0.75, 0.75});
    const kit::CallResult result =
        kit::try_call(se, "hit_many", packed<PackedInt32Array>(std::vector<int32_t>{h}),
                      packed<PackedFloat64Array>(std::vector<double>{10}),
                      packed<PackedVector2Array>(std::vector<Vector2>{Vector2()}), Dictionary(), 0.0, 0.0,
                      rng, stats({0, 0, 0, 0, 0, 0, 0, 0}), 0.0, 0.0, 0.0);
    ASSERT_TRUE(result.ok()) << result.message;
    EXPECT_EQ(PackedInt64Array(result.value)[0], 40);
}

// The SimEnemies rows of the hit, damage, network and EnemyRef methods, in the order of the class's table
// (other rows may sit between them).
TEST_F(EnemyHitsTest, SimEnemiesBindsTheseRowsInTableOrder) {
    struct Row {
        std::string name;
        std::vector<std::string> args;
        bool is_static;
        size_t defaults;
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"get_ref", {"h"}, false, 0},
        {"handles_of", {"enemies"}, false, 0},
        {"refs_of", {"handles"}, false, 0},
        {"knock", {"h", "impulse", "kb_max"}, false, 0},
        {"damage", {"h", "amount", "dir", "kb", "kb_max", "status_mask", "freeze_dur", "curse_dur", "stun_dur", "now_time"}, false, 0},
        {"dot_hits", {"handles", "dmgs", "rng", "st", "now_time"}, false, 0},
        {"compact_live", {"enemies"}, false, 0},
        {"regulars_of", {"enemies"}, false, 0},
        {"net_local", {"h"}, true, 0},
        {"net_local_ref", {"o"}, false, 0},
        {"net_correct", {"enemies", "cx", "snap_px"}, false, 0},
        {"hit_plain", {"h"}, true, 0},
        {"hit_sum", {"h", "dmg", "opts", "forced", "k1", "k2", "rng", "st"}, false, 0},
        {"hit_many", {"handles", "dmgs", "dirs", "opts", "kb", "kb_max", "rng", "st", "leech_t", "leech_gap", "now_time", "forced", "ks"}, false, 2},
        {"hit_status", {"h", "opts", "dir", "kb", "kb_max", "rng", "st", "now_time"}, false, 0},
    };
    // clang-format on
    const std::vector<kit::MethodRow> bound = kit::methods_of("SimEnemies");
    // Only moves forward, so a method that is bound before the row in front of it is never found
    // and fails the test. It is not advanced after a match, as the next row has another name and
    // steps past it by itself.
    size_t at = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        while (at < bound.size() && bound[at].name != row.name) ++at;
        ASSERT_LT(at, bound.size()) << "bound, after the rows before it";
        EXPECT_EQ(bound[at].arg_names, row.args);
        EXPECT_EQ(bound[at].is_static, row.is_static);
        ASSERT_EQ(bound[at].default_values.size(), row.defaults);
    }
    // The result can be dereferenced without a check: had hit_many not been bound, the assertion
    // in the loop would already have left the test. The same holds for the two defaults read
    // below, whose number was asserted there.
    const kit::MethodRow &hit_many = *std::find_if(
        bound.begin(), bound.end(), [](const kit::MethodRow &p_m) { return p_m.name == "hit_many"; });
    EXPECT_EQ(hit_many.default_values[0].get_type(), Variant::PACKED_BYTE_ARRAY);
    EXPECT_TRUE(PackedByteArray(hit_many.default_values[0]).is_empty());
    EXPECT_EQ(hit_many.default_values[1].get_type(), Variant::PACKED_FLOAT64_ARRAY);
    EXPECT_TRUE(PackedFloat64Array(hit_many.default_values[1]).is_empty());
}

} // namespace
