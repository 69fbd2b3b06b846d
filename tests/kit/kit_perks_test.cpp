// Perk overlays and perk items: each case's canvas log against the FxDraw calls it must make, drawn
// directly with literal values into the second canvas item; the layer filter; nothing without FxDraw; and
// every kind the same for the same call and moved with its positions.

#include "kit_test_kit.hpp"

#include <godot_cpp/core/math_defs.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>

#include <cmath>
#include <functional>
#include <string>

using namespace godot;
using kittest::KitFixture;
using oskel::FxDraw;

namespace {

// The two differ in the hot-colour slot: this one has a red outside the normal range, while NONE
// is an ordinary colour with alpha 0. They are not interchangeable in an expected call.
const Color AUTO(-1, 0, 0, 1);
const Color NONE(0, 0, 0, 0);

// A point on an ellipse around p_c. The y axis points down on the canvas, so growing angles go
// clockwise and -PI/2 is the top: around (100, 50) with radii 6 and 2 that is (100, 48). The sum
// is worked in double and narrowed to float at the end.
Vector2 at_angle(const Vector2 &p_c, double p_angle, double p_rx, double p_ry) {
    return p_c + Vector2(float(p_rx * std::cos(p_angle)), float(p_ry * std::sin(p_angle)));
}

// A sprite draw without rotation, as the painters make it.
void sprite(FxDraw &p_fx, Object *p_ci, const char *p_name, int p_frame, const Vector2 &p_c,
            const Color &p_col, const Color &p_hot, const Vector2 &p_scale = Vector2(1, 1)) {
    p_fx.draw(p_ci, p_name, p_frame, p_c, p_col, p_hot, 0, p_scale);
}

using Expect = std::function<void(FxDraw &, Object *)>;

class KitPerks : public KitFixture {
protected:
    // The tests built on this class start out linked to FxDraw. The last test of the file takes
    // KitFixture directly because it needs the painters without that link.
    void SetUp() override {
        KitFixture::SetUp();
        link();
    }
    // The painter's log against the expected calls; an empty expectation asks for an empty log.
    void check(const std::string &p_case, const Expect &p_expect) {
        SCOPED_TRACE(p_case);
        // A nullptr in a case table becomes an empty std::function, which tests false here and
        // asks for a log with no commands at all.
        if (p_expect) {
            EXPECT_TRUE(kittest::same_up_to(log(), expect_fx(p_expect)));
        } else {
            EXPECT_TRUE(log().empty());
        }
        // Emptying the painter's log here lets the tables below run case after case on one canvas
        // item.
        kit::clear_canvas_log(ci);
    }
};

// paint receives the painter object and the canvas item and makes one call. expect makes the
// FxDraw calls that should come out of it.
struct OverlayCase {
    const char *name;
    std::function<void(const Variant &kd, const Variant &ci)> paint;
    Expect expect; // empty: nothing drawn
};

// The properties that the stars, the reticle and the tendril read from their target. r and air
// raise the point they aim at, and a dead foe is one the reticle ignores.
Ref<kit::Fake> foe(const Vector2 &p_pos, double p_r, double p_air, bool p_dead = false) {
    Dictionary props;
    props["pos"] = p_pos;
    props["r"] = p_r;
    props["air"] = p_air;
    props["dead"] = p_dead;
    return kit::fake(props);
}

// The objects and the expectation builders come first because the table captures them by value.
// The builders return closures that run only when check() draws the expected side.
TEST_F(KitPerks, OverlaysDrawTheirCases) {
    const Vector2 p(100, 50);
    const Ref<kit::Fake> crawler = kit::fake();
    // The first letter picks the value: life becomes 2.0 and t becomes 0.1.
    for (const char *k : {"life", "t"}) crawler->set_prop(k, k[0] == 'l' ? 2.0 : 0.1);
    crawler->set_prop("pos", Vector2(60, 40));
    crawler->set_prop("dir", -1.0);
    crawler->set_prop("bite", 1.0);
    const Ref<kit::Fake> web = kit::fake();
    web->set_prop("life", 3.0);
    web->set_prop("max_life", 3.0);
    web->set_prop("r", 20.0);
    web->set_prop("pos", Vector2(70, 70));
    web->set_prop("rot", 0.3);
    Array webs;
    webs.push_back(web);
    webs.push_back(Variant()); // skipped
    const Ref<kit::Fake> stunned = foe(Vector2(40, 90), 6, 3);

    // Six slots, 5 px apart and centred on p, so with p.x 100 they run from 87.5 to 112.5. The
    // count wraps at six: 11 lights five, 6 lights none, and -1 lights none either. p_pulse would
    // colour each unlit slot, which suits the case of 11 since just one slot is unlit there.
    const auto pips = [p](int p_lit, bool p_pulse) {
        return [p, p_lit, p_pulse](FxDraw &fx, Object *c) {
            for (int i = 0; i < 6; i++) {
                const Vector2 at = p + Vector2(-12.5f + 5 * i, 0);
                if (i < p_lit) {
                    sprite(fx, c, "pip", 0, at, Color(1, 0.82f, 0.3f, 1), Color(1, 1, 0.8f, 1));
                } else if (p_pulse) {
                    // The last factor is the time 0.1 given to perk_pips. The sine of 1.8 is about
                    // 0.97, which makes the green about 0.99.
                    sprite(fx, c, "pip", 0, at, Color(1, float(0.6 + 0.4 * std::sin(18 * 0.1)), 0.3f, 1),
                           NONE);
                } else {
                    sprite(fx, c, "pip", 0, at, Color(0.3f, 0.26f, 0.2f, 0.7f), NONE);
                }
            }
        };
    };
    // clk 0: the halo's alpha is 0.55; pips from the top, clockwise.
    const auto halo = [p](int p_lit) {
        // Slot 0 is the top, (100, 48), and slot 2 the right side, (106, 50). The lit slots are
        // counted from the top: all eight at recharge 0, four at 10 and none at 25.
        return [p, p_lit](FxDraw &fx, Object *c) {
            for (int i = 0; i < 8; i++) {
                const Vector2 at = at_angle(p, i * Math::PI / 4 - Math::PI / 2, 6, 2);
                if (i < p_lit) {
                    sprite(fx, c, "pip", 0, at, Color(1, 0.92f, 0.5f, 0.55f), Color(1, 1, 0.9f, 0.55f),
                           {0.7f, 0.7f});
                } else {
                    sprite(fx, c, "pip", 0, at, Color(0.5f, 0.45f, 0.3f, 0.4f), NONE, {0.7f, 0.7f});
                }
            }
        };
    };
    // The lit share of eight is rounded up: 0.5 gives exactly 4, while 0.51 gives 4.08 and so 5.
    // Lit and unlit pips differ in alpha only.
    const auto poise = [p](int p_lit) {
        return [p, p_lit](FxDraw &fx, Object *c) {
            for (int i = 0; i < 8; i++) {
                sprite(fx, c, "pip", 0, at_angle(p, i * Math::PI / 4 - Math::PI / 2, 5, 5),
                       Color(1, 0.85f, 0.5f, i < p_lit ? 0.9f : 0.25f), NONE);
            }
        };
    };
    // clk 0: thorns at angles i pi/3, frames i remainder 3.
    const auto roots = [p](double p_s, double p_alpha) {
        // p_s scales the spread, the lift and the sprites together, so the thorns grow out of the
        // ground point. At scale 1 the first stands at (110, 45). Odd thorns are mirrored through
        // a negative x scale. The cases show scale 0.25 with alpha 0.1 at 0.5, and full scale with
        // alpha 0.8 at 1.
        return [p, p_s, p_alpha](FxDraw &fx, Object *c) {
            for (int i = 0; i < 6; i++) {
                const double a = i * Math::PI / 3;
                const Vector2 at =
                    p + Vector2(float(10 * std::cos(a) * p_s), float(-1 + 5 * std::sin(a) * p_s - 4 * p_s));
                sprite(fx, c, "thorn", i % 3, at, Color(0.4f, 0.9f, 0.4f, float(p_alpha)),
                       Color(0.7f, 1, 0.5f, float(p_alpha * 0.8)),
                       Vector2(float(i % 2 ? -p_s : p_s), float(p_s)));
            }
        };
    };
    // As the flash value falls from 1 to 0.5 the star grows from 3 to 7 and steps to frame 1,
    // while the alpha follows the value itself. The star is placed 38 px above the point passed
    // in.
    const auto flash = [p](double p_size, int p_frame, float p_alpha) {
        return [p, p_size, p_frame, p_alpha](FxDraw &fx, Object *c) {
            fx.star(c, p + Vector2(0, -38), p_size, Color(1, 0.9f, 0.4f, p_alpha), p_frame, true, Vector2());
        };
    };

    // The table holds values at and just beside the points where the drawing changes, such as
    // poise 0.5 and 0.51 or roots 0.4 and 0.5. A broken poise replaces all eight pips with one
    // glow of alpha 1.3 * 0.35 * 0.6, which is 0.273.
    const OverlayCase cases[] = {
        {"pips 6: none lit", [p](auto &k, auto &c) { kit::call(k, "perk_pips", c, p, 6, 0.1); },
         pips(0, false)},
        {"pips 11: five lit, the sixth pulsing",
         [p](auto &k, auto &c) { kit::call(k, "perk_pips", c, p, 11, 0.1); }, pips(5, true)},
        {"pips -1: none lit", [p](auto &k, auto &c) { kit::call(k, "perk_pips", c, p, -1, 0.1); },
         pips(0, false)},
        {"halo recharge 0", [p](auto &k, auto &c) { kit::call(k, "perk_halo", c, p, 0.0, 0.0); }, halo(8)},
        {"halo recharge 10", [p](auto &k, auto &c) { kit::call(k, "perk_halo", c, p, 10.0, 0.0); }, halo(4)},
        {"halo recharge 25", [p](auto &k, auto &c) { kit::call(k, "perk_halo", c, p, 25.0, 0.0); }, halo(0)},
        {"poise 0.5", [p](auto &k, auto &c) { kit::call(k, "cmb_poise", c, p, false, 0.5, 0.0); }, poise(4)},
        {"poise 0.51", [p](auto &k, auto &c) { kit::call(k, "cmb_poise", c, p, false, 0.51, 0.0); },
         poise(5)},
        {"poise broken: one glow", [p](auto &k, auto &c) { kit::call(k, "cmb_poise", c, p, true, 0.5, 0.0); },
         [p](FxDraw &fx, Object *c) {
             fx.glow(c, p, 7.5, 7.5, Color(1, 0.8f, 0.4f, float(1.3 * 0.35 * 0.6)), 0.0);
         }},
        {"roots 0.5", [p](auto &k, auto &c) { kit::call(k, "perk_roots", c, p, 0.5, 0.0); },
         roots(0.25, 0.1)},
        {"roots 1", [p](auto &k, auto &c) { kit::call(k, "perk_roots", c, p, 1.0, 0.0); }, roots(1, 0.8)},
        {"roots 0.4: nothing visible", [p](auto &k, auto &c) { kit::call(k, "perk_roots", c, p, 0.4, 0.0); },
         nullptr},
        {"flash 1", [p](auto &k, auto &c) { kit::call(k, "perk_flash", c, p, 1.0); }, flash(3, 0, 1)},
        {"flash 0.5", [p](auto &k, auto &c) { kit::call(k, "perk_flash", c, p, 0.5); }, flash(7, 1, 0.5f)},
        {"flash 0: nothing", [p](auto &k, auto &c) { kit::call(k, "perk_flash", c, p, 0.0); }, nullptr},
        {"shield", [p](auto &k, auto &c) { kit::call(k, "perk_shield", c, p); },
         [p](FxDraw &fx, Object *c) {
             sprite(fx, c, "shield", 0, p, Color(0.62f, 0.68f, 0.82f, 1), Color(0.95f, 0.96f, 1, 1));
         }},
        {"crawler dir -1: mirrored, bite to the left",
         [crawler](auto &k, auto &c) { kit::call(k, "perk_crawler", c, Variant(crawler)); },
         [](FxDraw &fx, Object *c) {
             // The sprite stands 2 px above pos, at y 38. The direction -1 flips it by its x scale
             // and also puts the bite star 5 px to the left, at x 55.
             sprite(fx, c, "crawler", 1, Vector2(60, 38), Color(0.45f, 0.32f, 0.6f, 1),
                    Color(1, 0.3f, 0.3f, 1), {-1, 1});
             fx.star(c, Vector2(55, 38), 3, Color(0.95f, 0.95f, 0.8f, 1), 1, false, Vector2());
         }},
        {"webs at full life: everything on pos",
         [webs](auto &k, auto &c) { kit::call(k, "perk_webs", c, webs); },
         [](FxDraw &fx, Object *c) {
             const Vector2 at(70, 70);
             // With life equal to max_life the web has not grown yet, so the spokes and rings all
             // collapse onto pos. The zero-length lines are still issued: 7 spokes, then 3 rings
             // of 7 threads with a pip after each ring, 28 lines and 3 pips in that order.
             for (int i = 0; i < 7; i++) fx.px_line(c, at, at, Color(0.92f, 0.92f, 0.98f, 0.85f), 1);
             for (int r = 0; r < 3; r++) {
                 for (int j = 0; j < 7; j++)
                     fx.px_line(c, at, at, Color(0.92f, 0.92f, 0.98f, 0.8f * 0.85f), 1);
                 sprite(fx, c, "pip", 0, at, Color(1, 1, 1, 0.7f * 0.85f), AUTO);
             }
         }},
        {"stars over a foe",
         [stunned](auto &k, auto &c) { kit::call(k, "perk_stars", c, Variant(stunned), 0.0); },
         [](FxDraw &fx, Object *c) {
             // Centre (40, 90 - 2 * 6 - 8 - 3).
             const Vector2 centre(40, 67);
             // Three stars a third of a turn apart on an 8 by 2.5 ellipse. At time 0 the first is
             // at (48, 67).
             for (int i = 0; i < 3; i++) {
                 fx.star(c, at_angle(centre, i * Math::TAU / 3, 8, 2.5), 3, Color(1, 0.9f, 0.35f, 1), i % 2,
                         false, Vector2());
             }
         }},
    };
    for (const OverlayCase &c : cases) {
        // The painter draws into item, and check() then compares and clears, so no case depends on
        // the one before.
        c.paint(kd, item);
        check(c.name, c.expect);
    }
}

TEST_F(KitPerks, FurnaceTonguesMirrorByPixelColumn) {
    const Vector2 hp(50, 80);
    kit::call(kd, "perk_furnace", item, hp, 0.0);
    int mirrored = 0;
    EXPECT_TRUE(kittest::same_up_to(
        log(), expect_fx([&](FxDraw &fx, Object *c) {
            for (int i = 0; i < 9; i++) {
                // The roots of the nine tongues lie on a flat 7 by 3 ellipse around a point 1 px
                // above hp.
                const double a = i * Math::TAU / 9;
                const Vector2 b = hp + Vector2(float(7 * std::cos(a)), float(3 * std::sin(a) - 1));
                // The sine is brought into 0 to 1, so the heights lie between 12 and 20. Tongue 0
                // has height 16, which shifts its centre up by 8 and gives a y scale of 16 / 11.
                const double h = (0.5 * std::sin(1.9 * i) + 0.5) * 8 + 12;
                // The mirroring follows the whole pixel column of the root. Tongue 0 at x 57 is
                // odd and stays as it is; tongue 3 at x 46.5 truncates to 46, is even and gets -1.
                const float sx = int(b.x) % 2 != 0 ? 1.0f : -1.0f;
                mirrored += sx < 0;
                // The animation phase comes from the root's x as well, so neighbouring tongues
                // need not show the same frame.
                fx.draw(c, "tongue", fx.frame_at(fx.find_sprite("tongue"), b.x * 0.07),
                        b + Vector2(0, float(-h / 2)), Color(1, 0.45f, 0.12f, 0.82500005f),
                        Color(1, 0.85f, 0.35f, 0.90999997f), 0, Vector2(sx, float(h / 11)));
            }
        })));
    // Both bounds together prove that the nine positions contain odd and even columns; otherwise
    // one side of the rule would go unchecked.
    EXPECT_GT(mirrored, 0);
    EXPECT_LT(mirrored, 9);
}

TEST_F(KitPerks, ConeDrawsNineMotesAndThreeSweeps) {
    kit::call(kd, "perk_cone", item, Vector2(100, 100), 0.0, 0.0);
    EXPECT_TRUE(kittest::same_up_to(
        log(), expect_fx([](FxDraw &fx, Object *c) {
            // The cone starts 8 px above the point passed to perk_cone.
            const Vector2 o(100, 92);
            for (int i = 0; i < 9; i++) {
                // The step 0.618 scatters the motes over the angle, and the step 0.111, about a
                // ninth, spreads them along the length. Mote 0 is at distance 0 and mote 8 at
                // 0.888 of 84 px.
                const double u = std::fmod(0.618 * i, 1.0), v = std::fmod(0.111 * i, 1.0);
                const double a = -0.75 + 1.5 * u;
                // The alpha is a half sine over the distance, so motes fade in at the origin and
                // out at the far end. Mote 0 has alpha 0 and is still part of the expected calls.
                sprite(fx, c, "pip", 0,
                       o + Vector2(float(std::cos(a) * 84 * v), float(0.8 * std::sin(a) * 84 * v)),
                       Color(0.7f, 0.4f, 1, float(0.5 * std::sin(Math::PI * v))), NONE);
            }
            for (int j = 0; j < 3; j++) {
                // The arcs stand at -0.6, 0 and 0.6 radians. Their y is squashed to 0.8 like that
                // of the motes, and the middle one is centred on (184, 92).
                const double th = -0.6 + 0.6 * j;
                fx.smear(c, o + Vector2(float(84 * std::cos(th)), float(0.8 * 84 * std::sin(th))), th, 12,
                         Color(0.75f, 0.45f, 1, 0.325f), 0.55, AUTO, 1);
            }
        })));
}

// ---- Perk items ----

const Vector2 HERO(300, 400);
// From here to P2 is (20, -16), the path of the fist. The tendril and the sting start from the
// hero instead, the tendril at (300, 390), 10 px above HERO.
const Vector2 POS(310, 396);
const Vector2 P2(330, 380);
const Vector2 FOE_POS(336, 408);

// p_u is the share of the duration that has passed: with dur 2, a p_u of 0.25 becomes t 0.5. The
// layer 1 matches the one that paint() asks for.
Ref<kit::Fake> perk_item(const char *p_kind, double p_u, Dictionary p_extra = Dictionary()) {
    Dictionary props;
    props["layer"] = 1;
    props["dur"] = 2.0;
    props["t"] = 2.0 * p_u;
    props["k"] = String(p_kind);
    props["pos"] = POS;
    props["p2"] = P2;
    props["rot"] = 0.4;
    props["f"] = 1.2;
    props["sz"] = 2.0;
    props["c"] = Color(0.9f, 0.5f, 0.3f, 1);
    const Array keys = p_extra.keys();
    // The extras are written last, so they replace a default of the same name or add a property
    // that just one kind reads, such as e or pts.
    for (int64_t i = 0; i < keys.size(); i++) props[keys[i]] = p_extra[keys[i]];
    return kit::fake(props);
}

Dictionary with(const char *p_key, const Variant &p_value) {
    Dictionary d;
    d[p_key] = p_value;
    return d;
}

class KitPerkItems : public KitPerks {
protected:
    // Layer 1 and time 0.5 are fixed here. That 0.5 turns up again as the last argument of the
    // glows in the expected calls.
    void paint(const Ref<kit::Fake> &p_item, double p_dens = 0, const Vector2 &p_hero = HERO) {
        Array items;
        items.push_back(p_item);
        kit::call(kd, "perk_items", item, items, 1, 0.5, p_hero, p_dens);
    }
};

TEST_F(KitPerkItems, KindsDrawTheirCases) {
    const Ref<kit::Fake> enemy = foe(FOE_POS, 6, 0);
    // The aim point is the foe's position raised by its r: 408 - 6 is 402, with air 0.
    const Vector2 head(336, 402);
    Array rock;
    rock.push_back(String("rock"));
    struct ItemCase {
        const char *name;
        Ref<kit::Fake> item;
        double dens;
        Expect expect;
    };
    // Three parallel sweeps. Their common centre lies 6 px behind POS against the direction 0.4,
    // and they are set 6 px apart across it. The middle one has radius 25 and the outer two 23.
    const auto slash = [](double p_tail, double p_head, float p_fade, double p_u) {
        return [=](FxDraw &fx, Object *c) {
            const Vector2 centre = POS - Vector2(float(6 * std::cos(0.4)), float(6 * std::sin(0.4)));
            const double px = std::cos(0.4 + Math::PI / 2), py = std::sin(0.4 + Math::PI / 2);
            for (int i = -1; i <= 1; i++) {
                fx.sweep(c, centre + Vector2(float(px * 6 * i), float(py * 6 * i)), 25 - 2 * std::abs(i), 1,
                         p_tail, p_head, 3, Color(1, 0.45f, 0.35f, p_fade), p_u,
                         Color(1, 0.96f, 0.88f, p_fade));
            }
        };
    };
    // With f 1.2 the swing reaches 1.14 radians to either side of rot 0.4. At u 0 tail and head
    // both stand at -0.74, so there is no span yet; at u 0.5 the head has arrived at 1.54 and the
    // tail follows at 0.97. The cases that draw nothing cover missing, dead and unnamed input.
    const ItemCase cases[] = {
        {"slash at u 0: no span at rot - 0.95 f", perk_item("slash", 0), 0,
         slash(0.4 - 0.95 * 1.2, 0.4 - 0.95 * 1.2, 1, 0)},
        {"slash at u 0.5: rot + 0.475 f to rot + 0.95 f, fade 5/7", perk_item("slash", 0.5), 0,
         slash(0.4 + 0.475 * 1.2, 0.4 + 0.95 * 1.2, float(5.0 / 7), 0.5)},
        {"shard named rock draws a chip", perk_item("shard", 0.25, with("pts", rock)), 0,
         [](FxDraw &fx, Object *c) {
             // t 0.5: frame trunc(6 + 1.2) remainder 4; scale 2 / 1.5.
             sprite(fx, c, "chip", 3, POS, Color(0.9f, 0.5f, 0.3f, 1), Color(1, 1, 1, 0.6f),
                    {4 / 3.0f, 4 / 3.0f});
         }},
        {"shard without pieces: nothing", perk_item("shard", 0.25, with("pts", Array())), 0, nullptr},
        {"fist at u 0.2: gauntlet and smear", perk_item("fist", 0.2), 0,
         [](FxDraw &fx, Object *c) {
             // At u 0.2 the fist has covered 0.2 / 0.35, about 0.57 of the way, which is (321.4,
             // 386.9) and rounds to (321, 387). The smear starts from the rounded point, 4 px
             // behind it, so the order of rounding and offset matters.
             const Vector2 d = P2 - POS;
             const Vector2 at = (POS + d * float(0.2 / 0.35)).round();
             sprite(fx, c, "gauntlet", 0, at, Color(0.62f, 0.66f, 0.78f, 1), Color(1, 1, 1, 1));
             fx.smear(c, at - d.normalized() * 4, d.angle(), 10, Color(0.8f, 0.85f, 1, 0.7f), 0.2 / 0.35,
                      AUTO, 1);
         }},
        {"fist at u 0.65: only the impact star", perk_item("fist", 0.65), 0,
         [](FxDraw &fx, Object *c) { fx.star(c, P2, 11, Color(1, 0.97f, 0.8f, 1), 1, true, Vector2()); }},
        {"clock at u 0: radius 14, long hand up", perk_item("clock", 0), 0,
         [](FxDraw &fx, Object *c) {
             // The long hand is 11 px and points straight up at u 0. The short hand is 7 px and
             // its angle follows 0.08 of the long one's, less 1 radian. The star comes last and so
             // lies over the point where the hands meet.
             fx.rune_ring(c, POS, 14, 1, Color(0.7f, 0.9f, 1, 1), 0, 0, 12);
             fx.tracer(c, POS, POS + Vector2(float(11 * std::cos(-Math::PI / 2)), -11),
                       Color(1, 0.95f, 0.7f, 1), 1);
             const double s = 0.08 * (-Math::PI / 2) - 1;
             fx.tracer(c, POS, POS + Vector2(float(7 * std::cos(s)), float(7 * std::sin(s))),
                       Color(0.7f, 0.9f, 1, 1), 1);
             fx.star(c, POS, 3, Color(1, 1, 1, 1), 1, false, Vector2());
         }},
        {"reticle at dens 1: alpha 0.45 of the fade", perk_item("reticle", 0.8, with("e", enemy)), 1,
         [head](FxDraw &fx, Object *c) {
             // At u 0.8 the fade is 0.5, and a density of 1 lowers it to 0.45 of that, so alpha is
             // 0.225 for both the body and the hot colour.
             const float a = float(0.5 * 0.45);
             sprite(fx, c, "reticle", 0, head, Color(0.9f, 0.5f, 0.3f, a), Color(1, 0.3f, 0.2f, a),
                    {1.2f, 1.2f});
         }},
        {"reticle on a dead foe: nothing", perk_item("reticle", 0.5, with("e", foe(FOE_POS, 6, 0, true))), 0,
         nullptr},
        {"reticle without a foe: nothing", perk_item("reticle", 0.5), 0, nullptr},
        {"tendril without a foe: nothing", perk_item("tendril", 0.5), 0, nullptr},
        {"an unknown kind: nothing", perk_item("slash ", 0.5), 0, nullptr},
        {"orb", perk_item("orb", 0.5), 0,
         [](FxDraw &fx, Object *c) {
             // The glow is issued before the pip, so the pip is drawn on top of it.
             fx.glow(c, POS, 2.5, 2.5, Color(0.95f, 0.15f, 0.25f, 0.9f), 0.5);
             sprite(fx, c, "pip", 0, POS, Color(0.95f, 0.15f, 0.25f, 1), Color(1, 0.85f, 0.85f, 1));
         }},
    };
    for (const ItemCase &c : cases) {
        paint(c.item, c.dens);
        check(c.name, c.expect);
    }
}

// The point list a tendril hands FxDraw, read from a direct call's log: the log of tendril(points) equals
// the painter's when the points are the same.
TEST_F(KitPerkItems, TendrilReachesItsFoe) {
    const Ref<kit::Fake> enemy = foe(FOE_POS, 6, 0);
    const Vector2 start(300, 390), head(336, 402);
    struct Reach {
        double u;
        Vector2 tip;
        float fade;
    };
    // The tendril reaches its foe at u 0.3. At u 0.15 the tip is therefore half way, at (318,
    // 396), still with full alpha, and at u 0.9 it rests on the head with fade 0.5.
    for (const Reach &r : {Reach{0.15, start + (head - start) * 0.5f, 1}, Reach{0.9, head, 0.5f}}) {
        SCOPED_TRACE(r.u);
        paint(perk_item("tendril", r.u, with("e", enemy)));
        // The glow at the tip, last; its alpha is the fade.
        const std::vector<kit::CanvasCmd> painted = log();
        kit::clear_canvas_log(ci);
        // The reference glow goes straight into the painter's own canvas item, which is why the
        // painted log is copied and cleared first.
        fx_native->glow(node, r.tip, 2.5, 2.5, Color(0.9f, 0.8f, 1, r.fade), 0.5);
        const std::vector<kit::CanvasCmd> glow = log();
        // This must stop the test: stepping back from the end by more commands than were painted
        // would leave the vector.
        ASSERT_GE(painted.size(), glow.size());
        EXPECT_TRUE(kittest::same_up_to(
            std::vector<kit::CanvasCmd>(painted.end() - glow.size(), painted.end()), glow));
        kit::clear_canvas_log(ci);
    }
    // n: 2 points below 12 px of reach, 24 from 96 px on; at u 0.9 the tip is on the foe, fade 0.5.
    struct Count {
        Vector2 foe_pos;
        int n;
    };
    // The foes have r 0 and air 0, so the aim point is their position. The distances from the
    // start are about 5.4 px and 120 px, one on each side of the limits.
    for (const Count &c : {Count{Vector2(305, 392), 2}, Count{Vector2(420, 390), 24}}) {
        SCOPED_TRACE(c.n);
        paint(perk_item("tendril", 0.9, with("e", foe(c.foe_pos, 0, 0))));
        const Vector2 v = c.foe_pos - start;
        // A quarter turn of the path, used as the direction of the wave. For the foe at (420, 390)
        // it is (0, -1), straight up.
        const Vector2 normal = Vector2(v.y, -v.x).normalized();
        PackedVector2Array pts;
        // n counts segments, so there are n + 1 points and both ends are included.
        for (int j = 0; j <= c.n; j++) {
            const double s = double(j) / c.n;
            // Amplitude (1 - 0.6) * 3.5 + 1 once past u 0.3; t 1.8, f 1.2.
            const double off = std::sin(9 * s - 24 * 1.8 + 1.2) * 2.4 * std::sin(Math::PI * s);
            // The factor sin(PI s) is 0 at both ends, so the wave leaves the start and the tip in
            // place. Rounding is applied to the finished sum; rounding the parts would give other
            // pixels.
            pts.push_back((start + v * float(s) + normal * float(off)).round());
        }
        EXPECT_TRUE(kittest::same_up_to(log(), expect_fx([&](FxDraw &fx, Object *o) {
                                            fx.tendril(o, pts, Color(0.35f, 0.18f, 0.55f, 0.5f),
                                                       Color(0.78f, 0.6f, 1, 0.5f), 3, true);
                                            fx.glow(o, c.foe_pos, 2.5, 2.5, Color(0.9f, 0.8f, 1, 0.5f), 0.5);
                                        })));
        kit::clear_canvas_log(ci);
    }
}

TEST_F(KitPerkItems, StingAtThreeQuartersDrawsTheOuterCurve) {
    // No foe is involved here: the sting runs from the hero to p2, and at this u its fade is 0.5.
    paint(perk_item("sting", 0.75));
    // The shoulder and the curve's control point, from the hero and rot 0.4.
    const Vector2 a32 = HERO + Vector2(float(-5 * 0.4), -9), b32 = HERO + Vector2(float(-12 * 0.4), -54);
    PackedVector2Array pts;
    for (int j = 0; j <= 12; j++) {
        // r 0.5: s runs from 0.3 to 1.
        const float s = float(0.3 + (j / 12.0) * 0.7);
        // A quadratic curve by repeated interpolation, with the shoulder a32 and P2 as its ends
        // and b32 as the control point between them. s starts at 0.3, so the drawn part has
        // already left the shoulder.
        const Vector2 p1 = a32 + (b32 - a32) * s, p2 = b32 + (P2 - b32) * s;
        pts.push_back((p1 + (p2 - p1) * s).round());
    }
    // At j 12 s is 1, and P2 has whole coordinates, so rounding leaves it untouched and the curve
    // ends exactly on target.
    EXPECT_EQ(pts[12], P2);
    // The direction is taken from the last two rounded points. It turns the shard and sets it 2 px
    // beyond P2, so unrounded points would give a slightly different angle.
    const Vector2 dir = (pts[12] - pts[11]).normalized();
    EXPECT_TRUE(kittest::same_up_to(log(), expect_fx([&](FxDraw &fx, Object *c) {
                                        fx.tendril(c, pts, Color(0.18f, 0.28f, 0.12f, 0.5f),
                                                   Color(0.55f, 0.8f, 0.3f, 0.5f), 3, false);
                                        fx.draw(c, "shard", 0, P2 + dir * 2, Color(0.8f, 1, 0.45f, 0.5f),
                                                Color(1, 1, 0.9f, 0.5f), dir.angle(), Vector2(0.6f, 0.8f));
                                    })));
}

TEST_F(KitPerkItems, LayerFilterMatchesIntAndFloatLayers) {
    Array items;
    // A layer may arrive as an int or as a float; 2 and 2.0 both match the request for 2, and 3
    // does not.
    for (const Variant &layer : {Variant(2), Variant(2.0), Variant(3)}) {
        Ref<kit::Fake> it = perk_item("orb", 0.5);
        it->set_prop("layer", layer);
        items.push_back(it);
    }
    items.push_back(7);         // not an object: skipped
    items.push_back(Variant()); // null: skipped
    kit::call(kd, "perk_items", item, items, 2, 0.5, HERO, 0.0);
    int pips = 0;
    // Sprites marked hot are left out so that each orb counts once. Two pips mean that the items
    // of layer 2 were drawn and that the two bad elements did not end the loop.
    for (const kittest::SeenSprite &s : picture().sprites) pips += s.name == "pip" && !s.hot;
    EXPECT_EQ(pips, 2);
}

TEST_F(KitPerkItems, FreedObjectsDrawAsMissingOnes) {
    // Each closure puts the object it is given into one place where the painters look objects up,
    // so that the helper can try a freed one against a missing one.
    check_freed_as_missing({
        {"a listed item",
         [&](const Variant &p_object) {
             Array items;
             items.push_back(p_object);
             // A good orb follows the object under test, so the log has content to compare and the
             // loop is seen to go on past the bad element.
             items.push_back(perk_item("orb", 0.5));
             kit::call(kd, "perk_items", item, items, 1, 0.5, HERO, 0.0);
         }},
        {"a reticle's foe",
         [&](const Variant &p_object) { paint(perk_item("reticle", 0.8, with("e", p_object)), 1); }},
        {"a tendril's foe",
         [&](const Variant &p_object) { paint(perk_item("tendril", 0.5, with("e", p_object))); }},
        {"a web",
         [&](const Variant &p_object) {
             Array webs;
             webs.push_back(p_object);
             // As with the orb above, a valid web follows, partly grown with life 1 of 3.
             webs.push_back(kit::fake(kit::dict(
                 {{"life", 1.0}, {"max_life", 3.0}, {"r", 20.0}, {"pos", Vector2(70, 70)}, {"rot", 0.0}})));
             kit::call(kd, "perk_webs", item, webs);
         }},
    });
}

// Every kind, with the properties it reads, at a moment where all of its parts show.
std::vector<Ref<kit::Fake>> every_kind(const Vector2 &p_shift) {
    // The foe takes the shift too, because the tendril and the reticle are placed by it. The hero
    // is no property of an item, so the caller has to shift that one.
    const Ref<kit::Fake> enemy = foe(FOE_POS + p_shift, 6, 2);
    Array cracks;
    PackedVector2Array crack;
    for (const Vector2 &v : {Vector2(0, 0), Vector2(4, 2), Vector2(9, 1), Vector2(13, 5)}) crack.push_back(v);
    cracks.push_back(crack);
    Array chip, glass;
    chip.push_back(String("chip"));
    glass.push_back(String("glass"));
    std::vector<Ref<kit::Fake>> out;
    // Nineteen kinds at two moments each give 38 items. A new kind has to be added here to be
    // covered by the tests for repeating, moving and naming.
    const char *const kinds[] = {"slash", "scratch", "tendril", "sting", "streaks",  "cracks", "shard",
                                 "puff",  "heart",   "orb",     "clock", "hellfire", "tail",   "fist",
                                 "beam",  "cloud",   "flame",   "wisp",  "reticle"};
    for (const char *kind : kinds) {
        for (double u : {0.1, 0.45}) {
            Ref<kit::Fake> it = perk_item(kind, u);
            it->set_prop("pos", POS + p_shift);
            it->set_prop("p2", P2 + p_shift);
            it->set_prop("e", enemy);
            // pts has two meanings: a list of point arrays for cracks, and a list of piece names
            // otherwise, chip at u 0.1 and glass at u 0.45. The crack points are not shifted; the
            // movement test expects them to follow pos.
            it->set_prop("pts", std::string(kind) == "cracks" ? cracks : (u < 0.2 ? chip : glass));
            it->set_prop("vel", Vector2(3, -4));
            it->set_prop("did", true);
            out.push_back(it);
        }
    }
    return out;
}

// Whether picture b is picture a moved by p_shift: every sprite, rect, line and polygon, in order. Sprite
// frames may differ: tongues, glows and runes take their animation phase from where they stand.
::testing::AssertionResult moved_by(const kittest::Picture &p_a, const kittest::Picture &p_b,
                                    const Vector2 &p_shift) {
    // Shapes are compared pair by pair by index, so the counts have to agree before any element is
    // read.
    if (p_a.sprites.size() != p_b.sprites.size() || p_a.rects.size() != p_b.rects.size() ||
        p_a.lines.size() != p_b.lines.size() || p_a.polygons.size() != p_b.polygons.size()) {
        return ::testing::AssertionFailure() << "different numbers of shapes";
    }
    for (size_t i = 0; i < p_a.sprites.size(); i++) {
        const kittest::SeenSprite &x = p_a.sprites[i], &y = p_b.sprites[i];
        // Size, colour and rotation have to be identical. Only the centre gets a tolerance, since
        // adding the shift in floats can change its last digits.
        if (x.name != y.name || x.hot != y.hot || x.size != y.size || x.col != y.col ||
            x.rotation != y.rotation || !(x.centre + p_shift).is_equal_approx(y.centre)) {
            return ::testing::AssertionFailure() << "sprite " << i << " (" << x.name << ")";
        }
    }
    // rect_colors runs parallel to rects and is read with the same index.
    for (size_t i = 0; i < p_a.rects.size(); i++) {
        if (!(p_a.rects[i].position + p_shift).is_equal_approx(p_b.rects[i].position) ||
            p_a.rects[i].size != p_b.rects[i].size || p_a.rect_colors[i] != p_b.rect_colors[i]) {
            return ::testing::AssertionFailure() << "rect " << i;
        }
    }
    // Lines and polygons are judged by their points alone, each allowed the same small tolerance
    // as the sprite centres.
    const auto same_points = [&](const std::vector<Vector2> &p_x, const std::vector<Vector2> &p_y) {
        if (p_x.size() != p_y.size()) return false;
        for (size_t k = 0; k < p_x.size(); k++) {
            if (!(p_x[k] + p_shift).is_equal_approx(p_y[k])) return false;
        }
        return true;
    };
    for (size_t i = 0; i < p_a.lines.size(); i++) {
        if (!same_points(p_a.lines[i], p_b.lines[i])) return ::testing::AssertionFailure() << "line " << i;
    }
    for (size_t i = 0; i < p_a.polygons.size(); i++) {
        if (!same_points(p_a.polygons[i], p_b.polygons[i]))
            return ::testing::AssertionFailure() << "polygon " << i;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(KitPerkItems, EveryKindRepeatsAndMovesWithItsPositions) {
    // The shift is a whole number of pixels, so a painter that rounds to the pixel grid rounds
    // both pictures the same way. Half a pixel would move some points further than others.
    const std::vector<Ref<kit::Fake>> still = every_kind(Vector2()), moved = every_kind(Vector2(4, 4));
    for (size_t i = 0; i < still.size(); i++) {
        SCOPED_TRACE(String(still[i]->prop("k")).utf8().get_data());
        paint(still[i], 0.5);
        // Log and picture are both taken before the clearing, the log for the repeat and the
        // picture for the move.
        const std::vector<kit::CanvasCmd> first = log();
        const kittest::Picture before = picture();
        // Without this a kind that drew nothing would pass both comparisons below.
        EXPECT_FALSE(first.empty());
        kit::clear_canvas_log(ci);
        paint(still[i], 0.5);
        // The same item painted twice gives the same commands, so a painter must not draw on a
        // random number or on state kept from the first call.
        EXPECT_TRUE(kittest::same_up_to(first, log()));
        kit::clear_canvas_log(ci);
        // The hero moves by the same amount, because the tendril and the sting begin at the hero
        // and would otherwise be stretched.
        paint(moved[i], 0.5, HERO + Vector2(4, 4));
        EXPECT_TRUE(moved_by(before, picture(), Vector2(4, 4)));
        kit::clear_canvas_log(ci);
    }
}

// A script may name the kind by either string type.
TEST_F(KitPerkItems, EveryKindIsNamedByStringOrStringName) {
    // The item object is reused and only its k is replaced, so any difference between the two logs
    // comes from the string type.
    for (const Ref<kit::Fake> &it : every_kind(Vector2())) {
        const String kind = it->prop("k");
        SCOPED_TRACE(kind.utf8().get_data());
        paint(it, 0.5);
        const std::vector<kit::CanvasCmd> by_string = log();
        // An unknown kind draws nothing, and two empty logs would be equal, so the first one has
        // to hold something.
        EXPECT_FALSE(by_string.empty());
        kit::clear_canvas_log(ci);
        it->set_prop("k", StringName(kind));
        paint(it, 0.5);
        EXPECT_TRUE(kittest::same_up_to(by_string, log()));
        kit::clear_canvas_log(ci);
    }
}

TEST_F(KitPerkItems, ZeroDurationAndBadValuesDrawNoNaN) {
    // dur 0: t 0 gives u 0 (NaN clamped), t > 0 gives u 1.
    Ref<kit::Fake> at_zero = perk_item("clock", 0);
    // Now t / dur is 0 / 0. The clock must come out as it does at u 0 with a normal duration,
    // which is the reference painted next.
    at_zero->set_prop("dur", 0.0);
    paint(at_zero);
    const std::vector<kit::CanvasCmd> zero = log();
    kit::clear_canvas_log(ci);
    paint(perk_item("clock", 0));
    EXPECT_TRUE(kittest::same_up_to(zero, log()));
    kit::clear_canvas_log(ci);
    // Non-finite values skip what they drive.
    Ref<kit::Fake> bad_pos = perk_item("orb", 0.5);
    // One bad coordinate is enough to drop the whole item: the y of 3 is finite.
    bad_pos->set_prop("pos", Vector2(NAN, 3));
    paint(bad_pos);
    paint(perk_item("reticle", 0.5, with("e", foe(Vector2(INFINITY, 0), 6, 0))));
    // Here the foe's position is fine and r is not. The aim point is r above the foe, so it
    // becomes NaN as well. One check after all three calls is enough, since the log is empty only
    // if none of them drew.
    paint(perk_item("tendril", 0.5, with("e", foe(FOE_POS, NAN, 0))));
    EXPECT_TRUE(log().empty());
}

TEST_F(KitPerks, WebsWithoutFiniteGrowthAreSkipped) {
    Array webs;
    // The two webs fail in different ways: life over a max_life of 0 is not finite, and the second
    // has a proper share of 1 / 3 but an infinite r.
    for (double max_life : {0.0, 3.0}) {
        const Ref<kit::Fake> web = kit::fake();
        web->set_prop("life", 1.0);
        web->set_prop("max_life", max_life);
        web->set_prop("r", max_life > 0 ? INFINITY : 20.0);
        web->set_prop("pos", Vector2(70, 70));
        web->set_prop("rot", 0.0);
        webs.push_back(web);
    }
    kit::call(kd, "perk_webs", item, webs);
    EXPECT_TRUE(log().empty());
}

// Built on KitFixture, so link() has not been called. The arguments include ones that draw in the
// tests above, such as the flash at 0.5 and the orb, which makes an empty log meaningful.
TEST_F(KitFixture, PerkPaintersDrawNothingWithoutFxDraw) {
    const Vector2 p(50, 50);
    const Ref<kit::Fake> foe_obj = foe(p, 5, 0);
    Array items;
    items.push_back(perk_item("orb", 0.5));
    Array webs;
    webs.push_back(foe_obj);
    kit::call(kd, "perk_flash", item, p, 0.5);
    kit::call(kd, "perk_shield", item, p);
    kit::call(kd, "perk_pips", item, p, 3, 0.0);
    kit::call(kd, "perk_halo", item, p, 0.0, 0.0);
    kit::call(kd, "perk_roots", item, p, 1.0, 0.0);
    // Poise is called twice because the whole and the broken state take different paths, pips and
    // a glow.
    kit::call(kd, "cmb_poise", item, p, false, 0.5, 0.0);
    kit::call(kd, "cmb_poise", item, p, true, 0.5, 0.0);
    kit::call(kd, "perk_furnace", item, p, 0.0);
    kit::call(kd, "perk_stars", item, Variant(foe_obj), 0.0);
    kit::call(kd, "perk_crawler", item, Variant(foe_obj));
    kit::call(kd, "perk_webs", item, webs);
    kit::call(kd, "perk_cone", item, p, 0.0, 0.0);
    kit::call(kd, "perk_items", item, items, 1, 0.0, p, 0.0);
    EXPECT_TRUE(log().empty());
    // The log under an empty RID is checked too, so a painter cannot pass by sending its commands
    // to an item that does not exist.
    EXPECT_TRUE(kit::canvas_log(RID()).empty());
}

} // namespace
