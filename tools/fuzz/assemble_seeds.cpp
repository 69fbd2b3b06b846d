// Writes the binary seed of each text call program: oskel-fuzz-seeds OUT_DIR FILE.calls... A program that
// does not assemble, or fails a validator, is reported and fails the run.

#include "program_text.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int p_argc, char **p_argv) {
    namespace fs = std::filesystem;
    if (p_argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR FILE.calls...\n", p_argv[0]);
        return 2;
    }
    const fs::path out_dir = p_argv[1];
    fs::create_directories(out_dir);
    int bad = 0;
    for (int i = 2; i < p_argc; i++) {
        std::ifstream in(p_argv[i]);
        std::stringstream text;
        text << in.rdbuf();
        const fuzz::Assembled program = fuzz::assemble(text.str());
        if (!program.error.empty() || !program.failure.empty()) {
            std::fprintf(stderr, "%s: %s%s\n", p_argv[i], program.error.c_str(), program.failure.c_str());
            bad++;
            continue;
        }
        std::ofstream out(out_dir / fs::path(p_argv[i]).stem(), std::ios::binary);
        out.write(reinterpret_cast<const char *>(program.bytes.data()),
                  std::streamsize(program.bytes.size()));
    }
    return bad == 0 ? 0 : 1;
}
