/*
 * Gives the WebView2 runtime its environment options through a COM object built by hand.
 * runtimeOptions stores both strings and returns the single static object, whose function table
 * the runtime then calls: getters hand out copies, setters refuse. The strings are shared without
 * a lock, so they are set before the runtime reads them.
 */
#include "runtimeoptions.h"

#include <windows.h>
#include <objbase.h>

#include <cstdint>
#include <cstring>

#include "webview.h"
#include "win.h"

namespace {

std::string language, target;

struct Options {
    void** vtbl;
};

// The runtime asks for the options interface and for later ones the app does not offer.
intptr_t queryInterface(Options* self, const GUID* iid, void** out) {
    if (!out) return E_POINTER;
    // One pointer serves both interfaces, since the table begins with IUnknown's three methods.
    if (*iid == IID_IUnknown || *iid == iidEnvironmentOptions) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}
// The object is static, so the count stays constant and release frees nothing.
intptr_t addRef(Options*) { return 1; }
intptr_t release(Options*) { return 1; }

// A string the runtime frees with CoTaskMemFree; null for an option not given.
intptr_t giveString(const std::string& value, wchar_t** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (value.empty()) return S_OK;
    U16 w = u16(value);
    // Text that gives no wide string counts as an option not given.
    if (!w) return S_OK;
    // Includes the terminating null: "de" takes (2 + 1) * 2 = 6 bytes.
    size_t bytes = (w.s->size() + 1) * sizeof(char16_t);
    *out = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
    if (!*out) return E_OUTOFMEMORY;
    memcpy(*out, static_cast<const wchar_t*>(w), bytes);
    return S_OK;
}
intptr_t getArguments(Options*, wchar_t** out) { return giveString({}, out); }
intptr_t getLanguage(Options*, wchar_t** out) { return giveString(language, out); }
intptr_t getTarget(Options*, wchar_t** out) { return giveString(target, out); }
intptr_t getSingleSignOn(Options*, BOOL* out) {
    if (!out) return E_POINTER;
    *out = FALSE;
    return S_OK;
}
// The runtime only reads the options.
intptr_t refuse(Options*, intptr_t) { return E_NOTIMPL; }

// The runtime calls by position, so the order must match the interface: each getter directly
// before its setter.
void* table[] = {
    reinterpret_cast<void*>(queryInterface), reinterpret_cast<void*>(addRef),
    reinterpret_cast<void*>(release),        reinterpret_cast<void*>(getArguments),
    reinterpret_cast<void*>(refuse),         reinterpret_cast<void*>(getLanguage),
    reinterpret_cast<void*>(refuse),         reinterpret_cast<void*>(getTarget),
    reinterpret_cast<void*>(refuse),         reinterpret_cast<void*>(getSingleSignOn),
    reinterpret_cast<void*>(refuse),
};
static_assert(sizeof table / sizeof *table == slot::options_put_AllowSingleSignOnUsingOSPrimaryAccount + 1);

Options options{table};

} // namespace

void* runtimeOptions(const std::string& languageTag, const std::string& targetVersion) {
    language = languageTag;
    target = targetVersion;
    return &options;
}
