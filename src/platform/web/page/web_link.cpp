#include "platform/web/page/web_link.h"

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "base/files.h"
#include "maze/level.h"
#include "maze/level_link.h"
#include "maze/selection.h"
#include "quorvel-level/check.h"
#include "quorvel-level/loaded.h"

namespace {

constexpr const char* LINKED_LEVEL_PATH = "Quorvel/linked.qlv";

// The address's part from '#' when it is a level link ("#level..."), else 0;
// as the sender wrote it, not as the browser escapes it ('é' and '<' come as
// %C3%A9 and %3C), so that a fault names what was typed.
EM_JS(int, LevelLinkLength, (), {
    var hash = location.hash;
    try {
        hash = decodeURIComponent(hash);
    } catch (error) {
        // a '%' of its own: the link as it stands
    }
    Module.levelLink = hash;
    return hash.indexOf('#level') === 0 ? lengthBytesUTF8(hash) : 0;
});

EM_JS(void, CopyLevelLink, (char* text, int size), { stringToUTF8(Module.levelLink, text, size); });

// The page's line about a link (index.html's #link-problem), the whole text
// also as its title. On a touch screen, where it lies over the picture, it
// goes after a few seconds.
EM_JS(void, ShowLinkProblem, (const char* text), {
    var line = document.getElementById('link-problem');
    if (line === null) return;
    line.textContent = line.title = UTF8ToString(text);
    line.hidden = false;
    if (document.documentElement.classList.contains('touch')) setTimeout(function() { line.hidden = true; }, 6000);
});

EM_JS(void, OpenGamePage, (), { location.href = location.pathname + location.search; });

void Refuse(const std::string& problem) {
    const std::string line = problem + "; the game starts as usual.";
    std::fprintf(stderr, "%s\n", line.c_str());
    ShowLinkProblem(line.c_str());
}

// A finding named short: its message up to the first ':' (the details follow it).
std::string ShortName(const std::string& message) {
    const size_t colon = message.find(": ");
    return colon == std::string::npos ? message : message.substr(0, colon);
}

std::string Count(int count, const char* name) {
    return std::to_string(count) + " " + name + (count == 1 ? "" : "s");
}

// A level the game plays may still be damaged (a changed character opens the
// border or walls off the goal): the level editor's checks name what they
// find, in one line, and the level plays as it is.
void SayFindings(const std::string& bytes) {
    std::string error;
    const std::unique_ptr<LoadedLevel> loaded = LoadTextAsFirstLevel("linked.qlv", bytes, &error);
    if (loaded == nullptr) return;
    const CheckResult result = CheckLevel(*loaded);
    if (result.findings.empty()) return;
    std::string counts;
    if (result.ErrorCount() > 0) counts = Count(result.ErrorCount(), "error");
    if (result.WarningCount() > 0) counts += (counts.empty() ? "" : " and ") + Count(result.WarningCount(), "warning");
    std::string names;
    for (const Finding& finding : result.findings) names += (names.empty() ? "" : "; ") + ShortName(finding.message);
    std::string line = "This link's level has " + counts + ": " + names + ". It plays as it is.";
    std::fprintf(stderr, "%s\n", line.c_str());
    for (const Finding& finding : result.findings) std::fprintf(stderr, "%s\n", FormatFinding(*loaded, finding).c_str());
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
    SayFindings(bytes);
    for (int n = 0; n < LEVEL_COUNT; ++n) {
        std::remove(LevelFileName(n).c_str());
    }
    return std::rename(LINKED_LEVEL_PATH, LevelFileName(0).c_str()) == 0;
}

void LeaveLinkedLevel() {
    OpenGamePage();
}
