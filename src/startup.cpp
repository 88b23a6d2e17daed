#include "startup.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "app.h"
#include "chooser.h"
#include "cmdline.h"
#include "com.h"
#include "install.h"
#include "lang.h"
#include "paths.h"
#include "setupargs.h"
#include "setuplock.h"
#include "setuplog.h"
#include "ui.h"
#include "unicode.h"
#include "unattended.h"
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
    curLang = *findLang("ckb");
}

namespace {

std::vector<std::string> arguments() {
    std::vector<std::string> out;
    for (const std::u16string& a : splitCommandLine(reinterpret_cast<const char16_t*>(GetCommandLineW())))
        out.push_back(utf16ToUtf8(a));
    return out;
}

// The common controls (the wizard's progress bar), version 6 as the manifest asks: loaded
// by name, so that the side-by-side version is the one found.
void initCommonControls() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    if (auto init = systemFunction<decltype(InitCommonControlsEx)>(L"comctl32.dll", "InitCommonControlsEx"))
        init(&icc);
}

int runInstaller(const std::vector<std::string>& args) {
    SetupOptions options = parseSetupArgs(args);
    if (options.silent && options.uninstall) {
        // No marker beside this copy: nothing installed here to remove, which is what
        // was asked for. Installing instead would be the opposite.
        openSetupLog(options.log.value_or(""));
        setupLog({"nothing to uninstall: no installation beside ", exePath()});
        setupLog({"exit 0"});
        return exitOk;
    }
    if (options.silent) return runSilentInstall(options);
    // A second wizard would install into the same places at the same time.
    if (!claimSetup()) {
        bringSetupForward();
        return 0;
    }
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    initCommonControls();
    initUI();
    // A language given on the command line is the user's choice already made.
    if (const Lang* given = findLang(options.lang.value_or(""))) curLang = *given;
    else if (!chooseLanguage()) return 0;
    runWizard(options.dir, options.desktopIcon);
    return 0;
}

} // namespace

int runRole() {
    std::string exe = exePath();
    std::string dir(dirName(exe));
    // Without our own path there is no folder to look in: that is the installer.
    auto code = exe.empty() ? std::nullopt : readMarker(dir);
    std::vector<std::string> args = arguments();
    Role role = chooseRole(code.has_value(), exe, args);
    if (role == Role::installer) return runInstaller(args);
    if (const Lang* marked = findLang(*code)) curLang = *marked;
    if (role == Role::uninstaller) {
        SetupOptions options = parseSetupArgs(args);
        if (options.silent) return uninstallSilently(dir, options);
        uninstall(dir);
        return 0;
    }
    // Executables an upgrade renamed aside while they ran: gone once those have ended.
    deleteAsideFiles(dir);
    runApp();
    return 0;
}
