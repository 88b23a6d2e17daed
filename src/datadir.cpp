#include "datadir.h"

#include "strutil.h"
#include "win.h"

std::string dataDir() {
    std::string base = envVar("LOCALAPPDATA");
    if (!isAbsolutePath(base)) base = tempDir();
    if (!isAbsolutePath(base)) return {};
    // joinPath cleans the path: the temporary folder's trailing separator goes, a drive
    // root's stays.
    return joinPath(base, "Velmora");
}
