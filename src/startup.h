// Process start: the fixed initialisation order and the choice of role.
#pragma once
#include <string>
#include <string_view>
#include <vector>

enum class Role { installer, app, uninstaller };

// Installed means: the marker beside the executable could be read and the executable
// is named Velmora.exe in any letter case. Only an installed copy reads its arguments,
// and only the exact "--uninstall" means anything.
Role chooseRole(bool markerRead, std::string_view exePath, const std::vector<std::string>& args);

// Keeps DLLs that sit beside the executable (a download folder) from ever being
// loaded by name: only the system folder is searched.
void restrictDllSearch();
// Initialisation that precedes every role, in its fixed order.
void startUp();
// Picks the role and runs it to its end; the process's exit code (a silent install's
// says how it went, every other role ends with 0).
int runRole();
