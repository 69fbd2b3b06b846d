// libFuzzer entry of the call fuzzer: every input is a program of calls on the registered classes (see
// tests/fuzz/call_session.hpp), validated after each call. A failing validator aborts, so libFuzzer keeps
// the input. With OSKEL_FUZZ_TRACE set, each operation is printed before it runs, in the corpus's text
// form: running the fuzzer on one saved input then prints the reproducer, up to the call that failed.

#include "call_session.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::listing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    static FILE *const trace = std::getenv("OSKEL_FUZZ_TRACE") ? stderr : nullptr;
    const std::string failure = fuzz::run_program(p_data, p_size, trace);
    if (!failure.empty()) {
        std::fprintf(stderr, "call fuzzer: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
