#include "shell/options.h"

#include <cstdio>
#include <cstring>

#include "base/version.h"

namespace {

constexpr const char* HELP =
    "Usage: quorvel [--help | --version]\n"
    "Starts Quorvel! 3D, a first-person maze game, in the folder it is started in:\n"
    "its data folder Quorvel/ lies there and keeps your settings (settings.set);\n"
    "a level file Quorvel/lvlN.qlv is played as level N (N from 0 to 24).\n"
    "The keys are listed in: man 6 quorvel (or README.md)\n";

}  // namespace

int AnswerOptions(int argc, char** argv) {
    if (argc < 2) return -1;
    const char* option = argv[1];
    if (argc == 2 && (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0)) {
        std::fputs(HELP, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(option, "--version") == 0) {
        std::printf("Quorvel! 3D %s\n", GAME_VERSION);
        return 0;
    }
    std::fprintf(stderr, "quorvel: no option %s (the game takes none; see quorvel --help)\n", option);
    return 2;
}
