// Runs the installation worker directly, the way the wizard does, and records what it
// posts:  installprobe DIR DESKTOP(0|1) LANG LOGFILE
// One line per message in LOGFILE: "progress N T" or "done N T", T in ms since the
// worker started. Messages posted after the worker ended are recorded too.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "install.h"
#include "lang.h"
#include "ui.h"
#include "win.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) return 2;
    buildLangs();
    curLang = langs[wstr(argv[3])];
    wizWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!wizWnd) return 3;
    FILE* log = _wfopen(argv[4], L"wb");
    if (!log) return 4;
    auto t0 = std::chrono::steady_clock::now();
    auto record = [&](const MSG& m) {
        if (m.message != msgProgress && m.message != msgDone) return false;
        double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        fprintf(log, "%s %d %.1f\n", m.message == msgDone ? "done" : "progress", int(m.wParam), t);
        return m.message == msgDone;
    };
    std::thread worker(install, wstr(argv[1]), wcscmp(argv[2], L"1") == 0);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0 && !record(m)) {
    }
    worker.join();
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) record(m);
    fclose(log);
    return 0;
}
