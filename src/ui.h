// The window toolkit: display resources made once at start, the 96-dpi scaling rule,
// and helpers that build the installer's windows and run their modal loops.
#pragma once
#include <windows.h>

#include <string_view>

extern HINSTANCE hInst;
extern int dpi; // 96 until initUI; never less than 96
extern HFONT fontBody, fontSmall, fontHead, fontTitle;
extern HBRUSH brWhite, brHeader, brFooter, brLine;
extern HICON iconBig, iconSmall;
// The wizard window, set by the wizard; child() reads it to decide reading order.
extern HWND wizWnd;

void initUI();
HFONT mkFont(int points, int weight);
// v stated at 96 dpi, in screen pixels; truncated toward zero.
inline int scaled(int v) { return v * dpi / 96; }

// The installer's windows are white; the app's is dark while its page loads.
void registerClass(std::string_view className, WNDPROC proc, HBRUSH background = brWhite);
// A fixed-size window of the given client size, centred on the primary screen, hidden.
HWND mainWindow(std::string_view className, std::string_view title, int w, int h, bool rtl);
HWND child(HWND parent, std::string_view className, std::string_view text, DWORD style,
           int x, int y, int w, int h, int id, HFONT font);
// Modal loop with dialog keys (Tab, arrows, Enter as IDOK, Escape as IDCANCEL) for win.
void loop(HWND win);
