#include "datadir.h"

#include "strutil.h"
#include "win.h"

std::string dataDir() {
    std::string base = envVar("LOCALAPPDATA");
    if (base.empty()) {
        base = tempDir();
        // A drive root keeps its separator; any other folder loses it.
        if (base.size() > 3 && (base.back() == '\\' || base.back() == '/')) base.pop_back();
    }
    return joinPath(base, "Velmora");
}
