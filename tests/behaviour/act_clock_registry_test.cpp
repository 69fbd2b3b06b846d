// ActClock's registration, method table, registry and setters as the scripts see them: what each method
// stores, the ordered inserts, and how missing keys and keys without a live enemy are absorbed.

#include "act_clock_test_kit.hpp"

#include "kit/classes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;
using namespace acttest;

namespace {

using ActClockRegistry = ActClockTest;

// The expected side of the comparison, reduced to names. The kit has a MethodRow of its own, which
// is why later code writes kit::MethodRow in full.
struct MethodRow {
    std::string name;
    std::vector<std::string> args;
};

// The script method table, in binding order.
const std::vector<MethodRow> METHOD_TABLE = {
    {"reg", {"key", "cd", "phases", "death"}},
    {"drop", {"key"}},
    {"clear", {}},
    {"has", {"key"}},
    {"begin", {"key", "dur", "end_cd"}},
    {"set_end", {"key", "dur", "end_cd"}},
    {"finish", {"key", "cd"}},
    {"set_cd", {"key", "cd"}},
    {"get_cd", {"key"}},
    {"get_t", {"key"}},
    {"acting", {"key"}},
    {"wake", {"key", "t", "id"}},
    {"rep", {"key", "t0", "t1", "period", "id"}},
    {"pose", {"key", "t", "anim", "frame", "fps"}},
    {"pose_run", {"key", "t", "anim", "cap"}},
    {"idle_anim", {"key", "moving", "still", "thresh"}},
    {"mirror", {"key", "of"}},
    {"charge", {"key", "t0", "t1", "t2", "fall"}},
    {"act_move", {"key", "mode", "a", "b", "c", "d", "face"}},
    {"idle_move", {"key", "mode", "a", "b", "c", "d", "face"}},
    {"act_move_p", {"key", "mode", "p", "face"}},
    {"idle_move_p", {"key", "mode", "p", "face"}},
    {"walk_by", {"key", "to", "secs"}},
    {"tween", {"key", "t0", "t1", "from", "to", "curve"}},
    {"pin", {"key", "at"}},
    {"unpin", {"key"}},
    {"act_shake", {"key", "amp"}},
    {"air", {"key", "base", "bob_amp", "bob_f"}},
    {"air_off", {"key"}},
    {"arc", {"key", "t0", "t1", "h"}},
    {"bump_watch", {"key", "grace", "k"}},
    {"arrive", {"key", "grace", "to", "r"}},
    {"hp_watch", {"key", "drop"}},
    {"ambient", {"key", "id", "rate", "per_phase", "when"}},
    {"ambient_clear", {"key"}},
    {"set_tick", {"key", "hz"}},
    {"set_mult", {"key", "mult"}},
    {"sync_prev", {"key"}},
    {"set_lock", {"key", "hp"}},
    {"burst_cap", {"key", "rate", "keep"}},
    {"cap_free", {"key", "on"}},
    {"cap_sync", {"key"}},
    {"set_morph", {"key", "on"}},
    {"set_turn_block", {"key", "on"}},
    {"gate", {"key", "on"}},
    {"death_final", {"key", "on"}},
    {"pull", {"key", "to", "speed", "dur", "dash_breaks"}},
    {"pull_stop", {"key"}},
    {"pulling", {"key"}},
    {"step", {"key", "dt", "hero", "flags"}},
};

// Rows are compared by position, so moving a binding fails just like renaming one. A new method
// needs its row at the same place and the count below raised.
TEST_F(ActClockRegistry, BoundMethodsFollowTheMethodTable) {
    const auto bound = kit::methods_of("ActClock");
    ASSERT_EQ(bound.size(), 50u);
    // Must stop the test on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(bound.size(), METHOD_TABLE.size());
    for (size_t i = 0; i < METHOD_TABLE.size(); ++i) {
        SCOPED_TRACE(METHOD_TABLE[i].name);
        EXPECT_EQ(bound[i].name, METHOD_TABLE[i].name);
        EXPECT_EQ(bound[i].arg_names, METHOD_TABLE[i].args);
        // Scripts have to pass every argument; a default value would let a short call through
        // unnoticed.
        EXPECT_TRUE(bound[i].default_values.empty());
        EXPECT_FALSE(bound[i].is_static);
    }
}

TEST_F(ActClockRegistry, RegCreatesOrResetsAnEntry) {
    const int64_t key = spawn();
    // Set before reg, because reg copies the enemy's current health into prev_hp.
    store().hp[size_t(key)] = 80.0f;
    call("reg", key, 4.0, floats({0.5f, 0.25f}), true);
    EXPECT_EQ(call("has", key), Variant(true));
    EXPECT_EQ(call("get_cd", key), Variant(4.0));
    EXPECT_EQ(entry(key).prev_hp, 80.0f);
    EXPECT_EQ(entry(key).phases, (std::vector<float>{0.5f, 0.25f}));
    EXPECT_TRUE(entry(key).death);

    // Dirties one piece of each kind of state: the action, its timeline, the multiplier, the pin
    // and the idle move. The second reg must replace them all.
    call("begin", key, 2.0, 1.0);
    call("wake", key, 0.5, 3);
    call("set_mult", key, 0.5);
    call("pin", key, Vector2(1, 2));
    call("idle_move", key, 1, 2.0, 3.0, 4.0, 5.0, 1);
    // Written straight onto the entry, so the reset is tested without having to play a death.
    native().find(key)->died = true;

    // Everything of the old entry goes.
    call("reg", key, 2.5, PackedFloat32Array(), false);
    // Fetched anew after the second reg, and not used past the drop further down, which removes
    // the entry it refers to.
    const oskel::ActEntry &e = entry(key);
    EXPECT_FALSE(e.acting);
    EXPECT_TRUE(e.timeline.empty());
    // The neutral multiplier is 1, not 0.
    EXPECT_EQ(e.mult, 1.0f);
    EXPECT_FALSE(e.pinned);
    EXPECT_EQ(e.idle_spec.mode, 0);
    EXPECT_FALSE(e.died);
    EXPECT_FALSE(e.death);
    EXPECT_TRUE(e.phases.empty());
    EXPECT_EQ(e.cd, 2.5f);
    // -1 is the duration of an entry that has no action.
    EXPECT_EQ(e.dur, -1.0f);

    call("drop", key);
    EXPECT_EQ(call("has", key), Variant(false));
    call("reg", key, 1.0, PackedFloat32Array(), false);
    // key + 1 needs no enemy behind it, as reg accepts any key. Two entries make sure that clear
    // empties the registry and does not just remove one.
    call("reg", key + 1, 1.0, PackedFloat32Array(), false);
    call("clear");
    EXPECT_EQ(native().entry_count(), 0);
}

// Supplies a neutral argument for each parameter type in the method table, so that the test below
// can call methods it knows nothing about.
Variant zero_of(Variant::Type p_type) {
    switch (p_type) {
    case Variant::BOOL:
        return false;
    case Variant::INT:
        return 0;
    case Variant::FLOAT:
        return 0.0;
    case Variant::STRING:
        return String();
    case Variant::VECTOR2:
        return Vector2();
    case Variant::PACKED_FLOAT32_ARRAY:
        return PackedFloat32Array();
    default:
        // A binding with a new parameter type fails here by name until a case is added, instead of
        // being called with nil.
        ADD_FAILURE() << "no zero value for " << int(p_type);
        return Variant();
    }
}

// Every method but reg and clear, called for a key without an entry, answers false, 0.0 or the empty step
// result and creates nothing.
TEST_F(ActClockRegistry, MissingKeysAnswerFalseOrZeroAndCreateNothing) {
    // The slot is alive so that only the absent entry can explain the answers.
    const int64_t missing = spawn(); // a live slot, but never registered
    for (const kit::MethodRow &m : kit::methods_of("ActClock")) {
        // reg is meant to create an entry, and clear takes no key.
        if (m.name == "reg" || m.name == "clear") continue;
        SCOPED_TRACE(m.name);
        // The key is the first parameter of every method left, so the zero values start at index
        // 1.
        std::vector<Variant> args{missing};
        for (size_t i = 1; i < m.arg_types.size(); i++) args.push_back(zero_of(m.arg_types[i]));
        const kit::CallResult r = kit::try_callv(clock, m.name, args);
        // Stops before r.value is read from a call that failed.
        ASSERT_TRUE(r.ok()) << r.message;
        if (m.name == "step") {
            // The empty step result keeps its shape of three parts: an empty event list and two
            // zero vectors. Callers can unpack it without checking for the entry first.
            const Array result = r.value;
            ASSERT_EQ(result.size(), 3);
            EXPECT_EQ(PackedInt32Array(result[0]).size(), 0);
            EXPECT_EQ(result[1], Variant(Vector2()));
            EXPECT_EQ(result[2], Variant(Vector2()));
        } else if (m.has_return) {
            // Both forms are accepted because the getters answer with a number and the queries
            // with a bool. Methods without a return value are held only to creating nothing.
            EXPECT_TRUE(r.value == Variant(false) || r.value == Variant(0.0))
                << std::string(String(r.value).utf8().get_data());
        }
        // Checked after each call, so the trace names the method that created an entry.
        EXPECT_EQ(native().entry_count(), 0);
    }
}

// A key that is not a live slot keeps a working entry, but nothing reaches the store.
TEST_F(ActClockRegistry, KeysWithoutALiveEnemyLeaveTheStoreAlone) {
    const int64_t live = spawn();
    const size_t s = size_t(live);
    // Marker values on the live enemy. Any write that reaches its slot by mistake changes one of
    // them.
    store().anim[s] = "walk";
    store().anim_t[s] = 2.0f;
    store().charge[s] = 0.5f;
    // The first two keys share their low bits with the live enemy and differ only above, so code
    // that cut a key down to its slot number would hit the wrong enemy. The others are a plain
    // number with no enemy spawned for it and a negative one.
    for (const int64_t key : {live + HIGH_BITS, live - HIGH_BITS, int64_t(1), int64_t(-3)}) {
        SCOPED_TRACE(key);
        call("reg", key, 1.0, floats({0.5f}), true);
        // -1 stands for health that could not be read; the watch and the cap reference below use
        // the same mark.
        EXPECT_EQ(entry(key).prev_hp, -1.0f);
        call("begin", key, 1.0, 1.0);
        call("bump_watch", key, 0.1, 0.3);
        // With no position to read, the bump watch starts from zero.
        EXPECT_EQ(entry(key).bump_last, Vector2());
        call("hp_watch", key, 5.0);
        EXPECT_EQ(entry(key).watch_drop, -1.0f);
        call("sync_prev", key);
        EXPECT_EQ(entry(key).prev_hp, -1.0f);
        call("burst_cap", key, 20.0, 0.25);
        call("cap_sync", key);
        EXPECT_EQ(entry(key).cap_ref, -1.0f);
        call("set_cd", key, 3.0);
        EXPECT_EQ(call("get_cd", key), Variant(3.0)) << "the entry itself works";
        EXPECT_EQ(call("acting", key), Variant(true));
        // On a live enemy finish clears the animation, its time and the charge, which makes it the
        // call most likely to disturb the markers.
        call("finish", key, 2.0);
        EXPECT_EQ(call("acting", key), Variant(false));
    }
    EXPECT_EQ(std::string(store().anim[s].utf8().get_data()), "walk");
    EXPECT_EQ(store().anim_t[s], 2.0f);
    EXPECT_EQ(store().charge[s], 0.5f);
}

// finish does not depend on a running action: with no begin before it, it still stores the
// cooldown and resets the animation, its time and the charge.
TEST_F(ActClockRegistry, FinishOnAnIdleEntryStillClearsTheColumns) {
    const int64_t key = spawn_registered();
    const size_t s = size_t(key);
    store().anim[s] = "walk";
    store().anim_t[s] = 2.0f;
    store().charge[s] = 0.5f;
    call("finish", key, 4.0);
    EXPECT_EQ(call("get_cd", key), Variant(4.0));
    EXPECT_EQ(anim_of(key), "");
    EXPECT_EQ(store().anim_t[s], 0.0f);
    EXPECT_EQ(store().charge[s], 0.0f);
}

// Sets up state of both kinds, what belongs to one action and what belongs to the enemy, then
// begins a new action and checks which survives.
TEST_F(ActClockRegistry, BeginResetsTheActionAndKeepsTheRest) {
    const int64_t key = spawn_registered();
    call("idle_move", key, 1, 2.0, 0.0, 0.0, 1.0, 0);
    call("set_mult", key, 0.5);
    call("pin", key, Vector2(5, 5));
    call("set_tick", key, 4.0);
    call("pull", key, Vector2(1, 1), 10.0, 3.0, false);
    call("air", key, 1.0, 2.0, 3.0);
    // The last number says when a cue applies. begin removes those with 3, here ids 1 and 3, and
    // keeps 2, 4 and 5 in their order.
    for (const auto &[id, when] : std::vector<std::pair<int, int>>{{1, 3}, {2, 0}, {3, 3}, {4, 2}, {5, 1}})
        call("ambient", key, id, 1.0, 0.0, when);
    // From here to the health watch, everything is tied to the current action and must be gone
    // after begin.
    call("act_move", key, 4, 1.0, 1.0, 0.0, 1.0, 0);
    call("act_shake", key, 2.0);
    call("tween", key, 0.0, 1.0, Vector2(), Vector2(1, 1), 1.0);
    call("arc", key, 0.0, 1.0, 5.0);
    call("arrive", key, 0.1, Vector2(), 3.0);
    call("hp_watch", key, 10.0);
    // Moved after the spawn, so bump_last shows that begin samples the position at that moment.
    store().pos[size_t(key)] = Vector2(40, 50);

    call("begin", key, 2.0, 0.5);
    const oskel::ActEntry &e = entry(key);
    EXPECT_TRUE(e.acting);
    EXPECT_EQ(e.dur, 2.0f);
    EXPECT_EQ(e.end_cd, 0.5f);
    EXPECT_EQ(e.act_spec.mode, 0);
    EXPECT_EQ(e.shake, 0.0f);
    EXPECT_TRUE(e.tweens.empty());
    EXPECT_TRUE(e.arcs.empty());
    // -1 switches a watch off; 0 would be a usable value.
    EXPECT_EQ(e.arrive_grace, -1.0f);
    EXPECT_EQ(e.watch_drop, -1.0f);
    EXPECT_EQ(e.bump_last, Vector2(40, 50));
    std::vector<int32_t> kept;
    for (const oskel::AmbientCue &c : e.ambients) kept.push_back(c.id);
    EXPECT_EQ(kept, (std::vector<int32_t>{2, 4, 5}));
    // Left as they were.
    EXPECT_EQ(e.idle_spec.mode, 1);
    EXPECT_EQ(e.mult, 0.5f);
    EXPECT_TRUE(e.pinned);
    // Stored as a period: 4 ticks a second become 0.25 s.
    EXPECT_EQ(e.tick_period, 0.25f);
    // Still the full 3 s, because only step runs it down and none has been taken.
    EXPECT_EQ(e.pull_left, 3.0f);
    EXPECT_TRUE(e.air_on);
}

// The order of cues is visible to scripts, so equal times must fire in the order they were added,
// and a late cue must not disturb those already fired.
TEST_F(ActClockRegistry, WakeInsertsAfterEqualTimesAmongTheUnfiredCues) {
    const int64_t key = spawn_registered();
    call("begin", key, -1.0, 1.0);
    call("wake", key, 0.1, 1);
    // Events come as a flat list of pairs, here 2 for a wake cue followed by its id. The action
    // time is now 0.5.
    EXPECT_EQ(step(key, 0.5).events, pairs({2, 1}));
    // Already past: inserted at the cursor, so it fires at the next step, after nothing that was fired.
    call("wake", key, 0.2, 2);
    for (int id = 3; id <= 5; id++) call("wake", key, 0.7, id);
    // Added last but due earlier, so it goes in front of the three cues at 0.7.
    call("wake", key, 0.6, 6);
    // At 0.55 only the overdue cue fires; the one at 0.6 is still ahead.
    EXPECT_EQ(step(key, 0.05).events, pairs({2, 2}));
    // At 1.05 the rest are due: 6 first, then 3, 4 and 5 as they were added.
    EXPECT_EQ(step(key, 0.5).events, pairs({2, 6, 2, 3, 2, 4, 2, 5}));
}

// pose and pose_run share one list sorted by start time. c at 0.1 moves to the front, while a, b
// and d at 0.2 stay in call order.
TEST_F(ActClockRegistry, PosesWithEqualTimesKeepTheirOrder) {
    const int64_t key = spawn_registered();
    call("begin", key, -1.0, 1.0);
    call("pose", key, 0.2, String("a"), 0, 10.0);
    call("pose_run", key, 0.2, String("b"), 1.0);
    call("pose", key, 0.1, String("c"), 0, 10.0);
    call("pose", key, 0.2, String("d"), 0, 10.0);
    std::string order;
    for (const oskel::Pose &p : entry(key).poses) order += std::string(p.anim.utf8().get_data());
    EXPECT_EQ(order, "cabd");
    step(key, 0.3);
    EXPECT_EQ(anim_of(key), "d") << "the last of equal start times applies";
    // The index counts the poses already started, so after the last of four it stands one past the
    // end.
    EXPECT_EQ(entry(key).pose_index, 4u);
}

TEST_F(ActClockRegistry, SettersStoreWhatTheyAreGiven) {
    const int64_t key = spawn_registered();
    struct PeriodCase {
        double period;
        float stored;
    };
    // Zero, negative and NaN periods are all raised to 0.001. With a period of 0 the next due time
    // would never move on.
    for (const PeriodCase &c : {PeriodCase{0.0, 0.001f}, PeriodCase{-1.0, 0.001f},
                                PeriodCase{std::nan(""), 0.001f}, PeriodCase{0.25, 0.25f}}) {
        call("rep", key, 1.0, 2.0, c.period, 7);
        // Each new cue starts at the same time as the earlier ones and so lands behind them, which
        // makes back() the one just added.
        const oskel::RepeatCue &cue = entry(key).reps.back();
        EXPECT_EQ(cue.period, c.stored) << c.period;
        EXPECT_EQ(cue.next_t, 1.0f);
    }
    struct TickCase {
        double hz;
        float period;
    };
    // Unlike the repeat period, a rate that is not positive, or is NaN, is stored as a period of 0
    // rather than a tiny one. Only the 4 Hz row yields a real period.
    for (const TickCase &c :
         {TickCase{0.0, 0.0f}, TickCase{-5.0, 0.0f}, TickCase{std::nan(""), 0.0f}, TickCase{4.0, 0.25f}}) {
        call("set_tick", key, c.hz);
        EXPECT_EQ(entry(key).tick_period, c.period) << c.hz;
        EXPECT_EQ(entry(key).tick_acc, 0.0f);
    }
    call("walk_by", key, Vector2(3, 4), 2.0);
    EXPECT_EQ(entry(key).walk_to, Vector2(3, 4));
    EXPECT_EQ(entry(key).walk_left, 2.0f);
    // A walk takes over the idle move under a mode of its own, replacing whatever idle spec was
    // set.
    EXPECT_EQ(entry(key).idle_spec.mode, 9);
    call("pull", key, Vector2(3, 4), 10.0, 1.0, true);
    EXPECT_EQ(call("pulling", key), Variant(true));
    call("pull_stop", key);
    EXPECT_EQ(call("pulling", key), Variant(false));
    call("gate", key, true);
    EXPECT_TRUE(entry(key).gate);
    // Opening the gate does not start its time; -1 marks it as unset.
    EXPECT_EQ(entry(key).gate_t, -1.0f);
    call("mirror", key, HIGH_BITS + 2);
    EXPECT_EQ(entry(key).mirror_of, HIGH_BITS + 2) << "kept whole, so it never names slot 2";
}

// a to d and params are what the array should turn into, for the action and the idle spec alike.
struct SpecCase {
    const char *name;
    int32_t mode;
    PackedFloat32Array p;
    float a, b, c, d;
    std::vector<float> params;
};

// Mode 8 with four or more values spreads the first four over a to d and keeps only the speed
// factor in params, 1 when it is absent. Shorter arrays and the other modes tested keep their
// values whole in params, with a and d at 1 and b and c at 0.
TEST_F(ActClockRegistry, MoveSpecsFromParameterArrays) {
    const std::vector<SpecCase> cases = {
        {"strafe with a speed factor", 8, floats({40, 2, 50, 3, 1.5f}), 40, 2, 50, 3, {1.5f}},
        {"strafe without a speed factor", 8, floats({40, 2, 50, 3}), 40, 2, 50, 3, {1.0f}},
        {"strafe with 3 values", 8, floats({40, 2, 50}), 1, 0, 0, 1, {40, 2, 50}},
        {"path", 7, floats({1, 2, 3}), 1, 0, 0, 1, {1, 2, 3}},
        {"empty", 1, PackedFloat32Array(), 1, 0, 0, 1, {}},
    };
    for (const SpecCase &c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t key = spawn_registered();
        // The two calls use different facings so that a spec written to the wrong place shows up
        // in the last two checks.
        call("act_move_p", key, c.mode, c.p, 1);
        call("idle_move_p", key, c.mode, c.p, 2);
        for (const oskel::MoveSpec *spec : {&entry(key).act_spec, &entry(key).idle_spec}) {
            EXPECT_EQ(spec->mode, c.mode);
            EXPECT_EQ(spec->a, c.a);
            EXPECT_EQ(spec->b, c.b);
            EXPECT_EQ(spec->c, c.c);
            EXPECT_EQ(spec->d, c.d);
            EXPECT_EQ(spec->params, c.params);
        }
        EXPECT_EQ(entry(key).act_spec.face, 1);
        EXPECT_EQ(entry(key).idle_spec.face, 2);
    }
}

// On a freed slot hp_watch leaves an earlier watch in force, rather than clearing it or taking a
// new reference.
TEST_F(ActClockRegistry, HpWatchOnADeadSlotKeepsTheOldWatch) {
    const int64_t key = spawn_registered();
    call("hp_watch", key, 10.0);
    kit::call(se, "free_handle", key);
    // Written into the freed slot on purpose: a watch renewed by mistake would take 5 as its
    // reference instead of keeping the 100 read while the enemy lived.
    store().hp[size_t(key)] = 5.0f;
    call("hp_watch", key, 50.0);
    EXPECT_EQ(entry(key).watch_drop, 10.0f);
    EXPECT_EQ(entry(key).watch_ref, 100.0f);
}

} // namespace
