// Fuzz target: a picture as a player might drop it into the game folder. The
// bytes become Quorvel/picture.bmp and go through the game's loader, its
// header check and SDL's decoding; a picture that loads must be no larger
// than the screen, and is drawn as the backdrop and as a compass arrow.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_setup.h"
#include "base/screen.h"
#include "base/pictures.h"
#include "base/text.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzGameSetUp(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriteFile("Quorvel/picture.bmp", data, size);
    SDL_Surface* picture = LoadPicture("Quorvel/picture.bmp");
    if (picture == nullptr) return 0;
    if (picture->w < 1 || picture->h < 1 || picture->w > MAX_PICTURE_WIDTH || picture->h > MAX_PICTURE_HEIGHT) std::abort();
    BlitImage(picture, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    BlitImage(picture, screen, 0, 0, 0, 210, 30, 30);
    SDL_FreeSurface(picture);
    return 0;
}
