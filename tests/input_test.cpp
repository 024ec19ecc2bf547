#include <gtest/gtest.h>

#include <string>

#include "base/controls.h"
#include "platform/scripted/scripted.h"
#include "shell/input.h"

namespace {

enum class Outcome { Returned, LeftTheGame, KeptWaiting };

struct WaitCase {
    const char* name;
    std::vector<Drain> drains;
    Outcome outcome;
    size_t drainsUsed;  // drains taken before the wait ended
    size_t eventsLeft;  // events of later drains that the wait did not take
    int idles;          // PlatformIdle calls
};

Outcome RunWait(int* quitStatus) {
    try {
        WaitForButton();
        return Outcome::Returned;
    } catch (const ScriptQuit& quit) {
        *quitStatus = quit.status;
        return Outcome::LeftTheGame;
    } catch (const ScriptRanOut&) {
        return Outcome::KeptWaiting;
    }
}

}  // namespace

TEST(WaitForButton, EndsOnPressesAndKeysLeavesOnExitKeysIgnoresTheRest) {
    const WaitCase cases[] = {
        // Any button continues, whatever its number.
        {"B", {{Press(BUTTON_B)}}, Outcome::Returned, 1, 0, 0},
        {"stick up", {{Press(BUTTON_UP)}}, Outcome::Returned, 1, 0, 0},
        {"stick click", {{Press(BUTTON_CLICK)}}, Outcome::Returned, 1, 0, 0},
        {"button 200", {{Press(200)}}, Outcome::Returned, 1, 0, 0},
        // Keys other than the exit keys continue.
        {"s", {{KeyDown(SDLK_s)}}, Outcome::Returned, 1, 0, 0},
        {"cursor up", {{KeyDown(SDLK_UP)}}, Outcome::Returned, 1, 0, 0},
        {"cursor down", {{KeyDown(SDLK_DOWN)}}, Outcome::Returned, 1, 0, 0},
        {"z", {{KeyDown(SDLK_z)}}, Outcome::Returned, 1, 0, 0},
        // The exit keys leave.
        {"Escape", {{KeyDown(SDLK_ESCAPE)}}, Outcome::LeftTheGame, 0, 0, 0},
        {"Clear", {{KeyDown(SDLK_CLEAR)}}, Outcome::LeftTheGame, 0, 0, 0},
        {"press then Escape in one drain", {{Press(BUTTON_B), KeyDown(SDLK_ESCAPE)}},
         Outcome::LeftTheGame, 0, 0, 0},
        // Releases and quit events alone never end the wait.
        {"button release", {{Release(BUTTON_B)}}, Outcome::KeptWaiting, 1, 0, 1},
        {"Escape release", {{KeyUp(SDLK_ESCAPE)}}, Outcome::KeptWaiting, 1, 0, 1},
        {"key release", {{KeyUp(SDLK_s)}}, Outcome::KeptWaiting, 1, 0, 1},
        {"quit event", {{QuitEvent()}}, Outcome::KeptWaiting, 1, 0, 1},
        {"nothing at all", EmptyDrains(3), Outcome::KeptWaiting, 3, 0, 3},
        // Everything queued is taken in the first drain; later drains stay.
        {"several presses queued",
         {{Press(BUTTON_B), Press(BUTTON_A), Release(BUTTON_B), KeyDown(SDLK_s)}, {Press(BUTTON_Y)}},
         Outcome::Returned, 1, 1, 0},
        // Between empty polls the wait idles, and still sees a later press.
        {"press after empty drains", EmptyDrains(2) + std::vector<Drain>{{Release(4)}, {Press(4)}},
         Outcome::Returned, 4, 0, 3},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptStart(c.drains);
        int quitStatus = -1;
        Outcome outcome = RunWait(&quitStatus);
        EXPECT_EQ(outcome, c.outcome);
        if (outcome == Outcome::LeftTheGame) {
            EXPECT_EQ(quitStatus, 0);
        }
        EXPECT_EQ(ScriptDrainsUsed(), c.drainsUsed);
        EXPECT_EQ(ScriptEventsLeft(), c.eventsLeft);
        EXPECT_EQ(ScriptIdles(), c.idles);
    }
}
