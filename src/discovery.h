// Finding the installed browser runtime's own library, without its loader library:
// where its updater records it in the registry, then its installation folders.
#pragma once
#include <windows.h>

#include <string>

// One REG_SZ value of at most 1023 units; empty on any failure (missing, another type,
// too long).
std::string regString(HKEY root, const char* subkey, const char* name);
// Full path of the newest usable EmbeddedBrowserWebView.dll (x64), or empty.
std::string webview2Dll();
