// The game's page opened with a level link (index.html#level=...): the level
// it carries becomes the only level, played straight away.
#pragma once

// True when the page's address is a level link whose level the game takes,
// now in place as the only level (Quorvel/lvl0.qlv). A link that does not
// decode, or a level the game refuses, gives false, one line on the page
// and on standard error, and leaves the shipped levels as they are.
bool PutLinkedLevelInPlace();

// After the linked level: the game's page without the link, from its splash.
void LeaveLinkedLevel();
