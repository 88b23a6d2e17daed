// The installation worker and its messages to the wizard, and the start of the
// installed copy from the wizard's last page.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Posted to wizWnd, never sent: percentage in wParam; then exactly one msgDone with
// wParam 1 (installed) or 0 (failed) as the worker's last message.
constexpr UINT msgProgress = WM_APP + 1;
constexpr UINT msgDone = WM_APP + 2;

// The uninstall entry under HKEY_CURRENT_USER, written here and removed by uninstall.
inline constexpr const char* uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

// Runs on its own thread from start to end; dir is absolute and ends in Velmora.
void install(std::string dir, bool desktop);
// Writes the bytes of `from` as a new file at `to` (made anew, never written through
// whatever stood there); false when either step fails.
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
// The access list of a folder the installation makes, as SDDL: full control for the
// user (by SID), SYSTEM and Administrators, inherited by what is made inside, and
// nothing inherited from the parent.
std::string protectedFolderSddl(const std::string& userSid);
