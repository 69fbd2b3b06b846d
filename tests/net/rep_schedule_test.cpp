// Per-view scheduling as scripts call it: which entity change sets a view is sent within its budget, at
// which rates hero parts go, and how the view's bookkeeping is updated and forgotten.

#include "rep_test_kit.hpp"

#include "kit/errors.hpp"

#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace godot;
using namespace reptest;
using enemytest::ints;

// A position or hero with this coordinate counts as having no position, because the scheduling
// rules accept a point only if both coordinates are finite.
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr int64_t ABSENT = INT64_MIN; // the view has no tick for the record

// The tests fill records with entity(), run deltas() and compare the ids in the result, the held
// flag and the view's own dictionaries. The helpers are public because plan(), a free function
// further down, has to build the same record keys.
class RepSchedule : public RepCoreTest {
public:
    static StringName entity_key(int32_t p_list, int32_t p_id) {
        // List and id share one number: list 2, id 1 gives "e2000001", and list 0, id 4 gives
        // "e4". Ids must stay below 1000000 or two lists would collide. The cast makes the product
        // 64 bits wide, since list numbers above 2147 would overflow 32.
        return StringName(String("e") + String::num_int64(int64_t(p_list) * 1000000 + p_id));
    }

    // An entity of list p_list whose text field of p_text_len characters (and hp when asked) is written now.
    void entity(int32_t p_list, int32_t p_id, Vector2 p_pos, int p_text_len = 3, bool p_with_hp = false,
                const char *p_def = "") {
        // All writes carry the current tick, so a test that wants an older change must set the
        // tick before calling this.
        const StringName key = entity_key(p_list, p_id);
        call("put", key, sn("name"), String(std::string(size_t(p_text_len), 'x').c_str()));
        if (p_with_hp) call("put", key, sn("hp"), 3.0);
        call("set_pos", key, p_pos);
        call("set_def", key, String(p_def));
    }

    Dictionary deltas(const Dictionary &p_orders, const Dictionary &p_order_t, const Dictionary &p_kv,
                      Vector2 p_hero, int32_t p_squeeze, int32_t p_budget) {
        // p_order_t and p_kv are updated in place. Although they are passed by const reference, a
        // Dictionary shares its contents, so the caller sees which ticks the call stamped.
        return call("collect_entity_deltas", p_orders, p_order_t, p_kv, p_hero, p_squeeze, p_budget);
    }

    // The ids sent for a list, in the order they were chosen.
    static std::vector<int64_t> sent_ids(const Dictionary &p_result, int32_t p_list) {
        std::vector<int64_t> ids;
        const Dictionary lists = p_result["lists"];
        // A list with neither a due order nor a delta has no entry. Otherwise its entry is a pair:
        // the ids, or nil when the order was not due, and the change sets by entity id. A
        // Dictionary keeps insertion order, so its keys show the order in which the sets were
        // chosen.
        if (!lists.has(p_list)) return ids;
        const Dictionary sets = Array(lists[p_list])[1];
        const Array keys = sets.keys();
        for (int64_t i = 0; i < keys.size(); ++i) ids.push_back(int64_t(keys[i]));
        return ids;
    }
};

struct DeltaEntity {
    int32_t id;
    Vector2 pos;
    // The tick up to which the view already holds the entity, as stored in its kv dictionary.
    int64_t kv_tick; // ABSENT: never sent to the view
    int text_len = 3;
    bool with_hp = false;
    const char *def = "";
};

struct DeltaCase {
    const char *name;
    Vector2 hero;
    int32_t squeeze;
    int32_t budget;
    std::vector<DeltaEntity> entities;
    std::vector<int64_t> sent; // in sending order
    // Whether something the view should get was kept back, by a waiting rule or by the budget. An
    // entity with nothing new does not count.
    bool held;
};

TEST_F(RepSchedule, EntityDeltasFollowPriorityBudgetAndHolds) {
    const int64_t now = 100;
    const Vector2 hero(1000, 1000);
    // An entity is far when it is more than 200 away in x or more than 300 in y, so 250 in x is
    // enough. Far entities must wait several ticks between sends.
    const Vector2 far = hero + Vector2(250, 0);
    // Budget 1000 leaves every row but the budget rows unconstrained. Text lengths 36, 26 and 6 give change
    // sets of estimated sizes 60, 50 and 30.
    // clang-format off
    const std::vector<DeltaCase> cases = {
        {"a never-seen entity goes first, beyond the budget", hero, 0, 10,
         {{1, hero + Vector2(10, 0), now - 1, 36}, {2, far, ABSENT, 3, false, "imp"}}, {2}, true},
        {"far, squeeze 0: held 3 ticks after its last send", hero, 0, 1000, {{1, far, now - 3}}, {}, true},
        {"far, squeeze 0: sent after 4", hero, 0, 1000, {{1, far, now - 4}}, {1}, false},
        {"far, squeeze 2: held after 11", hero, 2, 1000, {{1, far, now - 11}}, {}, true},
        {"far, squeeze 2: sent after 12", hero, 2, 1000, {{1, far, now - 12}}, {1}, false},
        {"far beyond the box in y only", hero, 0, 1000, {{1, hero + Vector2(0, 301), now - 3}}, {}, true},
        {"the box edge itself is near", hero, 0, 1000, {{1, hero + Vector2(200, 300), now - 3}}, {1}, false},
        {"squeeze 1: 100 px sent last tick is held, 50 px is sent", hero, 1, 1000,
         {{1, hero + Vector2(100, 0), now - 1}, {2, hero + Vector2(0, 50), now - 1}}, {2}, true},
        {"squeeze 1: 100 px sent two ticks ago goes", hero, 1, 1000, {{1, hero + Vector2(100, 0), now - 2}}, {1}, false},
        {"near by distance, then no position, then far by wait", hero, 0, 1000,
         {{1, far, now - 4}, {2, Vector2(INF, 0), now - 1}, {3, far, now - 50}, {4, hero + Vector2(3, 4), now - 1},
          {5, hero + Vector2(0, 99), now - 1}},
         {4, 5, 2, 3, 1}, false},
        {"equal priorities keep the list order", hero, 0, 1000,
         {{7, Vector2(INF, INF), now - 1}, {3, Vector2(INF, INF), now - 1}, {5, Vector2(INF, INF), now - 1}},
         {7, 3, 5}, false},
        {"budget 100 with sizes 60, 50, 30", hero, 0, 100,
         {{1, hero + Vector2(1, 0), now - 1, 36}, {2, hero + Vector2(2, 0), now - 1, 26},
          {3, hero + Vector2(3, 0), now - 1, 6}},
         {1, 3}, true},
        {"{hp: 3.0, name: abc} fits a budget of 47", hero, 0, 47, {{1, hero, now - 1, 3, true}}, {1}, false},
        {"... and not one of 46", hero, 0, 46, {{1, hero, now - 1, 3, true}}, {}, true},
        {"nothing new for a view at the top", hero, 0, 1000, {{1, hero, now}}, {}, false},
        {"no hero: known entities wait at 100", Vector2(INF, INF), 0, 1000,
         {{1, hero + Vector2(5000, 0), now - 1}, {2, hero, ABSENT}}, {2, 1}, false},
        {"no hero, squeeze 1: sent last tick is held", Vector2(INF, INF), 1, 1000,
         {{1, hero + Vector2(5000, 0), now - 1}, {2, hero, now - 2}}, {2}, true},
        {"a NaN hero coordinate counts as no hero", Vector2(NAN, 0), 0, 1000, {{1, far, now - 1}}, {1}, false},
    };
    // clang-format on
    for (const DeltaCase &c : cases) {
        SCOPED_TRACE(c.name);
        call("clear");
        call("set_tick", now);
        const int32_t list = 2;
        PackedInt32Array ids;
        Dictionary kv;
        for (const DeltaEntity &e : c.entities) {
            entity(list, e.id, e.pos, e.text_len, e.with_hp, e.def);
            ids.push_back(e.id);
            // An entity the view has never seen must have no entry at all. The keys are Strings
            // while the records use StringNames; a Dictionary treats equal ones as the same key.
            if (e.kv_tick != ABSENT) kv[String(entity_key(list, e.id))] = e.kv_tick;
        }
        // The view's order tick equals the tick in the list entry, so no order is due and the rows
        // test change sets alone.
        const Dictionary order_t = dict({{list, 7}});
        const Dictionary result =
            deltas(dict({{list, array({ids, 7})}}), order_t, kv, c.hero, c.squeeze, c.budget);
        EXPECT_EQ(sent_ids(result, list), c.sent);
        EXPECT_EQ(bool(result["held"]), c.held);
        const Dictionary lists = result["lists"];
        if (!c.sent.empty()) {
            EXPECT_EQ(Variant(Array(lists[list])[0]), Variant()) << "the order was not due";
        }
        for (const DeltaEntity &e : c.entities) {
            const bool sent = std::count(c.sent.begin(), c.sent.end(), e.id) > 0;
            const Variant key = String(entity_key(list, e.id));
            // Three outcomes: a sent entity moves to the current tick, a known one that was not
            // sent keeps its old tick, and an unknown one that was not sent gets no entry.
            // Stamping an entity that was not sent would lose its change for this view.
            EXPECT_EQ(kv.get(key, Variant()),
                      sent ? Variant(now) : (e.kv_tick == ABSENT ? Variant() : Variant(e.kv_tick)))
                << "kv of " << e.id;
            if (!sent) continue;
            const Dictionary set = Dictionary(Array(lists[list])[1])[e.id];
            // The definition travels once, with the first set a view gets for an entity, and only
            // if it is not empty.
            EXPECT_EQ(set.has("@def"), e.kv_tick == ABSENT && e.def[0] != '\0') << e.id;
            if (set.has("@def")) {
                EXPECT_EQ(set["@def"], Variant(String(e.def)));
            }
        }
    }
}

TEST_F(RepSchedule, ListOrdersGoOnceUntilTheirTickMoves) {
    call("set_tick", 10);
    entity(0, 4, Vector2(INF, INF));
    entity(0, 5, Vector2(INF, INF));
    const Array entry = array({ints({4, 5}), 7});
    const Dictionary orders = dict({{0, entry}});
    Dictionary order_t, kv;

    // order_t is empty, so the order is due whatever its tick. Both entities are unknown to the
    // view and come along in list order.
    Dictionary result = deltas(orders, order_t, kv, Vector2(), 0, 1000);
    Array sent = Dictionary(result["lists"])[0];
    EXPECT_EQ(sent[0], Variant(ints({4, 5}))) << "the ids as passed";
    EXPECT_EQ(sent_ids(result, 0), (std::vector<int64_t>{4, 5}));
    EXPECT_EQ(order_t, dict({{0, 10}}));

    // Same order tick: the list appears only with a delta, without ids.
    call("set_tick", 11);
    result = deltas(orders, order_t, kv, Vector2(), 0, 1000);
    EXPECT_TRUE(Dictionary(result["lists"]).is_empty()) << "nothing new";
    // This write at tick 11 is newer than the view's tick 10 for entity 5, so only "hp" goes out,
    // without the name sent before.
    call("put", RepSchedule::entity_key(0, 5), sn("hp"), 1.0);
    result = deltas(orders, order_t, kv, Vector2(), 0, 1000);
    sent = Dictionary(result["lists"])[0];
    EXPECT_EQ(sent[0], Variant());
    EXPECT_EQ(sent_ids(result, 0), (std::vector<int64_t>{5}));
    EXPECT_EQ(Dictionary(sent[1])[5], Variant(dict({{sn("hp"), 1.0}})));
    EXPECT_EQ(order_t, dict({{0, 10}}));

    // A new order tick sends the order again, even with no delta.
    Array moved = orders[0];
    // The Array is shared with the one inside orders, so this edit changes what the next call is
    // given.
    moved[1] = 12;
    result = deltas(orders, order_t, kv, Vector2(), 0, 1000);
    EXPECT_EQ(Array(Dictionary(result["lists"])[0])[0], Variant(ints({4, 5})));
    // The view is stamped with the current tick, 11, not with the order's own tick of 12.
    EXPECT_EQ(order_t, dict({{0, 11}}));
}

TEST_F(RepSchedule, MalformedOrdersAndExtremeTicksReadAsEmptyWithoutErrors) {
    kit::clear_engine_errors();
    call("set_tick", 10);
    entity(0, 1, Vector2(0, 0));
    Dictionary kv = dict({{String(entity_key(0, 1)), 5}});
    // Besides the one good list there are a plain number, an empty entry and an entry made of
    // strings. None of them may raise an engine error or disturb list 0.
    const Dictionary orders =
        dict({{0, array({ints({1})})}, {1, 5}, {2, array({})}, {3, array({"x", "y", "z"})}});
    // The entity stands at (0, 0), so this hero makes it far and the waiting rule applies, with
    // the squeeze at its extremes.
    const Vector2 far_hero(1000, 0);

    // The tick went back before the last send: no wait at all, not the longest one.
    call("set_tick", INT64_MIN);
    Dictionary result = deltas(orders, Dictionary(), kv, far_hero, INT32_MAX, INT32_MAX);
    EXPECT_TRUE(sent_ids(result, 0).empty());
    EXPECT_TRUE(bool(result["held"]));
    call("set_tick", INT64_MAX);
    // Nearly 2^63 ticks have now passed, longer than even the wait for the largest squeeze. That
    // wait, 4 * INT32_MAX + 4, does not fit in 32 bits.
    result = deltas(orders, Dictionary(), kv, far_hero, INT32_MAX, INT32_MAX);
    EXPECT_EQ(sent_ids(result, 0), std::vector<int64_t>{1});
    // Entity 1 was stamped at INT64_MAX by the call before, so it has no delta here. The list
    // appears because a fresh, empty order_t makes its order due.
    result = deltas(orders, Dictionary(), kv, far_hero, INT32_MIN, INT32_MIN);
    EXPECT_TRUE(Dictionary(result["lists"]).has(0)) << "a one-element entry still sends its ids";
    EXPECT_TRUE(kit::engine_errors().empty());
}

// The scheduling rules written out plainly, for the comparison with random stores.
struct Planned {
    std::vector<std::pair<int32_t, int32_t>> sent; // (list, id), in sending order
    bool held = false;
};

int64_t estimated_size(const Dictionary &p_set) {
    // The estimate starts at 8 per set. A name of 36 characters adds 36 + 16, which makes 60; {hp:
    // 3.0, name: "xxx"} is 8 + 20 + 19 = 47, the edge tested in the table above.
    int64_t size = 8;
    const Array values = p_set.values();
    for (int64_t i = 0; i < values.size(); ++i) {
        const Variant v = values[i];
        if (v.get_type() == Variant::STRING || v.get_type() == Variant::STRING_NAME)
            size += String(v).length() + 16;
        else if (v.get_type() == Variant::DICTIONARY)
            size += 24 * Dictionary(v).size() + 24;
        else if (v.get_type() == Variant::ARRAY)
            size += 16 * Array(v).size() + 24;
        else
            size += 20;
    }
    return size;
}

Planned plan(oskel::RepCore &p_core, const std::vector<std::pair<int32_t, std::vector<int32_t>>> &p_lists,
             const Dictionary &p_kv, Vector2 p_hero, int32_t p_squeeze, int32_t p_budget) {
    struct Candidate {
        float g;
        int32_t list, id;
        StringName key;
        int64_t kt;
    };
    // Works in three passes: collect candidates with a priority g, sort them by it with the lowest
    // first, then spend the budget in that order. It reads the store and kv but changes neither,
    // so it can run before the real call.
    Planned out;
    std::vector<Candidate> all;
    const int64_t tick = p_core.tick;
    const bool hero_ok = std::isfinite(p_hero.x) && std::isfinite(p_hero.y);
    for (const auto &[list, ids] : p_lists) {
        for (int32_t id : ids) {
            const oskel::RepRecord *rec = p_core.find_record(RepSchedule::entity_key(list, id));
            if (!rec) continue;
            // -1 stands for an entity the view has never seen. The test store has no negative
            // ticks, so such an entity passes the check below whenever it has a record.
            const int64_t kt = p_kv.has(rec->key) ? int64_t(p_kv[rec->key]) : -1;
            if (kt >= rec->top) continue;
            float g;
            const bool has_pos = std::isfinite(rec->pos.x) && std::isfinite(rec->pos.y);
            if (has_pos && hero_ok) {
                // The comparisons are strict, so an entity exactly 200 or 300 away still counts as
                // near.
                const bool far =
                    std::abs(rec->pos.x - p_hero.x) > 200 || std::abs(rec->pos.y - p_hero.y) > 300;
                // Tested before the distance rules, so an entity new to the view goes first and is
                // not made to wait, however far away it is.
                if (kt < 0) {
                    g = 0;
                } else if (far) {
                    // The wait is 4 ticks at squeeze 0 and 12 at squeeze 2, so a send 3 or 11
                    // ticks ago still holds the entity back. A held entity is no candidate and
                    // takes none of the budget.
                    if (tick - kt < p_squeeze * 4 + 4) {
                        out.held = true;
                        continue;
                    }
                    // The longer the wait, the lower the number: 50 ticks give 950, 4 ticks give
                    // 996. Near entities are at most about 361 away and those without a position
                    // get 100, so far ones come last until they have waited for hundreds of ticks.
                    g = float(1000 - (tick - kt));
                } else {
                    g = rec->pos.distance_to(p_hero);
                    // Under squeeze, entities more than 72 away go at most every second tick. One
                    // 100 away that was sent last tick is held, while one 50 away goes every tick.
                    if (p_squeeze > 0 && g > 72 && tick - kt <= 1) {
                        out.held = true;
                        continue;
                    }
                }
            } else if (kt < 0) {
                g = 0;
            } else if (p_squeeze > 0 && tick - kt <= 1) {
                out.held = true;
                continue;
            } else {
                // No distance is known, so the entity ranks between near ones: behind one at 99,
                // ahead of one at 101.
                g = 100;
            }
            all.push_back({g, list, id, rec->key, kt});
        }
    }
    // The sort has to be stable. Entities of equal priority, such as all new ones at 0, must keep
    // the order of the lists and of the ids in them.
    std::stable_sort(all.begin(), all.end(),
                     [](const Candidate &a, const Candidate &b) { return a.g < b.g; });
    int64_t used = 0;
    for (const Candidate &c : all) {
        // Copied before "@def" is added, so that the Dictionary returned by changes() is left as
        // it was.
        Dictionary set = p_core.changes(c.key, c.kt, 32).duplicate();
        const oskel::RepRecord *rec = p_core.find_record(c.key);
        if (c.kt < 0 && !rec->def.is_empty()) set["@def"] = rec->def;
        const int64_t size = estimated_size(set);
        // A set that does not fit is passed over, and smaller ones behind it may still go: with
        // budget 100 and sizes 60, 50 and 30, the first and third are sent for 90. New entities go
        // regardless of the budget but still use it up.
        if (used + size <= p_budget || c.kt < 0) {
            out.sent.push_back({c.list, c.id});
            used += size;
        } else {
            out.held = true;
        }
    }
    return out;
}

TEST_F(RepSchedule, RandomStoresAndViewsMatchThePlainRules) {
    // The seed is fixed, so a failing round comes back on the next run with the same standard
    // library.
    std::mt19937 rng(20240611);
    auto uniform = [&](int p_lo, int p_hi) { return std::uniform_int_distribution<int>(p_lo, p_hi)(rng); };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        call("clear");
        const int64_t now = 50 + uniform(0, 20);
        std::vector<std::pair<int32_t, std::vector<int32_t>>> lists = {{0, {}}, {3, {}}};
        Dictionary kv;
        for (auto &[list, ids] : lists) {
            for (int32_t id = 1; id <= 30; ++id) {
                ids.push_back(id);
                if (uniform(0, 9) == 0) continue; // an id without a record
                // The last write lies up to 6 ticks back, so some views below are already ahead of
                // it and have nothing to get.
                call("set_tick", now - uniform(0, 6));
                entity(list, id, Vector2(float(uniform(-400, 400)), float(uniform(-600, 600))),
                       uniform(0, 40), uniform(0, 1) == 1, uniform(0, 1) ? "imp" : "");
                if (uniform(0, 7) == 0) call("set_pos", entity_key(list, id), Vector2(INF, 0));
                const int kind = uniform(0, 4);
                // Kind 0 leaves the entity unknown to the view, kind 1 puts the view at the
                // current tick, because the factor is 0, and the other three put it up to 14 ticks
                // back. 14 is beyond the longest wait of 12, so held and released far entities
                // both occur.
                if (kind > 0) kv[String(entity_key(list, id))] = now - uniform(0, 14) * (kind > 1);
            }
        }
        // Shuffling one list makes its order differ from the id order, so sorting ties by id
        // instead of by list position would fail.
        std::shuffle(lists[1].second.begin(), lists[1].second.end(), rng);
        // The loop left the tick at some earlier value; both the plan and the real call need the
        // present one.
        call("set_tick", now);
        const Vector2 hero = uniform(0, 4) ? Vector2(float(uniform(-100, 100)), 0) : Vector2(INF, INF);
        const int32_t squeeze = uniform(0, 2);
        const int32_t budget = uniform(0, 600);

        // Must run before deltas(), which stamps kv in place. Planned afterwards, the sent
        // entities would look up to date and drop out.
        const Planned expected = plan(*core, lists, kv, hero, squeeze, budget);
        const Dictionary kv_before = kv.duplicate();
        Dictionary orders;
        for (const auto &[list, ids] : lists) {
            PackedInt32Array packed;
            for (int32_t id : ids) packed.push_back(id);
            orders[list] = array({packed, 0});
        }
        // The stored order ticks equal those in the entries, so no order is due and a list shows
        // up only with change sets.
        Dictionary order_t = dict({{0, 0}, {3, 0}});
        const Dictionary result = deltas(orders, order_t, kv, hero, squeeze, budget);

        EXPECT_EQ(bool(result["held"]), expected.held);
        for (const auto &[list, ids] : lists) {
            std::vector<int64_t> want;
            // The result is grouped by list, so the sending order can only be compared within each
            // list, not across the two.
            for (const auto &[l, id] : expected.sent) {
                if (l == list) want.push_back(id);
            }
            EXPECT_EQ(sent_ids(result, list), want) << "list " << list;
        }
        int64_t updated = 0;
        const Array keys = kv.keys();
        for (int64_t i = 0; i < keys.size(); ++i) {
            // Together the checks tie kv to the sends: an entry that moved must stand at the
            // present tick, and the number of moved entries must equal the number of entities
            // planned as sent.
            if (kv[keys[i]] != kv_before.get(keys[i], Variant())) {
                EXPECT_EQ(kv[keys[i]], Variant(now));
                ++updated;
            }
        }
        int64_t newly_known = 0;
        for (const auto &[l, id] : expected.sent) {
            newly_known += !(kv_before.get(String(entity_key(l, id)), Variant()) == Variant(now));
        }
        EXPECT_EQ(updated, newly_known) << "kv moves exactly for what was sent";
    }
}

struct RateCase {
    const char *name;
    // Maps a part name to two periods in ticks: the first for the view's own hero, the second for
    // the others.
    Dictionary part_every;
    const char *part;
    int32_t squeeze;
    bool own;
    const char *sent; // ticks 1 to 12
};

// In the strings, a period of 3 reads 001001001001. Other heroes' periods are multiplied by
// squeeze + 1, so 3 becomes 6 at squeeze 1, and the own "m" is slowed in the same way. Other own
// parts keep their period at squeeze 1 and go every second tick at squeeze 2, whether 5 or 1 was
// asked for. A pair of exactly two ones is exempt and goes every tick. Without a usable pair there
// is no limit.
TEST_F(RepSchedule, HeroPartRatesSlowDownWithSqueeze) {
    // clang-format off
    const std::vector<RateCase> cases = {
        {"own m, squeeze 0",           dict({{"m", array({1, 3})}}), "m",   0, true,  "111111111111"},
        {"other m, squeeze 0",         dict({{"m", array({1, 3})}}), "m",   0, false, "001001001001"},
        {"own m, squeeze 1",           dict({{"m", array({1, 3})}}), "m",   1, true,  "010101010101"},
        {"other m, squeeze 1",         dict({{"m", array({1, 3})}}), "m",   1, false, "000001000001"},
        {"own m, squeeze 2",           dict({{"m", array({1, 3})}}), "m",   2, true,  "001001001001"},
        {"own other part, squeeze 1",  dict({{"hp", array({3, 5})}}), "hp", 1, true,  "001001001001"},
        {"own period 0, squeeze 1",    dict({{"hp", array({0, 5})}}), "hp", 1, true,  "111111111111"},
        {"own other part, squeeze 2",  dict({{"hp", array({5, 5})}}), "hp", 2, true,  "010101010101"},
        {"own period 1, squeeze 2",    dict({{"hp", array({1, 5})}}), "hp", 2, true,  "010101010101"},
        {"[1, 1], own, squeeze 2",     dict({{"hp", array({1, 1})}}), "hp", 2, true,  "111111111111"},
        {"[1, 1], other, squeeze 2",   dict({{"hp", array({1, 1})}}), "hp", 2, false, "111111111111"},
        {"[1.0, 1], other, squeeze 2", dict({{"hp", array({1.0, 1})}}), "hp", 2, false, "111111111111"},
        {"[1, 1.0], own, squeeze 2",   dict({{"hp", array({1, 1.0})}}), "hp", 2, true,  "111111111111"},
        {"[1.0, 1.0], other, squeeze 1", dict({{"hp", array({1.0, 1.0})}}), "hp", 1, false, "111111111111"},
        {"[1.5, 1] is no pair of ones", dict({{"hp", array({1.5, 1})}}), "hp", 1, false, "010101010101"},
        {"[\"1\", 1] is no pair of ones", dict({{"hp", array({"1", 1})}}), "hp", 1, false, "010101010101"},
        {"[1, 1, 1] is no pair",       dict({{"hp", array({1, 1, 1})}}), "hp", 2, false, "001001001001"},
        {"no period: every tick",      dict({}),                     "hp",  2, false, "111111111111"},
        {"a period that is no Array",  dict({{"hp", 4}}),            "hp",  2, false, "111111111111"},
        {"a one-element period",       dict({{"hp", array({2})}}),   "hp",  0, false, "111111111111"},
    };
    // clang-format on
    // A script may name a part by either string type: the rates are the same, and the part is reported
    // under the name as passed.
    for (const RateCase &c : cases) {
        for (const Variant &part : {Variant(String(c.part)), Variant(StringName(c.part))}) {
            SCOPED_TRACE(std::string(c.name) + (part.get_type() == Variant::STRING ? "" : ", as StringName"));
            call("clear");
            // The view already holds the record at tick 0. Without this entry the part would be
            // new to it and go at tick 1 whatever its period.
            Dictionary kv = dict({{"h0", 0}});
            // Three levels deep: a list of heroes, each a list of parts, each a pair of part name
            // and record key.
            const Array hero_keys = array({array({array({part, "h0"})})});
            std::string sent;
            int64_t last = 0;
            for (int64_t t = 1; t <= 12; ++t) {
                call("set_tick", t);
                // The value changes every tick, so there is something to send each time and a 0 in
                // the string can only come from the rate.
                call("put", sn("h0"), sn("x"), t);
                // There is one hero, at index 0. Passing 1 as the view's own index makes it
                // somebody else's hero.
                const Array result = call("view_heroes", hero_keys, kv, Dictionary(), c.own ? 0 : 1,
                                          c.squeeze, c.part_every, 32, 32);
                const Dictionary out = Array(result[0])[0];
                const bool went = out.has(part);
                sent += went ? '1' : '0';
                if (went) {
                    EXPECT_EQ(out.keys()[0].get_type(), part.get_type());
                }
                // The second result tells the caller that something was kept back. Here that is
                // the case exactly on the ticks without a send.
                EXPECT_EQ(bool(result[1]), !went) << "more, at tick " << t;
                last = went ? t : last;
                EXPECT_EQ(kv["h0"], Variant(last)) << "kv moves with each send only";
            }
            EXPECT_EQ(sent, c.sent);
        }
    }
}

TEST_F(RepSchedule, HeroPartsOfStaleMissingAndUnseenRecords) {
    call("set_tick", 7);
    call("put", sn("h0"), sn("x"), 1);
    call("put", sn("h1"), sn("x"), 2);
    const Dictionary rates = dict({{"m", array({3, 3})}});
    // The first hero has a part whose record does not exist; the second has an empty part and a
    // plain number in place of one. None of these may show up in the output.
    const Array hero_keys = array(
        {array({array({"m", "h0"}), array({"gone", "h9"})}), array({array({"m", "h1"}), array({}), 5})});

    // A view that holds nothing gets everything at once, whatever the rates and the stale set.
    Dictionary kv;
    const Dictionary stale = dict({{"h0", true}});
    // Squeeze 2 and a period of 3 would slow both parts, and "h0" is marked stale, but with an
    // empty kv the view is new to everything and none of that applies.
    Array result = call("view_heroes", hero_keys, kv, stale, 0, 2, rates, 32, 32);
    EXPECT_EQ(result[0],
              Variant(array({dict({{"m", dict({{sn("x"), 1}})}}), dict({{"m", dict({{sn("x"), 2}})}})})));
    EXPECT_EQ(bool(result[1]), false);
    EXPECT_EQ(kv.get("h9", Variant()), Variant(7)) << "a part of a missing record is still stamped";
    EXPECT_EQ(kv.get(Variant(), Variant()), Variant(7)) << "a short part reads as nil keys";

    // Known now: the stale record is held back and says so; the others have nothing new.
    call("set_tick", 8);
    call("put", sn("h1"), sn("x"), 3);
    call("put", sn("h0"), sn("x"), 4);
    // No periods are passed this time, so the stale mark alone decides: "h0" stays back although
    // it has a newer value, and "h1" goes.
    result = call("view_heroes", hero_keys, kv, stale, 1, 0, Dictionary(), 32, 32);
    EXPECT_EQ(result[0], Variant(array({dict({}), dict({{"m", dict({{sn("x"), 3}})}})})));
    EXPECT_EQ(bool(result[1]), true);
    // The tick stays at 7, so the value written at tick 8 is still due once the record is no
    // longer stale.
    EXPECT_EQ(kv["h0"], Variant(7));
}

TEST_F(RepSchedule, ForgetViewKeepsKeysOfRecordsAndScriptRecords) {
    call("create_record", sn("e1"));
    Dictionary kv = dict({{"e1", 5}, {"x", 6}});
    // "e1" stays because the core has a record for it, and "x" because the caller names it in the
    // second argument. The next call passes an empty one, and "x" goes.
    call("forget_view", kv, dict({{"x", true}}));
    EXPECT_EQ(kv, dict({{"e1", 5}, {"x", 6}}));
    call("forget_view", kv, Dictionary());
    EXPECT_EQ(kv, dict({{"e1", 5}}));
    call("erase_record", sn("e1"));
    call("forget_view", kv, Dictionary());
    EXPECT_TRUE(kv.is_empty()) << "a record that reappears is new to the view again";
}

} // namespace
