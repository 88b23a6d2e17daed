// The window toolkit: display resources made once at start, the 96-dpi scaling rule,
// and helpers that build the installer's windows and run their modal loops.
#pragma once
#include <windows.h>

#include "colours.h"

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

extern HINSTANCE hInst;
extern int dpi; // 96 until initUI; never less than 96
extern HFONT fontBody, fontSmall, fontHead, fontTitle;
// The installer's colours (src/colours), and brushes of them: the page (white, but the
// system's window colour in high contrast), the header and footer bands, the divider.
extern Palette palette;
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
// Where a control stands in its parent's client area, in pixels, in the parent's own
// coordinates: x counts from the right edge in a mirrored window, so that a layout worked
// out once holds in both directions.
RECT placeOf(HWND c);
void place(HWND c, const RECT& r);
// Pixels a button needs to show the widest of texts whole, measured in its own font:
// the text plus what the control draws beside it.
int buttonWidth(HWND button, std::initializer_list<std::string_view> texts);
// Pixels of height a static text needs to show text wrapped at its width.
int textHeight(HWND label, std::string_view text);
// Buttons in a row that ends at the right of their window, listed from that end, each
// with the pixels it needs: each widens leftward to its need, and those after it move
// left as far, keeping the gaps between them. Returns how far the last one's left edge
// moved.
int widenLeftward(std::initializer_list<std::pair<HWND, int>> row);
// Moves controls down by up to dy pixels, as far as the lowest of them stays above
// `limit`. Returns how far they moved.
int lower(std::initializer_list<HWND> controls, int dy, int limit);
// Grows a static text downward to hold the longest of texts wrapped at its width,
// lowering the controls below it as far (see lower). Returns how far it grew.
int growDown(HWND label, std::initializer_list<std::string_view> texts, std::initializer_list<HWND> below,
             int limit);
// An installer window's look, for its window procedure to try first: WM_CTLCOLORSTATIC
// and WM_CTLCOLORBTN give its texts on its page; WM_SYSCOLORCHANGE and WM_SETTINGCHANGE,
// when high contrast or the system's colours changed what the palette is, make the
// brushes anew and draw w again whole, its controls told of the change. Nothing for
// any other message.
std::optional<LRESULT> pageLook(HWND w, UINT msg, WPARAM wp);
// Whether a control can hold the focus: there, shown and enabled.
bool takesFocus(HWND c);
// An installer window's WM_ACTIVATE, as a dialog handles it: leaving, the control with
// the focus is kept; coming back, it gets the focus again, or `fallback` when it can no
// longer take it. (DefWindowProc would give the focus to the window itself, where
// neither keys nor a screen reader find a control.)
void keepFocus(HWND w, WPARAM wp, HWND& kept, HWND fallback);
// Modal loop with dialog keys (Tab, arrows, Enter as IDOK, Escape as IDCANCEL) for win.
void loop(HWND win);

// A message box in the language in force: right-aligned and read right to left for a
// right-to-left language.
int msgBox(HWND owner, std::string_view text, std::string_view caption, UINT flags);
