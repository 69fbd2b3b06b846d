// The library's folders form a strict downward order: shared helpers at the bottom, the game subsystems
// above the frame and the drawing foundation, and the composition root (entry, registration, shutdown) on
// top, included by nothing. A file may include its own folder and folders below it only.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The ranks are distinct, so an equal rank means the same folder. A new folder under native needs
// an entry here, or the test stops at its first source file.
const std::map<std::string, int> FOLDER_RANK = {
    {"core", 0},   {"frame", 1}, {"draw", 2},    {"enemies", 3}, {"behaviour", 4},
    {"combat", 5}, {"net", 6},   {"effects", 7}, {"kit", 8},     {"reactions", 9},
};
// Files directly in native/ sit above every folder.
constexpr int ROOT_RANK = 100;

struct Include {
    std::string file;
    int line;
    std::string target;
};

// Sees a directive only where it starts the line exactly as spelled below, so indented includes
// and those in angle brackets are not collected. A file that cannot be opened gives an empty list.
std::vector<Include> project_includes(const fs::path &p_file, const std::string &p_label) {
    std::vector<Include> found;
    std::ifstream in(p_file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const std::string directive = "#include \"";
        if (text.rfind(directive, 0) != 0) continue;
        const size_t end = text.find('"', directive.size());
        if (end != std::string::npos)
            found.push_back({p_label, line, text.substr(directive.size(), end - directive.size())});
    }
    return found;
}

// "draw/x.hpp" gives 2. A target without a slash counts as a root file, so files in a folder must
// name even their neighbours with the folder in front. A path starting with "../" finds no rank
// and gives -1.
int rank_of_target(const std::string &p_target) {
    const size_t slash = p_target.find('/');
    if (slash == std::string::npos) return ROOT_RANK;
    const auto it = FOLDER_RANK.find(p_target.substr(0, slash));
    return it == FOLDER_RANK.end() ? -1 : it->second;
}

TEST(Layout, EveryIncludePointsDownwardsAndNothingIncludesTheRoot) {
    const fs::path native = fs::path(OSKEL_SOURCE_DIR) / "native";
    int files = 0;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(native)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".hpp") continue;
        ++files;
        const fs::path relative = fs::relative(entry.path(), native);
        const bool at_root = relative.parent_path().empty();
        // The first path component decides, so a file in a nested folder ranks with the top folder
        // that contains it.
        const std::string folder = at_root ? "" : relative.begin()->string();
        // This has to stop the test, because at() below would throw for a folder without a rank.
        ASSERT_TRUE(at_root || FOLDER_RANK.count(folder)) << "folder without a rank: " << folder;
        const int own_rank = at_root ? ROOT_RANK : FOLDER_RANK.at(folder);

        for (const Include &inc : project_includes(entry.path(), relative.string())) {
            const int target_rank = rank_of_target(inc.target);
            // Needs its own check: -1 is below every rank and would pass the downward comparison.
            EXPECT_NE(target_rank, -1)
                << inc.file << ":" << inc.line << " includes an unknown folder: " << inc.target;
            if (target_rank == ROOT_RANK) {
                EXPECT_TRUE(at_root) << inc.file << ":" << inc.line << " includes the composition root "
                                     << inc.target;
            } else {
                EXPECT_LE(target_rank, own_rank)
                    << inc.file << ":" << inc.line << " points upwards at " << inc.target;
            }
        }
    }
    // Keeps the test from passing when the scan finds few or no sources and so has nothing to
    // compare.
    EXPECT_GT(files, 50);
}

} // namespace
