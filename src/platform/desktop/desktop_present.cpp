// Picks how the desktop presents the screen (see desktop_present.h).
//
// Why not always SDL's default: sdl12-compat shows the 320x240 screen through
// an SDL2 renderer, by default OpenGL. With a GPU that costs next to nothing.
// Without one, OpenGL is Mesa's software rasteriser, and scaling a picture
// through it takes most of a core and a pool of threads. SDL's software
// renderer does the same scaling as one plain copy on the CPU, which costs a
// few percent of one core in the 3x window, but grows with the number of
// pixels shown: on a large display in full screen a GPU does it for nothing.
// So where a GPU device is present, OpenGL is asked once at start-up what
// draws it, and keeps the job only when that is the GPU.
//
// libEGL and libX11 are opened at run time: the game does not need either to
// build or to run, and without them it takes the software renderer.
#include "platform/desktop/desktop_present.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* RENDER_DRIVER_HINT = "SDL_RENDER_DRIVER";

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

void SetDefault(const char* name, const char* value) {
    if (!IsSet(name)) setenv(name, value, 1);
}

// SDL 2 picks X11 whenever DISPLAY is set, unless told otherwise.
bool OnX11() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && driver[0] != '\0' && std::strcmp(driver, "x11") != 0) return false;
    return IsSet("DISPLAY");
}

// Names of OpenGL renderers that draw on the CPU (GL_RENDERER strings).
constexpr const char* SOFTWARE_RENDERERS[] = {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"};

bool SoftwareRendererName(const char* name) {
    for (const char* software : SOFTWARE_RENDERERS) {
        if (std::strstr(name, software) != nullptr) return true;
    }
    return false;
}

// The few EGL names the probe needs (EGL 1.4), so that the game builds
// without the EGL headers.
using EglDisplay = void*;
using EglConfig = void*;
using EglSurface = void*;
using EglContext = void*;
using EglInt = int32_t;
constexpr EglInt EGL_NONE = 0x3038;
constexpr EglInt EGL_SURFACE_TYPE = 0x3033;
constexpr EglInt EGL_PBUFFER_BIT = 0x0001;
constexpr EglInt EGL_RENDERABLE_TYPE = 0x3040;
constexpr EglInt EGL_OPENGL_BIT = 0x0008;
constexpr EglInt EGL_WIDTH = 0x3057;
constexpr EglInt EGL_HEIGHT = 0x3056;
constexpr unsigned EGL_OPENGL_API = 0x30A2;
constexpr unsigned GL_RENDERER = 0x1F01;

template <typename Function>
Function Symbol(void* library, const char* name) {
    return reinterpret_cast<Function>(dlsym(library, name));
}

// A GPU shows itself as a DRM device node, or NVIDIA's own. Without one,
// OpenGL can only be software, and asking it (loading Mesa and LLVM) would
// cost start-up time and memory for nothing.
bool GpuDeviceFound() {
    constexpr const char* DEVICES[] = {"/dev/dri/renderD128", "/dev/dri/card0", "/dev/dri/card1", "/dev/nvidia0"};
    for (const char* device : DEVICES) {
        if (access(device, F_OK) == 0) return true;
    }
    return false;
}

// True when an OpenGL context on this display is drawn by a GPU; false when
// it is drawn in software or none can be made.
bool OpenGlOnGpu() {
    if (!GpuDeviceFound()) return false;
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (egl == nullptr) return false;
    auto getDisplay = Symbol<EglDisplay (*)(void*)>(egl, "eglGetDisplay");
    auto initialize = Symbol<unsigned (*)(EglDisplay, EglInt*, EglInt*)>(egl, "eglInitialize");
    auto terminate = Symbol<unsigned (*)(EglDisplay)>(egl, "eglTerminate");
    auto bindApi = Symbol<unsigned (*)(unsigned)>(egl, "eglBindAPI");
    auto chooseConfig =
        Symbol<unsigned (*)(EglDisplay, const EglInt*, EglConfig*, EglInt, EglInt*)>(egl, "eglChooseConfig");
    auto createPbuffer = Symbol<EglSurface (*)(EglDisplay, EglConfig, const EglInt*)>(egl, "eglCreatePbufferSurface");
    auto destroySurface = Symbol<unsigned (*)(EglDisplay, EglSurface)>(egl, "eglDestroySurface");
    auto createContext =
        Symbol<EglContext (*)(EglDisplay, EglConfig, EglContext, const EglInt*)>(egl, "eglCreateContext");
    auto destroyContext = Symbol<unsigned (*)(EglDisplay, EglContext)>(egl, "eglDestroyContext");
    auto makeCurrent = Symbol<unsigned (*)(EglDisplay, EglSurface, EglSurface, EglContext)>(egl, "eglMakeCurrent");
    auto getProcAddress = Symbol<void* (*)(const char*)>(egl, "eglGetProcAddress");
    if (!getDisplay || !initialize || !terminate || !bindApi || !chooseConfig || !createPbuffer ||
        !destroySurface || !createContext || !destroyContext || !makeCurrent || !getProcAddress) {
        return false;
    }
    EglDisplay display = getDisplay(nullptr);
    EglInt major = 0;
    EglInt minor = 0;
    if (display == nullptr || !initialize(display, &major, &minor)) return false;
    bool gpu = false;
    const EglInt configWanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    const EglInt surfaceSize[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    const EglInt noAttributes[] = {EGL_NONE};
    EglConfig config = nullptr;
    EglInt configs = 0;
    if (bindApi(EGL_OPENGL_API) && chooseConfig(display, configWanted, &config, 1, &configs) && configs == 1) {
        EglSurface surface = createPbuffer(display, config, surfaceSize);
        EglContext context = surface ? createContext(display, config, nullptr, noAttributes) : nullptr;
        if (context != nullptr && makeCurrent(display, surface, surface, context)) {
            auto getString = reinterpret_cast<const unsigned char* (*)(unsigned)>(getProcAddress("glGetString"));
            const char* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
            gpu = name != nullptr && !SoftwareRendererName(name);
            makeCurrent(display, nullptr, nullptr, nullptr);
        }
        if (context != nullptr) destroyContext(display, context);
        if (surface != nullptr) destroySurface(display, surface);
    }
    terminate(display);
    return gpu;
}

// The part of Xlib's XVisualInfo the lookup reads; the layout is Xlib's.
struct VisualInfo {
    void* visual;
    unsigned long visualid;
    int screen;
    int depth;
    int visualClass;
    unsigned long redMask;
    unsigned long greenMask;
    unsigned long blueMask;
    int colormapSize;
    int bitsPerRgb;
};
constexpr int TRUE_COLOR = 4;

// The id of a 32-bit true-colour visual laid out as SDL's software renderer
// keeps its pictures (ARGB8888). The screen itself is usually 24-bit (XRGB),
// and a scaled copy between the two layouts takes SDL's slow per-pixel
// converting path. The game's pixels are all opaque, so the window looks the
// same, composited or not. 0 when there is none.
unsigned long MatchingVisual() {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) return 0;
    auto openDisplay = Symbol<void* (*)(const char*)>(x11, "XOpenDisplay");
    auto closeDisplay = Symbol<int (*)(void*)>(x11, "XCloseDisplay");
    auto defaultScreen = Symbol<int (*)(void*)>(x11, "XDefaultScreen");
    auto matchVisual = Symbol<int (*)(void*, int, int, int, VisualInfo*)>(x11, "XMatchVisualInfo");
    if (!openDisplay || !closeDisplay || !defaultScreen || !matchVisual) return 0;
    void* display = openDisplay(nullptr);
    if (display == nullptr) return 0;
    VisualInfo info{};
    unsigned long id = 0;
    if (matchVisual(display, defaultScreen(display), 32, TRUE_COLOR, &info) && info.redMask == 0xff0000 &&
        info.greenMask == 0x00ff00 && info.blueMask == 0x0000ff) {
        id = info.visualid;
    }
    closeDisplay(display);
    return id;
}

}  // namespace

void ChoosePresentPath() {
    SetDefault("SDL12COMPAT_WINDOW_SCALING", "3");
    SetDefault("SDL12COMPAT_SCALE_METHOD", "nearest");
    if (!OnX11()) return;  // other video drivers keep SDL's own choice
    if (!IsSet(RENDER_DRIVER_HINT) && !OpenGlOnGpu()) setenv(RENDER_DRIVER_HINT, "software", 1);
    const char* renderer = std::getenv(RENDER_DRIVER_HINT);
    if (renderer == nullptr || std::strcmp(renderer, "software") != 0) return;
    SetDefault("SDL_FRAMEBUFFER_ACCELERATION", "0");
    if (!IsSet("SDL_VIDEO_X11_WINDOW_VISUALID")) {
        unsigned long visual = MatchingVisual();
        if (visual != 0) {
            char id[24];
            std::snprintf(id, sizeof id, "0x%lx", visual);
            setenv("SDL_VIDEO_X11_WINDOW_VISUALID", id, 1);
        }
    }
}
