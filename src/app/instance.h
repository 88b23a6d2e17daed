// One app per data folder: a later start brings the running app's window to the front
// instead of starting a second app, with a second window and runtime, on the same browser
// profile.
#pragma once
#include <windows.h>

#include <string>

// What a later start sends the running app's window: come to the front, restored if
// minimised, in whatever state it was (maximised, full screen).
constexpr UINT msgActivate = WM_APP + 3;

// The session-local name the data folder's app is known by: the same for spellings that
// differ only in letter case, and free of the backslash a kernel object's name may not
// hold.
std::string instanceName(const std::string& dataDir);
// True when this start is the app of the data folder: no other runs, or the one that ran
// ended while this start waited for its window. False when another runs: its window has
// been brought to the front (or none came within a few seconds) and this start is to end.
bool claimInstance(const std::string& dataDir);
// Where later starts find the app window: set once it shows, cleared as it goes.
void publishWindow(HWND w);
