#pragma once

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/rid.hpp>

namespace godot {

// A node that draws: it owns a canvas item of the rendering server for as long as it lives.
class CanvasItem : public Node {
    GDEXTENSION_CLASS(CanvasItem, Node)

    RID _canvas_item;

protected:
    static void _bind_methods();

public:
    CanvasItem();
    ~CanvasItem() override;

    RID get_canvas_item() const { return _canvas_item; }
};

} // namespace godot
