#include "install.h"

#include <objbase.h>
#include <shlobj.h>

#include "assets.h"
#include "lang.h"
#include "settings.h"
#include "shell.h"
#include "strutil.h"
#include "ui.h"
#include "win.h"

namespace {

DWORD lastError() {
    DWORD e = GetLastError();
    return e ? e : ERROR_GEN_FAILURE;
}

// Each step boundary is shown for a moment, so that the bar visibly moves.
void progress(int percent) {
    PostMessageW(wizWnd, msgProgress, percent, 0);
    Sleep(220);
}

void done(bool ok) { PostMessageW(wizWnd, msgDone, ok ? 1 : 0, 0); }

void shortcut(GUID folder, const std::string& dir) {
    std::string where = knownFolder(folder);
    if (where.empty()) return;
    makeShortcut(joinPath(where, "Velmora.lnk"), joinPath(dir, "Velmora.exe"), "", dir,
                 joinPath(dir, "Velmora.ico"), "Velmora");
}

void writeUninstallEntry(const std::string& dir) {
    HKEY key = regOpen(uninstallKey);
    if (!key) return;
    std::string exe = joinPath(dir, "Velmora.exe");
    regSetString(key, "DisplayName", "Velmora");
    regSetString(key, "DisplayIcon", joinPath(dir, "Velmora.ico"));
    regSetString(key, "DisplayVersion", "1.0");
    regSetString(key, "Publisher", "Velmora");
    regSetString(key, "URLInfoAbout", siteUrl);
    regSetString(key, "InstallLocation", dir);
    regSetString(key, "UninstallString", "\"" + exe + "\" --uninstall");
    regSetDword(key, "NoModify", 1);
    regSetDword(key, "NoRepair", 1);
    regSetDword(key, "EstimatedSize", 4096);
    RegCloseKey(key);
}

} // namespace

DWORD copyFile(const std::string& from, const std::string& to) {
    auto data = readFile(from);
    if (!data) return lastError();
    std::string temp = to + ".new";
    if (!writeFile(temp, *data)) return lastError();
    deleteFile(to);
    if (!moveReplace(temp, to)) return lastError();
    return ERROR_SUCCESS;
}

void install(std::string dir, bool desktop) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    progress(5);
    if (!makeDirs(dir)) return done(false);
    progress(15);
    std::string exe = joinPath(dir, "Velmora.exe");
    // Run from the target itself: the file is already there, and in use.
    if (!equalFold(exePath(), exe) && copyFile(exePath(), exe) != ERROR_SUCCESS) return done(false);
    progress(40);
    auto icon = builtinFile("assets/Velmora.ico");
    if (!icon || !writeFile(joinPath(dir, "Velmora.ico"), *icon)) return done(false);
    if (!writeFile(joinPath(dir, "velmora.dat"), curLang.Code)) return done(false);
    progress(55);
    shortcut(FOLDERID_Programs, dir);
    progress(70);
    if (desktop) shortcut(FOLDERID_Desktop, dir);
    progress(85);
    writeUninstallEntry(dir);
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    progress(100);
    Sleep(250);
    done(true);
}

void startInstalled(const std::string& dir) {
    std::string exe = joinPath(dir, "Velmora.exe");
    startProcess(exe, quoteArg(exe), dir);
}
