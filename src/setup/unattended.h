// The install a deployment tool, a package manager or the app's own update runs: no
// window and no box at any moment, a log where asked, and an exit code that says how it
// went.
#pragma once
#include <string>

#include "setupargs.h"

// Runs the silent install the options ask for to its end; the process's exit code.
int runSilentInstall(const SetupOptions& options);
