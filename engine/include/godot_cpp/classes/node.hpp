#pragma once

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

// A scene-tree node. The library only tells nodes apart from other objects.
class Node : public Object {
    GDEXTENSION_CLASS(Node, Object)

protected:
    static void _bind_methods() {}
};

} // namespace godot
