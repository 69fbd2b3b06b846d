#pragma once

// Drives an extension entry the way the engine does: calls the entry with an initialisation record, raises
// the levels CORE, SERVERS, SCENE (only those at or above the library's minimum reach it) and lowers them
// in reverse; the binding layer unregisters the library's classes after each level's terminator.

#include <gdextension_interface.h>

#include <string>
#include <vector>

namespace kit {

using Entry = GDExtensionBool (*)(GDExtensionInterfaceGetProcAddress, GDExtensionClassLibraryPtr,
                                  GDExtensionInitialization *);

struct EngineVersion {
    uint32_t major = 4;
    uint32_t minor = 7;
    uint32_t patch = 2;
};

class Host {
public:
    explicit Host(Entry p_entry, EngineVersion p_version = EngineVersion());
    ~Host();
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    // Calls the entry and raises the levels; false when the entry refused to load.
    bool start();
    // Lowers the levels; does nothing when not started.
    void stop();

    bool started() const { return started_; }
    const GDExtensionInitialization &record() const { return record_; }
    // Every level change the library saw, in order: "init 0", "init 1", "init 2", "deinit 2", ...
    const std::vector<std::string> &level_log() const { return level_log_; }

private:
    Entry entry_;
    EngineVersion version_;
    GDExtensionInitialization record_{};
    bool started_ = false;
    int raised_to_ = -1;
    std::vector<std::string> level_log_;
};

// The process-wide host over the statically linked oskel_core_init, started on first use and stopped at
// process exit (the library's stores close at shutdown and never reopen, so one start per process).
Host &library();

} // namespace kit
