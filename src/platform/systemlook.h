// Whether the system's high-contrast mode is on, and the system's colours. It stands
// alone in the core library, so that a test build can link its own in its place.
#pragma once
#include "colours.h"

struct SystemLook {
    bool highContrast = false;
    SystemColours colours{};
};

// Read anew at each call: the user may switch the mode or the scheme at any moment.
SystemLook systemLook();
