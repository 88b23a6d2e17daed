// Timings measured inside Wine, so that Wine's own start-up is not counted:
//   bench fallback RUNS   process start to fallback browser started, app against a
//                         minimal program that starts the same fake browser
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "driver.h"

using namespace drv;

namespace {

double nowMs() {
    static LARGE_INTEGER freq = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / freq.QuadPart;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Time from starting exe to the fake browser's log appearing.
double timeToBrowser(const std::wstring& exe, const std::vector<std::wstring>& args,
                     const std::map<std::wstring, std::wstring>& env, const std::wstring& browser) {
    DeleteFileW((browser + L".log").c_str());
    double t0 = nowMs();
    Proc p = start(exe, args, env);
    // 1 ms polls here: the figure is the point of this program.
    while (!exists(browser + L".log")) {
        if (nowMs() - t0 > 20000) return -1;
        Sleep(1);
    }
    double t = nowMs() - t0;
    waitExit(p);
    CloseHandle(p.handle);
    return t;
}

int fallback(int runs) {
    const std::wstring dir = L"C:\\bench\\Velmora", exe = dir + L"\\Velmora.exe";
    copyTo(velmoraExe(), exe);
    writeText(dir + L"\\velmora.dat", "kmr");
    const std::wstring chrome = L"C:\\bench\\pf\\Google\\Chrome\\Application\\chrome.exe";
    copyTo(fakeBrowserExe(), chrome);
    const std::map<std::wstring, std::wstring> env = {
        {L"ProgramFiles", L"C:\\bench\\pf"}, {L"ProgramFiles(x86)", L""}, {L"LOCALAPPDATA", L"C:\\bench\\lad"}};
    const std::wstring minimal = widen(VELMORA_BUILD_DIR "/tests/minlaunch.exe");
    std::vector<double> app, base;
    timeToBrowser(exe, {}, env, chrome); // warm the file cache for both
    timeToBrowser(minimal, {chrome}, env, chrome);
    for (int i = 0; i < runs; i++) {
        app.push_back(timeToBrowser(exe, {}, env, chrome));
        base.push_back(timeToBrowser(minimal, {chrome}, env, chrome));
    }
    double a = median(app), b = median(base);
    printf("start to fallback browser (median of %d): Velmora %.1f ms, minimal program %.1f ms, ratio %.2f\n",
           runs, a, b, b > 0 ? a / b : 0);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && wcscmp(argv[1], L"fallback") == 0) return fallback(argc > 2 ? _wtoi(argv[2]) : 9);
    fprintf(stderr, "usage: bench fallback [RUNS]\n");
    return 2;
}
