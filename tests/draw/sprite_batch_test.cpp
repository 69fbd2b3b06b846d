// SpriteBatch as the scripts use it: a frame of sprites handed over, drawn in key ranges, directly or
// through the batcher, with shadows and rims; what reaches the canvas log, in which order and colours.

#include "draw/sprite_batch.hpp"

#include "draw/draw_rec.hpp"
#include "draw/quad_batch.hpp"

#include "draw_base_kit.hpp"
#include "sprite_batch_kit.hpp"

#include "kit/call.hpp"
#include "kit/canvas.hpp"
#include "kit/classes.hpp"
#include "kit/clock.hpp"
#include "kit/errors.hpp"
#include "kit/host.hpp"
#include "kit/raster.hpp"

#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace godot;
using oskel::QuadBatch;

namespace {

using drawtest::CanvasTarget;
using drawtest::TestTexture;
using spritetest::Frame;
using spritetest::MULTIMESH;
using spritetest::multimeshes_of;
using spritetest::names_of;
using spritetest::Region;
using spritetest::REGION;
using spritetest::regions_of;

// The quiet NaN serves both as a sort key and as a shadow width, two places where ordinary
// comparisons give no useful answer.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();
const Color WHITE(1, 1, 1, 1);
const Rect2 SRC16(0, 0, 16, 16);
// Four unit offsets, one to each side. Negating x maps the set onto itself, and the largest
// component is 1, so this rim counts as mirror-symmetric with a pad of 1.
const PackedVector2Array CROSS = {Vector2(1, 0), Vector2(-1, 0), Vector2(0, 1), Vector2(0, -1)};

// Gives each test a fresh batch, its own canvas and four textures. Tests drive the batch by script
// name through `batch` and read internal state through `sb`; what was drawn is judged from the
// canvas log.
class SpriteBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        kit::library();
        // These two switches are statics of QuadBatch, shared by all batches in the process. They
        // are reset before and after each test so that a test which sets them cannot change how
        // the next one draws.
        QuadBatch::inst_off = false;
        QuadBatch::rows_px = 0;
        kit::advance_process_frames();
        batch = kit::make("SpriteBatch");
        sb = spritetest::native(batch);
        ASSERT_NE(sb, nullptr);
    }
    void TearDown() override {
        // Checked after every test, so damage to the internal lists or pools is reported even when
        // the drawn regions looked right.
        EXPECT_TRUE(sb->validate()) << "draw order, stored lists or quad pools broken";
        QuadBatch::inst_off = false;
        QuadBatch::rows_px = 0;
    }

    // Parses the log anew at each call and returns a fresh list, so it covers everything drawn
    // since the last clear_log. Tests that compare a single step must clear the log before it.
    std::vector<Region> regions() const { return regions_of(kit::canvas_log(target.rid)); }
    void clear_log() const { kit::clear_canvas_log(target.rid); }

    // Sprite i at (20i, 10), 16 x 16 from (0, 0) of body in every pass, key i.
    Frame row_of(int p_count) const {
        Frame f;
        for (int i = 0; i < p_count; i++) {
            // The three textures and three modulates belong to passes 0, 1 and 2 in that order.
            // The keys rise with the index, so the sorted order is 0, 1, 2 and so on.
            f.add(Rect2(float(20 * i), 10, 16, 16), SRC16, {body.rid, glow.rid, flash.rid},
                  {WHITE, WHITE, WHITE}, float(i));
        }
        return f;
    }
    // The x positions of the drawn regions, which name the sprites of row_of.
    std::vector<int> drawn_sprites() const {
        std::vector<int> out;
        // Integer division undoes the 20 pixel spacing: x = 40 gives sprite 2. A rim copy shifted
        // left would be misnamed, as x = 19 gives 0 instead of 1, so this suits only tests whose
        // regions sit at the sprites' own positions.
        for (const Region &r : regions()) out.push_back(int(r.dst.position.x) / 20);
        return out;
    }

    // Holds the reference that keeps the object alive; `sb` is a plain pointer to the same object
    // and must not outlive it.
    Variant batch;
    oskel::SpriteBatch *sb = nullptr;
    CanvasTarget target;
    // Members are constructed in the order of declaration. The grouping test needs body, glow and
    // flash to have rising RIDs and asserts that before relying on it.
    TestTexture body{64, 64};
    TestTexture glow{32, 32};
    TestTexture flash{32, 32};
    TestTexture shade{32, 32};
};

// The script face

struct ExpectedMethod {
    std::string name;
    std::vector<std::string> args;
    std::vector<Variant::Type> types;
    // NIL doubles as the mark for a method without a return value, so the comparison below checks
    // has_return first and the type only when there is one.
    Variant::Type result; // NIL: no result
    bool is_const;
};

// Compares the bound methods with a written-out table: names, argument names and types, result and
// constness. Renaming an argument or reordering the bindings fails here even if every call would
// still work.
TEST_F(SpriteBatchTest, ScriptFaceIsTheMethodTableAndTheInstancedProperty) {
    using V = Variant;
    const std::vector<ExpectedMethod> table = {
        {"order", {"keys"}, {V::PACKED_FLOAT32_ARRAY}, V::PACKED_INT32_ARRAY, true},
        {"sort_keys", {"keys"}, {V::PACKED_FLOAT32_ARRAY}, V::NIL, false},
        {"set_rims",
         {"alpha", "offsets", "rim"},
         {V::PACKED_FLOAT32_ARRAY, V::PACKED_VECTOR2_ARRAY, V::COLOR},
         V::NIL,
         false},
        {"emit_shown", {"ci", "pass", "tint"}, {V::RID, V::INT, V::COLOR}, V::INT, false},
        {"rewind", {}, {}, V::NIL, false},
        {"emit_until",
         {"ci", "key", "inclusive", "pass", "tint"},
         {V::RID, V::FLOAT, V::BOOL, V::INT, V::COLOR},
         V::INT,
         false},
        {"emit_rest", {"ci", "pass", "tint"}, {V::RID, V::INT, V::COLOR}, V::INT, false},
        {"emit_by_tex", {"ci", "pass", "tint"}, {V::RID, V::INT, V::COLOR}, V::INT, false},
        {"emit_quads", {"ci", "texture", "quads"}, {V::RID, V::RID, V::PACKED_FLOAT32_ARRAY}, V::INT, false},
        {"emit_shadows", {"ci"}, {V::RID}, V::INT, false},
        {"fig_clear", {}, {}, V::NIL, false},
        {"list_set",
         {"id", "quads", "tex", "mod"},
         {V::INT, V::PACKED_FLOAT32_ARRAY, V::ARRAY, V::COLOR},
         V::NIL,
         false},
        {"list_emit", {"ci", "id"}, {V::RID, V::INT}, V::INT, true},
        {"fig_begin", {}, {}, V::NIL, false},
        {"fig_end", {"into"}, {V::INT}, V::INT, false},
        {"fig_quad",
         {"tex", "dst", "src", "col", "flags"},
         {V::RID, V::RECT2, V::RECT2, V::COLOR, V::INT},
         V::NIL,
         false},
        {"fig_pieces",
         {"tex", "place", "src", "tint", "top", "k", "flip"},
         {V::ARRAY, V::PACKED_VECTOR2_ARRAY, V::PACKED_FLOAT32_ARRAY, V::PACKED_COLOR_ARRAY, V::VECTOR2,
          V::FLOAT, V::BOOL},
         V::NIL,
         false},
        {"emit_fig",
         {"ci", "id", "mod", "offs", "shift", "turn", "turned", "inst"},
         {V::RID, V::INT, V::COLOR, V::PACKED_VECTOR2_ARRAY, V::VECTOR2, V::TRANSFORM2D, V::BOOL, V::BOOL},
         V::INT,
         false},
        {"emit_pieces",
         {"ci", "tex", "place", "src", "tint", "top", "k", "flip", "mod", "offs"},
         {V::RID, V::ARRAY, V::PACKED_VECTOR2_ARRAY, V::PACKED_FLOAT32_ARRAY, V::PACKED_COLOR_ARRAY,
          V::VECTOR2, V::FLOAT, V::BOOL, V::COLOR, V::PACKED_VECTOR2_ARRAY},
         V::NIL,
         true},
        {"set_frame",
         {"rects", "mods", "tex"},
         {V::PACKED_FLOAT32_ARRAY, V::PACKED_COLOR_ARRAY, V::ARRAY},
         V::NIL,
         false},
        {"emit",
         {"ci", "idx", "pass", "tint"},
         {V::RID, V::PACKED_INT32_ARRAY, V::INT, V::COLOR},
         V::INT,
         true},
        {"set_instanced", {"on"}, {V::BOOL}, V::NIL, false},
        {"is_instanced", {}, {}, V::BOOL, true},
        {"set_inst_off", {"on"}, {V::BOOL}, V::NIL, false},
        {"set_rows_px", {"on"}, {V::INT}, V::NIL, false},
    };
    const std::vector<kit::MethodRow> rows = kit::methods_of("SpriteBatch");
    // A fatal check, because the loop below indexes both lists with the same i and would run past
    // the shorter one.
    ASSERT_EQ(rows.size(), table.size());
    for (size_t i = 0; i < table.size(); i++) {
        SCOPED_TRACE(table[i].name);
        EXPECT_EQ(rows[i].name, table[i].name);
        EXPECT_EQ(rows[i].arg_names, table[i].args);
        EXPECT_EQ(rows[i].arg_types, table[i].types);
        EXPECT_EQ(rows[i].has_return, table[i].result != V::NIL);
        if (rows[i].has_return) {
            EXPECT_EQ(rows[i].return_type, table[i].result);
        }
        EXPECT_EQ(rows[i].is_const, table[i].is_const);
        EXPECT_FALSE(rows[i].is_static);
        // No argument has a default, so a script must pass the full list on each call.
        EXPECT_TRUE(rows[i].default_values.empty());
    }

    const std::vector<kit::PropertyRow> props = kit::properties_of("SpriteBatch");
    ASSERT_EQ(props.size(), 1u);
    EXPECT_EQ(props[0].name, "instanced");
    EXPECT_EQ(props[0].type, Variant::BOOL);
    EXPECT_EQ(props[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    EXPECT_EQ(props[0].hint, uint32_t(PROPERTY_HINT_NONE));
    EXPECT_EQ(props[0].setter, "set_instanced");
    EXPECT_EQ(props[0].getter, "is_instanced");
    // Written through the property and read through the method, then the other way round, which
    // shows that both names reach the same flag.
    kit::set(batch, "instanced", true);
    EXPECT_TRUE(bool(kit::call(batch, "is_instanced")));
    kit::call(batch, "set_instanced", false);
    EXPECT_FALSE(bool(kit::get(batch, "instanced")));
}

// Fourth in the fixed order: only BootPresent, CrowdCore and ParticleCore may come before it.
TEST_F(SpriteBatchTest, IsRegisteredFourthAsARefCounted) {
    const std::vector<std::string> before = {"BootPresent", "CrowdCore", "ParticleCore"};
    const std::vector<kit::ClassRow> classes = kit::classes();
    const auto it = std::find_if(classes.begin(), classes.end(),
                                 [](const kit::ClassRow &c) { return c.name == "SpriteBatch"; });
    // Fatal, because the iterator is dereferenced and compared below.
    ASSERT_NE(it, classes.end());
    EXPECT_EQ(it->parent, "RefCounted");
    EXPECT_FALSE(it->is_abstract);
    for (auto c = classes.begin(); c != classes.end(); ++c) {
        const bool listed_before = std::find(before.begin(), before.end(), c->name) != before.end();
        if (c == it) continue;
        // The two truths must agree for each other class: an unlisted class registered earlier
        // fails, and so does a listed one registered later. A listed class that is absent
        // altogether is not noticed.
        EXPECT_EQ(listed_before, c < it) << c->name;
    }
}

// Every method called once by name with ordinary arguments answers without an engine error.
TEST_F(SpriteBatchTest, EveryMethodAnswersAScriptCall) {
    // Errors left over from earlier work would otherwise be counted against these calls.
    kit::clear_engine_errors();
    Frame f = row_of(3);
    const RID ci = target.rid;
    const Array texs = Array::make(body.rid);
    PackedFloat32Array quad;
    spritetest::append_quad(quad, Rect2(0, 0, 16, 16), SRC16);
    const PackedFloat32Array src = {0, 0, 16, 16};
    const PackedVector2Array place = {Vector2(1, 1)};
    const PackedColorArray tint = {WHITE};
    // The calls run in this order on one object. fig_clear precedes list_set, and list_set fills
    // list 0 before list_emit and emit_fig name it. The frame arrives with set_frame near the end,
    // so the emitters before it run on sorted keys with no sprites behind them.
    const std::vector<std::pair<std::string, std::vector<Variant>>> calls = {
        {"order", {f.keys}},
        {"sort_keys", {f.keys}},
        {"set_rims", {f.rims, CROSS, WHITE}},
        {"emit_shown", {ci, 0, WHITE}},
        {"rewind", {}},
        {"emit_until", {ci, 1.0, true, 0, WHITE}},
        {"emit_rest", {ci, 0, WHITE}},
        {"emit_by_tex", {ci, 0, WHITE}},
        {"emit_quads", {ci, body.rid, quad}},
        {"emit_shadows", {ci}},
        {"fig_clear", {}},
        {"list_set", {0, quad, texs, WHITE}},
        {"list_emit", {ci, 0}},
        {"fig_begin", {}},
        {"fig_end", {-1}},
        {"fig_quad", {body.rid, Rect2(0, 0, 16, 16), SRC16, WHITE, 3}},
        {"fig_pieces", {texs, place, src, tint, Vector2(), 1.0, false}},
        {"emit_fig", {ci, 0, WHITE, PackedVector2Array(), Vector2(), Transform2D(), false, false}},
        {"emit_pieces", {ci, texs, place, src, tint, Vector2(), 1.0, false, WHITE, PackedVector2Array()}},
        {"set_frame", {f.rects, f.mods, f.tex}},
        {"emit", {ci, PackedInt32Array({0, 1}), 0, WHITE}},
        {"set_instanced", {true}},
        {"is_instanced", {}},
        {"set_inst_off", {false}},
        {"set_rows_px", {0}},
    };
    for (const auto &[name, args] : calls) {
        const kit::CallResult result = kit::try_callv(batch, name, args);
        EXPECT_TRUE(result.ok()) << name << ": " << result.message;
    }
    EXPECT_TRUE(kit::engine_errors().empty());
    // Guards against an empty success: the calls must also have put at least one region on the
    // canvas.
    EXPECT_FALSE(regions().empty());
}

// Drawing one sprite

TEST_F(SpriteBatchTest, PassZeroDrawsShadowThenRimsInOffsetOrderThenTheSprite) {
    const Color mods[3] = {Color(1, 0.5f, 0.25f, 1), Color(0.5f, 0.5f, 1, 0.5f), Color(1, 1, 1, 0.25f)};
    const Rect2 dst(10, 20, 16, 16), src(16, 0, 16, 16);
    Frame f;
    // The last two arguments are the sort key 0 and the rim strength 0.75. That strength replaces
    // the rim colour's own alpha of 0.9 in the copies expected below.
    f.add(dst, src, {body.rid, glow.rid, flash.rid}, {mods[0], mods[1], mods[2]}, 0, 0.75f);
    const PackedVector2Array offsets = {Vector2(1, 0), Vector2(0, -1), Vector2(-2, 0)};
    const Color rim(0.2f, 0.4f, 0.6f, 0.9f);
    f.load(batch, offsets, rim);
    // A shadow record is eight floats, the destination rectangle followed by the source rectangle:
    // 20 x 6 at (8, 30), taken from (0, 10).
    sb->set_shadows({8, 30, 20, 6, 0, 10, 20, 6}, shade.rid);
    const Color tint(1, 1, 0.5f, 0.8f);
    const RID pass_tex[3] = {body.rid, glow.rid, flash.rid};

    for (int pass = 0; pass < 3; pass++) {
        SCOPED_TRACE(pass);
        clear_log();
        // emit_rest leaves the cursor at the end of the order, so without this the second pass
        // would walk no sprite and return 0.
        kit::call(batch, "rewind");
        EXPECT_EQ(int64_t(kit::call(batch, "emit_rest", target.rid, pass, tint)), 1);
        std::vector<Region> want;
        if (pass == 0) {
            // The shadow is expected in plain white: the tint reaches neither the shadow nor the
            // rim copies, only the sprite itself.
            want.push_back({Rect2(8, 30, 20, 6), shade.rid, Rect2(0, 10, 20, 6), WHITE});
            for (const Vector2 &o : offsets) {
                want.push_back(
                    {Rect2(dst.position + o, dst.size), body.rid, src, Color(rim.r, rim.g, rim.b, 0.75f)});
            }
        }
        // Modulate and tint multiply per channel. In pass 0, (1, 0.5, 0.25, 1) times (1, 1, 0.5,
        // 0.8) gives (1, 0.5, 0.125, 0.8). Passes 1 and 2 draw this region alone.
        want.push_back({dst, pass_tex[pass], src, mods[pass] * tint});
        EXPECT_EQ(regions(), want);
    }
}

// Shadows can be drawn in one go by emit_shadows or one by one under their sprites in pass 0. This
// covers the hand-over between the two: the first marks them done, and a new list or a new frame
// clears that mark.
TEST_F(SpriteBatchTest, ShadowsFollowEmitShadowsAndTheShadowList) {
    Frame f = row_of(3);
    f.load(batch);
    // Width 12, width 0 (no shadow), width NaN (drawn).
    const std::vector<float> records = {1, 2, 12, 4, 0, 0, 12,  4, 5, 6, 0,  4,
                                        0, 0, 12, 4, 9, 9, NaN, 4, 0, 0, 12, 4};
    const auto shadow_regions = [&] {
        // Shadows are recognised by their texture, which no sprite of row_of uses.
        int64_t n = 0;
        for (const Region &r : regions()) n += r.tex == shade.rid;
        return n;
    };

    sb->set_shadows(records, shade.rid);
    // Three records, two drawn: the record of width 0 is skipped and counts neither in the result
    // nor in the log.
    EXPECT_EQ(int64_t(kit::call(batch, "emit_shadows", target.rid)), 2);
    EXPECT_EQ(shadow_regions(), 2);
    EXPECT_TRUE(sb->are_shadows_done());
    clear_log();
    kit::call(batch, "emit_rest", target.rid, 0, WHITE);
    EXPECT_EQ(shadow_regions(), 0) << "drawn once already by emit_shadows";

    // Handing over the list again clears the done mark even though the values are the same, so
    // this time the shadows are drawn during the walk.
    sb->set_shadows(records, shade.rid);
    clear_log();
    kit::call(batch, "rewind");
    kit::call(batch, "emit_rest", target.rid, 0, WHITE);
    // Three sprites and two shadows, in the order shadow 0, body 0, body 1, shadow 2, body 2. Each
    // shadow comes directly before its own sprite, so it can cover sprites drawn earlier.
    ASSERT_EQ(regions().size(), 5u);
    EXPECT_EQ(regions()[0].tex, shade.rid);
    EXPECT_EQ(regions()[2].tex, body.rid) << "sprite 1 has no shadow";
    EXPECT_EQ(regions()[3].tex, shade.rid);
    EXPECT_TRUE(std::isnan(regions()[3].dst.size.x));

    // A new frame empties the shadow list.
    kit::call(batch, "set_frame", f.rects, f.mods, f.tex);
    EXPECT_FALSE(sb->are_shadows_done());
    clear_log();
    EXPECT_EQ(int64_t(kit::call(batch, "emit_shadows", target.rid)), 0);
    EXPECT_TRUE(regions().empty());
}

// A shadow list without a valid texture draws nothing, neither per sprite nor through emit_shadows, instead
// of white boxes under the sprites.
TEST_F(SpriteBatchTest, ShadowsWithoutAShadowTextureAreNotDrawn) {
    // Both drawing paths are covered, because shadows could slip into the batcher's queue as well
    // as into direct regions.
    for (bool instanced : {false, true}) {
        SCOPED_TRACE(instanced);
        kit::call(batch, "set_instanced", instanced);
        row_of(2).load(batch);
        // Two complete records of width 12, so the missing texture is the only reason for not
        // drawing them.
        sb->set_shadows({1, 2, 12, 4, 0, 0, 12, 4, 5, 6, 12, 4, 0, 0, 12, 4}, RID());
        clear_log();
        kit::call(batch, "emit_rest", target.rid, 0, WHITE);
        const std::vector<kit::CanvasCmd> &log = kit::canvas_log(target.rid);
        const std::vector<std::string> names = names_of(log);
        EXPECT_EQ(std::count(names.begin(), names.end(), "canvas_item_add_rect"), 0);
        for (const Region &r : regions()) EXPECT_EQ(r.tex, body.rid);
        if (instanced) {
            ASSERT_EQ(multimeshes_of(log).size(), 1u);
            // Two sprites make two instances; a third or fourth would be a shadow that had been
            // queued.
            EXPECT_EQ(kit::multimesh_info(multimeshes_of(log)[0].multimesh).visible_instances, 2);
        } else {
            EXPECT_EQ(regions().size(), 2u);
        }
        EXPECT_EQ(int64_t(kit::call(batch, "emit_shadows", target.rid)), 0);
        // The list is marked done although nothing was drawn.
        EXPECT_TRUE(sb->are_shadows_done());
    }
}

// The key walk

TEST_F(SpriteBatchTest, EmitUntilWalksKeyRangesInOrder) {
    Frame f;
    // Sorted, these keys give the sprites 1, 3, 2, 4, 0, 5: the ties at 1 and at 2 keep index
    // order.
    const float keys[6] = {3, 1, 2, 1, 2, 5};
    for (int i = 0; i < 6; i++) {
        // Sprite 4 has no pass-0 texture: walked over and counted, not drawn.
        f.add(Rect2(float(20 * i), 10, 16, 16), SRC16, {i == 4 ? RID() : body.rid, RID(), RID()},
              {WHITE, WHITE, WHITE}, keys[i]);
    }
    f.load(batch);
    EXPECT_EQ(PackedInt32Array(kit::call(batch, "order", f.keys)), PackedInt32Array({1, 3, 2, 4, 0, 5}));

    // `walked` counts the sprites the cursor passed, `drawn` those that reached the canvas, and
    // `cursor` is the position in the sorted order after the step.
    struct Step {
        const char *what;
        double key;
        bool inclusive;
        int64_t walked;
        std::vector<int> drawn;
        int32_t cursor;
    };
    // The steps share one cursor and there is no rewind between them, so each starts where the one
    // before it stopped. For example, the step with key 2.5 starts at position 2 and passes
    // sprites 2 and 4, but draws only sprite 2. Reordering or removing a row changes the expected
    // values of those after it.
    const std::vector<Step> steps = {
        {"below the first key", 0.5, true, 0, {}, 0},
        {"equal key, exclusive", 1, false, 0, {}, 0},
        {"equal key, inclusive: equal keys in index order", 1, true, 2, {1, 3}, 2},
        {"exclusive stops before the next equal key", 2, false, 0, {}, 2},
        {"a skipped sprite still counts", 2.5, false, 2, {2}, 4},
        {"at the end", 1e9, true, 2, {0, 5}, 6},
        {"past the end", 1e9, true, 0, {}, 6},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        clear_log();
        EXPECT_EQ(int64_t(kit::call(batch, "emit_until", target.rid, s.key, s.inclusive, 0, WHITE)),
                  s.walked);
        EXPECT_EQ(drawn_sprites(), s.drawn);
        EXPECT_EQ(sb->get_cursor(), s.cursor);
    }

    kit::call(batch, "rewind");
    clear_log();
    // Key 2 inclusive takes four sprites from the start and emit_rest the remaining two. The log
    // is not cleared in between, so it must hold the whole order without a gap or a repeat, less
    // sprite 4 with its missing texture.
    EXPECT_EQ(int64_t(kit::call(batch, "emit_until", target.rid, 2.0, true, 0, WHITE)), 4);
    EXPECT_EQ(int64_t(kit::call(batch, "emit_rest", target.rid, 0, WHITE)), 2);
    EXPECT_EQ(drawn_sprites(), std::vector<int>({1, 3, 2, 0, 5}));
    EXPECT_EQ(int64_t(kit::call(batch, "emit_rest", target.rid, 0, WHITE)), 0);
}

// The order of a stable sort by ascending key; NaN keys, for which "<" is no order at all, come after all
// others in index order.
TEST_F(SpriteBatchTest, SortIsStableWithNaNKeysLast) {
    struct Case {
        PackedFloat32Array keys;
        PackedInt32Array want;
    };
    // The cases pick keys where a shortcut would show. Both zeros are equal and keep index order.
    // A negative NaN must still go last, though its bit pattern could sort it below -INF. The
    // subnormals near 1e-45 must stay distinct from 0: flushed to zero, the three keys would tie
    // and give 0, 1, 2 instead of 1, 2, 0.
    const std::vector<Case> cases = {
        {{}, {}},
        {{NaN, 1, NaN, 0}, {3, 1, 0, 2}},
        {{-0.0f, 0.0f, -1, -0.0f}, {2, 0, 1, 3}},
        {{INF, NaN, -INF, -NaN, 0}, {2, 4, 0, 1, 3}},
        {{1e-45f, -1e-45f, 0}, {1, 2, 0}},
        {{-2, -3, -2, 7, -3}, {1, 4, 0, 2, 3}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PackedInt32Array(kit::call(batch, "order", c.keys)), c.want);
    }

    // A fixed seed gives the same keys on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    PackedFloat32Array keys;
    for (int i = 0; i < 3000; i++) {
        const uint32_t pick = rng() % 100;
        // About five in a hundred keys are NaN and three are negative zero. The rest are quarter
        // steps from -50 to 49.75, at most 400 different values for 3000 keys, so ties are
        // plentiful and an unstable sort would be caught.
        keys.push_back(pick < 5 ? NaN : pick < 8 ? -0.0f : float(int(rng() % 400) - 200) * 0.25f);
    }
    std::vector<int32_t> want(size_t(keys.size()));
    std::iota(want.begin(), want.end(), 0);
    // A strict weak order, as std::stable_sort requires: a NaN comes before nothing, a number
    // comes before a NaN, and two NaNs are equal. With plain "<" a NaN would be equal to every
    // number, which is not transitive.
    const auto before = [&](int32_t a, int32_t b) {
        const float ka = keys[a], kb = keys[b];
        return !std::isnan(ka) && (std::isnan(kb) || ka < kb);
    };
    std::stable_sort(want.begin(), want.end(), before);
    kit::call(batch, "sort_keys", keys);
    // sort_keys stores the order in the batch and order returns it to the caller; both must match
    // the reference.
    EXPECT_EQ(sb->get_draw_order(), want);
    const PackedInt32Array ordered = kit::call(batch, "order", keys);
    EXPECT_EQ(std::vector<int32_t>(ordered.ptr(), ordered.ptr() + ordered.size()), want);
}

// A script may ask for an order in the middle of a key walk. The stored order and the cursor must
// survive that.
TEST_F(SpriteBatchTest, OrderChangesNothingInTheBatch) {
    row_of(3).load(batch);
    // Keys are 0, 1 and 2, so this walks past sprite 0 alone and leaves the cursor at 1, a value a
    // hidden re-sort or rewind would disturb.
    kit::call(batch, "emit_until", target.rid, 0.5, true, 0, WHITE);
    EXPECT_EQ(PackedInt32Array(kit::call(batch, "order", PackedFloat32Array({2, 1, 0}))),
              PackedInt32Array({2, 1, 0}));
    EXPECT_EQ(sb->get_draw_order(), std::vector<int32_t>({0, 1, 2}));
    EXPECT_EQ(sb->get_cursor(), 1);
}

// Passes out of range

// Entry 3i + pass names the texture and modulate: a pass of 3 reaches the next sprite's pass 0, a negative
// pass reaches earlier sprites' entries, and an entry below 0 is never read.
TEST_F(SpriteBatchTest, PassesBeyondTwoReachOtherEntriesButNeverBelowZero) {
    Frame f;
    for (int i = 0; i < 3; i++) {
        std::array<Color, 3> mods;
        // Entry e gets the red value (e + 1) / 16, which a float holds exactly, so the colour in
        // the log tells which entry was read. entries_drawn turns it back: 6/16 times 16, less 1,
        // is entry 5.
        for (int p = 0; p < 3; p++) mods[size_t(p)] = Color(float(3 * i + p + 1) / 16, 0, 0, 1);
        f.add(Rect2(float(20 * i), 10, 16, 16), SRC16, {body.rid, body.rid, body.rid}, mods, float(i));
    }
    f.load(batch);
    const auto entries_drawn = [&] {
        std::vector<int> out;
        for (const Region &r : regions()) out.push_back(int(std::lround(r.col.r * 16)) - 1);
        return out;
    };
    struct Case {
        int64_t pass;
        std::vector<int> entries;
    };
    // With three sprites, pass -1 asks for entries -1, 2 and 5, and the first is dropped. Pass 3
    // asks for 3, 6 and 9, and 9 lies past the end. Pass -7 gives -7, -4 and -1, so nothing is
    // left. The two extremes check that adding 3i to the pass does not wrap round into the valid
    // range.
    const std::vector<Case> cases = {
        {-1, {2, 5}},
        {-3, {0, 3}},
        {-7, {}},
        {3, {3, 6}},
        {std::numeric_limits<int64_t>::min(), {}},
        {std::numeric_limits<int64_t>::max(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pass);
        clear_log();
        kit::call(batch, "rewind");
        // The walk counts its three sprites whether or not their entries exist, while emit_shown
        // below counts only those whose modulate entry exists and is visible.
        EXPECT_EQ(int64_t(kit::call(batch, "emit_rest", target.rid, c.pass, WHITE)), 3);
        EXPECT_EQ(entries_drawn(), c.entries);
        clear_log();
        EXPECT_EQ(int64_t(kit::call(batch, "emit_shown", target.rid, c.pass, WHITE)),
                  int64_t(c.entries.size()));
        EXPECT_EQ(entries_drawn(), c.entries);
        clear_log();
        EXPECT_EQ(int64_t(kit::call(batch, "emit_by_tex", target.rid, c.pass, WHITE)), 3);
        EXPECT_EQ(entries_drawn(), c.entries);
        // emit is stricter than the others: for these passes it draws nothing at all, even where
        // the entry arithmetic would land on valid data.
        EXPECT_EQ(int64_t(kit::call(batch, "emit", target.rid, PackedInt32Array({0, 1, 2}), c.pass, WHITE)),
                  0);
    }
}

// The other selections

TEST_F(SpriteBatchTest, EmitShownDrawsSpritesWithAVisibleModulate) {
    Frame f;
    // Pass 1 alphas. Zero and the negative value both count as invisible, which leaves sprites 0
    // and 2.
    const float alphas[4] = {1, 0, 0.5f, -1};
    for (int i = 0; i < 4; i++) {
        // Sprite 2 has no pass-1 texture: counted for its visible modulate, not drawn.
        f.add(Rect2(float(20 * i), 10, 16, 16), SRC16, {body.rid, i == 2 ? RID() : glow.rid, RID()},
              {WHITE, Color(1, 1, 1, alphas[i]), WHITE}, float(4 - i));
    }
    f.load(batch);
    // The keys fall with the index, so sprite 3 has key 1 and is walked first. That puts the
    // cursor at 1, a position emit_shown must not move.
    kit::call(batch, "emit_until", target.rid, 1.0, true, 0, WHITE);
    clear_log();
    EXPECT_EQ(int64_t(kit::call(batch, "emit_shown", target.rid, 1, WHITE)), 2);
    EXPECT_EQ(drawn_sprites(), std::vector<int>({0}));
    EXPECT_EQ(sb->get_cursor(), 1) << "emit_shown leaves the key walk alone";
}

// Grouping by texture keeps instanced draws few. The test fixes the order of the groups and the
// order within each group, first from direct regions and then from one multimesh per texture.
TEST_F(SpriteBatchTest, EmitByTexDrawsGroupedByTextureIdInIndexOrder) {
    // The expected order below holds only if the ids rise in this way, so a change in how the
    // textures are created stops the test here with a clear cause.
    ASSERT_LT(body.rid.get_id(), glow.rid.get_id());
    ASSERT_LT(glow.rid.get_id(), flash.rid.get_id());
    Frame f;
    const RID pass0[5] = {flash.rid, body.rid, RID(), flash.rid, glow.rid};
    for (int i = 0; i < 5; i++) {
        // The keys fall as the index rises, so drawing in key order would show up as a reversed
        // result.
        f.add(Rect2(float(20 * i), 10, 16, 16), SRC16, {pass0[i], RID(), RID()}, {WHITE, WHITE, WHITE},
              float(-i));
    }
    // A sixth rectangle without texture entries sorts with id 0 and is skipped.
    spritetest::append_quad(f.rects, Rect2(100, 10, 16, 16), SRC16);
    f.load(batch);

    // The count is that of the rectangles, six, including sprite 2 without a texture and the sixth
    // without entries. Only four reach the canvas: body 1, glow 4, then flash 0 and 3 in index
    // order.
    EXPECT_EQ(int64_t(kit::call(batch, "emit_by_tex", target.rid, 0, WHITE)), 6);
    EXPECT_EQ(drawn_sprites(), std::vector<int>({1, 4, 0, 3}));

    kit::call(batch, "set_instanced", true);
    clear_log();
    EXPECT_EQ(int64_t(kit::call(batch, "emit_by_tex", target.rid, 0, WHITE)), 6);
    const std::vector<spritetest::MultimeshDraw> draws = multimeshes_of(kit::canvas_log(target.rid));
    // One draw per texture: the two flash sprites share a multimesh, and the sprites without a
    // texture add none.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].texture, body.rid);
    EXPECT_EQ(draws[1].texture, glow.rid);
    EXPECT_EQ(draws[2].texture, flash.rid);
}

// emit is the plain path for a caller that picks its own indices. Shadows, rims and instancing are
// all switched on here precisely so that their absence from the log means something.
TEST_F(SpriteBatchTest, EmitDrawsTheGivenIndicesDirectlyWithoutShadowOrRim) {
    Frame f = row_of(3);
    f.rims = PackedFloat32Array({1, 1, 1});
    f.load(batch, CROSS, WHITE);
    // 24 floats of 4 are three complete records of width 4, so every sprite has a shadow that
    // could be drawn.
    sb->set_shadows(std::vector<float>(24, 4.0f), shade.rid);
    kit::call(batch, "set_instanced", true);
    const Color tint(0.5f, 1, 1, 1);
    // Indices 7 and -1 lie outside the frame and are skipped without being counted. Sprite 2 is
    // given twice and drawn twice, so the result is 3, in the order given.
    EXPECT_EQ(int64_t(kit::call(batch, "emit", target.rid, PackedInt32Array({2, 0, 7, -1, 2}), 0, tint)), 3);
    EXPECT_EQ(drawn_sprites(), std::vector<int>({2, 0, 2}));
    for (const Region &r : regions()) EXPECT_EQ(r.col, tint);
    EXPECT_TRUE(multimeshes_of(kit::canvas_log(target.rid)).empty());
}

// The same record list goes through the direct and the instanced path, and both must return the
// number of complete records.
TEST_F(SpriteBatchTest, EmitQuadsDrawsRecordsInWhite) {
    PackedFloat32Array quads;
    spritetest::append_quad(quads, Rect2(0, 0, 16, 16), SRC16);
    // A negative width mirrors the quad; it reaches the canvas unchanged rather than being
    // normalised.
    spritetest::append_quad(quads, Rect2(20, 0, -16, 16), Rect2(16, 0, 16, 16));
    quads.push_back(99); // an incomplete record is ignored

    EXPECT_EQ(int64_t(kit::call(batch, "emit_quads", target.rid, body.rid, quads)), 2);
    EXPECT_EQ(regions(),
              std::vector<Region>({{Rect2(0, 0, 16, 16), body.rid, SRC16, WHITE},
                                   {Rect2(20, 0, -16, 16), body.rid, Rect2(16, 0, 16, 16), WHITE}}));

    kit::call(batch, "set_instanced", true);
    clear_log();
    EXPECT_EQ(int64_t(kit::call(batch, "emit_quads", target.rid, body.rid, quads)), 2);
    const std::vector<spritetest::MultimeshDraw> draws = multimeshes_of(kit::canvas_log(target.rid));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(kit::multimesh_info(draws[0].multimesh).visible_instances, 2);
    clear_log();
    EXPECT_EQ(int64_t(kit::call(batch, "emit_quads", target.rid, body.rid, PackedFloat32Array())), 0);
    // An empty list leaves no trace in the log, not even an empty multimesh draw.
    EXPECT_TRUE(kit::canvas_log(target.rid).empty());
}

// Pieces are drawn in list order and, within a piece, in offset order, so a later piece covers all
// copies of an earlier one.
TEST_F(SpriteBatchTest, EmitPiecesPlacesEachPieceOncePerOffset) {
    // Three textures but two places: two pieces. The second texture is an object, converted to its RID.
    const Array texs = Array::make(body.rid, glow.object, flash.rid);
    const PackedVector2Array place = {Vector2(1, 2), Vector2(3, 4)};
    // Four floats per piece, a source rectangle. The third record has no place to go with it and
    // stays unused.
    const PackedFloat32Array src = {0, 0, 8, 6, 8, 8, 4, 2, 0, 0, 1, 1};
    const PackedColorArray tint = {Color(1, 0.5f, 1, 1), Color(1, 1, 0.5f, 0.5f), WHITE};
    const Vector2 top(10, 20);
    const Color mod(0.5f, 1, 1, 1);
    kit::call(batch, "set_instanced", true);
    struct Case {
        const char *what;
        PackedVector2Array offs;
        bool flip;
    };
    const std::vector<Case> cases = {
        {"no offsets", {}, false},
        {"flipped", {}, true},
        {"two offsets", {Vector2(-1, 0), Vector2(0, 5)}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_log();
        kit::call(batch, "emit_pieces", target.rid, texs, place, src, tint, top, 1.5, c.flip, mod, c.offs);
        std::vector<Region> want;
        const RID piece_tex[2] = {body.rid, glow.rid};
        for (int j = 0; j < 2; j++) {
            const Rect2 piece_src(src[4 * j], src[4 * j + 1], src[4 * j + 2], src[4 * j + 3]);
            const float w = piece_src.size.x * 1.5f;
            // The factor scales the size but not the place. Piece 0 has an 8 x 6 source, so at 1.5
            // it becomes 12 x 9 at (10, 20) + (1, 2) = (11, 22). Flipping negates the width and
            // leaves the position as it is.
            const Rect2 dst(top + place[j], Vector2(c.flip ? -w : w, piece_src.size.y * 1.5f));
            // No offsets means one copy in place. With offsets, the copies replace that one rather
            // than adding to it.
            if (c.offs.is_empty()) want.push_back({dst, piece_tex[j], piece_src, mod * tint[j]});
            for (int64_t k = 0; k < c.offs.size(); k++) {
                want.push_back(
                    {Rect2(dst.position + c.offs[k], dst.size), piece_tex[j], piece_src, mod * tint[j]});
            }
        }
        EXPECT_EQ(regions(), want);
        EXPECT_TRUE(multimeshes_of(kit::canvas_log(target.rid)).empty())
            << "pieces are always drawn directly";
    }
    clear_log();
    // The number of pieces is limited by the shorter of textures and places, so an empty texture
    // list draws nothing.
    kit::call(batch, "emit_pieces", target.rid, Array(), place, src, tint, top, 1.0, false, mod,
              PackedVector2Array());
    EXPECT_TRUE(regions().empty());
}

// Rims on the batched path

TEST_F(SpriteBatchTest, RimMirroringAndPadFollowTheOffsets) {
    struct Case {
        PackedVector2Array offsets;
        bool mirrored;
        float pad;
    };
    // A set is mirrored when for each offset (x, y) it also holds (-x, y); the empty set is not.
    // (0, 2) is its own mirror image, also with -0 for x. (1, 2) with (-1, -2) is symmetric about
    // the point only and fails. The pad is the largest absolute component: 3 for the set whose y
    // values are -2, 3 and -2.
    const std::vector<Case> cases = {
        {{}, false, 0},
        {{Vector2(1, 0)}, false, 1},
        {{Vector2(0, 2)}, true, 2},
        {{Vector2(-0.0f, 1)}, true, 1},
        {{Vector2(1, 0), Vector2(-1, 0)}, true, 1},
        {{Vector2(1, -2), Vector2(0, 3), Vector2(-1, -2)}, true, 3},
        {{Vector2(1, 2), Vector2(-1, -2)}, false, 2},
        {CROSS, true, 1},
    };
    const Color rim(0.1f, 0.2f, 0.3f, 0.4f);
    for (const Case &c : cases) {
        kit::call(batch, "set_rims", PackedFloat32Array(), c.offsets, rim);
        EXPECT_EQ(sb->is_rim_mirrored(), c.mirrored) << c.offsets.size();
        EXPECT_EQ(sb->get_batch().rim_pad, c.pad);
        EXPECT_EQ(sb->get_batch().rim_color, rim);
        std::vector<Vector2> offsets;
        for (int64_t k = 0; k < c.offsets.size(); k++) offsets.push_back(c.offsets[k]);
        EXPECT_EQ(sb->get_batch().rim_offsets, offsets);
    }
}

// A rim may travel inside the sprite's own instance or be drawn as separate copies beneath it. The
// cases change one condition at a time to show which of them force the copies: scaling,
// transparency and offsets without mirror symmetry.
TEST_F(SpriteBatchTest, InstancedRimRidesInTheInstanceOnlyWhenItFits) {
    kit::call(batch, "set_instanced", true);
    struct Case {
        const char *what;
        PackedVector2Array offsets;
        Rect2 dst;
        float mod_alpha;
        float tint_alpha;
        bool rides;
        // The two decisions are separate: a half transparent sprite loses the riding rim but is
        // still batched, while the doubled sprite is drawn as a plain region too.
        bool sprite_batched; // when the rim does not ride
    };
    const std::vector<Case> cases = {
        {"mirror-symmetric, unscaled, opaque", CROSS, Rect2(10, 10, 16, 16), 1, 1, true, true},
        {"mirrored sprite", CROSS, Rect2(10, 10, -16, 16), 1, 1, true, true},
        {"alphas multiply to 1", CROSS, Rect2(10, 10, 16, 16), 2, 0.5f, true, true},
        {"twice the size", CROSS, Rect2(10, 10, 32, 32), 1, 1, false, false},
        {"half transparent", CROSS, Rect2(10, 10, 16, 16), 0.5f, 1, false, true},
        {"not mirror-symmetric", {Vector2(1, 0)}, Rect2(10, 10, 16, 16), 1, 1, false, true},
    };
    const Color rim(0.9f, 0.1f, 0.1f, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Frame f;
        f.add(c.dst, SRC16, {body.rid, RID(), RID()}, {Color(1, 1, 1, c.mod_alpha), WHITE, WHITE}, 0, 0.6f);
        f.load(batch, c.offsets, rim);
        clear_log();
        kit::call(batch, "emit_rest", target.rid, 0, Color(1, 1, 1, c.tint_alpha));
        const std::vector<kit::CanvasCmd> &log = kit::canvas_log(target.rid);
        std::vector<std::string> want;
        // Without riding, one region per offset precedes the sprite, so the CROSS cases expect
        // four regions and then the sprite's own command.
        if (!c.rides) want.assign(size_t(c.offsets.size()), REGION);
        want.push_back(c.rides || c.sprite_batched ? MULTIMESH : REGION);
        ASSERT_EQ(names_of(log), want);
        const std::vector<Region> rims = regions_of(log);
        for (int64_t k = 0; !c.rides && k < c.offsets.size(); k++) {
            EXPECT_EQ(rims[size_t(k)], (Region{Rect2(c.dst.position + c.offsets[k], c.dst.size), body.rid,
                                               SRC16, Color(rim.r, rim.g, rim.b, 0.6f)}));
        }
        if (c.rides || c.sprite_batched) {
            const auto inst =
                spritetest::instance_of(kit::multimesh_buffer(multimeshes_of(log)[0].multimesh), 0);
            // A riding rim is packed into the alpha slot on top of the opaque sprite: 1 plus the
            // strength 0.6 gives 1.6. This is why the sprite has to be opaque, since a lower alpha
            // could not be told apart from the sum. Without a rim the slot holds the plain
            // product, 0.5 for the half transparent case.
            EXPECT_FLOAT_EQ(inst[11], c.rides ? 1.6f : c.mod_alpha * c.tint_alpha);
            // The sign of this slot goes with the riding rim, so an instance without one must not
            // be negative here.
            EXPECT_EQ(inst[15] < 0, c.rides);
        }
    }
}

// Direct rim copies keep their place: what was queued before them is flushed underneath first.
TEST_F(SpriteBatchTest, DirectRimCopiesFlushTheQueueBeneathThem) {
    kit::call(batch, "set_instanced", true);
    Frame f;
    f.add(Rect2(0, 0, 16, 16), SRC16, {body.rid, RID(), RID()}, {WHITE, WHITE, WHITE}, 0);
    // Alpha 0.5 keeps the rim of strength 1 from riding, so this middle sprite is the one that
    // needs direct copies.
    f.add(Rect2(20, 0, 16, 16), SRC16, {body.rid, RID(), RID()}, {Color(1, 1, 1, 0.5f), WHITE, WHITE}, 1, 1);
    f.add(Rect2(40, 0, 16, 16), SRC16, {body.rid, RID(), RID()}, {WHITE, WHITE, WHITE}, 2);
    f.load(batch, CROSS, WHITE);
    kit::call(batch, "emit_rest", target.rid, 0, WHITE);
    const std::vector<kit::CanvasCmd> &log = kit::canvas_log(target.rid);
    // Sprite 0 is already queued when the copies for sprite 1 are due. It is drawn first, then the
    // four copies, and sprites 1 and 2 share the second multimesh. Without the early flush, sprite
    // 0 would land on top of the rim.
    EXPECT_EQ(names_of(log),
              std::vector<std::string>({MULTIMESH, REGION, REGION, REGION, REGION, MULTIMESH}));
    const std::vector<spritetest::MultimeshDraw> draws = multimeshes_of(log);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(kit::multimesh_info(draws[0].multimesh).visible_instances, 1);
    EXPECT_EQ(kit::multimesh_info(draws[1].multimesh).visible_instances, 2);
}

// Filling the frame

TEST_F(SpriteBatchTest, SetFrameReplacesSpritesAndShadowsButKeepsTheOrder) {
    Frame f = row_of(3);
    f.load(batch);
    sb->set_shadows(std::vector<float>(24, 4.0f), shade.rid);
    // Sets the done mark, so that the check after set_frame shows it being cleared.
    kit::call(batch, "emit_shadows", target.rid);
    // Textures given as objects become their RIDs; a missing entry leaves that sprite out.
    Frame g = row_of(3);
    // Four entries where three sprites would need nine. Pass 0 reads entries 0, 3 and 6: body for
    // sprite 0, glow for sprite 1, and nothing for sprite 2.
    g.tex = Array::make(body.object, body.object, body.object, glow.object);
    kit::call(batch, "set_frame", g.rects, g.mods, g.tex);
    EXPECT_FALSE(sb->are_shadows_done());
    // set_frame takes no keys, so the order sorted for the first frame stays in force. A script
    // whose keys have changed has to call sort_keys as well.
    EXPECT_EQ(sb->get_draw_order(), std::vector<int32_t>({0, 1, 2}));
    clear_log();
    kit::call(batch, "emit_rest", target.rid, 0, WHITE);
    EXPECT_EQ(drawn_sprites(), std::vector<int>({0, 1}));
    EXPECT_EQ(regions()[1].tex, glow.rid);
}

// prepare is the native way to hand over a whole frame in one call: rectangles, colours, textures,
// keys and rims. It must leave nothing of the earlier state behind.
TEST_F(SpriteBatchTest, PrepareReplacesTheFrameAndSortsIt) {
    // Leftovers that must vanish: an offset of (5, 5) is neither mirrored nor part of CROSS, and
    // the shadow list below has two visible records.
    kit::call(batch, "set_rims", PackedFloat32Array({1}), PackedVector2Array({Vector2(5, 5)}), WHITE);
    sb->set_shadows(std::vector<float>(16, 4.0f), shade.rid);
    Frame f = row_of(3);
    PackedFloat32Array rects = f.rects;
    PackedColorArray mods = f.mods;
    const std::vector<RID> tex(9, body.rid);
    const Color rim(0, 1, 0, 1);
    // The keys 2, 0, 1 sort to the sprites 1, 2, 0, and the strengths give a rim to sprite 1
    // alone.
    sb->prepare(rects, mods, tex, {2, 0, 1}, {0, 0.5f, 0}, rim, CROSS);

    EXPECT_EQ(sb->get_draw_order(), std::vector<int32_t>({1, 2, 0}));
    EXPECT_EQ(sb->get_cursor(), 0);
    EXPECT_TRUE(sb->is_rim_mirrored());
    EXPECT_EQ(sb->get_batch().rim_color, rim);
    // The caller keeps its lists and may write them for the next frame; the batch drew what it was given.
    rects.ptrw()[0] = 500;
    mods.ptrw()[0] = Color(0, 0, 0, 0);
    kit::call(batch, "emit_rest", target.rid, 0, WHITE);
    const std::vector<Region> drawn = regions();
    ASSERT_EQ(drawn.size(), 3u + 4u) << "no shadows, four rim copies on sprite 1";
    EXPECT_EQ(drawn.back(), (Region{Rect2(0, 10, 16, 16), body.rid, SRC16, WHITE}));
    // Sprite 1 comes first in the order, so the first four regions are its rim copies: the rim's
    // green with the strength 0.5 as alpha.
    EXPECT_EQ(drawn[1].col, Color(0, 1, 0, 0.5f));

    // One record for three sprites is allowed; the sprites beyond the list have no shadow.
    sb->set_shadows({1, 1, 4, 4, 0, 0, 4, 4}, shade.rid);
    EXPECT_FALSE(sb->are_shadows_done());
    EXPECT_EQ(int64_t(kit::call(batch, "emit_shadows", target.rid)), 1);
}

// An empty frame still flushes the batch from every emitter, except emit_shadows without a texture.
TEST_F(SpriteBatchTest, EmptyFrameEmittersReturnZeroAndStillFlush) {
    kit::call_static("NProfApi", "enable", true);
    // A valid shadow texture with no records, so emit_shadows goes past its texture check and
    // reaches the flush.
    sb->set_shadows({}, shade.rid);
    struct Case {
        const char *method;
        std::vector<Variant> args;
        int64_t flushes;
    };
    const RID ci = target.rid;
    const std::vector<Case> cases = {
        {"emit_until", {ci, 10.0, true, 0, WHITE}, 1},
        {"emit_rest", {ci, 0, WHITE}, 1},
        {"emit_shown", {ci, 0, WHITE}, 1},
        {"emit_by_tex", {ci, 0, WHITE}, 1},
        {"emit_quads", {ci, body.rid, PackedFloat32Array()}, 1},
        {"emit_shadows", {ci}, 1},
    };
    for (const Case &c : cases) {
        // take returns the counts gathered so far and starts again from zero, so this discards
        // what came before and the next one sees a single call.
        kit::call_static("NProfApi", "take");
        EXPECT_EQ(int64_t(kit::try_callv(batch, c.method, c.args).value), 0) << c.method;
        const Dictionary zones = kit::call_static("NProfApi", "take");
        EXPECT_EQ(int64_t(Array(zones["inst_flush"])[1]), c.flushes) << c.method;
    }
    sb->set_shadows({}, RID());
    kit::call_static("NProfApi", "take");
    EXPECT_EQ(int64_t(kit::call(batch, "emit_shadows", ci)), 0);
    const Dictionary zones = kit::call_static("NProfApi", "take");
    // Profiling is switched on by a static call and is not tied to this fixture, so it has to be
    // switched off before the test ends.
    kit::call_static("NProfApi", "enable", false);
    EXPECT_EQ(int64_t(Array(zones["inst_flush"])[1]), 0);
    EXPECT_TRUE(kit::canvas_log(ci).empty());
}

// Zone 7 times the seven emitters, early returns included, and nothing else.
TEST_F(SpriteBatchTest, TheSevenEmittersAreTimed) {
    row_of(2).load(batch);
    kit::call_static("NProfApi", "enable", true);
    // Drops whatever was counted while the frame was set up.
    kit::call_static("NProfApi", "take");
    const RID ci = target.rid;
    kit::call(batch, "emit_until", ci, 0.0, true, 0, WHITE);
    kit::call(batch, "emit_rest", ci, 0, WHITE);
    kit::call(batch, "emit_shown", ci, 0, WHITE);
    kit::call(batch, "emit_by_tex", ci, 0, WHITE);
    kit::call(batch, "emit_quads", ci, body.rid, PackedFloat32Array());
    kit::call(batch, "emit_shadows", ci); // no shadow texture: returns at once
    // List 5 was never filled, so there is nothing to draw, yet the call still counts as one timed
    // emitter.
    kit::call(batch, "emit_fig", ci, 5, WHITE, PackedVector2Array(), Vector2(), Transform2D(), false, false);
    // This call and the two below it, list_emit and emit_pieces, are not among the timed emitters.
    // They are made here so that timing them by mistake would raise the count above 7.
    kit::call(batch, "emit", ci, PackedInt32Array({0}), 0, WHITE);
    kit::call(batch, "list_emit", ci, 0);
    kit::call(batch, "emit_pieces", ci, Array(), PackedVector2Array(), PackedFloat32Array(),
              PackedColorArray(), Vector2(), 1.0, false, WHITE, PackedVector2Array());
    const Dictionary zones = kit::call_static("NProfApi", "take");
    kit::call_static("NProfApi", "enable", false);
    EXPECT_EQ(int64_t(Array(zones["sb_emit"])[1]), 7);
}

// The off switch is set on one object and obeyed by another, whose own instanced flag is on; the
// process-wide switch wins.
TEST_F(SpriteBatchTest, SwitchesAreProcessWide) {
    const Variant other = kit::make("SpriteBatch");
    kit::call(other, "set_inst_off", true);
    EXPECT_TRUE(QuadBatch::inst_off);
    kit::call(batch, "set_instanced", true);
    row_of(2).load(batch);
    kit::call(batch, "emit_rest", target.rid, 0, WHITE);
    EXPECT_TRUE(multimeshes_of(kit::canvas_log(target.rid)).empty());
    EXPECT_EQ(regions().size(), 2u);

    struct Case {
        int64_t on;
        int32_t stored;
    };
    // Values beyond 32 bits stay unknown modes instead of wrapping onto 1, 2 or 3.
    for (const Case &c : std::vector<Case>{{2, 2},
                                           {(int64_t(1) << 32) + 1, std::numeric_limits<int32_t>::max()},
                                           {-(int64_t(1) << 40), std::numeric_limits<int32_t>::min()}}) {
        // The value is clamped to 32 bits, not cut off. The low 32 bits of 2^32 + 1 are 1, a known
        // mode, but the stored value is the largest int32. -2^40 would be cut to 0 and is stored
        // as the smallest.
        kit::call(other, "set_rows_px", c.on);
        EXPECT_EQ(QuadBatch::rows_px, c.stored);
    }
}

// Recording

// While a recorder is active SpriteBatch's own regions still reach the server; only the quads it hands to
// its batcher are recorded. A rim drawn as copies therefore stays on the canvas and is missing from the
// recording.
TEST_F(SpriteBatchTest, WithARecorderActiveOnlyBatchedQuadsAreRecorded) {
    const Variant rec = kit::make("DrawRec");
    // A plain pointer into the object held by `rec`, used to look at the recorded commands
    // directly.
    const oskel::DrawRec *recorder = Object::cast_to<oskel::DrawRec>(static_cast<Object *>(rec));
    Frame f = row_of(2);
    f.mods[0] = Color(1, 1, 1, 0.5f); // its rim cannot ride in an instance
    f.rims = PackedFloat32Array({1, 0});
    f.load(batch, CROSS, WHITE);

    kit::call(rec, "begin", 0);
    kit::call(batch, "emit_rest", target.rid, 0, WHITE);
    // Instancing is still off, so the two sprites and the four rim copies of sprite 0 all go
    // straight to the canvas and slot 0 stays empty.
    EXPECT_EQ(regions().size(), 2u + 4u);
    EXPECT_TRUE(recorder->slot(0)->cmds.empty());

    kit::call(batch, "set_instanced", true);
    clear_log();
    kit::call(batch, "rewind");
    kit::call(batch, "emit_rest", target.rid, 0, WHITE);
    kit::call(batch, "emit", target.rid, PackedInt32Array({1}), 0, WHITE);
    kit::call(rec, "end");
    // This time both sprites go through the batcher and are recorded. The canvas gets the four rim
    // copies, plus the one region from emit, which bypasses the batcher.
    EXPECT_EQ(regions().size(), 4u + 1u) << "the rim copies and emit's region";
    EXPECT_TRUE(multimeshes_of(kit::canvas_log(target.rid)).empty());
    ASSERT_EQ(recorder->slot(0)->cmds.size(), 2u);
    // Recorded quads are stored as texture regions, one command per sprite, and not as a multimesh
    // draw.
    for (const oskel::DrawCmd &cmd : recorder->slot(0)->cmds) EXPECT_EQ(cmd.op, oskel::DRAW_OP_TEX_REGION);
}

// Direct and instanced drawing

// A frame of a few dozen sprites with shadows, rims (riding and drawn as copies), mirrored, scaled,
// translucent and missing sprites, drawn in key ranges: directly and instanced it gives the same pixels.
TEST_F(SpriteBatchTest, DirectAndInstancedFramesArePixelIdentical) {
    TestTexture sheet(64, 32);
    Frame f;
    std::vector<float> shadows;
    // Nine columns and four rows. The traits repeat with different periods, so they meet in varied
    // combinations: sprite 3 is double size with a rim, which forces copies, while sprite 21 is
    // mirrored with a rim that can ride.
    for (int i = 0; i < 36; i++) {
        const float x = float(8 + (i % 9) * 26), y = float(12 + (i / 9) * 30 + (i * 7) % 5);
        const float w = i % 7 == 3 ? 32 : 16;
        const Rect2 src(float((i % 4) * 16), float((i % 2) * 16), 16, 16);
        const Rect2 dst(x, y, i % 5 == 1 ? -w : w, w);
        const Color body_mod = i % 6 == 4 ? Color(1, 0.8f, 0.8f, 0.6f) : Color(1, 1, 1, 1);
        // The key is the bottom edge y + w, so sprites further down the canvas are drawn later and
        // cover those above.
        f.add(dst, src, {i % 11 == 10 ? RID() : sheet.rid, sheet.rid, RID()},
              {body_mod, Color(0.6f, 0.8f, 1, 0.5f), WHITE}, y + w, i % 3 == 0 ? 0.8f : 0);
        for (float v : {x - 2, y + w - 3, 20.0f, 5.0f, 40.0f, 26.0f, 20.0f, 5.0f}) shadows.push_back(v);
    }
    const Color rim(1, 0.9f, 0.2f, 1);
    // A riding rim leaves no copies in the log, so the rasterizer needs the offsets and the colour
    // to paint it from the instance.
    const kit::QuadMaterial material{std::vector<Vector2>(CROSS.ptr(), CROSS.ptr() + CROSS.size()), rim};
    // With emit_shadows first, the shadows lie beneath all sprites; without it each is drawn under
    // its own sprite during the walk and may cover earlier ones.
    for (bool emit_shadows_first : {true, false}) {
        SCOPED_TRACE(emit_shadows_first);
        kit::Image images[2];
        size_t commands[2];
        for (bool instanced : {false, true}) {
            // A new canvas for each run keeps the two logs apart, so the images and the command
            // counts can be compared.
            CanvasTarget canvas;
            kit::call(batch, "set_instanced", instanced);
            f.load(batch, CROSS, rim);
            sb->set_shadows(shadows, sheet.rid);
            if (emit_shadows_first) kit::call(batch, "emit_shadows", canvas.rid);
            // The limits fall between the bottom edges of the rows, so the frame is split over
            // several calls, and emit_rest draws whatever lies above 100.
            for (double key : {40.0, 80.0, 100.0})
                kit::call(batch, "emit_until", canvas.rid, key, true, 0, WHITE);
            kit::call(batch, "emit_rest", canvas.rid, 0, WHITE);
            // Pass 1 draws all 36 sprites, including those without a pass 0 texture. Their alpha
            // of 0.5 times the tint's 0.5 gives 0.25, so blending over the first pass is compared
            // as well.
            kit::call(batch, "emit_shown", canvas.rid, 1, Color(1, 1, 1, 0.5f));
            images[instanced] = kit::rasterize(canvas.rid, 256, 140, material);
            commands[instanced] = kit::canvas_log(canvas.rid).size();
            if (instanced) {
                EXPECT_FALSE(multimeshes_of(kit::canvas_log(canvas.rid)).empty());
            }
        }
        // Two blank images would be equal too, so the frame must first be shown to cover a good
        // part of the canvas.
        EXPECT_GT(kit::covered_pixels(images[0]), 8000);
        // Equal pixels alone would also hold if the instanced run fell back to direct drawing;
        // fewer commands show that batching took place.
        EXPECT_LT(commands[1], commands[0]);
        EXPECT_TRUE(images[0] == images[1]);
    }
}

} // namespace
