// Art-sheet objects and after-images: growth out of the ground and back into it, ghosts and glow passes,
// frames, the rotated form, and after-images with and without a painter.

#include "kit_test_kit.hpp"

#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/transform2d.hpp>

#include <limits>

using namespace godot;
using kittest::ArtSource;
using kittest::KitFixture;

namespace {

// Checks the painters for art-sheet objects, after-images, ground fields, bolts, sigils and warp
// quads by calling them on a recorded canvas item. One fixture links two art sheets and reads the
// logged texture regions and transforms directly, as their exact rectangles matter. The other
// links without art and mostly counts decoded sprites by name, since there the number and kind of
// parts is what is promised. The log gathers commands until it is cleared, so loops clear it
// before each case.
const Vector2 FOOT(100, 120);

class KitObjects : public KitFixture {
protected:
    ArtSource src;

    void SetUp() override {
        KitFixture::SetUp();
        // Three frames of 10 x 20 that play at 8 frames a second; the frame and growth numbers
        // below rest on these values. The sheets are filled in before link() hands the art over.
        src.sheets["totem"] = {3, 8, 10, 20};
        src.sheets["after"] = {1, 0, 16, 24};
        link(Variant(src.art));
    }
    // The defaults describe an object standing at full height: t 1.0 is past a rise of 0 and
    // before the sinking, which starts at life - sink = 2.5. The extras are written last, so they
    // replace defaults of the same name.
    Dictionary object(std::initializer_list<std::pair<const char *, Variant>> p_extra) {
        Dictionary d;
        d["name"] = "totem";
        d["t"] = 1.0;
        d["alpha"] = 0.8;
        d["life"] = 3.0;
        d["sink"] = 0.5;
        d["rise"] = 0.0;
        d["sc"] = 2.0;
        d["frame"] = 0;
        d["z"] = 4.0;
        d["c"] = FOOT;
        d["tint"] = Color(1, 0.5f, 0.5f, 0.2f);
        for (const auto &[key, value] : p_extra) d[String(key)] = value;
        return d;
    }
    // The pointers lead into the log itself, so they hold only until it is cleared or grows. Ask
    // again after each draw.
    std::vector<const kit::CanvasCmd *> regions() {
        std::vector<const kit::CanvasCmd *> out;
        for (const kit::CanvasCmd &cmd : log()) {
            if (cmd.name == fxtest::REGION) out.push_back(&cmd);
        }
        return out;
    }
    // Brings the art up to date before reading the entry. The entry is used without a null check,
    // so the art must be linked.
    Vector2 size() {
        native->check_art_version();
        return native->art_entry("totem")->size;
    }
};

TEST_F(KitObjects, ObjectsGrowOutOfTheGroundAndSinkBack) {
    const Vector2 s = size();
    struct Case {
        const char *what;
        Dictionary d;
        int pass;
        double g;     // the shown part of the height
        float alpha;  // of the drawn colour
        bool on_glow; // the glow page
    };
    // Halfway through the rise the shown part is 0.875, which is 1 - 0.5^3, at full alpha. At t
    // 2.75 the sinking has (3 - 2.75) / 0.5 = 0.5 left, which scales both height and alpha, so 0.8
    // becomes 0.4. A ghost takes a further 0.8 in pass 0, giving 0.32, and 0.55 in its glow pass,
    // giving 0.44.
    const Case cases[] = {
        {"rising, t 0.25 of 0.5", object({{"rise", 0.5}, {"t", 0.25}}), 0, 0.875, 0.8f, false},
        {"standing", object({}), 0, 1.0, 0.8f, false},
        {"sinking halfway", object({{"t", 2.75}}), 0, 0.5, 0.4f, false},
        {"a sinking ghost in pass 0", object({{"t", 2.75}, {"ghost", true}}), 0, 0.5, 0.8f * 0.8f * 0.5f,
         true},
        {"a ghost's glow pass", object({{"ghost", true}, {"glow", true}}), 1, 1.0, 0.55f * 0.8f, true},
        {"pass 3 needs no glow key", object({}), 3, 1.0, 0.8f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_obj", item, c.d, c.pass);
        const auto drawn = regions();
        ASSERT_EQ(drawn.size(), 1u);
        const Rect2 dst = drawn[0]->args[0], from = drawn[0]->args[2];
        // For the rising case the 10 x 20 frame at scale 2 gives a width of 20 and a height of 40
        // * 0.875 = 35. The bottom edge stays at 120 - 4 = 116, so growth moves just the top edge.
        const float w = 2 * s.x, h = float(2 * s.y * c.g);
        EXPECT_EQ(dst, Rect2(FOOT.x - w / 2, float(FOOT.y - 4 - h), w, h)) << "standing on c.y - z";
        // The source is cut by the same share, from the frame's top down: 17.5 of 20 rows at
        // 0.875. The art therefore keeps its proportions and seems to come out of the ground,
        // where scaling the whole frame would squash it.
        EXPECT_EQ(from, Rect2(src.region("totem", 0).position, Vector2(10, float(20 * c.g))));
        // The tint's own alpha of 0.2 does not scale the result: a standing object is drawn at
        // 0.8, not 0.16.
        EXPECT_NEAR(Color(drawn[0]->args[3]).a, c.alpha, 1e-6);
        EXPECT_EQ(Color(drawn[0]->args[3]).r, 1.0f);
        // Ghosts and glow passes must take their pixels from the glow page, the rest from the
        // plain sheet, at the same region.
        EXPECT_EQ(RID(drawn[0]->args[1]), c.on_glow ? src.glow_tex->get_rid() : src.sheet_tex->get_rid());
    }

    struct Nothing {
        const char *what;
        Dictionary d;
        int pass;
    };
    // Growth is 0 at the very start of the rise, and times outside the life are refused. Pass 1
    // needs the "glow" key, while pass 2 stays empty even with it.
    const Nothing nothing[] = {
        {"rise 0.5 at t 0", object({{"rise", 0.5}, {"t", 0.0}}), 0},
        {"before its rise", object({{"rise", 0.5}, {"t", -0.1}}), 0},
        {"past its life", object({{"t", 3.2}}), 0},
        {"pass 1 without glow", object({}), 1},
        {"pass 2", object({{"glow", true}}), 2},
        {"an unknown sheet", object({{"name", "nothing"}}), 0},
    };
    for (const Nothing &c : nothing) {
        SCOPED_TRACE(c.what);
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_obj", item, c.d, c.pass);
        EXPECT_TRUE(log().empty());
    }
    // The art stays linked and just the painter is taken away. Objects need it; after-images do
    // not, as a later test shows.
    kit::call(kd, "setup", Variant(), Variant(src.art));
    kit::call(kd, "cfx_obj", item, object({}), 0);
    EXPECT_TRUE(log().empty()) << "no painter";
}

TEST_F(KitObjects, FramesAndTheRotatedForm) {
    struct Case {
        int64_t frame;
        double t;
        int region;
    };
    // Frame 5 of 3 is region 2; animated at 8 fps, t 0.5 is frame 4 = region 1; a negative time still lands
    // on a frame (floor(-2.4) = -3, region 0).
    for (const Case &c : {Case{5, 1.0, 2}, Case{-1, 0.5, 1}, Case{-1, -0.3, 0}, Case{INT64_MIN, 1.0, 2}}) {
        kit::clear_canvas_log(ci);
        // A frame below 0 asks for animation by time, so INT64_MIN is not used as an index: t 1.0
        // at 8 frames a second is frame 8, region 2. With a rise of 0.0 a negative t does not
        // count as before the rise, so it still draws.
        kit::call(kd, "cfx_obj", item, object({{"frame", c.frame}, {"t", c.t}, {"life", 3.0}, {"sink", 0.0}}),
                  0);
        ASSERT_EQ(regions().size(), 1u) << c.frame << " at " << c.t;
        EXPECT_EQ(Rect2(regions()[0]->args[2]).position, src.region("totem", c.region).position) << c.frame;
    }

    // 0.0005 is upright; 0.002 turns the whole frame about its middle, whatever its growth.
    kit::clear_canvas_log(ci);
    // Tiny angles take the upright path, which sets no transform at all.
    kit::call(kd, "cfx_obj", item, object({{"rot", 0.0005}}), 0);
    EXPECT_EQ(fxtest::count_named(log(), fxtest::XFORM), 0u);
    kit::clear_canvas_log(ci);
    kit::call(kd, "cfx_obj", item, object({{"rot", 0.002}, {"rise", 0.5}, {"t", 0.25}, {"flip", true}}), 0);
    // The three commands are the turning transform, the region and the return to identity.
    ASSERT_EQ(log().size(), 3u);
    const Transform2D xf = log()[0].args[0];
    // Mirrored by the negative x scale, about the frame's middle.
    EXPECT_EQ(
        xf, Transform2D(0.002f, Vector2(-2, 2), 0, Vector2(FOOT.x, float(FOOT.y - 4 - 0.5 * 2 * size().y))));
    // The whole frame, although the growth at this t would be 0.875. The rectangle is unscaled and
    // centred on the origin, because scale, mirroring and position are in the transform.
    EXPECT_EQ(Rect2(log()[1].args[0]), Rect2(-5, -10, 10, 20));
    // A canvas transform stays in force for the commands after it, so without this one later
    // drawing on the item would be turned too.
    EXPECT_EQ(Transform2D(log()[2].args[0]), Transform2D());
}

TEST_F(KitObjects, AfterImagesStandOnTheirFoot) {
    kit::call(kd, "cfx_after", item, String("after"), Vector2(50, 80), false, Color(1, 1, 1, 0.5f));
    kit::call(kd, "cfx_after", item, String("after"), Vector2(50, 80), true, Color(1, 1, 1, 0.5f));
    kit::call(kd, "setup", Variant(), Variant(src.art));
    kit::call(kd, "cfx_after", item, String("after"), Vector2(50, 80), false, Color(1, 1, 1, 0.5f));
    kit::call(kd, "cfx_after", item, String("nothing"), Vector2(50, 80), false, Color(1, 1, 1, 0.5f));
    const auto drawn = regions();
    // Four calls give three regions, as the unknown sheet adds none. The third region was drawn
    // after the painter had been removed.
    ASSERT_EQ(drawn.size(), 3u) << "without a painter too";
    // The 16 x 24 frame is centred on the foot and stands on it: 50 - 8 = 42 and 80 - 24 = 56.
    // Mirroring, in the next check, keeps this corner and makes the width negative.
    EXPECT_EQ(Rect2(drawn[0]->args[0]), Rect2(42, 56, 16, 24));
    EXPECT_EQ(Rect2(drawn[1]->args[0]), Rect2(42, 56, -16, 24));
    EXPECT_EQ(Rect2(drawn[2]->args[0]), Rect2(42, 56, 16, 24));
}

TEST_F(KitObjects, RecordedObjectsReplayToTheSameCommands) {
    // Takes the item as a parameter so that the same calls can go to the canvas or to another
    // target. They cover a turned object, one cut off by its growth and a mirrored after-image.
    const auto draw = [&](const Variant &p_item) {
        kit::call(kd, "cfx_obj", p_item, object({{"rot", 0.4}}), 0);
        kit::call(kd, "cfx_obj", p_item, object({{"rise", 0.5}, {"t", 0.3}}), 0);
        kit::call(kd, "cfx_after", p_item, String("after"), Vector2(50, 80), true, Color(1, 1, 1, 1));
    };
    draw(item);
    record_and_replay(draw);
    // The replay wraps the slot in transforms of its own; the regions and their transforms are the same.
    const auto regions_of = [](const std::vector<kit::CanvasCmd> &p_log) {
        std::vector<kit::CanvasCmd> out;
        for (const kit::CanvasCmd &cmd : p_log) {
            if (cmd.name == fxtest::REGION) out.push_back(cmd);
        }
        return out;
    };
    // The count is checked first, since two empty lists would also compare as equal.
    EXPECT_EQ(regions_of(log()).size(), 3u);
    EXPECT_TRUE(kittest::same_up_to(regions_of(log()), regions_of(expected_log())));
}

} // namespace

namespace {

class KitFields : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        link();
    }
    // Counts sprites of one name, with the hot ones apart, so that a shape drawn together with its
    // hot strip counts once.
    size_t count(const char *p_name, bool p_hot = false) {
        size_t n = 0;
        for (const kittest::SeenSprite &s : picture().sprites) n += s.name == p_name && s.hot == p_hot;
        return n;
    }
    size_t glows() {
        size_t n = 0;
        // The test is "name starts with glow_", which takes in glows of whatever size.
        for (const kittest::SeenSprite &s : picture().sprites) n += s.name.rfind("glow_", 0) == 0 && !s.hot;
        return n;
    }
    // The "life" runs down from "max", so the age is max - life: the default field is 1.0 old with
    // 2.0 left. For fires, "b" is the far end of the line.
    static Dictionary field(const char *p_kind, const Variant &p_b, double p_life = 2.0) {
        Dictionary f;
        f["max"] = 3.0;
        f["life"] = p_life;
        f["col"] = Color(0.6f, 0.9f, 0.3f, 1);
        f["seed"] = 1.5;
        f["kind"] = p_kind;
        f["pos"] = Vector2(100, 100);
        f["r"] = 30.0;
        f["b"] = p_b;
        f["width"] = 3.0;
        return f;
    }
};

TEST_F(KitFields, FieldsBurnFadeAndStain) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        Dictionary f;
        size_t tongues, scorches, stains;
    };
    // An infinite far end marks a round patch; a finite one makes a line, even for the kind
    // "fire". A line of n steps has n + 1 scorches and 2n + 1 tongues: 5 steps give 6 and 11, no
    // length still gives one step with 2 and 3, and the cap of 2048 steps gives 2049 and 4097.
    const Case cases[] = {
        {"a fire patch", field("fire", Vector2(float(inf), float(inf))), 9, 1, 0},
        {"a fire line 60 px long", field("fire", Vector2(160, 100)), 11, 6, 0},
        {"a fire line of no length", field("fireline", Vector2(100, 100)), 3, 2, 0},
        {"a far fire line stops at the cap", field("fireline", Vector2(1e9f, 100)), 4097, 2049, 0},
        {"miasma ground", field("miasma", Vector2()), 0, 0, 1},
        {"a stain", field("ooze", Vector2()), 0, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_field", item, c.f, 0.0);
        EXPECT_EQ(count("tongue"), c.tongues);
        // A lower bound, because one large mark may be decoded as several sprites; the next check
        // bounds the number from above.
        EXPECT_GE(count("mk_scorch"), c.scorches);
        EXPECT_LE(count("mk_scorch"), c.scorches == 1 ? 32u : c.scorches) << "a large mark scatters copies";
        EXPECT_GE(count("mk_stain"), c.stains);
    }
    // The miasma's stain has no hot strip; the plain stain's colour fades with the field.
    struct Fade {
        double life;
        float alpha;
    };
    // The full alpha is 0.45. At life 2.9 the field is 0.1 old, half of a fade-in of 0.2; at life
    // 0.25 it is halfway through a fade-out of 0.5. A new field, with life equal to max, is fully
    // transparent.
    for (const Fade &f :
         {Fade{3.0, 0.0f}, Fade{2.9, 0.5f * 0.45f}, Fade{0.25, 0.5f * 0.45f}, Fade{1.5, 0.45f}}) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_field", item, field("ooze", Vector2(), f.life), 0.0);
        const kittest::Picture pic = picture();
        if (f.alpha == 0.0f) {
            // At alpha 0 the painter may issue nothing or issue invisible sprites, and both pass.
            for (const kittest::SeenSprite &s : pic.sprites) EXPECT_EQ(s.col.a, 0.0f);
            continue;
        }
        ASSERT_FALSE(pic.sprites.empty()) << f.life;
        EXPECT_NEAR(pic.sprites[0].col.a, f.alpha, 1e-6) << f.life;
    }
    kit::clear_canvas_log(ci);
    kit::call(kd, "cfx_field", item, field("miasma", Vector2()), 0.0);
    EXPECT_EQ(count("mk_stain", true), 0u);
    kit::clear_canvas_log(ci);
    kit::call(kd, "cfx_miasma", item, field("miasma", Vector2()), 0.0);
    // The number of billows is fixed at seven, but their sizes may vary, so the three sizes are
    // added up.
    EXPECT_EQ(count("billow_s") + count("billow_m") + count("billow_l"), 7u);
}

TEST_F(KitFields, BoltsChargeThenFlyWithTheirHeads) {
    const auto bolt = [](const char *p_kind, double p_delay, const Vector2 &p_vel) {
        Dictionary b;
        PackedVector2Array trail;
        // Six points, 6 pixels apart, running back from the head at x 100 to x 70. They make five
        // segments.
        for (int i = 0; i < 6; i++) trail.push_back(Vector2(100.0f - 6 * i, 100));
        b["trail"] = trail;
        b["col"] = Color(1, 0.6f, 0.2f);
        b["core"] = Color(1, 1, 0.9f);
        b["width"] = 2.0;
        b["pos"] = Vector2(100, 100);
        b["delay"] = p_delay;
        b["kind"] = p_kind;
        b["vel"] = p_vel;
        Array list;
        list.push_back(b);
        return list;
    };
    // A delay above 0 means the bolt is still charging: one glow and one star, though the trail
    // already holds points.
    for (const char *kind : {"arrow", "fire", "wisp"}) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_bolts", item, bolt(kind, 0.5, Vector2(1, 0)), 0.0);
        EXPECT_EQ(count("tracer"), 0u) << kind << ": no trail while charging";
        EXPECT_EQ(glows(), 1u);
        EXPECT_EQ(count("star_8") + count("star_16"), 1u);
    }
    struct Case {
        const char *kind;
        size_t tracers, glows, tongues, wisps;
    };
    // Five tracers are the trail's segments and the arrow's sixth is its head. The fire bolt adds
    // a tongue to its glow, while the spirit has a wisp and no glow.
    for (const Case &c : {Case{"arrow", 6, 1, 0, 0}, Case{"fire", 5, 1, 1, 0}, Case{"spirit", 5, 0, 0, 1},
                          Case{"orb", 5, 1, 0, 0}}) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_bolts", item, bolt(c.kind, 0.0, Vector2(3, 0)), 0.0);
        EXPECT_EQ(count("tracer"), c.tracers) << c.kind;
        EXPECT_EQ(glows(), c.glows) << c.kind;
        EXPECT_EQ(count("tongue"), c.tongues) << c.kind;
        EXPECT_EQ(count("wisp"), c.wisps) << c.kind;
    }
    // No velocity: the arrow's head collapses onto pos, too short for a tracer.
    kit::clear_canvas_log(ci);
    kit::call(kd, "cfx_bolts", item, bolt("arrow", 0.0, Vector2()), 0.0);
    EXPECT_EQ(count("tracer"), 5u);
    EXPECT_EQ(glows(), 1u);
}

TEST_F(KitFields, SigilsAddTheirDecorations) {
    // At t 1.0 the sigil is past its "in" time of 0.2 and far from the end of its life of 4.0.
    const auto sigil = [](const char *p_kind, double p_r, int p_lit = 0) {
        Dictionary d;
        d["t"] = 1.0;
        d["in"] = 0.2;
        d["life"] = 4.0;
        d["r"] = p_r;
        d["col"] = Color(0.5f, 0.8f, 1.0f);
        d["c"] = Vector2(120, 100);
        d["sq"] = 0.6;
        d["rot"] = 0.3;
        d["spin"] = 0.5;
        d["kind"] = p_kind;
        d["lit"] = p_lit;
        d["hot"] = Color(1, 0.5f, 0.2f);
        return d;
    };
    kit::call(kd, "cfx_sigil", item, sigil("plain", 30), 0.0);
    const kittest::Picture common = picture();
    const size_t base = common.sprites.size();
    // With a sprite name it answers the count of that sprite in the whole sigil; with nullptr, how
    // many sprites there are beyond the plain sigil. Both sigils have radius 30, so the difference
    // comes from the decoration.
    const auto added = [&](const char *p_kind, const char *p_name, int p_lit = 0) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_sigil", item, sigil(p_kind, 30, p_lit), 0.0);
        return p_name == nullptr ? picture().sprites.size() - base : count(p_name);
    };
    EXPECT_EQ(added("halo", "tongue"), 12u);
    EXPECT_EQ(added("hunt", "star_dir"), 4u);
    EXPECT_EQ(added("target", "star_dir"), 4u);
    EXPECT_EQ(added("sight", "star_dir"), 3u);
    EXPECT_EQ(added("rose", "smear_s"), 8u) << "petals of 0.5 R = 15 take the small smear";
    EXPECT_EQ(added("wheel", "tracer"), 8u);
    EXPECT_EQ(added("brand", "tracer"), 5u);
    EXPECT_GE(added("grave", "rune"), 9u);
    // Compared with the plain sigil rather than with 0, since the part common to the kinds may
    // hold runes of its own.
    EXPECT_GT(added("ledger", "rune"), added("plain", "rune"));
    EXPECT_GT(added("bell", nullptr), 0u);
    // The cylinder: lit slots glow in hot, the others are rings.
    kit::clear_canvas_log(ci);
    kit::call(kd, "cfx_sigil", item, sigil("cylinder", 30, 2), 0.0);
    size_t hot_glows = 0;
    for (const kittest::SeenSprite &s : picture().sprites) {
        // Red 1 with green 0.5 is the "hot" colour given above. The sigil's own colour has red
        // 0.5, so its glows are not counted by mistake.
        hot_glows += s.name.rfind("glow_", 0) == 0 && !s.hot && s.col.r == 1.0f && s.col.g == 0.5f;
    }
    EXPECT_EQ(hot_glows, 2u);
    // The hunt's pointers scale with the radius within 0.6 .. 1.6; its centre star is at least 3 across.
    for (const auto &[r, scale] :
         std::vector<std::pair<double, float>>{{11, 0.6f}, {30, 30 / 22.0f}, {44, 1.6f}}) {
        // The scale is r / 22 held within its limits: 11 gives 0.5, raised to 0.6; 30 gives about
        // 1.36; 44 gives 2, lowered to 1.6.
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_sigil", item, sigil("hunt", r), 0.0);
        Transform2D xf;
        size_t pointers = 0;
        for (const kit::CanvasCmd &cmd : log()) {
            // A region is drawn under the last transform set before it, so the scan remembers the
            // latest one as it goes.
            if (cmd.name == fxtest::XFORM) xf = cmd.args[0];
            if (cmd.name != fxtest::REGION || atlas.which(cmd.args[2]).name != "star_dir") continue;
            EXPECT_NEAR(xf.get_scale().x, scale, 1e-5) << r;
            pointers++;
        }
        // Makes sure the scale check above really ran, as it is skipped when no pointer is found.
        EXPECT_EQ(pointers, 4u);
    }

    // A sigil of no life is not drawn.
    kit::clear_canvas_log(ci);
    Dictionary dead = sigil("halo", 30);
    dead["life"] = 0.0;
    kit::call(kd, "cfx_sigil", item, dead, 0.0);
    EXPECT_TRUE(log().empty());
}

TEST_F(KitFields, WarpQuadsCarryTheRippleInTheirModulate) {
    const Ref<Texture2D> soft = standin::make_texture(32, 32);
    Array items;
    Dictionary it;
    it["k"] = "warp";
    it["t"] = 0.5;
    it["life"] = 1.0;
    it["r0"] = 4.0;
    it["r1"] = 20.0;
    it["s"] = 0.8;
    it["c"] = Vector2(50, 60);
    it["sq"] = 0.5;
    items.push_back(it);
    items.push_back(Dictionary()); // no "k": skipped
    for (bool reduced : {false, true}) {
        kit::clear_canvas_log(ci);
        kit::call(kd, "cfx_warp", item, items, Variant(soft.ptr()), reduced);
        ASSERT_EQ(log().size(), 3u);
        // The squash "sq" is put on the y axis of the transform, so the quad itself can stay
        // square.
        EXPECT_EQ(Transform2D(log()[0].args[0]),
                  Transform2D(Vector2(1, 0), Vector2(0, 0.5f), Vector2(50, 60)));
        // Half the life eases out to 0.75, so the ripple's radius is 4 + 12 = 16 and the quad's
        // half size is 6 + 1.35 * 16 = 27.6, leaving a margin around the ripple.
        const double r = 4 + 16 * 0.75, h = 6 + 1.35 * r;
        EXPECT_EQ(Rect2(log()[1].args[0]), Rect2(-float(h), -float(h), float(2 * h), float(2 * h)));
        const Color mod = log()[1].args[3];
        // The channels carry numbers, not a colour: red is the ripple's radius as a share of the
        // quad, 16 / 27.6 or about 0.58. Blue is the strength, 0.8 * 0.5 = 0.4, and reduced mode
        // lowers it to 0.16.
        EXPECT_FLOAT_EQ(mod.r, float(r / h));
        EXPECT_FLOAT_EQ(mod.g, float(0.12 + 0.1 * 0.5));
        EXPECT_FLOAT_EQ(mod.b, float(0.8 * 0.5 * (reduced ? 0.4 : 1.0)));
        EXPECT_EQ(mod.a, 1.0f);
        EXPECT_EQ(Transform2D(log()[2].args[0]), Transform2D());
    }
    kit::clear_canvas_log(ci);
    kit::call(kd, "cfx_warp", item, items, Variant(), false);
    kit::call(kd, "setup", Variant(), Variant());
    // An object that is not a texture is treated like a missing one. The empty log checked next
    // covers this call and the nil texture before it.
    kit::call(kd, "cfx_warp", item, items, Variant(kit::make("DrawRec")), false);
    EXPECT_TRUE(log().empty());
    kit::call(kd, "cfx_warp", item, items, Variant(soft.ptr()), false);
    EXPECT_EQ(log().size(), 3u) << "no painter needed";
}

} // namespace
