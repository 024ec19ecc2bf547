// Full screen remembered between runs on a desktop, in a small file of the
// desktop's own (the settings file keeps the wall colours only):
//   $XDG_CONFIG_HOME/quorvel/desktop.conf   (~/.config/quorvel/desktop.conf)
// holding the one line "fullscreen=1" or "fullscreen=0".
#pragma once

#include <string>

// The file's path: below XDG_CONFIG_HOME when that is an absolute path, else
// below HOME/.config; empty when neither gives one.
std::string FullscreenMemoryPath();

// What the text of the file says: true and *fullscreen set when it is the one
// line "fullscreen=0" or "fullscreen=1" (ended by LF, CR LF or nothing); false
// otherwise, with *why saying what is wrong.
bool ParseFullscreenMemory(const std::string& text, bool* fullscreen, std::string* why);

// The remembered choice; false (a window) when there is none. A file that
// cannot be read or says something else is ignored with one line on standard
// error.
bool RememberedFullscreen();

// Writes the choice through a temporary file renamed over the old one,
// making the folders when missing. A failure prints one line on standard
// error; the game goes on.
void RememberFullscreen(bool fullscreen);
