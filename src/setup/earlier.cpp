#include "earlier.h"

#include "shell.h"
#include "install.h"
#include "lang.h"
#include "paths.h"
#include "win.h"

std::optional<Earlier> earlierInstallation() {
    std::string dir = regString(HKEY_CURRENT_USER, uninstallKey, "InstallLocation");
    // A relative folder would be looked for wherever the installer happens to start.
    if (!isAbsolutePath(dir)) return std::nullopt;
    // Looked at before the first window: a server that has gone away would stall the
    // installer there, so a folder on a share is not opened at all.
    if (onNetworkVolume(dir) || !isFile(joinPath(dir, "Velmora.exe"))) return std::nullopt;
    auto code = readMarker(dir);
    if (!code || !findLang(*code)) return std::nullopt;
    return Earlier{dir, *code};
}
