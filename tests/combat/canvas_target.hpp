#pragma once

// A canvas of a test's own to draw into: a Node2D, the Variant scripts pass, and its canvas-item RID.

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/variant/rid.hpp>
#include <godot_cpp/variant/variant.hpp>

namespace combattest {

struct Canvas {
    godot::Node2D *node = memnew(godot::Node2D);
    godot::Variant item = godot::Variant(node);
    godot::RID ci = node->get_canvas_item();
    ~Canvas() {
        item = godot::Variant();
        memdelete(node);
    }
};

} // namespace combattest
