#include "ui.h"

#include "lang.h"
#include "systemlook.h"
#include "win.h"

#include <algorithm>

HINSTANCE hInst;
int dpi = 96;
HFONT fontBody, fontSmall, fontHead, fontTitle;
Palette palette;
HBRUSH brWhite, brHeader, brFooter, brLine;
HICON iconBig, iconSmall;
HWND wizWnd;

namespace {

// The palette for the system's look as it is now, with its brushes; false when it is
// the one in force already.
bool loadColours() {
    const SystemLook look = systemLook();
    const Palette now = paletteFor(look.highContrast, look.colours);
    if (brWhite && now == palette) return false;
    palette = now;
    for (auto [brush, colour] : {std::pair{&brWhite, now.page}, {&brHeader, now.header}, {&brFooter, now.footer},
                                 {&brLine, now.line}}) {
        if (*brush) DeleteObject(*brush);
        *brush = CreateSolidBrush(colour);
    }
    return true;
}

} // namespace

std::optional<LRESULT> pageLook(HWND w, UINT msg, WPARAM wp) {
    switch (msg) {
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wp);
        SetTextColor(dc, palette.text);
        SetBkColor(dc, palette.page);
        return reinterpret_cast<LRESULT>(brWhite);
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
        // High contrast switched (SPI_SETHIGHCONTRAST) or a colour scheme chosen; any
        // other setting leaves the palette as it is, and nothing is drawn again.
        if (!loadColours()) return 0;
        // The installer's classes have the page's brush behind them, and the old one is gone.
        SetClassLongPtrW(w, GCLP_HBRBACKGROUND, reinterpret_cast<LONG_PTR>(brWhite));
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) SendMessageW(c, WM_SYSCOLORCHANGE, 0, 0);
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        return 0;
    }
    return std::nullopt;
}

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
    loadColours();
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

bool takesFocus(HWND c) { return c && IsWindowVisible(c) && IsWindowEnabled(c); }

void keepFocus(HWND w, WPARAM wp, HWND& kept, HWND fallback) {
    if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(w, f)) kept = f;
    } else if (!IsIconic(w)) {
        SetFocus(takesFocus(kept) ? kept : fallback);
    }
}

RECT placeOf(HWND c) {
    RECT r{};
    GetWindowRect(c, &r);
    // Two points map as a rectangle: a mirrored parent's sides come back in order.
    MapWindowPoints(nullptr, GetParent(c), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void place(HWND c, const RECT& r) {
    SetWindowPos(c, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// f(dc) on a device context of control c with c's own font selected.
template <class F>
int measure(HWND c, F f) {
    HDC dc = GetDC(c);
    HGDIOBJ kept = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(c, WM_GETFONT, 0, 0)));
    int v = f(dc);
    SelectObject(dc, kept);
    ReleaseDC(c, dc);
    return v;
}

} // namespace

int buttonWidth(HWND button, std::initializer_list<std::string_view> texts) {
    return measure(button, [&](HDC dc) {
        int widest = 0;
        for (std::string_view t : texts) {
            U16 w = u16(t);
            SIZE s{};
            if (w.s) GetTextExtentPoint32W(dc, w, int(w.s->size()), &s);
            widest = std::max(widest, int(s.cx));
        }
        const int focus = GetSystemMetrics(SM_CXFOCUSBORDER);
        const LONG_PTR type = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
        // Each side: the 3-D edge, the default button's outline (a push button takes the
        // default along with the focus), the focus rectangle and some air inside it.
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            return widest + 2 * (GetSystemMetrics(SM_CXEDGE) + 1 + focus + scaled(2));
        // The box, the gap of half a digit that the control leaves before its text, and
        // the focus rectangle around the text.
        INT digit = 0;
        GetCharWidth32W(dc, L'0', L'0', &digit);
        return widest + GetSystemMetrics(SM_CXMENUCHECK) + digit / 2 + 2 * focus;
    });
}

int textHeight(HWND label, std::string_view text) {
    RECT client{};
    GetClientRect(label, &client);
    const UINT rtl = (GetWindowLongPtrW(label, GWL_EXSTYLE) & WS_EX_RTLREADING) ? DT_RTLREADING : 0;
    return measure(label, [&](HDC dc) {
        // As a left-aligned static text draws itself.
        RECT r{0, 0, client.right, 0};
        DrawTextW(dc, u16(text), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | rtl);
        return int(r.bottom);
    });
}

int widenLeftward(std::initializer_list<std::pair<HWND, int>> row) {
    int shift = 0;
    for (auto [c, need] : row) {
        RECT r = placeOf(c);
        const int left = r.left;
        r.right -= shift;
        r.left = std::min(r.left - shift, r.right - need);
        if (left != r.left) place(c, r);
        shift = left - r.left;
    }
    return shift;
}

int lower(std::initializer_list<HWND> controls, int dy, int limit) {
    int bottom = 0;
    for (HWND c : controls) bottom = std::max(bottom, int(placeOf(c).bottom));
    dy = std::min(dy, limit - bottom);
    if (dy <= 0) return 0;
    for (HWND c : controls) {
        RECT r = placeOf(c);
        OffsetRect(&r, 0, dy);
        place(c, r);
    }
    return dy;
}

int growDown(HWND label, std::initializer_list<std::string_view> texts, std::initializer_list<HWND> below,
             int limit) {
    RECT r = placeOf(label);
    int need = 0;
    for (std::string_view t : texts) need = std::max(need, textHeight(label, t));
    int dy = std::min(int(r.top) + need, limit) - int(r.bottom);
    if (below.size()) dy = lower(below, dy, limit);
    if (dy <= 0) return 0;
    r.bottom += dy;
    place(label, r);
    return dy;
}

int msgBox(HWND owner, std::string_view text, std::string_view caption, UINT flags) {
    if (curLang.RTL) flags |= MB_RIGHT | MB_RTLREADING;
    return MessageBoxW(owner, u16(text), u16(caption), flags);
}
