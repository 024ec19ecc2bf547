// The command line of quorvel-level: check, map, render, new and share.
#pragma once

#include <string>
#include <vector>

// The whole program: argv[1] is the command. Returns the exit status: 0 done,
// 1 a level with errors (or refused), 2 bad usage or a file that cannot be
// read or written.
int RunLevelTool(int argc, char** argv);

// One command with its arguments (after the command word).
int RunLevelToolCommand(const std::string& command, const std::vector<std::string>& args);
