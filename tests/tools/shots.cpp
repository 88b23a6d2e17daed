// Walks the installer's windows at 96, 120, 144 and 192 dpi in each language and saves
// a picture of every one as a bitmap file in OUTDIR (tools/shots.sh turns them into PNG):
//   shots OUTDIR
// The environment is fixed so that the pictures do not depend on the machine. Page 2
// is pictured with the worker held before its first step and the bar set by us. Every
// window pictured must also show each of its texts whole (textsFit); the run fails
// otherwise.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "install.h"
#include "setup_ui.h"

using namespace drv;

namespace {

const wchar_t* const codes[3] = {L"ckb", L"bad", L"kmr"};
const wchar_t* const pageNames[4] = {L"welcome", L"folder", L"progress", L"done"};

// A font as the installer makes it: Segoe UI at `points` and d dpi, in whole pixels.
HFONT fontAt(int points, int weight, int d) {
    return CreateFontW(-((points * d + 36) / 72), 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, L"Segoe UI");
}

bool isClass(HWND w, const wchar_t* cls) { return _wcsicmp(className(w).c_str(), cls) == 0; }

bool overlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether every visible control of w, at d dpi, shows its text whole: a button is as
// wide as its text in its font and what the control draws beside it (a push button its
// outline, 3-D frame and focus rectangle on each side; a check box or radio its box, the
// gap of half a digit after it and the focus rectangle); a static text, wrapped at its
// width, ends within its box and above any control below it. Controls other than the
// static texts lie within the window and apart. Prints each one that does not fit.
// heading: the control in the heading font, if any; every other one has the body font.
bool textsFit(HWND w, int d, HWND heading, const std::wstring& name) {
    HFONT body = fontAt(10, 400, d), head = fontAt(15, 700, d);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ kept = SelectObject(dc, body);
    RECT client{};
    GetClientRect(w, &client);
    std::vector<HWND> shown;
    for (HWND c : children(w))
        if (IsWindowVisible(c)) shown.push_back(c);
    bool ok = true;
    auto fail = [&](HWND c, const std::string& what) {
        fprintf(stderr, "%s: %s \"%s\" %s\n", narrow(name).c_str(), narrow(className(c)).c_str(),
                narrow(text(c)).c_str(), what.c_str());
        ok = false;
    };
    for (size_t i = 0; i < shown.size(); i++) {
        const HWND c = shown[i];
        const RECT r = rectInParent(c);
        const int width = r.right - r.left;
        const std::wstring t = text(c);
        SelectObject(dc, c == heading ? head : body);
        if (isClass(c, L"Button")) {
            SIZE s{};
            GetTextExtentPoint32W(dc, t.c_str(), int(t.size()), &s);
            int need = s.cx + 8;
            const LONG_PTR type = style(c) & BS_TYPEMASK;
            if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) {
                INT digit = 0;
                GetCharWidth32W(dc, L'0', L'0', &digit);
                need = 12 * d / 96 + 1 + digit / 2 + s.cx + 1;
            }
            if (need > width)
                fail(c, "is " + std::to_string(width) + " px wide and needs " + std::to_string(need));
        } else if (isClass(c, L"Static")) {
            RECT calc{0, 0, width, 0};
            const UINT rtl = (exStyle(c) & WS_EX_RTLREADING) ? DT_RTLREADING : 0;
            DrawTextW(dc, t.c_str(), -1, &calc, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | rtl);
            LONG room = r.bottom;
            for (HWND o : shown) {
                const RECT q = rectInParent(o);
                if (!isClass(o, L"Static") && q.top >= r.top && q.left < r.right && r.left < q.right)
                    room = std::min(room, q.top);
            }
            if (calc.right > width)
                fail(c, "is " + std::to_string(width) + " px wide and a word needs " + std::to_string(calc.right));
            if (r.top + calc.bottom > room)
                fail(c, "has " + std::to_string(room - r.top) + " px of height and needs " +
                            std::to_string(calc.bottom));
            continue;
        }
        if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
            fail(c, "reaches out of the window");
        for (size_t j = 0; j < i; j++)
            if (!isClass(shown[j], L"Static") && overlap(r, rectInParent(shown[j])))
                fail(c, "overlaps " + narrow(className(shown[j])) + " \"" + narrow(text(shown[j])) + "\"");
    }
    SelectObject(dc, kept);
    DeleteDC(dc);
    DeleteObject(body);
    DeleteObject(head);
    return ok;
}

bool save(HWND w, const std::wstring& path) {
    bool ok = saveBmp(captureSettled(w, windowRect(w)), path);
    fwprintf(stderr, L"%ls %ls\n", ok ? L"wrote" : L"could not write", path.c_str());
    return ok;
}

bool walk(const std::wstring& out, int d, int lang) {
    setDpi(d);
    const std::wstring tag = std::wstring(codes[lang]) + L"-" + std::to_wstring(d);
    Proc p = start(velmoraExe(), {}, {{L"LOCALAPPDATA", L"C:\\Users\\user\\AppData\\Local"}});
    Chooser c = chooserControls(waitWindow(p.pid, L"VLLang"));
    if (!c.ok) return false;
    click(c.radios[lang]);
    sync(c.ok);
    bool ok = textsFit(c.wnd, d, nullptr, L"chooser-" + tag);
    ok = save(c.wnd, out + L"\\chooser-" + tag + L".bmp") && ok;
    click(c.ok);
    const Wizard z = waitWizard(p.pid);
    if (!z.next) return false;
    HWND w = z.wnd;
    auto shoot = [&](int n) {
        ok = waitUntil([&] { return z.page() == n; }) && ok;
        const std::wstring name = L"wizard-" + tag + L"-" + std::to_wstring(n) + L"-" + pageNames[n];
        ok = textsFit(w, d, z.head, name) && ok;
        ok = save(w, out + L"\\" + name + L".bmp") && ok;
    };
    shoot(0);
    click(z.next);
    shoot(1);
    {
        // The line that shows while an app runs from the proposed folder fits too. Not
        // pictured: the page is pictured as it mostly is. The app's window stays hidden,
        // so that the wizard keeps the foreground for the pictures after.
        const std::wstring installed = L"C:\\Users\\user\\AppData\\Local\\Programs\\Velmora\\Velmora.exe";
        Proc app = copyTo(fakeAppExe(), installed) ? start(installed, {L"--hidden"}) : Proc{};
        ok = app.handle && waitUntil([&] { return IsWindowVisible(z.running) != 0; }) && ok;
        ok = textsFit(w, d, z.head, L"wizard-" + tag + L"-1-folder-running") && ok;
        kill(app);
        ok = waitExit(app).has_value() && waitUntil([&] { return !IsWindowVisible(z.running); }) && ok;
    }
    {
        ThreadHold hold(p.pid);
        click(z.next);
        ok = waitUntil([&] { return hold.held() == 1; }) && ok;
        PostMessageW(w, msgProgress, 40, 0);
        ok = waitUntil([&] { return progressPos(z.bar) == 40; }) && ok;
        shoot(2);
        // The held worker can say nothing: the last page comes from us, and closing
        // there ends the process with the worker never run.
        PostMessageW(w, msgDone, 1, 0);
        shoot(3);
        PostMessageW(w, WM_CLOSE, 0, 0);
        ok = waitExit(p).has_value() && ok;
    }
    kill(p);
    return ok;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    // Out of the way: a pointer over a control would show it highlighted.
    SetCursorPos(0, 0);
    bool ok = true;
    for (int d : {96, 120, 144, 192})
        for (int lang = 0; lang < 3; lang++) ok = walk(argv[1], d, lang) && ok;
    setDpi(96);
    return ok ? 0 : 1;
}
