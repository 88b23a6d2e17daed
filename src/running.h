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
bool closeRunningCopies(const std::vector<std::string>& images);
