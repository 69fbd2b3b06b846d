/*
 * Tests how the rendering server hands out RIDs and how the kit tracks them once they are freed or
 * misused. Tests make resources through the server, then read the kit's lists of live RIDs,
 * misuses and engine errors, along with the log of canvas commands. The fixture's own canvas item
 * serves as the live RID. Whatever a test makes it also frees, and the error checks rely on no RID
 * being freed twice.
 */
#include "render_test_kit.hpp"

#include "kit/call.hpp"

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/memory.hpp>

#include <algorithm>
#include <functional>
#include <set>

using namespace godot;
using rendertest::RenderFixture;

using RidTracking = RenderFixture;

TEST_F(RidTracking, IdsAreDistinctAcrossKindsAndNeverReused) {
    std::vector<RID> made;
    for (int i = 0; i < 50; i++) {
        made.push_back(rs->canvas_item_create());
        made.push_back(rs->mesh_create());
        made.push_back(rs->multimesh_create());
    }
    // The kinds repeat every three entries, so a step of two frees some of each: entry 0 is a
    // canvas item, 2 a multimesh, 4 a mesh. Half of the 150 go before 50 new ids are asked for,
    // which gives a reused id its chance to show.
    for (size_t i = 0; i < made.size(); i += 2) rs->free_rid(made[i]);
    for (int i = 0; i < 50; i++) made.push_back(rs->canvas_item_create());

    std::set<int64_t> ids;
    // The fixture's item was made before all of these, so its id is the lower bound for the first.
    int64_t last = ci.get_id();
    for (const RID &rid : made) {
        EXPECT_TRUE(rid.is_valid());
        // Handed out in increasing order, so a freed id never comes back.
        EXPECT_GT(rid.get_id(), last);
        last = rid.get_id();
        ids.insert(rid.get_id());
    }
    EXPECT_EQ(ids.size(), made.size());
    for (const RID &rid : made) {
        // The 75 freed above are skipped, since freeing one again would add an engine error and
        // fail the last check.
        if (!kit::is_freed(rid)) rs->free_rid(rid);
    }
    EXPECT_TRUE(kit::engine_errors().empty());
}

TEST_F(RidTracking, LiveRidsDropFreedOnes) {
    const RID a = rs->mesh_create();
    const RID b = rs->multimesh_create();
    rs->free_rid(a);
    const std::vector<RID> live = kit::live_rids();
    EXPECT_EQ(std::count(live.begin(), live.end(), a), 0);
    EXPECT_EQ(std::count(live.begin(), live.end(), b), 1);
    EXPECT_EQ(std::count(live.begin(), live.end(), ci), 1);
    EXPECT_TRUE(kit::is_freed(a));
    EXPECT_FALSE(kit::is_freed(b));
    rs->free_rid(b);
}

// Every call naming a freed RID is refused with an engine error, flagged as a use after free, and changes
// nothing.
TEST_F(RidTracking, UseAfterFreeIsFlaggedAndIgnored) {
    const RID item = rs->canvas_item_create();
    const RID mm = rs->multimesh_create();
    const RID mesh = rs->mesh_create();
    rs->free_rid(item);
    rs->free_rid(mm);
    rs->free_rid(mesh);
    kit::clear_engine_errors();

    struct Case {
        const char *call;
        std::function<void()> run;
    };
    // A freed RID is tried both as the target of a call and as an argument to a call on the live
    // ci, since both have to be looked up. The call string must equal the name that the misuse
    // record reports.
    const std::vector<Case> cases = {
        {"canvas_item_add_rect", [&] { rs->canvas_item_add_rect(item, Rect2(0, 0, 1, 1), Color()); }},
        {"canvas_item_clear", [&] { rs->canvas_item_clear(item); }},
        {"canvas_item_add_multimesh", [&] { rs->canvas_item_add_multimesh(ci, mm); }},
        {"canvas_item_add_texture_rect_region",
         [&] { rs->canvas_item_add_texture_rect_region(ci, Rect2(0, 0, 1, 1), mesh, Rect2(0, 0, 1, 1)); }},
        {"multimesh_set_visible_instances", [&] { rs->multimesh_set_visible_instances(mm, 0); }},
        {"multimesh_allocate_data",
         [&] { rs->multimesh_allocate_data(mm, 4, RenderingServer::MULTIMESH_TRANSFORM_2D); }},
        {"mesh_get_surface_count", [&] { rs->mesh_get_surface_count(mesh); }},
        {"free_rid", [&] { rs->free_rid(mm); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        kit::clear_engine_errors();
        kit::clear_rid_misuses();
        c.run();
        // An assertion that stops the test, because the next lines read element 0.
        ASSERT_EQ(kit::rid_misuses().size(), 1u);
        EXPECT_EQ(kit::rid_misuses()[0].call, c.call);
        EXPECT_TRUE(kit::rid_misuses()[0].freed);
        EXPECT_EQ(kit::engine_errors().size(), 1u);
    }
    // Two of the cases drew on the live ci with a freed argument, and they must not have left a
    // command behind either.
    EXPECT_TRUE(kit::canvas_log(ci).empty());
    EXPECT_TRUE(kit::canvas_log(item).empty());
}

TEST_F(RidTracking, UnknownAndWrongKindRidsAreRefusedButNotFreed) {
    const RID mesh = rs->mesh_create();
    // Three misuses without a freed RID: a live mesh used as a canvas item, a live canvas item
    // used as a multimesh, and an id that no create call here returned. Each is recorded once with
    // freed false, which tells them apart from a use after free.
    rs->canvas_item_add_rect(mesh, Rect2(0, 0, 1, 1), Color());
    rs->multimesh_set_buffer(ci, PackedFloat32Array());
    rs->free_rid(make_standin_rid(uint64_t(1) << 60));
    ASSERT_EQ(kit::rid_misuses().size(), 3u);
    for (const kit::RidMisuse &m : kit::rid_misuses()) EXPECT_FALSE(m.freed) << m.call;
    EXPECT_EQ(kit::engine_errors().size(), 3u);
    EXPECT_TRUE(kit::canvas_log(mesh).empty());
    rs->free_rid(mesh);
}

TEST_F(RidTracking, FreeingTheEmptyRidIsHarmless) {
    rs->free_rid(RID());
    EXPECT_TRUE(kit::engine_errors().empty());
    EXPECT_TRUE(kit::rid_misuses().empty());
}

TEST_F(RidTracking, CanvasItemOwnsItsRidForItsLifetime) {
    Node2D *node = memnew(Node2D);
    const RID item = node->get_canvas_item();
    ASSERT_TRUE(item.is_valid());
    // Draws through the server on the node's own item, so that the log has an entry whose removal
    // can be seen after the node is deleted.
    rs->canvas_item_add_rect(item, Rect2(1, 2, 3, 4), Color(0.5, 0.25, 0.125, 1));
    EXPECT_EQ(kit::canvas_log(item).size(), 1u);
    memdelete(node);
    EXPECT_TRUE(kit::is_freed(item));
    EXPECT_TRUE(kit::canvas_log(item).empty());

    // Made by name as a script makes it, the node answers its canvas item through the binding.
    Variant made = kit::make("Node2D");
    const RID by_call = kit::call(made, "get_canvas_item");
    EXPECT_TRUE(by_call.is_valid());
    EXPECT_FALSE(kit::is_freed(by_call));
    kit::free(made);
    // The RID was copied out before the node was freed, so it can still be asked about here.
    EXPECT_TRUE(kit::is_freed(by_call));
    EXPECT_TRUE(kit::engine_errors().empty());
}
