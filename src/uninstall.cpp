#include "uninstall.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <vector>

#include "datadir.h"
#include "install.h"
#include "lang.h"
#include "paths.h"
#include "running.h"
#include "shell.h"
#include "unicode.h"
#include "win.h"

SelfDelete selfDeleteCommand(const std::string& systemDir, const std::string& installDir) {
    SelfDelete s;
    // Without the system folder there is no interpreter and no ping to name but by search.
    if (!isAbsolutePath(systemDir)) return s;
    // The interpreter replaces %NAME% and its own dynamic names (%CD%, %ERRORLEVEL%,
    // %RANDOM%...) even inside quotes, and ! with delayed expansion: a folder named so
    // would send del elsewhere. So the line holds no text of the path when it can: the
    // interpreter starts in the parent and names the folder's last element, which the
    // installer makes "Velmora".
    std::string dir = cleanPath(installDir);
    std::string leaf(baseName(dir)), parent(dirName(dir));
    auto expandable = [](const std::string& t) { return t.find_first_of("%!") != std::string::npos; };
    std::string exe, folder;
    // The interpreter refuses a share as its current folder and would run from its own.
    if (!leaf.empty() && !expandable(leaf) && isAbsolutePath(parent) && parent[0] != '\\') {
        exe = leaf + "\\Velmora.exe";
        folder = leaf;
        s.workDir = parent;
    } else if (isAbsolutePath(dir) && !expandable(dir)) {
        exe = joinPath(dir, "Velmora.exe");
        folder = dir;
        s.workDir = systemDir;
    } else {
        return s;
    }
    // Found through the current folder or PATH, a planted ping or cmd would run instead;
    // and %ComSpec% is whatever the environment says, any program that would be handed
    // this line.
    s.program = joinPath(systemDir, "cmd.exe");
    // /d: no AutoRun commands; /v:off: "!" is plain; /s /c "...": the outer quotes go,
    // everything between stays as written. The pause lets this process end first, so
    // that its executable can go.
    s.commandLine = "cmd.exe /d /v:off /s /c \"\"" + joinPath(systemDir, "ping.exe") +
                    "\" 127.0.0.1 -n 3 > nul & del /f /q \"" + exe + "\" & rmdir \"" + folder + "\"\"";
    return s;
}

namespace {

// The runtime's own processes end shortly after the app, and hold files of its profile
// until then.
void deleteDataDir(const std::string& data) {
    ULONGLONG until = GetTickCount64() + 5000;
    while (!deleteTree(data) && GetTickCount64() < until) Sleep(100);
}

} // namespace

void uninstall(const std::string& installDir) {
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (msgBox(nullptr, curLang.UninstallAsk, "Velmora", MB_YESNO | MB_ICONQUESTION) != IDYES) return;

    // Files in use would stay: the app is closed first, also a copy an upgrade renamed
    // aside while it ran.
    std::vector<std::string> images = asideFiles(installDir);
    images.push_back(joinPath(installDir, "Velmora.exe"));
    closeRunningCopies(images);
    deleteAsideFiles(installDir, sharingPatience);

    for (GUID folder : {FOLDERID_Programs, FOLDERID_Desktop}) {
        std::string where = knownFolder(folder);
        if (!where.empty()) deleteFile(joinPath(where, "Velmora.lnk"));
    }
    regDelete(uninstallKey);
    // A data folder that holds the installation, or lies inside it, would take the
    // user's other files there with it.
    std::string data = dataDir();
    if (!data.empty() && equalFold(baseName(data), "Velmora") && !foldersOverlap(data, installDir)) deleteDataDir(data);
    deleteFile(joinPath(installDir, "Velmora.ico"));
    deleteFile(joinPath(installDir, "velmora.dat"));
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);

    msgBox(nullptr, curLang.UninstallDone, "Velmora", MB_ICONINFORMATION);
    SelfDelete cmd = selfDeleteCommand(systemDir(), installDir);
    if (!cmd.program.empty()) startProcess(cmd.program, cmd.commandLine, cmd.workDir, CREATE_NO_WINDOW, true);
}
