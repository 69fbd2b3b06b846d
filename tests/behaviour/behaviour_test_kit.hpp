#pragma once

// Shared pieces of the behaviour tests.
//
// StoreFixture: a SimEnemies made by name as a script makes it, and an `enemies` Array filled the way the
// scripts fill theirs:
//   - spawn({{"ai", 1}, {"pos", Vector2(40, 60)}, ...}) makes an EnemyRef by name, appends it and writes
//     the named columns natively, in the order given. `ai`, `pos`, `speed`, `r`, `seed`, `afx_t`, `flags`
//     (the whole EnemyFlags word) and `m` are written as they stand; `state`, `sprite` and `def` go through
//     the store's set_state, set_sprite and set_def, so their derived columns follow (set_def rewrites `ai`
//     and the definition bits of `flags`: name `def` before those). Any other name is a field of the field
//     table.
//   - add_junk() appends what a pass must skip: null, a plain Object and an EnemyRef whose slot was
//     released. Call it after the last spawn: a later spawn would reuse the released slot.
//   - room() builds a CrowdCore from an ASCII room (crowdtest::Room).
//   - rng() and set_rng() read and set the SimEnemies' generator natively.
// Every test's enemies are released when the fixture goes, so tests expect nothing of the store's history.
//
// RefRng: the xorshift64* draw of the chance test written again, so a test can say which chance tests
// fire. From 0x9e3779b97f4a7c15 its first three draws are 885683, 5555276 and 11027955 times 2^-24.
//
// PassDriver (a StoreFixture): runs whole enemy frames by method name, as the scripts do, and records them.
//   - room (a CrowdCore, or nil), heroes (an id and a path giving position and velocity by time; the first
//     is the pass hero), dt, depth, tempo, depth_tempo, reach, alive and marks_empty are the scene;
//     ext_enemies, ext_want and ext_ts the external enemies of the end pass (add_external appends one).
//   - step(n) runs n frames: prepare_frame, set_pass_ctx, begin_pass_store(-1, ...) and end_pass_store.
//     on_frame(frame) runs before each frame, acting as the scripts do between frames.
//   - frames holds, per frame, every enemy's columns after the frame, the events of both passes with the
//     begin pass's indices mapped back to `enemies`, the damage numbers and the external contacts. Every
//     frame is checked: known codes, indices inside `enemies` or naming an external enemy, one number per
//     damage event, element 2 of the end pass 0.0.
//   - state_runs, first_frame, events_of and count_of read the record; reset() empties the scene for the
//     next row of a table.
//   - think_once(slot, dt, hero) calls think natively with the pass context the end pass would set, and
//     answers its result, move, skip and events.
// KindCase: one row of a kind's table (ai, set-up, hero path, frames, expected state runs and events);
// PassDriver::run(row) spawns the enemy as enemy 0, steps it and compares.
// KindCall: a KindCtx over one slot, for calling the shared operations of kind_ops.hpp directly.
// countdown_frames(t, step): the frames a float32 timer set to t takes to reach 0 when lowered by step.

#include "../enemies/crowd_test_kit.hpp"
#include "../enemies/enemy_test_kit.hpp"

#include "behaviour/kind_events.hpp"
#include "behaviour/kind_steps.hpp"
#include "behaviour/pass_events.hpp"
#include "enemies/crowd_core.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include "kit/call.hpp"
#include "kit/host.hpp"

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace behaviourtest {

struct RefRng {
    uint64_t state = 0x9e3779b97f4a7c15ull;

    float next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return float((state * 0x2545F4914F6CDD1Dull) >> 40) / 16777216.0f;
    }
    bool chance(float p_rate, float p_dt) { return p_rate * p_dt > next(); }
};

// One column write of a spawn: a column or field name and its value.
using Column = std::pair<std::string, godot::Variant>;

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        se = kit::make("SimEnemies");
        ASSERT_NE(sim(), nullptr);
    }

    void TearDown() override {
        enemies.clear();
        for (const godot::Variant &object : plain_objects) kit::free(object);
        EXPECT_TRUE(store().validate());
    }

    oskel::SimEnemies *sim() {
        return godot::Object::cast_to<oskel::SimEnemies>(se.operator godot::Object *());
    }
    oskel::EnemyStore &store() { return oskel::enemy_store(); }

    template <typename... Args>
    godot::Variant call(const char *p_method, const Args &...p_args) {
        return kit::call(se, p_method, p_args...);
    }

    // Spawns an enemy into `enemies` and answers its index there.
    int32_t spawn(std::initializer_list<Column> p_columns = {}) {
        const godot::Variant ref = kit::make("EnemyRef");
        const int32_t index = int32_t(enemies.size());
        enemies.push_back(ref);
        const int32_t s = slot(index);
        for (const Column &column : p_columns) set(s, column.first, column.second);
        return index;
    }

    // The store slot of enemies[index].
    int32_t slot(int32_t p_index) const { return oskel::as_enemy_ref(enemies[p_index])->slot(); }

    // Writes one column of a slot natively, by the names spawn() takes.
    void set(int32_t p_slot, const std::string &p_name, const godot::Variant &p_value) {
        oskel::EnemyStore &st = store();
        const size_t s = size_t(p_slot);
        if (p_name == "ai") {
            st.ai[s] = int32_t(int64_t(p_value));
        } else if (p_name == "pos") {
            st.pos[s] = p_value;
        } else if (p_name == "speed") {
            st.speed[s] = float(double(p_value));
        } else if (p_name == "r") {
            st.r[s] = float(double(p_value));
        } else if (p_name == "seed") {
            st.seed[s] = float(double(p_value));
        } else if (p_name == "afx_t") {
            st.afx_t[s] = float(double(p_value));
        } else if (p_name == "flags") {
            st.flags[s] = uint32_t(int64_t(p_value));
        } else if (p_name == "state") {
            st.set_state(p_slot, p_value);
        } else if (p_name == "sprite") {
            st.set_sprite(p_slot, p_value);
        } else if (p_name == "def") {
            st.set_def(p_slot, p_value);
        } else {
            const int32_t id = oskel::enemy_field_id(godot::StringName(p_name.c_str()));
            ASSERT_GE(id, 0) << "no column or field named " << p_name;
            st.write_field(p_slot, id, p_value);
        }
    }

    // Appends null, a plain Object and an EnemyRef of a released slot; answers the index of the first.
    int32_t add_junk() {
        const int32_t first = int32_t(enemies.size());
        enemies.push_back(godot::Variant());
        plain_objects.push_back(kit::make("Object"));
        enemies.push_back(plain_objects.back());
        const godot::Variant released = kit::make("EnemyRef");
        store().release(oskel::as_enemy_ref(released)->slot());
        enemies.push_back(released);
        return first;
    }

    // A CrowdCore made by name with the room loaded.
    godot::Variant room(const crowdtest::Room &p_room) {
        const godot::Variant crowd = kit::make("CrowdCore");
        kit::call(crowd, "set_room", p_room.cells(), p_room.cols(), p_room.row_count(), p_room.x1(),
                  p_room.y1());
        return crowd;
    }

    uint64_t rng() { return sim()->rng; }
    void set_rng(uint64_t p_state) { sim()->rng = p_state; }

    godot::Variant se;
    godot::Array enemies;

private:
    std::vector<godot::Variant> plain_objects;
};

inline int countdown_frames(float p_t, float p_step) {
    int frames = 0;
    do {
        p_t -= p_step;
        ++frames;
    } while (p_t > 0);
    return frames;
}

// A hero: its id and where it is, and how fast it moves, at a time in seconds.
struct HeroPath {
    int32_t id = 1;
    std::function<godot::Vector2(double)> pos;
    std::function<godot::Vector2(double)> vel;
};

inline HeroPath standing_hero(const godot::Vector2 &p_at, int32_t p_id = 1) {
    return {p_id, [p_at](double) { return p_at; }, [](double) { return godot::Vector2(0, 0); }};
}

// The columns of one enemy after a frame.
struct EnemyFrame {
    godot::String state;
    int32_t motion = 0;
    float state_t = 0, cd = 0, cd2 = 0, charge = 0;
    godot::Vector2 pos, vel, kb;
    float air = 0, face = 0;
    int32_t dmg = 0;
    uint32_t flags = 0;
    int32_t phase = 0;
    godot::String anim;
    float anim_t = 0;
};

struct Event {
    int32_t code;
    int32_t index;
    bool operator==(const Event &p_other) const { return code == p_other.code && index == p_other.index; }
};

struct FrameRecord {
    std::vector<EnemyFrame> enemies; // parallel to the driver's `enemies`; default values for junk
    std::vector<Event> events;       // the begin pass's, then the end pass's
    std::vector<float> dots;         // the end pass's damage numbers
    std::vector<int32_t> contacts;   // the external enemies touching the hero
};

struct ThinkResult {
    bool result = false;
    godot::Vector2 move;
    bool skip = false;
    std::vector<Event> events;
};

inline bool is_pass_code(int32_t p_code) {
    return (p_code >= oskel::PassCode::WIND_UP && p_code <= oskel::PassCode::DOT_TICK) ||
           (p_code >= oskel::PassCode::HASTED_CUE && p_code <= oskel::PassCode::BERSERK);
}

// A KindCtx for one slot, for calling the shared operations directly: its events, move and skip are here.
struct KindCall {
    oskel::PassEvents events;
    godot::Vector2 move;
    bool skip = false;
    oskel::KindCtx ctx;

    KindCall(oskel::SimEnemies &p_se, int32_t p_slot, const godot::Vector2 &p_hero, float p_sg = 1.0f)
        : ctx{p_se,
              oskel::enemy_store(),
              p_slot,
              0,
              events,
              move,
              skip,
              1.0f / 60.0f,
              p_hero,
              0.0f,
              godot::Vector2(),
              10.0f,
              oskel::enemy_store().speed[size_t(p_slot)],
              p_sg,
              false} {
        const godot::Vector2 to_hero = p_hero - oskel::enemy_store().pos[size_t(p_slot)];
        ctx.dist = to_hero.length();
        ctx.dir = to_hero / std::max(0.01f, ctx.dist);
    }
};

struct ExpectedEvent {
    int32_t code;
    int first_frame; // -1: never
    int count;
};

// A state run; seconds < 0 accepts any length (the run the frames end in).
struct ExpectedRun {
    std::string state;
    double seconds;
};

struct KindCase {
    std::string name;
    int32_t ai;
    std::vector<Column> setup; // written after `ai`
    HeroPath hero;
    int frames;
    std::vector<ExpectedRun> runs;
    std::vector<ExpectedEvent> events; // of enemy 0
};

class PassDriver : public StoreFixture {
protected:
    godot::Variant room_obj; // a CrowdCore, or nil for no room
    std::vector<HeroPath> heroes;
    float dt = 1.0f / 60.0f;
    int64_t depth = 0;
    float tempo = 1.0f, depth_tempo = 1.0f, reach = 10.0f;
    bool alive = true, marks_empty = true;
    godot::Array ext_enemies;
    godot::PackedVector2Array ext_want;
    godot::PackedFloat32Array ext_ts;
    std::function<void(int)> on_frame;
    std::vector<FrameRecord> frames;
    double time = 0.0;

    // Back to an empty scene with the default settings and generator, for the next row of a table.
    void reset() {
        enemies.clear();
        ext_enemies.clear();
        ext_want = godot::PackedVector2Array();
        ext_ts = godot::PackedFloat32Array();
        room_obj = godot::Variant();
        heroes.clear();
        frames.clear();
        on_frame = nullptr;
        dt = 1.0f / 60.0f;
        depth = 0;
        tempo = depth_tempo = 1.0f;
        reach = 10.0f;
        alive = marks_empty = true;
        time = 0.0;
        set_rng(RefRng().state);
    }

    // Appends an external enemy with the columns given (names as spawn() takes them) and, unless
    // p_parallel is false, its wanted move and time scale; answers its slot.
    int32_t add_external(std::initializer_list<Column> p_columns, const godot::Vector2 &p_want = {},
                         float p_ts = 1.0f, bool p_parallel = true) {
        const godot::Variant ref = kit::make("EnemyRef");
        ext_enemies.push_back(ref);
        if (p_parallel) {
            ext_want.push_back(p_want);
            ext_ts.push_back(p_ts);
        }
        const int32_t s = oskel::as_enemy_ref(ref)->slot();
        for (const Column &column : p_columns) set(s, column.first, column.second);
        return s;
    }

    void step(int p_n) {
        for (int i = 0; i < p_n; ++i) step_frame();
    }

    godot::Vector2 pass_hero() const { return heroes.empty() ? godot::Vector2() : heroes[0].pos(time); }

    // (state, seconds) for each run of equal states of enemies[index], in order.
    std::vector<std::pair<std::string, double>> state_runs(int32_t p_index) const {
        std::vector<std::pair<std::string, double>> runs;
        for (const FrameRecord &frame : frames) {
            const std::string state = frame.enemies[size_t(p_index)].state.utf8().get_data();
            if (runs.empty() || runs.back().first != state) runs.push_back({state, 0.0});
            runs.back().second += double(dt);
        }
        return runs;
    }

    // The first frame with the event, -1 when none has it.
    int first_frame(int32_t p_code, int32_t p_index) const {
        for (size_t f = 0; f < frames.size(); ++f) {
            for (const Event &e : frames[f].events) {
                if (e.code == p_code && e.index == p_index) return int(f);
            }
        }
        return -1;
    }

    // (frame, code) of every event of enemies[index], in order.
    std::vector<std::pair<int, int32_t>> events_of(int32_t p_index) const {
        std::vector<std::pair<int, int32_t>> out;
        for (size_t f = 0; f < frames.size(); ++f) {
            for (const Event &e : frames[f].events) {
                if (e.index == p_index) out.push_back({int(f), e.code});
            }
        }
        return out;
    }

    int count_of(int32_t p_code, int32_t p_index) const {
        int n = 0;
        for (const auto &e : events_of(p_index)) n += e.second == p_code ? 1 : 0;
        return n;
    }

    ThinkResult think_once(int32_t p_slot, float p_dt, const godot::Vector2 &p_hero,
                           godot::Vector2 p_move = {}) {
        oskel::SimEnemies &se = *sim();
        se.crowd = godot::Object::cast_to<oskel::CrowdCore>(room_obj.operator godot::Object *());
        se.pass_enemies = &enemies;
        se.asleep_cache = -1;
        const godot::Vector2 to_hero = p_hero - store().pos[size_t(p_slot)];
        const float dist = to_hero.length();
        const godot::Vector2 dir = to_hero / std::max(0.01f, dist);
        oskel::PassEvents events;
        ThinkResult r;
        r.move = p_move;
        r.result = se.think(p_slot, index_of(p_slot), events, r.move, r.skip, p_dt, p_hero, dist, dir, reach);
        se.crowd = nullptr;
        se.pass_enemies = nullptr;
        for (size_t i = 0; i + 1 < events.pairs.size(); i += 2)
            r.events.push_back({events.pairs[i], events.pairs[i + 1]});
        return r;
    }

    // The index in `enemies` of the element with this slot, 0 when none.
    int32_t index_of(int32_t p_slot) const {
        for (int64_t i = 0; i < enemies.size(); ++i) {
            const oskel::EnemyRef *ref = oskel::as_enemy_ref(enemies[i]);
            if (ref && ref->slot() == p_slot) return int32_t(i);
        }
        return 0;
    }

    // Spawns the row's enemy as enemies[0] of an empty scene, steps it and compares its state runs (each
    // within one frame) and its events.
    void run(const KindCase &p_case) {
        SCOPED_TRACE(p_case.name);
        reset();
        const int32_t index = spawn({{"ai", p_case.ai}});
        for (const Column &column : p_case.setup) set(slot(index), column.first, column.second);
        heroes = {p_case.hero};
        step(p_case.frames);
        const auto runs = state_runs(index);
        ASSERT_EQ(runs.size(), p_case.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].first, p_case.runs[i].state) << "run " << i;
            if (p_case.runs[i].seconds >= 0) {
                EXPECT_NEAR(runs[i].second, p_case.runs[i].seconds, 1.001 * double(dt)) << "run " << i;
            }
        }
        for (const ExpectedEvent &e : p_case.events) {
            EXPECT_EQ(first_frame(e.code, index), e.first_frame) << "code " << e.code;
            EXPECT_EQ(count_of(e.code, index), e.count) << "code " << e.code;
        }
    }

private:
    void step_frame() {
        if (on_frame) on_frame(int(frames.size()));
        godot::PackedVector2Array hero_pos;
        godot::PackedInt32Array hero_idx;
        for (const HeroPath &hero : heroes) {
            hero_pos.push_back(hero.pos(time));
            hero_idx.push_back(hero.id);
        }
        const godot::Vector2 hero_vel = heroes.empty() ? godot::Vector2() : heroes[0].vel(time);
        call("prepare_frame", enemies, room_obj, dt, hero_pos, hero_idx, time);
        call("set_pass_ctx", hero_vel, godot::Vector2(1, 0), marks_empty, time);
        const godot::Array begin =
            call("begin_pass_store", enemies, -1, dt, depth, depth_tempo, false, false);
        const godot::Array end = call("end_pass_store", enemies, ext_enemies, ext_want, ext_ts, pass_hero(),
                                      dt, tempo, depth, alive, reach, room_obj, false);
        EXPECT_TRUE(sim()->pass_context_idle());
        EXPECT_TRUE(store().validate());
        EXPECT_TRUE(oskel::pass_events().validate());

        FrameRecord record;
        const godot::Array driven = begin[0];
        const std::vector<int32_t> begin_pairs = crowdtest::unpacked(godot::PackedInt32Array(begin[4]));
        for (size_t i = 0; i + 1 < begin_pairs.size(); i += 2) {
            const oskel::EnemyRef *ref = oskel::as_enemy_ref(driven[begin_pairs[i + 1]]);
            record.events.push_back({begin_pairs[i], ref ? index_of(ref->slot()) : -1000});
        }
        const std::vector<int32_t> end_pairs = crowdtest::unpacked(godot::PackedInt32Array(end[0]));
        for (size_t i = 0; i + 1 < end_pairs.size(); i += 2)
            record.events.push_back({end_pairs[i], end_pairs[i + 1]});
        const godot::PackedFloat32Array dots = end[1];
        for (int64_t i = 0; i < dots.size(); ++i) record.dots.push_back(dots[i]);
        record.contacts = crowdtest::unpacked(godot::PackedInt32Array(end[3]));

        const int frame = int(frames.size());
        EXPECT_EQ(end.size(), 4) << "frame " << frame;
        EXPECT_EQ(double(end[2]), 0.0) << "frame " << frame;
        EXPECT_EQ(dot_events(end_pairs), record.dots.size()) << "frame " << frame;
        for (const Event &e : record.events) {
            EXPECT_TRUE(is_pass_code(e.code) || oskel::KindCode::is_kind_code(e.code))
                << "frame " << frame << " code " << e.code;
            EXPECT_TRUE((e.index >= 0 && e.index < enemies.size()) ||
                        (e.index < 0 && e.index >= -ext_enemies.size()))
                << "frame " << frame << " code " << e.code << " index " << e.index;
        }

        for (int64_t i = 0; i < enemies.size(); ++i) record.enemies.push_back(columns_of(enemies[i]));
        frames.push_back(record);
        time += double(dt);
    }

    static size_t dot_events(const std::vector<int32_t> &p_pairs) {
        size_t n = 0;
        for (size_t i = 0; i + 1 < p_pairs.size(); i += 2)
            n += p_pairs[i] == oskel::PassCode::DOT_TICK ? 1 : 0;
        return n;
    }

    EnemyFrame columns_of(const godot::Variant &p_element) {
        EnemyFrame f;
        const oskel::EnemyRef *ref = oskel::as_enemy_ref(p_element);
        if (!ref || !store().is_live(ref->slot())) return f;
        const oskel::EnemyStore &st = store();
        const size_t s = size_t(ref->slot());
        f.state = st.state[s];
        f.motion = st.motion[s];
        f.state_t = st.state_t[s];
        f.cd = st.cd[s];
        f.cd2 = st.cd2[s];
        f.charge = st.charge[s];
        f.pos = st.pos[s];
        f.vel = st.vel[s];
        f.kb = st.kb[s];
        f.air = st.air[s];
        f.face = st.face[s];
        f.dmg = st.dmg[s];
        f.flags = st.flags[s];
        f.phase = st.phase[s];
        f.anim = st.anim[s];
        f.anim_t = st.anim_t[s];
        return f;
    }
};

// The codes of a think_once's events, in order.
inline std::vector<int32_t> event_codes(const ThinkResult &p_r) {
    std::vector<int32_t> out;
    for (const Event &e : p_r.events) out.push_back(e.code);
    return out;
}

} // namespace behaviourtest
