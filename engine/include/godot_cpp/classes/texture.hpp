/*
 * Gives textures a common class between Resource and Texture2D.
 */
#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

class Texture : public Resource {
    GDEXTENSION_CLASS(Texture, Resource)

protected:
    static void _bind_methods() {}
};

} // namespace godot
