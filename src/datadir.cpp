#include "datadir.h"

#include "strutil.h"
#include "win.h"

std::string dataDir() {
    std::string base = envVar("LOCALAPPDATA");
    // joinPath cleans the path: the temporary folder's trailing separator goes, a drive
    // root's stays.
    return joinPath(base.empty() ? tempDir() : base, "Velmora");
}
