// The grammar of the step's events over a busy scene: a seeded mix of 200 shots stepped 120 times in a
// walled room with 40 enemies and their query grid, networked with two screens. Every step is checked for
// the per-shot order of the codes, the candidate runs against a brute-force test of every enemy, and the
// sky-lob events against the engine's generator drawn again in the test.

#include "sim_shots_test_kit.hpp"

#include "combat/sim_shots.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/utility_functions.hpp>

#include <random>

using namespace godot;
using namespace oskel;
using namespace shottest;
using crowdtest::Room;

namespace {

// A scene built once from a fixed seed is stepped in a loop, and the shots keep their state from
// one step to the next. Each pass notes the sky lobs before the step, runs it, then compares the
// result with answers worked out independently by in_order, brute_candidates and a replay of the
// engine's random numbers. Hits are recorded after these checks, because the brute-force search
// reads the same hit lists the step has just used.
constexpr int SHOTS = 200, STEPS = 120, ENEMIES = 40;

// The border is solid, and pillars stand at columns 4, 13, 22, 31 and 40 of rows 3, 10, 17 and 24,
// so shots also meet walls in the middle of the room.
Room walled_room() {
    Room room;
    for (int cy = 0; cy < 30; ++cy) {
        std::string row;
        for (int cx = 0; cx < 45; ++cx) {
            const bool edge = cx == 0 || cy == 0 || cx == 44 || cy == 29;
            row += edge || (cx % 9 == 4 && cy % 7 == 3) ? '#' : '.';
        }
        room.rows.push_back(row);
    }
    return room;
}

// Is the codes sequence of one shot in one step in the order the events come in?
bool in_order(const std::vector<int32_t> &p_codes, bool p_special) {
    using namespace ShotEvent;
    if (p_special) {
        // A shot in special motion must match one of these sequences exactly; a trail, bounce or
        // candidate code among them fails.
        const std::vector<std::vector<int32_t>> allowed = {
            {}, {ORBIT_LAUNCH}, {SKY_LOB}, {LOB_LANDED}, {SKY_LOB, LOB_LANDED}};
        return std::find(allowed.begin(), allowed.end(), p_codes) != allowed.end();
    }
    size_t i = 0;
    // Consumes at most one code, and only if it lies in the given range. Every stage is therefore
    // optional, and a repeated or misplaced code stays unconsumed and fails the final length
    // check. The ranges rely on the numeric order of the ShotEvent constants, so renumbering them
    // changes what is accepted.
    auto take = [&](int32_t p_lo, int32_t p_hi) {
        if (i < p_codes.size() && p_codes[i] >= p_lo && p_codes[i] <= p_hi) return ++i, true;
        return false;
    };
    take(PULL, PULL);
    take(GUN_TRAIL, PLAIN_TRAIL);
    // Ending at a wall must be the last code: PULL, ENDED_AT_WALL passes, but with BOUNCED after
    // it i stops at 2 of 3 codes and the result is false.
    if (!take(ENDED_AT_WALL, ENDED_AT_WALL)) {
        take(BOUNCED, BOUNCED);
        take(HERO_HIT, CANDIDATES);
    }
    return i == p_codes.size();
}

// Every enemy the shot touches now, by the rules of the candidates, written out here over all enemies.
std::vector<int32_t> brute_candidates(const ShotRecord &p_shot, const Array &p_enemies) {
    const EnemyStore &store = enemy_store();
    std::vector<int32_t> out;
    // Walking the enemies by rising index fixes the order of the result, and the test compares
    // whole vectors, so the step's runs must be in rising order too.
    for (int32_t k = 0; k < int32_t(p_enemies.size()); ++k) {
        const EnemyRef *ref = as_enemy_ref(p_enemies[k]);
        if (!ref) continue;
        const size_t s = size_t(ref->read_slot(store));
        if ((store.flags[s] & (EnemyFlags::DEAD | EnemyFlags::HIDDEN)) || store.spawn[s] > 0) continue;
        if (p_shot.hit.has(p_enemies[k])) continue;
        bool touches;
        if (store.shape_slot[s] != 0) {
            touches = store.shape_hit(int64_t(s), nullptr, nullptr, p_shot.pos, p_shot.r, 1.0);
        } else {
            // The circle's centre sits above the stored position by radius plus air: with r 10 and
            // air 10 it is 20 px higher.
            const Vector2 c(store.pos[s].x, store.pos[s].y - (store.r[s] + store.air[s]));
            const double reach = double(store.r[s]) + p_shot.r;
            // Strictly greater, so circles that just meet do not count: radii 10 and 5 at distance
            // 15 give 225 > 225, which is false.
            touches = reach * reach > double(c.distance_squared_to(p_shot.pos));
        }
        if (touches) out.push_back(k);
    }
    return out;
}

// Taken before the step, which changes the shot records in place; drawn is the shot's position
// lifted by its height z.
struct SkyLobBefore {
    bool watched = false;
    Vector2 drawn;
};

TEST_F(SimShotsTest, EventsKeepTheirGrammarOverABusyScene) {
    // All scene values come from this one sequence, so adding or removing a draw changes
    // everything built after it, and with it the totals checked at the end.
    std::mt19937 rng(20261227);
    auto uniform = [&](float p_lo, float p_hi) {
        return std::uniform_real_distribution<float>(p_lo, p_hi)(rng);
    };
    auto chance = [&](float p_p) { return uniform(0, 1) < p_p; };
    const Room room = walled_room(); // 720 x 480 px

    std::vector<Foe> foes;
    for (int i = 0; i < ENEMIES; ++i) {
        // The modulus tests spread the special cases by index: the fourth argument is true for
        // foes 5, 18 and 31, the fifth for 7, 18 and 29, so foe 18 has both.
        Foe foe(Vector2(uniform(40, 700), uniform(70, 500)), uniform(6, 14), chance(0.2f) ? 10.0f : 0.0f,
                i % 13 == 5, i % 11 == 7, i % 17 == 3 ? 0.5f : 0.0f);
        if (i % 10 == 0) foe.shape = {uniform(-30, 30), uniform(-40, 0), uniform(8, 20), 1};
        foes.push_back(foe);
    }
    const Array enemies = crowd(foes);

    Array list;
    for (int i = 0; i < SHOTS; ++i) {
        Dictionary f = dict({{"pos", Vector2(uniform(40, 700), uniform(70, 500))},
                             {"vel", Vector2(uniform(-300, 300), uniform(-300, 300))},
                             {"life", double(uniform(0.3f, 2.5f))},
                             {"owner", int64_t(i % 3) - 1},
                             {"r", double(uniform(2, 8))}});
        // Of each ten shots five are plain, three are guns and two are hostile, which makes 100,
        // 60 and 40.
        const int kind = i % 10;
        if (kind < 5) {
            f["bounce"] = int64_t(i % 3);
            if (chance(0.2f)) f["range"] = 150.0;
            if (chance(0.2f)) f["card"] = "c";
        } else if (kind < 8) {
            f["gun"] = true;
            f["speed0"] = 250.0;
            f["bounce"] = int64_t(2);
            f["el"] = chance(0.5f) ? "fire" : "";
            f["wave"] = chance(0.3f) ? 6.0 : 0.0;
            f["accel"] = chance(0.3f) ? 2.0 : 0.0;
            f["seek_t"] = chance(0.3f) ? 0.2 : 0.0;
            f["pull"] = chance(0.1f);
            f["drill"] = chance(0.1f);
            f["heavy"] = chance(0.2f);
            f["evo"] = chance(0.2f);
            f["target"] = enemies[int64_t(i % ENEMIES)];
            if (chance(0.15f)) f["orbit_t"] = 0.3;
            if (chance(0.15f)) {
                f["lob"] = true;
                f["sky"] = chance(0.6f);
                f["lob_from"] = f["pos"];
                f["lob_to"] = Vector2(uniform(40, 700), uniform(70, 500));
                f["lob_t"] = double(uniform(-0.2f, 0.2f));
            }
        } else {
            f["hostile"] = true;
            f["home"] = chance(0.5f) ? 1.5 : 0.0;
            f["sprite"] = chance(0.5f) ? "bolt" : "orb";
        }
        list.push_back(shot(f));
    }
    kit::call(sim, "set_hostile_kinds", PackedStringArray({"bolt"}));

    Step st;
    st.heroes = 2;
    st.hc = Vector2(360, 280);
    st.chests = crowdtest::packed(std::vector<Vector2>{Vector2(360, 280), Vector2(420, 300)});
    st.room = room_with_query(room, enemies);
    st.connected = true;
    st.half = Vector2(200, 150);
    st.screens = crowdtest::packed(std::vector<Vector2>{Vector2(250, 200), Vector2(520, 360)});
    st.enemies = enemies;
    st.query = st.room;

    size_t events_seen = 0, candidates_seen = 0, sky_lobs_seen = 0;
    for (int n = 0; n < STEPS; ++n) {
        std::vector<SkyLobBefore> sky(SHOTS);
        for (int i = 0; i < SHOTS; ++i) {
            const ShotRecord &r = record(list[i]);
            sky[size_t(i)] = {r.gun && r.lob && r.sky && r.orbit_t <= 0,
                              Vector2(r.pos.x, r.pos.y - float(r.z))};
        }
        UtilityFunctions::seed(1000 + n);
        const StepResult result = step(list, st);
        // Seeding again with the same number rewinds the engine's generator, so the randf calls
        // below see the values the step drew. The scene's own rng is separate and does not disturb
        // it.
        UtilityFunctions::seed(1000 + n);

        size_t run_end = 0;
        int32_t last_index = -1;
        for (const Event &e : result.events) {
            EXPECT_GE(e.index, last_index) << "events come shot by shot";
            last_index = e.index;
            if (e.code != ShotEvent::CANDIDATES) continue;
            // In a CANDIDATES event a is the start of the run and b its length: runs (0, 2) and
            // (2, 3) leave run_end at 5, which must equal the size of the candidate list.
            EXPECT_EQ(size_t(e.a), run_end) << "runs follow each other";
            run_end = size_t(e.a + e.b);
        }
        EXPECT_EQ(run_end, result.candidates.size()) << "the runs cover the candidates";

        for (int32_t i = 0; i < SHOTS; ++i) {
            const ShotRecord &r = record(list[i]);
            const std::vector<int32_t> codes = result.codes_of(i);
            EXPECT_TRUE(in_order(codes, r.special_motion)) << "step " << n << ", shot " << i;
            const bool ended_now =
                std::find(codes.begin(), codes.end(), ShotEvent::ENDED_AT_WALL) != codes.end();
            // Life is not looked at here, so a shot whose life has run out is still compared with
            // the brute-force result.
            if (r.hostile || r.special_motion || ended_now) {
                EXPECT_TRUE(result.run_of(i).empty());
            } else {
                EXPECT_EQ(result.run_of(i), brute_candidates(r, enemies)) << "step " << n << ", shot " << i;
            }

            const SkyLobBefore &before = sky[size_t(i)];
            // A draw is expected when a watched lob has reached lob_t 0 or more and its drawn
            // position changed in this step.
            const bool draws =
                before.watched && r.lob_t >= 0 && Vector2(r.pos.x, r.pos.y - float(r.z)) != before.drawn;
            // The short circuit matters: randf runs only for shots that should have drawn, in
            // index order. One call too many or too few would shift the numbers for all later
            // shots of the step.
            const bool expected = draws && UtilityFunctions::randf() < 0.4;
            EXPECT_EQ(std::count(codes.begin(), codes.end(), ShotEvent::SKY_LOB), expected ? 1 : 0)
                << "step " << n << ", shot " << i;
            sky_lobs_seen += expected;
        }
        events_seen += result.events.size();
        candidates_seen += result.candidates.size();

        // The scripts' part: the candidates count as hit, and shots that ran out come back now and then.
        for (const Event &e : result.events) {
            if (e.code != ShotEvent::CANDIDATES) continue;
            Dictionary hit = kit::get(list[e.index], "hit");
            // Marks just the first enemy of each run. With candidates 4 and 9, enemy 4 drops out
            // from the next step on while 9 can be reported again.
            hit[enemies[result.candidates[size_t(e.a)]]] = true;
        }
        // Runs after steps 29, 59, 89 and 119; the last has no step after it, so three revivals
        // take effect.
        if (n % 30 == 29) {
            for (int i = 0; i < SHOTS; ++i) {
                if (record(list[i]).life > 0) continue;
                kit::set(list[i], "life", 1.0);
                kit::set(list[i], "ended", false);
                kit::set(list[i], "bounce", int64_t(2));
            }
        }
    }
    // The scene exercises what it checks.
    EXPECT_GT(events_seen, size_t(2000));
    // These lower bounds keep the test from passing on a scene where hardly anything happens,
    // since empty code lists and empty runs satisfy the checks above.
    EXPECT_GT(candidates_seen, size_t(100));
    EXPECT_GT(sky_lobs_seen, size_t(3));
}

} // namespace
