// Removal of an installation, run by the installed copy with "--uninstall".
#pragma once
#include <string>

#include "setupargs.h"

// Asks, removes (removeInstallation, with a Retry/Cancel box while a copy runs), says it
// has, then startSelfDelete.
void uninstall(const std::string& installDir);

// Closes every running copy of the installation in installDir (its Velmora.exe and
// those an upgrade set aside), then removes what the installation made: the files set
// aside, the shortcuts and the uninstall entry where they point into installDir (a later
// installation elsewhere keeps its own, and the data folder it uses), the data folder,
// the icon and the marker, the entry last of all. While a copy still runs after the
// wait, `again` decides: true closes and waits once more, false stops with nothing
// removed and gives false. Leaves the executable and the folder (startSelfDelete).
// COM must be initialised on the calling thread.
bool removeInstallation(const std::string& installDir, bool (*again)());
// --uninstall --silent: removeInstallation without any box, a log where asked; the exit
// code (0 removed, 1603 when a copy would not close, and nothing was removed, or
// something stayed, 87 for a command line it does not understand).
int uninstallSilently(const std::string& installDir, const SetupOptions& options);
// Starts the hidden interpreter of selfDeleteCommand, when there is one to start.
void startSelfDelete(const std::string& installDir);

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
