/*
 * Tests the textures that stand in for engine ones: their size, RID and pixels, and how an atlas
 * texture works these out from its region, its margin and the texture behind it. Pixels are looked
 * up by RID through the kit, so they can be asked for after the texture is gone. Atlas textures
 * can be chained, and size and RID lookups follow the chain to its end. Several tests go through
 * the binding by name, as a script would.
 */
#include "render_test_kit.hpp"

#include "kit/call.hpp"

#include <standin/texture.hpp>

#include <godot_cpp/classes/atlas_texture.hpp>
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <cmath>
#include <limits>

using namespace godot;

class Textures : public ::testing::Test {
protected:
    void SetUp() override { kit::clear_engine_errors(); }
};

TEST_F(Textures, MadeTextureHasSizeRidAndPixels) {
    // Four bytes a pixel in RGBA order, so 2 x 1 pixels need 8 bytes: opaque red, then green with
    // alpha 128.
    const std::vector<uint8_t> pixels = {255, 0, 0, 255, 0, 255, 0, 128};
    Ref<Texture2D> tex = standin::make_texture(2, 1, pixels);
    EXPECT_EQ(tex->get_width(), 2);
    EXPECT_EQ(tex->get_height(), 1);
    EXPECT_EQ(tex->get_size(), Vector2(2, 1));
    const RID rid = tex->get_rid();
    ASSERT_TRUE(rid.is_valid());
    const kit::TexturePixels seen = kit::texture_pixels(rid);
    EXPECT_EQ(seen.width, 2);
    EXPECT_EQ(seen.height, 1);
    ASSERT_NE(seen.rgba, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(seen.rgba, seen.rgba + 8), pixels);

    // The texture's RID goes with it.
    tex.unref();
    EXPECT_TRUE(kit::is_freed(rid));
    EXPECT_EQ(kit::texture_pixels(rid).rgba, nullptr);
    EXPECT_TRUE(kit::engine_errors().empty());
}

TEST_F(Textures, PixelsOfTheWrongSizeAreDropped) {
    // A 2 x 2 texture needs 16 bytes and gets 4. The texture is still made, with its size and a
    // valid RID, but it has no pixels and one error is raised.
    Ref<Texture2D> tex = standin::make_texture(2, 2, {1, 2, 3, 4});
    EXPECT_EQ(kit::engine_errors().size(), 1u);
    EXPECT_TRUE(tex->get_rid().is_valid());
    EXPECT_EQ(kit::texture_pixels(tex->get_rid()).rgba, nullptr);
}

TEST_F(Textures, PlainTexture2DIsEmpty) {
    Variant tex = kit::make("Texture2D");
    EXPECT_EQ(int64_t(kit::call(tex, "get_width")), 0);
    EXPECT_EQ(Vector2(kit::call(tex, "get_size")), Vector2());
    EXPECT_FALSE(RID(kit::call(tex, "get_rid")).is_valid());
}

// Width and height of an atlas texture: its region plus its margin, or without a region the atlas's own
// size (1 without an atlas).
TEST_F(Textures, AtlasTextureSizeFollowsRegionMarginAndAtlas) {
    Ref<Texture2D> atlas = standin::make_texture(64, 32);
    struct Case {
        const char *what;
        bool with_atlas;
        Rect2 region;
        Rect2 margin;
        Vector2 size;
    };
    // Only the size of the margin is added, not its position: 16 + 3 = 19 and 12 + 5 = 17. Without
    // a region the margin is ignored and the atlas's 64 x 32 is used. Fractions are cut off, so a
    // width of 7.5 gives 7.
    const Case table[] = {
        {"region only", true, Rect2(8, 8, 16, 12), Rect2(), Vector2(16, 12)},
        {"region and margin", true, Rect2(8, 8, 16, 12), Rect2(1, 2, 3, 5), Vector2(19, 17)},
        {"no region", true, Rect2(), Rect2(1, 2, 3, 5), Vector2(64, 32)},
        {"no region, no atlas", false, Rect2(), Rect2(), Vector2(1, 1)},
        {"region, no atlas", false, Rect2(0, 0, 7.5f, 3), Rect2(), Vector2(7, 3)},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.what);
        Ref<AtlasTexture> at(memnew(AtlasTexture));
        if (c.with_atlas) at->set_atlas(atlas);
        at->set_region(c.region);
        at->set_margin(c.margin);
        EXPECT_EQ(at->get_size(), c.size);
        // It has no RID of its own: its atlas's.
        EXPECT_EQ(at->get_rid(), c.with_atlas ? atlas->get_rid() : RID());
    }
}

TEST_F(Textures, AtlasTexturePropertiesThroughTheBinding) {
    Variant at = kit::make("AtlasTexture");
    Ref<Texture2D> atlas = standin::make_texture(10, 10);
    kit::set(at, "atlas", atlas);
    kit::set(at, "region", Rect2(1, 2, 3, 4));
    kit::set(at, "margin", Rect2(0, 0, 1, 1));
    kit::set(at, "filter_clip", true);
    EXPECT_EQ(Rect2(kit::get(at, "region")), Rect2(1, 2, 3, 4));
    EXPECT_EQ(Rect2(kit::call(at, "get_margin")), Rect2(0, 0, 1, 1));
    EXPECT_TRUE(bool(kit::call(at, "has_filter_clip")));
    // Compared as object pointers: the getter has to return the very texture that was set, not an
    // equal one.
    const Object *got_atlas = kit::call(at, "get_atlas");
    EXPECT_EQ(got_atlas, *atlas);
    // Region width 3 plus margin width 1.
    EXPECT_EQ(int64_t(kit::call(at, "get_width")), 4);
    EXPECT_EQ(RID(kit::call(at, "get_rid")), atlas->get_rid());
    EXPECT_TRUE(kit::engine_errors().empty());
}

TEST_F(Textures, EngineClassTreeAsTheLibraryTestsIt) {
    struct Case {
        const char *name;
        const char *parent;
        bool instantiable;
    };
    // CanvasItem and Texture are registered but can't be instantiated, while the classes derived
    // from them can.
    const Case table[] = {
        {"Node", "Object", true},
        {"CanvasItem", "Node", false},
        {"Node2D", "CanvasItem", true},
        {"Texture", "Resource", false},
        {"Texture2D", "Texture", true},
        {"AtlasTexture", "Texture2D", true},
        {"RandomNumberGenerator", "RefCounted", true},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ClassDB::class_exists(c.name));
        EXPECT_EQ(ClassDB::get_parent_class(c.name), StringName(c.parent));
        EXPECT_EQ(ClassDB::can_instantiate(c.name), c.instantiable);
    }
    Variant at = kit::make("AtlasTexture");
    Object *obj = at;
    EXPECT_NE(Object::cast_to<Texture2D>(obj), nullptr);
    EXPECT_NE(Object::cast_to<Resource>(obj), nullptr);
    // A texture is a Resource and not a node, so this cast must give null where the two above
    // succeed.
    EXPECT_EQ(Object::cast_to<CanvasItem>(obj), nullptr);
}

// An atlas chain that comes back to the texture would make every size and RID lookup recurse for ever.
TEST_F(Textures, AtlasChainBackToItselfIsRefused) {
    Ref<Texture2D> base = standin::make_texture(4, 4);
    Ref<AtlasTexture> a(memnew(AtlasTexture));
    Ref<AtlasTexture> b(memnew(AtlasTexture));
    // The shortest loop, a texture as its own atlas. The setter refuses it with the first error
    // and leaves the atlas null.
    a->set_atlas(a);
    EXPECT_TRUE(a->get_atlas().is_null());
    // This link is allowed. The next one would close the loop a, b, a, so it is refused with the
    // second error and a keeps its null atlas.
    b->set_atlas(a);
    a->set_atlas(b);
    EXPECT_TRUE(a->get_atlas().is_null());
    EXPECT_EQ(kit::engine_errors().size(), 2u);
    a->set_atlas(base);
    // The refusals did not break the link from b to a, so b now finds its size and RID in base,
    // two links away.
    EXPECT_EQ(b->get_width(), 4);
    EXPECT_EQ(b->get_rid(), base->get_rid());
}

// A script's region can be infinite or not a number; the size converts as Vector2i converts.
TEST_F(Textures, AtlasSizeOfANonFiniteRegionSaturates) {
    Ref<AtlasTexture> a(memnew(AtlasTexture));
    const float inf = std::numeric_limits<float>::infinity();
    // Infinities go to the ends of the int32_t range: plus infinity to the largest value, minus
    // infinity to the smallest.
    a->set_region(Rect2(0, 0, inf, -inf));
    EXPECT_EQ(a->get_width(), INT32_MAX);
    EXPECT_EQ(a->get_height(), INT32_MIN);
    // NaN becomes 0, and only on its own axis: the height stays 3.
    a->set_region(Rect2(0, 0, std::nanf(""), 3));
    EXPECT_EQ(a->get_width(), 0);
    EXPECT_EQ(a->get_height(), 3);
}
