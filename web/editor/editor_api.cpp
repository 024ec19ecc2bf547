#include "editor/editor_api.h"

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "base/screen.h"
#include "base/settings.h"
#include "maze/level.h"
#include "maze/level_link.h"
#include "quorvel-level/check.h"
#include "quorvel-level/generate.h"
#include "quorvel-level/loaded.h"
#include "quorvel-level/render.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define EDITOR_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define EDITOR_EXPORT
#endif

namespace {

std::string pageBytes;  // what the page hands over, and what goes back
std::unique_ptr<LoadedLevel> checkedLevel;
std::string checkText;
std::string newText;
std::string problemText;
std::string linkText;
std::string linkProblem;
std::array<uint8_t, SCREEN_WIDTH * SCREEN_HEIGHT * 4> framePixels;

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The first size bytes the page wrote, or none for a size out of range.
std::string PageBytes(int32_t size) {
    if (size < 0 || static_cast<size_t>(size) > pageBytes.size()) return "";
    return pageBytes.substr(0, static_cast<size_t>(size));
}

}  // namespace

extern "C" {

EDITOR_EXPORT uint8_t* EditorBytes(int32_t size) {
    if (size < 0 || size > EDITOR_MAX_BYTES) return nullptr;
    pageBytes.assign(static_cast<size_t>(size), '\0');
    return reinterpret_cast<uint8_t*>(&pageBytes[0]);
}

EDITOR_EXPORT const char* EditorLink(int32_t size) {
    linkText = LevelLink(PageBytes(size).substr(0, MAX_LEVEL_FILE_BYTES));
    return linkText.c_str();
}

EDITOR_EXPORT int32_t EditorReadLink(int32_t size) {
    std::string bytes;
    linkProblem = ReadLevelLink(PageBytes(size), &bytes);
    if (!linkProblem.empty()) return -1;
    pageBytes = bytes;
    return static_cast<int32_t>(pageBytes.size());
}

EDITOR_EXPORT const char* EditorLinkProblem() {
    return linkProblem.c_str();
}

EDITOR_EXPORT const char* EditorCheck(int32_t size) {
    checkedLevel.reset();
    std::string error;
    checkedLevel = LoadTextAsFirstLevel("level", PageBytes(size), &error);
    if (checkedLevel == nullptr) {
        checkText = "{\"refused\":true,\"summary\":" + Quoted(error) + ",\"findings\":[]}";
        return checkText.c_str();
    }
    const CheckResult result = CheckLevel(*checkedLevel);
    const LoadedLevel& loaded = *checkedLevel;
    checkText = "{\"refused\":" + std::string(loaded.Refused() ? "true" : "false");
    checkText += ",\"width\":" + std::to_string(loaded.level.width);
    checkText += ",\"height\":" + std::to_string(loaded.level.height - 3);
    checkText += ",\"steps\":" + std::to_string(result.steps);
    checkText += ",\"errors\":" + std::to_string(result.ErrorCount());
    checkText += ",\"warnings\":" + std::to_string(result.WarningCount());
    checkText += ",\"start\":[" + std::to_string(loaded.player.x) + "," + std::to_string(loaded.player.y) + "," +
                 std::to_string(loaded.player.angle) + "]";
    checkText += ",\"goal\":[" + std::to_string(loaded.level.goalX) + "," + std::to_string(loaded.level.goalY) + "]";
    checkText += ",\"summary\":" + Quoted(SummaryLine(loaded, result));
    // The file's rows as the game holds them: X wall, 0 open, ? never written.
    std::string cells;
    if (!loaded.Refused()) {
        for (int32_t i = 0; i < loaded.level.width * (loaded.level.height - 3); ++i) {
            cells += !loaded.Written(i) ? '?' : loaded.level.cells[static_cast<size_t>(i)] == 'X' ? 'X' : '0';
        }
    }
    checkText += ",\"cells\":" + Quoted(cells);
    checkText += ",\"findings\":[";
    bool first = true;
    for (const Finding& finding : result.findings) {
        FilePosition position{0, 0};
        if (finding.offset >= 0) position = loaded.PositionOf(finding.offset);
        if (!first) checkText += ",";
        first = false;
        checkText += "{\"severity\":";
        checkText += finding.severity == Severity::Error ? "\"error\"" : "\"warning\"";
        checkText += ",\"line\":" + std::to_string(position.line) + ",\"column\":" + std::to_string(position.column);
        checkText += ",\"message\":" + Quoted(finding.message) + "}";
    }
    checkText += "]}";
    return checkText.c_str();
}

EDITOR_EXPORT const uint8_t* EditorRender(int32_t x, int32_t y, int32_t angle, int32_t stats, int32_t compass) {
    if (checkedLevel == nullptr || checkedLevel->Refused()) return nullptr;
    const RenderView view{x, y, angle, stats != 0, compass != 0};
    SDL_Surface* frame = RenderFrame(*checkedLevel, view, WallColours);
    if (frame == nullptr) return nullptr;
    SDL_LockSurface(frame);
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        const auto* source = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(frame->pixels) +
                                                               row * frame->pitch);
        for (int column = 0; column < SCREEN_WIDTH; ++column) {
            Uint8 r = 0, g = 0, b = 0;
            SDL_GetRGB(source[column], frame->format, &r, &g, &b);
            uint8_t* out = &framePixels[static_cast<size_t>((row * SCREEN_WIDTH + column) * 4)];
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = 255;
        }
    }
    SDL_UnlockSurface(frame);
    SDL_FreeSurface(frame);
    return framePixels.data();
}

EDITOR_EXPORT const char* EditorNewLevel(int32_t width, int32_t height, uint32_t seed) {
    newText = NewLevelSizeProblem(width, height).empty() ? NewLevel(width, height, seed) : "";
    return newText.c_str();
}

EDITOR_EXPORT const char* EditorSizeProblem(int32_t width, int32_t height) {
    problemText = NewLevelSizeProblem(width, height);
    return problemText.c_str();
}

EDITOR_EXPORT int32_t EditorMaxStoreHeight(double width) {
    if (!(width >= 1)) return INT32_MAX;  // no width: no limit the store sets
    if (width > MAX_CELLS) return static_cast<int32_t>(LevelMaxHeight(MAX_CELLS + 1));
    return static_cast<int32_t>(LevelMaxHeight(static_cast<int64_t>(width)));
}

EDITOR_EXPORT int32_t EditorStoreCells() {
    return MAX_CELLS;
}

EDITOR_EXPORT int32_t EditorMaxReadHeight(double width, int32_t crLf) {
    if (!(width >= 1)) return INT32_MAX;
    // Beyond the store's widest the store refuses first; the rule stays in 32 bits.
    const int64_t whole = width > MAX_CELLS ? MAX_CELLS + 1 : static_cast<int64_t>(width);
    return static_cast<int32_t>(LevelMaxReadHeight(whole, crLf != 0));
}

EDITOR_EXPORT int32_t EditorCellSize() {
    return CELL_SIZE;
}

EDITOR_EXPORT int32_t EditorMaxFileBytes() {
    return static_cast<int32_t>(MAX_LEVEL_FILE_BYTES);
}

EDITOR_EXPORT int32_t EditorMaxBytes() {
    return EDITOR_MAX_BYTES;
}

EDITOR_EXPORT int32_t EditorLoadAssets() {
    // The wall colours the game's page keeps for this site (put in place by
    // web_files.js), or the defaults for a new visitor.
    LoadSettings();
    const HudAssets assets = LoadHudAssets({});
    return assets.font && assets.arrows ? 1 : 0;
}

EDITOR_EXPORT int32_t EditorWallColour() {
    return (WallColours[0] & 0xFF) << 16 | (WallColours[1] & 0xFF) << 8 | (WallColours[2] & 0xFF);
}
}
