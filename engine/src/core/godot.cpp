/*
 * Connects an extension library to the engine. An InitObject collects the library's callbacks and
 * minimum level in a Callbacks record, and init() checks the engine's version before filling the
 * initialization record with two level functions and a pointer to those callbacks. The engine
 * later hands that pointer back for each level, and the level functions run the library's own
 * callback followed by the class database's step. While they run, the library is marked as the
 * current one, and the earlier mark is restored afterwards.
 */
#include "core/standin.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/godot.hpp>

#include <cstdio>
#include <memory>
#include <vector>

namespace godot {

namespace {

// The version of the engine API these bindings are written for.
constexpr uint32_t BUILT_MAJOR = 4;
constexpr uint32_t BUILT_MINOR = 7;
constexpr uint32_t BUILT_PATCH = 0;

// One per loaded extension; it travels as the initialisation record's userdata.
struct Callbacks {
    GDExtensionBinding::Callback init = nullptr;
    GDExtensionBinding::Callback terminate = nullptr;
    ModuleInitializationLevel minimum = MODULE_INITIALIZATION_LEVEL_CORE;
    GDExtensionClassLibraryPtr library = nullptr;
};

// Kept for the whole run: the engine may call an extension's level callbacks until it shuts down.
std::vector<std::unique_ptr<Callbacks>> &all_callbacks() {
    static auto *list = new std::vector<std::unique_ptr<Callbacks>>;
    return *list;
}

Callbacks &of(void *p_callbacks) {
    return *static_cast<Callbacks *>(p_callbacks);
}

void initialize_level(void *p_userdata, GDExtensionInitializationLevel p_level) {
    Callbacks &cb = of(p_userdata);
    ModuleInitializationLevel level = ModuleInitializationLevel(p_level);
    // The mark is saved and put back rather than cleared, so a level callback entered while
    // another library is current leaves that library's mark intact.
    const void *previous = standin::current_library();
    standin::set_current_library(cb.library);
    // Library and level are both set before the callback, so that the code it runs already sees
    // the right ones.
    ClassDB::_standin_current_level = level;
    if (cb.init) cb.init(level);
    ClassDB::initialize(p_level);
    standin::set_current_library(previous);
}

void deinitialize_level(void *p_userdata, GDExtensionInitializationLevel p_level) {
    Callbacks &cb = of(p_userdata);
    ModuleInitializationLevel level = ModuleInitializationLevel(p_level);
    const void *previous = standin::current_library();
    standin::set_current_library(cb.library);
    ClassDB::_standin_current_level = level;
    if (cb.terminate) cb.terminate(level);
    // As the bindings do: the classes registered at this level go after the library's terminator has run.
    ClassDB::deinitialize(p_level);
    standin::set_current_library(previous);
}

// The first part that differs decides. Engine 4.6.3 is older than 4.7.0 because 6 < 7, whatever
// the patch; engine 5.0.0 is not, because the major number settles it.
bool older(const GDExtensionGodotVersion &p_engine) {
    if (p_engine.major != BUILT_MAJOR) return p_engine.major < BUILT_MAJOR;
    if (p_engine.minor != BUILT_MINOR) return p_engine.minor < BUILT_MINOR;
    return p_engine.patch < BUILT_PATCH;
}

} // namespace

GDExtensionBinding::InitObject::InitObject(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                                           GDExtensionClassLibraryPtr p_library,
                                           GDExtensionInitialization *r_initialization)
    : get_proc_address(p_get_proc_address), library(p_library), initialization(r_initialization) {
    // Each record has its own heap allocation, so the raw pointer taken here stays valid when the
    // vector grows for a later extension.
    all_callbacks().push_back(std::make_unique<Callbacks>());
    callbacks = all_callbacks().back().get();
    of(callbacks).library = p_library;
}

void GDExtensionBinding::InitObject::register_initializer(Callback p_init) const {
    of(callbacks).init = p_init;
}

void GDExtensionBinding::InitObject::register_terminator(Callback p_terminate) const {
    of(callbacks).terminate = p_terminate;
}

// init() copies this value into the engine's record, so it has to be set before init() is called.
// The two callbacks are read through the shared pointer at each level instead.
void GDExtensionBinding::InitObject::set_minimum_library_initialization_level(
    ModuleInitializationLevel p_level) const {
    of(callbacks).minimum = p_level;
}

// Returns false without touching the initialization record if something needed is null or the
// engine is too old; the record is filled in after the last check.
GDExtensionBool GDExtensionBinding::InitObject::init() const {
    ERR_FAIL_NULL_V_MSG(get_proc_address, false, "Cannot load a GDExtension without an interface.");
    ERR_FAIL_NULL_V_MSG(initialization, false, "Cannot load a GDExtension without an initialization record.");
    auto get_version =
        reinterpret_cast<GDExtensionInterfaceGetGodotVersion>(get_proc_address("get_godot_version"));
    ERR_FAIL_NULL_V_MSG(get_version, false,
                        "Unable to load GDExtension interface function get_godot_version()");
    GDExtensionGodotVersion version{};
    get_version(&version);
    if (older(version)) {
        char text[256];
        snprintf(
            text, sizeof(text),
            "Cannot load a GDExtension built for Godot %u.%u.%u using an older version of Godot (%u.%u.%u).",
            BUILT_MAJOR, BUILT_MINOR, BUILT_PATCH, version.major, version.minor, version.patch);
        ERR_PRINT(text);
        return false;
    }
    initialization->minimum_initialization_level = GDExtensionInitializationLevel(of(callbacks).minimum);
    initialization->userdata = callbacks;
    initialization->initialize = &initialize_level;
    initialization->deinitialize = &deinitialize_level;
    // The engine classes have to exist before the level callbacks register classes that derive
    // from them.
    standin::ensure_started();
    return true;
}

} // namespace godot
