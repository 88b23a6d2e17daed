// What an installation leaves behind, checked from outside, and the installation
// worker run on its own: shared by the install and uninstall tests.
#pragma once
#include <source_location>
#include <string>
#include <vector>

#include "driver.h"

namespace inst {

extern const std::wstring uninstallKey;
// A blank and letters beyond Latin, for every path an installation writes. Inline, so
// that the tests' own globals built from it are made after it.
inline const std::wstring oddParent = L"C:\\Users Ş\\بەرنامە ڤ";

// A copy of the real executable in dir, started there: without its marker it runs as
// the installer and keeps its language window open, so its file stays in use.
drv::Proc startInstalledCopy(const std::wstring& dir);

// The files beside the executable that an upgrade renamed aside ("Velmora.exe.old.*").
std::vector<std::wstring> leftAside(const std::wstring& dir);

// The icon file as committed: what the installer must write, byte for byte.
std::string committedIcon();

std::wstring startMenuLink();
std::wstring desktopLink();

// The worker's progress steps in order, up to and including lastPercent.
std::vector<int> stepsUpTo(int lastPercent = 100);
// The worker's messages in order: "progress N" and "done 1", or "done 0 REASON" (folder,
// disk-full, in-use, denied, other).
std::vector<std::string> progressUpTo(int lastPercent);
std::vector<std::string> successMessages();

// Runs the worker through the probe program (exe: the probe, wherever it was copied)
// into dir, and gives back what it posted. The run is ended at the deadline.
std::vector<std::string> runWorker(const std::wstring& dir, bool desktop, const std::string& lang,
                                   const std::wstring& exe = drv::installProbeExe(),
                                   std::source_location at = std::source_location::current());
// Milliseconds from the worker's start to each message, in order.
std::vector<double> lastRunTimes();

// The three files, the shortcuts (the desktop one only when wanted) and the eleven values
// of the uninstall entry, with their exact types and data.
void expectInstalled(const std::wstring& dir, const std::string& lang, const std::string& exeBytes,
                     bool desktop, std::source_location at = std::source_location::current());
// Nothing of an installation but what is named outside it: shortcuts and entry.
void expectNoShortcutsOrEntry(std::source_location at = std::source_location::current());

} // namespace inst
