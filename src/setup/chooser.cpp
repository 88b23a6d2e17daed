#include "chooser.h"

#include <string>

#include "earlier.h"
#include "lang.h"
#include "ui.h"
#include "win.h"

namespace {

std::string chosenCode;
HWND langRadios[3];
HWND focusKept;

// The ticked language, where the focus goes when nothing else should have it.
HWND tickedRadio() {
    for (HWND r : langRadios)
        if (checked(r)) return r;
    return langRadios[0];
}

struct Choice { int id; const char* label; const char* code; };
// Each language names itself, since no language is known yet.
const Choice choices[3] = {
    {11, "سۆرانی", "ckb"},
    {12, "بادینی", "bad"},
    {13, "Kurmancî", "kmr"},
};

// Run again over an installation: its language; otherwise Sorani.
int firstChoice() {
    auto earlier = earlierInstallation();
    for (int i = 0; earlier && i < 3; i++)
        if (earlier->code == choices[i].code) return i;
    return 0;
}

void accept(HWND w) {
    for (int i = 0; i < 3; i++)
        if (checked(langRadios[i])) chosenCode = choices[i].code;
    curLang = langFor(chosenCode);
    DestroyWindow(w);
}

} // namespace

LRESULT CALLBACK langProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (auto looked = pageLook(w, msg, wp)) return *looked;
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        chosenCode.clear();
        DestroyWindow(w);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wp) != IDOK) break;
        accept(w);
        return 0;
    case WM_ACTIVATE:
        keepFocus(w, wp, focusKept, tickedRadio());
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

bool chooseLanguage() {
    registerClass("VLLang", langProc);
    // Never mirrored: the chooser comes before any language is known.
    HWND w = mainWindow("VLLang", "Velmora", 340, 230, false);
    const char* promptText = "زمان هەڵبژێرە  ·  Ziman hilbijêre";
    HWND prompt = child(w, "STATIC", promptText, 0, 24, 18, 292, 24, 0, fontBody);
    for (int i = 0; i < 3; i++) {
        DWORD style = BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        langRadios[i] = child(w, "BUTTON", choices[i].label, style, 24, 52 + 32 * i, 292, 28,
                              choices[i].id, fontBody);
    }
    HWND ok = child(w, "BUTTON", "OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 216, 176, 100, 32, IDOK, fontBody);
    // Room for the texts in whatever font the system gives: the prompt wraps and pushes
    // the rest down, OK widens inward.
    growDown(prompt, {promptText}, {langRadios[0], langRadios[1], langRadios[2], ok}, scaled(230));
    widenLeftward({{ok, buttonWidth(ok, {"OK"})}});
    int first = firstChoice();
    setChecked(langRadios[first], true);
    // Where the window's activation puts the focus as it shows.
    focusKept = langRadios[first];
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    SetFocus(focusKept);
    loop(w);
    return !chosenCode.empty();
}
