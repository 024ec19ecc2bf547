// The program's command line. The game takes no options of its own; it
// answers only --help and --version, as its launcher does.
#pragma once

// Called by main before anything else. Returns -1 when there are no
// arguments (play); otherwise answers them and returns the status to end
// with: 0 after --help (-h) or --version, 2 after a line on standard error
// for anything else.
int AnswerOptions(int argc, char** argv);
