// The Windows program's main: the desktop game's, after going to its game
// folder (game_folder.h).
#include "platform/windows/game_folder.h"
#include "shell/game.h"
#include "shell/options.h"

int main(int argc, char** argv) {
    const int status = AnswerOptions(argc, argv);
    if (status >= 0) return status;
    EnterGameFolder();
    GameMain();
}
