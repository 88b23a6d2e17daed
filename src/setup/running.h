// Running copies of an installed executable, closed before it is replaced or removed.
#pragma once
#include <string>
#include <vector>

// Asks every other process whose image is one of these files (by file identity, not
// by name) to close its app window, as the user would, and waits up to 10 s for those
// asked. True when none of them is running any more, also when none of the files
// exists; a copy that is hung or has no app window (it could not be asked) makes it
// false, and so does a file on a network volume, which is never searched for: a server
// that has gone away would hold the caller for the network's time-out.
// skipUninstallers: an uninstaller's process (markAsUninstaller) is no copy to wait for,
// since it stops at its own boxes and removes nothing of another's.
bool closeRunningCopies(const std::vector<std::string>& images, bool skipUninstallers = false);
// Whether another process runs one of these files, found as closeRunningCopies finds
// them; nothing is asked to close. False when none of the files exists and when one lies
// on a network volume, which is never searched for.
bool copiesRunning(const std::vector<std::string>& images);
// The executables of the installation in dir that may run: its Velmora.exe and those an
// upgrade set aside (asideFiles). Looks into dir: never call it for a network volume
// where a stall matters.
std::vector<std::string> installationImages(const std::string& dir);
// Marks this process as an uninstaller until it ends (a named mutex of its process id),
// for the other uninstallers' closeRunningCopies. Once is enough.
void markAsUninstaller();
