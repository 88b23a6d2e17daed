#include "uninstall.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "datadir.h"
#include "install.h"
#include "lang.h"
#include "shell.h"
#include "strutil.h"
#include "win.h"

SelfDelete selfDeleteCommand(const std::string& comSpec, const std::string& installDir) {
    SelfDelete s;
    s.program = comSpec.empty() ? "C:\\Windows\\System32\\cmd.exe" : comSpec;
    // The pause lets this process end first, so that its executable can go.
    s.commandLine = "cmd.exe /c ping 127.0.0.1 -n 3 > nul & del /f /q \"" + joinPath(installDir, "Velmora.exe") +
                    "\" & rmdir \"" + installDir + "\"";
    // The interpreter replaces %NAME% by a variable's value even inside quotes, so a
    // folder named like a variable would send del elsewhere (to another installation's
    // executable). A name it does not know stays as written: every text between two
    // percent signs is kept out of its environment.
    for (size_t open = installDir.find('%'), close; open != std::string::npos; open = close) {
        close = installDir.find('%', open + 1);
        if (close == std::string::npos) break;
        if (close > open + 1) s.unset.push_back(installDir.substr(open + 1, close - open - 1));
    }
    return s;
}

void uninstall(const std::string& installDir) {
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (msgBox(nullptr, curLang.UninstallAsk, "Velmora", MB_YESNO | MB_ICONQUESTION) != IDYES) return;

    for (GUID folder : {FOLDERID_Programs, FOLDERID_Desktop}) {
        std::string where = knownFolder(folder);
        if (!where.empty()) deleteFile(joinPath(where, "Velmora.lnk"));
    }
    regDelete(uninstallKey);
    std::string data = dataDir();
    if (equalFold(baseName(data), "Velmora")) deleteTree(data);
    deleteFile(joinPath(installDir, "Velmora.ico"));
    deleteFile(joinPath(installDir, "velmora.dat"));
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);

    msgBox(nullptr, curLang.UninstallDone, "Velmora", MB_ICONINFORMATION);
    SelfDelete cmd = selfDeleteCommand(envVar("ComSpec"), installDir);
    for (const std::string& name : cmd.unset) SetEnvironmentVariableW(u16(name), nullptr);
    startProcess(cmd.program, cmd.commandLine, "", CREATE_NO_WINDOW, true);
}
