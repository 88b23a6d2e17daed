// Per-user shell folders, shortcut files and registry keys: the pieces the
// installation worker and the uninstaller are built from; and the shell's browser open.
// Nothing here needs administrator rights, and nothing reports an error text. The shell's
// library is bound at first use: the app's start does not load it.
#pragma once
#include <windows.h>
#include <knownfolders.h>

#include <cstdint>
#include <string>
#include <string_view>

// The folder's full path; empty when the system does not know or cannot resolve it.
std::string knownFolder(GUID id);
// Writes a .lnk through the shell's link object; COM must be initialised on the
// calling thread. True only when the file was saved.
bool makeShortcut(const std::string& link, const std::string& target, const std::string& args,
                  const std::string& workDir, const std::string& icon, const std::string& description);
// The file a .lnk points at, as its item list names it, without looking for it on disk;
// empty when the file is no shortcut or points at no file. COM must be initialised.
std::string shortcutTarget(const std::string& link);
// Tells the shell that shortcuts and program entries changed, so that it shows them anew.
void notifyShellOfChanges();
// The shell's folder picker, titled, owned by `owner`: the folder chosen, or empty when
// the user cancelled or chose something that is no folder. COM must be initialised.
std::string pickFolder(HWND owner, std::string_view title);
// Hands an address to the default browser (the shell's open verb). The caller has checked
// that it is a web address: any other scheme could start any program registered for it.
void openInBrowser(std::string_view address);

// Creates or opens a key under HKEY_CURRENT_USER (missing parents too); null on
// failure. The caller closes it with RegCloseKey.
HKEY regOpen(const std::string& subkey);
// REG_SZ, counted in UTF-16 units with the terminating NUL. Failures are silent; a
// name or value holding a NUL character is not written at all.
void regSetString(HKEY key, const std::string& name, const std::string& value);
void regSetDword(HKEY key, const std::string& name, uint32_t value);
// Removes the key under HKEY_CURRENT_USER with all its values and subkeys; silent.
void regDelete(const std::string& subkey);
// One REG_SZ value of at most 1023 units; empty on any failure (missing, another type,
// too long).
std::string regString(HKEY root, const char* subkey, const char* name);
