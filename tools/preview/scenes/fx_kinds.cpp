// One contact sheet per effect kind that has a painter, drawn through ResFx (effect_sheet.hpp). Columns
// are times around the first strike and near the end; kinds without strikes show their own phases. Each
// painter family adds its kinds to the table.

#include "../effect_sheet.hpp"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode

// Kinds 0-3 share one record: R 48, strikes at 0.6 s and every 0.35 s after, four of them, scattered in
// the disc. Columns: before the first strike, at it, after it and near the end.
preview::EffectSheet fire_sheet(int p_kind, const char *p_title, float p_y, int p_cell) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = {float(p_kind), 1, -1, 0, p_y, 0, 3.0f, 7, 0, 48, 0, 0, 0, 0.6f, 0.35f, 4, 3};
    s.columns = {
        {"0.5 s: before", 0.5}, {"0.62 s: strike 0", 0.62}, {"0.9 s: after", 0.9}, {"2.9 s: end", 2.9}};
    s.cell = p_cell;
    s.strike_points = 4;
    return s;
}

preview::EffectSheet kind_0() {
    return fire_sheet(0, "fx_kind_0: flame ring, 22 tongues, 7 cracks, strikes from 0.6 s", 12, 170);
}
preview::EffectSheet kind_1() {
    return fire_sheet(1, "fx_kind_1: spike ring, 17 spikes rising in turn, 6 forked cracks", 10, 160);
}
preview::EffectSheet kind_2() {
    // Room above for the bolts that drop 110 px onto the strikes.
    return fire_sheet(2, "fx_kind_2: lightning, 4 nodes chained by bolts, a bolt onto each strike", 45, 220);
}
preview::EffectSheet kind_3() {
    return fire_sheet(3, "fx_kind_3: bubbling pool, 9 bubbles, 6 drips, a splash per strike", 8, 170);
}

// A sheet of one record; p_strikes strike points are marked.
preview::EffectSheet sheet(const char *p_title, std::vector<float> p_record,
                           std::vector<preview::SheetColumn> p_columns, int p_strikes = 0) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = std::move(p_record);
    s.columns = std::move(p_columns);
    s.strike_points = p_strikes;
    return s;
}

// The columns of the kinds 24-31 sheets: before the first strike (at 0.6 s), 0, 0.1, 0.3 and 0.6 s after it,
// and late in the life.
const std::vector<preview::SheetColumn> AROUND_STRIKE_0 = {{"0.5 s: before", 0.5}, {"0.61 s: strike 0", 0.61},
                                                           {"0.7 s: +0.1", 0.7},   {"0.9 s: +0.3", 0.9},
                                                           {"1.2 s: +0.6", 1.2},   {"2.8 s: late", 2.8}};

// Six whirlwinds on an orbit of 50 px turning at 1.5 rad/s.
preview::EffectSheet kind_24() {
    return sheet("fx_kind_24: six whirlwinds circling the anchor",
                 {24, 1, -1, 0, 30, 0, 3.0f, 7, 0, 50, 0, 1.5f, 6, 0.6f, 0.3f, 5, 3}, AROUND_STRIKE_0);
}

// A clock of R 40; five strikes 0.3 s apart burst on the glow layer.
preview::EffectSheet kind_26() {
    return sheet("fx_kind_26: clock face, floating hourglass and its motes, strike bursts",
                 {26, 1, -1, 0, 40, 0, 4.0f, 7, 1, 40, 0, 0, 0, 0.6f, 0.3f, 5, 0},
                 {{"0.5 s: before", 0.5},
                  {"0.61 s: strike 0", 0.61},
                  {"0.7 s: +0.1", 0.7},
                  {"0.9 s: +0.3", 0.9},
                  {"2.0 s: sand half run", 2.0},
                  {"3.7 s: sand down", 3.7}});
}

// Six flowers at R 50 turning at 0.5 rad/s, hit in turn by five strikes 0.3 s apart.
preview::EffectSheet kind_28() {
    return sheet("fx_kind_28: a ring of flowers on vines, pulsing and sparking at the strikes",
                 {28, 1, -1, 0, 40, 0, 3.0f, 7, 1, 50, 0, 0.5f, 6, 0.6f, 0.3f, 5, 0}, AROUND_STRIKE_0);
}

// Five shots 0.3 s apart at targets in a disc of 50 px, a targeting ring of R 40.
preview::EffectSheet kind_30() {
    return sheet("fx_kind_30: gunfire: dashed ring, reticles, tracers, impacts and casings",
                 {30, 1, -1, -20, 20, 0, 3.0f, 7, 0, 40, 0, 0, 0, 0.6f, 0.3f, 5, 3},
                 {{"0.5 s: reticle", 0.5},
                  {"0.61 s: shot 0", 0.61},
                  {"0.66 s: tracer", 0.66},
                  {"0.75 s: impact", 0.75},
                  {"1.2 s: +0.6", 1.2},
                  {"2.8 s: late", 2.8}},
                 5);
}

// Six critters on an orbit of 40 px turning at 2 rad/s; five strikes 0.3 s apart in a disc of 50 px.
preview::EffectSheet kind_25() {
    return sheet("fx_kind_25: six orbiting critters leaping to the strikes",
                 {25, 1, -1, 0, 20, 0, 3.0f, 7, 2, 40, 0, 2, 6, 0.6f, 0.3f, 5, 3}, AROUND_STRIKE_0, 5);
}

// Six wisps at R 50 turning at 1.5 rad/s, diving to five strikes 0.3 s apart in a disc of 50 px.
preview::EffectSheet kind_31() {
    return sheet("fx_kind_31: wisps circling above the anchor and diving to the strikes",
                 {31, 1, -1, 0, 30, 0, 3.0f, 7, 3, 50, 0, 1.5f, 6, 0.6f, 0.3f, 5, 3}, AROUND_STRIKE_0, 5);
}

// Five hammers 0.3 s apart in a disc of 50 px.
preview::EffectSheet kind_27() {
    preview::EffectSheet s =
        sheet("fx_kind_27: hammers falling onto the strikes, craters, rings, cracks and chips",
              {27, 1, -1, 0, 50, 0, 3.0f, 7, 1, 50, 0, 0, 0, 0.6f, 0.3f, 5, 3}, AROUND_STRIKE_0, 5);
    s.cell = 220;
    return s;
}

// Five swords 0.3 s apart from 0.6 s, in a disc of radius 50 around the anchor.
preview::EffectSheet kind_29() {
    preview::EffectSheet s =
        sheet("fx_kind_29: falling swords, a strike every 0.3 s from 0.6 s",
              {29, 1, -1, 0, 50, 0, 3.0f, 7, 0, 50, 0, 0, 0, 0.6f, 0.3f, 5, 3}, AROUND_STRIKE_0, 5);
    s.cell = 220;
    return s;
}

// Kinds 40-45 share one record: R 48, strikes every 0.3 s from 0.6 s, five of them along a line of 90 px
// (mode 1), life 3 s. p_x and p_y place the anchor in the cell; the cell is p_cell px square.
preview::EffectSheet kind_40s(float p_kind, const char *p_title, std::vector<preview::SheetColumn> p_columns,
                              float p_x, float p_y, int p_cell, float p_param = 0, float p_angle = 0) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = {p_kind, 1, -1, p_x, p_y, 0, 3.0f, 7, 0, 48, p_angle, 90, p_param, 0.6f, 0.3f, 5, 1};
    s.columns = std::move(p_columns);
    s.cell = p_cell;
    // Only kinds 40 and 44 draw at the strike points.
    s.strike_points = p_kind == 40 || p_kind == 44 ? 5 : 0;
    return s;
}

preview::EffectSheet kind_40() {
    return kind_40s(
        40, "fx_kind_40: falling strikes from the upper right onto growing shadows",
        {{"0.5 s: falling", 0.5}, {"0.62 s: strike 0", 0.62}, {"0.75 s: after", 0.75}, {"2.8 s: end", 2.8}},
        -50, 60, 220);
}

preview::EffectSheet kind_41() {
    return kind_40s(
        41, "fx_kind_41: a 40-row wedge falls, a crater with eleven cracks",
        {{"0.3 s: falling", 0.3}, {"0.62 s: impact", 0.62}, {"1.0 s: crater", 1.0}, {"2.8 s: end", 2.8}}, 0,
        40, 220);
}

preview::EffectSheet kind_42() {
    return kind_40s(42, "fx_kind_42: ground circle, eighteen columns, ten turning spokes",
                    {{"0.1 s", 0.1}, {"0.3 s", 0.3}, {"0.6 s", 0.6}, {"2.8 s: end", 2.8}}, 0, 10, 150);
}

preview::EffectSheet kind_43() {
    return kind_40s(
        43, "fx_kind_43: charged beam along the base angle, 14 px above the anchor",
        {{"0.3 s: aiming", 0.3}, {"0.62 s: firing", 0.62}, {"0.9 s: full beam", 0.9}, {"2.8 s: fading", 2.8}},
        -45, 20, 150, 10, -0.3f);
}

preview::EffectSheet kind_44() {
    return kind_40s(
        44, "fx_kind_44: forked bolts dropping from 130 px above",
        {{"0.5 s: before", 0.5}, {"0.62 s: strike 0", 0.62}, {"0.75 s: after", 0.75}, {"2.8 s: end", 2.8}},
        -45, 70, 220);
}

preview::EffectSheet kind_45() {
    return kind_40s(45, "fx_kind_45: vortex, four spiral arms under five stacked arcs",
                    {{"0.15 s", 0.15}, {"0.5 s", 0.5}, {"1.2 s", 1.2}, {"2.8 s: end", 2.8}}, 0, 20, 150);
}

preview::EffectSheet kind_4() {
    // Room above for the columns of light that fall 120 px onto the strikes.
    return fire_sheet(
        4, "fx_kind_4: sigil circle, 12 ticks, two counter-turning triangles, columns on strikes", 45, 220);
}
preview::EffectSheet kind_5() {
    return fire_sheet(
        5, "fx_kind_5: heartbeat pool, 8 veins flashing on the double beat, 5 spikes per strike", 8, 160);
}
preview::EffectSheet kind_6() {
    return fire_sheet(6, "fx_kind_6: whirlpool, 3 spiral arms, 9 wisps, a hole on each strike", 8, 160);
}

// Kinds 16-18 draw no strikes: their columns show their own phases. R 40.
preview::EffectSheet own_phase_sheet(int p_kind, const char *p_title, float p_life,
                                     std::vector<preview::SheetColumn> p_columns, float p_y, int p_cell) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = {float(p_kind), 1, -1, 0, p_y, 0, p_life, 7, 0, 40, 0, 0, 0, 0, 0, 0, 0};
    s.columns = std::move(p_columns);
    s.cell = p_cell;
    return s;
}

preview::EffectSheet kind_16() {
    return own_phase_sheet(
        16, "fx_kind_16: pulsing fire circle, 8 chevrons, 6 cracks, far and near flames", 3,
        {{"0.2 s", 0.2}, {"0.45 s: beat", 0.45}, {"0.9 s: next beat", 0.9}, {"2.7 s", 2.7}}, 10, 170);
}
preview::EffectSheet kind_17() {
    return own_phase_sheet(17, "fx_kind_17: fire burst, 3 tongues, 8 rays, 26 embers", 1.2f,
                           {{"0.05 s", 0.05}, {"0.2 s", 0.2}, {"0.45 s", 0.45}, {"0.8 s", 0.8}}, 20, 170);
}
preview::EffectSheet kind_18() {
    return own_phase_sheet(
        18, "fx_kind_18: charged fire blast, 24 converging streaks, then a ring of 36 flames", 2,
        {{"0.15 s: charge", 0.15}, {"0.3 s: charge", 0.3}, {"0.45 s: burst", 0.45}, {"1.6 s: burst", 1.6}},
        10, 170);
}

// Kinds 46, 47 and 51 shoot at six strikes 0.25 s apart from 0.4 s, placed in a disc (mode 3); the others
// sweep, roll or fly along the base angle.
const std::vector<preview::SheetColumn> AROUND_FIRST_STRIKE = {
    {"0.35 s: before", 0.35}, {"0.45 s: strike 0", 0.45}, {"0.6 s: after", 0.6}, {"1.2 s: later", 1.2}};

preview::EffectSheet kind_46() {
    return sheet("fx_kind_46: straight bolts with heads shooting to each strike point",
                 {46, 1, -1, 0, 20, 0, 3.0f, 7, 0, 60, -0.6f, 0, 0, 0.4f, 0.25f, 6, 3}, AROUND_FIRST_STRIKE,
                 6);
}

preview::EffectSheet kind_47() {
    return sheet("fx_kind_47: six petals, spokes and knobs; bursts at the strikes",
                 {47, 1, -1, 0, 10, 0, 3.0f, 7, 1, 48, 0, 0, 0, 0.4f, 0.25f, 6, 3}, AROUND_FIRST_STRIKE, 6);
}

preview::EffectSheet kind_48() {
    return sheet("fx_kind_48: a crescent sweeping clockwise, its trail thinning and darkening",
                 {48, 1, -1, 0, 15, 0, 1.2f, 7, 0, 60, -2.4f, 2.6f, 0, 0, 0, 0, 0},
                 {{"0.1 s", 0.1}, {"0.25 s", 0.25}, {"0.38 s", 0.38}, {"1.1 s: end", 1.1}});
}

preview::EffectSheet kind_49() {
    return sheet("fx_kind_49: three arcs and a wall of 37 columns in a fan of 1.9 rad",
                 {49, 1, -1, -30, 10, 0, 1.5f, 7, 2, 70, 0.4f, 0, 0, 0, 0, 0, 0},
                 {{"0.15 s", 0.15}, {"0.4 s", 0.4}, {"0.55 s", 0.55}, {"1.4 s: end", 1.4}});
}

preview::EffectSheet kind_51() {
    return sheet(
        "fx_kind_51: missiles arcing sideways with their seven-dot trails",
        {51, 1, -1, 0, 20, 0, 3.0f, 7, 3, 60, 0, 0, 0, 0.4f, 0.25f, 6, 3},
        {{"0.5 s: strike 0 flies", 0.5}, {"0.7 s: lands", 0.7}, {"0.9 s", 0.9}, {"1.6 s: later", 1.6}}, 6);
}

preview::EffectSheet kind_52() {
    return sheet("fx_kind_52: a spinning disc out along the base angle and back, nine afterimages",
                 {52, 1, -1, -40, 10, 0, 1.2f, 7, 4, 80, 0.3f, 0, 0, 0, 0, 0, 0},
                 {{"0.1 s", 0.1}, {"0.55 s: farthest", 0.55}, {"1.05 s", 1.05}, {"1.15 s: back", 1.15}});
}

// Kinds 8, 10 and 12 burst once at their delay, 0.6 s: the columns run across that timeline.
preview::EffectSheet delayed_burst_sheet(int p_kind, const char *p_title, float p_y, int p_cell) {
    preview::EffectSheet s;
    s.title = p_title;
    s.record = {float(p_kind), 1, -1, 0, p_y, 0, 3.0f, 7, 0, 40, 0, 0, 0, 0.6f, 0, 0, 0};
    s.columns = {{"0.3 s: half D", 0.3}, {"0.6 s: D", 0.6},   {"0.65 s: D+0.05", 0.65}, {"0.8 s: D+0.2", 0.8},
                 {"1.1 s: D+0.5", 1.1},  {"1.6 s: D+1", 1.6}, {"2.9 s: life-0.1", 2.9}};
    s.cell = p_cell;
    return s;
}

preview::EffectSheet kind_8() {
    return delayed_burst_sheet(8, "fx_kind_8: 14 converging rays, then 12 outward rays and 26 cloud puffs",
                               30, 170);
}
// Four strikes 0.25 s apart from 0.6 s along a line through the figure (the eruption's too); the columns come
// 0.05 s after each strike, while its bolt shows.
preview::EffectSheet kind_9() {
    preview::EffectSheet s;
    s.title = "fx_kind_9: chain bolts from 14 px above the anchor through 4 strikes 0.25 s apart";
    s.record = {9, 1, -1, -40, 20, 0, 3.0f, 7, 0, 40, 0.2f, 110, 6, 0.6f, 0.25f, 4, 1};
    s.columns = {{"0.65 s: strike 0", 0.65}, {"0.9 s: strike 1", 0.9}, {"1.15 s: strike 2", 1.15},
                 {"1.4 s: strike 3", 1.4},   {"1.75 s: +0.4", 1.75},   {"2.35 s: +1", 2.35}};
    s.cell = 190;
    s.strike_points = 4;
    return s;
}

preview::EffectSheet kind_11() {
    preview::EffectSheet s = kind_9();
    s.title = "fx_kind_11: spike eruption, 9 cracks, two spikes per strike, arcs between them, 30 shards";
    s.record[0] = 11;
    return s;
}

preview::EffectSheet kind_10() {
    return delayed_burst_sheet(
        10, "fx_kind_10: orb strike, 22 streaks onto the orb, then 7 bolts, rings and 24 sparks", 30, 170);
}
preview::EffectSheet kind_12() {
    return delayed_burst_sheet(12, "fx_kind_12: dark sun 78 px up, 28 rays, 16 beams at the strike", 45, 190);
}

// Four spirits dashing to strikes placed along a line through the circle.
preview::EffectSheet kind_50() {
    preview::EffectSheet s;
    s.title = "fx_kind_50: summoning circle, 4 spirits, a strike every 0.3 s from 0.6 s";
    s.record = {50, 1, -1, 0, 10, 0, 3.0f, 7, 1, 40, 0.4f, 70, 4, 0.6f, 0.3f, 6, 1};
    s.columns = {
        {"0.55 s: before", 0.55}, {"0.6 s: strike 0", 0.6}, {"0.7 s: after", 0.7}, {"2.8 s: end", 2.8}};
    s.strike_points = 6;
    return s;
}

// Columns at the times given, captioned "<prefix><time>".
std::vector<preview::SheetColumn> labelled_columns(const std::string &p_prefix,
                                                   const std::vector<double> &p_times) {
    std::vector<preview::SheetColumn> out;
    for (double t : p_times) out.push_back({p_prefix + std::to_string(t).substr(0, 4), t});
    return out;
}

// A kind-98 or kind-99 record of style p_style (its palette field), 1 s of delay.
std::vector<float> styled_record(float p_kind, int p_style) {
    return {p_kind, 1, -1, 0, 10, 0, 2.0f, 7, float(p_style), 40, 0.5f, 0, 0.5f, 1.0f, 0, 1, 0};
}

// The wind-up of every look (one composite row per variant) and, layer by layer, the five emblems.
preview::EffectSheet kind_99() {
    preview::EffectSheet s;
    s.title = "fx_kind_99: wind-up over a 1 s delay, columns at p = elapsed / delay";
    s.record = styled_record(99, 0);
    s.columns = labelled_columns("p ", {0.1, 0.3, 0.6, 0.9, 1.0, 1.05});
    s.caption = "variant 0 (style 0)";
    s.composite_only = true;
    const int variant_styles[] = {6, 12, 18, 24, 2, 30, 1, 21};
    for (int v = 1; v <= 8; ++v) {
        const int style = variant_styles[v - 1];
        s.more_blocks.push_back({"variant " + std::to_string(v) + " (style " + std::to_string(style) + ")",
                                 styled_record(99, style), true});
    }
    for (int style : {3, 12, 14, 25, 38})
        s.more_blocks.push_back({"emblem style " + std::to_string(style), styled_record(99, style)});
    return s;
}

// The burst: style 0 layer by layer, then the seven flourishes composited.
preview::EffectSheet kind_98() {
    preview::EffectSheet s;
    s.title = "fx_kind_98: burst of 0.48 s, R 40, thrown away from base angle 0.5";
    s.record = styled_record(98, 0);
    s.columns = labelled_columns("t ", {0.0, 0.05, 0.1, 0.2, 0.3, 0.45});
    s.caption = "style 0";
    for (int style : {1, 3, 6, 12, 14, 25, 38})
        s.more_blocks.push_back({"style " + std::to_string(style), styled_record(98, style), true});
    return s;
}

const preview::SheetScene KIND_SHEETS[] = {
    {"fx_kind_0", kind_0},   {"fx_kind_1", kind_1},   {"fx_kind_2", kind_2},   {"fx_kind_3", kind_3},
    {"fx_kind_4", kind_4},   {"fx_kind_5", kind_5},   {"fx_kind_6", kind_6},   {"fx_kind_8", kind_8},
    {"fx_kind_9", kind_9},   {"fx_kind_10", kind_10}, {"fx_kind_11", kind_11}, {"fx_kind_12", kind_12},
    {"fx_kind_16", kind_16}, {"fx_kind_17", kind_17}, {"fx_kind_18", kind_18}, {"fx_kind_24", kind_24},
    {"fx_kind_25", kind_25}, {"fx_kind_26", kind_26}, {"fx_kind_27", kind_27}, {"fx_kind_28", kind_28},
    {"fx_kind_29", kind_29}, {"fx_kind_30", kind_30}, {"fx_kind_31", kind_31}, {"fx_kind_40", kind_40},
    {"fx_kind_41", kind_41}, {"fx_kind_42", kind_42}, {"fx_kind_43", kind_43}, {"fx_kind_44", kind_44},
    {"fx_kind_45", kind_45}, {"fx_kind_46", kind_46}, {"fx_kind_47", kind_47}, {"fx_kind_48", kind_48},
    {"fx_kind_49", kind_49}, {"fx_kind_50", kind_50}, {"fx_kind_51", kind_51}, {"fx_kind_52", kind_52},
    {"fx_kind_98", kind_98}, {"fx_kind_99", kind_99},
};

[[maybe_unused]] const bool registered = preview::register_sheet_scenes(KIND_SHEETS, std::size(KIND_SHEETS));

} // namespace
