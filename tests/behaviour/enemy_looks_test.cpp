// Enemy looks: what is asked of the art object and when, the records made from its answers (also from odd,
// missing or freed art), the art generations, and the look an enemy's sprite and animation choose.

#include "looks_test_kit.hpp"

#include "behaviour/looks_registry.hpp"
#include "enemies/enemy_store.hpp"
#include "enemies/sim_enemies.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;

namespace {

using lookstest::LookSpec;
using oskel::SimEnemies;

// Checks how looks are made, cached and dropped, with a scripted art object whose calls are
// counted. A test sets what the art answers, then asks for a look directly through resolve_look or
// look_name, or runs a frame for a spawned walker, and compares the registry's records, the look
// indices in the store and the call counts. Handing over art with setup_looks starts a new
// generation, so loops over cases do it first to keep one case's record from answering for the
// next.
class EnemyLooksTest : public lookstest::LooksFixture {};

// The spec reads as 4 frames at 6 fps, each 16 by 16. The second resolve has to be answered from
// the record, so the counts stay at one meta, one region per frame and three textures (sheet,
// glow, flash).
TEST_F(EnemyLooksTest, ANameIsAskedOfTheArtOncePerGeneration) {
    art.looks["ghoul"] = LookSpec{4, 6, 16, 16};
    const int32_t first = SimEnemies::resolve_look("ghoul");
    EXPECT_EQ(SimEnemies::resolve_look("ghoul"), first);
    EXPECT_EQ(art.calls("meta"), 1);
    EXPECT_EQ(art.calls("region"), 4);
    EXPECT_EQ(art.calls("tex_for"), 3);

    const oskel::LookRecord &ghoul = look(first);
    EXPECT_EQ(ghoul.frame_count, 4);
    EXPECT_EQ(ghoul.fps, 6.0f);
    // Frame 3 starts at x = 3 * 16 = 48 on the sheet.
    EXPECT_EQ(ghoul.regions[3], Rect2(48, 0, 16, 16));
    EXPECT_EQ(ghoul.sheet_tex, art.sheet_tex->get_rid());
    EXPECT_EQ(ghoul.glow_tex, art.glow_tex->get_rid());
    EXPECT_EQ(ghoul.flash_tex, art.flash_tex->get_rid());
    EXPECT_TRUE(registry().validate());
}

// Both properties of the art object are watched. Each pass changes one of them, without calling
// setup_looks again, and puts both back at the end so that the next pass changes only its own.
TEST_F(EnemyLooksTest, AChangedPageVersionOrRaidDropsEveryLookAtTheNextFrame) {
    for (const char *property : {"page_version", "raid_id"}) {
        SCOPED_TRACE(property);
        call("setup_looks", art.object);
        const int32_t e = walker();
        run();
        ASSERT_GE(store().look_sprite[size_t(slot(e))], 0);
        const int metas = art.calls("meta");

        art.fake->set_prop(property, std::string(property) == "raid_id" ? Variant("r2") : Variant(2));
        // A frame without enemies resolves nothing, so the emptied registry and the -1 in the
        // store can be seen before a new look takes their place.
        prep.enemies = Array();
        run();
        EXPECT_TRUE(registry().looks.empty());
        EXPECT_EQ(store().look_sprite[size_t(slot(e))], -1);

        prep.enemies = enemies;
        run();
        EXPECT_GE(store().look_sprite[size_t(slot(e))], 0);
        // Exactly one more meta: the name is asked again once in the new generation.
        EXPECT_EQ(art.calls("meta"), metas + 1);
        enemies.clear();
        art.fake->set_prop("page_version", 1);
        art.fake->set_prop("raid_id", String("r1"));
    }
}

TEST_F(EnemyLooksTest, WithoutArtEveryLookIsOneUnitFrameWithoutTextures) {
    call("setup_looks", Variant());
    const oskel::LookRecord &none = look(SimEnemies::resolve_look("ghoul"));
    EXPECT_EQ(none.frame_count, 1);
    EXPECT_EQ(none.fps, 0.0f);
    ASSERT_EQ(none.regions.size(), 1u);
    EXPECT_EQ(none.regions[0], Rect2(0, 0, 1, 1));
    EXPECT_FALSE(none.sheet_tex.is_valid());
    EXPECT_FALSE(none.glow_tex.is_valid());
    EXPECT_FALSE(none.flash_tex.is_valid());
}

// meta answers, and the frame count and fps made of them; `region` is asked once per frame.
TEST_F(EnemyLooksTest, MetaAnswersGiveTheFrameCountAndFps) {
    struct Case {
        const char *what;
        Array meta;
        int32_t frames;
        float fps;
    };
    // Element 4 is the frame count and element 5 the fps. Both need six elements: with five, the 7
    // is ignored and the result is 1 frame at 0 fps. The count is cut to a whole number (3.7 gives
    // 3) and held between 1 and 4096, so a garbage count cannot ask for a billion regions.
    const std::vector<Case> cases = {
        {"six elements, count 0", Array::make(0, 0, 0, 0, 0, 8.0), 1, 8},
        {"five elements", Array::make(0, 0, 0, 0, 7), 1, 0},
        {"empty", Array(), 1, 0},
        {"negative count", Array::make(0, 0, 0, 0, -3, 2.0), 1, 2},
        {"a float count", Array::make(0, 0, 0, 0, 3.7, 1.0), 3, 1},
        {"a garbage count", Array::make(0, 0, 0, 0, int64_t(1000000000), 1.0), 4096, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        call("setup_looks", art.object);
        art.fake->on("meta", c.meta);
        const int regions_before = art.calls("region");
        const oskel::LookRecord &made = look(SimEnemies::resolve_look("ghoul"));
        EXPECT_EQ(made.frame_count, c.frames);
        EXPECT_EQ(made.fps, c.fps);
        EXPECT_EQ(art.calls("region") - regions_before, c.frames);
        // The recorded calls pile up over the cases, so this case's first region call sits at the
        // count taken before it. Its arguments are the name and frame 0.
        const std::vector<Variant> &first_region = art.fake->call_args("region")[size_t(regions_before)];
        EXPECT_EQ(String(first_region[0]), String("ghoul"));
        EXPECT_EQ(int64_t(first_region[1]), 0);
        EXPECT_TRUE(registry().validate());
    }
}

TEST_F(EnemyLooksTest, ATexForAnswerThatIsNoTextureGivesTheEmptyRid) {
    // A live object that is not a texture, beside null, a number and a string. A plain Object is
    // not reference counted, so the test frees it itself.
    const Variant plain = kit::make("Object");
    for (const Variant &answer : {Variant(), Variant(5), Variant("sheet"), plain}) {
        call("setup_looks", art.object);
        art.fake->on("tex_for", answer);
        const oskel::LookRecord &made = look(SimEnemies::resolve_look("ghoul"));
        EXPECT_FALSE(made.sheet_tex.is_valid());
        EXPECT_FALSE(made.flash_tex.is_valid());
    }
    kit::free(plain);
}

// The scripts drop their art object without handing over null: it is never called again (the sanitizer
// build would catch any use), the looks made so far stay, and a new name gets the no-art record.
TEST_F(EnemyLooksTest, AFreedArtObjectIsNeverCalled) {
    lookstest::FakeArt *doomed = new lookstest::FakeArt();
    call("setup_looks", doomed->object);
    const int32_t kept = SimEnemies::resolve_look("ghoul");
    const RID kept_tex = look(kept).sheet_tex;
    delete doomed;

    // An animation name that has no record yet, so this frame needs a new look while the
    // registry's art object is already gone.
    const int32_t e = walker({{"anim", String("ghoul_walk")}});
    run();
    EXPECT_EQ(SimEnemies::resolve_look("ghoul"), kept);
    EXPECT_EQ(look(kept).sheet_tex, kept_tex);
    const oskel::LookRecord &fresh = look(store().look_anim[size_t(slot(e))]);
    EXPECT_EQ(fresh.name, String("ghoul_walk"));
    EXPECT_EQ(fresh.regions[0], Rect2(0, 0, 1, 1));
    call("setup_looks", Variant());
}

// Art answers run script code: here it starts a new generation in the middle of making a look, and it
// grows the store by making enemies. The look still gets one record, and the registry holds together.
TEST_F(EnemyLooksTest, ArtCallbacksThatResetLooksOrGrowTheStoreAreSurvived) {
    // Holds the made enemies, so their slots stay taken and the store has to grow: 64 more with
    // each region call.
    std::vector<Variant> made;
    art.fake->on("region", [&](const std::vector<Variant> &) {
        call("setup_looks", art.object);
        for (int i = 0; i < 64; i++) made.push_back(kit::make("EnemyRef"));
        return Variant(Rect2(0, 0, 16, 16));
    });
    const int32_t e = walker({{"anim", String("ghoul_hit")}});
    run();
    const int32_t index = store().look_anim[size_t(slot(e))];
    ASSERT_GE(index, 0);
    EXPECT_EQ(look(index).name, String("ghoul_hit"));
    // The key stored beside the index must name the same look, even though the store grew while
    // that look was being made.
    EXPECT_EQ(store().look_anim_key[size_t(slot(e))], String("ghoul_hit"));
    EXPECT_TRUE(registry().validate());
    EXPECT_TRUE(store().validate());
}

TEST_F(EnemyLooksTest, AnEnemyLooksByItsSpriteOrAnimation) {
    struct Case {
        const char *anim;
        int32_t dflags;
        const char *look;
    };
    // The walker's sprite is "ghoul". An animation that starts with the sprite's name and an
    // underscore is a look of its own, four short names map to fixed looks, and others fall back
    // to the sprite: "ghoulx" lacks the underscore. With dflags 8, "walk" is taken as the look's
    // name as it stands.
    const std::vector<Case> cases = {
        {"", 0, "ghoul"},
        {"ghoul_attack", 0, "ghoul_attack"},
        {"sink", 0, "drowned_rise"},
        {"rise", 0, "drowned_rise"},
        {"ring", 0, "bellringer_ring"},
        {"cast", 0, "mother_cast"},
        {"ghoulx", 0, "ghoul"},
        {"walk", 0, "ghoul"},
        {"walk", 8, "walk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.anim);
        const int32_t s = slot(walker({{"anim", String(c.anim)}}));
        const int32_t index = SimEnemies::look_name(s, c.dflags);
        EXPECT_EQ(look(index).name, String(c.look));
        // Asking again with nothing changed must give the same index.
        EXPECT_EQ(SimEnemies::look_name(s, c.dflags), index);
    }
    EXPECT_TRUE(registry().validate());
}

TEST_F(EnemyLooksTest, BackToNoAnimationTheSpriteLookIsUsedWithoutAskingAgain) {
    const int32_t s = slot(walker());
    const int32_t look_sprite = SimEnemies::look_name(s, 0);
    set(s, "anim", String("ring"));
    EXPECT_EQ(look(SimEnemies::look_name(s, 0)).name, String("bellringer_ring"));
    // Counted after the ring look was made, so an equal count at the end shows that the sprite's
    // look came from its old record.
    const int metas = art.calls("meta");
    set(s, "anim", String());
    EXPECT_EQ(SimEnemies::look_name(s, 0), look_sprite);
    EXPECT_EQ(art.calls("meta"), metas);
}

} // namespace
