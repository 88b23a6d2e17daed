// The installer's two windows seen from outside: the chooser's and the wizard's
// controls in the order they are made, and which wizard page is showing.
#pragma once
#include "driver.h"

namespace drv {

struct Chooser {
    HWND wnd = nullptr;
    HWND prompt = nullptr, radios[3] = {}, ok = nullptr;
};

inline Chooser chooserControls(HWND w) {
    Chooser c;
    c.wnd = w;
    auto kids = children(w);
    if (kids.size() != 5) return c;
    c.prompt = kids[0];
    for (int i = 0; i < 3; i++) c.radios[i] = kids[1 + i];
    c.ok = kids[4];
    return c;
}

struct Wizard {
    HWND wnd = nullptr;
    HWND head = nullptr, body = nullptr, dir = nullptr, browse = nullptr, desk = nullptr, bar = nullptr,
         launch = nullptr, back = nullptr, next = nullptr, cancel = nullptr;
    // The folder page's line that says the install will close the running app.
    HWND running = nullptr;
    // Which page the visible controls belong to, or -1 for none of the four.
    int page() const {
        bool d = IsWindowVisible(dir), b = IsWindowVisible(bar), l = IsWindowVisible(launch);
        if (d + b + l > 1) return -1;
        return d ? 1 : b ? 2 : l ? 3 : 0;
    }
};

inline Wizard wizardControls(HWND w) {
    Wizard z;
    z.wnd = w;
    const std::vector<HWND> kids = children(w);
    if (kids.size() != 11) return z;
    auto button = [&](int i) { return childByClassIndex(w, L"BUTTON", i); };
    // The running-app line by its id (it stands above the others); the heading and the
    // body are the other static texts, in the order made.
    z.running = GetDlgItem(w, 105);
    std::vector<HWND> texts;
    for (HWND k : kids)
        if (k != z.running && _wcsicmp(className(k).c_str(), L"Static") == 0) texts.push_back(k);
    if (!z.running || texts.size() != 2) return z;
    z.head = texts[0], z.body = texts[1];
    z.dir = childByClassIndex(w, L"EDIT", 0), z.bar = childByClassIndex(w, L"msctls_progress32", 0);
    z.browse = button(0), z.desk = button(1), z.launch = button(2);
    z.back = button(3), z.next = button(4), z.cancel = button(5);
    return z;
}

// The wizard of a process once its window and all its controls exist; wnd is null when
// the window did not appear, next when its controls did not.
inline Wizard waitWizard(DWORD pid) {
    HWND w = waitWindow(pid, L"VLSetup");
    if (!w) return {};
    Wizard z;
    waitUntil([&] { return (z = wizardControls(w)).next != nullptr; });
    return z;
}

// Starts the installer, picks the language (0 Sorani, 1 Badini, 2 Kurmanji) in the
// chooser and returns its wizard; wnd is null when something did not appear.
inline Wizard openWizard(const Proc& p, int lang) {
    Chooser c = chooserControls(waitWindow(p.pid, L"VLLang"));
    if (!c.ok) return {};
    click(c.radios[lang]);
    click(c.ok);
    return waitWizard(p.pid);
}

} // namespace drv
