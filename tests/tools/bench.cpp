// Timings measured inside Wine, so that Wine's own start-up is not counted:
//   bench fallback RUNS   process start to fallback browser started, app against a
//                         minimal program that starts the same fake browser
//   bench app RUNS        process start to the app window shown and to the environment
//                         created (stand-in runtime), against a minimal program that
//                         shows a window
//   bench install RUNS    the installation worker's start to its last message, against
//                         the pauses it makes on purpose
//   bench uninstall RUNS  the uninstaller's Yes to its folder being gone
//   bench silent RUNS     a silent install's start to its end, fresh and as an upgrade,
//                         against a bare program's start to its end
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "driver.h"
#include "setup_ui.h"
#include "runtime.h"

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
    if (!waitUntil([&] { return exists(browser + L".log"); }, 20000ms, 1ms)) return -1;
    double t = nowMs() - t0;
    waitExit(p);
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

// Time from starting exe to a visible window of class cls in it, and (when folder is
// given) to the stand-in runtime logging the controller's request, which the app makes
// as soon as its environment has arrived. The window is closed afterwards.
struct AppTimes {
    double window = -1, environment = -1;
};
AppTimes timeToWindow(const std::wstring& exe, const std::map<std::wstring, std::wstring>& env,
                      const std::wstring& cls, const std::wstring& folder = L"") {
    if (!folder.empty()) rt::clearLog(folder);
    AppTimes t;
    double t0 = nowMs();
    Proc p = start(exe, {}, env);
    HWND w = nullptr;
    waitUntil(
        [&] {
            double now = nowMs() - t0;
            if (t.window < 0)
                for (HWND h : topWindows(p.pid, cls))
                    if (IsWindowVisible(h)) w = h, t.window = now;
            if (!folder.empty() && t.environment < 0)
                for (const std::string& line : rt::log(folder))
                    if (line.rfind("environment.CreateCoreWebView2Controller", 0) == 0) t.environment = now;
            return t.window >= 0 && (folder.empty() || t.environment >= 0);
        },
        20000ms, 1ms);
    if (w) PostMessageW(w, WM_CLOSE, 0, 0);
    if (!waitExit(p)) kill(p);
    return t;
}

int app(int runs) {
    const std::wstring dir = L"C:\\bench\\Velmora", exe = dir + L"\\Velmora.exe";
    copyTo(velmoraExe(), exe);
    writeText(dir + L"\\velmora.dat", "kmr");
    const std::wstring lad = L"C:\\bench\\lad", runtime = rt::versionFolder(lad, L"120.0.0.1");
    rt::install(runtime);
    const std::map<std::wstring, std::wstring> env = {
        {L"ProgramFiles", L"C:\\bench\\pf"}, {L"ProgramFiles(x86)", L""}, {L"LOCALAPPDATA", lad}};
    const std::wstring minimal = widen(VELMORA_BUILD_DIR "/tests/minwindow.exe");
    // The executable with the update code linked in (the update tests' build), an update
    // folder with its state to read at each start; its check comes only after a page load,
    // which the stand-in never reports here.
    const std::wstring updatingDir = L"C:\\bench\\Updating", updating = updatingDir + L"\\Velmora.exe";
    copyTo(widen(VELMORA_BUILD_DIR "/tests/updates/Velmora.exe"), updating);
    writeText(updatingDir + L"\\velmora.dat", "kmr");
    makeDirs(lad + L"\\Velmora\\update");
    writeText(lad + L"\\Velmora\\update\\state.txt", "last 1\nwait 86400\nfailures 0\n");
    std::map<std::wstring, std::wstring> updatingEnv = env;
    updatingEnv[L"VELMORA_TEST_UPDATE_URL"] = L"http://127.0.0.1:9/update.txt";
    std::vector<double> window, environment, base, withUpdates;
    timeToWindow(exe, env, L"VLApp", runtime); // warm the file cache for all three
    timeToWindow(updating, updatingEnv, L"VLApp", runtime);
    timeToWindow(minimal, env, L"VLMin");
    for (int i = 0; i < runs; i++) {
        AppTimes a = timeToWindow(exe, env, L"VLApp", runtime);
        window.push_back(a.window);
        environment.push_back(a.environment);
        withUpdates.push_back(timeToWindow(updating, updatingEnv, L"VLApp", runtime).window);
        base.push_back(timeToWindow(minimal, env, L"VLMin").window);
    }
    double w = median(window), e = median(environment), b = median(base), u = median(withUpdates);
    printf("start to window shown (median of %d): Velmora %.1f ms, minimal window program %.1f ms, ratio %.2f\n", runs,
           w, b, b > 0 ? w / b : 0);
    printf("start to environment created (stand-in runtime): Velmora %.1f ms, ratio to the minimal window %.2f\n", e,
           b > 0 ? e / b : 0);
    printf("start to window shown with the update code and its state file: %.1f ms, ratio to the minimal window %.2f\n",
           u, b > 0 ? u / b : 0);
    return 0;
}

// The worker's own pauses: 220 ms after each of seven steps, then 250 ms.
const double pausesMs = 7 * 220 + 250;
const std::wstring installDir = L"C:\\bench\\Programs Ş\\Velmora";

// The worker run alone; the milliseconds from its start to its "done" message, or -1.
double workerRun() {
    const std::wstring log = L"C:\\bench\\worker.log";
    makeDirs(L"C:\\bench");
    DeleteFileW(log.c_str());
    Proc p = start(installProbeExe(), {installDir, L"1", L"kmr", log});
    waitExit(p, 20000ms);
    std::istringstream in(readBytes(log).value_or(""));
    std::string kind;
    int value = 0;
    double t = 0;
    while (in >> kind >> value >> t)
        if (kind == "done") return value == 1 ? t : -1;
    return -1;
}

// The real installer in Kurmanji: the milliseconds from pressing Install on the folder
// page to the done page showing, or -1.
double wizardRun() {
    Proc p = start(velmoraExe());
    Wizard z = openWizard(p, 2);
    double t = -1;
    if (z.wnd) {
        click(z.next);
        waitUntil([&] { return z.page() == 1; });
        setText(z.dir, installDir);
        double t0 = nowMs();
        click(z.next);
        waitUntil([&] { return z.page() == 3; }, 20000ms, 1ms);
        if (z.page() == 3) t = nowMs() - t0;
        PostMessageW(z.wnd, WM_CLOSE, 0, 0);
    }
    if (!waitExit(p)) kill(p);
    return t;
}

int installTime(int runs) {
    std::vector<double> wizard, worker;
    for (int i = 0; i < runs; i++) {
        wizard.push_back(wizardRun());
        worker.push_back(workerRun());
    }
    for (auto [what, times] : {std::pair{"Install pressed to done page", wizard},
                               std::pair{"worker alone, start to done", worker}}) {
        double t = median(times);
        printf("install, %s (median of %d): %.1f ms against %.0f ms of pauses: overhead %.1f ms, ratio %.3f\n",
               what, runs, t, pausesMs, t - pausesMs, t / pausesMs);
    }
    return 0;
}

// Milliseconds from starting exe with these arguments to its end.
double runToExit(const std::wstring& exe, const std::vector<std::wstring>& args) {
    double t0 = nowMs();
    Proc p = start(exe, args);
    if (!waitExit(p, 20000ms)) return -1;
    return nowMs() - t0;
}

// A silent install into a new folder each time, and an upgrade over the last one, against
// a bare program's start to its end (the least any process under Wine costs).
int silentTime(int runs) {
    const std::wstring setup = L"C:\\bench\\Velmora-setup.exe";
    copyTo(velmoraExe(), setup);
    const std::wstring bare = widen(VELMORA_BUILD_DIR "/tests/minlaunch.exe");
    std::vector<double> fresh, upgrade, base;
    runToExit(bare, {}); // warm the file cache for both
    runToExit(setup, {L"--silent", L"--dir=C:\\bench\\warm"});
    for (int i = 0; i < runs; i++) {
        std::wstring dir = L"--dir=C:\\bench\\silent" + std::to_wstring(i);
        fresh.push_back(runToExit(setup, {L"--silent", dir}));
        upgrade.push_back(runToExit(setup, {L"--silent"}));
        base.push_back(runToExit(bare, {}));
    }
    double f = median(fresh), u = median(upgrade), b = median(base);
    printf("silent install, start to exit (median of %d): fresh %.1f ms, upgrade %.1f ms; bare program %.1f ms; "
           "beyond it %.1f and %.1f ms\n",
           runs, f, u, b, f - b, u - b);
    return 0;
}

// Answers the question with Yes and the closing box at once; ms until the folder is gone.
double uninstallRun() {
    if (wizardRun() < 0) return -1;
    Proc p = start(installDir + L"\\Velmora.exe", {L"--uninstall"});
    HWND ask = waitMessageBox(p.pid);
    if (!ask) return -1;
    double t0 = nowMs();
    pressButton(ask, IDYES);
    HWND done = nullptr;
    waitUntil(
        [&] {
            for (HWND w : topWindows(p.pid, L"#32770"))
                if (w != ask && IsWindowVisible(w)) done = w;
            return done != nullptr;
        },
        20000ms, 1ms);
    pressButton(done, IDOK);
    if (!waitUntil([&] { return !exists(installDir); }, 30000ms, 1ms)) return -1;
    double t = nowMs() - t0;
    waitExit(p);
    return t;
}

int uninstallTime(int runs) {
    std::vector<double> times;
    for (int i = 0; i < runs; i++) times.push_back(uninstallRun());
    printf("uninstall, Yes to folder gone (median of %d): %.1f ms, of which about 2000 ms is the "
           "interpreter's pause\n",
           runs, median(times));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && wcscmp(argv[1], L"fallback") == 0) return fallback(argc > 2 ? _wtoi(argv[2]) : 9);
    if (argc >= 2 && wcscmp(argv[1], L"app") == 0) return app(argc > 2 ? _wtoi(argv[2]) : 9);
    if (argc >= 2 && wcscmp(argv[1], L"install") == 0) return installTime(argc > 2 ? _wtoi(argv[2]) : 9);
    if (argc >= 2 && wcscmp(argv[1], L"uninstall") == 0) return uninstallTime(argc > 2 ? _wtoi(argv[2]) : 9);
    if (argc >= 2 && wcscmp(argv[1], L"silent") == 0) return silentTime(argc > 2 ? _wtoi(argv[2]) : 9);
    fprintf(stderr, "usage: bench fallback|app|install|uninstall|silent [RUNS]\n");
    return 2;
}
