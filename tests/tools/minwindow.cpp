// The least a Windows program does to show a window: the yardstick for how quickly the
// installed app shows its own. Shows one window of class "VLMin", then waits for its close.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(w, m, wp, lp);
    };
    wc.hInstance = inst;
    wc.lpszClassName = L"VLMin";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(0, L"VLMin", L"min", WS_OVERLAPPEDWINDOW, 100, 100, 800, 600, nullptr, nullptr, inst,
                             nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return 0;
}
