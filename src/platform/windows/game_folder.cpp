#include "platform/windows/game_folder.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr const wchar_t* DATA_FOLDER = L"Quorvel";
constexpr const wchar_t* PLAYER_FOLDER = L"Quorvel";  // under %APPDATA%

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return "?";
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, narrow.data(), size, nullptr, nullptr);
    narrow.pop_back();
    return narrow;
}

std::wstring ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : path.substr(0, slash);
}

// Whether a new file can be made in folder (one that is gone again at once).
bool CanWriteIn(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\.quorvel-write-test";
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

bool MakeFolder(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr) || IsFolder(path)) return true;
    std::fprintf(stderr, "Quorvel! 3D: cannot make the folder %s (error %lu)\n", Narrow(path).c_str(), GetLastError());
    return false;
}

// The record of the copies made in the player's data folder: each file's
// name and its last-write time as copied (CopyFileW keeps the shipped
// file's). A copy whose time still matches was not changed by the player.
constexpr const wchar_t* COPIES_RECORD = L".copies";

using Copies = std::map<std::string, unsigned long long>;

unsigned long long TimeOf(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

Copies ReadCopies(const std::wstring& path) {
    Copies copies;
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr) return copies;
    char name[MAX_PATH + 1];
    unsigned long long time = 0;
    while (std::fscanf(file, "%260s %llu", name, &time) == 2) copies[name] = time;
    std::fclose(file);
    return copies;
}

void WriteCopies(const std::wstring& path, const Copies& copies) {
    const std::wstring temporary = path + L".new";
    std::FILE* file = _wfopen(temporary.c_str(), L"wb");
    bool written = file != nullptr;
    for (const auto& [name, time] : copies) {
        if (written && std::fprintf(file, "%s %llu\n", name.c_str(), time) < 0) written = false;
    }
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary.c_str());
        std::fprintf(stderr, "Quorvel! 3D: cannot write %s\n", Narrow(path).c_str());
    }
}

// Gives the player's data folder a copy of each shipped file it lacks, and a
// new copy of each shipped file that changed (a new release) where the old
// copy is as the game made it; a file the player changed or put there
// stays.
void CopyShipped(const std::wstring& shipped, const std::wstring& mine) {
    const std::wstring record = mine + L"\\" + COPIES_RECORD;
    Copies copies = ReadCopies(record);
    bool changed = false;
    WIN32_FIND_DATAW found{};
    const HANDLE listing = FindFirstFileW((shipped + L"\\*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::string name = Narrow(found.cFileName);
        const std::wstring from = shipped + L"\\" + found.cFileName;
        const std::wstring to = mine + L"\\" + found.cFileName;
        WIN32_FILE_ATTRIBUTE_DATA present{};
        if (GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &present)) {
            const unsigned long long time = TimeOf(present.ftLastWriteTime);
            const auto copy = copies.find(name);
            const bool ours = copy != copies.end() && copy->second == time;
            if (!ours || time == TimeOf(found.ftLastWriteTime)) continue;
        }
        if (!CopyFileW(from.c_str(), to.c_str(), FALSE)) {
            std::fprintf(stderr, "Quorvel! 3D: cannot copy %s to %s (error %lu)\n", Narrow(from).c_str(),
                         Narrow(to).c_str(), GetLastError());
            continue;
        }
        // A copy of a read-only file would stay read-only; the player's copies are theirs.
        const DWORD attributes = GetFileAttributesW(to.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            SetFileAttributesW(to.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
        }
        if (GetFileAttributesExW(to.c_str(), GetFileExInfoStandard, &present)) {
            copies[name] = TimeOf(present.ftLastWriteTime);
            changed = true;
        }
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    if (changed) WriteCopies(record, copies);
}

bool Enter(const std::wstring& folder) {
    if (SetCurrentDirectoryW(folder.c_str())) return true;
    std::fprintf(stderr, "Quorvel! 3D: cannot go to the folder %s (error %lu)\n", Narrow(folder).c_str(),
                 GetLastError());
    return false;
}

}  // namespace

void EnterGameFolder() {
    if (!IsFolder(DATA_FOLDER)) {
        const std::wstring program = ProgramFolder();
        if (program.empty() || !IsFolder(program + L"\\" + DATA_FOLDER) || !Enter(program)) return;
    }
    if (CanWriteIn(DATA_FOLDER)) return;
    std::wstring here(MAX_PATH, L'\0');
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(here.size()), here.data());
    if (length == 0 || length >= here.size()) return;
    here.resize(length);
    const wchar_t* appData = _wgetenv(L"APPDATA");
    if (appData == nullptr || appData[0] == L'\0') {
        std::fputs("Quorvel! 3D: the game folder cannot be written and APPDATA is not set; settings are not kept\n",
                   stderr);
        return;
    }
    const std::wstring player = std::wstring(appData) + L"\\" + PLAYER_FOLDER;
    const std::wstring data = player + L"\\" + DATA_FOLDER;
    if (!MakeFolder(player) || !MakeFolder(data)) return;
    CopyShipped(here + L"\\" + DATA_FOLDER, data);
    Enter(player);
}
