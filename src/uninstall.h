// Removal of an installation, run by the installed copy with "--uninstall".
#pragma once
#include <string>

void uninstall(const std::string& installDir);
