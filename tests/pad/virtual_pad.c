/*
 * A virtual gamepad for the end-to-end tests: an LD_PRELOAD library that puts
 * an SDL2 virtual joystick under the real, unmodified game and moves its
 * buttons and axes from a command file, while the game runs on SDL 1.2
 * (sdl12-compat, which loads libSDL2 itself).
 *
 * It interposes the game's SDL 1.2 SDL_Init and SDL_PollEvent and reaches
 * SDL2 only through dlopen of the copy sdl12-compat has loaded. It is never
 * linked to SDL2: SDL2's own SDL_Init would then shadow the 1.2 one.
 *
 *   SDL_Init       starts SDL2's joystick subsystem and attaches the pad, so
 *                  the game's own SDL_Init finds it already there.
 *   SDL_PollEvent  first carries out the next commands, then hands over to
 *                  the real SDL_PollEvent; counts the game's passes and
 *                  notes every keyboard event the game is given.
 *
 * A pass is one drain of the game's event queue: it ends with an
 * SDL_PollEvent that finds nothing. sdl12-compat reads the pad on every
 * SDL_PollEvent, so a button pressed here reaches the game in the same call,
 * and one held for N passes is seen held at the end of exactly N drains.
 *
 * Environment:
 *   QUORVEL_PAD_COMMANDS  file of commands, read as lines are added to it
 *   QUORVEL_PAD_LOG       file the pad reports to (default: standard error)
 *   QUORVEL_PAD_KIND      "controller" (default): a game controller, 15
 *                         buttons in SDL's controller-button order and 6
 *                         axes, which SDL gives its standard mapping;
 *                         "joystick": a plain joystick of 19 buttons
 *   QUORVEL_PAD_ATTACH    "start" (default) or "later": attached only by
 *                         the command attach
 *
 * Commands, one a line, carried out one after another:
 *   tap B [MS]    press button B, hold it MS milliseconds (150) and at
 *                 least until one pass has ended, let go
 *   passes B N    press button B, hold it for N passes of the game, let go
 *   stick X Y N [B]  push the left stick to (X, Y) (each -32768..32767,
 *                 negative left and up) for N passes, then centre it; with
 *                 B, button B is held down for the same passes
 *   hold B        press button B and keep it down
 *   release B     let button B go
 *   axis A V      set axis A to V (-32768..32767)
 *   wait MS       do nothing for MS milliseconds
 *   attach        plug the pad in (with QUORVEL_PAD_ATTACH=later)
 *   detach        pull the pad out
 * Blank lines and lines starting with # are skipped.
 *
 * Report lines:
 *   attached <index> controller|joystick <guid> <name>   the pad is plugged
 *                 in, and whether SDL sees it as a game controller
 *   detached
 *   done <n>      the n-th command (counted from 1) has been carried out
 *   key <type>    the game was given a keyboard event (SDL 1.2 type 2 or 3)
 *   error <text>  something failed; the pad does nothing more
 *
 * The pad is attached with SDL_JoystickAttachVirtualEx, which names it, where
 * both the headers it is built with and the SDL2 it meets have that (2.0.24
 * and newer); with older ones (Debian 11's 2.0.14) SDL_JoystickAttachVirtual
 * attaches the same buttons and axes under SDL's own name. The report lines
 * give the name the game is told.
 *
 * Build: cc -shared -fPIC -o virtual_pad.so virtual_pad.c \
 *            $(pkg-config --cflags sdl2) -ldl
 */
#define _GNU_SOURCE
#include <SDL.h>

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define SDL2_LIBRARY "libSDL2-2.0.so.0"
#define TAP_MS 150
#define LINE_MAX_CHARS 256
#define SDL12_KEYDOWN 2
#define SDL12_KEYUP 3

typedef int (*InitSubSystemFn)(Uint32);
#if SDL_VERSION_ATLEAST(2, 0, 24)
#define HAVE_ATTACH_EX 1
typedef int (*AttachVirtualExFn)(const SDL_VirtualJoystickDesc*);
#else
#define HAVE_ATTACH_EX 0
typedef int (*AttachVirtualExFn)(const void*);
#endif
typedef int (*AttachVirtualFn)(SDL_JoystickType, int, int, int);
typedef const char* (*NameForIndexFn)(int);
typedef int (*DetachVirtualFn)(int);
typedef SDL_Joystick* (*JoystickOpenFn)(int);
typedef void (*JoystickCloseFn)(SDL_Joystick*);
typedef int (*SetVirtualButtonFn)(SDL_Joystick*, int, Uint8);
typedef int (*SetVirtualAxisFn)(SDL_Joystick*, int, Sint16);
typedef SDL_bool (*IsGameControllerFn)(int);
typedef const char* (*GetErrorFn)(void);
typedef SDL_JoystickGUID (*GetDeviceGuidFn)(int);
typedef void (*GetGuidStringFn)(SDL_JoystickGUID, char*, int);
typedef int (*RealInitFn)(Uint32);
typedef int (*RealPollEventFn)(void*);

static struct {
    InitSubSystemFn initSubSystem;
    AttachVirtualExFn attachVirtualEx;  /* NULL where SDL2 or its headers are older */
    AttachVirtualFn attachVirtual;
    NameForIndexFn joystickName;
    NameForIndexFn controllerName;
    DetachVirtualFn detachVirtual;
    JoystickOpenFn joystickOpen;
    JoystickCloseFn joystickClose;
    SetVirtualButtonFn setVirtualButton;
    SetVirtualAxisFn setVirtualAxis;
    IsGameControllerFn isGameController;
    GetErrorFn getError;
    GetDeviceGuidFn getDeviceGuid;
    GetGuidStringFn getGuidString;
} sdl2;

static RealInitFn realInit;
static RealPollEventFn realPollEvent;

static int broken;             /* an error was reported; do nothing more */
static int padIndex = -1;      /* SDL2 device index of the pad, -1 when unplugged */
static SDL_Joystick* pad;
static FILE* report;
static int commandsFd = -1;
static char pending[LINE_MAX_CHARS * 4];
static size_t pendingLength;
static long commandsDone;

/* The command being carried out: a tap's release or a wait is due at dueMs. */
static int busy;
static int tapButton = -1;
static long long dueMs;
static int stickHeld;          /* a stick command's stick is out */
static long passesWanted;      /* >0: busy until that many passes have ended */
static long passesEnded;       /* passes ended since the command began */

static long long NowMs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

static void Report(const char* format, ...) {
    va_list args;
    if (report == NULL) {
        const char* path = getenv("QUORVEL_PAD_LOG");
        report = path != NULL && path[0] != '\0' ? fopen(path, "a") : NULL;
        if (report == NULL) report = stderr;
    }
    va_start(args, format);
    vfprintf(report, format, args);
    va_end(args);
    fputc('\n', report);
    fflush(report);
}

static void Fail(const char* what) {
    const char* why = sdl2.getError != NULL ? sdl2.getError() : "";
    Report("error %s%s%s", what, why[0] != '\0' ? ": " : "", why);
    broken = 1;
}

static int LoadSdl2(void) {
    void* library = dlopen(SDL2_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == NULL) {
        Report("error cannot open " SDL2_LIBRARY ": %s", dlerror());
        broken = 1;
        return 0;
    }
#define LOAD(field, name)                                         \
    do {                                                          \
        *(void**)&sdl2.field = dlsym(library, name);              \
        if (sdl2.field == NULL) {                                 \
            Report("error " SDL2_LIBRARY " has no %s", name);     \
            broken = 1;                                           \
            return 0;                                             \
        }                                                         \
    } while (0)
    LOAD(getError, "SDL_GetError");
    LOAD(initSubSystem, "SDL_InitSubSystem");
    LOAD(attachVirtual, "SDL_JoystickAttachVirtual");
    LOAD(joystickName, "SDL_JoystickNameForIndex");
    LOAD(controllerName, "SDL_GameControllerNameForIndex");
    LOAD(detachVirtual, "SDL_JoystickDetachVirtual");
    LOAD(joystickOpen, "SDL_JoystickOpen");
    LOAD(joystickClose, "SDL_JoystickClose");
    LOAD(setVirtualButton, "SDL_JoystickSetVirtualButton");
    LOAD(setVirtualAxis, "SDL_JoystickSetVirtualAxis");
    LOAD(isGameController, "SDL_IsGameController");
    LOAD(getDeviceGuid, "SDL_JoystickGetDeviceGUID");
    LOAD(getGuidString, "SDL_JoystickGetGUIDString");
#undef LOAD
    if (HAVE_ATTACH_EX) *(void**)&sdl2.attachVirtualEx = dlsym(library, "SDL_JoystickAttachVirtualEx");
    return 1;
}

static int IsPlainJoystick(void) {
    const char* kind = getenv("QUORVEL_PAD_KIND");
    return kind != NULL && strcmp(kind, "joystick") == 0;
}

static int AttachEx(int plain) {
#if HAVE_ATTACH_EX
    SDL_VirtualJoystickDesc desc;
    memset(&desc, 0, sizeof desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = plain ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.nbuttons = plain ? 19 : 15;
    desc.naxes = plain ? 0 : 6;
    desc.name = plain ? "Virtual test joystick" : "Virtual test pad";
    return sdl2.attachVirtualEx(&desc);
#else
    (void)plain;
    return -1;
#endif
}

static void Attach(void) {
    char guid[33];
    const int plain = IsPlainJoystick();
    const char* name;
    int controller;
    if (padIndex >= 0) return;
    /* A controller: 15 buttons, A .. d-pad right in SDL_GameControllerButton
       order, and 6 axes (left stick, right stick, triggers). */
    if (sdl2.attachVirtualEx != NULL) {
        padIndex = AttachEx(plain);
    } else {
        padIndex = sdl2.attachVirtual(plain ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                      plain ? 0 : 6, plain ? 19 : 15, 0);
    }
    if (padIndex < 0) {
        Fail("cannot attach the virtual pad");
        return;
    }
    pad = sdl2.joystickOpen(padIndex);
    if (pad == NULL) {
        Fail("cannot open the virtual pad");
        return;
    }
    if (!plain) {
        /* Triggers at rest are fully out, not half way. */
        sdl2.setVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        sdl2.setVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    controller = sdl2.isGameController(padIndex) == SDL_TRUE;
    name = controller ? sdl2.controllerName(padIndex) : sdl2.joystickName(padIndex);
    sdl2.getGuidString(sdl2.getDeviceGuid(padIndex), guid, (int)sizeof guid);
    Report("attached %d %s %s %s", padIndex, controller ? "controller" : "joystick", guid,
           name != NULL ? name : "");
}

static void Detach(void) {
    if (padIndex < 0) return;
    sdl2.joystickClose(pad);
    pad = NULL;
    if (sdl2.detachVirtual(padIndex) < 0) {
        Fail("cannot detach the virtual pad");
        return;
    }
    padIndex = -1;
    Report("detached");
}

static void SetButton(int button, int down) {
    if (pad == NULL) {
        Report("error button %d moved while no pad is plugged in", button);
        broken = 1;
        return;
    }
    if (sdl2.setVirtualButton(pad, button, down ? SDL_PRESSED : SDL_RELEASED) < 0) Fail("cannot set a button");
}

static void SetAxis(int axis, int value) {
    if (pad == NULL) {
        Report("error axis %d moved while no pad is plugged in", axis);
        broken = 1;
        return;
    }
    if (value < -32768) value = -32768;
    if (value > 32767) value = 32767;
    if (sdl2.setVirtualAxis(pad, axis, (Sint16)value) < 0) Fail("cannot set an axis");
}

/* Starts one command line; a tap or a wait stays busy until dueMs. */
static void Start(const char* line) {
    char verb[16];
    int a = 0, b = 0;
    const int n = sscanf(line, "%15s %d %d", verb, &a, &b);
    if (n < 1 || verb[0] == '#') return;
    if (strcmp(verb, "tap") == 0 && n >= 2) {
        SetButton(a, 1);
        tapButton = a;
        dueMs = NowMs() + (n >= 3 ? b : TAP_MS);
        passesEnded = 0;
        busy = 1;
        return;
    }
    if (strcmp(verb, "passes") == 0 && n >= 3 && b > 0) {
        SetButton(a, 1);
        tapButton = a;
        passesWanted = b;
        passesEnded = 0;
        busy = 1;
        return;
    }
    if (strcmp(verb, "stick") == 0) {
        int count = 0, button = -1;
        const int got = sscanf(line, "%*s %d %d %d %d", &a, &b, &count, &button);
        if (got >= 3 && count > 0) {
            SetAxis(SDL_CONTROLLER_AXIS_LEFTX, a);
            SetAxis(SDL_CONTROLLER_AXIS_LEFTY, b);
            if (got == 4) SetButton(button, 1);
            stickHeld = 1;
            tapButton = got == 4 ? button : -1;
            passesWanted = count;
            passesEnded = 0;
            busy = 1;
            return;
        }
    }
    if (strcmp(verb, "wait") == 0 && n >= 2) {
        tapButton = -1;
        dueMs = NowMs() + a;
        busy = 1;
        return;
    }
    if (strcmp(verb, "hold") == 0 && n >= 2) SetButton(a, 1);
    else if (strcmp(verb, "release") == 0 && n >= 2) SetButton(a, 0);
    else if (strcmp(verb, "axis") == 0 && n >= 3) SetAxis(a, b);
    else if (strcmp(verb, "attach") == 0) Attach();
    else if (strcmp(verb, "detach") == 0) Detach();
    else {
        Report("error unknown command: %s", line);
        broken = 1;
        return;
    }
    if (!broken) Report("done %ld", ++commandsDone);
}

/* The next whole line added to the command file, or 0 when there is none. */
static int NextLine(char* line) {
    for (;;) {
        char* end = memchr(pending, '\n', pendingLength);
        if (end != NULL) {
            const size_t length = (size_t)(end - pending);
            const size_t kept = length < LINE_MAX_CHARS - 1 ? length : LINE_MAX_CHARS - 1;
            memcpy(line, pending, kept);
            line[kept] = '\0';
            pendingLength -= length + 1;
            memmove(pending, end + 1, pendingLength);
            return 1;
        }
        if (pendingLength == sizeof pending) pendingLength = 0;  /* an endless line: drop it */
        {
            const ssize_t got = read(commandsFd, pending + pendingLength, sizeof pending - pendingLength);
            if (got <= 0) return 0;
            pendingLength += (size_t)got;
        }
    }
}

static void RunCommands(void) {
    char line[LINE_MAX_CHARS];
    if (broken) return;
    if (commandsFd < 0) {
        const char* path = getenv("QUORVEL_PAD_COMMANDS");
        if (path == NULL || path[0] == '\0') return;
        commandsFd = open(path, O_RDONLY | O_NONBLOCK);
        if (commandsFd < 0) {
            if (errno == ENOENT) return;  /* not written yet */
            Report("error cannot read %s: %s", path, strerror(errno));
            broken = 1;
            return;
        }
    }
    while (!broken) {
        if (busy) {
            if (passesWanted > 0 ? passesEnded < passesWanted
                                 : NowMs() < dueMs || (tapButton >= 0 && passesEnded < 1)) {
                return;
            }
            busy = 0;
            passesWanted = 0;
            if (tapButton >= 0) SetButton(tapButton, 0);
            if (stickHeld) {
                SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
                SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
            }
            tapButton = -1;
            stickHeld = 0;
            if (broken) return;
            Report("done %ld", ++commandsDone);
        }
        if (!NextLine(line)) return;
        Start(line);
    }
}

int SDL_Init(Uint32 flags) {
    if (realInit == NULL) *(void**)&realInit = dlsym(RTLD_NEXT, "SDL_Init");
    if (realInit == NULL) {
        Report("error no SDL_Init after the virtual pad");
        return -1;
    }
    if (!broken && sdl2.initSubSystem == NULL && LoadSdl2()) {
        if (sdl2.initSubSystem(SDL_INIT_JOYSTICK) < 0) {
            Fail("cannot start SDL2 joysticks");
        } else {
            const char* when = getenv("QUORVEL_PAD_ATTACH");
            if (when == NULL || strcmp(when, "later") != 0) Attach();
        }
    }
    return realInit(flags);
}

int SDL_PollEvent(SDL_Event* event) {
    int got;
    if (realPollEvent == NULL) *(void**)&realPollEvent = dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (realPollEvent == NULL) return 0;
    if (sdl2.initSubSystem != NULL) RunCommands();
    got = realPollEvent(event);
    if (!got && busy) ++passesEnded;
    if (got && event != NULL) {
        /* The game's events are SDL 1.2 ones: the type is the first byte. */
        const Uint8 type = *(const Uint8*)event;
        if (type == SDL12_KEYDOWN || type == SDL12_KEYUP) Report("key %d", type);
    }
    return got;
}
