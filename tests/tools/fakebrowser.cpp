// Stands in for chrome.exe and msedge.exe: appends its command line, as received, to
// "<its own path>.log" and exits, so that tests can see which browser was started how.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t path[1024];
    DWORD n = GetModuleFileNameW(nullptr, path, 1000);
    if (n == 0 || n >= 1000) return 1;
    lstrcatW(path, L".log");
    HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    const wchar_t* line = GetCommandLineW();
    DWORD put = 0;
    WriteFile(f, line, lstrlenW(line) * sizeof(wchar_t), &put, nullptr);
    WriteFile(f, L"\n", sizeof(wchar_t), &put, nullptr);
    CloseHandle(f);
    return 0;
}
