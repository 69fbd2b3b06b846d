/*
 * Puts the node, texture and random number classes into the class registry, as part of the
 * engine's own set rather than a library's.
 */
#include "core/standin.hpp"

#include <godot_cpp/classes/atlas_texture.hpp>
#include <godot_cpp/classes/canvas_item.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/random_number_generator.hpp>
#include <godot_cpp/classes/texture.hpp>
#include <godot_cpp/classes/texture2d.hpp>

namespace godot {

// The scene, texture and random classes scripts make and the library tests for.
GODOT_STANDIN_ENGINE_CLASSES(register_render_classes, 10) {
    // Order matters: ClassDB::_standin_register refuses a class whose named parent is not
    // registered yet, so Node comes before CanvasItem, CanvasItem before Node2D, and Texture
    // before Texture2D.
    ClassDB::_standin_register_engine_class<Node>();
    ClassDB::_standin_register_engine_class<CanvasItem>(true);
    ClassDB::_standin_register_engine_class<Node2D>();
    ClassDB::_standin_register_engine_class<Texture>(true);
    ClassDB::_standin_register_engine_class<Texture2D>();
    ClassDB::_standin_register_engine_class<AtlasTexture>();
    ClassDB::_standin_register_engine_class<RandomNumberGenerator>();
}

} // namespace godot
