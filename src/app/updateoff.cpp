// The update hooks of a build without VELMORA_UPDATE_URL: no update code runs. An
// executable that updates links src/app/update.cpp, whose hooks take the place of these.
#include "update.h"

bool updateAtStart() { return false; }
void updatePageLoaded() {}
void updateSessionEnding() {}
void updateAtClose() {}
