// prep_monsters as the scripts see it: what the sprite batch draws afterwards (quads, colours per pass,
// order, rims, shadows), which enemies land in which list, the shadow lookups, the dying entries and the
// scripts' own sprites, including short or hostile arguments and callbacks that call back in.

#include "looks_test_kit.hpp"

#include "behaviour/looks_registry.hpp"
#include "enemies/enemy_fields.hpp"
#include "enemies/enemy_store.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace godot;

namespace {

using lookstest::FLIER_KEY;
using lookstest::LookSpec;
using lookstest::rect;
using lookstest::Result;
using lookstest::WALKER_KEY;
using lookstest::WALKER_SHADOW;
using spritetest::Region;
namespace EF = oskel::EnemyFlags;

// Feet of the walkers below, not their corner: a 16 x 16 sprite standing here covers x 92 to 108
// and y 184 to 200.
const Vector2 AT(100, 200);

// Fixture for one enemy or a handful: spawn walkers, change columns or fields of `prep`, call
// run(), then look at what was drawn with sprites(pass), at the lists in the returned array and at
// the registry's frame. Pass 0 draws the body, pass 1 the glow and pass 2 the flash.
class MonsterDrawTest : public lookstest::LooksFixture {
protected:
    // A walker at AT with the given columns, then one frame prepared; answers the enemy's pass-0 sprite.
    Region only_sprite(const std::vector<behaviourtest::Column> &p_columns) {
        enemies.clear();
        walker({{"pos", AT}});
        // Columns are written after the spawn, directly into the store, so a row can override what
        // walker() set up, including flags and position.
        for (const behaviourtest::Column &column : p_columns) set(slot(0), column.first, column.second);
        last = run();
        const std::vector<Region> drawn = sprites(0);
        EXPECT_EQ(drawn.size(), 1u);
        return drawn.empty() ? Region() : drawn[0];
    }
    // The frame is prepared once by only_sprite(); this only reads another pass of it. One sprite
    // is expected in each pass, so a pass with nothing to show must still hold the quad, with a
    // clear colour.
    Color only_colour(int p_pass, const std::vector<behaviourtest::Column> &p_columns) {
        only_sprite(p_columns);
        const std::vector<Region> drawn = sprites(p_pass);
        EXPECT_EQ(drawn.size(), 1u);
        return drawn.empty() ? Color() : drawn[0].col;
    }
    // Looks into the result kept in `last`, so it answers for the latest frame only if that
    // frame's result was stored there, as only_sprite() does.
    bool listed(Result p_element, int32_t p_index) const {
        return Array(last[p_element]).has(enemies[p_index]);
    }
    Dictionary m_of(const Variant &p_key, const Variant &p_value) const {
        Dictionary m;
        m[p_key] = p_value;
        return m;
    }

    // Result array of the latest run() that a test or helper stored, indexed by the Result
    // constants.
    Array last;
};

void expect_colour_near(const Color &p_got, const Color &p_want) {
    EXPECT_NEAR(p_got.r, p_want.r, 1e-5);
    EXPECT_NEAR(p_got.g, p_want.g, 1e-5);
    EXPECT_NEAR(p_got.b, p_want.b, 1e-5);
    EXPECT_NEAR(p_got.a, p_want.a, 1e-5);
}

// A dying entry: look name, seconds since death, feet, mirrored, scale, height.
Array dying_entry(double p_time, bool p_mirrored = false, double p_scale = 1) {
    // Six elements are needed for an entry to count. The look name is fixed; the feet at (50, 80)
    // put a 16 x 16 sprite at (42, 64).
    return Array::make("ghoul_die", p_time, Vector2(50, 80), p_mirrored, p_scale, 0.0);
}

TEST_F(MonsterDrawTest, TheSpriteStandsOnItsFeetScaledSquashedAndMirrored) {
    struct Case {
        const char *what;
        std::vector<behaviourtest::Column> columns;
        Rect2 dst;
    };
    // Hops are timed against the world clock the frame is prepared with, so the start times in the
    // table are written relative to it.
    const double t0 = prep.w_time;
    // Whatever the scale or squash, the bottom edge stays at the feet: 186 + 14 and 176 + 24 are
    // both 200. Facing left keeps the corner and negates the width. A lift entry holds start,
    // height and duration: half a second into a one-second hop of height 10 the sprite is 10 px
    // up, at 174. An entry with only two elements is ignored.
    const std::vector<Case> cases = {
        {"plain", {}, rect(92, 184, 16, 16)},
        {"facing left", {{"face", -1.0}}, rect(92, 184, -16, 16)},
        {"squashed", {{"squash", 0.12}}, rect(91, 186, 19, 14)},
        {"scaled", {{"scale", 1.5}}, rect(88, 176, 24, 24)},
        {"in the air", {{"air", 5.0}}, rect(92, 179, 16, 16)},
        {"mid-hop", {{"m", m_of("lift", Array::make(t0 - 0.5, 10, 1.0))}}, rect(92, 174, 16, 16)},
        {"hop ended", {{"m", m_of("lift", Array::make(t0 - 1.5, 10, 1.0))}}, rect(92, 184, 16, 16)},
        {"short hop entry", {{"m", m_of("lift", Array::make(t0 - 0.5, 10))}}, rect(92, 184, 16, 16)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        enemies.clear();
        walker({{"pos", AT}});
        for (const behaviourtest::Column &column : c.columns) set(slot(0), column.first, column.second);
        last = run();
        const std::vector<Region> drawn = sprites(0);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].dst, c.dst);
        EXPECT_EQ(drawn[0].src, rect(0, 0, 16, 16));
        // A hop is reported once its duration has passed, here 1.5 s into a hop of 1 s. A
        // malformed entry is not taken for a finished one.
        EXPECT_EQ(listed(lookstest::LIFT_ENDED, 0), std::string(c.what) == "hop ended");
    }
}

TEST_F(MonsterDrawTest, ExtrasOfMCountOnlyWhenScriptsAddedKeysAfterSetUp) {
    enemies.clear();
    walker({{"pos", AT}, {"m", m_of("lift", Array::make(prep.w_time - 0.5, 10, 1.0))}});
    // The recorded number of keys now equals the dictionary's size, so nothing counts as added
    // since set-up and the lift inside is not looked at. Otherwise this hop would raise the sprite
    // to 174, as the mid-hop row above shows.
    store().m_count[size_t(slot(0))] = 1;
    run();
    EXPECT_EQ(sprites(0)[0].dst, rect(92, 184, 16, 16));
}

TEST_F(MonsterDrawTest, BodyAndGlowColoursFollowStatusAffixEliteAndReflect) {
    const Color elite(1.08f, 0.98f, 0.95f, 1);
    struct Case {
        std::string what;
        std::vector<behaviourtest::Column> columns;
        Color body;
        Color glow;
    };
    const Color white(1, 1, 1, 1), reflect(0.62f, 0.82f, 1.15f, 0.78f);
    const uint32_t E = EF::ELITE;
    // The rows also fix the precedence. Freeze and poison win over the elite tint, and an affix
    // key takes its place even when the list is empty or names something unknown, which leaves the
    // body white. Only the reflecting row changes the glow as well, and with the same translucent
    // colour.
    std::vector<Case> cases = {
        {"plain", {}, white, white},
        {"frozen elite", {{"flags", E}, {"freeze", 1.0}}, Color(0.6f, 0.85f, 1.2f, 1), white},
        {"poisoned elite", {{"flags", E}, {"poison", 1.0}}, Color(0.75f, 1.1f, 0.65f, 1), white},
        {"no affix named", {{"flags", E}, {"m", m_of("affix", Array())}}, white, white},
        {"unknown affix", {{"flags", E}, {"m", m_of("affix", Array::make("sticky"))}}, white, white},
        {"an affix that is no name", {{"flags", E}, {"m", m_of("affix", Array::make(1))}}, white, white},
        {"elite", {{"flags", E}}, elite, white},
        {"reflecting", {{"dflags", 2}}, reflect, reflect},
    };
    const std::pair<const char *, Color> tints[] = {{"hasted", Color(1.25f, 1.08f, 0.72f)},
                                                    {"armored", Color(0.78f, 0.9f, 1.2f)},
                                                    {"splitting", Color(0.92f, 1.22f, 0.78f)},
                                                    {"vampiric", Color(1.28f, 0.72f, 0.76f)},
                                                    {"gale", Color(0.95f, 0.9f, 1.25f)}};
    // A script may name the affix by either string type.
    for (const auto &[affix, tint] : tints) {
        cases.push_back({affix, {{"flags", E}, {"m", m_of("affix", Array::make(affix))}}, tint, white});
        cases.push_back({std::string(affix) + " as StringName",
                         {{"flags", E}, {"m", m_of("affix", Array::make(StringName(affix)))}},
                         tint,
                         white});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        enemies.clear();
        walker({{"pos", AT}});
        for (const behaviourtest::Column &column : c.columns) set(slot(0), column.first, column.second);
        last = run();
        // at() instead of [] makes a missing sprite fail the test with an exception rather than
        // read past the end of the vector.
        expect_colour_near(sprites(0).at(0).col, c.body);
        expect_colour_near(sprites(1).at(0).col, c.glow);
    }
}

TEST_F(MonsterDrawTest, TheFlashPassFadesWithTheFlashAndTheBatchedStyle) {
    struct Case {
        const char *what;
        bool read_on;
        int32_t dflags;
        uint32_t flags;
        float alpha; // of a white flash; -1: no flash colour at all
    };
    // A flash of 0.045 is half of the 0.09 that gives full strength, hence 0.5 in the plain style.
    // Pulsing halves that to 0.25. In the batched style the plain enemy is at 0.25 and a pulsing
    // one at 0.15, while elites and bosses get no white flash at all.
    const std::vector<Case> cases = {
        {"plain", false, 0, 0, 0.5f},
        {"plain, pulsing", false, 16, 0, 0.25f},
        {"plain, elite", false, 0, EF::ELITE, 0.5f},
        {"batched style", true, 0, 0, 0.25f},
        {"batched style, pulsing", true, 16, 0, 0.15f},
        {"batched style, elite", true, 0, EF::ELITE, -1},
        {"batched style, boss", true, 0, EF::BOSS, -1},
    };
    // The alphas of the batched rows are stated for this density, so changing it means working
    // them out again.
    prep.dens_k = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prep.read_on = c.read_on;
        const Color flash = only_colour(2, {{"flash", 0.045}, {"dflags", c.dflags}, {"flags", c.flags}});
        expect_colour_near(flash, c.alpha < 0 ? Color(0, 0, 0, 0) : Color(1, 1, 1, c.alpha));
    }
    prep.read_on = false;
    // Without a flash the sprite stays in the flash pass with a fully clear colour, so the three
    // passes keep one quad per sprite.
    expect_colour_near(only_colour(2, {}), Color(0, 0, 0, 0));
}

TEST_F(MonsterDrawTest, RimsSpendTheFrameBudgetAndBossesAlwaysGetOne) {
    prep.read_on = true;
    // A single offset means one rim quad per rimmed sprite, so the number of alphas found equals
    // the number of rims.
    prep.rim_offsets = {Vector2(40, 0)};
    prep.rims_max = 1;
    for (float y : {100.0f, 110.0f, 120.0f}) walker({{"pos", Vector2(50, y)}, {"flash", 0.045}});
    Array result = run();
    ASSERT_EQ(rim_alphas().size(), 1u);
    // Full rim strength is 0.65, scaled by the flash: 0.045 of 0.09 gives 0.325. Three walkers
    // flash but the budget of 1 lets only one have a rim.
    EXPECT_NEAR(rim_alphas()[0], 0.65f * 0.5f, 1e-6);
    EXPECT_EQ(int64_t(result[lookstest::RIMS_USED]), 1);
    // The budget is spent in the order of the enemy list, so the rim belongs to the first walker.
    EXPECT_EQ(registry().frame.rims[0], rim_alphas()[0]);

    enemies.clear();
    prep.rims_max = 0;
    walker({{"pos", Vector2(50, 100)}, {"flash", 0.09}, {"flags", EF::BOSS}});
    result = run();
    ASSERT_EQ(rim_alphas().size(), 1u);
    EXPECT_NEAR(rim_alphas()[0], 0.65f, 1e-6);
    // The boss has its rim with a budget of 0 and does not count as having used any, so a caller
    // adding up the used rims is not charged for bosses.
    EXPECT_EQ(int64_t(result[lookstest::RIMS_USED]), 0);

    prep.read_on = false;
    // Same boss and same flash, with only the batched style switched off: rims belong to that
    // style alone.
    result = run();
    EXPECT_TRUE(rim_alphas().empty());
}

TEST_F(MonsterDrawTest, SpritesAreDrawnInTheOrderOfTheirFeetWithTheLookTextures) {
    for (float y : {300.0f, 100.0f, 200.0f}) walker({{"pos", Vector2(50, y)}});
    run();
    // One texture page per pass, in pass order: sheet, glow, flash.
    const RID pages[3] = {art.sheet_tex->get_rid(), art.glow_tex->get_rid(), art.flash_tex->get_rid()};
    for (int pass = 0; pass < 3; pass++) {
        const std::vector<Region> drawn = sprites(pass);
        ASSERT_EQ(drawn.size(), 3u);
        for (size_t i = 0; i < 3; i++) EXPECT_EQ(drawn[i].tex, pages[pass]);
        // Each corner lies 16 px above the feet: 100, 200 and 300 become 84, 184 and 284, although
        // the walkers were spawned in another order.
        EXPECT_EQ(drawn[0].dst.position.y, 84);
        EXPECT_EQ(drawn[1].dst.position.y, 184);
        EXPECT_EQ(drawn[2].dst.position.y, 284);
    }
    // Sorting happens when drawing. The frame's own lists stay in the order the enemies came in,
    // which the lookups by index rely on.
    EXPECT_EQ(registry().frame.keys, (std::vector<float>{300, 100, 200}));
}

TEST_F(MonsterDrawTest, EveryKindOfEnemyLandsInItsLists) {
    struct Case {
        const char *what;
        std::vector<behaviourtest::Column> columns;
        bool with_world;
        bool cull;
        bool shadow, batched, non_batch, flash_other, stamped;
    };
    const Vector2 outside(2000, 200);
    // Columns after the two inputs: shadow quad, sprite batch, drawn one by one, flash drawn
    // apart, and frame stamp. A culled enemy loses its sprite but keeps shadow and flash entry,
    // and a prefixed one has a shadow only with a world to ask. A swarm member outside the view is
    // dropped even though culling is off in its row, whereas one in view still gets its flash
    // entry.
    const std::vector<Case> cases = {
        {"plain", {}, false, false, true, true, false, false, true},
        {"hidden", {{"flags", EF::HIDDEN}}, false, false, false, false, false, false, true},
        {"hidden, animating",
         {{"flags", EF::HIDDEN}, {"anim", String("ghoul_hit")}},
         false,
         false,
         false,
         false,
         true,
         false,
         true},
        {"spawning", {{"spawn", 1.0}}, false, false, false, false, true, true, true},
        {"foot", {{"def", m_of("foot", 6.0)}}, false, false, false, false, true, true, true},
        {"prefixed", {{"dflags", 4}}, true, false, true, false, true, true, true},
        {"prefixed, no world", {{"dflags", 4}}, false, false, false, false, true, true, true},
        {"flailer", {{"flags", EF::FLAILER}}, false, false, true, false, true, true, true},
        {"swarm member", {{"swarm", 1}}, false, false, false, false, false, true, false},
        {"culled", {{"pos", outside}}, false, true, true, false, false, true, true},
        {"culled swarm member",
         {{"pos", outside}, {"swarm", 1}},
         false,
         false,
         false,
         false,
         false,
         false,
         false},
        {"dead", {{"flags", EF::DEAD}}, false, false, false, false, false, false, false},
    };
    world.prefix_region = rect(0, 96, 16, 10);
    for (size_t i = 0; i < cases.size(); i++) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        enemies.clear();
        const int32_t e = walker({{"pos", AT}, {"flash", 0.05}});
        for (const behaviourtest::Column &column : c.columns) set(slot(e), column.first, column.second);
        prep.world = c.with_world ? world.object : Variant();
        prep.cull = c.cull;
        prep.vr = rect(0, 0, 1000, 1000);
        // Each case gets a frame number of its own, so a stamp or index from the case before
        // cannot pass for a fresh one.
        prep.frame_no = int64_t(10 + i);
        const Array result = run();
        const int32_t s = slot(e);

        // A shadow quad is eight floats: the target rectangle followed by the source rectangle.
        EXPECT_EQ(PackedFloat32Array(result[lookstest::ENEMY_SHADOWS]).size(), c.shadow ? 8 : 0);
        EXPECT_EQ(sprites(0).size(), c.batched ? 1u : 0u);
        const Array non_batch = call("get_mb_non_batch");
        ASSERT_EQ(non_batch.size(), c.non_batch ? 1 : 0);
        if (c.non_batch) {
            const Array entry = non_batch[0];
            // The sort key is the feet's y plus the definition's foot offset, 200 for most rows
            // and 206 for the one with a foot of 6. Element 1 is left null and element 2 is the
            // enemy itself.
            EXPECT_EQ(double(entry[0]), AT.y + store().def_foot[size_t(s)]);
            EXPECT_EQ(entry[1], Variant());
            EXPECT_EQ(entry[2], enemies[e]);
        }
        const Array flash_other = call("get_mb_flash_other");
        EXPECT_EQ(flash_other.size(), c.flash_other ? 1 : 0);
        // The stamp says that this frame dealt with the enemy, even if only to find it hidden.
        // Dead enemies and swarm members are passed over without one and keep -1.
        EXPECT_EQ(store().mb_frame[size_t(s)], c.stamped ? int32_t(prep.frame_no) : -1);
        const int64_t index = call("get_mb_index", s, prep.frame_no);
        EXPECT_EQ(index, c.batched ? 0 : -1);
        // An index into the batch holds only for the frame it was made in: asking with the next
        // number answers -1 even though the enemy was batched.
        EXPECT_EQ(int64_t(call("get_mb_index", s, prep.frame_no + 1)), -1);
    }
    EXPECT_EQ(store().def_foot[size_t(slot(0))], 0.0f);
}

TEST_F(MonsterDrawTest, AMissingDefinitionIsDerivedBeforeTheRules) {
    const int32_t e = spawn({{"sprite", String("ghoul")}, {"pos", AT}, {"def", m_of("foot", 6.0)}});
    // -1 marks the definition's flags as not yet derived. They must be worked out before the enemy
    // is sorted into a list, or it would be batched as a plain walker instead of drawn by itself
    // with the key 200 + 6.
    store().dflags[size_t(slot(e))] = -1;
    run();
    EXPECT_EQ(store().dflags[size_t(slot(e))], oskel::DFlags::FOOT);
    const Array entry = Array(call("get_mb_non_batch"))[0];
    EXPECT_EQ(double(entry[0]), AT.y + 6);
}

// Times and scales the scripts set to NaN or infinity still give a frame and a key: 0 for NaN, the
// saturated value's frame for an infinity.
TEST_F(MonsterDrawTest, NonFiniteTimesAndScalesGiveFrameAndKeyZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    // Four frames at 6 a second, each 16 x 16, so there are other frames than the first to pick
    // from when the time makes no sense.
    art.looks["ghoul"] = LookSpec{4, 6, 16, 16};
    art.looks["ghoul_die"] = LookSpec{4, 6, 16, 16};
    // A NaN scale leads to shadow key 0, so a region is placed there. Without it the dying entry
    // would have no shadow and be reported as not drawn.
    prep.sh_reg[0] = rect(0, 12, 2, 2);
    for (double t : {nan, inf, -inf}) {
        SCOPED_TRACE(t);
        enemies.clear();
        walker({{"pos", AT}, {"t", t}});
        prep.dying = Array::make(dying_entry(t, false, nan));
        const Array result = run();
        const std::vector<Region> drawn = sprites(0);
        // One living and one dying sprite: neither is lost to a time of NaN or infinity.
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(PackedInt32Array(result[lookstest::NOT_DRAWN]).size(), 0);
    }
    enemies.clear();
    walker({{"pos", AT}, {"t", nan}, {"scale", nan}, {"flags", EF::FLY}});
    prep.dying = Array();
    const Array result = run();
    EXPECT_EQ(sprites(0).at(0).src.position.x, 0);
    EXPECT_EQ(PackedFloat32Array(result[lookstest::ENEMY_SHADOWS]).size(), 8);
}

TEST_F(MonsterDrawTest, ShadowQuadsAreKeyedByTheScaledBodyWidth) {
    struct Case {
        const char *what;
        std::vector<behaviourtest::Column> columns;
        int64_t key;
    };
    const std::vector<Case> cases = {
        {"walker", {}, WALKER_KEY},
        {"big walker", {{"scale", 1.5}}, 13},
        {"flier", {{"flags", EF::FLY}}, FLIER_KEY},
        {"big flier", {{"flags", EF::FLY}, {"scale", 2.0}}, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Regions are remembered between frames, so the cache is dropped before each case; a
        // region left from the previous one could otherwise answer for a key.
        registry().shadows.reset();
        prep.sh_reg.clear();
        // Only the expected key has a region. Should the width be turned into another key, the
        // quad would be missing and the enemy would show up in the list without a shadow.
        prep.sh_reg[c.key] = rect(20, 4, 5, 3);
        enemies.clear();
        walker({{"pos", AT}});
        for (const behaviourtest::Column &column : c.columns) set(slot(0), column.first, column.second);
        const Array result = run();
        const PackedFloat32Array quad = result[lookstest::ENEMY_SHADOWS];
        // x: round(100 - 2.5), halves away from zero; y: round(200 - 0.5 - 1.5).
        EXPECT_EQ(quad, PackedFloat32Array({98, 198, 5, 3, 20, 4, 5, 3}));
        EXPECT_TRUE(Array(result[lookstest::NO_SHADOW]).is_empty());
    }
}

TEST_F(MonsterDrawTest, ShadowRegionsAreAskedOncePerKeyUntilAnEmptyShReg) {
    prep.world = world.object;
    world.packed[WALKER_KEY] = WALKER_SHADOW;
    // With no region for the walker in sh_reg the world has to be asked. The other entries stay,
    // because an empty sh_reg has a meaning of its own, tested further down.
    prep.sh_reg.erase(WALKER_KEY);
    walker({{"pos", AT}});
    for (int i = 0; i < 3; i++) run();
    // Three frames and one question: the answer of the first frame is kept for the next two.
    EXPECT_EQ(world.calls("_shadow_pack"), 1);

    // With an empty sh_reg every frame starts over.
    prep.sh_reg.clear();
    for (int i = 0; i < 3; i++) run();
    // One question from before plus one for each of the three frames.
    EXPECT_EQ(world.calls("_shadow_pack"), 4);

    // Keys beyond the cache are asked every time.
    prep.sh_reg[WALKER_KEY] = WALKER_SHADOW;
    world.packed[600] = rect(0, 0, 60, 20);
    set(slot(0), "flags", EF::FLY);
    set(slot(0), "scale", 75.0);
    for (int i = 0; i < 3; i++) {
        const Array result = run();
        EXPECT_EQ(PackedFloat32Array(result[lookstest::ENEMY_SHADOWS]).size(), 8);
    }
    // The flier at scale 75 has the key 600, in line with 16 at scale 2 above. That is too large
    // for the cache, so three frames add three questions to the four.
    EXPECT_EQ(world.calls("_shadow_pack"), 7);
}

TEST_F(MonsterDrawTest, AnEnemyWithoutShadowRegionIsListed) {
    prep.sh_reg.clear();
    prep.sh_reg[FLIER_KEY] = lookstest::FLIER_SHADOW;
    const int32_t e = walker({{"pos", AT}});
    walker({{"pos", AT}, {"flags", EF::FLY}});
    const Array result = run();
    EXPECT_EQ(Array(result[lookstest::NO_SHADOW]), Array::make(enemies[e]));
    EXPECT_EQ(PackedFloat32Array(result[lookstest::ENEMY_SHADOWS]).size(), 8);
    // A missing shadow does not cost the sprite: both enemies are drawn, while only the flier has
    // a quad.
    EXPECT_EQ(sprites(0).size(), 2u);
}

TEST_F(MonsterDrawTest, DyingEntriesPlayOnceAndHoldTheirLastFrame) {
    art.looks["ghoul_die"] = LookSpec{4, 10, 16, 16};
    // The dying look has shadow key 6 at scale 1. The region is a condition for being drawn at
    // all, not decoration for this test.
    prep.sh_reg[6] = rect(0, 8, 4, 2);
    struct Case {
        double time;
        bool mirrored;
        float src_x;
        float width;
    };
    // At 10 frames a second, 0.25 s is frame 2, so the source starts at x 32. After 5 s the
    // animation has long run out and frame 3, at x 48, is held. A negative time is taken as the
    // start. Mirroring negates the width here too.
    for (const Case &c : {Case{0.0, false, 0, 16}, Case{0.25, true, 32, -16}, Case{5.0, false, 48, 16},
                          Case{-1.0, false, 0, 16}}) {
        SCOPED_TRACE(c.time);
        prep.dying = Array::make(dying_entry(c.time, c.mirrored));
        const Array result = run();
        const std::vector<Region> drawn = sprites(0);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].dst, rect(42, 64, c.width, 16));
        EXPECT_EQ(drawn[0].src.position.x, c.src_x);
        EXPECT_EQ(drawn[0].col, Color(1, 1, 1, 1));
        expect_colour_near(sprites(2).at(0).col, Color(0, 0, 0, 0));
        EXPECT_TRUE(PackedInt32Array(result[lookstest::NOT_DRAWN]).is_empty());
    }
}

TEST_F(MonsterDrawTest, DyingEntriesThatCannotBeDrawnAreReportedByIndex) {
    prep.sh_reg[6] = rect(0, 8, 4, 2);
    // In order: an entry with five elements instead of six, a good one, a number, one whose
    // tripled scale has no shadow region, and null. Each is skipped by itself, so the good one is
    // still drawn.
    prep.dying = Array::make(Array::make("ghoul_die", 0.0, Vector2(), false, 1.0), dying_entry(0), 7,
                             dying_entry(0, false, 3.0), Variant());
    const Array result = run();
    // The numbers are positions in the list that was passed in, so the scripts can find the
    // entries they have to draw themselves.
    EXPECT_EQ(PackedInt32Array(result[lookstest::NOT_DRAWN]), PackedInt32Array({0, 2, 3, 4}));
    EXPECT_EQ(sprites(0).size(), 1u);
}

TEST_F(MonsterDrawTest, SpriteShadowsSitAtTheSpriteIndexAndNeedAWorld) {
    prep.sh_reg[6] = rect(0, 8, 4, 2);
    // One sprite from the scripts, one walker and one dying entry, which take the indices 0, 1 and
    // 2 in the frame's lists.
    prep.pk_count = 1;
    spritetest::append_quad(prep.pk_rects, rect(0, 0, 8, 8), rect(0, 0, 8, 8));
    // Colours and textures come in threes, one per pass, while keys and rims have one value per
    // sprite.
    prep.pk_mods = {Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(1, 1, 1, 1)};
    prep.pk_tex = Array::make(art.sheet_tex->get_rid(), RID(), RID());
    prep.pk_keys = {5};
    prep.pk_rim = {0};
    walker({{"pos", AT}});
    prep.dying = Array::make(dying_entry(0));

    prep.world = world.object;
    run();
    const std::vector<float> &sh = registry().frame.sprite_shadows;
    // Eight floats for each of the three sprites. Only the dying one fills its quad; the others
    // keep zeros, which holds the index but draws nothing, as the single shadow drawn confirms.
    ASSERT_EQ(sh.size(), 24u);
    EXPECT_EQ(std::vector<float>(sh.begin(), sh.begin() + 16), std::vector<float>(16, 0.0f));
    // round(50 - 2), round(80 - 0.5 - 1).
    EXPECT_EQ(std::vector<float>(sh.begin() + 16, sh.end()), (std::vector<float>{48, 79, 4, 2, 0, 8, 4, 2}));
    EXPECT_EQ(shadows_drawn().size(), 1u);

    // Without a world the shadows are not handed over.
    prep.world = Variant();
    run();
    EXPECT_TRUE(shadows_drawn().empty());

    // Nothing dying and no script shadow: no set_shadows either; a script shadow's width brings it back.
    prep.world = world.object;
    prep.dying = Array();
    run();
    EXPECT_TRUE(shadows_drawn().empty());
    // A quad with a width above zero is enough for the shadows to be handed over again, even with
    // nothing dying.
    spritetest::append_quad(prep.pk_shadows, rect(1, 2, 3, 1), rect(0, 8, 4, 2));
    run();
    ASSERT_EQ(shadows_drawn().size(), 1u);
    EXPECT_EQ(shadows_drawn()[0].dst, rect(1, 2, 3, 1));
}

TEST_F(MonsterDrawTest, ScriptSpritesComeFirstAsTheyStand) {
    spritetest::Frame pk;
    const RID sheet = art.sheet_tex->get_rid();
    pk.add(rect(10, 20, 8, 8), rect(0, 0, 8, 8), {sheet, RID(), RID()}, {Color(1, 0.5f, 1), Color(), Color()},
           7, 0);
    pk.add(rect(30, 20, -8, 8), rect(8, 0, 8, 8), {sheet, RID(), RID()},
           {Color(0.5f, 1, 1), Color(), Color()}, 3, 0.5f);
    prep.pk_count = 2;
    prep.pk_rects = pk.rects;
    prep.pk_mods = pk.mods;
    prep.pk_tex = pk.tex;
    prep.pk_keys = pk.keys;
    prep.pk_rim = pk.rims;
    const Array result = run();
    const std::vector<Region> drawn = sprites(0);
    ASSERT_EQ(drawn.size(), 2u);
    // The second sprite has the lower key, 3 against 7, and so is drawn first. Target, source and
    // colour pass through unchanged, including the negative width of a mirrored sprite.
    EXPECT_EQ(drawn[0], (Region{rect(30, 20, -8, 8), sheet, rect(8, 0, 8, 8), Color(0.5f, 1, 1)}));
    EXPECT_EQ(drawn[1], (Region{rect(10, 20, 8, 8), sheet, rect(0, 0, 8, 8), Color(1, 0.5f, 1)}));
    // The lists keep the order the scripts gave; only the drawing is sorted.
    EXPECT_EQ(registry().frame.keys, (std::vector<float>{7, 3}));
    EXPECT_EQ(registry().frame.rims, (std::vector<float>{0, 0.5f}));
    EXPECT_EQ(result.size(), 7);
    EXPECT_TRUE(PackedFloat32Array(result[lookstest::ENEMY_SHADOWS]).is_empty());
    for (Result list :
         {lookstest::NO_SHADOW, lookstest::GLOW_MARKS, lookstest::STATUSES, lookstest::LIFT_ENDED})
        EXPECT_TRUE(Array(result[list]).is_empty());
    EXPECT_EQ(int64_t(result[lookstest::RIMS_USED]), 0);
    EXPECT_TRUE(PackedInt32Array(result[lookstest::NOT_DRAWN]).is_empty());
}

// The count the scripts give is held to the quads they passed; the other arrays are read as far as they
// reach, with clear colours, empty textures and zero keys and rims for what is missing.
TEST_F(MonsterDrawTest, AScriptSpriteCountIsHeldToTheArraysGiven) {
    spritetest::Frame pk;
    const RID sheet = art.sheet_tex->get_rid();
    for (int i = 0; i < 2; i++)
        pk.add(rect(10.0f * i, 0, 8, 8), rect(0, 0, 8, 8), {sheet, sheet, sheet},
               {Color(1, 1, 1), Color(), Color()}, 1, 1);
    prep.pk_rects = pk.rects;
    prep.pk_mods = pk.mods;
    prep.pk_tex = pk.tex;
    prep.pk_keys = pk.keys;
    prep.pk_rim = pk.rims;
    // Zero and negative counts both mean no script sprites, down to the smallest value the type
    // can hold.
    for (int64_t count : {int64_t(-5), INT64_MIN, int64_t(0)}) {
        prep.pk_count = count;
        run();
        EXPECT_TRUE(registry().frame.keys.empty());
    }
    // Two quads were passed, so a larger count is cut to 2. The huge one also shows that the limit
    // is applied before the count is multiplied into array sizes, where it would overflow.
    for (int64_t count : {int64_t(3), INT64_MAX}) {
        prep.pk_count = count;
        run();
        EXPECT_EQ(registry().frame.keys.size(), 2u);
    }

    prep.pk_count = 2;
    // The second sprite needs colours 3 to 5 and textures 3 to 5. Four colours and three textures
    // leave it one colour and no texture, and its key and rim are missing as well.
    prep.pk_mods.resize(4);
    prep.pk_tex.resize(3);
    prep.pk_keys.resize(1);
    prep.pk_rim = PackedFloat32Array();
    run();
    const oskel::SpriteFrameLists &f = registry().frame;
    EXPECT_EQ(f.mods[4], Color(0, 0, 0, 0));
    EXPECT_FALSE(f.textures[3].is_valid());
    EXPECT_EQ(f.keys, (std::vector<float>{1, 0}));
    EXPECT_EQ(f.rims, (std::vector<float>{0, 0}));
    // The second sprite stays in the lists with zeros but has no texture, so only the first is
    // drawn.
    EXPECT_EQ(sprites(0).size(), 1u);
}

TEST_F(MonsterDrawTest, GlowMarksListBiomeMotionAffixAndHaste) {
    struct Case {
        const char *what;
        std::vector<behaviourtest::Column> columns;
        bool glows;
    };
    // A biome enemy stops glowing while it rises, except for a wisp, or for a blinker whose cd is
    // nearly out: 0.2 counts as due, 0.8 does not. For the affix the key alone matters, even with
    // an empty list. A slow entry makes an enemy glow only when its factor is above 1 and so
    // speeds it up.
    const std::vector<Case> cases = {
        {"plain", {}, false},
        {"biome", {{"dflags", 8}}, true},
        {"biome, rising", {{"dflags", 8}, {"state", String("up")}}, false},
        {"biome wisp, rising", {{"dflags", 8}, {"state", String("up")}, {"flags", EF::WISP_OR_HAUNT}}, true},
        {"biome blinker due",
         {{"dflags", 8}, {"state", String("up")}, {"flags", EF::BLINKER}, {"cd", 0.2}},
         true},
        {"biome blinker waiting",
         {{"dflags", 8}, {"state", String("up")}, {"flags", EF::BLINKER}, {"cd", 0.8}},
         false},
        {"affix-tinted", {{"m", m_of("affix", Array())}}, true},
        {"hastened", {{"slow", 1.0}, {"slow_k", 1.5}}, true},
        {"slowed", {{"slow", 1.0}, {"slow_k", 0.5}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        only_sprite(c.columns);
        EXPECT_EQ(listed(lookstest::GLOW_MARKS, 0), c.glows);
    }
}

TEST_F(MonsterDrawTest, StatusMarksListStatusesAndBrands) {
    struct Case {
        const char *what;
        bool brands;
        std::vector<behaviourtest::Column> columns;
        bool listed;
    };
    // The four timed statuses are listed even with brands off, but the marks kept in the
    // dictionary need brands switched on. A hem of 0.5 is too little and 1 is enough, while for
    // acid the key's presence counts, even with a null value.
    const std::vector<Case> cases = {
        {"plain", true, {}, false},
        {"frozen", false, {{"freeze", 1.0}}, true},
        {"burning", false, {{"burn", 1.0}}, true},
        {"poisoned", false, {{"poison", 1.0}}, true},
        {"cursed", false, {{"curse", 1.0}}, true},
        {"chilled", true, {{"m", m_of("chill", 0.5)}}, true},
        {"chilled, brands off", false, {{"m", m_of("chill", 0.5)}}, false},
        {"hemmed", true, {{"m", m_of("hem", 1)}}, true},
        {"barely hemmed", true, {{"m", m_of("hem", 0.5)}}, false},
        {"acid", true, {{"m", m_of("acid", Variant())}}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        prep.brands = c.brands;
        only_sprite(c.columns);
        EXPECT_EQ(listed(lookstest::STATUSES, 0), c.listed);
    }
}

// The world's answers run script code, which here calls prep_monsters again: that call changes nothing and
// answers the empty result, and the outer one completes.
TEST_F(MonsterDrawTest, APrepEnteredAgainFromACallbackAnswersEmpty) {
    Array inner;
    world.fake->on("_shadow_pack", [&](const std::vector<Variant> &) {
        // A copy of the settings with an array of its own. Assigning a new array leaves the outer
        // call's list alone, whereas clearing the copied one would empty both, since arrays are
        // shared by reference.
        lookstest::Prep again = prep;
        again.enemies = Array();
        inner = again.run(se);
        return Variant(WALKER_SHADOW);
    });
    prep.world = world.object;
    // With no regions known the walker's shadow must be asked for, which is what runs the callback
    // in the middle of the frame.
    prep.sh_reg.clear();
    walker({{"pos", AT}});
    const Array result = run();
    // The refused call still answers all seven elements, so scripts can read the result without
    // checking its size.
    ASSERT_EQ(inner.size(), 7);
    EXPECT_TRUE(PackedFloat32Array(inner[lookstest::ENEMY_SHADOWS]).is_empty());
    EXPECT_EQ(int64_t(inner[lookstest::RIMS_USED]), 0);
    EXPECT_EQ(PackedFloat32Array(result[lookstest::ENEMY_SHADOWS]).size(), 8);
    EXPECT_EQ(sprites(0).size(), 1u);
}

// A script callback drops the enemy list's elements and grows the store mid-frame.
TEST_F(MonsterDrawTest, CallbacksThatChangeTheEnemiesArrayAreSurvived) {
    // Holds on to the new references, so the 64 enemies stay alive and the store really has to
    // grow instead of reusing slots freed at once.
    std::vector<Variant> made;
    world.fake->on("_shadow_pack", [&](const std::vector<Variant> &) {
        // This is the same array the running call is walking through, so the three walkers behind
        // the current one vanish under it.
        prep.enemies.clear();
        for (int i = 0; i < 64; i++) made.push_back(kit::make("EnemyRef"));
        return Variant(WALKER_SHADOW);
    });
    prep.world = world.object;
    prep.sh_reg.clear();
    for (int i = 0; i < 4; i++) walker({{"pos", AT}});
    const Array result = run();
    // The first walker was already being worked on when its shadow was asked for, and it is
    // finished with shadow and sprite. The loop then finds the list empty and stops, which is why
    // four walkers give one of each.
    EXPECT_EQ(PackedFloat32Array(result[lookstest::ENEMY_SHADOWS]).size(), 8);
    EXPECT_EQ(sprites(0).size(), 1u);
    EXPECT_TRUE(store().validate());
}

} // namespace
