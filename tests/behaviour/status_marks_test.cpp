// group_glow_marks by method name, as the scripts call it: which enemies of the glow queue and the marked
// list carry marks, their foot points, the six layers and the lifts that ended.

#include "behaviour_test_kit.hpp"

#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_ref.hpp"
#include "enemies/enemy_store.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include <gtest/gtest.h>

#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

class StatusMarks : public StoreFixture {
protected:
    struct Grouped {
        std::vector<int32_t> slots;
        std::vector<Vector2> feet;
        std::vector<std::vector<int32_t>> layers;
        std::vector<int32_t> lift_ended;
    };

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
        store().m[size_t(slot(index))] = p_extras.duplicate();
        store().m_count[size_t(slot(index))] = 0;
        return index;
    }
};

TEST_F(StatusMarks, TheQueueIsFilteredTheMarkedListIsNot) {
    Dictionary chill;
    chill["chill"] = 0.5;
    Dictionary lift_ended;
    lift_ended["lift"] = Array::make(1.0, 8.0, 0.5); // ended at w_time 2
    const int32_t frozen = enemy(Vector2(10, 20), {{"freeze", 1.0}, {"air", 2.0}});
    const int32_t plain = enemy(Vector2(30, 20), {});
    const int32_t brand = enemy(Vector2(50, 20), {}, chill);
    const int32_t rising = enemy(Vector2(70, 20), {{"spawn", 0.3}, {"burn", 1.0}});
    const int32_t footed = enemy(Vector2(90, 20), {{"poison", 1.0}, {"curse", 1.0}}, lift_ended);
    store().flags[size_t(slot(footed))] |= EnemyFlags::FOOT;
    store().dflags[size_t(slot(footed))] = DFlags::FOOT;
    store().def_foot[size_t(slot(footed))] = 3;
    Array queue, marked;
    for (int32_t i : {frozen, plain, brand, rising}) queue.push_back(enemies[i]);
    for (int32_t i : {plain, footed, frozen}) marked.push_back(enemies[i]);
    queue.push_back(Variant());
    marked.push_back(7);

    struct Row {
        bool brands;
        std::vector<int32_t> grouped; // indices into enemies
        std::vector<std::vector<int32_t>> layers;
    };
    const std::vector<Row> rows = {
        // Without brands the branded enemy has no reason to be marked; the rising burner is filtered.
        {false, {frozen, plain, footed, frozen}, {{0, 3}, {}, {}, {2}, {2}, {}}},
        {true, {frozen, brand, plain, footed, frozen}, {{0, 4}, {}, {}, {3}, {3}, {0, 1, 2, 3, 4}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.brands);
        const Grouped g = group(queue, marked, row.brands, 2.0);
        std::vector<int32_t> want_slots;
        for (int32_t i : row.grouped) want_slots.push_back(slot(i));
        EXPECT_EQ(g.slots, want_slots);
        EXPECT_EQ(g.layers, row.layers);
        ASSERT_EQ(g.feet.size(), want_slots.size());
        EXPECT_EQ(g.feet[0], Vector2(10, 18));                  // lifted by its height above the ground
        EXPECT_EQ(g.feet[row.brands ? 3 : 2], Vector2(90, 23)); // the definition's foot offset
        EXPECT_EQ(g.lift_ended, std::vector<int32_t>({slot(footed)}));
    }

    // A burner fills both burning layers; a lift under way raises the foot point by 4 h q (1 - q).
    Dictionary rising_lift;
    rising_lift["lift"] = Array::make(1.0, 8.0, 2.0);
    const int32_t burner = enemy(Vector2(5, 40), {{"burn", 1.0}}, rising_lift);
    Array one;
    one.push_back(enemies[burner]);
    const Grouped g = group(one, Array(), false, 1.5);
    EXPECT_EQ(g.layers, (std::vector<std::vector<int32_t>>{{}, {0}, {0}, {}, {}, {}}));
    EXPECT_EQ(g.feet, std::vector<Vector2>({Vector2(5, 40 - 8 * 4 * 0.25f * 0.75f)}));
    EXPECT_TRUE(g.lift_ended.empty());
}

} // namespace
