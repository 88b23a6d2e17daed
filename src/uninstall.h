// Removal of an installation, run by the installed copy with "--uninstall".
#pragma once
#include <string>

void uninstall(const std::string& installDir);

// The hidden command interpreter that deletes the executable and then the folder, if
// empty, once this process has ended: the program to start and its whole command line.
struct SelfDelete {
    std::string program;
    std::string commandLine;
};
SelfDelete selfDeleteCommand(const std::string& comSpec, const std::string& installDir);
