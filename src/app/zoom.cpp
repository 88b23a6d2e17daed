#include "zoom.h"

#include <windows.h>

#include "appstate.h"
#include "com.h"
#include "datadir.h"
#include "numbers.h"
#include "paths.h"
#include "webview.h"
#include "win.h"

double zoom = defaultZoom;

double loadZoom() {
    std::string dir = dataDir();
    if (dir.empty()) return defaultZoom;
    auto text = readFile(joinPath(dir, "zoom.txt"), smallFileLimit);
    if (!text) return defaultZoom;
    return parseZoom(*text).value_or(defaultZoom);
}

void applyZoom() {
    if (!controller) return;
    double current = 0;
    comCall(controller, slot::get_ZoomFactor, &current);
    if (!sameZoom(current, zoom)) comCall(controller, slot::put_ZoomFactor, zoom);
}

intptr_t zoomChanged(void*, void* sender, void*) {
    double factor = 0;
    if (comCall(sender, slot::get_ZoomFactor, &factor) != S_OK) return S_OK;
    if (!zoomAccepted(factor) || sameZoom(factor, zoom)) return S_OK;
    zoom = factor;
    std::string dir = dataDir();
    if (dir.empty()) return S_OK;
    makeDirs(dir);
    // A new file renamed over the old, as the window file: a crash mid-write leaves the
    // old factor, and a link at the name is replaced, not written through.
    writeNewFile(joinPath(dir, "zoom.txt"), formatZoom(factor));
    return S_OK;
}

intptr_t navigationCompleted(void*, void*, void*) {
    applyZoom();
    return S_OK;
}
