#include "earlier.h"

#include "discovery.h"
#include "install.h"
#include "lang.h"
#include "paths.h"
#include "win.h"

std::optional<Earlier> earlierInstallation() {
    std::string dir = regString(HKEY_CURRENT_USER, uninstallKey, "InstallLocation");
    // A relative folder would be looked for wherever the installer happens to start.
    if (!isAbsolutePath(dir) || !isFile(joinPath(dir, "Velmora.exe"))) return std::nullopt;
    auto code = readMarker(dir);
    if (!code || !langs.count(*code)) return std::nullopt;
    return Earlier{dir, *code};
}
