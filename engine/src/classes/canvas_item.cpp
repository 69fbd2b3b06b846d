/*
 * Ties a canvas item in the rendering server to each object's lifetime: created in the
 * constructor, held as a RID and freed in the destructor.
 */
#include <godot_cpp/classes/canvas_item.hpp>

#include <godot_cpp/classes/rendering_server.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

CanvasItem::CanvasItem() : _canvas_item(RenderingServer::get_singleton()->canvas_item_create()) {}

CanvasItem::~CanvasItem() {
    RenderingServer::get_singleton()->free_rid(_canvas_item);
}

void CanvasItem::_bind_methods() {
    ClassDB::bind_method(D_METHOD("get_canvas_item"), &CanvasItem::get_canvas_item);
}

} // namespace godot
