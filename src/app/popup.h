// Pop-up windows of the app. A page on a host the build names (a sign-in page, say) that
// asks for a new window gets one of the app's own, with a view on the app's profile that
// the runtime hands the page's new window to, so that the page can report back to the
// page that opened it and close itself.
#pragma once
#include "com.h"

// At most this many are open at once; a request beyond them goes to the default browser.
inline constexpr int mostPopups = 4;

// Takes a page's new-window request (its event arguments), which opensInPopup allows:
// an owned window centred on the app window, sized as the page asks within the work
// area, whose view the request gets before it goes on. The pop-up's own page's requests
// go to newWindowRequested, as the app's do. True when it is under way; false when there
// is no room or nothing to make it with, and the request is the caller's.
bool openPopup(void* args, HandlerFn newWindowRequested);
// Closes every pop-up: their runtime has gone.
void closePopups();
