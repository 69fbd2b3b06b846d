#pragma once

// Preview scenarios: each draws something through the library, called by name as the game's scripts call
// it, into a canvas item, and saves the picture. Register one in tools/preview/scenes/*.cpp:
//
//     OSKEL_PREVIEW_SCENE(quads) {
//         godot::Variant batch = kit::make("FxDraw");
//         kit::call(batch, "draw_disc", ctx.canvas, ...);
//         ctx.save();
//     }

#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <string>
#include <vector>

namespace preview {

struct SceneContext {
    std::string name;
    std::string out_dir;
    int width = 256;
    int height = 256;
    // A Node2D made for the scene (a Variant, so it can be handed to kit::call) and its canvas item.
    godot::Variant canvas;
    godot::RID ci;

    // Rasterises the canvas item's recorded commands into out_dir/name.png; false when it cannot be written.
    bool save() const { return save(ci, width, height); }
    bool save(godot::RID p_ci, int p_width, int p_height) const;
};

using SceneFunction = void (*)(SceneContext &ctx);

struct SceneRegistrar {
    SceneRegistrar(const char *p_name, SceneFunction p_function);
};

struct Scene {
    std::string name;
    SceneFunction function;
};

// Registered scenes, sorted by name.
std::vector<Scene> scenes();

} // namespace preview

#define OSKEL_PREVIEW_SCENE(m_name)                                                                          \
    static void oskel_preview_scene_##m_name(::preview::SceneContext &ctx);                                  \
    static const ::preview::SceneRegistrar oskel_preview_registrar_##m_name(#m_name,                         \
                                                                            &oskel_preview_scene_##m_name);  \
    static void oskel_preview_scene_##m_name(::preview::SceneContext &ctx)
