// Removal of an installation, run by the installed copy with "--uninstall".
#pragma once
#include <string>
#include <vector>

void uninstall(const std::string& installDir);

// The hidden command interpreter that deletes the executable and then the folder, if
// empty, once this process has ended: the program to start, its whole command line,
// and the variables it must not inherit.
struct SelfDelete {
    std::string program;
    std::string commandLine;
    std::vector<std::string> unset;
};
SelfDelete selfDeleteCommand(const std::string& comSpec, const std::string& installDir);
