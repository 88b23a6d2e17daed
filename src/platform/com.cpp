#include "com.h"

#include <objbase.h>

#include "win.h"

std::vector<void*> keepAlive;

namespace {

using QiFn = intptr_t (*)(void*, const void*, void**);
using RefFn = intptr_t (*)(void*);
QiFn qiEntry;
RefFn addRefEntry, releaseEntry;

// Any interface identifier gives the object itself: the runtime only asks for the
// handler interface it already expects, and nothing is counted.
intptr_t queryInterface(void* self, const void*, void** out) {
    if (out) *out = self;
    return S_OK;
}
intptr_t addRef(void*) { return 1; }
intptr_t release(void*) { return 1; }

} // namespace

void initHandlers() {
    qiEntry = queryInterface;
    addRefEntry = addRef;
    releaseEntry = release;
}

comHandler* newHandler(HandlerFn invoke, void* context) {
    void** table = new void*[4]{reinterpret_cast<void*>(qiEntry), reinterpret_cast<void*>(addRefEntry),
                                reinterpret_cast<void*>(releaseEntry), reinterpret_cast<void*>(invoke)};
    auto* h = new comHandler{table, context};
    keepAlive.push_back(table);
    keepAlive.push_back(h);
    return h;
}

std::optional<std::string> comString(void* obj, int slot) {
    wchar_t* s = nullptr;
    if (comCall(obj, slot, &s) != S_OK || !s) return std::nullopt;
    std::string text = wstr(s);
    CoTaskMemFree(s);
    return text;
}
