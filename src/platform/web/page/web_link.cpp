#include "platform/web/page/web_link.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "base/files.h"
#include "maze/level.h"
#include "maze/level_link.h"
#include "maze/selection.h"

namespace {

constexpr const char* LINKED_LEVEL_PATH = "Quorvel/linked.qlv";

// The address's part from '#' when it is a level link ("#level..."), else 0.
EM_JS(int, LevelLinkLength, (), {
    return location.hash.indexOf('#level') === 0 ? lengthBytesUTF8(location.hash) : 0;
});

EM_JS(void, CopyLevelLink, (char* text, int size), { stringToUTF8(location.hash, text, size); });

// The page's line for a link it could not play (index.html's #link-problem).
EM_JS(void, ShowLinkProblem, (const char* text), {
    var line = document.getElementById('link-problem');
    if (line === null) return;
    line.textContent = UTF8ToString(text);
    line.hidden = false;
});

EM_JS(void, OpenGamePage, (), { location.href = location.pathname + location.search; });

void Refuse(const std::string& problem) {
    const std::string line = problem + "; the game starts as usual.";
    std::fprintf(stderr, "%s\n", line.c_str());
    ShowLinkProblem(line.c_str());
}

}  // namespace

bool PutLinkedLevelInPlace() {
    const int length = LevelLinkLength();
    if (length <= 0) return false;
    std::string link(static_cast<size_t>(length) + 1, '\0');
    CopyLevelLink(&link[0], length + 1);
    link.resize(static_cast<size_t>(length));
    std::string bytes;
    const std::string problem = ReadLevelLink(link, &bytes);
    if (!problem.empty()) {
        Refuse("This link " + problem);
        return false;
    }
    std::string why;
    if (!ReplaceFile(LINKED_LEVEL_PATH, bytes.data(), bytes.size(), &why)) {
        Refuse("This link's level cannot be put in place (" + why + ")");
        return false;
    }
    // A trial load: the maze selection loads it again once it is lvl0.
    const LoadReport trial = LoadLevelQuietly(LINKED_LEVEL_PATH);
    if (trial.failure != LoadFailure::None) {
        std::remove(LINKED_LEVEL_PATH);
        Refuse(std::string("This link's level is ") + LoadFailureText(trial.failure));
        return false;
    }
    for (int n = 0; n < LEVEL_COUNT; ++n) {
        std::remove(LevelFileName(n).c_str());
    }
    return std::rename(LINKED_LEVEL_PATH, LevelFileName(0).c_str()) == 0;
}

void LeaveLinkedLevel() {
    OpenGamePage();
}
