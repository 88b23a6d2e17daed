// The installation worker and its messages to the wizard, and the start of the
// installed copy from the wizard's last page.
#pragma once
#include <windows.h>

#include <string>

// Posted to wizWnd, never sent: percentage in wParam; then exactly one msgDone with
// wParam 1 (installed) or 0 (failed) as the worker's last message.
constexpr UINT msgProgress = WM_APP + 1;
constexpr UINT msgDone = WM_APP + 2;

// Runs on its own thread from start to end; dir is absolute and ends in Velmora.
void install(std::string dir, bool desktop);
void startInstalled(const std::string& dir);
