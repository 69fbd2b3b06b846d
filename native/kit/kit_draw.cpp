// KitDraw's construction, its four setters, the art-version check and the invariants of its state.

#include "kit/kit_draw.hpp"

#include "core/engine_names.hpp"
#include "draw/fx_draw.hpp"
#include "draw/painter_link.hpp"
#include "kit/kit_canvas.hpp"

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_cpp/variant/color.hpp>

#include <utility>

namespace oskel {

using namespace godot;

namespace {

struct LinkNames {
    StringName page_version = StringName("page_version");
    Variant ramp = String("ramp");
};

// A ramp element's colour code: "#" optional, then 3, 4, 6 or 8 hexadecimal digits; empty text is opaque
// black without a word. The engine's parser accepts more (a bad low digit of a two-digit channel, or a
// character whose low 8 bits spell a digit) and would give those a colour; every malformed code gives
// opaque black with the engine's error text instead.
Color ramp_colour(const String &p_code) {
    bool ascii = true;
    for (int64_t i = 0; i < p_code.length() && ascii; i++) ascii = p_code[i] < 0x80;
    if (!p_code.is_empty() && !(ascii && Color::html_is_valid(p_code))) {
        ERR_PRINT("Invalid color code: " + p_code + ".");
        return Color();
    }
    return Color::html(p_code);
}

} // namespace

KitDraw::KitDraw() = default;

// The links go first: `fx` is cleared before `fx_ref` lets go of the object it points at, which may be
// its last reference.
KitDraw::~KitDraw() {
    fx = nullptr;
    fx_ref.unref();
}

bool KitDraw::validate() const {
    if (!painter_link_holds(fx, fx_ref)) return false;
    for (const auto &entry : art_cache) {
        const ArtSheet &sheet = entry.second;
        if (sheet.frames < 1) return false;
        if (sheet.found) {
            if (sheet.regions.size() != size_t(sheet.frames)) return false;
        } else if (!sheet.regions.empty() || sheet.sheet_tex.is_valid() || sheet.glow_tex.is_valid() ||
                   sheet.diffuse_tex.is_valid()) {
            return false;
        }
    }
    return true;
}

void KitDraw::setup(Object *p_fx, Object *p_art) {
    // Cleared first: releasing the previous reference may free the object it points at.
    fx = nullptr;
    fx = link_painter(p_fx, this, fx_ref);
    art = p_art != nullptr ? ObjectID(p_art->get_instance_id()) : ObjectID();
    art_version = -1;
    flush_art();
}

void KitDraw::set_relic(const Dictionary &p_glyphs, const Dictionary &p_pals, const Callable &p_baked) {
    glyphs = p_glyphs;
    baked = p_baked;
    relic_palettes.clear();
    const Array keys = p_pals.keys();
    for (int64_t i = 0; i < keys.size(); i++) {
        RelicPalette palette;
        palette.source = Array(p_pals.get(keys[i], Variant()));
        const int64_t given = std::min<int64_t>(4, palette.source.size());
        for (int64_t c = 0; c < given; c++) palette.colors[c] = Color(palette.source[c]);
        relic_palettes[String(keys[i])] = std::move(palette);
    }
}

void KitDraw::set_helpers(const Callable &p_tri, const Callable &p_dither) {
    tri = p_tri;
    dither = p_dither;
}

// Ramp elements are colour codes: each is read as text and parsed as a colour code, so anything else (a
// Color value too) becomes opaque black with the engine's error text.
void KitDraw::set_brands(const Dictionary &p_all) {
    const LinkNames &names = engine_names<LinkNames>();
    brand_ramps.clear();
    const Array keys = p_all.keys();
    for (int64_t i = 0; i < keys.size(); i++) {
        const String name = keys[i];
        const Dictionary entry = p_all.get(name, Variant());
        const Array ramp = entry.get(names.ramp, Variant());
        std::vector<Color> colors;
        colors.reserve(size_t(ramp.size()));
        for (int64_t c = 0; c < ramp.size(); c++) colors.push_back(ramp_colour(String(ramp[c])));
        brand_ramps[name] = std::move(colors);
    }
}

void KitDraw::check_art_version() {
    Object *source = art_source();
    if (source == nullptr) return;
    const ObjectID asked = art;
    const int64_t version = kit_i64(source->get(engine_names<LinkNames>().page_version));
    // The read may have run a script that linked another source; its answer is then about nothing linked.
    if (art != asked || version == art_version) return;
    art_version = version;
    flush_art();
}

} // namespace oskel
