#include "uninstall.h"

#include <windows.h>
#include <objbase.h>

#include <vector>

#include "datadir.h"
#include "install.h"
#include "lang.h"
#include "paths.h"
#include "running.h"
#include "settings.h"
#include "setuplog.h"
#include "shell.h"
#include "ui.h"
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

// The folder the uninstall entry names: its InstallLocation, else the folder of the
// program its UninstallString starts; empty when there is no entry, neither says, or
// the folder is relative (it would be looked for wherever this process started).
std::string entryFolder() {
    std::string dir = regString(HKEY_CURRENT_USER, uninstallKey, "InstallLocation");
    if (dir.empty()) {
        std::string line = regString(HKEY_CURRENT_USER, uninstallKey, "UninstallString");
        dir = dirName(line.starts_with('"') ? line.substr(1, line.find('"', 1) - 1) : line.substr(0, line.find(' ')));
    }
    return isAbsolutePath(dir) ? dir : std::string();
}

// Every copy of this installation that runs, the executable and those an upgrade set
// aside, asked to close; true when none runs any more. On a network volume no process is
// looked at, so none is waited for.
bool closeCopies(const std::string& installDir) {
    return onNetworkVolume(installDir) || closeRunningCopies(installationImages(installDir), true);
}

bool askRetry() {
    return msgBox(nullptr, curLang.UninstallRunning, "Velmora", MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY;
}

} // namespace

bool removeInstallation(const std::string& installDir, bool (*again)()) {
    markAsUninstaller();
    // Files in use would stay, and the app would run on without its entry: nothing goes
    // until every copy has ended.
    while (!closeCopies(installDir))
        if (!again()) return false;
    // With the copies set aside, whatever an interrupted install left goes too.
    deleteLeftovers(installDir, sharingPatience);

    // Another installation made later took the shortcuts' names and the entry: they, and
    // the data folder it uses, are its own.
    const std::string exe = joinPath(installDir, "Velmora.exe");
    for (GUID folder : {FOLDERID_Programs, FOLDERID_Desktop}) {
        std::string where = knownFolder(folder);
        if (where.empty()) continue;
        std::string link = joinPath(where, "Velmora.lnk");
        if (samePlace(shortcutTarget(link), exe)) deleteFile(link);
    }
    const std::string entry = entryFolder();
    const bool entryOurs = samePlace(entry, installDir);
    const bool otherInstalled =
        !entry.empty() && !entryOurs && (onNetworkVolume(entry) || isFile(joinPath(entry, "Velmora.exe")));
    // A data folder that holds the installation, or lies inside it, would take the
    // user's other files there with it.
    std::string data = dataDir();
    if (!otherInstalled && !data.empty() && equalFold(baseName(data), "Velmora") && !foldersOverlap(data, installDir))
        deleteDataDir(data);
    // The user's own settings (updates turned off) belong to the data as much.
    if (!otherInstalled) regDelete(settingsKey);
    deleteFile(joinPath(installDir, "Velmora.ico"));
    deleteFile(joinPath(installDir, "velmora.dat"));
    // Last: a removal that stops before here can be started again from the entry.
    if (entryOurs) regDelete(uninstallKey);
    notifyShellOfChanges();
    return true;
}

void startSelfDelete(const std::string& installDir) {
    SelfDelete cmd = selfDeleteCommand(systemDir(), installDir);
    if (!cmd.program.empty()) startProcess(cmd.program, cmd.commandLine, cmd.workDir, CREATE_NO_WINDOW, true);
}

int uninstallSilently(const std::string& installDir, const SetupOptions& options) {
    openSetupLog(options.log.value_or(""));
    setupLog({"Velmora ", appVersion, ", silent uninstall of ", installDir});
    if (options.error) {
        setupLog({"refused: ", options.error->arg, ": ", options.error->reason});
        setupLog({"exit 87"});
        return exitBadArguments;
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!removeInstallation(installDir, [] { return false; })) {
        setupLog({"failed: a copy of Velmora still runs from ", installDir, " and did not close; nothing was removed"});
        setupLog({"exit 1603"});
        return exitFailed;
    }
    // What could not go is named, so that an administrator can see to it.
    bool all = true;
    auto stayed = [&](const std::string& what) {
        setupLog({"stayed: ", what});
        all = false;
    };
    for (const char* name : {"Velmora.ico", "velmora.dat"})
        if (isFile(joinPath(installDir, name))) stayed(joinPath(installDir, name));
    if (samePlace(entryFolder(), installDir)) stayed("the uninstall entry");
    setupLog({"removed; Velmora.exe and its folder go once this process has ended"});
    startSelfDelete(installDir);
    setupLog({all ? "exit 0" : "exit 1603"});
    return all ? exitOk : exitFailed;
}

void uninstall(const std::string& installDir) {
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Marked before the question: another uninstaller that gets its Yes first does not
    // wait for this one.
    markAsUninstaller();
    if (msgBox(nullptr, curLang.UninstallAsk, "Velmora", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    // Cancel leaves everything as it was.
    if (!removeInstallation(installDir, askRetry)) return;
    msgBox(nullptr, curLang.UninstallDone, "Velmora", MB_ICONINFORMATION);
    startSelfDelete(installDir);
}
