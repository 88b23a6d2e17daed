// Walks the installer's windows at 96, 120, 144 and 192 dpi in each language and saves
// a picture of every one as a bitmap file in OUTDIR (tools/shots.sh turns them into PNG):
//   shots OUTDIR
// The environment is fixed so that the pictures do not depend on the machine. Page 2
// is pictured with the worker held before its first step and the bar set by us.
#include <windows.h>

#include <cstdio>

#include "install.h"
#include "setup_ui.h"

using namespace drv;

namespace {

const wchar_t* const codes[3] = {L"ckb", L"bad", L"kmr"};
const wchar_t* const pageNames[4] = {L"welcome", L"folder", L"progress", L"done"};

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
    bool ok = save(c.wnd, out + L"\\chooser-" + tag + L".bmp");
    click(c.ok);
    const Wizard z = waitWizard(p.pid);
    if (!z.next) return false;
    HWND w = z.wnd;
    auto shoot = [&](int n) {
        ok = waitUntil([&] { return z.page() == n; }) && ok;
        ok = save(w, out + L"\\wizard-" + tag + L"-" + std::to_wstring(n) + L"-" + pageNames[n] + L".bmp") && ok;
    };
    shoot(0);
    click(z.next);
    shoot(1);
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
