// The art-sheet cache against a counting art source, and frame drawing from its entries.

#include "kit_test_kit.hpp"

#include <godot_cpp/variant/transform2d.hpp>

using namespace godot;
using kittest::ArtSource;
using kittest::KitFixture;

namespace {

class KitArt : public KitFixture {
protected:
    ArtSource src;

    void SetUp() override {
        KitFixture::SetUp();
        link(Variant(src.art));
    }
    // A painter call's start: the version check, then the lookup.
    const oskel::ArtSheet *lookup(const char *p_key) {
        native->check_art_version();
        const oskel::ArtSheet *e = native->art_entry(p_key);
        EXPECT_TRUE(native->validate());
        return e;
    }
};

TEST_F(KitArt, EachKeyIsAskedOncePerPageVersion) {
    src.sheets["walk"] = {3, 8, 5, 7};
    const oskel::ArtSheet *walk = lookup("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_TRUE(walk->found);
    EXPECT_EQ(walk->frames, 3);
    EXPECT_EQ(walk->fps, 8);
    EXPECT_EQ(walk->size, Vector2(15, 7));
    ASSERT_EQ(walk->regions.size(), 3u);
    for (int i = 0; i < 3; i++) EXPECT_EQ(walk->regions[i], src.region("walk", i));
    EXPECT_EQ(walk->sheet_tex, src.sheet_tex->get_rid());
    EXPECT_EQ(walk->glow_tex, src.glow_tex->get_rid());
    EXPECT_EQ(walk->diffuse_tex, src.diffuse_tex->get_rid());
    EXPECT_EQ(src.calls("has"), 1);
    EXPECT_EQ(src.calls("region"), 3);
    EXPECT_EQ(src.calls("tex_for"), 3);

    // An unknown key is cached too, as not found.
    const oskel::ArtSheet *none = lookup("none");
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->found);
    EXPECT_EQ(none->frames, 1);
    EXPECT_TRUE(none->regions.empty());
    const int asked = src.total_calls();
    EXPECT_EQ(asked, 1 + 4 + 3 + 3);

    // A second painter call in the same version asks nothing.
    EXPECT_EQ(lookup("walk"), walk);
    EXPECT_EQ(lookup("none"), none);
    EXPECT_EQ(src.total_calls(), asked);

    // A new page version asks again, for every key drawn.
    src.art->set_prop("page_version", int64_t(2));
    lookup("walk");
    lookup("none");
    EXPECT_EQ(src.calls("has"), 4);
    EXPECT_EQ(src.calls("region"), 6);
    EXPECT_EQ(native->art_version, 2);

    // setup flushes as well.
    link(Variant(src.art));
    lookup("walk");
    EXPECT_EQ(src.calls("has"), 5);
}

TEST_F(KitArt, FramesBelowOneAskForOneRegion) {
    for (int frames : {0, -4}) {
        src.sheets["s"] = {frames, 0, 5, 7};
        link(Variant(src.art));
        const int before = src.calls("region");
        const oskel::ArtSheet *e = lookup("s");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->frames, 1);
        ASSERT_EQ(src.calls("region"), before + 1);
        EXPECT_EQ(int(src.art->call_args("region").back()[1]), 0);
    }
}

TEST_F(KitArt, TexturesThatAreNoTexture2DLeaveTheRidEmpty) {
    src.sheets["s"] = {};
    src.art->on("tex_for", Variant(7));
    const oskel::ArtSheet *e = lookup("s");
    ASSERT_NE(e, nullptr);
    EXPECT_FALSE(e->sheet_tex.is_valid());
    EXPECT_FALSE(e->glow_tex.is_valid());
    EXPECT_FALSE(e->diffuse_tex.is_valid());
    // No sheet page: its diffuse texture is not asked for.
    src.art->set_prop("sheet", Variant());
    link(Variant(src.art));
    const int before = src.calls("tex_for");
    lookup("s");
    EXPECT_EQ(src.calls("tex_for"), before + 2);
}

// A script answering `has` may call back into the kit; an entry meant for a flushed cache is dropped.
TEST_F(KitArt, ARelinkDuringAQueryInsertsNothing) {
    src.sheets["s"] = {2, 0, 5, 7};
    bool relink = true;
    src.on_has = [&] {
        if (relink) kit::call(kd, "setup", fx, Variant(src.art));
    };
    EXPECT_EQ(lookup("s"), nullptr);
    EXPECT_TRUE(native->art_cache.empty());
    relink = false;
    const oskel::ArtSheet *e = lookup("s");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->regions.size(), 2u);

    // Unlinking the source during the query: nothing is asked after it and nothing is kept.
    link(Variant(src.art));
    src.on_has = [&] { kit::call(kd, "setup", fx, Variant()); };
    EXPECT_EQ(lookup("s"), nullptr);
    EXPECT_TRUE(native->art_cache.empty());
}

TEST_F(KitArt, NoArtSourceGivesNoEntry) {
    link();
    EXPECT_EQ(lookup("s"), nullptr);
    EXPECT_TRUE(native->art_cache.empty());
}

// ---- frame drawing ----

TEST_F(KitArt, FramesAreAnchoredByTheirBottomCentre) {
    src.sheets["three"] = {3, 0, 5, 7};
    src.sheets["flat"] = {1, 0, 5, 4};
    const oskel::ArtSheet three = *lookup("three");
    const oskel::ArtSheet flat = *lookup("flat");
    const RID tex = three.sheet_tex;
    const Color mod(1, 0.5f, 0.5f, 0.75f);
    struct Case {
        const char *what;
        const oskel::ArtSheet *sheet;
        int frame;
        Vector2 foot, scale;
        bool flip;
        Rect2 dst;
        int region;
    };
    const Case cases[] = {
        {"frame 7 of 3 draws region 1", &three, 7, Vector2(10, 20), Vector2(2, 2), false, Rect2(5, 6, 10, 14),
         1},
        {"flipped", &three, 7, Vector2(10, 20), Vector2(2, 2), true, Rect2(5, 6, -10, 14), 1},
        {"a negative frame wraps forward", &three, -1, Vector2(10, 20), Vector2(2, 2), false,
         Rect2(5, 6, 10, 14), 2},
        {"-12.5 rounds away from zero", &flat, 0, Vector2(-10, 0), Vector2(1, 1), false, Rect2(-13, -4, 5, 4),
         0},
        {"7.5 rounds to 8", &flat, 0, Vector2(10, 0), Vector2(1, 1), false, Rect2(8, -4, 5, 4), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kit::clear_canvas_log(ci);
        native->draw_art_frame(route(), *c.sheet, tex, c.frame, c.foot, c.scale, mod, c.flip);
        ASSERT_EQ(log().size(), 1u);
        const kit::CanvasCmd &cmd = log()[0];
        EXPECT_EQ(cmd.name, fxtest::REGION);
        EXPECT_EQ(Rect2(cmd.args[0]), c.dst);
        EXPECT_EQ(RID(cmd.args[1]), tex);
        EXPECT_EQ(Rect2(cmd.args[2]), c.sheet->regions[c.region]);
        EXPECT_EQ(Color(cmd.args[3]), mod);
        EXPECT_FALSE(bool(cmd.args[4])) << "no transpose";
        EXPECT_TRUE(bool(cmd.args[5])) << "clipped to the region";
    }
    // A foot that is no number draws nothing.
    kit::clear_canvas_log(ci);
    native->draw_art_frame(route(), three, tex, 0, Vector2(NAN, 0), Vector2(1, 1), mod, false);
    EXPECT_TRUE(log().empty());
}

TEST_F(KitArt, RotatedFramesTurnAboutTheirWholePixelCentre) {
    src.sheets["orb"] = {2, 0, 6, 4};
    native->check_art_version();
    const Color mod(1, 1, 1, 0.5f);
    for (bool glow : {false, true}) {
        kit::clear_canvas_log(ci);
        native->draw_art_rotated(route(), "orb", glow, Vector2(10.5f, -3.5f), 0.5, mod, 2.0);
        ASSERT_EQ(log().size(), 3u);
        EXPECT_EQ(Transform2D(log()[0].args[0]), Transform2D(0.5f, Vector2(2, 2), 0, Vector2(11, -4)));
        EXPECT_EQ(Rect2(log()[1].args[0]), Rect2(-3, -2, 6, 4));
        EXPECT_EQ(RID(log()[1].args[1]), glow ? src.glow_tex->get_rid() : src.sheet_tex->get_rid());
        EXPECT_EQ(Rect2(log()[1].args[2]), src.region("orb", 0));
        EXPECT_EQ(Transform2D(log()[2].args[0]), Transform2D());
    }
    // An unknown key, or no art source: no command, no transform.
    kit::clear_canvas_log(ci);
    native->draw_art_rotated(route(), "unknown", false, Vector2(), 0.0, mod, 1.0);
    link();
    native->draw_art_rotated(route(), "orb", false, Vector2(), 0.0, mod, 1.0);
    EXPECT_TRUE(log().empty());
}

// A painter given a ci that is no CanvasItem issues its own commands on the empty RID.
TEST_F(KitArt, ACanvasTargetThatIsNoCanvasItemDrawsOnTheEmptyRid) {
    src.sheets["orb"] = {};
    native->check_art_version();
    Variant plain = kit::make("Object");
    kit::clear_canvas_log(RID());
    native->draw_art_rotated(oskel::kit_route(plain.get_validated_object()), "orb", false, Vector2(), 0.0,
                             Color(1, 1, 1), 1.0);
    EXPECT_EQ(kit::canvas_log(RID()).size(), 3u);
    EXPECT_TRUE(log().empty());
    kit::free(plain);
}

} // namespace
