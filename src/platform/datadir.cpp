#include "datadir.h"

#include <windows.h>

#include "paths.h"
#include "win.h"

namespace {

// The user's temporary folder, with a relative TMP, TEMP or USERPROFILE counted as
// unset: the system would take it from the current folder, wherever that is. The
// system looks at them in this order and then takes the Windows folder.
std::string temporaryBase() {
    bool skipped = false;
    for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
        std::string value = envVar(name);
        if (value.empty()) continue;
        if (!isAbsolutePath(value)) {
            skipped = true;
            continue;
        }
        // Nothing skipped: the system's own answer starts from this variable.
        return skipped ? value : tempDir();
    }
    if (!skipped) return tempDir();
    wchar_t buf[MAX_PATH + 1];
    UINT n = GetWindowsDirectoryW(buf, MAX_PATH + 1);
    return n == 0 || n > MAX_PATH ? std::string() : wstr(buf);
}

} // namespace

std::string dataDir() {
    std::string base = envVar("LOCALAPPDATA");
    if (!isAbsolutePath(base)) base = temporaryBase();
    if (!isAbsolutePath(base)) return {};
    // joinPath cleans the path: the temporary folder's trailing separator goes, a drive
    // root's stays.
    return joinPath(base, "Velmora");
}
