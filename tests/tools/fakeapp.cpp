// Stands in for the installed app where only its window matters: one top-level window
// of class "VLApp". It closes when asked, as the app does, or with --ignore-close it
// does not (a hung app, say), and then runs until it is ended from outside. With
// --hidden its window is never shown, so that it takes the foreground from no one.
#include <windows.h>

bool ignoreClose;

LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_CLOSE && ignoreClose) return 0;
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(w, m, wp, lp);
}

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR cmd, int) {
    ignoreClose = lstrcmpW(cmd, L"--ignore-close") == 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.lpszClassName = L"VLApp";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, L"VLApp", L"fake app", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr, nullptr,
                             inst, nullptr);
    if (lstrcmpW(cmd, L"--hidden") != 0) ShowWindow(w, SW_SHOW);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
