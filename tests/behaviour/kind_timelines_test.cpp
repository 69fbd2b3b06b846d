// One timeline per special kind 16-38, run through whole enemy frames: the state runs, the events, the
// wind-up's charge mid-phase, the windows without contact damage and the cooldown drawn after the cycle.

#include "behaviour_test_kit.hpp"

#include "behaviour/kind_events.hpp"
#include "enemies/enemy_fields.hpp"

#include <godot_cpp/variant/dictionary.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Runs each special kind through a full attack cycle against a standing hero and compares the
// recorded frames with a table of expected states and events. Timers and random draws are worked
// out again here step by step, because the results are compared exactly. A row goes through the
// shared runner first, which fills the frames, and then through its own check, which reads charge,
// damage and cooldown at chosen frames. Frame numbers are sums of phase lengths, so a row depends
// on each earlier phase having the right length.
constexpr float DT = 1.0f / 60.0f;
const Vector2 HERO(300, 300);

int F(float p_t) {
    return countdown_frames(p_t, DT);
}

// A float32 timer set to p_t after p_steps steps of DT.
float after(float p_t, int p_steps) {
    // Subtracted one step at a time, as a running timer does. p_t - p_steps * DT would round
    // differently and break the exact comparisons.
    for (int i = 0; i < p_steps; ++i) p_t -= DT;
    return p_t;
}

float ramp(float p_t, int p_steps) {
    const float left = after(p_t, p_steps);
    // The charge rises from 0 to 1 over the timer: halfway through 0.9 s about 0.45 is left, which
    // gives about 0.5. A timer that has run out counts as full.
    return left <= 0.0f ? 1.0f : std::clamp(1.0f - left / p_t, 0.0f, 1.0f);
}

// The p_n-th draw (from 1) of a fresh generator.
float draw(int p_n) {
    // A new generator for each call, so the result depends only on p_n. This matches a row only
    // while its run also starts from a fresh generator.
    RefRng rng;
    float v = 0.0f;
    for (int i = 0; i < p_n; ++i) v = rng.next();
    return v;
}

// How many of draws p_from..p_from+p_n-1 (from 1) fall below p_p.
int below(int p_from, int p_n, float p_p) {
    int count = 0;
    for (int i = 0; i < p_n; ++i) count += draw(p_from + i) < p_p ? 1 : 0;
    return count;
}

float cooldown(float p_lo, float p_hi, int p_draw) {
    // p_draw is one more than the number of draws the cycle made before. A kind that draws nothing
    // on the way uses 1; the wisp draws once in each dash step and uses wd + 1.
    return p_lo + draw(p_draw) * (p_hi - p_lo);
}

Dictionary def_dmg(int p_dmg) {
    Dictionary d;
    d["dmg"] = p_dmg;
    return d;
}

// Makes these members of the driver public, because the rows' check functions are lambdas outside
// the class hierarchy and reach them through a reference.
class KindTimelines : public PassDriver {
public:
    using PassDriver::count_of;
    using PassDriver::first_frame;
    using PassDriver::frames;
};

struct Row {
    KindCase kind;
    // May be null when the states and events say enough.
    std::function<void(KindTimelines &)> check; // extra checks over the recorded frames
};

TEST_F(KindTimelines, EveryKindFollowsItsCycle) {
    const HeroPath hero = standing_hero(HERO);
    // Places the enemy p_dx to the right of the hero.
    auto at = [](float p_dx) { return Column{"pos", HERO + Vector2(p_dx, 0)}; };
    auto frame = [](KindTimelines &p_t, int p_f) -> const EnemyFrame & {
        return p_t.frames[size_t(p_f)].enemies[0];
    };

    // Wisp: aim, dash (a trail draw each step), then the cooldown draw.
    const int wa = F(0.55f), wd = F(0.5f);
    // Warden: wind, bash, rest.
    const int ww = F(0.5f), wb = F(0.24f), wr = F(0.6f);
    // Leaper: crouch, air, land.
    const int lc = F(0.5f), la = F(0.5f), ll = F(0.3f);
    // Tusker: wind (a dust draw each step), charge (a trail draw each step), stun.
    const int tw = F(0.8f), tc = F(1.0f), ts = F(1.5f);
    // Bramble: curl, roll, dizzy.
    const int bc = F(0.55f), br = F(1.6f), bd = F(0.9f);
    // Thornworm: under (a dust draw each step), mark, burst.
    const int tu = F(2.2f), tm = F(0.85f), tb = F(0.35f);
    // Totem: charge, fire.
    const int oc = F(0.9f), of = F(1.9f);
    int shots = 0;
    // Plays the fire phase to count the shots. The timer starts at 0, so the first step shoots,
    // and each shot sets it to 0.13 without carrying over the overshoot. As 0.13 s is 7.8 steps, a
    // shot comes every 8th step: steps 1, 9 and so on up to 113 of about 114, which makes 15.
    for (float cd2 = 0.0f, st = 1.9f; st > 0.0f || shots == 0;) {
        st -= DT;
        if (cd2 - DT <= 0.0f) {
            cd2 = 0.13f;
            ++shots;
        } else {
            cd2 -= DT;
        }
        // Checked after the shot, so a shot due in the last step still counts.
        if (st <= 0.0f) break;
    }

    // A row holds the name, kind, spawn values, hero, number of frames, state runs and events.
    // Runs are given in seconds, with -1 for a last one whose length is left open. Events give
    // code, first frame and count; -1 with 0 means that the event must not occur. The few frames
    // added after a cycle show the state it returns to.
    const std::vector<Row> rows = {
        {{"wisp",
          16,
          {at(100)},
          hero,
          wa + wd + 5,
          {{"aim", wa * DT}, {"dash", wd * DT}, {"up", -1}},
          {{KindCode::WISP_DASH, wa, 1},
           {KindCode::WISP_TRAIL, below(1, wd, 0.7f) ? -2 : -1, below(1, wd, 0.7f)},
           {KindCode::WISP_DASH_HIT, -1, 0}}},
         [=](KindTimelines &t) {
             EXPECT_EQ(frame(t, wa / 2).charge, ramp(0.55f, wa / 2));
             // The charge stays full during the dash and drops to 0 only when the cycle ends.
             EXPECT_EQ(frame(t, wa + 1).charge, 1.0f);
             EXPECT_EQ(frame(t, wa + wd).charge, 0.0f);
             EXPECT_EQ(frame(t, wa + wd).cd, cooldown(2.6f, 3.6f, wd + 1));
         }},
        {{"warden",
          17,
          {at(30)},
          hero,
          ww + wb + wr + 5,
          {{"wind", ww * DT}, {"bash", wb * DT}, {"rest", wr * DT}, {"up", -1}},
          {{KindCode::WARDEN_BASH, ww, 1}}},
         [=](KindTimelines &t) {
             // One hit for the whole bash, although the hero stays in place through all its steps.
             // Its frame is not fixed, only that it comes after the bash has begun.
             EXPECT_EQ(t.count_of(KindCode::WARDEN_BASH_HIT, 0), 1);
             EXPECT_GT(t.first_frame(KindCode::WARDEN_BASH_HIT, 0), ww);
             EXPECT_EQ(frame(t, ww / 2).charge, ramp(0.5f, ww / 2));
             EXPECT_EQ(frame(t, ww + wb).charge, 0.0f);
             EXPECT_EQ(frame(t, ww + wb + wr).cd, cooldown(2.2f, 3.2f, 1));
         }},
        {{"haunt",
          18,
          {at(200)},
          hero,
          120,
          {{"", 120 * DT}},
          {{KindCode::HAUNT_PULSE, 0, 1 + 119 / F(0.8f)}}},
         nullptr},
        {{"mimic",
          19,
          {{"def", def_dmg(3)}, {"ai", 19}, {"state", "up"}, at(200)},
          hero,
          40,
          {{"sleep", DT}, {"wake", F(0.45f) * DT}, {"hunt", -1}},
          {{KindCode::MIMIC_WAKE, 1, 1}}},
         [=](KindTimelines &t) {
             // The mimic falls asleep in frame 0 and wakes in frame 1, so its wake lasts through
             // frame F(0.45f). It deals no contact damage until it hunts, and then takes the 3
             // from its def.
             EXPECT_EQ(frame(t, 0).dmg, 0);
             EXPECT_EQ(frame(t, F(0.45f)).dmg, 0);
             EXPECT_EQ(frame(t, 1 + F(0.45f)).dmg, 3);
             EXPECT_EQ(frame(t, 1 + F(0.45f) / 2).charge, ramp(0.45f, F(0.45f) / 2));
         }},
        {{"raiser",
          20,
          {{"state", "channel"}, {"state_t", 1.2}, at(120)},
          hero,
          F(1.2f) + 5,
          {{"channel", (F(1.2f) - 1) * DT}, {"up", -1}},
          {{KindCode::RAISER_DONE, F(1.2f) - 1, 1}, {KindCode::RAISER_READY, -1, 0}}},
         [=](KindTimelines &t) {
             // Spawned in the middle of its state, so frame 0 already takes a step off the timer:
             // at frame 20, 21 steps are gone, and the channel ends at F(1.2f) - 1.
             EXPECT_EQ(frame(t, 20).charge, ramp(1.2f, 21));
             EXPECT_EQ(frame(t, F(1.2f) - 1).cd, cooldown(3.6f, 4.6f, 1));
         }},
        {{"heap",
          21,
          {{"def", def_dmg(2)}, {"ai", 21}, {"state", "up"}, at(200)},
          hero,
          50,
          {{"sleep", DT}, {"rise", F(0.6f) * DT}, {"hunt", -1}},
          {{KindCode::HEAP_WAKE, 1, 1}}},
         [=](KindTimelines &t) {
             EXPECT_EQ(frame(t, F(0.6f)).dmg, 0);
             EXPECT_EQ(frame(t, 1 + F(0.6f)).dmg, 2);
             EXPECT_EQ(frame(t, 1 + F(0.6f)).charge, 0.0f);
         }},
        {{"slinger",
          22,
          {at(150)},
          hero,
          F(0.5f) + 5,
          {{"throw", F(0.5f) * DT}, {"up", -1}},
          {{KindCode::SLINGER_THROW, F(0.5f), 1}}},
         [=](KindTimelines &t) {
             // Here frame 0 starts the throw and sets the full timer, so frame 10 is 10 steps in.
             EXPECT_EQ(frame(t, 10).charge, ramp(0.5f, 10));
             EXPECT_EQ(frame(t, F(0.5f)).cd, cooldown(2.6f, 3.4f, 1));
         }},
        {{"leaper",
          23,
          {{"def", def_dmg(4)}, {"ai", 23}, at(100)},
          hero,
          lc + la + ll + 5,
          {{"crouch", lc * DT}, {"air", la * DT}, {"land", ll * DT}, {"up", -1}},
          {{KindCode::LEAPER_CROUCH, 0, 1},
           {KindCode::LEAPER_TAKE_OFF, lc, 1},
           {KindCode::LEAPER_LAND, lc + la, 1}}},
         [=](KindTimelines &t) {
             for (size_t f = 0; f < t.frames.size(); ++f) {
                 const EnemyFrame &e = t.frames[f].enemies[0];
                 const bool air = e.state == String("air");
                 // Checked in both directions: the flag is set in the air and gone in the other
                 // states, so a landing that forgets to clear it fails.
                 EXPECT_EQ((e.flags & EnemyFlags::FLY) != 0, air) << "frame " << f;
                 if (air) {
                     EXPECT_EQ(e.dmg, 0) << "frame " << f;
                 }
             }
             // The damage is back in the first frame on the ground.
             EXPECT_EQ(frame(t, lc + la).dmg, 4);
             EXPECT_EQ(frame(t, lc + la).air, 0.0f);
             EXPECT_EQ(frame(t, lc + la + ll).cd, cooldown(1.6f, 2.6f, 1));
         }},
        {{"sundered", 24, {at(200)}, hero, 30, {{"", -1}}, {}}, nullptr},
        {{"sundered_top", 25, {at(200)}, hero, 30, {{"", -1}}, {}}, nullptr},
        {{"sundered_legs", 26, {at(200)}, hero, 30, {{"", -1}}, {}}, nullptr},
        {{"juggler",
          27,
          {at(150)},
          hero,
          F(0.45f) + 5,
          {{"throw", F(0.45f) * DT}, {"up", -1}},
          {{KindCode::JUGGLER_THROW, F(0.45f), 1}}},
         [=](KindTimelines &t) { EXPECT_EQ(frame(t, F(0.45f)).cd, cooldown(2.4f, 3.2f, 1)); }},
        {{"tusker",
          28,
          {at(100)},
          hero,
          tw + tc + ts + 5,
          {{"wind", tw * DT}, {"charge", tc * DT}, {"stun", ts * DT}, {"up", -1}},
          {{KindCode::TUSKER_CHARGE, tw, 1}, {KindCode::TUSKER_STUNNED, tw + tc, 1}}},
         [=](KindTimelines &t) {
             // One draw per wind-up step with a chance of 20 * DT, a third. The charge goes on
             // with the following draws, so the trail count starts at draw tw + 1 and the cooldown
             // takes draw tw + tc + 1.
             EXPECT_EQ(t.count_of(KindCode::TUSKER_DUST, 0), below(1, tw, 20.0f * DT));
             EXPECT_EQ(t.count_of(KindCode::TUSKER_TRAIL, 0), below(tw + 1, tc, 0.6f));
             EXPECT_EQ(frame(t, tw / 2).charge, ramp(0.8f, tw / 2));
             EXPECT_EQ(frame(t, tw + tc + ts).charge, 0.0f);
             EXPECT_EQ(frame(t, tw + tc + ts).cd, cooldown(2.2f, 3.4f, tw + tc + 1));
         }},
        {{"sapper",
          29,
          {at(120)},
          hero,
          F(0.4f) + 5,
          {{"plant", F(0.4f) * DT}, {"up", -1}},
          {{KindCode::SAPPER_PLANT, F(0.4f), 1}}},
         [=](KindTimelines &t) { EXPECT_EQ(frame(t, F(0.4f)).cd, cooldown(2.6f, 3.6f, 1)); }},
        {{"totem",
          30,
          {at(100)},
          hero,
          oc + of + 5,
          {{"charge", oc * DT}, {"fire", of * DT}, {"up", -1}},
          {{KindCode::TOTEM_SHOT, oc + 1, shots}}},
         [=](KindTimelines &t) {
             // Pins the simulated count itself, which the expected event above is built from.
             EXPECT_EQ(shots, 15);
             EXPECT_EQ(frame(t, oc + of).phase, 15);
             EXPECT_EQ(frame(t, oc + of).cd, cooldown(2.0f, 2.8f, 1));
             EXPECT_EQ(frame(t, oc + of + 4).pos, HERO + Vector2(100, 0)) << "the totem never moves";
         }},
        {{"gnat", 31, {at(200)}, hero, 30, {{"", -1}}, {}}, nullptr},
        {{"grub", 32, {at(200)}, hero, 30, {{"", -1}}, {}}, nullptr},
        {{"weaver",
          33,
          {at(150)},
          hero,
          F(0.55f) + 5,
          {{"spit", F(0.55f) * DT}, {"up", -1}},
          {{KindCode::WEAVER_SPIT, F(0.55f), 1}}},
         [=](KindTimelines &t) { EXPECT_EQ(frame(t, F(0.55f)).cd, cooldown(2.8f, 3.8f, 1)); }},
        {{"bloater",
          34,
          {at(30)},
          hero,
          F(0.9f) + 6,
          {{"fuse", -1}},
          {{KindCode::BLOATER_FUSE, 0, 1}, {KindCode::BLOATER_POPPED, F(0.9f), 6}}},
         [=](KindTimelines &t) { EXPECT_EQ(frame(t, F(0.9f) / 2).charge, ramp(0.9f, F(0.9f) / 2)); }},
        {{"bramble",
          35,
          {at(100)},
          hero,
          bc + br + bd + 5,
          {{"curl", bc * DT}, {"roll", br * DT}, {"dizzy", bd * DT}, {"up", -1}},
          {{KindCode::BRAMBLE_ROLL, bc, 1}, {KindCode::BRAMBLE_BLOCKED, -1, 0}}},
         [=](KindTimelines &t) {
             // The roll's animation is cleared in the first dizzy frame.
             EXPECT_EQ(frame(t, bc + br).anim, String());
             EXPECT_EQ(frame(t, bc + br + bd).cd, cooldown(1.8f, 2.8f, 1));
         }},
        {{"thornworm",
          36,
          {{"def", def_dmg(2)}, {"ai", 36}, at(200)},
          hero,
          tu + tm + tb + 5,
          {{"under", tu * DT}, {"mark", tm * DT}, {"burst", tb * DT}, {"up", -1}},
          {{KindCode::THORNWORM_MARK, tu, 1}, {KindCode::THORNWORM_BURST, tu + tm, 1}}},
         [=](KindTimelines &t) {
             // One draw per step under ground, with a chance of 8 * DT.
             EXPECT_EQ(t.count_of(KindCode::THORNWORM_DUST, 0), below(1, tu, 8.0f * DT));
             // It is harmless under ground and while marking; the damage returns with the burst.
             // Frame 0 is left out.
             for (int f = 1; f < tu + tm; ++f) EXPECT_EQ(frame(t, f).dmg, 0) << "frame " << f;
             EXPECT_EQ(frame(t, tu + tm).dmg, 2);
             // A fixed cooldown, with no draw.
             EXPECT_EQ(frame(t, tu + tm + tb).cd, 3.2f);
             EXPECT_EQ(frame(t, tu + tm + tb).charge, 1.0f) << "keeps the mark's last charge";
         }},
        {{"shaman",
          37,
          {{"state", "heal"}, {"state_t", 0.9}, at(130)},
          hero,
          F(0.9f) + 5,
          {{"heal", (F(0.9f) - 1) * DT}, {"up", -1}},
          {{KindCode::SHAMAN_DONE, F(0.9f) - 1, 1}, {KindCode::SHAMAN_READY, -1, 0}}},
         [=](KindTimelines &t) { EXPECT_EQ(frame(t, F(0.9f) - 1).cd, cooldown(3.0f, 4.0f, 1)); }},
        {{"lasher",
          38,
          {at(50)},
          hero,
          F(0.7f) + F(0.4f) + 5,
          {{"wind", F(0.7f) * DT}, {"lash", F(0.4f) * DT}, {"up", -1}},
          {{KindCode::LASHER_LASH, F(0.7f), 1}}},
         [=](KindTimelines &t) {
             EXPECT_EQ(frame(t, 20).charge, ramp(0.7f, 20));
             EXPECT_EQ(frame(t, F(0.7f) + F(0.4f)).cd, cooldown(1.6f, 2.4f, 1));
         }},
    };
    // Kinds 16 to 38 are 23, so a row lost from the table is noticed.
    ASSERT_EQ(rows.size(), 23u);
    for (const Row &row : rows) {
        // Copied, because the event list is thinned out for the runner while the full list in the
        // row is still needed afterwards.
        KindCase kc = row.kind;
        // -2 marks an event whose first frame the row does not fix.
        std::vector<ExpectedEvent> fixed;
        for (const ExpectedEvent &e : kc.events)
            if (e.first_frame != -2) fixed.push_back(e);
        kc.events = fixed;
        run(kc);
        SCOPED_TRACE(kc.name);
        for (const ExpectedEvent &e : row.kind.events)
            if (e.first_frame == -2) {
                // Events without a fixed frame are checked by count alone, which needs the frames
                // that run() has just recorded.
                EXPECT_EQ(count_of(e.code, 0), e.count) << "code " << e.code;
            }
        if (row.check) row.check(*this);
    }
}

} // namespace
