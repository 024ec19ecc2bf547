#include "shell/game.h"
#include "shell/options.h"

int main(int argc, char** argv) {
    const int status = AnswerOptions(argc, argv);
    if (status >= 0) return status;
    GameMain();
}
