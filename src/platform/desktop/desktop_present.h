// How the desktop shows the game's 320x240 screen: scaled up with crisp
// (nearest-neighbour) pixels in the window and in full screen, by whichever of
// SDL's presenting paths is cheap on this system. sdl12-compat and SDL2 take
// their settings from the environment; every one set here is only a default,
// left alone when the user has set it.
#pragma once

// Called by PlatformBeforeVideo, before SDL_Init. Always:
//   SDL12COMPAT_WINDOW_SCALING=3     the window is 960x720
//   SDL12COMPAT_SCALE_METHOD=nearest crisp pixels (full screen keeps 4:3, bars)
// Then, unless the user chose SDL_RENDER_DRIVER: on X11, where OpenGL draws
// in software (no GPU device; or Mesa's llvmpipe, as in virtual machines and
// remote desktops), or where it cannot be asked, SDL's software renderer
// drawing straight into the window; where OpenGL runs on a GPU, SDL's own
// choice (OpenGL, which scales on the GPU). With the software renderer on X11:
//   SDL_RENDER_DRIVER=software
//   SDL_FRAMEBUFFER_ACCELERATION=0   no OpenGL texture behind the window
//   SDL_VIDEO_X11_WINDOW_VISUALID=.. a 32-bit visual laid out as the
//                                    renderer's pictures, so that scaling is
//                                    a plain stretch without a pixel conversion
void ChoosePresentPath();
