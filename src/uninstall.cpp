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
    startProcess(cmd.program, cmd.commandLine, "", CREATE_NO_WINDOW, true);
}
