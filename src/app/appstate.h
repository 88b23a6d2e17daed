// What the app's units share: its window and the runtime's objects in it. It sits below
// every unit that reads it (zoom, full screen, fallback, placement, the single instance),
// so that they import downward and the app itself sits on top.
#pragma once
#include <windows.h>

// The app window; null until it is made.
extern HWND appWnd;
// The runtime's controller (one reference of ours, never released) and its web view;
// null until the controller has arrived, and again while a restart is under way.
extern void* controller;
extern void* webview;
// The environment of the current start (one reference of ours): pop-ups get their views
// from it, so that they share the app's profile. Null until it has arrived.
extern void* environment;
// The app window is being destroyed, by the user or the system.
extern bool closing;
// The browser fallback has taken over (set once, by fallBack).
extern bool fellBack;
// The app has handed over to the browser or its window is going: no handler starts
// anything more, so that a completion still queued at the close opens nothing.
bool appEnding();
