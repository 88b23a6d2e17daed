#include "instance.h"

#include "unicode.h"
#include "win.h"

namespace {

// How long a later start waits for a running app that has no window yet.
constexpr uint64_t windowPatience = 5000;

// Held for the life of the process: the mutex marks the running app, the shared section
// holds its window handle.
HANDLE instanceMutex, windowSection;
HWND* windowRecord;

std::string hex64(uint64_t v) {
    const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; i--, v >>= 4) out[i] = digits[v & 15];
    return out;
}

void mapWindowRecord(const std::string& name) {
    windowSection = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(HWND),
                                       u16(name + "-window"));
    if (windowSection)
        windowRecord = static_cast<HWND*>(MapViewOfFile(windowSection, FILE_MAP_WRITE, 0, 0, sizeof(HWND)));
}

// The record may be stale (its app gone, the handle reused): only a live app window counts.
bool isAppWindow(HWND w) {
    wchar_t cls[16] = {};
    return w && IsWindow(w) && GetClassNameW(w, cls, 16) && lstrcmpW(cls, L"VLApp") == 0;
}

void bringForward(HWND w) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    // The user just started this process, so the foreground is its to give.
    AllowSetForegroundWindow(pid);
    DWORD_PTR unused = 0;
    SendMessageTimeoutW(w, msgActivate, 0, 0, SMTO_ABORTIFHUNG, static_cast<UINT>(windowPatience), &unused);
}

} // namespace

std::string instanceName(const std::string& dataDir) {
    // FNV-1a over the folded path: short, stable, and without the path's backslashes.
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : foldCase(dataDir)) h = (h ^ c) * 0x100000001b3ull;
    return "Local\\Velmora-" + hex64(h);
}

bool claimInstance(const std::string& dataDir) {
    std::string name = instanceName(dataDir);
    instanceMutex = CreateMutexW(nullptr, TRUE, u16(name));
    DWORD error = GetLastError();
    // A mutex that exists but may not be opened is held by an app that runs elevated, or
    // as another user in this session: another app all the same, on the same profile.
    bool denied = !instanceMutex && error == ERROR_ACCESS_DENIED;
    bool another = denied || (instanceMutex && error == ERROR_ALREADY_EXISTS);
    mapWindowRecord(name);
    // Without the mutex there is no telling: this start goes on as the app.
    if (!another) return true;
    // Its window, if its record can be read at all, is the only thing to look for.
    if (denied && !windowRecord) return false;
    const uint64_t deadline = GetTickCount64() + windowPatience;
    for (;;) {
        HWND w = windowRecord ? *static_cast<HWND volatile*>(windowRecord) : nullptr;
        if (isAppWindow(w)) {
            bringForward(w);
            return false;
        }
        // The running one ended (fell back to the browser, say): this start owns the
        // mutex now and is the app.
        DWORD r = WAIT_TIMEOUT;
        if (instanceMutex) r = WaitForSingleObject(instanceMutex, 50);
        else Sleep(50); // held by an app this start may not wait on: only its window can show
        if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return true;
        if (GetTickCount64() >= deadline) return false;
    }
}

void publishWindow(HWND w) {
    if (windowRecord) *static_cast<HWND volatile*>(windowRecord) = w;
}
