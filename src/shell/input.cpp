#include "shell/input.h"

#include "base/controls.h"
#include "base/platform.h"
#include "shell/exit.h"

void WaitForButton() {
    bool done = false;
    for (;;) {
        SDL_Event event;
        while (PlatformPollEvent(&event)) {
            if (event.type == SDL_KEYDOWN) {
                if (IsExitKey(event.key.keysym.sym)) QuitGame();
                done = true;
            } else if (event.type == SDL_JOYBUTTONDOWN) {
                done = true;
            }
        }
        if (done) return;
        PlatformIdle();
    }
}
