// The ordnance painters: well pools and rocket shadows, the tide and verdict zones, the breath and the aim
// line, and the ordnance bodies by pass, each against the FxDraw calls or art-sheet frames written out here.

#include "kit_test_kit.hpp"

#include "../enemies/enemy_test_kit.hpp"

#include <cmath>
#include <functional>
#include <string>

using namespace godot;
using enemytest::array;
using enemytest::dict;
using kittest::KitFixture;

namespace {

constexpr double PI = 3.14159265358979323846;
// Fills the hot-colour slot of the expected calls. Its red of -1 lies outside the 0 to 1 range, so
// it cannot be confused with a tint from the tables.
const Color HOT(-1, 0, 0, 1);

class KitOrdnance : public KitFixture {
public:
    using Draw = std::function<void(oskel::FxDraw &, Object *)>;
    // Both logs have to go together. Comparison runs over whole logs, so a leftover on either side
    // would shift the next row's commands.
    void clear_logs() {
        kit::clear_canvas_log(ci);
        kit::clear_canvas_log(expect_ci);
    }
    // The painter's log equals the calls p_expected makes; both logs are cleared afterwards.
    void expect_drawn(const Draw &p_expected, const char *p_what) {
        // The expected calls run against the second canvas item and the two logs are compared in
        // order. A failed EXPECT does not return, so the clearing below still happens and the next
        // row starts empty.
        EXPECT_TRUE(kittest::same_up_to(log(), expect_fx(p_expected))) << p_what;
        clear_logs();
    }
};

// A well pool as the rules give it, at centre c with radius rad and fade, its arms at time t.
void well_pool(oskel::FxDraw &p_fx, Object *p_ci, Vector2 p_c, double p_rad, double p_fade, double p_t) {
    // The fade shrinks the dark centre but leaves its alpha at 0.6, whereas the ring and the arms
    // keep their size and lose alpha. With radius 20 and fade 0.5 the centre is 2.8 by 1.54.
    p_fx.fill(p_ci, p_c, 0.28 * p_rad * p_fade, 0.55 * 0.28 * p_rad * p_fade,
              Color(0.04f, 0.0f, 0.08f, 0.6f));
    // The squash ratio is 0.55 for a radius of 0.5 or more. The floor of 0.5 keeps the division
    // defined when the radius is 0.
    p_fx.ring(p_ci, p_c, p_rad, 0.55 * p_rad / std::max(p_rad, 0.5),
              Color(0.72f, 0.46f, 1.0f, float(0.35 * p_fade)), 0, HOT);
    for (int j = 0; j < 3; j++) {
        PackedVector2Array pts;
        for (int i = 0; i < 10; i++) {
            // Three arms stand a third of a turn apart. Along one arm s runs from 0 to 1 over ten
            // points, the radius falls from the full value to a quarter of it, and the angle winds
            // on by 2.4 radians. The term -5 t turns the whole figure with time.
            const double s = i / 9.0, angle = 2 * PI * j / 3 - 5 * p_t + 2.4 * s, r = (1 - 0.75 * s) * p_rad;
            pts.push_back(p_c + Vector2(float(r * std::cos(angle)), float(r * 0.55 * std::sin(angle))));
        }
        p_fx.tendril(p_ci, pts, Color(0.72f, 0.46f, 1.0f, float(0.6 * p_fade)),
                     Color(0.832f, 0.676f, 1.0f, float(0.6 * p_fade)), 2, false);
    }
}

// One call to ord_ground paints both lists, so a row fills the list it is about and leaves the
// other empty, except the last row, which puts bad elements into both. The final check needs the
// link removed and therefore comes after the loop.
TEST_F(KitOrdnance, WellPoolsAndRocketShadows) {
    link();
    const Vector2 c(50, 40);
    const Color shadow(0.02f, 0.01f, 0.04f, 0.3f);
    struct Row {
        const char *name;
        Array wells, rockets;
        Draw expected;
    };
    // The well rows use r 20, so the opening at t 0.125 of a 0.25 s growth gives radius 10, and
    // 0.1 s before the end the pool has full radius with fade 0.5. In the last row the bad wells
    // add nothing, while the null rocket still casts a full-size shadow at the origin.
    const std::vector<Row> rows = {
        {"idle and spent wells draw nothing",
         array({dict({{"state", 0}, {"t", 1}, {"dur", 5}, {"r", 20}, {"to", c}}),
                dict({{"state", 2}, {"t", 1}, {"dur", 5}, {"r", 20}, {"to", c}})}),
         Array(), [](oskel::FxDraw &, Object *) {}},
        {"a quarter second opens the pool: t 0.125 is half the radius",
         array({dict({{"state", 1}, {"t", 0.125}, {"dur", 5}, {"r", 20}, {"to", c}})}), Array(),
         [&](oskel::FxDraw &p_fx, Object *p_ci) { well_pool(p_fx, p_ci, c, 10, 1, 0.125); }},
        {"dur 5 at t 4.9 fades to 0.5",
         array({dict({{"state", 1}, {"t", 4.9}, {"dur", 5}, {"r", 20}, {"to", c}})}), Array(),
         [&](oskel::FxDraw &p_fx, Object *p_ci) { well_pool(p_fx, p_ci, c, 20, 0.5, 4.9); }},
        {"rockets: not launched, half way (0.5^1.6), capped at the target, mini", Array(),
         array({dict({{"t", -0.1}, {"dur", 2}, {"from_g", Vector2(0, 0)}, {"to", Vector2(100, 0)}}),
                dict({{"t", 1.0}, {"dur", 2}, {"from_g", Vector2(0, 0)}, {"to", Vector2(100, 0)}}),
                dict({{"t", 9.0}, {"dur", 2}, {"from_g", Vector2(0, 0)}, {"to", Vector2(100, 0)}}),
                dict({{"t", 9.0},
                      {"dur", 2},
                      {"from_g", Vector2(0, 0)},
                      {"to", Vector2(10, 10)},
                      {"mini", true}})}),
         [&](oskel::FxDraw &p_fx, Object *p_ci) {
             // The rocket at t 1 of dur 2 is half way in time, but its shadow follows the power
             // 1.6: 0.5^1.6 is about 0.33, which puts it near x 33. The rocket at t -0.1 has no
             // call here because it casts no shadow yet.
             p_fx.fill(p_ci, Vector2(float(100 * std::pow(0.5, 1.6)), 0), 2.5, 2.5, shadow);
             p_fx.fill(p_ci, Vector2(100, 0), 2.5, 2.5, shadow);
             // The mini shadow is flattened, 0.825 being 0.55 of 1.5, while the full-size one has
             // equal radii. At t 9 of dur 2 the progress is capped, so the shadow rests on the
             // target.
             p_fx.fill(p_ci, Vector2(10, 10), 1.5, 0.825, shadow);
         }},
        {"elements that are no Dictionaries read as empty ones", array({5, "x"}), array({Variant()}),
         [&](oskel::FxDraw &p_fx, Object *p_ci) { p_fx.fill(p_ci, Vector2(), 2.5, 2.5, shadow); }},
    };
    for (const Row &row : rows) {
        kit::call(kd, "ord_ground", item, row.wells, row.rockets);
        expect_drawn(row.expected, row.name);
    }
    // Two nulls take the link away. The wells of row 1 and the rockets of row 3 both drew in the
    // loop above, so an empty log now can be put down to the lost link alone.
    kit::call(kd, "setup", Variant(), Variant());
    kit::call(kd, "ord_ground", item, rows[1].wells, rows[3].rockets);
    EXPECT_TRUE(log().empty()) << "no FxDraw link";
}

TEST_F(KitOrdnance, TideAndVerdictZones) {
    link();
    const Vector2 pos(60, 30);
    // A zone is a fake object rather than a Dictionary. Its r is fixed at 20, so the radii in the
    // rows below are multiples of that, and done sits one level down, inside data.
    const auto zone = [&](const char *p_kind, double p_life, double p_max, bool p_done = false) {
        return kit::fake(dict({{"kind", p_kind},
                               {"pos", pos},
                               {"r", 20.0},
                               {"life", p_life},
                               {"max_life", p_max},
                               {"data", dict({{"done", p_done}})}}));
    };
    const auto tide = [&](double p_g, double p_alpha) {
        return [=](oskel::FxDraw &p_fx, Object *p_ci) {
            // The growth g scales radii only and alpha scales colours only. At g 0.3 the pool is 6
            // wide and 3 high.
            const double rg = 20 * p_g;
            p_fx.fill(p_ci, pos, rg, 0.5 * rg, Color(0.06f, 0.02f, 0.1f, float(0.42 * p_alpha)));
            p_fx.ring(p_ci, pos, rg, 0.5 * rg / std::max(rg, 0.5),
                      Color(0.72f, 0.46f, 1.0f, float(0.45 * p_alpha)), 0, HOT);
            // The inner ring lies one pixel higher and is flatter than the outer one: 0.25 / 0.55
            // gives a ratio of about 0.45 against 0.5. At g 0.3 its radius is 3.3. The 0.5 floor
            // again covers a radius near zero.
            p_fx.ring(p_ci, pos + Vector2(0, -1), 0.55 * rg, 0.25 * rg / std::max(0.55 * rg, 0.5),
                      Color(0.804f, 0.622f, 1.0f, float(0.3 * p_alpha)), 0, HOT);
        };
    };
    const auto verdict = [&](double p_radius, double p_alpha, double p_time) {
        return [=](oskel::FxDraw &p_fx, Object *p_ci) {
            // The ring takes the changing alpha; the four pips keep 0.9 throughout.
            p_fx.ring(p_ci, pos, p_radius, 0.5, Color(1.0f, 0.86f, 0.45f, float(p_alpha)), 0, HOT);
            for (int i = 0; i < 4; i++) {
                // The pips sit a quarter turn apart on the ring's squashed outline and turn at 3
                // radians per second. At time 0.7 the first stands at 2.1 radians.
                const double a = i * PI / 2 + 3 * p_time;
                p_fx.draw(p_ci, "pip", 0,
                          pos + Vector2(float(p_radius * std::cos(a)), float(0.5 * p_radius * std::sin(a))),
                          Color(1.0f, 0.86f, 0.45f, 0.9f), Color(1.0f, 1.0f, 0.9f, 0.9f), 0, Vector2(1, 1));
            }
        };
    };
    struct Row {
        const char *name;
        Ref<kit::Fake> zone;
        double alpha;
        Draw expected;
    };
    // The tide has lived 0.05 s in the first row, and 6 times that is g 0.3; with 0.4 s left, 1.5
    // times that is g 0.6. The products are written out so that they carry the same rounding as a
    // subtraction of lives. The verdict starts at 1.6 times r 20, which is 32, and closes to 20.
    const std::vector<Row> rows = {
        {"tide opening: g 0.3", zone("o_tide", 2.95, 3), 1.0, tide(6 * (3 - 2.95), 1.0)},
        {"tide closing: g 0.6, alpha scales all colours", zone("o_tide", 0.4, 3), 0.5, tide(1.5 * 0.4, 0.5)},
        {"verdict at its start: 1.6 r, alpha 0.35", zone("o_verdict", 3, 3), 1.0, verdict(32, 0.35, 0.7)},
        {"verdict 0.2 s before its end: r, alpha 0.75; alpha unused", zone("o_verdict", 0.2, 3), 0.1,
         verdict(20, 0.75, 0.7)},
        {"verdict done", zone("o_verdict", 1, 3, true), 1.0, [](oskel::FxDraw &, Object *) {}},
        {"verdict with no time to close", zone("o_verdict", 0.1, 0.2), 1.0, [](oskel::FxDraw &, Object *) {}},
        {"another kind", zone("o_storm", 1, 3), 1.0, [](oskel::FxDraw &, Object *) {}},
        {"no kind", zone("", 1, 3), 1.0, [](oskel::FxDraw &, Object *) {}},
    };
    for (const Row &row : rows) {
        // The time 0.7 must agree with the one given to verdict() in the rows. The row's alpha
        // goes in for verdicts too, and the row with 0.1 shows that it leaves their colours alone.
        kit::call(kd, "ord_zone", item, Variant(row.zone), row.alpha, 0.7);
        expect_drawn(row.expected, row.name);
    }
    kit::call(kd, "ord_zone", item, Variant(), 1.0, 0.0);
    EXPECT_TRUE(log().empty()) << "no zone object";
}

TEST_F(KitOrdnance, BreathPuffsTongueAndSmoke) {
    link();
    kit::call(kd, "ord_breath", item, Vector2(10, 10), Array(), 40.0, 0.3, 1.0, 0.0);
    EXPECT_TRUE(log().empty()) << "no angles";
    // At this time the first puff is half way out: a tongue at scale 1.
    const double time = 0.5 / 2.2;
    const Vector2 hc(10, 10);
    // At fuel 0.5 a tongue's alpha is 0.9 * (0.6 + 0.4 * 0.5), which is 0.72, and the glow at the
    // mouth has radius 3.
    const double a = 0.5, reach = 40, half = 0.3, fuel = 0.5;
    kit::call(kd, "ord_breath", item, hc, array({a}), reach, half, fuel, time);
    int tongues = 0;
    expect_drawn(
        [&](oskel::FxDraw &p_fx, Object *p_ci) {
            const Vector2 mouth = hc + Vector2(float(5 * std::cos(a)), float(5 * std::sin(a)));
            for (int j = 0; j < 7; j++) {
                // A step of 0.143 is close to a seventh, so the puffs are spread evenly along the
                // way out, and the step 0.618 scatters them across the cone. At this time u is
                // 0.5, 0.643, 0.786, 0.929, 0.072, 0.215 and 0.358, so puffs 2 and 3 are smoke and
                // the other five are tongues.
                const double u = std::fmod(0.143 * j + 2.2 * time, 1.0), f = std::fmod(0.618 * j, 1.0);
                // The cone opens with distance, from 0.4 of the half angle at the mouth to all of
                // it at full reach. Puff 0 has f 0 and u 0.5, so it flies at 0.5 - 0.3 * 0.7,
                // which is 0.29 radians.
                const double angle = a + (2 * f - 1) * half * (0.4 + 0.6 * u);
                const Vector2 pos =
                    mouth + Vector2(float(reach * u * std::cos(angle)), float(reach * u * std::sin(angle)));
                if (u < 0.7) {
                    // For puff 0 the sum is 0.6 + 0.45, which is 1.05, so the cap at 1 is what the
                    // check below sees.
                    const float s = float(std::min(1.0, 0.6 + 0.9 * u));
                    if (j == 0) {
                        EXPECT_EQ(s, 1.0f);
                    }
                    tongues++;
                    p_fx.draw(p_ci, "tongue", p_fx.frame_at(p_fx.find_sprite("tongue"), 0.3 * j + time), pos,
                              Color(1.0f, 0.55f, 0.2f, float(0.9 * (0.6 + 0.4 * fuel))), HOT, angle + PI / 2,
                              Vector2(s, s));
                } else {
                    // Smoke takes over from the tongue at alpha 0.5, where u is 0.7, and reaches 0
                    // as u nears 1. Puff 2 with u 0.786 has alpha of about 0.36 and size of about
                    // 5.4.
                    p_fx.billow(p_ci, pos, 3 + 3 * u, Color(1.0f, 0.6f, 0.25f, float((1 - u) * 0.5 / 0.3)), u,
                                j % 2 == 0);
                }
            }
            // The glow is expected after all seven puffs; the logs are compared in order, so
            // moving it would fail the test.
            p_fx.glow(p_ci, mouth, fuel + 2.5, fuel + 2.5, Color(1.0f, 0.95f, 0.8f, 1.0f), -1);
        },
        "seven puffs and one glow");
    // These two bounds make sure that both branches above ran. If the chosen time made all puffs
    // tongues, the smoke would go untested.
    EXPECT_GT(tongues, 0);
    EXPECT_LT(tongues, 7) << "some puffs have turned to smoke";
}

// The pairs in lines are start and end points in drawing order. The colour is compared with the
// first line alone and is not read when no line is expected.
struct SightRow {
    const char *name;
    double reach, t, aim_t;
    bool locked, has_body;
    std::vector<std::pair<Vector2, Vector2>> lines;
    Color first;
};

TEST_F(KitOrdnance, SightDashesLockAndTicksWithoutAnyLink) {
    // Never set up: the sight draws its own lines all the same.
    const Vector2 body(50, 0);
    // The sine and cosine of 45 degrees. The ticks run outward on the diagonals from 5 to 8 px, so
    // the first goes from about (53.54, 3.54) to (55.66, 5.66).
    const float d = 0.70710678f;
    // clang-format off
    const std::vector<SightRow> rows = {
        {"reach 7: no dash", 7, 0.5, 1, false, false, {}, Color()},
        {"reach 20: dashes 7-10 and 14-17", 20, 0.5, 1, false, false,
         {{Vector2(7, 0), Vector2(10, 0)}, {Vector2(14, 0), Vector2(17, 0)}}, Color(1.0f, 0.9f, 0.55f, 0.525f)},
        {"before the aim: alpha 0.3", 12, -1, 1, false, false, {{Vector2(7, 0), Vector2(10, 0)}}, Color(1.0f, 0.9f, 0.55f, 0.3f)},
        {"0 / 0 counts as not aimed", 12, 0, 0, false, false, {{Vector2(7, 0), Vector2(10, 0)}}, Color(1.0f, 0.9f, 0.55f, 0.3f)},
        {"locked: one line", 30, 0, 1, true, false, {{Vector2(7, 0), Vector2(30, 0)}}, Color(1.0f, 0.95f, 0.7f, 0.42f)},
        {"full aim: ticks at 5 px", 7, 2, 1, false, true,
         {{body + Vector2(5 * d, 5 * d), body + Vector2(8 * d, 8 * d)}, {body + Vector2(-5 * d, 5 * d), body + Vector2(-8 * d, 8 * d)},
          {body + Vector2(-5 * d, -5 * d), body + Vector2(-8 * d, -8 * d)}, {body + Vector2(5 * d, -5 * d), body + Vector2(8 * d, -8 * d)}},
         Color(1.0f, 0.92f, 0.6f, 0.85f)},
    };
    // clang-format on
    for (const SightRow &row : rows) {
        SCOPED_TRACE(row.name);
        kit::clear_canvas_log(ci);
        kit::call(kd, "ord_sight", item, Vector2(), Vector2(1, 0), row.reach, row.t, row.aim_t, row.locked,
                  row.has_body, body);
        // This has to be an ASSERT, because the loop below indexes the log by the row's lines and
        // would run past the end of a shorter one.
        ASSERT_EQ(log().size(), row.lines.size());
        for (size_t i = 0; i < row.lines.size(); i++) {
            EXPECT_EQ(log()[i].name, kittest::LINE);
            // A line command holds its two ends in arguments 0 and 1, the colour in 2, the width
            // in 3 and the antialiasing flag in 4.
            EXPECT_TRUE(Vector2(log()[i].args[0]).is_equal_approx(row.lines[i].first));
            EXPECT_TRUE(Vector2(log()[i].args[1]).is_equal_approx(row.lines[i].second));
            EXPECT_EQ(double(log()[i].args[3]), 1.0) << "width";
            EXPECT_EQ(bool(log()[i].args[4]), false) << "no antialiasing";
        }
        // Without this guard the row with no dash would read the first entry of an empty log.
        if (!row.lines.empty()) {
            EXPECT_TRUE(Color(log()[0].args[2]).is_equal_approx(row.first));
        }
    }
    // An endless reach stops at the count cap.
    kit::clear_canvas_log(ci);
    // A step of 7 px towards 1e300 would practically never finish, so the loop needs a bound on
    // its count as well as on its distance. The test asks for exactly that many dashes.
    kit::call(kd, "ord_sight", item, Vector2(), Vector2(1, 0), 1e300, 0.5, 1.0, false, false, body);
    EXPECT_EQ(log().size(), size_t(oskel::MAX_SCRIPT_COUNT));
}

TEST_F(KitOrdnance, RecordedSightReplaysTheSameLines) {
    // The same arguments serve the direct and the recorded run, so the two can differ only by the
    // recorder. The direction (0.6, 0.8) has length 1.
    const auto draw = [&] {
        kit::call(kd, "ord_sight", item, Vector2(3, 4), Vector2(0.6f, 0.8f), 40.0, 0.4, 1.0, false, true,
                  Vector2(30, 30));
    };
    draw();
    // The log is copied before it is cleared, as it is needed again at the end.
    const std::vector<kit::CanvasCmd> direct = log();
    kit::clear_canvas_log(ci);
    Variant rec = kit::make("DrawRec");
    kit::call(rec, "begin", 1);
    draw();
    kit::call(rec, "end");
    // While the recorder is open the sight must not reach the canvas item as well, or the lines
    // would appear twice once the record is emitted.
    EXPECT_TRUE(log().empty());
    // The replay goes to the second item, which makes its log the expected side of the comparison.
    kit::call(rec, "emit", 1, expect_item, 1.0);
    EXPECT_TRUE(kittest::same_up_to(direct, expected_log()));
}

class KitOrdnanceBodies : public KitOrdnance {
protected:
    kittest::ArtSource src;
    // The last two numbers of a sheet are its frame's width and height, as the region test for
    // o_rocket shows. The sheets are entered before the link is made, so they are there from the
    // first draw on.
    void SetUp() override {
        KitOrdnance::SetUp();
        src.sheets["o_well_orb"] = {1, 0, 9, 9};
        src.sheets["o_rocket"] = {1, 0, 7, 3};
        link(Variant(src.art));
    }
};

TEST_F(KitOrdnanceBodies, PassesDrawSheetsGlowPagesAndLights) {
    // The first well, at t -0.25, is drawn 10 px above its pos at alpha 0.75. Those in state 2 are
    // fading, with alpha 0.7 at t 0.9 and 0.4 at t 1. State 0 at t 5 is drawn in full, and the
    // last one, at t -1, is not drawn.
    const Array wells = array({dict({{"state", 1}, {"t", -0.25}, {"dur", 1}, {"pos", Vector2(10, 30)}}),
                               dict({{"state", 2}, {"t", 0.9}, {"dur", 1}, {"pos", Vector2(20, 30)}}),
                               dict({{"state", 2}, {"t", 1.0}, {"dur", 1}, {"pos", Vector2(30, 30)}}),
                               dict({{"state", 0}, {"t", 5}, {"dur", 1}, {"pos", Vector2(40, 30)}}),
                               dict({{"state", 0}, {"t", -1}, {"pos", Vector2(50, 30)}})});
    // A full-size rocket, a mini one, a burning one, and one with t below 0 that must leave no
    // trace in any pass.
    const Array rockets = array({dict({{"t", 0}, {"rot", 0.0}, {"pos", Vector2(100, 50)}}),
                                 dict({{"t", 0}, {"rot", 0.0}, {"pos", Vector2(120, 50)}, {"mini", true}}),
                                 dict({{"t", 0}, {"rot", 1.0}, {"pos", Vector2(140, 50)}, {"fire", true}}),
                                 dict({{"t", -1}, {"pos", Vector2(160, 50)}})});
    // The widths 10, 0.5 and 4 are expected as 1.6, 0.4 and 0.84, so the beam does not simply grow
    // in proportion to w. A life of 0 and a max of 0 both end at alpha 0, and the beam is still
    // issued.
    const Array tracers =
        array({dict({{"life", 1}, {"max", 1}, {"w", 10}, {"a", Vector2(0, 80)}, {"b", Vector2(40, 80)}}),
               dict({{"life", 0}, {"max", 1}, {"w", 0.5}, {"a", Vector2(0, 90)}, {"b", Vector2(40, 90)}}),
               dict({{"life", 1}, {"max", 0}, {"w", 4}, {"a", Vector2(0, 95)}, {"b", Vector2(40, 95)}})});
    // Of the three elements only the finished verdict gives a pillar. A finished tide gives none,
    // and the number 5 is passed over because it is no object.
    const Array zones = array(
        {Variant(kit::fake(dict({{"kind", "o_verdict"},
                                 {"life", 0.1},
                                 {"pos", Vector2(70, 70)},
                                 {"data", dict({{"done", true}})}}))),
         Variant(kit::fake(dict({{"kind", "o_tide"}, {"life", 0.1}, {"data", dict({{"done", true}})}}))), 5});
    for (int pass : {0, 1, 2}) {
        SCOPED_TRACE(pass);
        kit::call(kd, "ord_draw", item, pass, wells, rockets, tracers, zones, 0.5);
        // Pass 0 uses the plain sheets and the other two the glow pages. The lights made with
        // FxDraw belong to pass 1 alone.
        const bool glow = pass != 0;
        expect_drawn(
            [&](oskel::FxDraw &p_fx, Object *p_ci) {
                // The sheet frames are drawn by native itself into the second item, so this test
                // checks which frames ord_draw asks for, where and in what order. The raw commands
                // behind one frame are checked in the next test.
                const oskel::DrawRoute out(expect_ci);
                const Color white(1, 1, 1, 1);
                native->draw_art_rotated(out, "o_well_orb", glow, Vector2(10, 20), 3.5, white, 0.75);
                native->draw_art_rotated(out, "o_well_orb", glow, Vector2(20, 30), 3.5, white, 0.7);
                native->draw_art_rotated(out, "o_well_orb", glow, Vector2(30, 30), 3.5, white, 1 - 0.6);
                native->draw_art_rotated(out, "o_well_orb", glow, Vector2(40, 30), 3.5, white, 1);
                native->draw_art_rotated(out, "o_rocket", glow, Vector2(100, 50), 0, white, 1);
                // The exhaust lies behind the rocket: 5.5 px back from x 100 at rotation 0 is
                // 94.5. A mini rocket has it 3 px back with radius 2.
                if (pass == 1) p_fx.glow(p_ci, Vector2(94.5f, 50), 3, 3, Color(1.0f, 0.7f, 0.3f, 0.9f), -1);
                native->draw_art_rotated(out, "o_rocket", glow, Vector2(120, 50), 0, white, 0.65);
                if (pass == 1) p_fx.glow(p_ci, Vector2(117, 50), 2, 2, Color(1.0f, 0.7f, 0.3f, 0.9f), -1);
                // The burning rocket's sheet is unknown: only its exhaust.
                if (pass == 1)
                    p_fx.glow(
                        p_ci,
                        Vector2(float(140 + 5.5 * std::cos(1.0 + PI)), float(50 + 5.5 * std::sin(1.0 + PI))),
                        3, 3, Color(1.0f, 0.7f, 0.3f, 0.9f), -1);
                if (pass != 1) return;
                p_fx.beam(p_ci, Vector2(0, 80), Vector2(40, 80), Color(1.0f, 0.86f, 0.45f, 0.9f), 1.6, 0.5,
                          HOT);
                p_fx.beam(p_ci, Vector2(0, 90), Vector2(40, 90), Color(1.0f, 0.86f, 0.45f, 0), 0.4, 0.5, HOT);
                p_fx.beam(p_ci, Vector2(0, 95), Vector2(40, 95), Color(1.0f, 0.86f, 0.45f, 0), 0.84, 0.5,
                          HOT);
                p_fx.pillar(p_ci, Vector2(70, 70), 150, 2.25, Color(1.0f, 0.92f, 0.6f, 0.475f), 0.5, HOT,
                            true);
            },
            "the pass table");
    }
}

TEST_F(KitOrdnanceBodies, EachRotatedFrameIsTransformRegionIdentity) {
    kit::call(kd, "ord_draw", item, 0, Array(),
              array({dict({{"t", 0}, {"rot", 0.5}, {"pos", Vector2(10.4f, 20.6f)}})}), Array(), Array(), 0.0);
    // A single rocket without lights is three commands: set the transform, draw the region, reset
    // the transform.
    ASSERT_EQ(log().size(), 3u);
    // The position is rounded to whole pixels, (10.4, 20.6) to (10, 21), while the rotation is
    // kept as given.
    EXPECT_EQ(log()[0].args[0], Variant(Transform2D(0.5f, Vector2(1, 1), 0, Vector2(10, 21))));
    EXPECT_EQ(log()[1].name, fxtest::REGION);
    // The 7 by 3 frame is centred on the origin, hence -3.5 and -1.5, so the transform turns it
    // about its middle.
    EXPECT_EQ(log()[1].args[0], Variant(Rect2(-3.5f, -1.5f, 7, 3)));
    EXPECT_EQ(log()[1].args[1], Variant(src.sheet_tex->get_rid()));
    // A canvas item keeps its transform for the commands that follow. Without this reset the next
    // draw would be rotated and shifted too.
    EXPECT_EQ(log()[2].args[0], Variant(Transform2D()));
}

} // namespace
