/*
 * Connects the library to Godot's start-up and shutdown: the exported entry point hands the engine
 * two callbacks, which register the classes and shut the library down at the scene level.
 */
#include "register_types.hpp"

#include <godot_cpp/core/defs.hpp>
#include <godot_cpp/godot.hpp>

using namespace godot;

namespace {

void initialize_module(ModuleInitializationLevel p_level) {
    // Godot runs the callback once per level, so without this test an editor run would repeat the
    // registration at the editor level.
    if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) return;
    oskel::register_classes();
}

void uninitialize_module(ModuleInitializationLevel p_level) {
    if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) return;
    oskel::shut_down();
}

} // namespace

extern "C" {

GDExtensionBool GDE_EXPORT oskel_core_init(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                                           GDExtensionClassLibraryPtr p_library,
                                           GDExtensionInitialization *r_initialization) {
    GDExtensionBinding::InitObject init_obj(p_get_proc_address, p_library, r_initialization);
    init_obj.register_initializer(initialize_module);
    init_obj.register_terminator(uninitialize_module);
    init_obj.set_minimum_library_initialization_level(MODULE_INITIALIZATION_LEVEL_SCENE);
    return init_obj.init();
}
}
