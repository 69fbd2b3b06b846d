/*
 * Steps GunMechCore through time and checks what each step reports and what it does to enemy
 * velocities. A test places enemies and shots in the fixture's store, adds a rope, charge, vortex
 * or tornado, and calls step, whose result is decoded into events with a kind, a slot, a target,
 * two vectors and a value. Cuts, pulls, strikes and blasts come back as events, while the drag of
 * vortexes and tornadoes is written straight into the store's vel column. Expected values are
 * worked out by hand or by a plain double-precision version of the rule. Many tests depend on
 * slots being handed out in ascending order, because scans visit enemies in slot order.
 */
#include "gun_mech_test_kit.hpp"

#include "core/xorshift.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace godot;
using namespace guntest;
using oskel::EnemyFlags::BOSS;
using oskel::EnemyFlags::DEAD;
using oskel::EnemyFlags::FLY;
using oskel::EnemyFlags::HIDDEN;
namespace K = oskel::GunMechEvent;

// 1/32 s is exact in binary, so timers step without rounding drift.
constexpr double DT = 1.0 / 32.0;

// A seeded draw in [lo, hi).
struct Draws {
    // A fixed, non-zero start: a plain xorshift state of zero would stay zero. Every draw advances
    // the state, so adding one in the middle of a test changes all the values after it.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    float range(float p_lo, float p_hi) { return p_lo + (p_hi - p_lo) * oskel::xorshift64_unit(state); }
};

// ---- Ropes ---------------------------------------------------------------------------------------------

TEST_F(GunMechTest, RopeScansAfterFiftyMillisecondsThenEverySixteenHundredths) {
    const Variant b = shot_at(Vector2(200, 100));
    // The null end A ties the rope to the hero centre, which each step receives as its second
    // argument.
    const int64_t slot = rope(Variant(), b);
    std::vector<int> scans;
    for (int s = 1; s <= 16; ++s) {
        step(DT, Vector2(100, 100));
        // The tick equals 0.16 only directly after a scan, since the following steps count it
        // down. Five steps make 0.15625 s, just short of it, so each interval takes six.
        if (core_native().rope_pool()[size_t(slot)].tick == 0.16f) scans.push_back(s);
    }
    // 0.05 s are reached in step 2; 0.16 s later (reset, not carried over) in step 8, then 14.
    EXPECT_EQ(scans, (std::vector<int>{2, 8, 14}));
}

TEST_F(GunMechTest, ShortRopeNeverHitsButResetsItsTick) {
    // With radius 8 the body centre is at (101, 100), right on the rope, so only the rope's length
    // of 3 px can prevent the hit.
    place({Vector2(101, 108), 8});
    const Variant b = shot_at(Vector2(103, 100));
    const int64_t slot = rope(Variant(), b);
    // 0.06 s is past the first tick of 0.05 s, so a scan falls due in this very step.
    EXPECT_TRUE(step(0.06, Vector2(100, 100)).empty());
    EXPECT_EQ(core_native().rope_pool()[size_t(slot)].tick, 0.16f);
}

TEST_F(GunMechTest, RopeHitsAtMostFiveLowestSlotsPerScanAndRemembersThem) {
    std::vector<Foe> foes;
    // The body centre lies one radius above pos, here at y = 100, which puts all seven exactly on
    // the rope.
    for (int i = 0; i < 7; ++i) foes.push_back({Vector2(110.0f + 10 * i, 104), 4});
    const std::vector<int32_t> slots = place_all(foes);
    const Variant b = shot_at(Vector2(200, 100));
    const int64_t slot = rope(Variant(), b);
    std::vector<std::vector<int32_t>> cut;
    for (int s = 1; s <= 14; ++s) {
        const std::vector<Event> events = step(DT, Vector2(100, 100));
        if (!events.empty()) cut.push_back(targets(of_kind(events, K::ROPE_CUT)));
        for (const Event &e : events) EXPECT_EQ(e.slot, slot);
    }
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0], std::vector<int32_t>(slots.begin(), slots.begin() + 5));
    // The first five are remembered for 0.28 s of rope age; the scan after that takes all seven again.
    EXPECT_EQ(cut[1], std::vector<int32_t>(slots.begin() + 5, slots.end()));
    // At age 14/32 = 0.4375 s the first five, remembered until 0.0625 + 0.28 = 0.3425 s, can be
    // cut again. The other two were cut at 0.25 s and are remembered until 0.53 s.
    EXPECT_EQ(cut[2], std::vector<int32_t>(slots.begin(), slots.begin() + 5));
}

TEST_F(GunMechTest, RopeHitsAnEnemyAgainOnlyAfterItsMemoryExpires) {
    const int32_t foe = place({Vector2(150, 104), 4});
    const Variant b = shot_at(Vector2(200, 100));
    rope(Variant(), b);
    std::vector<int> hits;
    for (int s = 1; s <= 14; ++s) {
        if (!of_kind(step(DT, Vector2(100, 100)), K::ROPE_CUT).empty()) hits.push_back(s);
    }
    // Scans at ages 2/32, 8/32 and 14/32: the memory lasts until 2/32 + 0.28, past the second scan.
    EXPECT_EQ(hits, (std::vector<int>{2, 14}));
    // A cut is only reported; the step itself gives the enemy no push.
    EXPECT_EQ(store().vel[size_t(foe)], Vector2(0, 0));
}

TEST_F(GunMechTest, NinthRememberedHitOverwritesTheEntryPickedByAge) {
    std::vector<Foe> foes;
    // Ten enemies against a limit of five per scan: the scan in step 2 fills entries 0 to 4, and
    // the one in step 8 fills 5 to 7 and has two hits left over for a full list.
    for (int i = 0; i < 10; ++i) foes.push_back({Vector2(105.0f + 9 * i, 104), 3});
    const std::vector<int32_t> slots = place_all(foes);
    const Variant b = shot_at(Vector2(200, 100));
    const int64_t slot = rope(Variant(), b);
    for (int s = 1; s <= 8; ++s) step(DT, Vector2(100, 100));
    const oskel::GunRope &r = core_native().rope_pool()[size_t(slot)];
    EXPECT_EQ(r.hit_count, 8);
    // The second scan at age 0.25 wrote the ninth and tenth hits into entry trunc(25) AND 7 = 1.
    EXPECT_EQ(r.hits[1].slot, slots[9]);
    EXPECT_FLOAT_EQ(r.hits[1].until, 0.25f + 0.28f);
    for (int k : {0, 2, 3, 4}) EXPECT_EQ(r.hits[k].slot, slots[size_t(k)]);
    for (int k : {5, 6, 7}) EXPECT_EQ(r.hits[k].slot, slots[size_t(k)]);
}

// How a shot stops being a rope end.
enum class Gone { ENDED, SPENT, NO_LIFE, SLOT_REUSED };

// Takes the caller's Variant by reference, because the SLOT_REUSED case has to release the
// caller's own hold on the shot.
void make_gone(Variant &r_shot, Gone p_how) {
    switch (p_how) {
    case Gone::ENDED:
        kit::set(r_shot, "ended", true);
        break;
    case Gone::SPENT:
        kit::set(r_shot, "spent", true);
        break;
    case Gone::NO_LIFE:
        kit::set(r_shot, "life", 0.0);
        break;
    case Gone::SLOT_REUSED:
        // The old shot must be let go before the new one is made, or the new one would get a
        // different slot. The rope then has to notice that a stranger sits in its slot.
        r_shot = Variant();
        r_shot = GunMechTest::shot_at(Vector2(-50, -50));
        break;
    }
}

TEST_F(GunMechTest, RopeEndsWhenAnEndVanishes) {
    struct Case {
        Gone how;
        bool end_a; // the shot at end A goes, else the one at end B
        int steps;  // steps of DT before it goes
        bool both = false;
    };
    const Case cases[] = {
        {Gone::ENDED, false, 2},       {Gone::SPENT, false, 4}, {Gone::NO_LIFE, false, 5},
        {Gone::SLOT_REUSED, false, 3}, {Gone::ENDED, true, 4},  {Gone::SLOT_REUSED, true, 2},
        {Gone::SPENT, true, 5, true},
    };
    // The step counts lie on both sides of the 0.12 s limit: three steps are 0.09375 s and end
    // with value 0, four are 0.125 s and end with value 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.how) * 10 + c.end_a);
        Variant a = shot_at(Vector2(100, 100)), b = shot_at(Vector2(160, 130));
        kit::set(b, "z", 10.0); // drawn 10 px up
        const int64_t slot = rope(a, b);
        for (int s = 0; s < c.steps; ++s) step(DT);
        // Both shots move after the last step the rope saw, so the event reveals whether an end
        // was read now or remembered from before.
        kit::set(a, "pos", Vector2(90, 95));
        kit::set(b, "pos", Vector2(170, 140));
        // A replacement shot stands at (-50, -50); that position must not turn up in the event.
        make_gone(c.end_a ? a : b, c.how);
        if (c.both) make_gone(b, Gone::ENDED);
        const std::vector<Event> events = step(DT);
        ASSERT_EQ(events.size(), 1u);
        const Event &e = events[0];
        EXPECT_EQ(e.kind, K::ROPE_ENDED);
        EXPECT_EQ(e.slot, slot);
        EXPECT_EQ(e.target, 0);
        // Rope age is steps x DT; 0.12 s or more ends with value 1.
        EXPECT_EQ(e.value, c.steps * DT >= 0.12 ? 1.0f : 0.0f);
        // uv is end B, at its current place if the shot is still there and at its last known place
        // if not. xy is end A while that shot exists, and otherwise the same point as uv.
        if (c.both) {
            EXPECT_EQ(e.xy, Vector2(160, 120)); // B's last known position, lifted
            EXPECT_EQ(e.uv, Vector2(160, 120));
        } else if (c.end_a) {
            EXPECT_EQ(e.xy, Vector2(170, 130)); // B's current position, lifted
            EXPECT_EQ(e.uv, Vector2(170, 130));
        } else {
            EXPECT_EQ(e.xy, Vector2(90, 95));   // A's current position
            EXPECT_EQ(e.uv, Vector2(160, 120)); // B's last known one
        }
        EXPECT_EQ(int64_t(kit::call(core, "n_ropes")), 0);
    }
}

// Which enemies one scan of the rope a-b cuts, in the order cut, with the point and normal of each:
// the rule written out in double precision, the segment distance from the body centre.
struct Cut {
    int32_t slot;
    // The point of the rope nearest to the body centre, which the event carries as xy.
    Vector2 q;
};

std::vector<Cut> reference_scan(const oskel::EnemyStore &p_store, Vector2 p_a, Vector2 p_b) {
    std::vector<Cut> cuts;
    const double dx = p_b.x - p_a.x, dy = p_b.y - p_a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double mx = (p_a.x + p_b.x) / 2.0, my = (p_a.y + p_b.y) / 2.0;
    // Ascending slot order matters twice: it decides which five enemies are taken when more are in
    // range, and it is the order in which the events must arrive.
    for (int32_t j = 2; j < p_store.capacity() && cuts.size() < 5; ++j) {
        if (!p_store.alive[size_t(j)] || (p_store.flags[size_t(j)] & (DEAD | HIDDEN)) ||
            p_store.spawn[size_t(j)] > 0)
            continue;
        const double px = p_store.pos[size_t(j)].x, py = p_store.pos[size_t(j)].y, r = p_store.r[size_t(j)];
        // This is more than a shortcut, because it measures from pos while the test below measures
        // from the body centre. Under the lower end of a vertical rope, a centre r + 3 away has
        // its pos 2r + 3 away, which this line rejects once r exceeds 5.
        if (std::hypot(px - mx, py - my) > 0.5 * length + 8 + r) continue;
        // pos is at the enemy's feet, so the body centre is one radius higher, and up is negative
        // y.
        const double cx = px, cy = py - r;
        // Projects the centre onto the rope and clamps to its ends. The lower bound of 1 on the
        // squared length avoids a division by zero when both ends coincide.
        const double t =
            std::clamp(((cx - p_a.x) * dx + (cy - p_a.y) * dy) / std::max(length * length, 1.0), 0.0, 1.0);
        const double qx = p_a.x + t * dx, qy = p_a.y + t * dy;
        if (std::hypot(cx - qx, cy - qy) > r + 3) continue;
        cuts.push_back({j, Vector2(float(qx), float(qy))});
    }
    return cuts;
}

TEST_F(GunMechTest, RopeCutsMatchTheSegmentDistanceOnASeededCrowd) {
    Draws rng;
    for (int i = 0; i < 60; ++i) {
        // Picks run from 0 to 9. 0 and 1 make enemies the scan has to skip, 2 makes a flying boss
        // that it must still cut, and 3 gives a spawn time above zero, which also rules the enemy
        // out.
        const uint32_t pick = uint32_t(rng.range(0, 10));
        const uint32_t flags = pick == 0 ? DEAD : pick == 1 ? HIDDEN : pick == 2 ? BOSS | FLY : 0;
        place({Vector2(rng.range(60, 340), rng.range(60, 240)), rng.range(3, 14), flags,
               pick == 3 ? 0.5f : 0.0f});
    }
    const Vector2 ends[][2] = {{Vector2(80, 80), Vector2(320, 220)},
                               {Vector2(200, 60), Vector2(200, 240)},
                               {Vector2(60, 150), Vector2(340, 150)},
                               {Vector2(300, 70), Vector2(90, 230)},
                               {Vector2(150, 120), Vector2(230, 180)}};
    // Holds the shots until the step is done; a rope whose shot has gone would end instead of
    // scanning.
    std::vector<Variant> shots;
    for (const auto &pair : ends) {
        shots.push_back(shot_at(pair[0]));
        shots.push_back(shot_at(pair[1]));
        rope(shots[shots.size() - 2], shots.back());
    }
    // One step as long as the first tick makes all five ropes scan together. Events come rope by
    // rope in slot order, and within a rope in enemy order, which the index below follows.
    const std::vector<Event> events = step(0.05);
    size_t at = 0;
    for (size_t k = 0; k < std::size(ends); ++k) {
        SCOPED_TRACE(k);
        // Computed after the step, which is sound because a step leaves positions, radii and flags
        // alone. Each rope remembers its own hits, so one enemy may be expected under several
        // ropes.
        const std::vector<Cut> expected = reference_scan(store(), ends[k][0], ends[k][1]);
        // Without this a rope that crosses nobody would pass without testing anything.
        EXPECT_GT(expected.size(), 0u);
        const Vector2 d = (ends[k][1] - ends[k][0]).normalized();
        for (const Cut &cut : expected) {
            ASSERT_LT(at, events.size());
            const Event &e = events[at++];
            EXPECT_EQ(e.kind, K::ROPE_CUT);
            EXPECT_EQ(e.slot, int32_t(k));
            EXPECT_EQ(e.target, cut.slot);
            EXPECT_NEAR(e.xy.x, cut.q.x, 1e-3);
            EXPECT_NEAR(e.xy.y, cut.q.y, 1e-3);
            // uv is the rope's direction turned by a quarter: a rope running right, (1, 0), gives
            // (0, -1), which points up on the screen.
            EXPECT_NEAR(e.uv.x, d.y, 1e-5);
            EXPECT_NEAR(e.uv.y, -d.x, 1e-5);
            EXPECT_EQ(e.value, 0.0f);
        }
    }
    // Every reported event must have been matched, so a surplus cut fails here.
    EXPECT_EQ(at, events.size());
}

// ---- Stuck charges -------------------------------------------------------------------------------------

TEST_F(GunMechTest, StuckChargeFollowsItsHostAndDetonates) {
    enum class Loss { NONE, DIES, HIDDEN_, SLOT_REUSED };
    for (Loss loss : {Loss::NONE, Loss::DIES, Loss::HIDDEN_, Loss::SLOT_REUSED}) {
        SCOPED_TRACE(int(loss));
        const int32_t host = place({Vector2(100, 100)});
        // The position passed in is replaced by the host's position plus the offset: (100, 100) +
        // (3, -4) = (103, 96) after the first step.
        const int64_t slot = kit::call(core, "stuck_add", enemy_ref(host), Vector2(0, 0), Vector2(3, -4),
                                       Vector2(1, 0), 0.5, 0, palette({}), 0);
        EXPECT_TRUE(step(0.1).empty());
        EXPECT_EQ(core_native().stuck_pool()[size_t(slot)].pos, Vector2(103, 96));
        store().pos[size_t(host)] = Vector2(120, 110);
        EXPECT_TRUE(step(0.1).empty());
        EXPECT_EQ(core_native().stuck_pool()[size_t(slot)].pos, Vector2(123, 106));
        // Moved once more before the loss, so that a lost charge shows whether it blasts at the
        // last place it followed to, (123, 106), or wrongly at the new one, (133, 126).
        store().pos[size_t(host)] = Vector2(130, 130);
        if (loss == Loss::DIES) store().flags[size_t(host)] |= DEAD;
        if (loss == Loss::HIDDEN_) store().flags[size_t(host)] |= HIDDEN;
        if (loss == Loss::SLOT_REUSED) {
            // Erasing the ref frees the enemy's slot for the next placement. The charge must not
            // take the newcomer in that slot for its host.
            enemies.erase(std::find_if(enemies.begin(), enemies.end(), [&](const Variant &e) {
                return oskel::as_enemy_ref(e)->slot() == host;
            }));
            ASSERT_EQ(place({Vector2(130, 130)}), host);
        }
        std::vector<Event> events;
        // A lost host ends the charge in the first of these steps. Otherwise 0.3 s of fuse remain,
        // which is three steps, with a fourth allowed because 0.1 is not exact in binary.
        for (int s = 0; s < 4 && events.empty(); ++s) events = step(0.1);
        ASSERT_EQ(events.size(), 1u);
        const Event &e = events[0];
        EXPECT_EQ(e.kind, K::STUCK_BLAST);
        EXPECT_EQ(e.slot, slot);
        if (loss == Loss::NONE) {
            EXPECT_EQ(e.target, host); // the fuse ran out, on the host
            EXPECT_EQ(e.xy, Vector2(133, 126));
        } else {
            EXPECT_EQ(e.target, 0); // at once, at the last position on the host
            EXPECT_EQ(e.xy, Vector2(123, 106));
        }
        EXPECT_EQ(e.uv, Vector2(0, 0));
        EXPECT_EQ(int64_t(kit::call(core, "n_stuck")), 0);
        enemies.clear();
    }
}

// ---- Vortexes ------------------------------------------------------------------------------------------

TEST_F(GunMechTest, VortexPulsesThenCollapses) {
    const Vector2 v(200, 200);
    const std::vector<int32_t> slots = place_all({
        {Vector2(210, 205), 6},
        {Vector2(195, 198), 6, FLY},
        {Vector2(200, 224), 6}, // inside r + r_j, but 24 > 0.7 r below
        {Vector2(190, 200), 6, BOSS},
        {Vector2(245, 200), 6}, // beyond r + r_j, within 1.6 r + r_j
        {Vector2(200, 201), 6, 0, 1.0f},
    });
    const int32_t inside = slots[0], flyer = slots[1], too_low = slots[2], boss = slots[3],
                  dragged = slots[4], spawning = slots[5];
    vortex(v, 30, 1);
    std::vector<int> pulse_steps;
    // Thirty-two steps are exactly the vortex's life of 1 s, so the last one is the collapse.
    for (int s = 1; s <= 32; ++s) {
        // Velocities from before the step are kept because the drag adds to them; the boss must
        // show no change in any step, the other two none in the last.
        const Vector2 boss_vel = store().vel[size_t(boss)];
        const Vector2 dragged_vel = store().vel[size_t(dragged)], inside_vel = store().vel[size_t(inside)];
        const std::vector<Event> events = step(DT);
        EXPECT_EQ(store().vel[size_t(boss)], boss_vel);
        EXPECT_EQ(store().vel[size_t(spawning)], Vector2(0, 0));
        if (s == 32) {
            EXPECT_EQ(store().vel[size_t(dragged)], dragged_vel);
            EXPECT_EQ(store().vel[size_t(inside)], inside_vel);
            // Only the collapse: the last pull of everyone within 0.9 r + r_j, then the end.
            ASSERT_EQ(events.size(), 5u);
            // The collapse reaches 0.9 x 30 + 6 = 33 px and also takes the flyer and the low enemy
            // that the pulses pass over. The dragged enemy at 45 px is outside, and the spawning
            // one is skipped although it is almost at the centre.
            EXPECT_EQ(targets(std::vector<Event>(events.begin(), events.end() - 1)),
                      (std::vector<int32_t>{inside, flyer, too_low, boss}));
            for (size_t k = 0; k + 1 < events.size(); ++k) {
                EXPECT_EQ(events[k].kind, K::VORTEX_PULL);
                EXPECT_EQ(events[k].value, 0.8f);
                // Here uv is the enemy's offset from the vortex centre, whereas the ordinary
                // pulses leave it zero.
                EXPECT_EQ(events[k].uv, store().pos[size_t(events[k].target)] - v);
            }
            EXPECT_EQ(events.back().kind, K::VORTEX_ENDED);
            EXPECT_EQ(events.back().xy, v);
            continue;
        }
        if (events.empty()) continue;
        pulse_steps.push_back(s);
        // The flyer is nearer than either of these, yet pulses ignore flyers. The low enemy is 24
        // px down, past the limit of 0.7 x 30 = 21.
        EXPECT_EQ(targets(events), (std::vector<int32_t>{inside, boss}));
        for (const Event &e : events) {
            EXPECT_EQ(e.kind, K::VORTEX_PULL);
            EXPECT_EQ(e.value, 0.5f);
            EXPECT_EQ(e.uv, Vector2(0, 0));
        }
    }
    // At once, then each time another 0.4 s has passed.
    EXPECT_EQ(pulse_steps, (std::vector<int>{1, 14, 27}));
    // This enemy is never pulsed, so its velocity can only come from the drag, which reaches
    // farther than the pulses.
    EXPECT_GT(store().vel[size_t(dragged)].length(), 0.0f);
    EXPECT_FALSE(bool(kit::call(core, "busy")));
}

TEST_F(GunMechTest, VortexDragFollowsItsStrength) {
    const Vector2 v(200, 200);
    const Vector2 p(230, 190);
    const float r = 30;
    struct Case {
        int steps; // of 0.1 s
        double strength;
    };
    // The drag is at half strength 0.1 s into the life of 1 s, at full strength in the middle, and
    // at half again with 0.2 s left.
    for (const Case &c : {Case{1, 0.5}, Case{5, 1.0}, Case{8, 0.5}}) {
        SCOPED_TRACE(c.steps);
        const int32_t foe = place({p, 5});
        // Removes the vortex of the previous case; the enemy placed just above stays in the store.
        kit::call(core, "clear");
        vortex(v, r, 1);
        for (int s = 0; s < c.steps; ++s) {
            // Cleared before each step, so that only the contribution of the last one remains to
            // be compared.
            store().vel[size_t(foe)] = Vector2(0, 0);
            step(0.1);
        }
        const double dx = v.x - p.x, dy = v.y - p.y, dist = std::hypot(dx, dy);
        const double ux = dx / dist, uy = dy / dist;
        // The pull fades linearly to nothing at 1.6 r. Here the distance is about 31.6 of 48 px,
        // which gives f of about 0.341.
        const double f = std::clamp(1 - dist / (1.6 * r), 0.0, 1.0);
        const double k = f * 0.1 * 8 * c.strength;
        const Vector2 got = store().vel[size_t(foe)];
        // The drag is 90 sideways, along the quarter turn (uy, -ux), and 150 toward the centre. At
        // full strength this comes to about (-31.1, 36.3).
        EXPECT_NEAR(got.x, (90 * uy + 150 * ux) * k, 1e-2);
        EXPECT_NEAR(got.y, (90 * -ux + 150 * uy) * k, 1e-2);
        enemies.clear();
    }
}

// ---- Tornadoes -----------------------------------------------------------------------------------------

TEST_F(GunMechTest, TornadoChoosesTheDensestClusterInReach) {
    const Vector2 t(300, 300);
    // Three enemies 100 px left, five 150 px right (score 5 - 3 against 3 - 2), one dense group out of reach.
    std::vector<Foe> foes;
    for (int i = 0; i < 3; ++i) foes.push_back({t + Vector2(-100, float(4 * i))});
    for (int i = 0; i < 5; ++i) foes.push_back({t + Vector2(150, float(4 * i))});
    for (int i = 0; i < 9; ++i) foes.push_back({t + Vector2(0, 210.0f + float(i))});
    const std::vector<int32_t> slots = place_all(foes);
    const std::vector<int32_t> right(slots.begin() + 3, slots.begin() + 8);
    tornado(t, 22, 5, 0.3, 50, 40, false);
    step(DT);
    // All five on the right have the same neighbours, and the first is closest to the tornado, so
    // it scores best within its group.
    EXPECT_EQ(core_native().tornado_pool()[0].target_slot, right[0]);
    // The generation is stored with the slot, so the pair names this enemy and not a later one in
    // the same place.
    EXPECT_EQ(uint32_t(core_native().tornado_pool()[0].target_gen), store().generation[size_t(right[0])]);
}

TEST_F(GunMechTest, TornadoTiesKeepTheEarlierCandidate) {
    const Vector2 t(300, 300);
    // Both stand 80 px away with equal scores, so a later candidate must score strictly higher to
    // replace an earlier one.
    const int32_t first = place_all({{t + Vector2(-80, 0)}, {t + Vector2(80, 0)}})[0];
    tornado(t, 22, 5, 0.3, 50, 40, true);
    step(DT);
    EXPECT_EQ(core_native().tornado_pool()[0].target_slot, first);
}

TEST_F(GunMechTest, TornadoScoresOnlyTheFirst96Candidates) {
    const Vector2 t(300, 300);
    // 96 enemies on a ring 190 px out, then a tight group of 24 that would win if it were scored.
    std::vector<Foe> foes;
    // The ring is placed first and therefore has the lower slots, which uses up all 96 candidates
    // before the group is reached.
    for (int i = 0; i < 96; ++i) {
        const float a = 6.2831853f * float(i) / 96.0f;
        foes.push_back({t + Vector2(std::cos(a), std::sin(a)) * 190.0f});
    }
    for (int i = 0; i < 24; ++i) foes.push_back({t + Vector2(float(i % 5), 50.0f + float(i / 5))});
    const std::vector<int32_t> slots = place_all(foes);
    const std::vector<int32_t> ring(slots.begin(), slots.begin() + 96);
    tornado(t, 22, 5, 0.3, 50, 40, true);
    step(DT);
    const int32_t target = core_native().tornado_pool()[0].target_slot;
    // Which enemy of the ring wins is left open; it only matters that none of the tight group was
    // chosen.
    EXPECT_NE(std::find(ring.begin(), ring.end(), target), ring.end()) << target;
}

TEST_F(GunMechTest, StillTornadoKeepsItsPlaceAndItsVelocityDecays) {
    for (int i = 0; i < 4; ++i) place({Vector2(360, 300.0f + float(i))});
    tornado(Vector2(300, 300), 22, 5, 0.3, 50, 40, true);
    // The bound methods can set a tornado's position but not its velocity, so the test casts const
    // away to start it at 64 px/s.
    const_cast<oskel::GunTornado &>(core_native().tornado_pool()[0]).vel = Vector2(64, 0);
    float speed = 64;
    for (int s = 0; s < 10; ++s) {
        const std::vector<Event> moved = of_kind(step(DT), K::TORNADO_MOVED);
        ASSERT_EQ(moved.size(), 1u);
        // uv of the move event is the tornado's velocity. It has to shrink in every single step,
        // not just over the whole run.
        EXPECT_LT(moved[0].uv.length(), speed);
        EXPECT_EQ(moved[0].uv.y, 0.0f);
        speed = moved[0].uv.length();
    }
    // It drifts only by what is left of its own speed, never toward the enemies at 60 px.
    const Vector2 pos = core_native().tornado_pool()[0].pos;
    // Ten steps at an undiminished 64 px/s would cover 20 px, so the decaying speed must leave it
    // short of that.
    EXPECT_LT(pos.x - 300, 64 * 10 * DT);
    EXPECT_EQ(pos.y, 300.0f);
}

TEST_F(GunMechTest, TornadoWithoutPullStrikesEveryInterval) {
    const Vector2 t(300, 300);
    // The last within the drag's reach, beyond r.
    const std::vector<int32_t> slots =
        place_all({{t + Vector2(5, 0)}, {t + Vector2(-8, 3), 8, BOSS}, {t + Vector2(28, 0)}});
    const int32_t near = slots[0], boss = slots[1], outside = slots[2];
    // Lives 0.5 s, strikes every 0.1 s and has a pull of 0, so the enemies' velocities must stay
    // zero even within the drag's reach.
    tornado(t, 22, 0.5, 0.1, 0, 40, true);
    std::vector<int> strike_steps;
    for (int s = 1; s <= 16; ++s) {
        const std::vector<Event> events = step(DT);
        if (s == 16) {
            // 0.5 s are up: only the end.
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].kind, K::TORNADO_ENDED);
            EXPECT_EQ(events[0].xy, t);
            continue;
        }
        ASSERT_GE(events.size(), 1u);
        EXPECT_EQ(events[0].kind, K::TORNADO_MOVED);
        EXPECT_EQ(events[0].xy, t);
        EXPECT_EQ(events[0].uv, Vector2(0, 0));
        // The move event carries the remaining life as its value, for example 0.375 s after step
        // 4.
        EXPECT_FLOAT_EQ(events[0].value, float(0.5 - s * DT));
        const std::vector<Event> strikes = of_kind(events, K::TORNADO_STRIKE);
        if (strikes.empty()) continue;
        strike_steps.push_back(s);
        EXPECT_EQ(targets(strikes), (std::vector<int32_t>{near, boss}));
        for (const Event &e : strikes) EXPECT_EQ(e.value, 1.0f);
    }
    // Three steps are 0.09375 s, too short, so a strike comes every fourth. The excess is not
    // carried over, or the second would already come in step 7. One would be due in step 16 too,
    // but the tornado's end takes precedence.
    EXPECT_EQ(strike_steps, (std::vector<int>{4, 8, 12}));
    for (int32_t slot : {near, boss, outside}) EXPECT_EQ(store().vel[size_t(slot)], Vector2(0, 0));
}

TEST_F(GunMechTest, TornadoDragsTowardItselfButNotBosses) {
    const Vector2 t(300, 300);
    const int32_t foe = place({t + Vector2(20, 0)});
    const int32_t boss = place({t + Vector2(-20, 0), 8, BOSS});
    tornado(t, 22, 5, 0.3, 50, 40, true);
    step(0.5); // strength 1 from here on
    // Throws away what the warm-up step added, so the comparison sees one step of 0.1 s only.
    store().vel[size_t(foe)] = Vector2(0, 0);
    step(0.1);
    // u points from the enemy to the tornado, w a quarter turn from it: (0.5 w + u) x pull x f x dt x 8.
    const double f = 0.3 + 0.7 * (1 - 20 / (1.6 * 22));
    // With u = (-1, 0), w = (0, 1) and f of about 0.602, the expected velocity is about (-24.1,
    // 12.0).
    const Vector2 got = store().vel[size_t(foe)];
    EXPECT_NEAR(got.x, -1 * 50 * f * 0.1 * 8, 1e-2);
    EXPECT_NEAR(got.y, 0.5 * 1 * 50 * f * 0.1 * 8, 1e-2);
    EXPECT_EQ(store().vel[size_t(boss)], Vector2(0, 0));
}

// Two separate cores get the same seed and the same steps. Their paths must agree exactly, not
// just closely, so the positions and velocities are compared without a tolerance.
TEST(GunMechWander, SameSeedAndClockGiveTheSamePath) {
    kit::library();
    std::vector<std::vector<Event>> paths;
    for (int core_index = 0; core_index < 2; ++core_index) {
        const Variant core = kit::make("GunMechCore");
        kit::call(core, "setup", Variant());
        kit::call(core, "tornado_add", Vector2(-5000, -5000), 22.0, 10.0, 0.3, 50.0, 40.0, false,
                  PackedColorArray(), 4242);
        std::vector<Event> path;
        // 200 steps are 6.25 s of a life of 10 s, so the tornado moves in each of them and the
        // path holds 200 events.
        for (int s = 0; s < 200; ++s) {
            const std::vector<Event> moved =
                of_kind(decode(kit::call(core, "step", DT, Vector2())), K::TORNADO_MOVED);
            path.insert(path.end(), moved.begin(), moved.end());
        }
        paths.push_back(path);
    }
    ASSERT_EQ(paths[0].size(), 200u);
    ASSERT_EQ(paths[1].size(), paths[0].size());
    for (size_t i = 0; i < paths[0].size(); ++i) {
        EXPECT_EQ(paths[0][i].xy, paths[1][i].xy) << i;
        EXPECT_EQ(paths[0][i].uv, paths[1][i].uv) << i;
    }
    // It wanders: the heading turns along the way.
    const Vector2 early = paths[0][20].uv.normalized(), late = paths[0][199].uv.normalized();
    // A dot product of 0.999 corresponds to a turn of about 2.6 degrees, so the heading must have
    // changed by more than that.
    EXPECT_LT(early.dot(late), 0.999f);
}

// ---- The whole step ------------------------------------------------------------------------------------

TEST_F(GunMechTest, StepWritesOnlyEnemyVelocities) {
    Draws rng;
    std::vector<int32_t> slots;
    for (int i = 0; i < 40; ++i) {
        // Bosses and flyers are mixed in so that their special handling runs as well; slots[3],
        // the charge's host, is an ordinary enemy.
        const uint32_t flags = i % 7 == 0 ? BOSS : i % 11 == 0 ? FLY : 0;
        slots.push_back(place({Vector2(rng.range(150, 250), rng.range(150, 250)), rng.range(4, 10), flags}));
    }
    const Variant a = shot_at(Vector2(140, 140)), b = shot_at(Vector2(260, 260));
    rope(a, b);
    // A fuse of 0.01 s burns out within the single step of 0.05 s below, and the tornado's
    // interval is as short for the same reason: each effect has to act in that one step.
    kit::call(core, "stuck_add", enemy_ref(slots[3]), Vector2(), Vector2(1, 1), Vector2(), 0.01, 0,
              palette({}), 0);
    vortex(Vector2(200, 200), 40, 1);
    tornado(Vector2(190, 210), 30, 2, 0.01, 60, 40, false);

    // Every column but vel, as raw bytes: (name, bytes) per column.
    oskel::EnemyStore &s = store();
    // Captures the store by reference, so calling it again after the step reads the new contents,
    // while the returned bytes are copies.
    auto columns = [&s] {
        std::vector<std::pair<std::string, std::vector<char>>> out;
// Expanded once per entry of the column lists, so a column added to them is compared without a
// change here. Comparing raw bytes also catches changes that == would miss, such as 0 turning into
// -0.
#define OSKEL_TEST_COLUMN_BYTES(p_type, p_name, p_default)                                                   \
    if (std::string(#p_name) != "vel") {                                                                     \
        const char *bytes = reinterpret_cast<const char *>(s.p_name.data());                                 \
        out.emplace_back(#p_name, std::vector<char>(bytes, bytes + s.p_name.size() * sizeof(s.p_name[0])));  \
    }
        OSKEL_ENEMY_HEADER_COLUMNS(OSKEL_TEST_COLUMN_BYTES)
        OSKEL_ENEMY_VALUE_COLUMNS(OSKEL_TEST_COLUMN_BYTES)
#undef OSKEL_TEST_COLUMN_BYTES
        return out;
    };
    const auto before = columns();
    const std::vector<Vector2> vel_before = s.vel;
    const std::vector<Event> events = step(0.05);
    // Unchanged columns prove something only if every effect really ran, so each kind of event
    // must appear at least once.
    for (int kind : {K::ROPE_CUT, K::STUCK_BLAST, K::VORTEX_PULL, K::TORNADO_MOVED, K::TORNADO_STRIKE})
        EXPECT_FALSE(of_kind(events, kind).empty()) << kind;
    const auto after = columns();
    ASSERT_EQ(after.size(), before.size());
    for (size_t c = 0; c < before.size(); ++c)
        EXPECT_EQ(after[c].second, before[c].second) << before[c].first;
    // The drag has to have written something, or the comparison of the other columns would also
    // pass for a step that does nothing.
    EXPECT_NE(s.vel, vel_before);
}

} // namespace
