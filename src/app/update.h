// The signed self-update, as the app window's life calls it. A build without
// VELMORA_UPDATE_URL links src/app/updateoff.cpp, where each of these does nothing; one with
// it links src/app/update.cpp. Only the app role calls them.
#pragma once

// At start, before any window: cleans the update folder and, when a verified download
// was left by a close that never came (a shutdown), starts its installer with --launch.
// True when that installer now has the app's place and this start is to end.
bool updateAtStart();
// The main view's navigation completed: the first one arms the background check.
void updatePageLoaded();
// The session is ending (WM_QUERYENDSESSION, WM_ENDSESSION): nothing is installed now.
void updateSessionEnding();
// The app window is going (WM_DESTROY): a verified download's installer starts.
void updateAtClose();
