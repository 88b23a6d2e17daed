#include "setuplock.h"

#include <windows.h>

#include <string>

#include "win.h"

namespace {

HANDLE setupMutex;

// Per user and session: another account's installer in the same session writes its own
// profile's folders.
std::string lockName() { return "Local\\Velmora-setup-" + currentUserSid(); }

} // namespace

bool claimSetup() {
    setupMutex = CreateMutexW(nullptr, FALSE, u16(lockName()));
    DWORD e = GetLastError();
    // Without a mutex there is no telling; the install goes on.
    return !(setupMutex && e == ERROR_ALREADY_EXISTS) && e != ERROR_ACCESS_DENIED;
}

bool setupRunning() {
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, u16(lockName()));
    if (m) CloseHandle(m);
    return m != nullptr;
}

void bringSetupForward() {
    for (const wchar_t* cls : {L"VLSetup", L"VLLang"}) {
        for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, cls, nullptr));) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == GetCurrentProcessId() || !IsWindowVisible(w)) continue;
            if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
            // The user just started this process: the foreground is its to give.
            SetForegroundWindow(w);
            return;
        }
    }
}
