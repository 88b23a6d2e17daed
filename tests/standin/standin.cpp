// A stand-in for the browser runtime's library, built for the tests only and never
// shipped. It exports the runtime's creation entry point and hands out objects whose
// method tables hold every slot the app calls (any other slot logs itself as
// unexpected).
//
// Beside the library:
//   standin.log  every call with its arguments, one line each (UTF-8)
//   standin.cfg  lines name=value that change single steps:
//                entry=fail|sfalse, environment=fail|null|failobj,
//                controller=fail|null|failobj, webview=fail|null,
//                settings=fail|null|sfalse, title=fail|null, getzoom=fail,
//                zoom=<starting factor>, delay=<ms before each completion>
// Completions arrive later on the caller's thread, through a hidden window of class
// "VelmoraStandIn" in the caller's process; that window also takes commands from a test
// (WM_COPYDATA, UTF-8 text) that fire the page's events:
//   title <text> | zoom <factor> | newwindow <address> | newwindow-failing |
//   key <kind> <virtual key> | navigated
// and logs "done <command>" when the app's handlers have returned.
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

// Work for later on this thread: posted, or after a timer of `delay` ms.
std::map<UINT_PTR, std::function<void()>> tasks;
UINT_PTR lastTask;
void later(std::function<void()> fn, int delay = 0) {
    UINT_PTR id = ++lastTask;
    tasks[id] = std::move(fn);
    if (delay > 0) SetTimer(cmdWnd, id, delay, nullptr);
    else PostMessageW(cmdWnd, WM_APP, id, 0);
}
void runTask(UINT_PTR id) {
    auto it = tasks.find(id);
    if (it == tasks.end()) return;
    auto fn = std::move(it->second);
    tasks.erase(it);
    fn();
}
int completionDelay() { return atoi(cfg("delay").c_str()); }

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

// Objects: a table pointer and a name for the log.
struct Obj {
    void** vtbl;
    const char* name;
};

template <int N>
intptr_t unexpected(Obj* self) {
    record(std::string(self->name) + ".slot" + std::to_string(N) + " unexpected");
    return E_NOTIMPL;
}
intptr_t queryInterface(Obj* self, const GUID*, void** out) {
    record(std::string(self->name) + ".QueryInterface");
    *out = self;
    return S_OK;
}
intptr_t addRef(Obj* self) {
    record(std::string(self->name) + ".AddRef");
    return 2;
}
intptr_t release(Obj* self) {
    record(std::string(self->name) + ".Release");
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

Obj environment, controller, webview, settings, eventArgs;

// Event handlers the app registered, by event.
std::map<std::string, std::vector<void*>> handlers;
int64_t lastToken;
intptr_t addHandler(Obj* self, const char* method, const char* event, void* handler, int64_t* token) {
    record(std::string(self->name) + "." + method);
    handlerAddRef(handler);
    handlers[event].push_back(handler);
    *token = ++lastToken;
    return S_OK;
}
void fire(const std::string& event, void* sender, void* args) {
    for (void* h : handlers[event]) {
        record("fire " + event);
        intptr_t r = handlerInvoke(h, sender, args);
        record(event + " returned " + hex((uint32_t)r));
    }
}

wchar_t* taskString(const std::wstring& s) {
    auto* out = static_cast<wchar_t*>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    memcpy(out, s.c_str(), (s.size() + 1) * sizeof(wchar_t));
    return out;
}

// The environment.
intptr_t createController(Obj*, HWND parent, void* handler) {
    record("environment.CreateCoreWebView2Controller " + std::to_string((uintptr_t)parent));
    handlerAddRef(handler);
    later(
        [parent, handler] {
            std::string mode = cfg("controller");
            if (mode == "fail") return complete("controller-completed", handler, E_FAIL, nullptr);
            if (mode == "null") return complete("controller-completed", handler, S_OK, nullptr);
            if (mode == "failobj") return complete("controller-completed", handler, E_FAIL, &controller);
            if (IsWindow(parent))
                viewWnd = CreateWindowExW(0, L"VelmoraStandInView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                          nullptr, module, nullptr);
            complete("controller-completed", handler, S_OK, &controller);
        },
        completionDelay());
    return S_OK;
}

// The controller.
intptr_t putBounds(Obj*, RECT r) {
    record("controller.put_Bounds " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
        std::to_string(r.right) + " " + std::to_string(r.bottom));
    if (viewWnd) MoveWindow(viewWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    return S_OK;
}
intptr_t getZoomFactor(Obj*, double* out) {
    record("controller.get_ZoomFactor");
    if (cfg("getzoom") == "fail") return E_FAIL;
    *out = factor;
    return S_OK;
}
intptr_t putZoomFactor(Obj*, double f) {
    record("controller.put_ZoomFactor " + num(f));
    // As the real view does, a change is announced afterwards.
    if (f != factor) {
        factor = f;
        later([] { fire("zoom", &controller, &eventArgs); });
    }
    return S_OK;
}
intptr_t addZoomChanged(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_ZoomFactorChanged", "zoom", h, token);
}
intptr_t moveFocus(Obj*, int reason) {
    record("controller.MoveFocus " + std::to_string(reason));
    if (viewWnd) SetFocus(viewWnd);
    return S_OK;
}
intptr_t addKeyPressed(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_AcceleratorKeyPressed", "key", h, token);
}
intptr_t closeController(Obj*) {
    record("controller.Close");
    if (viewWnd) DestroyWindow(viewWnd);
    viewWnd = nullptr;
    return S_OK;
}
intptr_t getCoreWebView2(Obj*, void** out) {
    record("controller.get_CoreWebView2");
    std::string mode = cfg("webview");
    if (mode == "fail") return E_FAIL;
    *out = mode == "null" ? nullptr : &webview;
    return S_OK;
}

// The web view.
intptr_t getSettings(Obj*, void** out) {
    record("webview.get_Settings");
    std::string mode = cfg("settings");
    if (mode == "fail") return E_FAIL;
    *out = mode == "null" ? nullptr : &settings;
    return mode == "sfalse" ? S_FALSE : S_OK;
}
intptr_t navigate(Obj*, const wchar_t* url) {
    record("webview.Navigate " + (url ? utf8(url) : std::string("(null)")));
    return S_OK;
}
intptr_t addNavigationCompleted(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_NavigationCompleted", "navigated", h, token);
}
intptr_t addNewWindowRequested(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_NewWindowRequested", "newwindow", h, token);
}
intptr_t addTitleChanged(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_DocumentTitleChanged", "title", h, token);
}
intptr_t getDocumentTitle(Obj*, wchar_t** out) {
    record("webview.get_DocumentTitle");
    std::string mode = cfg("title");
    if (mode == "fail") return E_FAIL;
    *out = mode == "null" ? nullptr : taskString(title);
    return S_OK;
}

// The settings.
intptr_t putStatusBar(Obj*, int enabled) {
    record("settings.put_IsStatusBarEnabled " + std::to_string(enabled));
    return S_OK;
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

void** newWindowTable;
void** keyTable;

void command(const std::string& line) {
    size_t sp = line.find(' ');
    std::string verb = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    record("command " + line);
    if (verb == "title") {
        title = utf16(rest);
        fire("title", &webview, &eventArgs);
    } else if (verb == "zoom") {
        factor = atof(rest.c_str());
        fire("zoom", &controller, &eventArgs);
    } else if (verb == "newwindow" || verb == "newwindow-failing") {
        NewWindowArgs args{{newWindowTable, "newwindow"}, utf16(rest), verb != "newwindow"};
        fire("newwindow", &webview, &args);
    } else if (verb == "key") {
        KeyArgs args{{keyTable, "key"}, 0, 0};
        sscanf(rest.c_str(), "%d %u", &args.kind, &args.key);
        fire("key", &controller, &args);
    } else if (verb == "navigated") {
        fire("navigated", &webview, &eventArgs);
    }
    record("done " + line);
}

LRESULT CALLBACK cmdProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_APP:
        runTask(wp);
        return 0;
    case WM_TIMER:
        KillTimer(w, wp);
        runTask(wp);
        return 0;
    case WM_COPYDATA: {
        // Fired later, as the real view fires events from its own messages.
        auto* cd = reinterpret_cast<COPYDATASTRUCT*>(lp);
        std::string line(static_cast<const char*>(cd->lpData), cd->cbData);
        later([line] { command(line); });
        return TRUE;
    }
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void start() {
    if (cmdWnd) return;
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(module, path, MAX_PATH);
    folder = path;
    folder.resize(folder.find_last_of(L"\\/"));
    const std::string bytes = readAll(folder + L"\\standin.cfg");
    for (size_t pos = 0; pos < bytes.size();) {
        size_t nl = bytes.find('\n', pos);
        std::string line = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? bytes.size() : nl + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos) config[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (!cfg("zoom").empty()) factor = atof(cfg("zoom").c_str());

    environment = {table({at(3, createController)}), "environment"};
    controller = {table({at(6, putBounds), at(7, getZoomFactor), at(8, putZoomFactor), at(9, addZoomChanged),
                         at(12, moveFocus), at(19, addKeyPressed), at(24, closeController), at(25, getCoreWebView2)}),
                  "controller"};
    webview = {table({at(3, getSettings), at(5, navigate), at(15, addNavigationCompleted),
                      at(44, addNewWindowRequested), at(46, addTitleChanged), at(48, getDocumentTitle)}),
               "webview"};
    settings = {table({at(10, putStatusBar)}), "settings"};
    eventArgs = {table({}), "eventargs"};
    newWindowTable = table({at(3, getUri), at(6, newWindowHandled)});
    keyTable = table({at(3, getKeyEventKind), at(4, getVirtualKey), at(8, keyHandled)});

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
    start();
    record("CreateWebViewEnvironmentWithOptionsInternal " + std::to_string(a) + " " + std::to_string(b) + " " +
        (dataFolder ? utf8(dataFolder) : std::string("(null)")) + " " + (options ? "options" : "null") + " " +
        (handler ? "handler" : "null"));
    std::string mode = cfg("entry");
    if (mode == "fail") return (intptr_t)(junk | (uint32_t)E_FAIL);
    handlerAddRef(handler);
    later(
        [handler] {
            std::string env = cfg("environment");
            if (env == "fail") return complete("environment-completed", handler, E_FAIL, nullptr);
            if (env == "null") return complete("environment-completed", handler, S_OK, nullptr);
            complete("environment-completed", handler, env == "failobj" ? E_FAIL : S_OK, &environment);
        },
        completionDelay());
    return (intptr_t)(junk | (mode == "sfalse" ? (uint32_t)S_FALSE : 0u));
}
