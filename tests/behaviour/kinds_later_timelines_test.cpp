// Kinds 39-60 over whole enemy frames: each kind's state runs, the frames of its events and its cooldowns,
// with a standing hero at a distance that starts the kind's attack.

#include "behaviour_test_kit.hpp"

#include "behaviour/kind_events.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

constexpr float DT = 1.0f / 60.0f;
const Vector2 AT(300, 300);

// The frames a timer set to t takes to run out.
int f(float p_t) {
    return countdown_frames(p_t, DT);
}

// Builds one table row: an enemy at AT with seed 10 and a hero standing p_hero_px to its right. A
// run is a state with its seconds, and an event is a code with its first frame and its count.
KindCase row(const std::string &p_name, int32_t p_ai, float p_hero_px, int p_frames,
             std::vector<ExpectedRun> p_runs, std::vector<ExpectedEvent> p_events,
             std::vector<Column> p_setup = {}) {
    std::vector<Column> setup = {{"pos", AT}, {"seed", 10.0}};
    // The row's own columns go in after the shared position and seed.
    setup.insert(setup.end(), p_setup.begin(), p_setup.end());
    return {p_name, p_ai, setup, standing_hero(AT + Vector2(p_hero_px, 0)), p_frames, p_runs, p_events};
}

// Unlike single think steps, these tests mostly call step(), which plays whole frames and leaves a
// record of every enemy in frames. Expected times are therefore frame numbers, counted from 0.
class KindsLaterTimelines : public PassDriver {};

// Runs and events are checked against each other's timing: an event that belongs to a state change
// is due on the frame where the earlier states' timers have run out.
TEST_F(KindsLaterTimelines, EachKindRunsItsStatesAndReportsOnTime) {
    // The drake's breath lasts 0.6 s, or 36 steps, and a puff every fourth step makes the 9 that
    // its row expects, starting one frame after the breath does.
    const int lancer_fire = f(0.7f), drake_breath = f(0.8f), lode_pull = f(0.9f);
    // Each state's frames are rounded on their own and then added, because every state starts a
    // fresh timer. f(0.28 + 0.7) could differ by a frame from f(0.28) + f(0.7).
    const int blink_gone = f(0.28f), blink_in = blink_gone + f(0.7f), blink_back = blink_in + f(0.28f);
    // The second attack begins after the slam, the rest and the 2.5 s cooldown. The throw itself
    // reports 0.6 s later, when that state ends, so its row adds f(0.6f).
    const int collector_throw = f(1.0f) + f(0.7f) + f(2.5f);
    const int forge_cast = f(1.1f) + f(0.7f) + f(2.5f);
    // This is the full-health time with a 2.6 s cooldown. The row below half health writes its own
    // sum with 1.8 s in that place.
    const int bishop_pillars = f(1.1f) + f(0.8f) + f(2.6f);
    // The leading 1 is the single frame in "stone": the row starts the gargoyle in "up", it turns
    // to stone at frame 0 and wakes at frame 1. The dive then follows the wake, fly and aim times.
    const int gargoyle_dive = 1 + f(0.67f) + f(1.6f) + f(0.55f);
    // A run of -1 marks the state still going when the frames end. A state entered at frame 0 is
    // first counted down at frame 1, so 0.7 s ends at frame f(0.7f). The hulk's 3.5 s wait is
    // already lowered by its first step, which is why its toll is due at f(3.5f) - 1. The carrier
    // pops in each of its last 10 frames, since it stays in "fuse".
    const std::vector<KindCase> rows = {
        row("cocoon", 39, 100, 60, {{"birth", 0.7}, {"up", -1}}, {{KindCode::COCOON_BIRTH, f(0.7f), 1}}),
        row("slug", 40, 300, 120, {{"", -1}}, {{KindCode::SLUG_CUE, 0, 3}}),
        row("carrier", 41, 40, f(1.0f) + 10, {{"fuse", -1}},
            {{KindCode::CARRIER_FUSE, 0, 1}, {KindCode::CARRIER_POPPED, f(1.0f), 10}}),
        row("blinker", 42, 150, blink_back + 10, {{"out", 0.28}, {"gone", 0.7}, {"in", 0.28}, {"up", -1}},
            {{KindCode::BLINKER_VANISH, 0, 1},
             {KindCode::BLINKER_GONE, blink_gone, 1},
             {KindCode::BLINKER_APPEARS, blink_in, 1},
             {KindCode::BLINKER_BACK, blink_back, 1}}),
        row("lancer", 43, 120, 90, {{"aim", 0.7}, {"fire", 0.3}, {"up", -1}},
            {{KindCode::LANCER_AIM, 0, 1}, {KindCode::LANCER_FIRE, lancer_fire, 1}}),
        row("flailer", 44, 80, 180, {{"wind", 0.8}, {"spin", 1.8}, {"up", -1}},
            {{KindCode::FLAILER_SPIN, f(0.8f), 1}}),
        // One puff as the breath starts, then one each time its 0.055 s timer runs out: every fourth step.
        row("drake", 45, 120, 100, {{"aim", 0.8}, {"breath", 0.6}, {"up", -1}},
            {{KindCode::DRAKE_PUFF, drake_breath + 1, 9}}),
        row("lodestone", 46, 100, 180, {{"charge", 0.9}, {"pull", 1.5}, {"up", -1}},
            {{KindCode::LODESTONE_PULL, lode_pull, 1},
             {KindCode::LODESTONE_IN_RING, lode_pull + 1, f(1.5f)}}),
        row("golem", 47, 60, 150, {{"slam", 1.1}, {"rest", 0.6}, {"up", -1}},
            {{KindCode::GOLEM_SLAM, 0, 1}, {KindCode::GOLEM_SLAM_LANDS, f(1.1f), 1}}),
        row("chorister", 48, 400, 90, {{"sing", 1.0}, {"up", -1}},
            {{KindCode::CHORISTER_SONG_ENDS, f(1.0f), 1}}),
        row("thurifer", 49, 50, 60, {{"swing", 0.7}, {"up", -1}}, {{KindCode::THURIFER_SWING, 0, 1}}),
        row("gargoyle", 50, 60, gargoyle_dive + f(0.6f) + 20,
            {{"stone", DT}, {"wake", 0.67}, {"fly", 1.6}, {"aim", 0.55}, {"dive", 0.6}, {"rest", -1}},
            {{KindCode::GARGOYLE_WAKE, 1, 1},
             {KindCode::GARGOYLE_DIVE, gargoyle_dive, 1},
             {KindCode::GARGOYLE_DIVE_ENDS, gargoyle_dive + f(0.6f), 1}},
            {{"state", "up"}}),
        row("mirror", 51, 300, 180, {{"raise", 0.5}, {"mup", 1.8}, {"up", -1}}, {}),
        row("toller", 52, 100, 90, {{"toll", 1.0}, {"up", -1}}, {{KindCode::TOLLER_TOLL_ENDS, f(1.0f), 1}}),
        row("inquisitor", 54, 150, 90, {{"cast", 1.0}, {"up", -1}}, {{KindCode::INQUISITOR_CAST, 0, 1}}),
        row("collector", 55, 100, collector_throw + f(0.6f) + 10,
            {{"slam", 1.0}, {"rest", 0.7}, {"up", 2.5}, {"throw", 0.6}, {"rest", -1}},
            {{KindCode::COLLECTOR_SLAM, 0, 1},
             {KindCode::COLLECTOR_SLAM_LANDS, f(1.0f), 1},
             {KindCode::COLLECTOR_THROW, collector_throw + f(0.6f), 1}},
            {{"hp", 100.0}, {"max_hp", 100.0}}),
        row("forgemaster", 57, 100, forge_cast + 10,
            {{"slam", 1.1}, {"rest", 0.7}, {"up", 2.5}, {"cast", -1}},
            {{KindCode::FORGEMASTER_SLAM, 0, 1},
             {KindCode::FORGEMASTER_SLAM_LANDS, f(1.1f), 1},
             {KindCode::FORGEMASTER_CAST, forge_cast, 1}},
            {{"hp", 100.0}, {"max_hp", 100.0}}),
        // Below half the rest ends in the short cooldown.
        row("bishop", 58, 200, bishop_pillars + 10,
            {{"sun", 1.1}, {"rest", 0.8}, {"up", 2.6}, {"pillars", -1}},
            {{KindCode::BISHOP_SUN, 0, 1}, {KindCode::BISHOP_PILLARS, bishop_pillars, 1}},
            {{"hp", 100.0}, {"max_hp", 100.0}}),
        row("bishop below half", 58, 200, f(1.1f) + f(0.8f) + f(1.8f) + 10,
            {{"sun", 1.1}, {"rest", 0.8}, {"up", 1.8}, {"pillars", -1}},
            {{KindCode::BISHOP_SUN, 0, 1},
             {KindCode::BISHOP_PILLARS, f(1.1f) + f(0.8f) + f(1.8f), 1},
             {KindCode::BISHOP_HALF_HEALTH, 0, 1}},
            {{"hp", 40.0}, {"max_hp", 100.0}}),
        row("seraph alone", 59, 100, 60, {{"", -1}}, {{KindCode::SERAPH_SOLO_FIRE, 0, 1}},
            {{"kind", "seraph"}}),
        row("hulk", 60, 100, f(3.5f) + f(1.2f) + 10, {{"", 3.5}, {"toll", 1.2}, {"rest", -1}},
            {{KindCode::HULK_TOLL, f(3.5f) - 1, 1}}, {{"kind", "hulk"}}),
    };
    for (const KindCase &c : rows) run(c);
}

// Cooldowns are drawn at random, so the test checks the range a draw must fall in and not one
// value.
TEST_F(KindsLaterTimelines, CooldownsAfterAnAttackFollowTheirRanges) {
    struct Cooldown {
        int32_t ai;
        float hero_px;
        int frames; // ends a few frames into "up"
        float lo, hi;
    };
    // Each frame count is the length of the attack's states plus 2, which ends the run just inside
    // "up", before the cooldown has been lowered much.
    const std::vector<Cooldown> rows = {
        {43, 120, f(0.7f) + f(0.3f) + 2, 2.4f, 3.2f},
        {45, 120, f(0.8f) + f(0.6f) + 2, 2.6f, 3.6f},
        {46, 100, f(0.9f) + f(1.5f) + 2, 3.0f, 4.0f},
        {48, 400, f(1.0f) + 2, 3.6f, 4.6f},
        {52, 100, f(1.0f) + 2, 3.2f, 4.2f},
        {54, 150, f(1.0f) + 2, 3.0f, 4.0f},
        {49, 50, f(0.7f) + 2, 2.2f, 3.0f},
        {47, 60, f(1.1f) + f(0.6f) + 2, 2.6f, 3.6f},
        {39, 100, f(0.7f) + 2, 4.4f, 5.6f},
    };
    for (const Cooldown &c : rows) {
        SCOPED_TRACE(c.ai);
        // Starts every row with an empty crowd, so that enemies[0] in the records is this row's
        // enemy.
        reset();
        spawn({{"ai", c.ai}, {"pos", AT}});
        heroes = {standing_hero(AT + Vector2(c.hero_px, 0))};
        step(c.frames);
        const EnemyFrame &last = frames.back().enemies[0];
        EXPECT_EQ(last.state, "up");
        // The charge built up in the attack must be gone again once the enemy roams.
        EXPECT_EQ(last.charge, 0.0f);
        // One frame into "up" the roaming step has lowered the cooldown once.
        const float cd = frames[frames.size() - 2].enemies[0].cd;
        // The lower limit gives way by one dt for that single step. A lancer that drew the minimum
        // of 2.4 would read about 2.383 here, while the upper limit needs no allowance.
        EXPECT_GE(cd, c.lo - DT);
        EXPECT_LT(cd, c.hi);
    }
}

// The clip runs at 0.75 of real time through the slam, so 1.1 s of slam covers 0.825 s of clip.
// During the rest it is held at 0.8.
TEST_F(KindsLaterTimelines, GolemClipRunsOverTheSlamThenHolds) {
    spawn({{"ai", 47}, {"pos", AT}});
    heroes = {standing_hero(AT + Vector2(60, 0))};
    step(f(1.1f) + f(0.6f));
    float slam_max = 0.0f;
    // Starts at 1 because the loop looks at the frame before.
    for (size_t i = 1; i < frames.size(); ++i) {
        const EnemyFrame &e = frames[i].enemies[0];
        // Keeps the latest clip time seen during the slam, which is compared with 0.825 once all
        // frames are read.
        if (e.state == "slam" && e.anim == "golem_slam") slam_max = std::max(slam_max, e.anim_t);
        // The step that ends the slam still shows its clip, a little past 0.825 as the timer overshoots.
        if (e.state == "rest" && frames[i - 1].enemies[0].state == "rest") {
            EXPECT_EQ(e.anim, "golem_slam");
            EXPECT_FLOAT_EQ(e.anim_t, 0.8f);
        }
    }
    // The allowance is one step of the clip, 0.75 / 60 = 0.0125, because the last frame still in
    // "slam" can fall short of the end by that much.
    EXPECT_NEAR(slam_max, 0.825f, 0.75f * DT + 1e-4f);
    // Frame 0 only enters the slam, so frame 1 is the first to show the clip, one clip step in.
    EXPECT_EQ(frames[1].enemies[0].anim, "golem_slam");
    EXPECT_NEAR(frames[1].enemies[0].anim_t, 0.75f * DT, 1e-4f) << "the clip starts at 0";
}

// The expected height is def_air + amp * sin(freq * t + seed), with amplitude and frequency given
// for each kind.
TEST_F(KindsLaterTimelines, HoveringKindsBobAroundTheirHeight) {
    struct Hover {
        int32_t ai;
        float amp, freq;
    };
    for (const Hover &h : std::vector<Hover>{{45, 2, 3},
                                             {46, 2, 2.5f},
                                             {48, 2, 2.6f},
                                             {51, 2, 2.6f},
                                             {52, 2, 2.6f},
                                             {54, 1.5f, 2.6f},
                                             {42, 2, 4},
                                             {58, 2, 2.6f},
                                             {59, 3, 2.6f}}) {
        SCOPED_TRACE(h.ai);
        reset();
        // The cooldown of 50 s keeps the enemy roaming, so what is measured is the idle bob and
        // not the height in an attack.
        const int e = spawn({{"ai", h.ai}, {"pos", AT}, {"seed", 1.3}, {"cd", 50.0}});
        store().def_air[size_t(slot(e))] = 10.0f;
        // The phase uses the t stored here, as it is before any whole frame advances it.
        store().t[size_t(slot(e))] = 0.4f;
        think_once(slot(e), DT, AT + Vector2(300, 0));
        // For kind 45 this is 10 + 2 * sin(3 * 0.4 + 1.3) = 10 + 2 * sin(2.5), about 11.197.
        const double want = 10.0 + double(float(double(h.amp) * std::sin(double(h.freq) * 0.4f + 1.3f)));
        EXPECT_NEAR(store().air[size_t(slot(e))], want, 1e-5);
    }
}

// The charge should rise in a straight line from 0 to 1 over the wind-up. A lancer with 0.35 s of
// its 0.7 s left reads 0.5.
TEST_F(KindsLaterTimelines, WindUpsRampTheChargeOverTheirState) {
    struct Ramp {
        int32_t ai;
        float hero_px;
        const char *state;
        float len;
    };
    // Every length must match the state's own duration, as it is both the divisor of the ramp and
    // the number of frames to play.
    for (const Ramp &r : std::vector<Ramp>{{43, 120, "aim", 0.7f},
                                           {45, 120, "aim", 0.8f},
                                           {46, 100, "charge", 0.9f},
                                           {48, 400, "sing", 1.0f},
                                           {51, 300, "raise", 0.5f},
                                           {52, 100, "toll", 1.0f},
                                           {54, 150, "cast", 1.0f},
                                           {39, 100, "birth", 0.7f},
                                           {41, 40, "fuse", 1.0f},
                                           {44, 80, "wind", 0.8f},
                                           {47, 60, "slam", 1.1f},
                                           {49, 50, "swing", 0.7f},
                                           {55, 100, "slam", 1.0f},
                                           {57, 100, "slam", 1.1f},
                                           {58, 200, "sun", 1.1f}}) {
        SCOPED_TRACE(r.ai);
        reset();
        spawn({{"ai", r.ai}, {"pos", AT}, {"hp", 100.0}, {"max_hp", 100.0}});
        heroes = {standing_hero(AT + Vector2(r.hero_px, 0))};
        // Two frames beyond the wind-up take in the end of the timer as well.
        step(f(r.len) + 2);
        int ramped = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            const EnemyFrame &e = frames[i].enemies[0];
            // The frame that enters the state is left out, since its charge was not yet computed
            // from the new timer. Frames of later states are skipped too.
            if (e.state != r.state || frames[i - 1].enemies[0].state != r.state) continue;
            // A timer that has run out counts as full charge. The carrier gets there, as it stays
            // in "fuse" after its second is over.
            const float want = e.state_t <= 0 ? 1.0f : std::clamp(1.0f - e.state_t / r.len, 0.0f, 1.0f);
            EXPECT_FLOAT_EQ(e.charge, want) << "frame " << i;
            ++ramped;
        }
        // Guards against an empty pass: with a wrong state name the loop would skip all frames and
        // compare nothing.
        EXPECT_GE(ramped, f(r.len) - 2);
    }
}

} // namespace
