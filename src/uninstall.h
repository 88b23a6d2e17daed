// Removal of an installation, run by the installed copy with "--uninstall".
#pragma once
#include <string>

void uninstall(const std::string& installDir);

// The hidden command interpreter that deletes the executable and then the folder, if
// empty, once this process has ended: the program, its whole command line and the
// folder it starts in. No program means nothing is to be started: the folder's name
// cannot be put into a command line safely, so the files stay.
struct SelfDelete {
    std::string program;
    std::string commandLine;
    std::string workDir;
};
// The program is always the system folder's cmd.exe, never what %ComSpec% names.
SelfDelete selfDeleteCommand(const std::string& systemDir, const std::string& installDir);
