#include "install.h"

#include "ui.h"

// Until the real worker lands: report failure at once, as a worker that could not
// create the folder would.
void install(std::string, bool) {
    PostMessageW(wizWnd, msgProgress, 5, 0);
    PostMessageW(wizWnd, msgDone, 0, 0);
}

void startInstalled(const std::string&) {}
