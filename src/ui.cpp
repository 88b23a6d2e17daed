#include "ui.h"

#include "lang.h"
#include "win.h"

HINSTANCE hInst;
int dpi = 96;
HFONT fontBody, fontSmall, fontHead, fontTitle;
HBRUSH brWhite, brHeader, brFooter, brLine;
HICON iconBig, iconSmall;
HWND wizWnd;

HFONT mkFont(int points, int weight) {
    return CreateFontW(-((points * dpi + 36) / 72), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, L"Segoe UI");
}

void initUI() {
    hInst = GetModuleHandleW(nullptr);
    HDC dc = GetDC(nullptr);
    int d = GetDeviceCaps(dc, LOGPIXELSY);
    if (d >= 96) dpi = d;
    ReleaseDC(nullptr, dc);
    fontBody = mkFont(10, 400);
    fontSmall = mkFont(9, 400);
    fontHead = mkFont(15, 700);
    fontTitle = mkFont(19, 700);
    brWhite = CreateSolidBrush(RGB(255, 255, 255));
    brHeader = CreateSolidBrush(RGB(26, 29, 27));
    brFooter = CreateSolidBrush(RGB(243, 243, 243));
    brLine = CreateSolidBrush(RGB(222, 222, 222));
    // Flags 0: the system picks the group's best image for the size, or scales one.
    iconBig = static_cast<HICON>(LoadImageW(hInst, MAKEINTRESOURCEW(1), IMAGE_ICON, 32 * dpi / 96, 32 * dpi / 96, 0));
    iconSmall = static_cast<HICON>(LoadImageW(hInst, MAKEINTRESOURCEW(1), IMAGE_ICON, 16 * dpi / 96, 16 * dpi / 96, 0));
}

void registerClass(std::string_view className, WNDPROC proc, HBRUSH background) {
    U16 name = u16(className);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = hInst;
    wc.hIcon = iconBig;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    wc.hIconSm = iconSmall;
    RegisterClassExW(&wc);
}

HWND mainWindow(std::string_view className, std::string_view title, int w, int h, bool rtl) {
    RECT r{0, 0, scaled(w), scaled(h)};
    DWORD ex = rtl ? WS_EX_LAYOUTRTL : 0;
    DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    AdjustWindowRectEx(&r, style, FALSE, ex);
    int W = r.right - r.left, H = r.bottom - r.top;
    int x = (GetSystemMetrics(SM_CXSCREEN) - W) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - H) / 2;
    return CreateWindowExW(ex, u16(className), u16(title), style, x, y, W, H, nullptr, nullptr, hInst, nullptr);
}

HWND child(HWND parent, std::string_view className, std::string_view text, DWORD style,
           int x, int y, int w, int h, int id, HFONT font) {
    DWORD ex = 0;
    if (className == "EDIT") ex = WS_EX_CLIENTEDGE;
    else if (curLang.RTL && wizWnd && parent == wizWnd) ex = WS_EX_RTLREADING;
    HWND c = CreateWindowExW(ex, u16(className), u16(text), style | WS_CHILD | WS_VISIBLE, scaled(x),
                             scaled(y), scaled(w), scaled(h), parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), hInst, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
    return c;
}

void loop(HWND win) {
    MSG m;
    for (;;) {
        if (static_cast<int>(GetMessageW(&m, nullptr, 0, 0)) <= 0) return;
        if (IsDialogMessageW(win, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}
