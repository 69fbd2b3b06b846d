#pragma once

// What the game's scripts hand the kit painter, for its tests and preview scenes alike: an art source that
// answers the art protocol over a table of sheets and counts every call, callables that record their calls,
// a `tri` that draws its mesh as a triangle array, and a `baked` that paints a relic glyph's rows into a
// texture.

#include "kit/fake.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kit {

struct ArtSheetDef {
    int frames = 1;
    double fps = 0;
    float w = 5, h = 7; // frame size
};

// The art source over `sheets`. Sheet k (in key order) has its frame i at (100 k + 10 i, 0, w, h) of each
// page, so a drawn source rectangle tells sheet and frame; the pages are the textures below.
class ArtSource {
public:
    godot::Ref<Fake> art = fake();
    godot::Ref<Fake> sheet = fake();
    godot::Ref<Fake> glow = fake();
    godot::Ref<Fake> diffuse = fake();
    godot::Ref<godot::Texture2D> sheet_tex;
    godot::Ref<godot::Texture2D> glow_tex;
    godot::Ref<godot::Texture2D> diffuse_tex;
    std::map<std::string, ArtSheetDef> sheets;
    // When set, `has` calls it first (a script calling back into the painter).
    std::function<void()> on_has;

    // Pages without pixels, or, given, the sheet and glow pages' pixels (512 x 64 RGBA8 each).
    explicit ArtSource(std::vector<uint8_t> p_sheet_rgba = {}, std::vector<uint8_t> p_glow_rgba = {});
    int sheet_index(const std::string &p_key) const;
    godot::Rect2 region(const std::string &p_key, int p_frame) const;
    int calls(const std::string &p_method) const { return art->calls(p_method); }
    int total_calls() const;

    static constexpr int PAGE_W = 512;
    static constexpr int PAGE_H = 64;
};

// A Callable recording each call's arguments, answering `answer`.
struct Capture {
    std::vector<std::vector<godot::Variant>> calls;
    godot::Variant answer;
    godot::Callable callable();
};

// tri(ci, [indices, points, colours]): the mesh as one triangle array into ci's canvas item.
godot::Callable tri_drawer();

// baked(name, rows, palette, s, flip): the glyph's rows in the palette's colours at s pixels per cell, with
// a border of one cell of shadow around the filled cells, as a texture.
godot::Callable glyph_baker();

} // namespace kit
