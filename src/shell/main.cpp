#include "shell/game.h"

int main() {
    GameMain();
}
