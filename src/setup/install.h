// The installation worker, what it reports, and the start of the installed copy.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The wizard's messages from its worker, posted, never sent: percentage in wParam; then
// exactly one msgDone as the worker's last message, wParam 1 (installed) or 0 (failed)
// and lParam the InstallFailure.
constexpr UINT msgProgress = WM_APP + 1;
constexpr UINT msgDone = WM_APP + 2;

// The uninstall entry under HKEY_CURRENT_USER, written here and removed by uninstall.
inline constexpr const char* uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";
// The user's own settings under HKEY_CURRENT_USER (Updates: 0 turns the update checks off).
inline constexpr const char* settingsKey = "Software\\Velmora";

// Why an install failed, as the user is told: the folder cannot take an installation
// (another one is to be chosen), or the disk is full, a file is held by another program,
// access was denied, or anything else (trying again may help).
enum class InstallFailure : uint8_t { none, folder, diskFull, inUse, denied, other };
// The reason a Windows error gives, for a step that is not the folder's own.
InstallFailure failureOf(uint32_t error);

struct InstallResult {
    InstallFailure failure = InstallFailure::none;
    const char* step = ""; // the step that failed
    uint32_t error = 0;    // its Windows error
    bool ok() const { return failure == InstallFailure::none; }
};

struct InstallJob {
    std::string dir;          // absolute, ends in Velmora
    bool desktop = true;      // the desktop shortcut made, or an earlier one of ours removed
    std::string code;         // the language the marker names
    std::string earlierDir;   // the installation already there, when it is in another folder
    bool pauses = true;       // each step boundary shown for a moment, for a person watching
    // At each step boundary: the percentage done and the step that begins, with context.
    void (*progress)(void* context, int percent, const char* step) = nullptr;
    void* context = nullptr;
    // A step whose failure does not fail the install (a shortcut, the entry), and why.
    void (*passedOver)(const char* step, uint32_t error) = nullptr;
};

// The desktop's Velmora.lnk, found or not; empty when the desktop is unknown.
std::string desktopShortcut();
// Whether the desktop's Velmora.lnk starts exe (COM initialised on the calling thread).
bool desktopShortcutStarts(const std::string& exe);
// Installs on the calling thread, COM initialised there. A failure undoes what the run
// did: an upgrade leaves the earlier installation as it was, a fresh install removes
// what it made, the folders it made included. Nothing an interrupted earlier run left
// (isLeftoverName) stays in the folder.
InstallResult install(const InstallJob& job);
// The wizard's worker: install, posting msgProgress to `window` at each step and msgDone
// last.
void installPosting(HWND window, const InstallJob& job);

// Writes the bytes of `from` as a new file at `to` (made anew, never written through
// whatever stood there); false when either step fails, with the last error set.
bool writeCopy(const std::string& from, const std::string& to);
void startInstalled(const std::string& dir);
// The language marker in an installation folder, its white space trimmed; nothing when
// it cannot be read.
std::optional<std::string> readMarker(const std::string& dir);
// The executables in dir that an upgrade renamed aside while they still ran (see
// isAsideName): regular files only, never links or folders.
std::vector<std::string> asideFiles(const std::string& dir);
// Deletes them, quietly: one still running stays for a later try. One that another
// process holds without sharing it (a scanner) is tried again for up to `patience` ms.
// Never this process's own executable.
void deleteAsideFiles(const std::string& dir, uint64_t patience = 0);
// Deletes every file in dir of the installation's own naming that an interrupted install
// left (isLeftoverName), as deleteAsideFiles does, but the one named `except`; nothing
// else in the folder.
void deleteLeftovers(const std::string& dir, uint64_t patience = 0, std::string_view except = {});
// The access list of a folder the installation makes, as SDDL: full control for the
// user (by SID), SYSTEM and Administrators, inherited by what is made inside, and
// nothing inherited from the parent.
std::string protectedFolderSddl(const std::string& userSid);
