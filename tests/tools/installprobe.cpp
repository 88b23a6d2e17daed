// Runs the installation worker directly, the way the wizard does, and records what it
// posts:  installprobe DIR DESKTOP(0|1) LANG LOGFILE [EARLIER_DIR]
// One line per message in LOGFILE: "progress N T" or "done N T", T in ms since the
// worker started; a failure's done line also names its reason: "done 0 T REASON" (folder, disk-full, in-use, denied, other). Messages posted after the worker ended are recorded too.
#include <windows.h>

#include <chrono>
#include <iterator>
#include <cstdio>
#include <string>
#include <thread>

#include "install.h"
#include "lang.h"
#include "ui.h"
#include "win.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) return 2;
    curLang = langFor(wstr(argv[3]));
    wizWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!wizWnd) return 3;
    FILE* log = _wfopen(argv[4], L"wb");
    if (!log) return 4;
    auto t0 = std::chrono::steady_clock::now();
    auto record = [&](const MSG& m) {
        if (m.message != msgProgress && m.message != msgDone) return false;
        double t = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        const char* reasons[] = {"none", "folder", "disk-full", "in-use", "denied", "other"};
        if (m.message == msgDone && m.wParam == 0 && size_t(m.lParam) < std::size(reasons))
            fprintf(log, "done 0 %.1f %s\n", t, reasons[m.lParam]);
        else fprintf(log, "%s %d %.1f\n", m.message == msgDone ? "done" : "progress", int(m.wParam), t);
        return m.message == msgDone;
    };
    InstallJob job;
    job.dir = wstr(argv[1]);
    job.desktop = wcscmp(argv[2], L"1") == 0;
    job.code = curLang.Code;
    if (argc > 5) job.earlierDir = wstr(argv[5]);
    std::thread worker([&] { installPosting(wizWnd, job); });
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0 && !record(m)) {
    }
    worker.join();
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) record(m);
    fclose(log);
    return 0;
}
