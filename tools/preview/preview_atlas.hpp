#pragma once

// The synthetic sprite atlas of the preview scenes that draw through FxDraw: every sprite family FxDraw
// resolves and every sprite the kit painters draw by name, each frame a distinct pattern (a shape that
// changes with the frame, plus one dark tick per frame number along the top edge; hot layers are white
// cores), packed in shelves with the FxDraw meta that describes them.

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <vector>

namespace preview {

constexpr int ATLAS_W = 512;

struct PreviewAtlas {
    int height = 0;
    std::vector<uint8_t> rgba; // ATLAS_W x height RGBA8
    godot::Dictionary meta;    // FxDraw.setup's sprite meta
};

PreviewAtlas build_preview_atlas();

// The atlas as a texture, and an FxDraw set up on it with the size lists its sprite names carry.
godot::Ref<godot::Texture2D> atlas_texture(const PreviewAtlas &p_atlas);
godot::Variant atlas_fx(const PreviewAtlas &p_atlas, const godot::Ref<godot::Texture2D> &p_texture);

// A KitDraw made by name and set up with an FxDraw on the preview atlas and the art source p_art, with the
// atlas and texture that keep the FxDraw's sprites alive.
struct KitPainter {
    PreviewAtlas atlas;
    godot::Ref<godot::Texture2D> texture;
    godot::Variant fx;
    godot::Variant kd;
};
KitPainter kit_painter(const godot::Variant &p_art = godot::Variant());

} // namespace preview
