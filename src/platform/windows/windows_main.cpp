// The Windows program's main: the desktop game's, after going to its game
// folder (game_folder.h). SDL 1.2's own main for Windows is not used, since
// it would send standard output and standard error into files.
#include "platform/windows/game_folder.h"
#include "shell/game.h"
#include "shell/options.h"

#ifdef main
#undef main
#endif

int main(int argc, char** argv) {
    const int status = AnswerOptions(argc, argv);
    if (status >= 0) return status;
    EnterGameFolder();
    GameMain();
}
