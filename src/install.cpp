#include "install.h"

#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include "assets.h"
#include "cmdline.h"
#include "lang.h"
#include "paths.h"
#include "running.h"
#include "settings.h"
#include "shell.h"
#include "ui.h"
#include "unicode.h"
#include "win.h"

namespace {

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
    regSetString(key, "DisplayVersion", appVersion);
    regSetString(key, "Publisher", "Velmora");
    regSetString(key, "URLInfoAbout", siteUrl);
    regSetString(key, "InstallLocation", dir);
    regSetString(key, "UninstallString", "\"" + exe + "\" --uninstall");
    regSetDword(key, "NoModify", 1);
    regSetDword(key, "NoRepair", 1);
    regSetDword(key, "EstimatedSize", 4096);
    RegCloseKey(key);
}

// Puts this executable in place of the installed one, so that an executable stays at
// exe at every moment, old or new. The new bytes are written beside it first: a write
// that fails (a full disk, a folder in the way) leaves the installation and its running
// copies as they were. Then the running copies are closed; one that stays (hung,
// without a window, started from a share) keeps its file, renamed aside, since a
// running executable cannot be replaced but can be renamed (its next start, or the
// uninstaller, deletes it). Should the new file still not take the name, the one set
// aside gets it back.
bool replaceExecutable(const std::string& exe) {
    const std::string fresh = exe + ".new";
    if (!writeCopy(exePath(), fresh)) return false;
    // No copy runs from exe now: a refusal is another program holding it for a moment.
    auto putInPlace = [&] { return retryWhileHeld([&] { return moveReplace(fresh, exe); }, true); };
    if (closeRunningCopies({exe})) return putInPlace();
    // On a share, where copies are not looked for, nothing may hold the file after all.
    if (moveReplace(fresh, exe)) return true;
    const std::string aside = exe + ".old" + uniqueSuffix();
    if (!retryWhileHeld([&] { return moveReplace(exe, aside); }, false)) return false;
    if (putInPlace()) return true;
    retryWhileHeld([&] { return moveReplace(aside, exe); }, false);
    return false;
}

} // namespace

std::vector<std::string> asideFiles(const std::string& dir) {
    std::vector<std::string> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW(u16(joinPath(dir, "Velmora.exe.old*")), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string name = wstr(fd.cFileName);
        // A link could lead anywhere, and a folder is no file of ours.
        if (!(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) && isAsideName(name))
            out.push_back(joinPath(dir, name));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

void deleteAsideFiles(const std::string& dir, uint64_t patience) {
    std::string self = exePath();
    for (const std::string& f : asideFiles(dir))
        if (!sameFile(f, self)) retryWhileHeld([&] { return deleteFile(f); }, false, patience);
}

bool writeCopy(const std::string& from, const std::string& to) {
    auto data = readFile(from);
    return data && writeNewFile(to, *data);
}

std::string protectedFolderSddl(const std::string& userSid) {
    // Protected (P): nothing inherited from a parent that other accounts may write to;
    // what is made inside inherits (OICI) full control (FA) for these three alone.
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + userSid + ")";
}

namespace {

std::string currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::string sid;
    alignas(TOKEN_USER) BYTE buf[256];
    DWORD size = 0;
    wchar_t* text = nullptr;
    if (GetTokenInformation(token, TokenUser, buf, sizeof buf, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf)->User.Sid, &text)) {
        sid = wstr(text);
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

// Makes dir and its missing parents with the protected access list. Without the user's
// identity there is no list to give, and the folders inherit as any other would.
bool makeInstallDirs(const std::string& dir) {
    std::string sid = currentUserSid();
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    if (!sid.empty())
        ConvertStringSecurityDescriptorToSecurityDescriptorW(u16(protectedFolderSddl(sid)), SDDL_REVISION_1,
                                                             &sa.lpSecurityDescriptor, nullptr);
    bool ok = makeDirs(dir, sa.lpSecurityDescriptor ? &sa : nullptr);
    LocalFree(sa.lpSecurityDescriptor);
    return ok;
}

} // namespace

void install(std::string dir, bool desktop) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    progress(5);
    // Writes through a junction or link would land wherever it points.
    if (isLink(dir) || !makeInstallDirs(dir)) return done(false);
    progress(15);
    std::string exe = joinPath(dir, "Velmora.exe");
    // Run from the target itself, however its path is spelled: the file is already
    // there, and in use.
    if (!sameFile(exePath(), exe) && !replaceExecutable(exe)) return done(false);
    progress(40);
    auto icon = builtinFile("assets/Velmora.ico");
    if (!icon || !writeNewFile(joinPath(dir, "Velmora.ico"), *icon)) return done(false);
    if (!writeNewFile(joinPath(dir, "velmora.dat"), curLang.Code)) return done(false);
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

std::optional<std::string> readMarker(const std::string& dir) {
    auto marker = readFile(joinPath(dir, "velmora.dat"), smallFileLimit);
    if (!marker) return std::nullopt;
    return std::string(trimSpace(*marker));
}

void startInstalled(const std::string& dir) {
    std::string exe = joinPath(dir, "Velmora.exe");
    startProcess(exe, quoteArg(exe), dir);
}
