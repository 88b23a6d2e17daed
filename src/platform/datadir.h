// The per-user data folder: the web view's profile and the saved zoom.
#pragma once
#include <string>

// LOCALAPPDATA\Velmora, or the temporary folder's Velmora where that variable is empty
// or relative (a relative one would point wherever the process happens to start); a
// relative TMP, TEMP or USERPROFILE counts as unset for the temporary folder. Empty
// when nothing gives an absolute folder: then nothing is read, written or removed
// there. Creates nothing.
std::string dataDir();
