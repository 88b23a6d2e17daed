// A stand-in for the browser runtime's library, built for the tests only and never
// shipped. It exports the runtime's creation entry point and hands out objects whose
// method tables hold every slot the app calls (any other slot logs itself as
// unexpected).
//
// Beside the library:
//   standin.log   every call with its arguments, one line each (UTF-8)
//   standin.cfg   lines name=value that change single steps, read at every start:
//                 entry=fail|sfalse, environment=fail|null|failobj|never|late|now,
//                 controller=fail|null|failobj|never|late|now, webview=fail|null,
//                 settings=fail|null|sfalse, settings4=missing, title=fail|null,
//                 getzoom=fail, zoom=<starting factor>,
//                 options=refuse|refuse-late (a start given an options object fails:
//                 at the entry point, or in the environment's completion),
//                 popup=fail|null|never (the controllers after the first of a start;
//                 read again at each),
//                 ownpage=<address> (what a page given as a string reports as the address
//                 of its navigation starting; about:blank unless set)
//                 (never: no completion at all; late: the completion only once the
//                 app window is being destroyed; now: the completion inside the call)
//   standin-page.html  the last page a view was given as a string (NavigateToString)
// Completions arrive later on the caller's thread, through a hidden window of class
// "VelmoraStandIn" in the caller's process; that window also takes commands from a test
// (WM_COPYDATA, UTF-8 text) that fire the page's events:
//   title <text> | zoom <factor> | newwindow <address> [<width> <height>] |
//   newwindow-failing | newwindow-script <address> (one a script made, not the user) |
//   navstart <address> [user] [redirect] (a top-level navigation starting: by the user's
//   click, as a redirect leg, or neither: a script's) | key <kind> <virtual key> |
//   navigated | navfailed <web error status> | message <text> | fullscreen 0|1 | close |
//   failed <process failure kind> (kind 0 goes to every view of the start) |
//   failed-earlier <kind> |
//   unresponsive <every ms> <for ms> |
//   dpi <dpi> <left> <top> <right> <bottom> (the app window's monitor changed its scale:
//   WM_DPICHANGED with that suggested rectangle, which only an in-process sender can give)
// and logs "done <command>" when the app's handlers have returned. A command begins with
// "view N " to go to the Nth view of the start (its Nth controller, in the order they
// were asked for; a pop-up's is the second or later); without it, to the first.
// Objects of the first view log as controller, webview and settings; those of view N as
// controllerN, webviewN and settingsN.
// A new-window request is resolved when the app's handler returns, or, when it took the
// deferral, when the deferral completes: "new window in webviewN" (the app gave a view,
// which then shows the address), "new window handled" or "new window opened by the
// runtime" (neither: the real runtime would open a window of its own).
// Kind 0, the browser process exiting, loses every object of that start: their
// registrations are dropped and any later call on them fails, logged with "on a lost
// object". failed-earlier fires a failure that the first view of the start so ended
// reports late, through the handlers registered on it. unresponsive reports the renderer
// unresponsive (kind 2) at once and then on a timer, every <every ms> until <for ms>
// have passed, and is done after the last report.
// Every navigation starts with NavigationStarting, fired later as the runtime does: of a
// navstart command, of Navigate, of a page given as a string and of Reload (with the
// address the page shown started with). The log says
// "navigation to <address> goes on" or "... cancelled"; one that goes on becomes the
// view's address (navstart's; Navigate's is that at once), and a page given as a string
// loads only then.
// A page given as a string completes its navigation by itself, with its <title>.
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

// Interfaces the app may ask objects for, from the runtime's public declarations.
constexpr GUID settings4Iid{0xcb56846c, 0x4168, 0x4d53, {0xb0, 0x4f, 0x03, 0xb6, 0xd6, 0x79, 0x6f, 0xf2}};
struct NamedIid {
    const char* name;
    GUID iid;
};
const NamedIid optionsIids[] = {
    {"IUnknown", {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}}},
    {"Options", {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}}},
    {"Options2", {0xff85c98a, 0x1ba7, 0x4a6b, {0x90, 0xc8, 0x2b, 0x75, 0x2c, 0x89, 0xe9, 0xe2}}},
    {"Options3", {0x4a5c436e, 0xa9e3, 0x4a2e, {0x89, 0xc3, 0x91, 0x0d, 0x35, 0x13, 0xf5, 0xcc}}},
    {"Options4", {0xac52d13f, 0x0d38, 0x475a, {0x9d, 0xca, 0x87, 0x65, 0x80, 0xd6, 0x79, 0x3e}}},
    {"Options5", {0x0ae35d64, 0xc47f, 0x4464, {0x81, 0x4e, 0x25, 0x9c, 0x34, 0x5d, 0x15, 0x01}}},
    {"Options6", {0x57d29cc3, 0xc84f, 0x42a0, {0xb0, 0xe2, 0xef, 0xfb, 0xd5, 0xe1, 0x79, 0xde}}},
    {"Options7", {0xc48d539f, 0xe39f, 0x441c, {0xae, 0x68, 0x1f, 0x66, 0xe5, 0x70, 0xbd, 0xc5}}},
    {"Options8", {0x7c7ecf51, 0xe918, 0x5caf, {0x85, 0x3c, 0xe9, 0xa2, 0xbc, 0xc2, 0x77, 0x75}}},
};

HMODULE module;
std::wstring folder;
std::map<std::string, std::string> config;
HWND cmdWnd;
double factor = 1.0;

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

void writeAll(const std::wstring& path, const std::string& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD put = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(f);
}

void record(const std::string& line) { standinLog((folder + L"\\standin.log").c_str(), line.c_str()); }

std::string cfg(const char* name) {
    auto it = config.find(name);
    return it == config.end() ? "" : it->second;
}

std::map<std::string, std::string> parseConfig(const std::string& bytes) {
    std::map<std::string, std::string> out;
    for (size_t pos = 0; pos < bytes.size();) {
        size_t nl = bytes.find('\n', pos);
        std::string line = bytes.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        pos = nl == std::string::npos ? bytes.size() : nl + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        size_t eq = line.find('=');
        if (eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

// What the configuration says now, for steps that read it at every call (pop-ups).
std::string cfgNow(const char* name) {
    auto now = parseConfig(readAll(folder + L"\\standin.cfg"));
    auto it = now.find(name);
    return it == now.end() ? "" : it->second;
}

void readConfig() {
    config = parseConfig(readAll(folder + L"\\standin.cfg"));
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
void complete(const std::string& what, void* handler, HRESULT hr, void* object) {
    record("invoke " + what + " " + hex(hr) + (object ? " object" : " null"));
    intptr_t r = handlerInvoke(handler, reinterpret_cast<void*>(junk | (uint32_t)hr), object);
    record(what + " returned " + hex((uint32_t)r));
}

struct View;

// Objects: a table pointer, a name for the log, whether the browser they belonged to
// has exited, the view they belong to, and the record they are part of.
struct Obj {
    void** vtbl;
    std::string name;
    bool lost = false;
    View* view = nullptr;
    void* owner = nullptr;
};

// One controller with its web view and settings, and what its page shows.
struct View {
    int number = 0;
    Obj controller, webview, settings;
    HWND wnd = nullptr;
    std::wstring title, source;
    // The address the last navigation that went on started with, which a reload starts
    // with again.
    std::wstring startedAs;
    BOOL fullscreenElement = FALSE;
};

// Logs a call on an object; false for a lost object, whose calls fail and do nothing.
bool called(Obj* self, const std::string& what) {
    record(self->name + "." + what + (self->lost ? " on a lost object" : ""));
    return !self->lost;
}

template <int N>
intptr_t unexpected(Obj* self) {
    record(self->name + ".slot" + std::to_string(N) + " unexpected");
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

void **environmentTable, **controllerTable, **webviewTable, **settingsTable;
// The objects of the current start, made anew by every call of the entry point; the
// views in the order their controllers were asked for. Objects of an ended start stay,
// lost, for the calls that still reach them.
Obj* environment;
std::vector<View*> views;
Obj eventArgs;

View* mainView() { return views.empty() ? nullptr : views[0]; }

// Event handlers the app registered, by object and event.
std::map<std::pair<Obj*, std::string>, std::vector<void*>> handlers;
int64_t lastToken;
intptr_t addHandler(Obj* self, const char* method, const char* event, void* handler, int64_t* token) {
    if (!called(self, method)) return E_FAIL;
    handlerAddRef(handler);
    handlers[{self, event}].push_back(handler);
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
void fire(const std::string& event, Obj* sender, void* args) { fire(event, handlers[{sender, event}], sender, args); }

// The first view of the start that the browser's exit ended, and the failure handlers
// registered on it.
Obj* earlierView;
std::vector<void*> earlierFailed;

// The browser process is gone, and with it every object it served.
void browserExits() {
    if (environment) environment->lost = true;
    for (View* v : views) {
        for (Obj* o : {&v->controller, &v->webview, &v->settings}) o->lost = true;
        if (v->wnd) DestroyWindow(v->wnd);
        v->wnd = nullptr;
    }
    if (View* m = mainView()) {
        earlierView = &m->webview;
        earlierFailed = handlers[{&m->webview, "failed"}];
    }
    handlers.clear();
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

View* newView() {
    auto* v = new View;
    v->number = static_cast<int>(views.size()) + 1;
    std::string n = v->number == 1 ? "" : std::to_string(v->number);
    v->controller = {controllerTable, "controller" + n, false, v};
    v->webview = {webviewTable, "webview" + n, false, v};
    v->settings = {settingsTable, "settings" + n, false, v};
    views.push_back(v);
    return v;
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
    View* v = newView();
    std::string mode = v->number == 1 ? cfg("controller") : cfgNow("popup");
    deliver(mode, parent, [parent, handler, mode, v] {
        if (mode == "fail") return complete("controller-completed", handler, E_FAIL, nullptr);
        if (mode == "null") return complete("controller-completed", handler, S_OK, nullptr);
        if (mode == "failobj") return complete("controller-completed", handler, E_FAIL, &v->controller);
        if (IsWindow(parent))
            v->wnd = CreateWindowExW(0, L"VelmoraStandInView", L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr,
                                     module, nullptr);
        complete("controller-completed", handler, S_OK, &v->controller);
    });
    return S_OK;
}

// The controller.
intptr_t putBounds(Obj* self, RECT r) {
    if (!called(self, "put_Bounds " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
                           std::to_string(r.right) + " " + std::to_string(r.bottom)))
        return E_FAIL;
    if (HWND w = self->view->wnd) MoveWindow(w, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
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
    if (HWND w = self->view->wnd) SetFocus(w);
    return S_OK;
}
intptr_t addKeyPressed(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_AcceleratorKeyPressed", "key", h, token);
}
intptr_t closeController(Obj* self) {
    if (!called(self, "Close")) return E_FAIL;
    if (HWND w = self->view->wnd) DestroyWindow(w);
    self->view->wnd = nullptr;
    return S_OK;
}
intptr_t getCoreWebView2(Obj* self, void** out) {
    if (!called(self, "get_CoreWebView2")) return E_FAIL;
    std::string mode = cfg("webview");
    if (mode == "fail") return E_FAIL;
    *out = mode == "null" ? nullptr : &self->view->webview;
    return S_OK;
}

// The web view.
intptr_t getSettings(Obj* self, void** out) {
    if (!called(self, "get_Settings")) return E_FAIL;
    std::string mode = cfg("settings");
    if (mode == "fail") return E_FAIL;
    *out = mode == "null" ? nullptr : &self->view->settings;
    return mode == "sfalse" ? S_FALSE : S_OK;
}
intptr_t getSource(Obj* self, wchar_t** out) {
    if (!called(self, "get_Source")) return E_FAIL;
    *out = taskString(self->view->source);
    return S_OK;
}
// Fires NavigationStarting for a top-level navigation of view v; true when the app let
// it go on.
bool starting(View* v, const std::wstring& uri, BOOL user, BOOL redirected);

intptr_t navigate(Obj* self, const wchar_t* url) {
    if (!called(self, "Navigate " + (url ? utf8(url) : std::string("(null)")))) return E_FAIL;
    View* v = self->view;
    v->source = url ? url : L"";
    later([v, uri = v->source] {
        if (!v->webview.lost) starting(v, uri, FALSE, FALSE);
    });
    return S_OK;
}

// Arguments of one completed navigation.
struct NavigatedArgs {
    Obj obj;
    BOOL success;
    int32_t status;
};
void** navigatedTable;
intptr_t getIsSuccess(NavigatedArgs* self, BOOL* out) {
    record("navigated.get_IsSuccess");
    *out = self->success;
    return S_OK;
}
intptr_t getWebErrorStatus(NavigatedArgs* self, int32_t* out) {
    record("navigated.get_WebErrorStatus");
    *out = self->status;
    return S_OK;
}
void navigated(View* v, BOOL success, int32_t status) {
    NavigatedArgs args{{navigatedTable, "navigated"}, success, status};
    fire("navigated", &v->webview, &args);
}

void titleIs(View* v, const std::wstring& title) {
    v->title = title;
    fire("title", &v->webview, &eventArgs);
}

intptr_t navigateToString(Obj* self, const wchar_t* html) {
    std::wstring page = html ? html : L"";
    if (!called(self, "NavigateToString (" + std::to_string(page.size()) + " characters)")) return E_FAIL;
    writeAll(folder + L"\\standin-page.html", utf8(page));
    View* v = self->view;
    v->source = L"about:blank";
    // The page loads by itself: its title, then its navigation completes.
    size_t open = page.find(L"<title>"), close = page.find(L"</title>");
    std::wstring title = open != std::wstring::npos && close > open ? page.substr(open + 7, close - open - 7) : L"";
    std::wstring reported = cfg("ownpage").empty() ? L"about:blank" : utf16(cfg("ownpage"));
    later([v, title, reported] {
        if (v->webview.lost || !starting(v, reported, FALSE, FALSE)) return;
        record("page loaded in " + v->webview.name);
        titleIs(v, title);
        navigated(v, TRUE, 0);
    });
    return S_OK;
}
intptr_t reload(Obj* self) {
    if (!called(self, "Reload")) return E_FAIL;
    View* v = self->view;
    later([v] {
        if (!v->webview.lost) starting(v, v->startedAs, FALSE, FALSE);
    });
    return S_OK;
}
intptr_t addNavigationStarting(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_NavigationStarting", "navstarting", h, token);
}
intptr_t addNavigationCompleted(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_NavigationCompleted", "navigated", h, token);
}
intptr_t addProcessFailed(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_ProcessFailed", "failed", h, token);
}
intptr_t addWebMessageReceived(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_WebMessageReceived", "message", h, token);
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
    *out = mode == "null" ? nullptr : taskString(self->view->title);
    return S_OK;
}
intptr_t addFullscreenChanged(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_ContainsFullScreenElementChanged", "fullscreen", h, token);
}
intptr_t getContainsFullscreen(Obj* self, BOOL* out) {
    if (!called(self, "get_ContainsFullScreenElement")) return E_FAIL;
    *out = self->view->fullscreenElement;
    return S_OK;
}
intptr_t addWindowCloseRequested(Obj* self, void* h, int64_t* token) {
    return addHandler(self, "add_WindowCloseRequested", "close", h, token);
}

// The settings: the newest interface the app asks for may be missing, as it is in an
// older runtime.
intptr_t settingsQueryInterface(Obj* self, const GUID* iid, void** out) {
    bool given = *iid == settings4Iid && cfg("settings4") != "missing";
    if (!called(self, std::string("QueryInterface ") + (*iid == settings4Iid ? "Settings4" : "another") +
                          (given ? "" : " refused")))
        return E_FAIL;
    *out = given ? self : nullptr;
    return given ? S_OK : E_NOINTERFACE;
}
intptr_t putStatusBar(Obj* self, int enabled) {
    return called(self, "put_IsStatusBarEnabled " + std::to_string(enabled)) ? S_OK : E_FAIL;
}
intptr_t putPasswordAutosave(Obj* self, int enabled) {
    return called(self, "put_IsPasswordAutosaveEnabled " + std::to_string(enabled)) ? S_OK : E_FAIL;
}
intptr_t putGeneralAutofill(Obj* self, int enabled) {
    return called(self, "put_IsGeneralAutofillEnabled " + std::to_string(enabled)) ? S_OK : E_FAIL;
}

// Arguments of one new-window request, with its deferral and the page's window features.
struct NewWindowArgs {
    Obj obj;
    std::wstring uri;
    bool failing;
    BOOL hasSize;
    uint32_t width, height;
    Obj deferral, features;
    Obj* newWindow = nullptr;
    bool handled = false, deferred = false, resolved = false;
    BOOL byUser = TRUE;
};
NewWindowArgs* argsOf(Obj* o) { return static_cast<NewWindowArgs*>(o->owner); }

// What the runtime does once the request is settled.
void resolve(NewWindowArgs* a) {
    if (a->resolved) return;
    a->resolved = true;
    if (a->newWindow) {
        record("new window in " + a->newWindow->name);
        a->newWindow->view->source = a->uri;
    } else {
        record(a->handled ? "new window handled" : "new window opened by the runtime");
    }
}

intptr_t getUri(Obj* self, wchar_t** out) {
    record("newwindow.get_Uri");
    if (argsOf(self)->failing) return E_FAIL;
    *out = taskString(argsOf(self)->uri);
    return S_OK;
}
intptr_t putNewWindow(Obj* self, Obj* view) {
    NewWindowArgs* a = argsOf(self);
    record("newwindow.put_NewWindow " + (view ? view->name : std::string("(null)")) +
           (a->resolved ? " after the request was settled" : ""));
    // A view that has shown a page cannot be the new window.
    if (!view || view->lost || !view->view->source.empty()) return E_INVALIDARG;
    a->newWindow = view;
    return S_OK;
}
intptr_t newWindowByUser(Obj* self, BOOL* out) {
    record("newwindow.get_IsUserInitiated");
    *out = argsOf(self)->byUser;
    return S_OK;
}
intptr_t newWindowHandled(Obj* self, int handled) {
    record("newwindow.put_Handled " + std::to_string(handled));
    argsOf(self)->handled = handled != 0;
    return S_OK;
}
intptr_t getDeferral(Obj* self, Obj** out) {
    record("newwindow.GetDeferral");
    argsOf(self)->deferred = true;
    *out = &argsOf(self)->deferral;
    return S_OK;
}
intptr_t getWindowFeatures(Obj* self, Obj** out) {
    record("newwindow.get_WindowFeatures");
    *out = &argsOf(self)->features;
    return S_OK;
}
intptr_t deferralComplete(Obj* self) {
    NewWindowArgs* a = argsOf(self);
    record(std::string("deferral.Complete") + (a->resolved ? " again" : ""));
    resolve(a);
    return S_OK;
}
intptr_t featureHasPosition(Obj*, BOOL* out) {
    record("features.get_HasPosition");
    *out = FALSE;
    return S_OK;
}
intptr_t featureHasSize(Obj* self, BOOL* out) {
    record("features.get_HasSize");
    *out = argsOf(self)->hasSize;
    return S_OK;
}
intptr_t featureZero(Obj*, uint32_t* out) {
    record("features.get_Left/Top");
    *out = 0;
    return S_OK;
}
intptr_t featureHeight(Obj* self, uint32_t* out) {
    record("features.get_Height");
    *out = argsOf(self)->height;
    return S_OK;
}
intptr_t featureWidth(Obj* self, uint32_t* out) {
    record("features.get_Width");
    *out = argsOf(self)->width;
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

// Arguments of one message a page posted.
struct MessageArgs {
    Obj obj;
    std::wstring text, source;
};
intptr_t getMessageSource(MessageArgs* self, wchar_t** out) {
    record("message.get_Source");
    *out = taskString(self->source);
    return S_OK;
}
intptr_t getMessageAsJson(MessageArgs* self, wchar_t** out) {
    record("message.get_WebMessageAsJson");
    *out = taskString(L"\"" + self->text + L"\"");
    return S_OK;
}
intptr_t tryGetMessageAsString(MessageArgs* self, wchar_t** out) {
    record("message.TryGetWebMessageAsString");
    *out = taskString(self->text);
    return S_OK;
}

void **newWindowTable, **deferralTable, **featuresTable, **keyTable, **failedTable, **messageTable, **startingTable;

// Arguments of one navigation starting.
struct StartingArgs {
    Obj obj;
    std::wstring uri;
    BOOL user, redirected, cancel = FALSE;
};
intptr_t startingUri(StartingArgs* self, wchar_t** out) {
    record("navstarting.get_Uri");
    *out = taskString(self->uri);
    return S_OK;
}
intptr_t startingByUser(StartingArgs* self, BOOL* out) {
    record("navstarting.get_IsUserInitiated");
    *out = self->user;
    return S_OK;
}
intptr_t startingRedirected(StartingArgs* self, BOOL* out) {
    record("navstarting.get_IsRedirected");
    *out = self->redirected;
    return S_OK;
}
intptr_t startingPutCancel(StartingArgs* self, int cancel) {
    record("navstarting.put_Cancel " + std::to_string(cancel));
    self->cancel = cancel != 0;
    return S_OK;
}

bool starting(View* v, const std::wstring& uri, BOOL user, BOOL redirected) {
    StartingArgs args{{startingTable, "navstarting"}, uri, user, redirected};
    fire("navstarting", &v->webview, &args);
    record("navigation to " + utf8(uri) + (args.cancel ? " cancelled" : " goes on"));
    if (!args.cancel) v->startedAs = uri;
    return !args.cancel;
}

// The unresponsive reports still to come, and the command they belong to.
int reportsLeft;
std::string reportsCommand;
constexpr UINT_PTR reportTimer = 1;

void reportUnresponsive() {
    FailedArgs args{{failedTable, "failed"}, 2};
    if (View* m = mainView()) fire("failed", &m->webview, &args);
}

// The environment options the app gave, as the runtime reads them: every string comes as
// a copy of its own, which is freed here.
std::string readOption(void* options, int slot) {
    wchar_t* s = nullptr;
    HRESULT hr = (HRESULT)(uint32_t)reinterpret_cast<intptr_t (*)(void*, wchar_t**)>((*static_cast<void***>(options))[slot])(
        options, &s);
    std::string out = hr != S_OK ? "failed " + hex(hr) : s ? utf8(s) : "(null)";
    CoTaskMemFree(s);
    return out;
}
void recordOptions(void* options) {
    BOOL sso = 2;
    auto getBool = reinterpret_cast<intptr_t (*)(void*, BOOL*)>((*static_cast<void***>(options))[9]);
    getBool(options, &sso);
    record("options args=" + readOption(options, 3) + " language=" + readOption(options, 5) +
           " target=" + readOption(options, 7) + " sso=" + std::to_string(sso));
    auto qi = reinterpret_cast<intptr_t (*)(void*, const GUID*, void**)>((*static_cast<void***>(options))[0]);
    std::string given, refused;
    for (const NamedIid& i : optionsIids) {
        void* out = &out;
        HRESULT hr = (HRESULT)(uint32_t)qi(options, &i.iid, &out);
        std::string& to = hr == S_OK && out == options ? given : refused;
        to += std::string(to.empty() ? "" : " ") + i.name;
        if (hr != S_OK && out) to += "(out not cleared)";
    }
    record("options interfaces " + given + "; refused " + refused);
}

View* viewNumbered(int n) { return n >= 1 && n <= (int)views.size() ? views[n - 1] : nullptr; }

// Carries out a command; false when it is done only later (a series of reports).
bool command(const std::string& full) {
    record("command " + full);
    std::string line = full;
    View* v = mainView();
    if (line.rfind("view ", 0) == 0) {
        size_t sp = line.find(' ', 5);
        v = viewNumbered(atoi(line.substr(5, sp).c_str()));
        line = sp == std::string::npos ? "" : line.substr(sp + 1);
    }
    if (!v) {
        record("no such view");
        return true;
    }
    size_t sp = line.find(' ');
    std::string verb = line.substr(0, sp), rest = sp == std::string::npos ? "" : line.substr(sp + 1);
    if (verb == "title") {
        titleIs(v, utf16(rest));
    } else if (verb == "zoom") {
        factor = atof(rest.c_str());
        fire("zoom", &v->controller, &eventArgs);
    } else if (verb == "newwindow" || verb == "newwindow-failing" || verb == "newwindow-script") {
        // An address, and the size the page asks for when two numbers follow it.
        auto* a = new NewWindowArgs{{newWindowTable, "newwindow"}, L"", verb == "newwindow-failing", FALSE, 0, 0,
                                    {deferralTable, "deferral"}, {featuresTable, "features"}};
        a->byUser = verb != "newwindow-script";
        std::string uri = rest;
        size_t last = uri.rfind(' '), before = last == std::string::npos || last == 0 ? std::string::npos
                                                                                     : uri.rfind(' ', last - 1);
        auto number = [](const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; };
        if (before != std::string::npos && before > 0 && number(uri.substr(before + 1, last - before - 1)) &&
            number(uri.substr(last + 1))) {
            a->hasSize = TRUE;
            a->width = (uint32_t)atol(uri.substr(before + 1, last - before - 1).c_str());
            a->height = (uint32_t)atol(uri.substr(last + 1).c_str());
            uri = uri.substr(0, before);
        }
        a->uri = utf16(uri);
        a->obj.owner = a->deferral.owner = a->features.owner = a;
        fire("newwindow", &v->webview, &a->obj);
        if (!a->deferred) resolve(a);
    } else if (verb == "key") {
        KeyArgs args{{keyTable, "key"}, 0, 0};
        sscanf(rest.c_str(), "%d %u", &args.kind, &args.key);
        fire("key", &v->controller, &args);
    } else if (verb == "navstart") {
        // The address, then the words that say how it started.
        size_t end = rest.find(' ');
        std::string uri = rest.substr(0, end), how = end == std::string::npos ? "" : rest.substr(end);
        std::wstring address = utf16(uri);
        if (starting(v, address, how.find(" user") != std::string::npos, how.find(" redirect") != std::string::npos))
            v->source = address;
    } else if (verb == "navigated") {
        navigated(v, TRUE, 0);
    } else if (verb == "navfailed") {
        navigated(v, FALSE, atoi(rest.c_str()));
    } else if (verb == "message") {
        MessageArgs args{{messageTable, "message"}, utf16(rest), v->source};
        fire("message", &v->webview, &args);
    } else if (verb == "fullscreen") {
        v->fullscreenElement = atoi(rest.c_str()) != 0;
        fire("fullscreen", &v->webview, nullptr);
    } else if (verb == "close") {
        fire("close", &v->webview, nullptr);
    } else if (verb == "dpi") {
        int dpi = 0;
        RECT r{};
        sscanf(rest.c_str(), "%d %ld %ld %ld %ld", &dpi, &r.left, &r.top, &r.right, &r.bottom);
        record("WM_DPICHANGED returned " +
               std::to_string(SendMessageW(appWindow(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r))));
    } else if (verb == "failed") {
        FailedArgs args{{failedTable, "failed"}, atoi(rest.c_str())};
        if (args.kind != 0) {
            fire("failed", &v->webview, &args);
        } else {
            // Every view reports its browser's exit, after that browser is gone, the
            // view named first.
            std::vector<std::pair<Obj*, std::vector<void*>>> to = {{&v->webview, handlers[{&v->webview, "failed"}]}};
            for (View* o : views)
                if (o != v) to.push_back({&o->webview, handlers[{&o->webview, "failed"}]});
            browserExits();
            for (auto& [view, hs] : to) fire("failed", hs, view, &args);
        }
    } else if (verb == "failed-earlier") {
        FailedArgs args{{failedTable, "failed"}, atoi(rest.c_str())};
        fire("failed", earlierFailed, earlierView, &args);
    } else if (verb == "unresponsive") {
        unsigned every = 0, span = 0;
        sscanf(rest.c_str(), "%u %u", &every, &span);
        reportUnresponsive();
        if (every && span >= every) {
            reportsLeft = span / every;
            reportsCommand = full;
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
    webviewTable = table({at(3, getSettings), at(4, getSource), at(5, navigate), at(6, navigateToString),
                          at(7, addNavigationStarting), at(15, addNavigationCompleted), at(25, addProcessFailed), at(31, reload),
                          at(34, addWebMessageReceived), at(44, addNewWindowRequested), at(46, addTitleChanged),
                          at(48, getDocumentTitle), at(52, addFullscreenChanged), at(54, getContainsFullscreen),
                          at(59, addWindowCloseRequested)});
    settingsTable = table({at(0, settingsQueryInterface), at(10, putStatusBar), at(26, putPasswordAutosave),
                           at(28, putGeneralAutofill)});
    eventArgs = {table({}), "eventargs"};
    navigatedTable = table({at(3, getIsSuccess), at(4, getWebErrorStatus)});
    newWindowTable = table({at(3, getUri), at(4, putNewWindow), at(6, newWindowHandled), at(8, newWindowByUser),
                            at(9, getDeferral), at(10, getWindowFeatures)});
    startingTable = table({at(3, startingUri), at(4, startingByUser), at(5, startingRedirected),
                           at(8, startingPutCancel)});
    deferralTable = table({at(3, deferralComplete)});
    featuresTable = table({at(3, featureHasPosition), at(4, featureHasSize), at(5, featureZero), at(6, featureZero),
                           at(7, featureHeight), at(8, featureWidth)});
    keyTable = table({at(3, getKeyEventKind), at(4, getVirtualKey), at(8, keyHandled)});
    failedTable = table({at(3, getProcessFailedKind)});
    messageTable = table({at(3, getMessageSource), at(4, getMessageAsJson), at(5, tryGetMessageAsString)});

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
    if (options) recordOptions(options);
    std::string mode = cfg("entry");
    if (mode == "fail") return (intptr_t)(junk | (uint32_t)E_FAIL);
    if (options && cfg("options") == "refuse") return (intptr_t)(junk | (uint32_t)E_INVALIDARG);
    environment = new Obj{environmentTable, "environment"};
    views.clear();
    handlerAddRef(handler);
    std::string env = cfg("environment");
    if (options && cfg("options") == "refuse-late") env = "refuse";
    Obj* made = environment;
    deliver(env, appWindow(), [handler, env, made] {
        if (env == "fail") return complete("environment-completed", handler, E_FAIL, nullptr);
        if (env == "refuse") return complete("environment-completed", handler, E_INVALIDARG, nullptr);
        if (env == "null") return complete("environment-completed", handler, S_OK, nullptr);
        complete("environment-completed", handler, env == "failobj" ? E_FAIL : S_OK, made);
    });
    return (intptr_t)(junk | (mode == "sfalse" ? (uint32_t)S_FALSE : 0u));
}
