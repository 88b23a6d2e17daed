// A stand-in for the browser runtime's library, built for the tests only and never
// shipped. It exports the runtime's creation entry point and hands out objects whose
// method tables hold every slot the app calls (any other slot logs itself as
// unexpected).
//
// Beside the library:
//   standin.log  every call with its arguments, one line each (UTF-8)
//   standin.cfg  lines name=value that change single steps, read at every start:
//                entry=fail|sfalse, environment=fail|null|failobj|never|late|now,
//                controller=fail|null|failobj|never|late|now, webview=fail|null,
//                settings=fail|null|sfalse, title=fail|null, getzoom=fail,
//                zoom=<starting factor>
//                (never: no completion at all; late: the completion only once the
//                app window is being destroyed; now: the completion inside the call)
// Completions arrive later on the caller's thread, through a hidden window of class
// "VelmoraStandIn" in the caller's process; that window also takes commands from a test
// (WM_COPYDATA, UTF-8 text) that fire the page's events:
//   title <text> | zoom <factor> | newwindow <address> | newwindow-failing |
//   key <kind> <virtual key> | navigated | failed <process failure kind> |
//   failed-earlier <kind> | unresponsive <every ms> <for ms> |
//   dpi <dpi> <left> <top> <right> <bottom> (the app window's monitor changed its scale:
//   WM_DPICHANGED with that suggested rectangle, which only an in-process sender can give)
// and logs "done <command>" when the app's handlers have returned. Kind 0, the browser
// process exiting, loses every object of that start: their registrations are dropped
// and any later call on them fails, logged with "on a lost object". failed-earlier
// fires a failure that the view of the start so ended reports late, through the
// handlers registered on it. unresponsive reports the renderer unresponsive (kind 2) at
// once and then on a timer, every <every ms> until <for ms> have passed, and is done
// after the last report.
// A controller asked for a parent that is no window completes with a failure.
// The entry point and the controller's creation log whether the app window was showing
// at that moment, which a test watching from outside could miss.
// Results handed back carry junk in their upper 32 bits, as a 32-bit HRESULT may.
#include <windows.h>
#include <objbase.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

extern "C" __declspec(dllimport) void standinLog(const wchar_t* path, const char* line);

namespace {

constexpr uintptr_t junk = 0x5A5A5A5A00000000ull;

HMODULE module;
std::wstring folder;
std::map<std::string, std::string> config;
HWND cmdWnd, viewWnd;
double factor = 1.0;
std::wstring title;

std::string utf8(const std::wstring& s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0, nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), (int)s.size(), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring utf16(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), out.data(), n);
    return out;
}

// A file's bytes; none when it cannot be opened.
std::string readAll(const std::wstring& path) {
    std::string s;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return s;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) s.append(buf, got);
    CloseHandle(f);
    return s;
}

void record(const std::string& line) { standinLog((folder + L"\\standin.log").c_str(), line.c_str()); }

std::string cfg(const char* name) {
    auto it = config.find(name);
    return it == config.end() ? "" : it->second;
}

void readConfig() {
    config.clear();
    const std::string bytes = readAll(folder + L"\\standin.cfg");
    for (size_t pos = 0; pos < bytes.size();) {
        size_t nl = bytes.find('\n', pos);
        std::string line = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? bytes.size() : nl + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos) config[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // Each start is a new browser, at its own starting factor.
    factor = cfg("zoom").empty() ? 1.0 : atof(cfg("zoom").c_str());
}

std::string num(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string hex(uint32_t v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    return "0x" + std::string(buf, r.ptr);
}

// Whether a window is showing, as the log reports it.
std::string shownOrNot(HWND w) { return !IsWindow(w) ? "missing" : IsWindowVisible(w) ? "shown" : "hidden"; }

// The app's window in this process, if it has one.
HWND appWindow() {
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"VLApp", nullptr));) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == GetCurrentProcessId()) return w;
    }
    return nullptr;
}

// Work for later on this thread, posted.
std::map<UINT_PTR, std::function<void()>> tasks;
UINT_PTR lastTask;
void later(std::function<void()> fn) {
    UINT_PTR id = ++lastTask;
    tasks[id] = std::move(fn);
    PostMessageW(cmdWnd, WM_APP, id, 0);
}
void runTask(UINT_PTR id) {
    auto it = tasks.find(id);
    if (it == tasks.end()) return;
    auto fn = std::move(it->second);
    tasks.erase(it);
    fn();
}

// The app's callback objects, called through their own tables.
void handlerAddRef(void* h) { reinterpret_cast<intptr_t (*)(void*)>((*static_cast<void***>(h))[1])(h); }
intptr_t handlerInvoke(void* h, void* a, void* b) {
    return reinterpret_cast<intptr_t (*)(void*, void*, void*)>((*static_cast<void***>(h))[3])(h, a, b);
}
void complete(const char* what, void* handler, HRESULT hr, void* object) {
    record(std::string("invoke ") + what + " " + hex(hr) + (object ? " object" : " null"));
    intptr_t r = handlerInvoke(handler, reinterpret_cast<void*>(junk | (uint32_t)hr), object);
    record(std::string(what) + " returned " + hex((uint32_t)r));
}

// Objects: a table pointer, a name for the log, and whether the browser they belonged to
// has exited.
struct Obj {
    void** vtbl;
    const char* name;
    bool lost = false;
};

// Logs a call on an object; false for a lost object, whose calls fail and do nothing.
bool called(Obj* self, const std::string& what) {
    record(std::string(self->name) + "." + what + (self->lost ? " on a lost object" : ""));
    return !self->lost;
}

template <int N>
intptr_t unexpected(Obj* self) {
    record(std::string(self->name) + ".slot" + std::to_string(N) + " unexpected");
    return E_NOTIMPL;
}
intptr_t queryInterface(Obj* self, const GUID*, void** out) {
    if (!called(self, "QueryInterface")) return E_FAIL;
    *out = self;
    return S_OK;
}
intptr_t addRef(Obj* self) {
    called(self, "AddRef");
    return 2;
}
intptr_t release(Obj* self) {
    called(self, "Release");
    return 1;
}

template <int... N>
std::vector<void*> stubs(std::integer_sequence<int, N...>) {
    return {reinterpret_cast<void*>(&unexpected<N>)...};
}
void** table(std::initializer_list<std::pair<int, void*>> methods) {
    auto* t = new std::vector<void*>(stubs(std::make_integer_sequence<int, 64>{}));
    (*t)[0] = reinterpret_cast<void*>(queryInterface);
    (*t)[1] = reinterpret_cast<void*>(addRef);
    (*t)[2] = reinterpret_cast<void*>(release);
    for (auto& [slot, fn] : methods) (*t)[slot] = fn;
    return t->data();
}
template <typename F>
std::pair<int, void*> at(int slot, F fn) {
    return {slot, reinterpret_cast<void*>(fn)};
}

// The objects of the current start, made anew by every call of the entry point.
void **environmentTable, **controllerTable, **webviewTable, **settingsTable;
Obj *environment, *controller, *webview, *settings;
Obj eventArgs;

// Event handlers the app registered, by event.
std::map<std::string, std::vector<void*>> handlers;
int64_t lastToken;
intptr_t addHandler(Obj* self, const char* method, const char* event, void* handler, int64_t* token) {
    if (!called(self, method)) return E_FAIL;
    handlerAddRef(handler);
    handlers[event].push_back(handler);
    *token = ++lastToken;
    return S_OK;
}
void fire(const std::string& event, const std::vector<void*>& to, void* sender, void* args) {
    for (void* h : to) {
        record("fire " + event);
        intptr_t r = handlerInvoke(h, sender, args);
        record(event + " returned " + hex((uint32_t)r));
    }
}
void fire(const std::string& event, void* sender, void* args) { fire(event, handlers[event], sender, args); }

// The view of the start that the browser's exit ended, and the failure handlers
// registered on it.
Obj* earlierView;
std::vector<void*> earlierFailed;

// The browser process is gone, and with it every object it served.
void browserExits() {
    for (Obj* o : {environment, controller, webview, settings}) o->lost = true;
    earlierView = webview;
    earlierFailed = handlers["failed"];
    handlers.clear();
    if (viewWnd) DestroyWindow(viewWnd);
    viewWnd = nullptr;
}

wchar_t* taskString(const std::wstring& s) {
    auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    memcpy(out, s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    return out;
}

// Completions held back until the app window is being destroyed, then posted: they are
// queued when the app's loop is about to end.
std::vector<std::function<void()>> held;
HWND heldWnd;
WNDPROC heldProc;
LRESULT CALLBACK holdingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_DESTROY)
        for (auto& fn : std::exchange(held, {})) later(std::move(fn));
    return CallWindowProcW(heldProc, w, msg, wp, lp);
}

// Hands a completion over as `mode` says: never, inside the call (now), once `window` is
// being destroyed (late), or else later on this thread, as the runtime does.
void deliver(const std::string& mode, HWND window, std::function<void()> fn) {
    if (mode == "never") return;
    if (mode == "now") return fn();
    if (mode != "late") return later(std::move(fn));
    held.push_back(std::move(fn));
    if (heldWnd == window) return;
    heldWnd = window;
    heldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(holdingProc)));
}

// The environment.
intptr_t createController(Obj* self, HWND parent, void* handler) {
    if (!called(self, "CreateCoreWebView2Controller " + std::to_string((uintptr_t)parent) + " (parent " +
                          shownOrNot(parent) + ")"))
        return E_FAIL;
    handlerAddRef(handler);
    if (!IsWindow(parent)) {
        later([handler] {
            complete("controller-completed", handler, HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE), nullptr);
        });
        return S_OK;
    }
    std::string mode = cfg("controller");
    Obj* ctl = controller;
    deliver(mode, parent, [parent, handler, mode, ctl] {
        if (mode == "fail") return complete("controller-completed", handler, E_FAIL, nullptr);
        if (mode == "null") return complete("controller-completed", handler, S_OK, nullptr);
        if (mode == "failobj") return complete("controller-completed", handler, E_FAIL, ctl);
        if (IsWindow(parent))
            viewWnd = CreateWindowExW(0, L"VelmoraStandInView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                      nullptr, module, nullptr);
        complete("controller-completed", handler, S_OK, ctl);
    });
    return S_OK;
}

// The controller.
intptr_t putBounds(Obj* self, RECT r) {
    if (!called(self, "put_Bounds " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                           std::to_string(r.right) + " " + std::to_string(r.bottom)))
        return E_FAIL;
    if (viewWnd) MoveWindow(viewWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return S_OK;
}
intptr_t getZoomFactor(Obj* self, double* out) {
    if (!called(self, "get_ZoomFactor") || cfg("getzoom") == "fail") return E_FAIL;
    *out = factor;
    return S_OK;
}
intptr_t putZoomFactor(Obj* self, double f) {
    if (!called(self, "put_ZoomFactor " + num(f))) return E_FAIL;
    // As the real view does, a change is announced afterwards.
    if (f != factor) {
        factor = f;
        later([self] { fire("zoom", self, &eventArgs); });
    }
    return S_OK;
}
intptr_t addZoomChanged(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_ZoomFactorChanged", "zoom", h, token);
}
intptr_t moveFocus(Obj* self, int reason) {
    if (!called(self, "MoveFocus " + std::to_string(reason))) return E_FAIL;
    if (viewWnd) SetFocus(viewWnd);
    return S_OK;
}
intptr_t addKeyPressed(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_AcceleratorKeyPressed", "key", h, token);
}
intptr_t closeController(Obj* self) {
    if (!called(self, "Close")) return E_FAIL;
    if (viewWnd) DestroyWindow(viewWnd);
    viewWnd = nullptr;
    return S_OK;
}
intptr_t getCoreWebView2(Obj* self, void** out) {
    if (!called(self, "get_CoreWebView2")) return E_FAIL;
    std::string mode = cfg("webview");
    if (mode == "fail") return E_FAIL;
    *out = mode == "null" ? nullptr : webview;
    return S_OK;
}

// The web view.
intptr_t getSettings(Obj* self, void** out) {
    if (!called(self, "get_Settings")) return E_FAIL;
    std::string mode = cfg("settings");
    if (mode == "fail") return E_FAIL;
    *out = mode == "null" ? nullptr : settings;
    return mode == "sfalse" ? S_FALSE : S_OK;
}
intptr_t navigate(Obj* self, const wchar_t* url) {
    return called(self, "Navigate " + (url ? utf8(url) : std::string("(null)"))) ? S_OK : E_FAIL;
}
intptr_t reload(Obj* self) { return called(self, "Reload") ? S_OK : E_FAIL; }
intptr_t addNavigationCompleted(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_NavigationCompleted", "navigated", h, token);
}
intptr_t addProcessFailed(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_ProcessFailed", "failed", h, token);
}
intptr_t addNewWindowRequested(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_NewWindowRequested", "newwindow", h, token);
}
intptr_t addTitleChanged(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_DocumentTitleChanged", "title", h, token);
}
intptr_t getDocumentTitle(Obj* self, wchar_t** out) {
    if (!called(self, "get_DocumentTitle")) return E_FAIL;
    std::string mode = cfg("title");
    if (mode == "fail") return E_FAIL;
    *out = mode == "null" ? nullptr : taskString(title);
    return S_OK;
}

// The settings.
intptr_t putStatusBar(Obj* self, int enabled) {
    return called(self, "put_IsStatusBarEnabled " + std::to_string(enabled)) ? S_OK : E_FAIL;
}

// Arguments of one new-window request.
struct NewWindowArgs {
    Obj obj;
    std::wstring uri;
    bool failing;
};
intptr_t getUri(NewWindowArgs* self, wchar_t** out) {
    record("newwindow.get_Uri");
    if (self->failing) return E_FAIL;
    *out = taskString(self->uri);
    return S_OK;
}
intptr_t newWindowHandled(Obj*, int handled) {
    record("newwindow.put_Handled " + std::to_string(handled));
    return S_OK;
}

// Arguments of one accelerator key event.
struct KeyArgs {
    Obj obj;
    int32_t kind;
    uint32_t key;
};
intptr_t getKeyEventKind(KeyArgs* self, int32_t* out) {
    record("key.get_KeyEventKind");
    *out = self->kind;
    return S_OK;
}
intptr_t getVirtualKey(KeyArgs* self, uint32_t* out) {
    record("key.get_VirtualKey");
    *out = self->key;
    return S_OK;
}
intptr_t keyHandled(Obj*, int handled) {
    record("key.put_Handled " + std::to_string(handled));
    return S_OK;
}

// Arguments of one process failure.
struct FailedArgs {
    Obj obj;
    int32_t kind;
};
intptr_t getProcessFailedKind(FailedArgs* self, int32_t* out) {
    record("failed.get_ProcessFailedKind");
    *out = self->kind;
    return S_OK;
}

void** newWindowTable;
void** keyTable;
void** failedTable;

// The unresponsive reports still to come, and the command they belong to.
int reportsLeft;
std::string reportsCommand;
constexpr UINT_PTR reportTimer = 1;

void reportUnresponsive() {
    FailedArgs args{{failedTable, "failed"}, 2};
    fire("failed", webview, &args);
}

// Carries out a command; false when it is done only later (a series of reports).
bool command(const std::string& line) {
    size_t sp = line.find(' ');
    std::string verb = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    record("command " + line);
    if (verb == "title") {
        title = utf16(rest);
        fire("title", webview, &eventArgs);
    } else if (verb == "zoom") {
        factor = atof(rest.c_str());
        fire("zoom", controller, &eventArgs);
    } else if (verb == "newwindow" || verb == "newwindow-failing") {
        NewWindowArgs args{{newWindowTable, "newwindow"}, utf16(rest), verb != "newwindow"};
        fire("newwindow", webview, &args);
    } else if (verb == "key") {
        KeyArgs args{{keyTable, "key"}, 0, 0};
        sscanf(rest.c_str(), "%d %u", &args.kind, &args.key);
        fire("key", controller, &args);
    } else if (verb == "navigated") {
        fire("navigated", webview, &eventArgs);
    } else if (verb == "dpi") {
        int dpi = 0;
        RECT r{};
        sscanf(rest.c_str(), "%d %ld %ld %ld %ld", &dpi, &r.left, &r.top, &r.right, &r.bottom);
        record("WM_DPICHANGED returned " +
               std::to_string(SendMessageW(appWindow(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r))));
    } else if (verb == "failed") {
        FailedArgs args{{failedTable, "failed"}, atoi(rest.c_str())};
        // The web view reports its own browser's exit after that browser is gone.
        auto to = handlers["failed"];
        if (args.kind == 0) browserExits();
        fire("failed", to, webview, &args);
    } else if (verb == "failed-earlier") {
        FailedArgs args{{failedTable, "failed"}, atoi(rest.c_str())};
        fire("failed", earlierFailed, earlierView, &args);
    } else if (verb == "unresponsive") {
        unsigned every = 0, span = 0;
        sscanf(rest.c_str(), "%u %u", &every, &span);
        reportUnresponsive();
        if (every && span >= every) {
            reportsLeft = span / every;
            reportsCommand = line;
            SetTimer(cmdWnd, reportTimer, every, nullptr);
            return false;
        }
    }
    return true;
}

LRESULT CALLBACK cmdProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_APP:
        runTask(wp);
        return 0;
    case WM_TIMER:
        if (wp != reportTimer) break;
        reportUnresponsive();
        if (--reportsLeft == 0) {
            KillTimer(w, reportTimer);
            record("done " + reportsCommand);
        }
        return 0;
    case WM_COPYDATA: {
        // Fired later, as the real view fires events from its own messages.
        auto* cd = reinterpret_cast<COPYDATASTRUCT*>(lp);
        std::string line(static_cast<const char*>(cd->lpData), cd->cbData);
        later([line] {
            if (command(line)) record("done " + line);
        });
        return TRUE;
    }
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// Once per process: the tables, the window classes and the command window.
void setUp() {
    if (cmdWnd) return;
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(module, path, MAX_PATH);
    folder = path;
    folder.resize(folder.find_last_of(L"\\/"));

    environmentTable = table({at(3, createController)});
    controllerTable = table({at(6, putBounds), at(7, getZoomFactor), at(8, putZoomFactor), at(9, addZoomChanged),
                             at(12, moveFocus), at(19, addKeyPressed), at(24, closeController),
                             at(25, getCoreWebView2)});
    webviewTable = table({at(3, getSettings), at(5, navigate), at(15, addNavigationCompleted),
                          at(25, addProcessFailed), at(31, reload), at(44, addNewWindowRequested),
                          at(46, addTitleChanged), at(48, getDocumentTitle)});
    settingsTable = table({at(10, putStatusBar)});
    eventArgs = {table({}), "eventargs"};
    newWindowTable = table({at(3, getUri), at(6, newWindowHandled)});
    keyTable = table({at(3, getKeyEventKind), at(4, getVirtualKey), at(8, keyHandled)});
    failedTable = table({at(3, getProcessFailedKind)});

    WNDCLASSW wc{};
    wc.lpfnWndProc = cmdProc;
    wc.hInstance = module;
    wc.lpszClassName = L"VelmoraStandIn";
    RegisterClassW(&wc);
    WNDCLASSW view{};
    view.lpfnWndProc = DefWindowProcW;
    view.hInstance = module;
    view.hbrBackground = CreateSolidBrush(RGB(236, 236, 236));
    view.lpszClassName = L"VelmoraStandInView";
    RegisterClassW(&view);
    cmdWnd = CreateWindowExW(0, L"VelmoraStandIn", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE inst, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) module = inst;
    return TRUE;
}

extern "C" __declspec(dllexport) intptr_t CreateWebViewEnvironmentWithOptionsInternal(intptr_t a, intptr_t b,
                                                                                      const wchar_t* dataFolder,
                                                                                      void* options, void* handler) {
    setUp();
    readConfig();
    record("CreateWebViewEnvironmentWithOptionsInternal " + std::to_string(a) + " " + std::to_string(b) + " " +
        (dataFolder ? utf8(dataFolder) : std::string("(null)")) + " " + (options ? "options" : "null") + " " +
        (handler ? "handler" : "null") + " (app window " + shownOrNot(appWindow()) + ")");
    std::string mode = cfg("entry");
    if (mode == "fail") return (intptr_t)(junk | (uint32_t)E_FAIL);
    environment = new Obj{environmentTable, "environment"};
    controller = new Obj{controllerTable, "controller"};
    webview = new Obj{webviewTable, "webview"};
    settings = new Obj{settingsTable, "settings"};
    handlerAddRef(handler);
    std::string env = cfg("environment");
    Obj* made = environment;
    deliver(env, appWindow(), [handler, env, made] {
        if (env == "fail") return complete("environment-completed", handler, E_FAIL, nullptr);
        if (env == "null") return complete("environment-completed", handler, S_OK, nullptr);
        complete("environment-completed", handler, env == "failobj" ? E_FAIL : S_OK, made);
    });
    return (intptr_t)(junk | (mode == "sfalse" ? (uint32_t)S_FALSE : 0u));
}
