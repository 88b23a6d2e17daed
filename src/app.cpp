#include "app.h"

#include "fallback.h"

HWND appWnd;

// Without a web view host yet, the app reaches the service through a browser.
void runApp() { launchApp(); }
