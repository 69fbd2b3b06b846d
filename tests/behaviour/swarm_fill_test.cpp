// register_swarm_look and swarm_fill_store by method name, as the scripts call them, with the page and
// shadow multimeshes made as the scripts make theirs and read back from the server: the instance of each
// kind of member, animation frames, corpses, the shown counts and which buffers reach the server.

#include "behaviour_test_kit.hpp"

#include "behaviour/looks_registry.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include "kit/canvas.hpp"

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/rid.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace godot;
using namespace oskel;
using namespace behaviourtest;

namespace {

// Runs the swarm fill on small enemy lists and checks the instance data it leaves in the multimesh
// buffers. A look is registered under a sprite name and names a page; the fill writes a member
// into that page's buffer and its shadow into the shadow buffer. It returns the shown count per
// page, the shown shadows and a list that takes frozen and burning members. Corpses bring their
// own look along. Looks have to be registered before the fill, as a sprite without one is not
// drawn. PAGE and SHADOWS are the instance capacities of a page and of the shadow multimesh.
constexpr int32_t PAGE = 408, SHADOWS = 360;

// The parts of an instance that the tests compare: w and h are the scale in its transform, x and y
// the origin. A negative w mirrors the sprite.
struct Instance {
    float w, x, h, y;
    Color col;
    Rect2 custom;
};

// An instance takes 16 floats: eight for the 2D transform in two rows of four, four for the
// colour, four for the custom data. Instance 2 starts at float 32, with its x at 35 and its y at
// 39. p_i has to lie inside the buffer.
Instance instance_at(const PackedFloat32Array &p_buffer, int32_t p_i) {
    const int64_t o = int64_t(p_i) * 16;
    return {p_buffer[o],
            p_buffer[o + 3],
            p_buffer[o + 5],
            p_buffer[o + 7],
            Color(p_buffer[o + 8], p_buffer[o + 9], p_buffer[o + 10], p_buffer[o + 11]),
            Rect2(p_buffer[o + 12], p_buffer[o + 13], p_buffer[o + 14], p_buffer[o + 15])};
}

class SwarmFill : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        RenderingServer *rs = RenderingServer::get_singleton();
        for (int l = 0; l < 4; ++l) pages.push_back(multimesh(rs, PAGE));
        shadow_mm = multimesh(rs, SHADOWS);
        // The bound method takes an Array, so the same RIDs are kept a second time in that form.
        for (const RID &page : pages) page_rids.push_back(page);
    }
    // RIDs from multimesh_create are not reference counted, so those made in SetUp are freed here.
    void TearDown() override {
        RenderingServer *rs = RenderingServer::get_singleton();
        for (const RID &page : pages) rs->free_rid(page);
        rs->free_rid(shadow_mm);
        StoreFixture::TearDown();
    }
    static RID multimesh(RenderingServer *p_rs, int32_t p_n) {
        const RID mm = p_rs->multimesh_create();
        // Colours and custom data are both switched on; without them an instance would be shorter
        // than the 16 floats instance_at steps by.
        p_rs->multimesh_allocate_data(mm, p_n, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
        return mm;
    }

    // A look of 12 x 10 frames whose uvs tell the frame: frame i at (16 i, 32).
    void register_look(const String &p_name, int p_frames, float p_fps, int64_t p_page, int p_uvs = -1) {
        Array frames, uvs;
        for (int i = 0; i < p_frames; ++i) frames.push_back(Rect2(0, 0, 12, 10));
        // A negative p_uvs means one uv per frame; a smaller count leaves the last frames without
        // one.
        for (int i = 0; i < (p_uvs < 0 ? p_frames : p_uvs); ++i) uvs.push_back(Rect2(16 * i, 32, 12, 10));
        call("register_swarm_look", p_name, frames, p_fps, uvs, p_page);
        EXPECT_TRUE(looks_registry().validate());
    }

    // The extra columns are set after the spawn, so they can replace the default sprite.
    int32_t member(const Vector2 &p_at, std::initializer_list<Column> p_more = {}) {
        const int32_t index = spawn({{"swarm", 1}, {"sprite", String("bug")}, {"pos", p_at}});
        for (const Column &c : p_more) set(slot(index), c.first, c.second);
        return index;
    }

    // A nil p_rids selects the fixture's own pages and shadow multimesh. Once an Array is given,
    // p_sh is used as it is, even when it is the empty RID.
    Array fill(const Array &p_corpses = Array(), int64_t p_pages = 2, const Variant &p_rids = Variant(),
               const RID &p_sh = RID()) {
        const Array r = call("swarm_fill_store", enemies, p_corpses, Rect2(0, 0, 400, 300), p_pages,
                             Vector2(8, 4), p_rids.get_type() == Variant::ARRAY ? Array(p_rids) : page_rids,
                             p_rids.get_type() == Variant::ARRAY ? p_sh : shadow_mm);
        EXPECT_TRUE(looks_registry().validate());
        EXPECT_EQ(r.size(), 3);
        return r;
    }
    PackedFloat32Array page(int l) const { return kit::multimesh_buffer(pages[size_t(l)]); }
    PackedFloat32Array shadows() const { return kit::multimesh_buffer(shadow_mm); }

    std::vector<RID> pages;
    RID shadow_mm;
    Array page_rids;
};

TEST_F(SwarmFill, EachKindOfMemberGetsItsInstance) {
    register_look("bug", 1, 0.0f, 0);
    struct Row {
        const char *name;
        std::vector<Column> columns;
        float w, x, h, y;
        Color col;
        bool shadow, marked;
    };
    // With squash 0.06 the width is the odd 13, and x 100.5 puts the edges 6.5 away on whole
    // pixels, 94 and 107. A spawning member grows from height 2 and alpha 0 at 0.5 to 8 and 0.8 at
    // 0.09, without a shadow. Freeze decides the tint even when burn is set; burn alone marks the
    // member but leaves it white, and poison tints without marking.
    const std::vector<Row> rows = {
        {"plain", {}, 12, 100, 10, 51, Color(1, 1, 1, 1), true, false},
        {"facing left", {{"face", -1.0}}, -12, 100, 10, 51, Color(1, 1, 1, 1), true, false},
        {"squash 0.06", {{"squash", 0.06}}, 13, 100.5f, 9, 51, Color(1, 1, 1, 1), true, false},
        {"spawn 0.5", {{"spawn", 0.5}}, 12, 100, 2, 51, Color(0.75f, 0.55f, 1, 0), false, false},
        {"spawn 0.09", {{"spawn", 0.09}}, 12, 100, 8, 51, Color(0.75f, 0.55f, 1, 0.8f), false, false},
        {"frozen",
         {{"freeze", 1.0}, {"burn", 1.0}},
         12,
         100,
         10,
         51,
         Color(0.6f, 0.85f, 1.2f, 1),
         true,
         true},
        {"poisoned", {{"poison", 1.0}}, 12, 100, 10, 51, Color(0.75f, 1.1f, 0.65f, 1), true, false},
        {"burning", {{"burn", 1.0}}, 12, 100, 10, 51, Color(1, 1, 1, 1), true, true},
        {"in the air", {{"air", 6.0}}, 12, 100, 10, 45, Color(1, 1, 1, 1), true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        enemies.clear();
        // The position is off the pixel grid, so the rows cover rounding too: (100.3, 50.7)
        // becomes (100, 51), and 6 in the air gives 44.7, which becomes 45.
        const int32_t m = member(Vector2(100.3f, 50.7f));
        for (const Column &c : row.columns) set(slot(m), c.first, c.second);
        const Array r = fill();
        // Two pages are in use by default, hence two counts, the second for a page with no member.
        EXPECT_EQ(PackedInt32Array(r[0]), PackedInt32Array({1, 0}));
        const Instance got = instance_at(page(0), 0);
        EXPECT_EQ(got.w, row.w);
        EXPECT_EQ(got.x, row.x);
        EXPECT_EQ(got.h, row.h);
        EXPECT_EQ(got.y, row.y);
        EXPECT_TRUE(got.col.is_equal_approx(row.col));
        EXPECT_EQ(got.custom, Rect2(0, 32, 12, 10));
        EXPECT_EQ(int64_t(r[1]), row.shadow ? 1 : 0);
        EXPECT_EQ(Array(r[2]).size(), row.marked ? 1 : 0);
    }
    // A flyer's shadow is lighter; shadows stand on the foot point.
    enemies.clear();
    member(Vector2(100.3f, 50.7f), {{"fly", true}});
    fill();
    // Width and alpha are scaled by 0.6, so 8 becomes 4.8, while the height stays at 4.
    const Instance shadow = instance_at(shadows(), 0);
    EXPECT_EQ(shadow.w, 8 * 0.6f);
    EXPECT_EQ(shadow.x, 100);
    EXPECT_EQ(shadow.h, 4);
    EXPECT_EQ(shadow.y, 52);
    EXPECT_EQ(shadow.col, Color(1, 1, 1, 0.6f));
    EXPECT_EQ(shadow.custom, Rect2(-2048, -2048, 8, 4));
}

TEST_F(SwarmFill, FramesFollowTheClockAndRegisteringAgainResolvesAnew) {
    register_look("bug", 4, 10.0f, 0, 2); // two uvs for four frames: the last two pad with zero rectangles
    const int32_t m = member(Vector2(50, 50));
    struct Row {
        float t;
        Rect2 uv;
    };
    // The frame is t times fps, wrapped to the four frames: 0.15 gives 1.5 and so frame 1, 0.25
    // gives frame 2, which has no uv, and 0.45 gives 4.5, which wraps to frame 0. The negative
    // clock lands on one of the two frames without a uv.
    for (const Row row : {Row{0.05f, Rect2(0, 32, 12, 10)}, Row{0.15f, Rect2(16, 32, 12, 10)},
                          Row{0.25f, Rect2()}, Row{0.45f, Rect2(0, 32, 12, 10)}, Row{-0.15f, Rect2()}}) {
        SCOPED_TRACE(row.t);
        set(slot(m), "t", row.t);
        fill();
        EXPECT_EQ(instance_at(page(0), 0).custom, row.uv);
    }
    // The fill keeps the index of the look it found in the member's slot. Registering the name
    // again resets that to -1, so the next fill looks the sprite up afresh and the member moves to
    // the new page.
    EXPECT_EQ(store().look_swarm[size_t(slot(m))], 0);
    register_look("bug", 1, 0.0f, 1); // the same index, a new page
    EXPECT_EQ(store().look_swarm[size_t(slot(m))], -1);
    const Array r = fill();
    EXPECT_EQ(PackedInt32Array(r[0]), PackedInt32Array({0, 1}));
    // A name registered twice replaces its look and adds no second one.
    EXPECT_EQ(looks_registry().swarm_looks.size(), 1u);
    // fps 0 is always the first frame; a sprite without a look, or a look on a page not in use, is not drawn.
    register_look("bug", 3, 0.0f, 0);
    set(slot(m), "t", 7.0);
    fill();
    EXPECT_EQ(instance_at(page(0), 0).custom, Rect2(0, 32, 12, 10));
    // moth has no look, and far is on page 3 while only pages 0 and 1 are in use, so bug alone is
    // counted.
    member(Vector2(60, 50), {{"sprite", String("moth")}});
    register_look("far", 1, 0.0f, 3);
    member(Vector2(70, 50), {{"sprite", String("far")}});
    EXPECT_EQ(PackedInt32Array(fill()[0]), PackedInt32Array({1, 0}));
}

// Builds a corpse as the positional array the fill reads: position, age, look, mirrored, lift. The
// look is itself an array of eight, of which 0 (frames), 6 (regions) and 7 (page) are filled here
// and the rest stay null.
Array corpse(const Vector2 &p_at, double p_age, bool p_mirrored, double p_lift, int64_t p_page = 0,
             bool p_frames = true) {
    Array look;
    look.resize(8);
    Array frames, regions;
    if (p_frames) frames.push_back(Rect2(0, 0, 12, 10));
    regions.push_back(Rect2(48, 0, 12, 10));
    look[0] = frames;
    look[6] = regions;
    look[7] = p_page;
    Array c;
    for (const Variant &v :
         {Variant(p_at), Variant(p_age), Variant(look), Variant(p_mirrored), Variant(p_lift)})
        c.push_back(v);
    return c;
}

TEST_F(SwarmFill, CorpsesWidenFlattenSinkAndFade) {
    struct Row {
        double age;
        bool mirrored;
        float w, h, y, alpha;
    };
    // A corpse lasts 0.35. With k = age / 0.35, the width is 12 (1 + 0.5 k), the height 10 (1 -
    // 0.8 k), the lift of 10 shrinks to 10 (1 - k) and alpha is 1 - k. At 0.175, k is 0.5, which
    // gives 15, 6, y 95 and 0.5; mirroring turns the width negative.
    for (const Row row : {Row{0.0, false, 12, 10, 90, 1}, Row{0.175, true, -15, 6, 95, 0.5f},
                          Row{0.35, false, 18, 2, 100, 0}}) {
        SCOPED_TRACE(row.age);
        Array corpses;
        corpses.push_back(corpse(Vector2(50, 100), row.age, row.mirrored, 10));
        EXPECT_EQ(PackedInt32Array(fill(corpses)[0]), PackedInt32Array({1, 0}));
        const Instance got = instance_at(page(0), 0);
        EXPECT_EQ(got.w, row.w);
        EXPECT_EQ(got.h, row.h);
        EXPECT_EQ(got.y, row.y);
        EXPECT_TRUE(got.col.is_equal_approx(Color(0.55f, 0.45f, 0.5f, row.alpha)));
        EXPECT_EQ(got.custom, Rect2(48, 0, 12, 10));
    }
    // One entry for each reason to be skipped: older than 0.35, outside the 400 wide view, on page
    // 2 with two in use, without frames, and then an empty array and a number in place of a
    // corpse.
    Array skipped;
    skipped.push_back(corpse(Vector2(50, 100), 0.36, false, 0));
    skipped.push_back(corpse(Vector2(500, 100), 0.1, false, 0));
    skipped.push_back(corpse(Vector2(50, 100), 0.1, false, 0, 2));
    skipped.push_back(corpse(Vector2(50, 100), 0.1, false, 0, 0, false));
    skipped.push_back(Array());
    skipped.push_back(7);
    Array short_look = corpse(Vector2(50, 100), 0.1, false, 0);
    // Arrays share their storage, so resizing this temporary shortens the look inside short_look,
    // which loses the page at index 7.
    Array(short_look[2]).resize(7);
    skipped.push_back(short_look);
    EXPECT_EQ(PackedInt32Array(fill(skipped)[0]), PackedInt32Array({0, 0}));
    // A full page takes no more corpses.
    Array many;
    // One more than a page holds, so the last corpse has no room.
    for (int i = 0; i <= PAGE; ++i) many.push_back(corpse(Vector2(50, 100), 0.1, false, 0));
    EXPECT_EQ(PackedInt32Array(fill(many)[0]), PackedInt32Array({PAGE, 0}));
}

TEST_F(SwarmFill, ShownCountsRoundUpAndHideTheTail) {
    register_look("bug", 1, 0.0f, 0);
    struct Row {
        int members, shown;
    };
    // Counts round up to quarter steps of the power of two below them: 9 lies above 8, so the step
    // is 2 and gives 10; 17 has step 4 and gives 20; 100 lies above 64, so step 16 gives 112. The
    // last row has one member too many for a page and stops at 408.
    for (const Row row :
         {Row{0, 0}, Row{8, 8}, Row{9, 10}, Row{16, 16}, Row{17, 20}, Row{100, 112}, Row{409, 408}}) {
        SCOPED_TRACE(row.members);
        enemies.clear();
        // All these positions lie inside the view, so no member is lost to culling and the counts
        // depend on the number alone.
        for (int i = 0; i < row.members; ++i) member(Vector2(10 + i % 300, 60 + i % 7));
        const Array r = fill();
        EXPECT_EQ(PackedInt32Array(r[0])[0], row.shown);
        // Shadows round up in the same way but stop at their own capacity of 360.
        EXPECT_EQ(int64_t(r[1]), std::min(row.shown == 408 ? 360 : row.shown, 360));
        const PackedFloat32Array buffer = page(0);
        // Instances between the real members and the rounded count are shown too, so they need
        // zero size, or leftovers of an earlier fill would appear.
        for (int i = std::min(row.members, PAGE); i < row.shown; ++i) {
            EXPECT_EQ(instance_at(buffer, i).w, 0.0f) << i;
            EXPECT_EQ(instance_at(buffer, i).h, 0.0f) << i;
        }
    }
    // Pages in use: at most four, none for a count of 0 or less.
    EXPECT_EQ(PackedInt32Array(fill(Array(), 7)[0]).size(), 4);
    // The members are still in the list; with no page in use, neither they nor their shadows are
    // shown.
    const Array none = fill(Array(), 0);
    EXPECT_EQ(PackedInt32Array(none[0]).size(), 0);
    EXPECT_EQ(int64_t(none[1]), 0);
}

TEST_F(SwarmFill, OnlyValidRidsReceiveABuffer) {
    register_look("bug", 1, 0.0f, 0);
    member(Vector2(50, 50));
    Array rids;
    rids.push_back(5);     // not an RID
    rids.push_back(RID()); // empty
    rids.push_back(pages[2]);
    // Cleared just before the fill, so that the log holds the calls of this fill only.
    kit::clear_server_calls();
    // Four pages are in use but three entries are given, and the shadow RID is empty, so the last
    // page and the shadows have nowhere to go.
    fill(Array(), 4, rids, RID());
    std::vector<RID> handed;
    for (const kit::ServerCall &c : kit::server_calls()) {
        if (c.name == "multimesh_set_buffer") handed.push_back(c.rid);
    }
    // Page 2 receives its buffer although the only member is on page 0: the valid RID decides, not
    // the content.
    EXPECT_EQ(handed, std::vector<RID>({pages[2]}));
}

} // namespace
