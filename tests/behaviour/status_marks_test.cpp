// The status marks by method name, as the scripts call them: group_glow_marks (which enemies of the glow
// queue and the marked list carry marks, their foot points, the six layers and the lifts that ended), then
// draw_marks and draw_swarm_status through an FxDraw on a synthetic atlas, read back from the canvas log.

#include "../draw/fx_test_kit.hpp"
#include "behaviour_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/fake.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Checks how status marks are chosen and then drawn. The grouping tests run spawned enemies
// through a queue and a marked list and compare slots, foot points and layers. The drawing tests
// hand such layers to draw_marks and name the sprites by looking up the source regions of the
// logged canvas commands in the atlas. Layers hold positions in the marked array and the foot
// points run parallel to it, so the three have to be built together. The canvas log grows until it
// is cleared, so draws that are compared need a clear between them.
class StatusMarks : public StoreFixture {
protected:
    // The four results as plain C++ values, so whole lists compare with one EXPECT_EQ. Enemies are
    // reduced to their slots; `layers` holds indices into `slots` and `feet`, not slots.
    struct Grouped {
        std::vector<int32_t> slots;
        std::vector<Vector2> feet;
        std::vector<std::vector<int32_t>> layers;
        std::vector<int32_t> lift_ended;
    };

    // The call answers by position: marked enemies, foot points, layers, ended lifts. p_w_time is
    // the clock that lifts are measured on.
    Grouped group(const Array &p_queue, const Array &p_marked, bool p_brands, double p_w_time) {
        const Array r = call("group_glow_marks", p_queue, p_marked, p_brands, p_w_time);
        EXPECT_EQ(r.size(), 4);
        Grouped g;
        const Array marked = r[0];
        for (int64_t i = 0; i < marked.size(); ++i) g.slots.push_back(as_enemy_ref(marked[i])->slot());
        g.feet = crowdtest::unpacked(PackedVector2Array(r[1]));
        const Array by = r[2];
        for (int64_t l = 0; l < by.size(); ++l)
            g.layers.push_back(crowdtest::unpacked(PackedInt32Array(by[l])));
        const Array ended = r[3];
        for (int64_t i = 0; i < ended.size(); ++i) g.lift_ended.push_back(as_enemy_ref(ended[i])->slot());
        return g;
    }

    // An enemy whose `m` holds only what set-up left, then the given extras.
    int32_t enemy(const Vector2 &p_at, std::initializer_list<Column> p_columns,
                  const Dictionary &p_extras = {}) {
        const int32_t index = spawn({{"pos", p_at}});
        for (const Column &c : p_columns) set(slot(index), c.first, c.second);
        // `m` is replaced after the columns are set, so whatever spawn or set wrote there goes
        // too. The duplicate gives the enemy its own dictionary instead of the caller's.
        store().m[size_t(slot(index))] = p_extras.duplicate();
        store().m_count[size_t(slot(index))] = 0;
        return index;
    }
};

TEST_F(StatusMarks, TheQueueIsFilteredTheMarkedListIsNot) {
    Dictionary chill;
    chill["chill"] = 0.5;
    Dictionary lift_ended;
    // Start 1, height 8, duration 0.5: at w_time 2 the lift is (2 - 1) / 0.5 = 2 durations old,
    // past its end at 1, so it is reported as ended and no longer raises the foot point.
    lift_ended["lift"] = Array::make(1.0, 8.0, 0.5); // ended at w_time 2
    const int32_t frozen = enemy(Vector2(10, 20), {{"freeze", 1.0}, {"air", 2.0}});
    const int32_t plain = enemy(Vector2(30, 20), {});
    const int32_t brand = enemy(Vector2(50, 20), {}, chill);
    const int32_t rising = enemy(Vector2(70, 20), {{"spawn", 0.3}, {"burn", 1.0}});
    const int32_t footed = enemy(Vector2(90, 20), {{"poison", 1.0}, {"curse", 1.0}}, lift_ended);
    // The foot offset needs the enemy's flag, the definition's flag and the offset itself; the 3
    // moves the foot point from y 20 to 23.
    store().flags[size_t(slot(footed))] |= EnemyFlags::FOOT;
    store().dflags[size_t(slot(footed))] = DFlags::FOOT;
    store().def_foot[size_t(slot(footed))] = 3;
    Array queue, marked;
    // plain has no status, so it drops out of the queue but stays when it comes through the marked
    // list. frozen is in both lists and is expected twice, as the lists are not merged.
    for (int32_t i : {frozen, plain, brand, rising}) queue.push_back(enemies[i]);
    for (int32_t i : {plain, footed, frozen}) marked.push_back(enemies[i]);
    // A null in the queue and a plain number in the marked list add nothing to the result.
    queue.push_back(Variant());
    marked.push_back(7);

    struct Row {
        bool brands;
        std::vector<int32_t> grouped; // indices into enemies
        std::vector<std::vector<int32_t>> layers;
    };
    // Layer 0 is freeze, 1 and 2 are burn, 3 is poison, 4 is curse and 5 the brands. With brands
    // on, the chilled enemy enters at index 1, so footed moves from 2 to 3 and the second frozen
    // from 3 to 4, and layer 5 lists all five.
    const std::vector<Row> rows = {
        // Without brands the branded enemy has no reason to be marked; the rising burner is filtered.
        {false, {frozen, plain, footed, frozen}, {{0, 3}, {}, {}, {2}, {2}, {}}},
        {true, {frozen, brand, plain, footed, frozen}, {{0, 4}, {}, {}, {3}, {3}, {0, 1, 2, 3, 4}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.brands);
        const Grouped g = group(queue, marked, row.brands, 2.0);
        // Rows hold indices into `enemies` while the result holds slots, so the expected list is
        // translated first.
        std::vector<int32_t> want_slots;
        for (int32_t i : row.grouped) want_slots.push_back(slot(i));
        EXPECT_EQ(g.slots, want_slots);
        EXPECT_EQ(g.layers, row.layers);
        // A hard assert, since the next lines index into `feet` and must not read past its end.
        ASSERT_EQ(g.feet.size(), want_slots.size());
        EXPECT_EQ(g.feet[0], Vector2(10, 18));                  // lifted by its height above the ground
        EXPECT_EQ(g.feet[row.brands ? 3 : 2], Vector2(90, 23)); // the definition's foot offset
        EXPECT_EQ(g.lift_ended, std::vector<int32_t>({slot(footed)}));
    }

    // A burner fills both burning layers; a lift under way raises the foot point by 4 h q (1 - q).
    Dictionary rising_lift;
    // Duration 2: at w_time 1.5, q is 0.5 / 2 = 0.25, so the rise is 4 x 8 x 0.25 x 0.75 = 6 and
    // the foot point goes from y 40 to 34. With q below 1 the lift is not among the ended ones.
    rising_lift["lift"] = Array::make(1.0, 8.0, 2.0);
    const int32_t burner = enemy(Vector2(5, 40), {{"burn", 1.0}}, rising_lift);
    Array one;
    one.push_back(enemies[burner]);
    const Grouped g = group(one, Array(), false, 1.5);
    EXPECT_EQ(g.layers, (std::vector<std::vector<int32_t>>{{}, {0}, {0}, {}, {}, {}}));
    EXPECT_EQ(g.feet, std::vector<Vector2>({Vector2(5, 40 - 8 * 4 * 0.25f * 0.75f)}));
    EXPECT_TRUE(g.lift_ended.empty());
}

// Sets up what draw_marks needs: an FxDraw on the atlas, a node whose canvas item takes the
// commands, and a fake art object for setup_looks, without which no mark is drawn.
class MarkDrawing : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // drawn() counts by these names, so the expected maps have to use the same ones.
        atlas.add("frost", 4, 6, 3).add("pip", 2, 2).add("flick", 5, 7, 4, 8).add("chip", 2, 2, 4);
        atlas.add("bubble", 3, 3, 5).add("sigil", 6, 6, 4, 6).add("glow_8", 16, 16);
        fx = kit::make("FxDraw");
        texture = godot::standin::make_texture(8192, 64);
        PackedInt32Array glow_r;
        glow_r.push_back(8);
        kit::call(fx, "setup", atlas.meta, texture->get_rid(), PackedInt32Array(), glow_r, PackedInt32Array(),
                  PackedInt32Array(), PackedInt32Array());
        node = memnew(Node2D);
        canvas = Variant(node);
        ci = node->get_canvas_item();
        call("setup_looks", Variant(art));
    }
    // The art is unset and the Variant pointing at the node cleared before the node goes. A Node2D
    // is not reference counted, hence the explicit memdelete.
    void TearDown() override {
        call("setup_looks", Variant());
        canvas = Variant();
        memdelete(node);
        StoreFixture::TearDown();
    }

    // The sprites drawn into the canvas since the last call, by name.
    std::map<std::string, int> drawn() {
        // A sprite that was not drawn gets no entry, so an empty map means that no plain sprite
        // was drawn.
        std::map<std::string, int> count;
        for (const fxtest::Region &r : fxtest::regions_of(kit::canvas_log(ci))) {
            // A frost shard can log a plain and a hot region; only the plain one counts, so the
            // numbers are those of shards and not of draw commands.
            const fxtest::Atlas::Seen seen = atlas.which(r.src);
            if (!seen.hot) count[seen.name]++;
        }
        kit::clear_canvas_log(ci);
        return count;
    }
    // The default time serves the tests that only ask whether anything is drawn; where the pip
    // matters, the time is given.
    void draw(const Array &p_marked, const PackedVector2Array &p_feet, const Array &p_by, double p_t = 0.1) {
        call("draw_marks", canvas, fx, p_marked, p_feet, p_by, p_t);
    }

    fxtest::Atlas atlas;
    Variant fx;
    Ref<Texture2D> texture;
    Node2D *node = nullptr;
    Variant canvas;
    RID ci;
    // Held by the fixture so that the art lives as long as the test; setup_looks is not expected
    // to keep it alive, as the freed art case shows.
    Ref<kit::Fake> art = kit::fake();
};

// Builds p_count layers that are empty except for p_layer, which holds the single index p_index
// into the marked array.
Array layers_with(int64_t p_layer, int32_t p_index, int64_t p_count = 6) {
    Array by;
    for (int64_t l = 0; l < p_count; ++l) {
        PackedInt32Array layer;
        if (l == p_layer) layer.push_back(p_index);
        by.push_back(layer);
    }
    return by;
}

TEST_F(MarkDrawing, EachLayerDrawsItsMarkSizedByTheBody) {
    struct Row {
        const char *status;
        int64_t layer;
        double r;
        std::map<std::string, int> drawn; // pip aside: it comes and goes with the time
    };
    // Size changes the number of sprites: frost goes from 2 at r 3 to 3 at r 10, flick from 1 to
    // 2. Layers 1 and 2 belong to the same status but draw different parts of it, flick and chip
    // in one, glow_8 in the other.
    const std::vector<Row> rows = {
        {"freeze", 0, 3, {{"frost", 2}}},
        {"freeze", 0, 10, {{"frost", 3}}},
        {"burn", 1, 3, {{"flick", 1}, {"chip", 3}}},
        {"burn", 1, 10, {{"flick", 2}, {"chip", 3}}},
        {"burn", 2, 3, {{"glow_8", 1}}},
        {"poison", 3, 3, {{"bubble", 3}}},
        {"curse", 4, 10, {{"sigil", 1}}},
        {"burn", 5, 3, {}}, // the branded layer is the scripts' to draw
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.status) + " r " + std::to_string(row.r) + " layer " +
                     std::to_string(row.layer));
        // Drops the previous row's enemy, so a row draws only the one it spawns.
        enemies.clear();
        const int32_t e = spawn({{"pos", Vector2(100, 100)}, {"r", row.r}, {"seed", 0.0}, {row.status, 1.0}});
        const Array marked = Array::make(enemies[e]);
        const PackedVector2Array feet = {Vector2(100, 100)};
        // Seed 0 and time 0.5: the pip's phase 0.65 has it hidden.
        draw(marked, feet, layers_with(row.layer, 0), 0.5);
        EXPECT_EQ(drawn(), row.drawn);
    }
}

TEST_F(MarkDrawing, FrostShardsStandBesideTheFeetAndThePipComesAndGoes) {
    const int32_t e = spawn({{"pos", Vector2(100, 100)}, {"r", 3.0}, {"seed", 0.0}, {"freeze", 1.0}});
    const Array marked = Array::make(enemies[e]);
    const PackedVector2Array feet = {Vector2(50, 60)};
    draw(marked, feet, layers_with(0, 0), 0.0); // u = 0: the pip shows
    // Read region by region instead of through drawn(), because rectangles and colours are needed
    // here as well as names.
    std::vector<Rect2> shards;
    int pips = 0;
    for (const fxtest::Region &r : fxtest::regions_of(kit::canvas_log(ci))) {
        const fxtest::Atlas::Seen seen = atlas.which(r.src);
        if (seen.name == "frost" && !seen.hot) {
            shards.push_back(r.dst);
            EXPECT_TRUE(r.col.is_equal_approx(Color(0.62f, 0.86f, 1.0f, 0.95f)));
        }
        if (seen.name == "frost" && seen.hot) {
            EXPECT_TRUE(r.col.is_equal_approx(Color(0.95f, 1.0f, 1.0f, 0.9f)));
        }
        if (seen.name == "pip" && !seen.hot) {
            EXPECT_TRUE(r.col.is_equal_approx(Color(0.85f, 0.96f, 1.0f, 1.0f)));
        }
        pips += seen.name == "pip" && !seen.hot;
    }
    kit::clear_canvas_log(ci);
    // Both shards are indexed below, so a different count ends the test here.
    ASSERT_EQ(shards.size(), 2u);
    // Feet at F.x -+ 1.8 (w 10 x 0.36 / 2 apart), the second one pixel higher.
    EXPECT_NEAR(shards[1].get_center().x - shards[0].get_center().x, 3.6, 1.01);
    // y grows downwards, so the larger end of the first shard makes it the lower one.
    EXPECT_FLOAT_EQ(shards[0].get_end().y - shards[1].get_end().y, 1.0f);
    EXPECT_EQ(pips, 1);
    draw(marked, feet, layers_with(0, 0), 0.5); // u = 0.65: no pip
    EXPECT_EQ(drawn(), (std::map<std::string, int>{{"frost", 2}}));
    // The same enemy at the same time draws the same.
    draw(marked, feet, layers_with(0, 0), 0.3);
    // Copied out before the log is cleared, so the first draw is still at hand after the second.
    const std::vector<kit::CanvasCmd> first = kit::canvas_log(ci);
    kit::clear_canvas_log(ci);
    draw(marked, feet, layers_with(0, 0), 0.3);
    EXPECT_EQ(kit::canvas_log(ci).size(), first.size());
    kit::clear_canvas_log(ci);
}

TEST_F(MarkDrawing, NothingIsDrawnForWhatCannotCarryAMark) {
    const int32_t e = spawn({{"pos", Vector2(100, 100)}, {"r", 3.0}, {"freeze", 1.0}});
    const Array marked = Array::make(enemies[e]);
    const PackedVector2Array feet = {Vector2(100, 100)};
    const size_t s = size_t(slot(e));
    struct Row {
        const char *name;
        // `before` brings about the state under test and `after` undoes it, so that the rows do
        // not depend on one another.
        std::function<void()> before, after;
    };
    // In the thawed row the enemy is still listed in layer 0 while its freeze is 0, so draw_marks
    // has to look at the status again and cannot go by the layers alone.
    const std::vector<Row> rows = {
        {"foot-flagged", [&] { store().flags[s] |= EnemyFlags::FOOT; },
         [&] { store().flags[s] &= ~EnemyFlags::FOOT; }},
        {"hidden", [&] { store().flags[s] |= EnemyFlags::HIDDEN; },
         [&] { store().flags[s] &= ~EnemyFlags::HIDDEN; }},
        {"dead", [&] { store().flags[s] |= EnemyFlags::DEAD; },
         [&] { store().flags[s] &= ~EnemyFlags::DEAD; }},
        {"thawed since grouping", [&] { store().freeze[s] = 0; }, [&] { store().freeze[s] = 1; }},
        {"no art", [&] { call("setup_looks", Variant()); }, [&] { call("setup_looks", Variant(art)); }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.before();
        draw(marked, feet, layers_with(0, 0));
        EXPECT_TRUE(drawn().empty());
        row.after();
    }
    // With the rows undone the same call draws again, which shows that the empty results came from
    // the states set above. Reading the result also clears the log for the calls that follow.
    draw(marked, feet, layers_with(0, 0));
    EXPECT_FALSE(drawn().empty());
    // These calls share one check further down: their commands would add up in the log, so one
    // sprite from any of them fails it.
    call("draw_marks", Variant(), fx, marked, feet, layers_with(0, 0), 0.1);     // no CanvasItem
    call("draw_marks", canvas, Variant(), marked, feet, layers_with(0, 0), 0.1); // no FxDraw
    draw(marked, PackedVector2Array(), layers_with(0, 0));                       // no foot point
    draw(marked, feet, layers_with(0, 3));                                       // an index outside
    draw(marked, feet, layers_with(4, 0, 3));                                    // a by of three layers
    // A layer of the wrong type has to be passed over, though its index 0 would otherwise be a
    // freeze mark.
    Array bad = layers_with(0, 0);
    bad[0] = String("no list");
    draw(marked, feet, bad);
    EXPECT_TRUE(drawn().empty());
    // A freed art object counts as none.
    {
        // `brief` ends with this block, and with it the test's last hold on the object, before the
        // next draw.
        Ref<kit::Fake> brief = kit::fake();
        call("setup_looks", Variant(brief));
    }
    draw(marked, feet, layers_with(0, 0));
    EXPECT_TRUE(drawn().empty());
}

// The expected commands come from draw_marks with groups written by hand, so this checks the
// grouping and foot points inside draw_swarm_status; the marks themselves are covered by the tests
// above.
TEST_F(MarkDrawing, SwarmStatusDrawsTheMarksOfItsMembers) {
    const int32_t frozen = spawn({{"pos", Vector2(40, 50)}, {"r", 10.0}, {"freeze", 1.0}, {"air", 3.0}});
    const int32_t burning = spawn({{"pos", Vector2(80, 50)}, {"r", 3.0}, {"burn", 1.0}, {"curse", 1.0}});
    // Hidden, so its poison must add no bubble to the counts at the end.
    spawn({{"pos", Vector2(120, 50)}, {"poison", 1.0}, {"flags", int64_t(EnemyFlags::HIDDEN)}});
    // With 0 as the fourth argument nothing is drawn; with 1 and otherwise equal arguments the
    // marks appear.
    call("draw_swarm_status", canvas, fx, enemies, 0, 0.5);
    EXPECT_TRUE(drawn().empty());
    call("draw_swarm_status", canvas, fx, enemies, 1, 0.5);
    const std::vector<kit::CanvasCmd> swarm = kit::canvas_log(ci);
    kit::clear_canvas_log(ci);
    // Index 0 is frozen and 1 is burning, which fills both burn layers and the curse layer. Five
    // layers are enough here, as the sixth is not drawn by draw_marks.
    Array by;
    by.push_back(PackedInt32Array({0}));
    by.push_back(PackedInt32Array({1}));
    by.push_back(PackedInt32Array({1}));
    by.push_back(PackedInt32Array());
    by.push_back(PackedInt32Array({1}));
    // The first foot point is at 47 because frozen is 3 in the air above y 50.
    draw(Array::make(enemies[frozen], enemies[burning]),
         PackedVector2Array({Vector2(40, 47), Vector2(80, 50)}), by, 0.5);
    const std::vector<kit::CanvasCmd> direct = kit::canvas_log(ci);
    ASSERT_EQ(swarm.size(), direct.size());
    // Compared command by command, so the order of layers and sprites has to agree and not just
    // their number.
    for (size_t i = 0; i < swarm.size(); ++i) {
        EXPECT_EQ(swarm[i].name, direct[i].name);
        EXPECT_EQ(swarm[i].args, direct[i].args);
    }
    // The log was copied but not cleared, so drawn() still sees the direct draw. The 3 frost and 1
    // flick follow from the radii 10 and 3.
    EXPECT_EQ(drawn(), (std::map<std::string, int>{
                           {"frost", 3}, {"flick", 1}, {"chip", 3}, {"glow_8", 1}, {"sigil", 1}}));
}

} // namespace
