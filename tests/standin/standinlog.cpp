// The stand-in runtime's log writer, in a library of its own beside it: the app must
// load the runtime so that companions in its folder are found.
#include <windows.h>

#include <cstring>

extern "C" __declspec(dllexport) void standinLog(const wchar_t* path, const char* line) {
    // Opened per line, shared, so that the test can read while the app runs.
    HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(f, line, (DWORD)strlen(line), &put, nullptr);
    WriteFile(f, "\n", 1, &put, nullptr);
    CloseHandle(f);
}
