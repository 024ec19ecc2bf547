// A scripted walk through one level with the real play loop, for counting
// instructions per pass under callgrind:
//   valgrind --tool=callgrind --collect-atstart=no quorvel-walk [level] [passes]
// Collection runs from the first present to the present that ends pass
// <passes>, so it covers exactly that many whole passes (drain, steps, clear,
// frame with both HUD parts) and none of the start-up. Prints the number of
// passes measured.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/controls.h"
#include "base/text.h"
#include "bench_setup.h"
#include "maze/play.h"
#include "view/frame.h"

namespace {

// Walk forward, turn left, walk, turn right, walk with X held, back up: a
// 100-pass cycle, repeated.
std::vector<Drain> WalkScript(int passes) {
    struct Leg {
        int button;
        int length;
    };
    const Leg legs[] = {{BUTTON_UP, 30}, {BUTTON_LEFT, 15}, {BUTTON_UP, 20},
                        {BUTTON_RIGHT, 10}, {BUTTON_X, 15}, {BUTTON_DOWN, 10}};
    std::vector<Drain> drains;
    while (static_cast<int>(drains.size()) < passes) {
        for (const Leg& leg : legs) {
            drains.push_back({Press(leg.button)});
            if (leg.button == BUTTON_X) drains.back().push_back(Press(BUTTON_UP));
            for (int i = 1; i < leg.length; ++i) drains.push_back({});
            drains.push_back({Release(leg.button), Release(BUTTON_UP)});
        }
    }
    drains.resize(static_cast<size_t>(passes));
    drains.push_back({Press(BUTTON_START)});
    return drains;
}

}  // namespace

int main(int argc, char** argv) {
    BenchGameSetUp();
    const std::string level = argc > 1 && argv[1][0] != 0 ? argv[1] : LargestShippedLevel();
    const int passes = argc > 2 ? std::atoi(argv[2]) : 1000;
    std::freopen("/dev/null", "w", stdout);  // the collision test's lines
    SetFontSize(MENU_FONT_SIZE);
    showStats = 1;
    showCompass = 1;

    int presents = 0;
    bool collecting = false;
    ScriptStart(WalkScript(passes), RunOut::Exit);
    ScriptOnPresent([&](SDL_Surface*, int) {
        ++presents;
        if (presents == 1 || presents == passes + 1) {
            CALLGRIND_TOGGLE_COLLECT;
            collecting = !collecting;
        }
    });
    const PlayOutcome outcome = PlayLevel(level.c_str());
    if (collecting) CALLGRIND_TOGGLE_COLLECT;
    const int measured = presents > passes ? passes : presents - 1;
    std::fprintf(stderr, "walk: %d passes measured in %s (%s)\n", measured, level.c_str(),
                 outcome == PlayOutcome::Won ? "reached the goal" : "walked to the end");
    return 0;
}
