#include "install.h"

#include <objbase.h>
#include <sddl.h>

#include "assets.h"
#include "cmdline.h"
#include "paths.h"
#include "running.h"
#include "settings.h"
#include "shell.h"
#include "unicode.h"
#include "win.h"

InstallFailure failureOf(uint32_t error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return InstallFailure::diskFull;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return InstallFailure::inUse;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return InstallFailure::denied;
    }
    return InstallFailure::other;
}

namespace {

// The steps, as a log names them.
constexpr const char* stepFolder = "making the folder";
constexpr const char* stepExe = "writing Velmora.exe";
constexpr const char* stepFiles = "writing Velmora.ico and velmora.dat";
constexpr const char* stepStartMenu = "making the Start-menu shortcut";
constexpr const char* stepDesktop = "making the desktop shortcut";
constexpr const char* stepEntry = "writing the uninstall entry";
constexpr const char* stepEarlier = "removing the installation's files from the earlier folder";
constexpr const char* stepDone = "done";

InstallResult failed(const char* step, uint32_t error, InstallFailure failure) { return {failure, step, error}; }

// A file that could not be written where a folder stands in its place: that folder is
// no file of ours, and another installation folder is the way out.
InstallResult failedWriting(const char* step, const std::string& path, uint32_t error) {
    DWORD a = GetFileAttributesW(u16(path));
    bool folder = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
    return failed(step, error, folder ? InstallFailure::folder : failureOf(error));
}

bool exists(const std::string& path) { return GetFileAttributesW(u16(path)) != INVALID_FILE_ATTRIBUTES; }

// A regular file's bytes, to be put back; nothing for a missing file, a link or a folder.
std::optional<std::string> keptBytes(const std::string& path) {
    DWORD a = GetFileAttributesW(u16(path));
    if (a == INVALID_FILE_ATTRIBUTES || (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) return {};
    return readFile(path);
}

// What a run changed, so that a failure can give it back.
struct Undo {
    std::vector<std::string> madeFolders; // made by this run, outermost first
    std::string exe, fresh;               // the installed executable and the new one beside it
    std::string backup;                   // the earlier executable, renamed aside; empty if none
    DWORD attributes = 0;                 // its attributes before they were cleared
    bool wroteExe = false;
    std::string icon, marker;                      // their paths
    std::optional<std::string> oldIcon, oldMarker; // their earlier bytes, if they were files
    bool wroteIcon = false, wroteMarker = false;
};

void putBack(const std::string& path, const std::optional<std::string>& bytes) {
    if (bytes) writeNewFile(path, *bytes);
    else deleteFile(path);
}

void rollBack(const Undo& u) {
    if (u.wroteMarker) putBack(u.marker, u.oldMarker);
    if (u.wroteIcon) putBack(u.icon, u.oldIcon);
    if (!u.fresh.empty() && isFile(u.fresh)) deleteFile(u.fresh);
    if (!u.backup.empty()) {
        retryWhileHeld([&] { return moveReplace(u.backup, u.exe); }, true);
        SetFileAttributesW(u16(u.exe), u.attributes);
    } else if (u.wroteExe) {
        deleteFile(u.exe);
    }
    // Only the folders this run made, and only once empty: what the user put there stays.
    for (auto f = u.madeFolders.rbegin(); f != u.madeFolders.rend(); ++f) RemoveDirectoryW(u16(*f));
}

// Puts this executable in place of the installed one, so that an executable stays at
// exe at every moment, old or new. The new bytes are written beside it first: a write
// that fails (a full disk, a folder in the way) leaves the installation and its running
// copies as they were. Then the running copies are asked to close, and the installed
// file is renamed aside, which works even for one that stays running (hung, without a
// window, started from a share): a running executable cannot be replaced or deleted, but
// it can be renamed. The file set aside is the earlier executable until the install is
// complete; then it is deleted, or left for the next start to delete while it runs.
InstallResult replaceExecutable(Undo& u) {
    u.fresh = u.exe + ".new";
    if (!writeCopy(exePath(), u.fresh)) return failedWriting(stepExe, u.fresh, GetLastError());
    DWORD a = GetFileAttributesW(u16(u.exe));
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
        return failed(stepExe, ERROR_DIRECTORY, InstallFailure::folder);
    if (a != INVALID_FILE_ATTRIBUTES) {
        closeRunningCopies({u.exe});
        // A read-only file is replaced like any other (and given its attribute back on failure).
        if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(u16(u.exe), a & ~FILE_ATTRIBUTE_READONLY);
        const std::string backup = u.exe + ".old" + uniqueSuffix();
        // A program holding the file without sharing it (a scanner, for a moment after its
        // app has ended) is waited for.
        if (!retryWhileHeld([&] { return moveReplace(u.exe, backup); }, false)) {
            DWORD e = GetLastError();
            SetFileAttributesW(u16(u.exe), a);
            return failed(stepExe, e, failureOf(e));
        }
        u.backup = backup;
        u.attributes = a;
    }
    if (!retryWhileHeld([&] { return moveReplace(u.fresh, u.exe); }, false))
        return failedWriting(stepExe, u.exe, GetLastError());
    u.fresh.clear();
    u.wroteExe = true;
    return {};
}

bool makeShortcutIn(GUID folder, const std::string& dir) {
    std::string where = knownFolder(folder);
    if (where.empty()) return false;
    return makeShortcut(joinPath(where, "Velmora.lnk"), joinPath(dir, "Velmora.exe"), "", dir,
                        joinPath(dir, "Velmora.ico"), "Velmora");
}


bool writeUninstallEntry(const std::string& dir) {
    HKEY key = regOpen(uninstallKey);
    if (!key) return false;
    std::string exe = joinPath(dir, "Velmora.exe");
    regSetString(key, "DisplayName", "Velmora");
    regSetString(key, "DisplayIcon", joinPath(dir, "Velmora.ico"));
    regSetString(key, "DisplayVersion", appVersion);
    regSetString(key, "Publisher", "Velmora");
    regSetString(key, "URLInfoAbout", siteUrl);
    regSetString(key, "InstallLocation", dir);
    regSetString(key, "UninstallString", "\"" + exe + "\" --uninstall");
    regSetString(key, "QuietUninstallString", "\"" + exe + "\" --uninstall --silent");
    regSetDword(key, "NoModify", 1);
    regSetDword(key, "NoRepair", 1);
    regSetDword(key, "EstimatedSize", 4096);
    RegCloseKey(key);
    return true;
}

// The installation has moved: the earlier folder's own files go, and the folder too when
// nothing else is left in it. A copy that still runs from there keeps its file.
bool removeEarlierFiles(const std::string& dir) {
    std::vector<std::string> images = asideFiles(dir);
    const std::string exe = joinPath(dir, "Velmora.exe");
    images.push_back(exe);
    closeRunningCopies(images);
    bool ok = true;
    for (const char* name : {"Velmora.exe", "Velmora.ico", "velmora.dat"}) {
        std::string f = joinPath(dir, name);
        if (isFile(f) && !retryWhileHeld([&] { return deleteFile(f); }, false)) ok = false;
    }
    deleteLeftovers(dir, sharingPatience);
    RemoveDirectoryW(u16(dir));
    return ok;
}

} // namespace

namespace {

// The regular files in dir whose names `match` accepts: never links or folders.
template <typename Match>
std::vector<std::string> filesNamed(const std::string& dir, const char* pattern, Match match) {
    std::vector<std::string> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW(u16(joinPath(dir, pattern)), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string name = wstr(fd.cFileName);
        // A link could lead anywhere, and a folder is no file of ours.
        if (!(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) && match(name))
            out.push_back(joinPath(dir, name));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

void deleteAll(const std::vector<std::string>& files, uint64_t patience) {
    std::string self = exePath();
    for (const std::string& f : files) {
        if (sameFile(f, self)) continue;
        DWORD a = GetFileAttributesW(u16(f));
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(u16(f), a & ~FILE_ATTRIBUTE_READONLY);
        retryWhileHeld([&] { return deleteFile(f); }, false, patience);
    }
}

} // namespace

std::vector<std::string> asideFiles(const std::string& dir) {
    return filesNamed(dir, "Velmora.exe.old*", [](const std::string& n) { return isAsideName(n); });
}

void deleteAsideFiles(const std::string& dir, uint64_t patience) { deleteAll(asideFiles(dir), patience); }

void deleteLeftovers(const std::string& dir, uint64_t patience, std::string_view except) {
    deleteAll(filesNamed(dir, "*", [&](const std::string& n) { return isLeftoverName(n) && !equalFold(n, except); }),
              patience);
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

// Makes dir and its missing parents with the protected access list. Without the user's
// identity there is no list to give, and the folders inherit as any other would.
bool makeInstallDirs(const std::string& dir) {
    std::string sid = currentUserSid();
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, FALSE};
    auto convert = systemFunction<decltype(ConvertStringSecurityDescriptorToSecurityDescriptorW)>(
        L"advapi32.dll", "ConvertStringSecurityDescriptorToSecurityDescriptorW");
    if (!sid.empty() && convert)
        convert(u16(protectedFolderSddl(sid)), SDDL_REVISION_1, &sa.lpSecurityDescriptor, nullptr);
    bool ok = makeDirs(dir, sa.lpSecurityDescriptor ? &sa : nullptr);
    LocalFree(sa.lpSecurityDescriptor);
    return ok;
}

} // namespace

std::string desktopShortcut() {
    std::string desktop = knownFolder(FOLDERID_Desktop);
    return desktop.empty() ? std::string() : joinPath(desktop, "Velmora.lnk");
}

bool desktopShortcutStarts(const std::string& exe) {
    std::string link = desktopShortcut();
    return !link.empty() && isFile(link) && samePlace(shortcutTarget(link), exe);
}

InstallResult install(const InstallJob& job) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto progress = [&](int percent, const char* step) {
        if (job.progress) job.progress(job.context, percent, step);
        // Each step boundary is shown for a moment, so that the bar visibly moves.
        if (job.pauses) Sleep(220);
    };
    auto passedOver = [&](const char* step, uint32_t error) {
        if (job.passedOver) job.passedOver(step, error);
    };
    const std::string& dir = job.dir;
    Undo u;
    auto fail = [&](InstallResult r) {
        rollBack(u);
        return r;
    };
    progress(5, stepFolder);
    // Writes through a junction or link would land wherever it points.
    if (isLink(dir)) return fail(failed(stepFolder, ERROR_DIRECTORY, InstallFailure::folder));
    for (const std::string& f : folderChain(dir))
        if (!exists(f)) u.madeFolders.push_back(f);
    SetLastError(ERROR_DIRECTORY);
    if (!makeInstallDirs(dir)) {
        DWORD e = GetLastError();
        return fail(failed(stepFolder, e, e == ERROR_DISK_FULL ? InstallFailure::diskFull : InstallFailure::folder));
    }
    // What an interrupted run left goes before anything is written; a new executable of
    // an earlier run is replaced by this run's own (never deleted through a link there).
    deleteLeftovers(dir, 0, "Velmora.exe.new");
    progress(15, stepExe);
    u.exe = joinPath(dir, "Velmora.exe");
    // Run from the target itself, however its path is spelled: the file is already
    // there, and in use.
    if (!sameFile(exePath(), u.exe))
        if (InstallResult r = replaceExecutable(u); !r.ok()) return fail(r);
    progress(40, stepFiles);
    u.icon = joinPath(dir, "Velmora.ico");
    u.marker = joinPath(dir, "velmora.dat");
    u.oldIcon = keptBytes(u.icon);
    u.oldMarker = keptBytes(u.marker);
    auto icon = builtinFile("assets/Velmora.ico");
    if (!icon) return fail(failed(stepFiles, ERROR_RESOURCE_DATA_NOT_FOUND, InstallFailure::other));
    if (!writeNewFile(u.icon, *icon)) return fail(failedWriting(stepFiles, u.icon, GetLastError()));
    u.wroteIcon = true;
    if (!writeNewFile(u.marker, job.code)) return fail(failedWriting(stepFiles, u.marker, GetLastError()));
    u.wroteMarker = true;
    // From here on nothing fails the install: a shortcut or an entry that cannot be made
    // leaves a working app.
    progress(55, stepStartMenu);
    if (!makeShortcutIn(FOLDERID_Programs, dir)) passedOver(stepStartMenu, 0);
    progress(70, stepDesktop);
    if (job.desktop) {
        if (!makeShortcutIn(FOLDERID_Desktop, dir)) passedOver(stepDesktop, 0);
    } else {
        // Another program's or another installation's shortcut of that name stays.
        for (const std::string& dirOfOurs : {dir, job.earlierDir})
            if (!dirOfOurs.empty() && desktopShortcutStarts(joinPath(dirOfOurs, "Velmora.exe")))
                deleteFile(desktopShortcut());
    }
    progress(85, stepEntry);
    if (!writeUninstallEntry(dir)) passedOver(stepEntry, 0);
    notifyShellOfChanges();
    // Complete: the earlier executable is no longer needed. One still running stays set
    // aside, for its next start or the uninstaller to delete.
    if (!u.backup.empty()) deleteFile(u.backup);
    if (!job.earlierDir.empty() && !samePlace(job.earlierDir, dir) && !removeEarlierFiles(job.earlierDir))
        passedOver(stepEarlier, 0);
    progress(100, stepDone);
    if (job.pauses) Sleep(250);
    return {};
}

void installPosting(HWND window, const InstallJob& job) {
    InstallJob posting = job;
    posting.context = window;
    posting.progress = [](void* w, int percent, const char*) { PostMessageW(HWND(w), msgProgress, percent, 0); };
    InstallResult r = install(posting);
    PostMessageW(window, msgDone, r.ok() ? 1 : 0, static_cast<LPARAM>(r.failure));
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
