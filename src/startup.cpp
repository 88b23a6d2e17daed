#include "startup.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include "app.h"
#include "chooser.h"
#include "com.h"
#include "install.h"
#include "lang.h"
#include "paths.h"
#include "ui.h"
#include "unicode.h"
#include "uninstall.h"
#include "win.h"
#include "wizard.h"
#include "zoom.h"

Role chooseRole(bool markerRead, std::string_view exePath, const std::vector<std::string>& args) {
    if (!markerRead || !equalFold(baseName(exePath), "Velmora.exe")) return Role::installer;
    for (const std::string& a : args)
        if (a == "--uninstall") return Role::uninstaller;
    return Role::app;
}

void restrictDllSearch() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }

void startUp() {
    initHandlers();
    zoom = loadZoom();
    buildLangs();
    curLang = langs["ckb"];
}

namespace {

std::vector<std::string> arguments() {
    std::vector<std::string> out;
    int n = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &n);
    if (!argv) return out;
    for (int i = 1; i < n; i++) out.push_back(wstr(argv[i]));
    LocalFree(argv);
    return out;
}

void runInstaller() {
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&icc);
    initUI();
    if (chooseLanguage()) runWizard();
}

} // namespace

void runRole() {
    std::string exe = exePath();
    std::string dir(dirName(exe));
    // Without our own path there is no folder to look in: that is the installer.
    auto code = exe.empty() ? std::nullopt : readMarker(dir);
    Role role = chooseRole(code.has_value(), exe, arguments());
    if (role == Role::installer) {
        runInstaller();
        return;
    }
    if (langs.count(*code)) curLang = langs[*code];
    if (role == Role::uninstaller) {
        uninstall(dir);
        return;
    }
    // Executables an upgrade renamed aside while they ran: gone once those have ended.
    deleteAsideFiles(dir);
    runApp();
}
