/*
 * Checks multimesh and mesh storage behind the RenderingServer. Each test allocates instances in
 * some format, uploads float buffers or surface arrays, and reads the state back through the
 * server's own getters or the kit's inspection functions. Allocation comes first, because instance
 * count and format fix the buffer size that an upload must match and the limit for visible
 * instances. Refused calls must report one error and leave the earlier state as it was.
 */
#include "render_test_kit.hpp"

#include <godot_cpp/variant/array.hpp>

using namespace godot;
using rendertest::indices;
using rendertest::points;
using rendertest::RenderFixture;

// Gives each test its own unallocated multimesh in mm, on top of the server and canvas item from
// RenderFixture.
class Multimesh : public RenderFixture {
protected:
    RID mm;
    void SetUp() override {
        // The base set-up runs first, before rs is used to create the multimesh.
        RenderFixture::SetUp();
        mm = rs->multimesh_create();
    }
    void TearDown() override {
        // Freed while the base fixture is still up, in the reverse order of SetUp().
        rs->free_rid(mm);
        RenderFixture::TearDown();
    }
    // Values 0.5, 1.5, 2.5 and so on. None is zero, so uploaded data cannot be mistaken for a
    // fresh buffer, and each value reveals its index.
    PackedFloat32Array ramp(int64_t p_n) {
        PackedFloat32Array out;
        out.resize(p_n);
        for (int64_t i = 0; i < p_n; i++) out.set(i, float(i) + 0.5f);
        return out;
    }
};

TEST_F(Multimesh, AllocationSizesAZeroBufferByFormat) {
    struct Case {
        RenderingServer::MultimeshTransformFormat format;
        bool colours;
        bool custom;
        // Floats per instance: 8 for a 2D transform or 12 for a 3D one, plus 4 for colours and 4
        // for custom data. A 3D format with both takes 12 + 4 + 4 = 20.
        int32_t stride;
    };
    const Case table[] = {
        {RenderingServer::MULTIMESH_TRANSFORM_2D, false, false, 8},
        {RenderingServer::MULTIMESH_TRANSFORM_2D, true, false, 12},
        {RenderingServer::MULTIMESH_TRANSFORM_2D, true, true, 16},
        {RenderingServer::MULTIMESH_TRANSFORM_3D, false, true, 16},
        {RenderingServer::MULTIMESH_TRANSFORM_3D, true, true, 20},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.stride);
        // The same multimesh is allocated again for every row, so a change of format alone must
        // resize the buffer.
        rs->multimesh_allocate_data(mm, 5, c.format, c.colours, c.custom);
        const kit::MultimeshInfo info = kit::multimesh_info(mm);
        EXPECT_EQ(info.stride, c.stride);
        EXPECT_EQ(info.instance_count, 5);
        EXPECT_EQ(rs->multimesh_get_instance_count(mm), 5);
        const PackedFloat32Array buffer = rs->multimesh_get_buffer(mm);
        // The first row, for example, holds 5 * 8 = 40 floats.
        ASSERT_EQ(buffer.size(), 5 * c.stride);
        for (float f : buffer) EXPECT_EQ(f, 0.0f);
    }
    EXPECT_TRUE(kit::engine_errors().empty());
}

TEST_F(Multimesh, BufferMustMatchInstancesTimesStride) {
    rs->multimesh_allocate_data(mm, 16, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    // One float short of the 16 instances times 16 floats, so it must be refused whole.
    rs->multimesh_set_buffer(mm, ramp(16 * 16 - 1));
    EXPECT_EQ(kit::engine_errors().size(), 1u);
    // Refused uploads do not count as buffer sets.
    EXPECT_EQ(kit::multimesh_info(mm).buffer_sets, 0);

    PackedFloat32Array buffer = ramp(16 * 16);
    rs->multimesh_set_buffer(mm, buffer);
    // The caller's next write must not reach what the server holds.
    buffer.set(0, -1.0f);
    const PackedFloat32Array held = kit::multimesh_buffer(mm);
    ASSERT_EQ(held.size(), 256);
    EXPECT_EQ(held[0], 0.5f);
    // The last float is checked as well, which shows the upload was stored to its end.
    EXPECT_EQ(held[255], 255.5f);
    EXPECT_EQ(kit::multimesh_info(mm).buffer_sets, 1);
}

TEST_F(Multimesh, VisibleInstancesStayWithinTheAllocation) {
    rs->multimesh_allocate_data(mm, 8, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    // -1 means every allocated instance is drawn, and it is the state after allocation.
    EXPECT_EQ(rs->multimesh_get_visible_instances(mm), -1);
    struct Case {
        int32_t visible;
        bool accepted;
    };
    // The bounds -1 and 8 are both accepted. 3 comes just before the refused values, so that
    // clamping 9 to 8 would show up as a change.
    const Case table[] = {{-1, true}, {0, true}, {8, true}, {3, true}, {9, false}, {-2, false}};
    // Carries the last accepted value forward: after 9 and -2 are refused it is still 3.
    int32_t expected = -1;
    for (const Case &c : table) {
        SCOPED_TRACE(c.visible);
        // Lets the error count below speak for this row alone.
        kit::clear_engine_errors();
        rs->multimesh_set_visible_instances(mm, c.visible);
        if (c.accepted) expected = c.visible;
        EXPECT_EQ(rs->multimesh_get_visible_instances(mm), expected);
        EXPECT_EQ(kit::engine_errors().size(), c.accepted ? 0u : 1u);
    }
    // A smaller allocation pulls the visible count down with it.
    rs->multimesh_set_visible_instances(mm, 6);
    rs->multimesh_allocate_data(mm, 4, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    // 6 no longer fits into 4 instances, so the count drops to 4, not back to -1.
    EXPECT_EQ(rs->multimesh_get_visible_instances(mm), 4);
}

TEST_F(Multimesh, SameAllocationKeepsTheBufferAndANewOneClearsIt) {
    rs->multimesh_allocate_data(mm, 2, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    rs->multimesh_set_buffer(mm, ramp(32));
    // Same count and format as before, so the uploaded 2 * 16 floats must survive.
    rs->multimesh_allocate_data(mm, 2, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    EXPECT_EQ(kit::multimesh_buffer(mm)[31], 31.5f);
    rs->multimesh_allocate_data(mm, 4, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    const PackedFloat32Array grown = kit::multimesh_buffer(mm);
    ASSERT_EQ(grown.size(), 64);
    // Index 31 held 31.5 before. Zero shows that growing starts afresh and does not copy the old
    // part over.
    EXPECT_EQ(grown[31], 0.0f);
    // Counts all three calls, including the one that changed nothing.
    EXPECT_EQ(kit::multimesh_info(mm).allocations, 3);
}

TEST_F(Multimesh, MeshAndCustomAabbAreKept) {
    const RID quad = rs->mesh_create();
    Array arrays;
    // The arrays are looked up by slot number, so the list needs its full length even though only
    // three slots are filled.
    arrays.resize(RenderingServer::ARRAY_MAX);
    const PackedVector2Array corners = points({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    arrays[RenderingServer::ARRAY_VERTEX] = corners;
    arrays[RenderingServer::ARRAY_TEX_UV] = corners;
    // Two triangles that share the diagonal from corner 0 to corner 2.
    arrays[RenderingServer::ARRAY_INDEX] = indices({0, 1, 2, 0, 2, 3});
    rs->mesh_add_surface_from_arrays(quad, RenderingServer::PRIMITIVE_TRIANGLES, arrays);
    // The server copied the arrays.
    arrays[RenderingServer::ARRAY_VERTEX] = Variant();
    ASSERT_EQ(rs->mesh_get_surface_count(quad), 1);
    // Taken after the caller's vertex slot was emptied. Array is a reference type in Godot, so a
    // server that merely kept the reference would have lost its four vertices.
    const std::vector<kit::MeshSurface> surfaces = kit::mesh_surfaces(quad);
    EXPECT_EQ(surfaces[0].primitive, int32_t(RenderingServer::PRIMITIVE_TRIANGLES));
    EXPECT_EQ(PackedVector2Array(surfaces[0].arrays[RenderingServer::ARRAY_VERTEX]).size(), 4);
    EXPECT_EQ(PackedInt32Array(surfaces[0].arrays[RenderingServer::ARRAY_INDEX]).size(), 6);

    rs->multimesh_set_mesh(mm, quad);
    EXPECT_EQ(rs->multimesh_get_mesh(mm), quad);
    const AABB box(Vector3(1, 2, 0), Vector3(30, 40, 0));
    rs->multimesh_set_custom_aabb(mm, box);
    EXPECT_EQ(rs->multimesh_get_custom_aabb(mm), box);
    EXPECT_TRUE(kit::multimesh_info(mm).has_custom_aabb);
    EXPECT_TRUE(kit::engine_errors().empty());

    Array short_arrays;
    // Three slots instead of ARRAY_MAX. The surface must be refused, leaving the mesh with the one
    // it had.
    short_arrays.resize(3);
    rs->mesh_add_surface_from_arrays(quad, RenderingServer::PRIMITIVE_TRIANGLES, short_arrays);
    EXPECT_EQ(kit::engine_errors().size(), 1u);
    EXPECT_EQ(rs->mesh_get_surface_count(quad), 1);
    rs->free_rid(quad);
}

// The benchmarks' counters: uploads count accepted buffers only, drawn quads follow the visible count.
TEST_F(Multimesh, CountsUploadsAndDrawnInstances) {
    rs->multimesh_allocate_data(mm, 16, RenderingServer::MULTIMESH_TRANSFORM_2D, true, true);
    // Both counters run on across tests, so the checks below use differences.
    const int64_t uploads = kit::multimesh_uploads(), quads = kit::multimesh_quads_drawn();
    rs->multimesh_set_buffer(mm, ramp(16 * 16));
    rs->multimesh_set_buffer(mm, ramp(3)); // refused
    // With the visible count at -1 this draws all 16 instances.
    rs->canvas_item_add_multimesh(ci, mm, RID());
    rs->multimesh_set_visible_instances(mm, 5);
    // The same multimesh now adds only 5, because the visible count is taken when the command is
    // sent.
    rs->canvas_item_add_multimesh(ci, mm, RID());
    EXPECT_EQ(kit::multimesh_uploads() - uploads, 1);
    EXPECT_EQ(kit::multimesh_quads_drawn() - quads, 16 + 5);
    // Removes the error left by the refused upload.
    kit::clear_engine_errors();
}
