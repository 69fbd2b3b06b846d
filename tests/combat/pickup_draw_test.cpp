// SimPickups' looks and draw preparation as scripts call them: which look sets are usable, the batch's
// geometry, colours, textures and frames per class and state, culling and ownership, twinkles, the frame
// stamps, and the pickups gd_drawables leaves to the scripts.

#include "pickup_test_kit.hpp"

#include "combat/pickup_looks.hpp"
#include "combat/sim_pickups.hpp"
#include "core/xorshift.hpp"
#include "kit/errors.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace pickuptest;

namespace {

// Indexed by kind class, the number the tests pass to resting(). Souls are 0 to 2, the coin 3, and
// the two hearts, key and bomb 4 to 7. The expectations below tie a class to its looks by offset:
// on the ground classes 0-3 use look c and classes 4-7 look c + 4, in flight they use c + 4 and c
// + 8. The key, class 6, thus rests on look 10 and flies on look 14, so reordering the names
// breaks every such sum.
const char *const KINDS[8] = {"soul_s", "soul_m", "soul_l", "coin", "heart_half", "heart", "key", "bomb"};
const Color WHITE(1, 1, 1, 1), CLEAR(0, 0, 0, 0);
constexpr double PI = 3.14159265358979323846;

// The look set of the tests: look i has i % 3 + 2 frames, fps i + 1 (look 0: 0), regions at x = 100 i +
// 20 f of size (6 + i) x (8 + i % 4) (look 0 and 4: 8 x 8, flight looks 4-7: 10 x 10), extent y i + 1,
// and three textures of its own.
struct LookSet {
    // Owns the textures. look() hands out bare RIDs, which keep nothing alive, so these refs must
    // last as long as the looks are in use. Texture l of look i sits at 3 i + l.
    std::vector<Ref<Texture2D>> textures;

    // Cycles through 2, 3 and 4, so neighbouring looks differ in frame count and a mixed-up look
    // shows in the frame tests: look 9 has 2 frames, look 10 has 3, look 11 has 4.
    int frames(int p_look) const { return p_look % 3 + 2; }
    double fps(int p_look) const { return p_look == 0 ? 0.0 : double(p_look + 1); }
    // The special sizes come before the formula. Flight looks are 10 x 10 so that the 80 % flight
    // scale lands on a whole 8 x 8. Look 3 falls through to 9 x 11 and look 9 to 15 x 9, the sizes
    // the coin and heart expectations use.
    Vector2 size(int p_look) const {
        if (p_look == 0) return Vector2(8, 8);
        if (p_look >= 4 && p_look <= 7) return Vector2(10, 10);
        return Vector2(float(6 + p_look), float(8 + p_look % 4));
    }
    // The x alone tells look and frame apart: with at most 4 frames the offset stays at 60 or
    // less, below the 100 between looks. x = 1040 is look 10, frame 2.
    Rect2 region(int p_look, int p_frame) const {
        return Rect2(Vector2(float(100 * p_look + 20 * p_frame), 0), size(p_look));
    }
    RID tex(int p_look, int p_layer) const { return textures[size_t(3 * p_look + p_layer)]->get_rid(); }

    LookSet() {
        // 48 is 16 looks times three textures; a larger look set needs more, since tex() indexes
        // without a range check of its own.
        for (int k = 0; k < 48; k++) textures.push_back(standin::make_texture(4, 4));
    }
    // p_regions frames of regions for look p_look (its frame count by default, 0 for an empty look).
    Array look(int p_look, int p_regions = -1) const {
        Array regions;
        // Only the number of regions follows p_regions. The frame count written into the look
        // stays frames(p_look), so a look can claim 2 frames and hold no region at all.
        const int n = p_regions < 0 ? frames(p_look) : p_regions;
        for (int f = 0; f < n; f++) regions.push_back(region(p_look, f));
        return enemytest::array({frames(p_look), fps(p_look), regions, Vector2(3, float(p_look + 1)),
                                 tex(p_look, 0), tex(p_look, 1), tex(p_look, 2)});
    }
    // p_empty = -1 matches no index, so by default every look is full. The -1 handed to look() is
    // a different one: it asks for that look's own region count.
    Array all(int p_count = 16, int p_empty = -1) const {
        Array out;
        for (int i = 0; i < p_count; i++) out.push_back(look(i, i == p_empty ? 0 : -1));
        return out;
    }
};

// One drawn quad with three colour and texture layers. The key follows the pickup's pos.y,
// unrounded and without z: a soul at y 200 raised by 5 is drawn 5 higher but keeps key 200.
struct Entry {
    Rect2 dst, src;
    Color col[3];
    RID tex[3];
    float key = 0;
};

// ph is the phase and period the repeat time; the twinkle is open while ph modulo period is below
// the duration given to set_looks.
struct Twinkle {
    Vector2 anchor;
    double ph = 0, period = 0;
};

struct Batch {
    std::vector<Entry> entries;
    std::vector<Twinkle> twinkles;
};

// Decodes a batch, checking its shape: the count, the per-entry sizes and the zero elements.
Batch decode(const Variant &p_result) {
    Batch out;
    const Array parts = p_result;
    EXPECT_EQ(parts.size(), 8);
    // The expectation above only records a failure, so this return is what stops the fixed indices
    // below from reaching past a shorter array.
    if (parts.size() != 8) return out;
    const int64_t n = parts[0];
    // The order of the eight parts is count, quads, colours, textures, keys, zeros per entry,
    // twinkles, zeros per quad float.
    const PackedFloat32Array quads = parts[1], keys = parts[4], zero = parts[5], zeros = parts[7];
    const PackedColorArray cols = parts[2];
    const Array textures = parts[3], twinkles = parts[6];
    // Variant conversions are lenient, a float would turn into the int64_t above without
    // complaint, so the exact types are checked on the original parts.
    EXPECT_EQ(parts[0].get_type(), Variant::INT);
    EXPECT_EQ(parts[3].get_type(), Variant::ARRAY);
    EXPECT_EQ(parts[6].get_type(), Variant::ARRAY);
    EXPECT_EQ(quads.size(), 8 * n);
    EXPECT_EQ(cols.size(), 3 * n);
    EXPECT_EQ(textures.size(), 3 * n);
    EXPECT_EQ(keys.size(), n);
    EXPECT_EQ(zero.size(), n);
    EXPECT_EQ(zeros.size(), 8 * n);
    for (int64_t i = 0; i < zero.size(); i++) EXPECT_EQ(zero[i], 0.0f);
    for (int64_t i = 0; i < zeros.size(); i++) EXPECT_EQ(zeros[i], 0.0f);
    // A wrong size has been reported by now but has not stopped the function, hence the extra
    // bounds on quads and colours.
    for (int64_t e = 0; e < n && 8 * e + 7 < quads.size() && 3 * e + 2 < cols.size(); e++) {
        Entry entry;
        // Eight floats per entry: destination x, y, width, height, then the same four for the
        // source. Entry 1 starts at float 8 and its source at float 12.
        entry.dst = Rect2(quads[8 * e], quads[8 * e + 1], quads[8 * e + 2], quads[8 * e + 3]);
        entry.src = Rect2(quads[8 * e + 4], quads[8 * e + 5], quads[8 * e + 6], quads[8 * e + 7]);
        // Colours and textures are interleaved by entry, not by layer: layer 2 of entry 1 is
        // element 5.
        for (int l = 0; l < 3; l++) {
            entry.col[l] = cols[3 * e + l];
            entry.tex[l] = textures[3 * e + l];
        }
        entry.key = keys[e];
        out.entries.push_back(entry);
    }
    for (int64_t k = 0; k < twinkles.size(); k++) {
        const Array t = twinkles[k];
        EXPECT_EQ(t.size(), 3);
        if (t.size() == 3) out.twinkles.push_back({t[0], double(t[1]), double(t[2])});
    }
    return out;
}

// t such that the idle bob round(sin(4 t + x)) is 0.
double still_age(double p_x) {
    // Takes the first multiple of pi at or above x and solves 4 t + x for t, which keeps the age
    // from going negative. For x = 100 that is 32 pi = 100.53, so t is about 0.133; for x = 0 it
    // is 0. Only this bob is zeroed, the heart's round(sin(3 t)) is a separate sum.
    return (std::ceil(p_x / PI) * PI - p_x) / 4.0;
}

// Tests load a look set, build pickups, call prep() and compare the decoded batch. drawables() is
// asked afterwards with the same frame number where the marks left by prep() matter.
class PickupDrawTest : public PickupTest {
protected:
    // googletest builds a new fixture object per test, so each test gets its own textures, and
    // they outlive TearDown.
    LookSet set;

    void TearDown() override {
        // Checked before the base class tears down, while sim is still in place.
        EXPECT_TRUE(native_sim().validate()) << "looks and their flags disagree";
        PickupTest::TearDown();
    }
    // Reaches the C++ methods the tests call directly, validate() and get_looks(). It needs sim to
    // hold a SimPickups, as the cast result is dereferenced at once.
    SimPickups &native_sim() { return *Object::cast_to<SimPickups>(static_cast<Object *>(sim)); }

    void load(const Array &p_looks, double p_twinkle_dur = 0.0, int64_t p_version = 7) {
        // looks_version reports p_version back for a usable set and -1 for an unusable one, so a
        // version passed here should not be -1.
        kit::call(sim, "set_looks", p_looks, p_twinkle_dur, p_version);
        EXPECT_TRUE(native_sim().validate());
    }
    Batch prep(const Array &p_list, double p_w_time = 0.0, int64_t p_local_i = 0, bool p_cull = false,
               Rect2 p_vr = Rect2(), int64_t p_frame = 1) {
        // Besides returning the batch, the call stamps each prepared pickup's drawn_frame with
        // p_frame. The store is validated after it because of that write.
        const Batch b =
            decode(kit::call(sim, "prep_draw", p_list, p_w_time, p_local_i, p_cull, p_vr, p_frame));
        EXPECT_TRUE(pickup_store().validate());
        return b;
    }
    Array drawables(const Array &p_list, bool p_cull, Rect2 p_vr, int64_t p_local_i, bool p_nat,
                    int64_t p_frame) {
        // With p_nat set, pickups stamped with this same p_frame are left out; with it unset the
        // stamps play no part.
        return kit::call(sim, "gd_drawables", p_list, p_cull, p_vr, p_local_i, p_nat, p_frame);
    }
    // A resting pickup of kind class p_class at p_pos whose bob is 0.
    Variant resting(int p_class, Vector2 p_pos, const Dictionary &p_more = Dictionary()) {
        Dictionary fields = dict({{"kind", KINDS[p_class]}, {"pos", p_pos}, {"t", still_age(p_pos.x)}});
        // The overwrite flag lets p_more replace any default, including t; without it a test's own
        // "t" or "kind" would be dropped silently.
        fields.merge(p_more, true);
        return pickup(fields);
    }
};

TEST_F(PickupDrawTest, LookSetsAreUsableWithEightOrSixteenLooksThatHoldRegions) {
    // One idle pickup per class, reused for all cases, so the entry counts differ only through the
    // looks.
    const Array every_class = [this] {
        Array a;
        for (int c = 0; c < 8; c++) a.push_back(resting(c, Vector2(50.0f + 10 * c, 60)));
        return a;
    }();
    // Godot Arrays are shared references, so each variant needs its own set.all(); copies of one
    // would all carry every change below.
    Array not_array = set.all(), short_look = set.all(), bad_regions = set.all();
    not_array[2] = 12;
    // Has the right kinds of values but six of the seven, so the length alone makes it unusable.
    short_look[5] = enemytest::array({1, 0.0, set.look(5)[2], Vector2(), RID(), RID()});
    Array broken = set.look(9);
    broken[2] = Rect2(0, 0, 4, 4);
    bad_regions[9] = broken;
    struct Case {
        const char *what;
        Array looks;
        int64_t version;
        int entries; // prepared of the eight classes (the key draws two)
    };
    // A fault among looks 0-7 makes the whole set unusable, while one among 8-15 costs only
    // classes 4-7. Four entries are three souls and a coin; nine are all eight classes plus the
    // key's glow.
    const std::vector<Case> cases = {
        {"8 looks: souls and coins", set.all(8), 7, 4},
        {"9 looks: none", set.all(9), -1, 0},
        {"16 looks: every class", set.all(16), 7, 9},
        {"16, look 3 empty: none", set.all(16, 3), -1, 0},
        {"16, look 12 empty: souls and coins", set.all(16, 12), 7, 4},
        {"look 2 not an Array", not_array, -1, 0},
        {"look 5 with six entries", short_look, -1, 0},
        {"look 9 whose regions are no Array", bad_regions, 7, 4},
        {"no looks", Array(), -1, 0},
    };
    for (const Case &c : cases) {
        load(c.looks);
        EXPECT_EQ(int64_t(kit::call(sim, "looks_version")), c.version) << c.what;
        const Batch b = prep(every_class, 0.0, 0, false, Rect2(), 3);
        EXPECT_EQ(int(b.entries.size()), c.entries) << c.what;
        // Marked are exactly the prepared pickups, whatever the set.
        const Array left = drawables(every_class, false, Rect2(), 0, true, 3);
        // Nothing prepared leaves all 8, four prepared leave the other 4, and nine entries cover
        // all 8 pickups, which leaves 0.
        EXPECT_EQ(left.size(), c.entries == 0 ? 8 : c.entries == 4 ? 4 : 0) << c.what;
        // Every case uses frame 3 again, so a stamp from the previous case would pass for a
        // preparation in this one.
        for (int k = 0; k < 8; k++) pickup_store().drawn_frame[slot_of(every_class[k])] = -1;
    }
    // A set that stops part-way keeps the looks after the stop as they were.
    load(set.all(16));
    // Look 2 is empty, so reading ends there and the 99 fps put into look 10 are not taken over;
    // it keeps the 11 of the set loaded just before.
    Array stops = set.all(16, 2);
    Array changed = set.look(10);
    changed[1] = 99.0;
    stops[10] = changed;
    load(stops);
    EXPECT_EQ(native_sim().get_looks().looks[10].fps, set.fps(10));
    EXPECT_EQ(int64_t(kit::call(sim, "looks_version")), -1);
    // Frames below 1 count as 1.
    Array few = set.all(8);
    Array zero_frames = set.look(1);
    zero_frames[0] = -5;
    few[1] = zero_frames;
    load(few);
    EXPECT_EQ(native_sim().get_looks().looks[1].frames, 1);
}

// An idle 8 x 8 soul at (100, 200) gets x = round(100 - 4) = 96 and a bottom edge at 199, so y =
// 191. At the top of the hop 8 x 1.3 = 10.4 is drawn as 10 with the bottom edge still at 199,
// hence y = 189. In flight (100.4, 199.5) rounds to (100, 200), and half of 8 off each gives (96,
// 196), while the key stays at the unrounded 199.5.
TEST_F(PickupDrawTest, SpritesStandOnTheirBasePoint) {
    load(set.all(16));
    const double still = still_age(100);
    struct Case {
        const char *what;
        Dictionary fields;
        Rect2 dst;
        float key;
    };
    const std::vector<Case> cases = {
        {"an idle soul", dict({{"t", still}}), Rect2(96, 191, 8, 8), 200},
        {"raised by z", dict({{"t", still}, {"z", 5.0}}), Rect2(96, 186, 8, 8), 200},
        {"in flight: 80 % of the flight region, centred on the rounded position",
         dict({{"state", 2}, {"pos", Vector2(100.4f, 199.5f)}}), Rect2(96, 196, 8, 8), 199.5f},
        {"top of the hop grows 30 %", dict({{"state", 1}, {"st", 0.045}, {"t", 1.0}}), Rect2(95, 189, 10, 10),
         200},
        {"a hop without bob nor growth past its end", dict({{"state", 1}, {"st", 0.5}, {"t", 1.0}}),
         Rect2(96, 191, 8, 8), 200},
    };
    for (const Case &c : cases) {
        Dictionary fields = dict({{"kind", "soul_s"}, {"pos", Vector2(100, 200)}});
        // The case's fields win, which is how the flight case moves the pickup off (100, 200).
        fields.merge(c.fields, true);
        const Batch b = prep(enemytest::array({pickup(fields)}));
        ASSERT_EQ(b.entries.size(), 1u) << c.what;
        EXPECT_EQ(b.entries[0].dst, c.dst) << c.what;
        EXPECT_EQ(b.entries[0].key, c.key) << c.what;
    }
    // A coin in its hop keeps its size: region 6 + 3 = 9 wide, 8 + 3 = 11 high, base (x, y + 1 - z).
    const Batch coin = prep(enemytest::array(
        {pickup(dict({{"kind", "coin"}, {"pos", Vector2(100, 200)}, {"state", 1}, {"st", 0.045}}))}));
    ASSERT_EQ(coin.entries.size(), 1u);
    EXPECT_EQ(coin.entries[0].dst, Rect2(96, 190, 9, 11))
        << "x = round(100 - 4.5) = 96 (half away from zero)";

    // The bobs: a soul's b = round(sin(4 t + x)), a heart's b2 = round(sin(3 t)), both only while idle.
    for (double t : {0.3, 1.2}) {
        // The two ages give b = 1 and -1, so the soul is seen moving both ways, and b2 = 1 and 0,
        // which puts the heart at y 193 and 192.
        const double b = std::round(std::sin(4 * t + 100)), b2 = std::round(std::sin(3 * t));
        const Batch souls = prep(
            enemytest::array({pickup(dict({{"kind", "soul_s"}, {"pos", Vector2(100, 200)}, {"t", t}}))}));
        EXPECT_EQ(souls.entries[0].dst.position.y, float(191 + b)) << t;
        // A heart (look 9: 15 x 9) stands on (x, y + b2 - z + 1).
        const Batch hearts =
            prep(enemytest::array({pickup(dict({{"kind", "heart"}, {"pos", Vector2(100, 200)}, {"t", t}}))}));
        // 100 - 7.5 = 92.5 rounds away from zero to 93. The lower edge is at 201 + b2, and the
        // height of 9 is taken off for the top.
        EXPECT_EQ(hearts.entries[0].dst, Rect2(float(std::round(100 - 7.5)), float(201 + b2 - 9), 15, 9))
            << t;
        const Batch lifted = prep(enemytest::array(
            {pickup(dict({{"kind", "heart"}, {"pos", Vector2(100, 200)}, {"t", t}, {"state", 1}}))}));
        EXPECT_EQ(lifted.entries[0].dst.position.y, 192.0f) << "no bob outside the idle state";
    }
}

TEST_F(PickupDrawTest, EachClassAndStateHasItsColoursAndTextures) {
    load(set.all(16));
    const Color soul_flight(1.3f, 1.3f, 1.3f, 1), gold(1, 0.8f, 0.35f, 0.22f),
        gold_flight(1, 0.85f, 0.4f, 0.6f);
    // T0 to T2 double as the layer index passed to set.tex(), so their order counts; NONE stands
    // for an empty RID and must not reach it.
    enum Tex { T0, T1, T2, NONE };
    struct Case {
        int cls;
        int state;
        int look;
        Color col[3];
        Tex tex[3];
    };
    std::vector<Case> cases;
    // Together the loops make 24 cases, eight classes in three states. Resting and hopping share a
    // look, flight moves on by four. The third layer is clear throughout.
    for (int c = 0; c < 3; c++) {
        for (int state : {0, 1}) cases.push_back({c, state, c, {WHITE, WHITE, CLEAR}, {T0, T1, T1}});
        cases.push_back({c, 2, c + 4, {soul_flight, WHITE, CLEAR}, {T0, T1, T1}});
    }
    for (int state : {0, 1}) cases.push_back({3, state, 3, {WHITE, gold, CLEAR}, {T0, T2, T2}});
    cases.push_back({3, 2, 7, {WHITE, gold_flight, CLEAR}, {T0, T2, T2}});
    for (int c = 4; c < 8; c++) {
        for (int state : {0, 1}) cases.push_back({c, state, c + 4, {WHITE, WHITE, CLEAR}, {T0, T1, T1}});
        // Flights of classes 4-7 draw their first layer only; the other two have neither colour
        // nor texture.
        cases.push_back({c, 2, c + 8, {WHITE, CLEAR, CLEAR}, {T0, NONE, NONE}});
    }
    for (const Case &c : cases) {
        const std::string what = std::string(KINDS[c.cls]) + " in state " + std::to_string(c.state);
        const Batch b = prep(enemytest::array({resting(c.cls, Vector2(40, 50), dict({{"state", c.state}}))}));
        // The key gains its glow entry on the ground and in the hop but not in flight. The
        // assertion has to stop the test here, since entries[0] is read next.
        ASSERT_EQ(b.entries.size(), c.cls == 6 && c.state != 2 ? 2u : 1u) << what;
        const Entry &e = b.entries[0];
        // Checks the look, not the frame: the phase at (40, 50) is 0.87, which puts some looks on
        // a later frame than 0. Look 10 owns the x values from 1000 up to 1100.
        EXPECT_EQ(e.src.position.x >= 100 * c.look && e.src.position.x < 100 * (c.look + 1), true) << what;
        for (int l = 0; l < 3; l++) {
            EXPECT_EQ(e.col[l], c.col[l]) << what << " layer " << l;
            EXPECT_EQ(e.tex[l], c.tex[l] == NONE ? RID() : set.tex(c.look, c.tex[l]))
                << what << " layer " << l;
        }
        // The glow lies exactly over the key, with the same key value, and only its middle layer
        // is coloured.
        if (b.entries.size() == 2) {
            const Entry &glow = b.entries[1];
            EXPECT_EQ(glow.dst, e.dst);
            EXPECT_EQ(glow.src, e.src);
            EXPECT_EQ(glow.key, e.key);
            EXPECT_EQ(glow.col[0], CLEAR);
            EXPECT_EQ(glow.col[1], Color(1, 0.8f, 0.35f, 0.18f));
            EXPECT_EQ(glow.col[2], CLEAR);
            EXPECT_EQ(glow.tex[0], RID());
            EXPECT_EQ(glow.tex[1], set.tex(10, 2)) << "the key's glow comes from look 10";
            EXPECT_EQ(glow.tex[2], set.tex(10, 2));
        }
    }
}

TEST_F(PickupDrawTest, FramesFollowThePhasePerClassAndStayInRange) {
    load(set.all(16));
    // Phase = 0.013 x + w_time + 0.007 y; at the origin it is w_time.
    const auto src_x = [this](int p_class, double p_w_time, int p_state = 0) {
        const Batch b =
            prep(enemytest::array({resting(p_class, Vector2(0, 0), dict({{"state", p_state}}))}), p_w_time);
        // -1 marks an empty batch. No region has a negative x, so a missing entry cannot pass for
        // a frame.
        return b.entries.empty() ? -1.0f : b.entries[0].src.position.x;
    };
    const auto expect_frame = [&](int p_class, double p_w_time, int p_frame) {
        const int look = p_class <= 3 ? p_class : p_class + 4;
        const int regions = set.frames(look);
        // % keeps the sign of the dividend in C++, so one more addition and % bring negatives into
        // range: -3 of 4 regions becomes 1.
        const int region = ((p_frame % regions) + regions) % regions;
        EXPECT_EQ(src_x(p_class, p_w_time), set.region(look, region).position.x)
            << KINDS[p_class] << " at phase " << p_w_time;
    };
    for (double ph : {0.0, 0.37, 1.9, 12.3, -0.37, -5.0}) {
        expect_frame(0, ph, 0); // look 0 has fps 0
        for (int c : {1, 2}) {
            const int look = c;
            // Souls round down. Look 1 has 2 fps and 3 frames, so phase -0.37 gives floor(-0.74) =
            // -1, which wraps to frame 2.
            const int64_t f = int64_t(std::floor(set.fps(look) * ph));
            expect_frame(c, ph, int(((f % set.frames(look)) + set.frames(look)) % set.frames(look)));
        }
        // Coins run at 80 % speed: 0.8 x 4 fps = 3.2, so phase 0.37 gives frame 1, and phase 1.9
        // gives 6, which wraps to 0 of 2.
        const int64_t coin = int64_t(std::floor(0.8 * set.fps(3) * ph));
        expect_frame(3, ph, int(((coin % set.frames(3)) + set.frames(3)) % set.frames(3)));
        for (int c : {4, 5, 6}) {
            // Hearts and the key play once every 2.2 and then rest on frame 0. Look 8 has 9 fps
            // and 4 frames: phase 0.37 gives 3.33, frame 3, while 1.9 gives 17.1, past the end, so
            // 0. fmod keeps the sign, so phase -0.37 gives -3, which expect_frame wraps to 1.
            const double x = std::fmod(ph, 2.2) * set.fps(c + 4);
            expect_frame(c, ph, x < set.frames(c + 4) ? int(std::trunc(x)) : 0);
        }
        // The bomb truncates towards zero where souls and coins round down. At phase -0.37 and 12
        // fps, -4.44 becomes -4 and wraps to frame 0; rounding down would give -5 and frame 3.
        const int64_t bomb = int64_t(std::trunc(set.fps(11) * ph));
        expect_frame(7, ph, int(((bomb % set.frames(11)) + set.frames(11)) % set.frames(11)));
    }
    // Phases no integer holds still name a frame; flights always show their first region.
    for (double ph : {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity()}) {
        for (int c = 0; c < 8; c++) {
            const float x = src_x(c, ph);
            const int look = c <= 3 ? c : c + 4;
            // No particular frame is asked for at such phases, only that the region belongs to the
            // class's own look.
            EXPECT_TRUE(x >= 100 * look && x < 100 * look + 20 * set.frames(look))
                << KINDS[c] << " at " << ph;
            EXPECT_EQ(src_x(c, ph, 2), set.region(c <= 3 ? c + 4 : c + 8, 0).position.x) << KINDS[c];
        }
    }
    // More frames than regions: the regions are used modulo their count.
    Array looks = set.all(16);
    Array two = set.look(1, 2);
    // Five frames over two regions, so the frame wraps by one count and the region by the other.
    two[0] = 5;
    looks[1] = two;
    load(looks);
    // Look 1 runs at 2 fps, so a phase of 1 is frame 2. The 1e-9 keeps the product from falling
    // just below 2, where rounding down would give frame 1.
    EXPECT_EQ(src_x(1, 2.0 / set.fps(1) + 1e-9), set.region(1, 0).position.x)
        << "frame 2 of 5 uses region 0 of 2";
}

TEST_F(PickupDrawTest, CullingIsHalfOpenAndOtherOwnersAreLeftAlone) {
    load(set.all(16));
    // Covers x from 10 up to but not including 110 and y from 20 up to 70. The pickup's position
    // decides, not its sprite: the 8 wide soul at x = 110 would still reach into the view, yet it
    // is dropped.
    const Rect2 vr(10, 20, 100, 50);
    struct Case {
        const char *what;
        Vector2 pos;
        int owner;
        bool prepared;
    };
    const std::vector<Case> cases = {
        {"inside", {50, 40}, -1, true},
        {"on the left edge", {10, 40}, -1, true},
        {"on the top edge", {50, 20}, -1, true},
        {"on the right edge", {110, 40}, -1, false},
        {"on the bottom edge", {50, 70}, -1, false},
        {"owned locally", {50, 40}, 0, true},
        {"owned by hero 1", {50, 40}, 1, false},
    };
    for (const Case &c : cases) {
        const Array list = enemytest::array({resting(0, c.pos, dict({{"owner", c.owner}}))});
        EXPECT_EQ(prep(list, 0.0, 0, true, vr, 5).entries.size(), c.prepared ? 1u : 0u) << c.what;
        // Asked without nat, so the stamp just set by prep() does not hide the pickup, and both
        // calls must agree on view and owner.
        EXPECT_EQ(drawables(list, true, vr, 0, false, 5).size(), c.prepared ? 1 : 0) << c.what;
    }
    // Stale refs and other values are skipped and nothing is written to slot 0.
    const Array odd = enemytest::array({stale_pickup(), 42, kit::make("RefCounted"), Variant()});
    EXPECT_TRUE(prep(odd).entries.empty());
    // A stale ref resolves to slot 0, so stamping before checking the ref would show up here.
    EXPECT_EQ(pickup_store().drawn_frame[0], -1);
}

TEST_F(PickupDrawTest, TwinklesComeInTheWindowAtTheStartOfEachPeriod) {
    const double dur = 0.25;
    load(set.all(16), dur);
    struct Case {
        int cls;
        double period;
        Vector2 anchor; // at pos (0, 0), z 0, still bob
    };
    // Soul anchor (x + 3, y + 2 + b - z - extent y) with extent y 1 (look 0); coin (x - 3, y - 9 - z);
    // key (x + 2, y - 14 - z + b2).
    const std::vector<Case> cases = {{0, 2.3, {3, 1}}, {3, 3.1, {-3, -9}}, {6, 2.9, {2, -14}}};
    // The times sit on both sides of the window and in later periods. For the soul's 2.3, the
    // times 2.4 and 4.8 are 0.1 and 0.2 into a period and open, while 2.29 is closed.
    for (const Case &c : cases) {
        for (double w_time :
             {0.0, 0.1, 0.249, 0.25, 1.0, c.period + 0.1, c.period - 0.01, 2 * c.period + 0.2}) {
            Variant p = resting(c.cls, Vector2(0, 0), dict({{"t", 0.0}}));
            const Batch b = prep(enemytest::array({p}), w_time);
            // Strictly below, so 0.25 itself is already closed.
            const bool open = std::fmod(w_time, c.period) < dur;
            ASSERT_EQ(b.twinkles.size(), open ? 1u : 0u) << KINDS[c.cls] << " at " << w_time;
            if (!open) continue;
            EXPECT_EQ(b.twinkles[0].period, c.period);
            // At the origin the phase is w_time alone, and it comes back whole, not reduced by the
            // period.
            EXPECT_EQ(b.twinkles[0].ph, w_time);
            const double b2 = std::round(std::sin(0.0));
            // At t = 0 and x = 0 both bobs are 0, so the anchors are the bare offsets: the soul's
            // y is 2 minus its extent of 1.
            EXPECT_EQ(b.twinkles[0].anchor, c.anchor + Vector2(0, float(b2))) << KINDS[c.cls];
        }
    }
    // No twinkle window, no twinkles; hearts, bombs and flights never twinkle.
    load(set.all(16), 0.0);
    const Array many = enemytest::array({resting(0, {0, 0}), resting(3, {0, 0}), resting(6, {0, 0})});
    EXPECT_TRUE(prep(many, 0.0).twinkles.empty());
    // 10 is longer than each of the three periods, so the window does not close and an absent
    // twinkle can only come from the class or state.
    load(set.all(16), 10.0);
    const Array never = enemytest::array({resting(4, {0, 0}), resting(5, {0, 0}), resting(7, {0, 0}),
                                          resting(0, {0, 0}, dict({{"state", 2}}))});
    EXPECT_TRUE(prep(never, 0.5).twinkles.empty());
}

// The reference of gd_drawables with nat after prep_draw of the same frame: the locally owned, visible
// pickups that were not prepared.
TEST_F(PickupDrawTest, GdDrawablesNamesWhatPrepDrawLeftForTheScripts) {
    load(set.all(16, 13)); // classes 4-7 are left to the scripts
    const Rect2 vr(0, 0, 300, 200);
    // The library's own generator, so the mixed list is the same on every run.
    uint64_t rng = 0x1234;
    const auto unit = [&rng] { return double(xorshift64_unit(rng)); };
    // Each call to unit or below advances rng, so adding or removing a draw changes every pickup
    // after it.
    const auto below = [&rng](int p_n) { return int(xorshift64_unit(rng) * float(p_n)); };
    Array list;
    std::vector<bool> expected_nat, expected_cull, expected_all;
    const char *const kinds[] = {"soul_s", "soul_m", "soul_l", "coin",  "heart",
                                 "key",    "bomb",   "gem",    "soul_x"};
    for (int i = 0; i < 200; i++) {
        const char *kind = kinds[below(9)];
        // x runs from -50 to 350 and y from -30 to 230, past the 300 x 200 view on all four sides.
        const Vector2 pos(float(unit() * 400 - 50), float(unit() * 260 - 30));
        const int owner = below(4) - 1; // -1 .. 2
        Variant p = pickup(dict({{"kind", kind}, {"pos", pos}, {"owner", owner}, {"state", below(3)}}));
        list.push_back(p);
        // The class is read from the store rather than from the name, as the list also holds kinds
        // outside KINDS.
        const int c = pickup_store().kind_class[slot_of(p)];
        const bool mine = owner < 0 || owner == 1;
        const bool seen = vr.has_point(pos);
        // The state is left out on purpose: looks 0-7 are full, so classes 0-3 are prepared in
        // each of the three states.
        const bool prepared = mine && seen && c >= 0 && c <= 3;
        expected_nat.push_back(mine && seen && !prepared);
        expected_cull.push_back(mine && seen);
        expected_all.push_back(mine);
        if (i % 17 == 0) list.push_back(7); // never returned
    }
    // Must run before the drawables() calls below, which depend on the stamps it leaves for frame
    // 41.
    const Batch b = prep(list, 0.5, 1, true, vr, 41);
    // Without this, a batch that prepared nothing could hide behind matching lists.
    EXPECT_GT(b.entries.size(), 0u);
    const auto matches = [&](const Array &p_got, const std::vector<bool> &p_expected, const char *p_what) {
        Array want;
        int k = 0;
        for (int64_t i = 0; i < list.size(); i++) {
            if (list[i].get_type() != Variant::OBJECT) continue;
            // k moves on at pickups only, which keeps it in step with the expected flags; the
            // plain 7s in the list have none.
            if (p_expected[size_t(k++)]) want.push_back(list[i]);
        }
        // Inside a lambda this returns from the lambda alone, enough to protect the indexing
        // below, and the later comparisons still run.
        ASSERT_EQ(p_got.size(), want.size()) << p_what;
        for (int64_t i = 0; i < want.size(); i++)
            EXPECT_TRUE(p_got[i] == want[i])
                << p_what << " element " << i << ": the same ref objects in list order";
    };
    matches(drawables(list, true, vr, 1, true, 41), expected_nat, "cull and nat");
    matches(drawables(list, true, vr, 1, false, 41), expected_cull, "cull only");
    matches(drawables(list, false, vr, 1, false, 41), expected_all, "neither");
    // Without cull but with nat: everything mine that this frame did not prepare, visible or not.
    std::vector<bool> not_prepared(expected_all.size());
    // expected_cull without expected_nat is exactly the prepared set, so this is what the hero may
    // draw minus what was prepared, out-of-view pickups included.
    for (size_t i = 0; i < not_prepared.size(); i++)
        not_prepared[i] = expected_all[i] && !(expected_cull[i] && !expected_nat[i]);
    matches(drawables(list, false, vr, 1, true, 41), not_prepared, "nat only");
    // Another frame number: nothing counts as prepared.
    matches(drawables(list, true, vr, 1, true, 42), expected_cull, "a later frame");

    // A stale ref is judged by slot 0 (owner -1, at the origin): returned while the origin is visible.
    pickup_store().reset_slot(PICKUP_DEFAULT_SLOT);
    const Array stale = enemytest::array({stale_pickup()});
    // Unlike prep_draw, which skips stale refs, gd_drawables returns this one: the origin lies on
    // the view's inclusive corner. In the next line the view starts at (5, 5) and leaves it out.
    EXPECT_EQ(drawables(stale, true, vr, 0, false, 41).size(), 1);
    EXPECT_EQ(drawables(stale, true, Rect2(5, 5, 10, 10), 0, false, 41).size(), 0);
}

// A flipped view rect (a negative size) shows nothing, as has_point says of it, and without the report a
// debug build of the engine prints for every has_point on it.
TEST_F(PickupDrawTest, AFlippedViewShowsNothingAndReportsNothing) {
    load(set.all(16));
    // All three lie inside the area the flipped rects would cover once normalised, so taking the
    // absolute size would show them and fail the test.
    const Array list = enemytest::array({resting(0, {50, 50}), resting(3, {60, 60}), resting(6, {70, 70})});
    const size_t all = prep(list).entries.size();
    ASSERT_EQ(all, 4u) << "a soul, a coin and a key with its glow";
    EXPECT_EQ(prep(list, 0.0, 0, true, Rect2(0, 0, 100, 100)).entries.size(), all);
    for (const Rect2 &flipped :
         {Rect2(100, 0, -100, 100), Rect2(0, 100, 100, -100), Rect2(100, 100, -100, -100)}) {
        SCOPED_TRACE(String(flipped).utf8().get_data());
        // Cleared for each rect, so a report found below belongs to this one.
        kit::clear_engine_errors();
        EXPECT_TRUE(prep(list, 0.0, 0, true, flipped).entries.empty());
        EXPECT_EQ(drawables(list, true, flipped, 0, false, 2).size(), 0);
        // Three refs, not four: the key's glow is an extra batch entry, not another pickup.
        EXPECT_EQ(drawables(list, false, flipped, 0, false, 2).size(), 3)
            << "without cull the view is not asked";
        // The message after << is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(kit::engine_errors().empty()) << kit::engine_errors().front();
    }
}

TEST_F(PickupDrawTest, UnusableLooksGiveAnEmptyBatchOfTheSameShape) {
    const Array list = enemytest::array({resting(0, {10, 10})});
    // load() is not called in this test. The parts are taken raw, as the types of all eight are
    // compared here, more than decode() looks at.
    const Array parts = kit::call(sim, "prep_draw", list, 0.0, 0, false, Rect2(), 1);
    ASSERT_EQ(parts.size(), 8);
    EXPECT_EQ(int64_t(parts[0]), 0);
    const Variant::Type types[8] = {
        Variant::INT,   Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_COLOR_ARRAY,
        Variant::ARRAY, Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT32_ARRAY,
        Variant::ARRAY, Variant::PACKED_FLOAT32_ARRAY};
    for (int k = 0; k < 8; k++) EXPECT_EQ(parts[k].get_type(), types[k]) << k;
    // An empty array converts to false. Part 0, the count, has been compared above, so the loop
    // starts at 1.
    for (int k = 1; k < 8; k++) EXPECT_FALSE(parts[k].booleanize()) << k << " is empty";
    // With no stamp set, gd_drawables would still hand this pickup to the scripts.
    EXPECT_EQ(pickup_store().drawn_frame[slot_of(list[0])], -1) << "nothing is marked";
}

} // namespace
