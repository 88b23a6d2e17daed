// The installed app: one window that hosts the service's home page in the browser
// runtime's web view.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "appstate.h"

// The whole app: runs until its window is gone or the browser fallback has taken over.
void runApp();
// The app window's procedure: the view follows the window's size and focus, F11 toggles
// full screen, and closing shuts the view down and ends the app.
LRESULT CALLBACK appProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// Completion and event handlers handed to the runtime.
intptr_t envCreated(void* self, void* error, void* environment);
intptr_t controllerCreated(void* self, void* error, void* ctl);
// A top-level navigation of the main view (each redirect again) that would leave the
// service's hosts and the pop-up hosts is cancelled; a web address among them goes to the
// default browser instead, at most three in ten seconds. The own offline page is let be.
intptr_t navigationStarting(void* self, void* sender, void* args);
// Requests the user made: web addresses go to the default browser (or a pop-up, for the
// pop-up hosts), unless the app is ending. Those a script made go nowhere.
intptr_t newWindowRequested(void* self, void* sender, void* args);
intptr_t titleChanged(void* self, void* sender, void* unused);
// A navigation of the view completed: the page answers again (a hang is over), and the
// zoom in force is set back.
intptr_t viewNavigated(void* self, void* sender, void* args);
// A browser or renderer process of the current view failed: reload, start the runtime
// again, or hand over to the browser fallback when it keeps exiting; a renderer that
// stops answering is reloaded once its hang has gone on for 30 s. Failures of any other
// view are ignored.
intptr_t processFailed(void* self, void* sender, void* args);

// Adds a failure at `now` (milliseconds) to the earlier ones in `times`, forgetting
// those a minute old; true when it makes `limit` failures within one minute.
bool failedTooOften(std::vector<uint64_t>& times, uint64_t now, size_t limit);
