// One contact sheet per effect kind that has a painter, drawn through ResFx (effect_sheet.hpp). Columns
// are times around the first strike and near the end; kinds without strikes show their own phases. Each
// painter family adds its kinds to the table.

#include "../effect_sheet.hpp"

#include <iterator>
#include <string>
#include <vector>

namespace {

// kind, token, hero, x, y, start, life, seed, palette, radius, base angle, spread, param, delay, interval,
// count, mode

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
    {"fx_kind_50", kind_50},
    {"fx_kind_98", kind_98},
    {"fx_kind_99", kind_99},
};

[[maybe_unused]] const bool registered = preview::register_sheet_scenes(KIND_SHEETS, std::size(KIND_SHEETS));

} // namespace
