/*
 * Loads and unloads an extension through its entry function. start has the entry fill record_,
 * then calls the initializer level by level upwards; stop walks the same levels down, and the
 * destructor calls stop so that a started library is always lowered. started_ makes repeated calls
 * to either one harmless.
 */
#include "kit/host.hpp"

namespace kit {

namespace {

// The engine version the running host reports through the interface.
EngineVersion reported_version;

void get_godot_version(GDExtensionGodotVersion *r_version) {
    r_version->major = reported_version.major;
    r_version->minor = reported_version.minor;
    r_version->patch = reported_version.patch;
    r_version->string = "Godot Engine (stand-in)";
}

// Answers for this one name and gives null for any other.
GDExtensionInterfaceFunctionPtr get_proc_address(const char *p_name) {
    if (std::string(p_name) == "get_godot_version") {
        return reinterpret_cast<GDExtensionInterfaceFunctionPtr>(&get_godot_version);
    }
    return nullptr;
}

constexpr int LEVEL_CORE = GDEXTENSION_INITIALIZATION_CORE;
constexpr int LEVEL_SCENE = GDEXTENSION_INITIALIZATION_SCENE;

} // namespace

Host::Host(Entry p_entry, EngineVersion p_version) : entry_(p_entry), version_(p_version) {}

Host::~Host() {
    stop();
}

bool Host::start() {
    if (started_) return true;
    record_ = GDExtensionInitialization{};
    // Set before the entry is called, since the entry may ask for the version while it runs.
    reported_version = version_;
    // The library token only has to be distinct per loaded library.
    if (!entry_ || !entry_(&get_proc_address, reinterpret_cast<GDExtensionClassLibraryPtr>(this), &record_)) {
        // started_ is still false here, so stop does nothing after a refusal and start may be
        // tried again.
        return false;
    }
    started_ = true;
    for (int level = LEVEL_CORE; level <= LEVEL_SCENE; level++) {
        if (level < int(record_.minimum_initialization_level)) continue;
        level_log_.push_back("init " + std::to_string(level));
        if (record_.initialize) record_.initialize(record_.userdata, GDExtensionInitializationLevel(level));
    }
    raised_to_ = LEVEL_SCENE;
    return true;
}

void Host::stop() {
    if (!started_) return;
    // Applies the same minimum as start, so each level raised is lowered once: with a minimum of
    // 1, start logs 1 and 2, and stop logs 2 and 1.
    for (int level = raised_to_; level >= LEVEL_CORE; level--) {
        if (level < int(record_.minimum_initialization_level)) continue;
        level_log_.push_back("deinit " + std::to_string(level));
        if (record_.deinitialize)
            record_.deinitialize(record_.userdata, GDExtensionInitializationLevel(level));
    }
    raised_to_ = -1;
    started_ = false;
}

} // namespace kit
