// Finding the installed browser runtime's own library, without its loader library:
// where its updater records it in the registry, then its installation folders.
#pragma once
#include <windows.h>

#include <string>

// Full path of the newest usable EmbeddedBrowserWebView.dll (x64), or empty.
std::string webview2Dll();
