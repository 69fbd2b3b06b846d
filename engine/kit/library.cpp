#include "kit/host.hpp"

#include <cstdlib>

extern "C" GDExtensionBool oskel_core_init(GDExtensionInterfaceGetProcAddress p_get_proc_address,
                                           GDExtensionClassLibraryPtr p_library,
                                           GDExtensionInitialization *r_initialization);

namespace kit {

namespace {

Host *process_host = nullptr;

void stop_process_host() {
    process_host->stop();
}

} // namespace

Host &library() {
    if (!process_host) {
        process_host = new Host(&oskel_core_init);
        process_host->start();
        // Registered after start, so it runs before the destructors of statics the library made while
        // starting.
        std::atexit(&stop_process_host);
    }
    return *process_host;
}

} // namespace kit
