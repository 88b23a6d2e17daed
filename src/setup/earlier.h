// The installation already on the machine, found when the installer runs again.
#pragma once
#include <optional>
#include <string>

struct Earlier {
    std::string dir;  // as the uninstall entry names it
    std::string code; // its language
};

// The folder the uninstall entry names, when it holds Velmora.exe and a marker that
// names a language; nothing otherwise, and nothing for a folder on a network volume,
// which is never touched.
std::optional<Earlier> earlierInstallation();
