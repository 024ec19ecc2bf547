// HACKING.md's "What may include what", kept by a check: every file of src/
// includes only what its folder's rule allows, so that the include graph
// runs one way, from the platforms down through shell, menu, maze and view
// to base.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// A folder of src/ and what its files may include: whole folders (ending
// in '/') or single headers.
struct FolderRule {
    std::string folder;
    std::vector<std::string> may;
};

const std::vector<FolderRule> RULES = {
    {"base/", {"base/"}},
    {"view/", {"base/", "view/"}},
    {"maze/", {"base/", "view/", "maze/"}},
    {"menu/", {"base/", "view/", "maze/", "menu/"}},
    {"shell/", {"base/", "view/", "maze/", "menu/", "shell/"}},
    // The platforms: what they share stands on base alone.
    {"platform/shared/", {"base/", "platform/shared/"}},
    {"platform/scripted/", {"base/", "platform/scripted/"}},
    {"platform/null/", {"base/", "platform/null/"}},
    // The outermost ring calls into the spine: the close button quits the
    // game, the browser's page runs it and puts a link's level in place.
    {"platform/desktop/", {"base/", "platform/shared/", "platform/desktop/", "shell/exit.h"}},
    // The browser: what stands in for SDL beneath every page, and the game
    // page's layer above it.
    {"platform/web/sdl/", {"base/", "platform/web/sdl/"}},
    {"platform/web/page/",
     {"base/", "platform/shared/", "platform/web/sdl/", "platform/web/page/", "shell/game.h", "maze/selection.h",
      "maze/level.h", "maze/level_link.h", "quorvel-level/check.h", "quorvel-level/loaded.h"}},
    // Windows: the desktop layer's stand-ins for what the system lacks, the
    // game folder chosen before the game's own main, and the browser's font
    // code beneath SDL_ttf's calls.
    {"platform/windows/",
     {"base/", "platform/windows/", "platform/desktop/config_folder.h", "platform/web/sdl/", "shell/game.h",
      "shell/options.h"}},
};

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The rule of the longest folder that holds file (a path below src/), or null.
const FolderRule* RuleOf(const std::string& file) {
    const FolderRule* found = nullptr;
    for (const FolderRule& rule : RULES) {
        if (StartsWith(file, rule.folder) && (!found || rule.folder.size() > found->folder.size())) found = &rule;
    }
    return found;
}

bool Allowed(const FolderRule& rule, const std::string& header) {
    for (const std::string& may : rule.may) {
        if (may.back() == '/' ? StartsWith(header, may) : header == may) return true;
    }
    return false;
}

bool IsCore(const std::string& file) {
    return !StartsWith(file, "platform/");
}

}  // namespace

// Each file's quoted includes against its folder's rule; a file in a folder
// without a rule fails too, so that a new folder gets its rule here and in
// HACKING.md. The core (everything but the platforms) also never asks which
// platform it is built for.
TEST(IncludeRules, EveryFolderOfSrcIncludesOnlyWhatItsRuleAllows) {
    const std::filesystem::path src = std::filesystem::path(QUORVEL_SOURCE_DIR) / "src";
    const std::regex quoted("^\\s*#\\s*include\\s+\"([^\"]+)\"");
    const std::regex conditional("^\\s*#\\s*if");
    std::vector<std::string> folderSeen;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string file = std::filesystem::relative(entry.path(), src).generic_string();
        const FolderRule* rule = RuleOf(file);
        if (!rule) {
            ADD_FAILURE() << "src/" << file << " is in a folder without an include rule";
            continue;
        }
        folderSeen.push_back(rule->folder);
        std::ifstream in(entry.path());
        ASSERT_TRUE(in) << file;
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch match;
            if (std::regex_search(line, match, quoted) && !Allowed(*rule, match[1])) {
                ADD_FAILURE() << "src/" << file << ":" << number << " includes \"" << match[1] << "\", which "
                              << rule->folder << " may not include";
            }
            if (IsCore(file) && std::regex_search(line, conditional)) {
                ADD_FAILURE() << "src/" << file << ":" << number << ": a core file holds a conditional: " << line;
            }
        }
    }
    // A rule whose folder has gone (moved or renamed) is stale.
    for (const FolderRule& rule : RULES) {
        EXPECT_NE(std::find(folderSeen.begin(), folderSeen.end(), rule.folder), folderSeen.end())
            << "no file in src/" << rule.folder;
    }
}
