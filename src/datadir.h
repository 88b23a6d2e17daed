// The per-user data folder: the web view's profile and the saved zoom.
#pragma once
#include <string>

// LOCALAPPDATA\Velmora, or the temporary folder's Velmora where that variable is
// empty. Creates nothing.
std::string dataDir();
