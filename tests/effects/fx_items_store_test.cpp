// The item and mote store through script calls: the add methods and dumps, aging and expiry, the mote FIFO
// with its cap and compaction, and the trims.

#include "fx_items_test_kit.hpp"

#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>

#include "kit/classes.hpp"

#include <iterator>
#include <string>
#include <vector>

using namespace godot;
using namespace fxitest;

namespace {

// Fills the store through its bound script methods and checks what it holds afterwards, either
// through the dumps a script would see or through the native arrays where the dump leaves a field
// out. Items and motes are kept apart: items leave at the end of their life or by a trim, while
// motes sit in an array whose live part starts at head(), so the array may be longer than the mote
// count. The call() helper runs the validator after each script call, so the store's inner rules
// are tested along the way. The two colours differ so that a swap of col and core shows up.
const Color COL(0.8f, 0.4f, 0.2f, 0.9f);
const Color CORE(1, 1, 0.5f, 1);

class FxItemsStoreTest : public FxItemsTest {
protected:
    // Adds the seven kinds in the order of their kind values, at x = 2 * kind + 1 (arc 1, ring 3,
    // up to puff 13). The drift test works back from the kind to the position, so keep both when
    // changing this. All have a life of 1, so a step of 0.5 removes none.
    void add_one_of_each(int64_t p_seq = 1) {
        call("add_arc", p_seq, Vector2(1, 2), 0.5, 2.0, 20.0, 4.0, COL, CORE, 0.6, 1.0, 0.2, 3.0, 0.7);
        call("add_ring", p_seq, Vector2(3, 4), 5.0, 30.0, 1.0, 6.0, COL, CORE, 0.5, 2.0, 1.5);
        call("add_glow", p_seq, Vector2(5, 6), 12.0, COL, 1.0, 0.7, 1.5, true, 0.25);
        call("add_beam", p_seq, Vector2(7, 8), 40.0, 6.0, 1.0, COL, CORE, 0.1);
        call("add_streak", p_seq, Vector2(9, 10), Vector2(30, 10), 2.0, 1.0, COL, CORE, 0.3);
        call("add_decal", p_seq, Vector2(11, 12), 9.0, 1.0, COL, 0.5);
        call("add_puff", p_seq, Vector2(13, 14), 6.0, COL, 1.0, Vector2(10, 0), 2.0);
    }
    // Life and cap come first because they matter in most calls; position, size, colours and the
    // zero stretch are fixed.
    void add_mote(double p_life, int64_t p_cap, double p_drag = 0, double p_grav = 0,
                  const Vector2 &p_vel = Vector2()) {
        call("add_mote", Vector2(4, 4), p_vel, p_life, 3.0, COL, CORE, p_drag, p_grav, 0.0, p_cap);
    }
    int64_t mote_count() { return call("mote_count"); }
    int64_t count() { return call("count"); }
};

// A Dictionary keeps its insertion order, so comparing these lists checks the order of the keys as
// well as their names.
std::vector<std::string> keys_of(const Dictionary &p_d) {
    std::vector<std::string> out;
    const Array keys = p_d.keys();
    for (int64_t i = 0; i < keys.size(); i++) out.push_back(String(keys[i]).utf8().get_data());
    return out;
}

TEST_F(FxItemsStoreTest, BindsTheMethodTableInOrderWithoutDefaults) {
    using Args = std::vector<std::string>;
    const struct {
        const char *name;
        Args args;
        bool is_const;
    } table[] = {
        {"setup", {"fx"}, false},
        {"add_arc",
         {"seq", "c", "a0", "a1", "r", "width", "col", "core", "sq", "life", "sweep", "lift", "trail"},
         false},
        {"add_ring", {"seq", "c", "r0", "r1", "life", "width", "col", "core", "sq", "lift", "ease"}, false},
        {"add_glow", {"seq", "c", "r", "col", "life", "sq", "grow", "ground", "fade_in"}, false},
        {"add_beam", {"seq", "base", "h", "width", "life", "col", "core", "fade_in"}, false},
        {"add_streak", {"seq", "a", "b", "width", "life", "col", "core", "grow"}, false},
        {"add_decal", {"seq", "c", "r", "life", "col", "sq"}, false},
        {"add_puff", {"seq", "c", "r", "col", "life", "vel", "grow"}, false},
        {"add_mote", {"p", "v", "life", "size", "c0", "c1", "drag", "grav", "stretch", "cap"}, false},
        {"step", {"dt"}, false},
        {"clear", {}, false},
        {"count", {}, true},
        {"mote_count", {}, true},
        {"drop_cheap", {}, false},
        {"oldest_seq", {}, true},
        {"drop_oldest", {}, false},
        {"set_view", {"connected", "view"}, false},
        {"draw_lit", {"ci", "lo", "hi"}, false},
        {"draw_ground", {"ci", "time"}, false},
        {"draw_top", {"ci", "time", "skip"}, false},
        {"draw_smoke", {"ci", "lo", "hi"}, false},
        {"dump", {}, true},
        {"dump_motes", {}, true},
    };
    // Rows are matched by position, so a method bound in another place fails even when its
    // signature is right. A new binding needs its row at the same place in the table.
    const auto rows = kit::methods_of("FxItems");
    ASSERT_EQ(rows.size(), std::size(table));
    for (size_t i = 0; i < rows.size(); i++) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(rows[i].name, table[i].name);
        EXPECT_EQ(rows[i].arg_names, table[i].args);
        // No defaults means a script has to pass each argument, as the calls in these tests do.
        EXPECT_TRUE(rows[i].default_values.empty());
        EXPECT_EQ(rows[i].is_const, table[i].is_const);
    }
}

TEST_F(FxItemsStoreTest, DumpListsEachKindsKeysInOrder) {
    add_one_of_each(5);
    const Array dump = call("dump");
    ASSERT_EQ(dump.size(), 7);
    using Keys = std::vector<std::string>;
    // These five keys open the dump of each kind; the lists below hold what follows them.
    const Keys head = {"k", "t", "_s", "life", "col"};
    const struct {
        const char *kind;
        Keys rest;
    } cases[] = {
        {"arc", {"c", "a0", "a1", "r", "width", "core", "sq", "sweep", "lift", "trail"}},
        {"ring", {"c", "r0", "r1", "width", "core", "sq", "lift", "ease"}},
        {"glow", {"c", "r", "sq", "grow", "ground", "in"}},
        {"beam", {"c", "h", "width", "core", "in"}},
        {"streak", {"a", "b", "width", "core", "grow"}},
        {"decal", {"c", "r", "sq"}},
        {"puff", {"c", "r", "vel", "grow"}},
    };
    for (int i = 0; i < 7; i++) {
        const Dictionary d = dump[i];
        Keys want = head;
        want.insert(want.end(), cases[i].rest.begin(), cases[i].rest.end());
        EXPECT_EQ(keys_of(d), want) << cases[i].kind;
        EXPECT_EQ(String(d["k"]), String(cases[i].kind));
        EXPECT_EQ(int64_t(d["_s"]), 5);
        // No step has run yet, so the age is still 0.
        EXPECT_EQ(double(d["t"]), 0.0);
        EXPECT_EQ(Color(d["col"]), COL);
    }
    const Dictionary arc = dump[0], ring = dump[1], glow = dump[2], beam = dump[3], streak = dump[4];
    EXPECT_EQ(double(arc["a1"]), 2.0);
    // An exact match on 0.7 needs the value kept in float64; a trip through float32 would give
    // about 0.69999999 and fail.
    EXPECT_EQ(double(arc["trail"]), 0.7);
    EXPECT_EQ(Color(arc["core"]), CORE);
    EXPECT_EQ(double(ring["ease"]), 1.5);
    EXPECT_EQ(double(ring["width"]), 6.0);
    // The type is checked by itself because the conversion to bool below would accept a number
    // too.
    EXPECT_EQ(glow["ground"].get_type(), Variant::BOOL);
    EXPECT_TRUE(bool(glow["ground"]));
    EXPECT_EQ(double(glow["in"]), 0.25);
    EXPECT_EQ(double(beam["in"]), 0.1);
    EXPECT_EQ(Vector2(streak["a"]), Vector2(9, 10));
    EXPECT_EQ(Vector2(streak["b"]), Vector2(30, 10));
    EXPECT_EQ(Vector2(Dictionary(dump[6])["vel"]), Vector2(10, 0));
    // Only the kinds that have one carry a core colour, a ground flag, an end or a drift.
    for (const oskel::FxItem &item : store()->all_items()) {
        // The test relies on the order of the kinds: arc, ring, glow, beam and streak come first,
        // and of these only the glow has no core.
        const bool has_core = item.kind <= oskel::FXI_STREAK && item.kind != oskel::FXI_GLOW;
        // Kinds without a core must hold the default opaque black, not a value left from another
        // item.
        EXPECT_EQ(item.core, has_core ? CORE : Color(0, 0, 0, 1)) << int(item.kind);
        EXPECT_EQ(item.ground != 0, item.kind == oskel::FXI_GLOW) << int(item.kind);
        EXPECT_EQ(item.end != Vector2(), item.kind == oskel::FXI_STREAK) << int(item.kind);
        EXPECT_EQ(item.vel != Vector2(), item.kind == oskel::FXI_PUFF) << int(item.kind);
    }
}

TEST_F(FxItemsStoreTest, StepAgesItemsAndRemovesThemAtTheirLife) {
    call("add_decal", 1, Vector2(), 4.0, 0.5, COL, 1.0);
    call("add_decal", 2, Vector2(), 4.0, 0.75, COL, 1.0);
    // A life of 0 is accepted and counts as a live item until the next step.
    call("add_glow", 3, Vector2(), 4.0, COL, 0.0, 1.0, 1.0, false, 0.0);
    EXPECT_EQ(count(), 3);
    // 0.5 and 0.75 are exact in binary, so the age meets the life without rounding. The second
    // decal, at 0.5 of 0.75, has to survive.
    call("step", 0.5);
    // Removed at age >= life: the first at exactly its life, the zero-life glow at its first step.
    const Array dump = call("dump");
    ASSERT_EQ(dump.size(), 1);
    EXPECT_EQ(int64_t(Dictionary(dump[0])["_s"]), 2);
    EXPECT_EQ(double(Dictionary(dump[0])["t"]), 0.5);
    call("step", 0.25);
    EXPECT_EQ(count(), 0);
}

TEST_F(FxItemsStoreTest, PuffsDriftInFloat32AndOtherKindsStay) {
    add_one_of_each();
    call("step", 0.5);
    for (const oskel::FxItem &item : store()->all_items()) {
        if (item.kind == oskel::FXI_PUFF) {
            EXPECT_EQ(item.pos, Vector2(13 + 5, 14));
        } else {
            EXPECT_EQ(item.pos.x, float(2 * item.kind + 1)) << int(item.kind);
        }
    }
    // A drift that float32 cannot hold exactly: the sum is rounded to float32 each step.
    call("clear");
    call("add_puff", 1, Vector2(0.1f, 0), 6.0, COL, 10.0, Vector2(0.3f, 0), 2.0);
    call("step", 1.0 / 3);
    // The step is narrowed to float32 before the product. A sum made in float64 and narrowed at
    // the end could differ in the last bit, so the comparison is exact on purpose.
    EXPECT_EQ(store()->all_items()[0].pos.x, 0.1f + 0.3f * float(1.0 / 3));
}

TEST_F(FxItemsStoreTest, MoteMotionFollowsDragAndGravity) {
    // drag * dt >= 1 stops the mote in x while gravity still adds grav * dt to its y velocity.
    add_mote(5, 10, 4.0, 100.0, Vector2(30, -20));
    call("step", 0.25);
    const Array motes = call("dump_motes");
    ASSERT_EQ(motes.size(), 1);
    // A dumped mote is an array: position, velocity, life left, full life.
    const Array m = motes[0];
    EXPECT_EQ(Vector2(m[1]), Vector2(0, 25));
    // The mote moves by its new velocity: 4 + 25 * 0.25 = 10.25. Moving before the velocity update
    // would take it to y = -1 instead.
    EXPECT_EQ(Vector2(m[0]), Vector2(4, 4 + 25 * 0.25f));
    EXPECT_EQ(double(m[2]), 4.75);
    EXPECT_EQ(double(m[3]), 5.0);

    // A partial drag: e = 1 - 0.5 * 0.1 narrowed to float32, the y product in float32, the sum in float64.
    call("clear");
    add_mote(5, 10, 0.5, 9.0, Vector2(10, 3));
    call("step", 0.1);
    const Vector2 v = Vector2(Array(Array(call("dump_motes"))[0])[1]);
    const float e = float(1 - 0.5 * 0.1);
    EXPECT_EQ(v.x, 10 * e);
    // The widths follow the step's own arithmetic; doing the product in float64 could change the
    // last bit and break the exact match.
    EXPECT_EQ(v.y, float(double(e * 3.0f) + 9.0 * 0.1));

    // Motes die when their life runs out, life <= 0 at the next step.
    add_mote(0.05, 10);
    add_mote(0.0, 10);
    // The zero-life mote is counted until a step runs. That step brings the 0.05 mote to exactly
    // 0, which is enough to die, and leaves the long-lived mote from above.
    EXPECT_EQ(mote_count(), 3);
    call("step", 0.05);
    EXPECT_EQ(mote_count(), 1);
}

TEST_F(FxItemsStoreTest, MoteFifoDropsTheOldestAndCompactsInBulk) {
    struct Mark {
        int adds;
        int64_t head;
    };
    // The head runs ahead by one per add over the cap; at the 75th add it passes 64 with the array below
    // twice its size, so the dead prefix goes (head 65 -> 0) before the append.
    const Mark marks[] = {{10, 0}, {11, 1}, {74, 64}, {75, 0}, {100, 25}, {101, 26}};
    // Runs on across the marks, so each mark only adds the difference, such as 63 adds between 11
    // and 74.
    int adds = 0;
    for (const Mark &mark : marks) {
        while (adds < mark.adds) {
            add_mote(10, 10);
            adds++;
            // Checked after each add, so the count must hold at the cap also across the compaction
            // at add 75.
            ASSERT_EQ(mote_count(), std::min(adds, 10));
        }
        EXPECT_EQ(store()->head(), mark.head) << "after add " << mark.adds;
    }
    // The live motes are the newest ten, oldest first.
    EXPECT_EQ(store()->all_motes().size() - size_t(store()->head()), 10u);
    // A step also packs the array, whatever the head is. Lives of 10 make sure that none of the
    // ten motes expires here.
    call("step", 0.01);
    EXPECT_EQ(store()->head(), 0);
    EXPECT_EQ(store()->all_motes().size(), 10u);
    EXPECT_EQ(mote_count(), 10);
}

TEST_F(FxItemsStoreTest, CapOfZeroOrLessKeepsNoMote) {
    for (int64_t cap : {int64_t(0), int64_t(-5)}) {
        call("clear");
        // 200 adds go well past the 75 at which a cap of 10 first compacts.
        for (int i = 0; i < 200; i++) {
            add_mote(10, cap);
            ASSERT_EQ(mote_count(), 0) << "cap " << cap << " add " << i + 1;
            // The head may equal the array size, which means no live motes, but passing it would
            // make the live count negative.
            ASSERT_LE(store()->head(), int64_t(store()->all_motes().size()));
        }
        EXPECT_EQ(Array(call("dump_motes")).size(), 0);
        // A step over an array without live motes must still bring the head back to 0.
        call("step", 0.1);
        EXPECT_EQ(mote_count(), 0);
        EXPECT_EQ(store()->head(), 0);
    }
}

TEST_F(FxItemsStoreTest, TrimsAndQueries) {
    // -1 stands for an empty store, and drop_oldest must then do nothing.
    EXPECT_EQ(int64_t(call("oldest_seq")), -1);
    call("drop_oldest");
    // The result tells whether an item was dropped, so a caller that trims in a loop can stop on
    // false.
    EXPECT_FALSE(bool(call("drop_cheap")));

    call("add_arc", 7, Vector2(), 0.0, 1.0, 10.0, 2.0, COL, CORE, 1.0, 1.0, 0.0, 0.0, 0.0);
    call("add_ring", 8, Vector2(), 1.0, 2.0, 1.0, 2.0, COL, CORE, 1.0, 0.0, 1.0);
    call("add_beam", 9, Vector2(), 10.0, 2.0, 1.0, COL, CORE, 0.0);
    call("add_streak", 10, Vector2(), Vector2(5, 5), 1.0, 1.0, COL, CORE, 0.0);
    // Only arcs, rings, beams and streaks: nothing cheap to drop.
    EXPECT_FALSE(bool(call("drop_cheap")));
    // A refused drop must leave the items alone.
    EXPECT_EQ(count(), 4);

    call("add_puff", 11, Vector2(), 3.0, COL, 1.0, Vector2(), 1.0);
    call("add_glow", 12, Vector2(), 3.0, COL, 1.0, 1.0, 1.0, false, 0.0);
    call("add_decal", 13, Vector2(), 3.0, 1.0, COL, 1.0);
    // The first cheap item in insertion order goes, the rest keep their order.
    EXPECT_TRUE(bool(call("drop_cheap")));
    std::vector<int64_t> seqs;
    for (const oskel::FxItem &item : store()->all_items()) seqs.push_back(item.seq);
    // The puff, 11, was added before the glow and the decal, so it is the one to go.
    EXPECT_EQ(seqs, (std::vector<int64_t>{7, 8, 9, 10, 12, 13}));

    EXPECT_EQ(int64_t(call("oldest_seq")), 7);
    // Takes the front item whatever its kind, here the arc that drop_cheap passed over.
    call("drop_oldest");
    EXPECT_EQ(int64_t(call("oldest_seq")), 8);
    EXPECT_EQ(count(), 5);

    add_mote(1, 10);
    // Clears both stores, so an item and a mote are present beforehand.
    call("clear");
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(mote_count(), 0);
    EXPECT_EQ(store()->head(), 0);
}

TEST_F(FxItemsStoreTest, SetupLinksOnlyAnFxDrawAndHoldsOneReference) {
    EXPECT_NE(store()->validate(), false);
    // The fixture has already linked the store, so this count includes the store's own reference.
    const int64_t before = static_cast<RefCounted *>(native)->get_reference_count();
    call("setup", fx);
    // Linking the same painter again must not add a reference, or the painter would outlive its
    // last user.
    EXPECT_EQ(static_cast<RefCounted *>(native)->get_reference_count(), before);
    // Anything else unlinks the painter: nothing is drawn.
    call("add_decal", 1, Vector2(5, 5), 4.0, 1.0, COL, 1.0);
    call("step", 0.5);
    const Variant other = kit::make("DrawRec");
    // A DrawRec is a valid object of the wrong class; the empty Variant below covers the case of
    // no object.
    call("setup", other);
    call("draw_lit", item, 0, 10);
    call("setup", Variant());
    call("draw_lit", item, 0, 10);
    EXPECT_TRUE(log().empty());
    // One less than before: the store let go of its single reference when it was unlinked, and the
    // second unlink released nothing more.
    EXPECT_EQ(static_cast<RefCounted *>(native)->get_reference_count(), before - 1);
}

} // namespace
