#pragma once

// The extension's side of the engine entry: the library's entry function builds an InitObject over the
// engine's initialisation record, registers its level callbacks and calls init().

#include <gdextension_interface.h>

namespace godot {

enum ModuleInitializationLevel {
    MODULE_INITIALIZATION_LEVEL_CORE = GDEXTENSION_INITIALIZATION_CORE,
    MODULE_INITIALIZATION_LEVEL_SERVERS = GDEXTENSION_INITIALIZATION_SERVERS,
    MODULE_INITIALIZATION_LEVEL_SCENE = GDEXTENSION_INITIALIZATION_SCENE,
    MODULE_INITIALIZATION_LEVEL_EDITOR = GDEXTENSION_INITIALIZATION_EDITOR,
    MODULE_INITIALIZATION_LEVEL_MAX,
};

class GDExtensionBinding {
public:
    using Callback = void (*)(ModuleInitializationLevel p_level);

    class InitObject {
        GDExtensionInterfaceGetProcAddress get_proc_address;
        // Kept as the bindings keep it; the stand-in itself never reads it.
        [[maybe_unused]] GDExtensionClassLibraryPtr library;
        GDExtensionInitialization *initialization;
        void *callbacks;

    public:
        InitObject(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                   GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization);

        void register_initializer(Callback p_init) const;
        void register_terminator(Callback p_terminate) const;
        void set_minimum_library_initialization_level(ModuleInitializationLevel p_level) const;

        // Fills the initialisation record; false when the engine is older than the bindings.
        GDExtensionBool init() const;
    };
};

} // namespace godot
