/*
 * Adds only its own class identity; CanvasItem owns the canvas item.
 */
#pragma once

#include <godot_cpp/classes/canvas_item.hpp>

namespace godot {

class Node2D : public CanvasItem {
    GDEXTENSION_CLASS(Node2D, CanvasItem)

protected:
    static void _bind_methods() {}
};

} // namespace godot
