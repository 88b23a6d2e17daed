#include "unattended.h"

#include <windows.h>
#include <objbase.h>

#include "datadir.h"
#include "earlier.h"
#include "install.h"
#include "lang.h"
#include "paths.h"
#include "settings.h"
#include "setuplock.h"
#include "setuplog.h"
#include "shell.h"
#include "unicode.h"
#include "win.h"

namespace {

// The local system account, as a deployment tool's system context runs it: a per-user
// install would land in the system's own profile, where no user ever sees it.
constexpr const char* localSystemSid = "S-1-5-18";

int finish(int code) {
    setupLog({"exit ", std::to_string(code)});
    return code;
}

int exitCodeOf(const InstallResult& r) {
    if (r.ok()) return exitOk;
    return r.failure == InstallFailure::diskFull ? exitDiskFull : exitFailed;
}

} // namespace

int runSilentInstall(const SetupOptions& options) {
    openSetupLog(options.log.value_or(""));
    setupLog({"Velmora ", appVersion, ", silent install"});
    // Nothing is written for a command line that is not understood: a deployment tool
    // reads the code, the administrator the log.
    if (options.error) {
        setupLog({"refused: ", options.error->arg, ": ", options.error->reason});
        return finish(exitBadArguments);
    }
    if (currentUserSid() == localSystemSid) {
        setupLog({"refused: Velmora installs per user; run it in the user's context, not as the local system account"});
        return finish(exitFailed);
    }
    if (!claimSetup()) {
        setupLog({"another Velmora installer is running; try again when it has ended"});
        return finish(exitAnotherSetup);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    // What is not given comes from the installation already there, else the wizard's
    // defaults, so that an upgrade is the same command run again.
    auto earlier = earlierInstallation();
    InstallJob job;
    if (options.dir) {
        job.dir = *options.dir;
    } else if (earlier) {
        auto folder = installFolder(earlier->dir);
        if (folder) job.dir = *folder;
    }
    if (job.dir.empty()) {
        auto folder = installFolder(defaultDirFrom(envVar("LOCALAPPDATA"), envVar("USERPROFILE")));
        if (!folder) {
            setupLog({"failed: no folder given, and none to propose (LOCALAPPDATA and USERPROFILE are not set)"});
            return finish(exitFailed);
        }
        job.dir = *folder;
    }
    // Uninstalling deletes the data folder with all it holds.
    if (foldersOverlap(job.dir, dataDir())) {
        setupLog({"refused: ", job.dir, ": the folder holds the data folder or lies inside it"});
        return finish(exitBadArguments);
    }
    job.code = options.lang.value_or(earlier ? earlier->code : "ckb");
    if (const Lang* l = findLang(job.code)) curLang = *l;
    job.desktop = options.desktopIcon.value_or(earlier ? desktopShortcutStarts(joinPath(earlier->dir, "Velmora.exe")) : true);
    if (earlier) job.earlierDir = earlier->dir;
    job.pauses = false;
    setupLog({"installing into ", job.dir, " in ", job.code, job.desktop ? ", with" : ", without", " a desktop shortcut",
              earlier ? ", over the installation in " : "", earlier ? earlier->dir : ""});
    job.progress = [](void*, int percent, const char* step) { setupLog({std::to_string(percent), "% ", step}); };
    job.passedOver = [](const char* step, uint32_t error) {
        setupLog({"passed over: ", step, ": ", error ? errorText(error) : "not made"});
    };
    InstallResult r = install(job);
    if (!r.ok()) {
        setupLog({"failed: ", r.step, ": ", errorText(r.error),
                  earlier ? "; the earlier installation is as it was" : "; nothing of it stays"});
        return finish(exitCodeOf(r));
    }
    if (options.noUpdates) {
        if (HKEY key = regOpen(settingsKey)) {
            regSetDword(key, "Updates", 0);
            RegCloseKey(key);
            setupLog({"updates turned off"});
        }
    }
    setupLog({"installed"});
    if (options.launch) {
        startInstalled(job.dir);
        setupLog({"started ", joinPath(job.dir, "Velmora.exe")});
    }
    return finish(exitOk);
}
