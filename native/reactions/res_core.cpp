#include "reactions/res_core.hpp"

#include "core/packed_access.hpp"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace oskel {

using namespace godot;

namespace {

bool is_hero(int64_t p_hero) {
    return p_hero >= 0 && p_hero < ResCore::HEROES;
}

bool is_element(int64_t p_el) {
    return p_el >= 0 && p_el < ResCore::ELEMENTS;
}

} // namespace

ResCore::ResCore() {
    clear_reactions();
}

void ResCore::setup(const PackedFloat32Array &p_knobs) {
    if (p_knobs.size() < SETUP_VALUES) return;
    const float *k = packed_read(p_knobs);
    knobs.threshold = k[0];
    knobs.decay_rate = k[1];
    knobs.cooldown = k[2];
    knobs.partner_frac = k[3];
    knobs.hit_base = k[4];
    knobs.hit_sqrt_coef = k[5];
    knobs.hit_cap = k[6];
    knobs.crit_mult = k[7];
    retention = k[8];
    clear_reactions();
}

void ResCore::set_reactions(const PackedInt32Array &p_triples) {
    clear_reactions();
    const int32_t *t = packed_read(p_triples);
    // A trailing partial triple is ignored; later triples overwrite earlier ones.
    for (int64_t k = 0; k + 2 < p_triples.size(); k += 3) {
        const int32_t a = t[k], b = t[k + 1];
        if (!is_element(a) || !is_element(b)) continue;
        reactions[a][b] = t[k + 2];
        reactions[b][a] = t[k + 2];
    }
}

void ResCore::register_src(const String &p_src, int64_t p_el) {
    sources[p_src] = is_element(p_el) ? int32_t(p_el) : NO_ELEMENT;
}

bool ResCore::has_src(const String &p_src) const {
    return sources.find(p_src) != sources.end();
}

void ResCore::set_gain(int64_t p_hero, const PackedFloat32Array &p_gain) {
    if (!is_hero(p_hero)) return;
    float *gain = heroes[p_hero].gain;
    const float *g = packed_read(p_gain);
    const int64_t n = std::min<int64_t>(std::size(heroes[p_hero].gain), p_gain.size());
    std::copy(g, g + n, gain);
}

int64_t ResCore::hit(int64_t p_hero, const String &p_src, double p_v, bool p_crit, double p_now) {
    if (!is_hero(p_hero)) return 0;
    const auto found = sources.find(p_src);
    if (found == sources.end()) return -1;
    const int32_t e = found->second;
    if (e < 0) return 0;
    // A NaN or infinite time would stick in `last` and `cooldown_until` for good.
    if (!std::isfinite(p_now)) return 0;
    HeroResonance &hero = heroes[p_hero];
    decay(hero, p_now);
    // A NaN v stays NaN here and the increment is dropped; v = +inf is capped like any large hit.
    double a = knobs.hit_base + knobs.hit_sqrt_coef * (p_v <= 0 ? 0.0 : std::sqrt(p_v));
    a = std::min(a, knobs.hit_cap);
    if (p_crit) a *= knobs.crit_mult;
    add_charge(hero, e, double(hero.gain[1 + e]) * double(hero.gain[0]) * a);
    return resolve_reaction(int32_t(p_hero), e, p_now);
}

int64_t ResCore::charge(int64_t p_hero, int64_t p_el, double p_w, double p_now) {
    if (!is_hero(p_hero) || !is_element(p_el)) return 0;
    if (!std::isfinite(p_now)) return 0;
    HeroResonance &hero = heroes[p_hero];
    decay(hero, p_now);
    // No gain, cap or critical factor; a negative w lowers the charge.
    add_charge(hero, int32_t(p_el), p_w);
    return resolve_reaction(int32_t(p_hero), int32_t(p_el), p_now);
}

PackedFloat32Array ResCore::charges(int64_t p_hero, double p_now) {
    PackedFloat32Array out;
    out.resize(ELEMENTS);
    float *o = out.ptrw();
    std::fill(o, o + ELEMENTS, 0.0f);
    if (!is_hero(p_hero)) return out;
    HeroResonance &hero = heroes[p_hero];
    if (std::isfinite(p_now)) decay(hero, p_now);
    // A threshold of 0 or below triggers at any charge; there is no fraction of it to report.
    if (!(knobs.threshold > 0)) return out;
    for (int32_t e = 0; e < ELEMENTS; ++e) o[e] = float(hero.charge[e] / knobs.threshold);
    return out;
}

void ResCore::reset(int64_t p_hero) {
    if (is_hero(p_hero)) heroes[p_hero] = HeroResonance();
}

void ResCore::clear() {
    for (HeroResonance &hero : heroes) hero = HeroResonance();
}

int64_t ResCore::resolve_reaction(int32_t p_hero, int32_t p_e, double p_now) {
    if (!is_hero(p_hero) || !is_element(p_e)) return 0;
    HeroResonance &hero = heroes[p_hero];
    double *charge = hero.charge;
    if (charge[p_e] < knobs.threshold || p_now < hero.cooldown_until) return 0;
    // The strongest partner that has a reaction with e; >= lets the higher element win a tie.
    double best = knobs.threshold * knobs.partner_frac;
    int32_t partner = -1;
    for (int32_t j = 0; j < ELEMENTS; ++j) {
        if (j == p_e || reactions[p_e][j] < 0 || !(charge[j] >= best)) continue;
        partner = j;
        best = charge[j];
    }
    hero.cooldown_until = p_now + knobs.cooldown;
    charge[p_e] = 0;
    if (partner >= 0) charge[partner] = 0;
    for (int32_t e = 0; e < ELEMENTS; ++e) charge[e] *= retention;
    // In 64 bits: a reaction id near INT32_MAX must not overflow.
    return partner < 0 ? int64_t(p_e) + 1 : REACTION_CODE_BASE + reactions[p_e][partner];
}

bool ResCore::validate() const {
    for (int32_t a = 0; a < ELEMENTS; ++a) {
        for (int32_t b = 0; b < a; ++b) {
            if (reactions[a][b] != reactions[b][a]) return false;
        }
    }
    for (const auto &source : sources) {
        if (source.second < NO_ELEMENT || source.second >= ELEMENTS) return false;
    }
    return true;
}

void ResCore::clear_reactions() {
    std::fill(&reactions[0][0], &reactions[0][0] + ELEMENTS * ELEMENTS, NO_REACTION);
}

void ResCore::decay(HeroResonance &r_hero, double p_now) const {
    const double d = p_now - r_hero.last;
    if (d > 0) {
        for (double &c : r_hero.charge) c = std::fmax(c - d * knobs.decay_rate, 0.0);
    }
    r_hero.last = p_now;
}

void ResCore::add_charge(HeroResonance &r_hero, int32_t p_e, double p_amount) {
    // A NaN or infinite amount (from a NaN hit value, gain or weight) would poison the charge for good.
    if (std::isfinite(p_amount)) r_hero.charge[p_e] += p_amount;
}

// clang-format off
void ResCore::_bind_methods() {
    ClassDB::bind_method(D_METHOD("setup", "knobs"), &ResCore::setup);
    ClassDB::bind_method(D_METHOD("set_reactions", "triples"), &ResCore::set_reactions);
    ClassDB::bind_method(D_METHOD("register_src", "src", "el"), &ResCore::register_src);
    ClassDB::bind_method(D_METHOD("has_src", "src"), &ResCore::has_src);
    ClassDB::bind_method(D_METHOD("set_gain", "hero", "gain"), &ResCore::set_gain);
    ClassDB::bind_method(D_METHOD("hit", "hero", "src", "v", "crit", "now"), &ResCore::hit);
    ClassDB::bind_method(D_METHOD("charge", "hero", "el", "w", "now"), &ResCore::charge);
    ClassDB::bind_method(D_METHOD("charges", "hero", "now"), &ResCore::charges);
    ClassDB::bind_method(D_METHOD("reset", "hero"), &ResCore::reset);
    ClassDB::bind_method(D_METHOD("clear"), &ResCore::clear);
}
// clang-format on

} // namespace oskel
