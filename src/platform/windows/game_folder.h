// Where the game runs on Windows. The game opens its data folder Quorvel\ in
// the folder it runs in, as on every system.
#pragma once

// Called by main before anything is opened. Stays in the folder the game was
// started in when it holds Quorvel\, else goes to the program's own folder.
// When that Quorvel\ cannot be written (unpacked under Program Files), the
// game runs in the player's own folder %APPDATA%\Quorvel instead, as an
// installed game does on Linux: its Quorvel\ is given a copy of each shipped
// file it lacks, and a new copy of a shipped file that changed (a new
// release) unless the player changed the old copy; it keeps the settings.
// A file of the player's (a level, the settings) is left as it is. Problems
// are one line each on standard error; the game then runs where it is.
void EnterGameFolder();
