/*
 * Starts programs and works them from outside through the Win32 API: it finds their windows, sends
 * clicks, keys and text, and reads back controls, pixels, files, shortcuts and registry values.
 * The Proc that start returns owns the process handle and ends the process when it goes away; the
 * window helpers work from its pid or from window handles. Polling waits go through waitUntil, so
 * a missed deadline comes back as false or null. ThreadHold, LoadWatch and ShownWatch each run a
 * background thread that the destructor stops and joins; the first two share debugLoop. The
 * describe functions near the end turn the same state into text for failure messages.
 */
#include "driver.h"

#include <commctrl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <thread>

namespace drv {

// The first call, without a buffer, returns the number of UTF-16 units; the second fills a string
// of that size. The length is passed explicitly, so no terminator is counted and embedded NULs
// survive. Empty input gives 0 and so an empty string.
std::wstring widen(std::string_view s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), w.data(), n);
    return w;
}

// Sizes and fills in two calls as widen does. The byte count can exceed the character count: L"é"
// is one unit but gives n = 2.
std::string narrow(const std::wstring& w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), (int)w.size(), s.data(), n, nullptr, nullptr);
    return s;
}

// VELMORA_BUILD_DIR is joined to the rest by the compiler, so it has to be defined as a narrow
// string literal.
std::wstring velmoraExe() { return widen(VELMORA_BUILD_DIR "/Velmora.exe"); }
std::wstring velmoraPopupsExe() { return widen(VELMORA_BUILD_DIR "/tests/popups/Velmora.exe"); }
std::wstring velmoraWaitsExe() { return widen(VELMORA_BUILD_DIR "/tests/waits/Velmora.exe"); }
std::wstring velmoraContrastExe() { return widen(VELMORA_BUILD_DIR "/tests/contrast/Velmora.exe"); }
std::wstring fakeBrowserExe() { return widen(VELMORA_BUILD_DIR "/tests/fakebrowser.exe"); }
std::wstring fakeAppExe() { return widen(VELMORA_BUILD_DIR "/tests/fakeapp.exe"); }
std::wstring installProbeExe() { return widen(VELMORA_BUILD_DIR "/tests/installprobe.exe"); }

// The predicate is tested before the clock, so it runs at least once even with a zero timeout.
// Time spent inside pred is not cut short: the return can come later than the deadline by one step
// and one call of pred.
bool waitUntil(const std::function<bool()>& pred, Ms timeout, Ms step) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(step);
    }
}

// The system's text for an error code, on one line.
static std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `text`, hence
    // the pointer to a pointer. IGNORE_INSERTS leaves placeholders such as %1 alone, since there
    // are no arguments to fill them with.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring s = n ? std::wstring(text, n) : L"no text";
    // Frees what FormatMessageW allocated; after a failed call the pointer is still null, which
    // LocalFree accepts.
    LocalFree(text);
    while (!s.empty() && (s.back() == L'\n' || s.back() == L'\r' || s.back() == L' ')) s.pop_back();
    return narrow(s);
}

// Quotes one argument so that the usual Windows command line parsing gives back the same text.
// Backslashes are literal there unless a quote follows them, so they are counted and written out
// once the next character is known.
static std::wstring quote(const std::wstring& a) {
    // Without blanks or quotes the argument can go as it is, backslashes included. An empty one
    // still needs its pair of quotes, or it would vanish from the command line.
    if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') { slashes++; continue; }
        // Before a quote, the backslashes are doubled and one more escapes the quote: one
        // backslash and a quote become three backslashes and a quote. Before other characters the
        // count stays as it was.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');
    return out + L"\"";
}

// Runs exe with our environment changed by env, where an empty value removes the variable. An
// empty workDir means our own current folder. On failure the returned Proc has no handle, and
// startFailure says why. The flags are added to the creation flags; LoadWatch uses them to start
// the process under the debugger.
Proc start(const std::wstring& exe, const std::vector<std::wstring>& args,
           const std::map<std::wstring, std::wstring>& env, const std::wstring& workDir, DWORD flags) {
    // Environment block: ours with the overrides applied, sorted as Windows expects.
    std::map<std::wstring, std::wstring, bool (*)(const std::wstring&, const std::wstring&)> vars(
        [](const std::wstring& a, const std::wstring& b) { return _wcsicmp(a.c_str(), b.c_str()) < 0; });
    wchar_t* block = GetEnvironmentStringsW();
    // The block is a run of NUL-terminated strings closed by an empty one, which ends the loop.
    for (wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring kv = p;
        // The search starts at 1 because Windows keeps per-drive folders under names that begin
        // with an equals sign: "=C:=C:\dir" splits into "=C:" and "C:\dir".
        size_t eq = kv.find(L'=', 1);
        if (eq != std::wstring::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
    auto overrides = env;
    // A 64-bit process under Wine takes ProgramFiles from ProgramW6432 at its start.
    if (env.count(L"ProgramFiles")) overrides[L"ProgramW6432"] = env.at(L"ProgramFiles");
    // The map compares names without case, so an override for "PATH" replaces the value stored
    // under "Path" instead of adding a second entry.
    for (auto& [k, v] : overrides) {
        if (v.empty()) vars.erase(k);
        else vars[k] = v;
    }
    std::wstring envBlock;
    // Each entry carries its own NUL; the extra one added afterwards closes the block.
    for (auto& [k, v] : vars) envBlock += k + L"=" + v + L'\0';
    envBlock += L'\0';

    // The program name comes first, as the new process expects in its argument 0. CreateProcessW
    // may write into the command line, so it gets the string's own buffer.
    std::wstring cmd = quote(exe);
    for (auto& a : args) cmd += L" " + quote(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    auto asked = std::chrono::steady_clock::now();
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT | flags,
                        envBlock.data(), workDir.empty() ? nullptr : workDir.c_str(), &si, &pi)) {
        // Read at once, before a later call can overwrite the thread's error code.
        DWORD error = GetLastError();
        // Under Wine, error 1359 means the new process ended before it told the server
        // it had started: how long that took tells a failed exec from a later death.
        auto took = std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - asked).count();
        Proc failed;
        failed.startFailure = "CreateProcessW failed after " + std::to_string(took) + " ms with error " +
                              std::to_string(error) + " (" + systemMessage(error) + ") for " + narrow(cmd) +
                              (workDir.empty() ? "" : " in " + narrow(workDir)) + "; the executable " +
                              (exists(exe) ? "is there" : "is not there");
        return failed;
    }
    // Only the process handle is kept, and the Proc closes that one. The thread handle has to be
    // closed here or it would leak.
    CloseHandle(pi.hThread);
    return {pi.hProcess, pi.dwProcessId};
}

Proc& Proc::operator=(Proc&& o) noexcept {
    if (this != &o) {
        this->~Proc();
        // Clearing the source's handle keeps its destructor from ending the process that now
        // belongs here.
        handle = std::exchange(o.handle, nullptr);
        pid = o.pid;
        startFailure = std::move(o.startFailure);
    }
    return *this;
}

// A process still running is ended before its handle is closed. A moved-from Proc or one whose
// start failed has no handle, so there is nothing to do.
Proc::~Proc() {
    if (!handle) return;
    kill(*this);
    CloseHandle(handle);
}

// Empty both when there is no process and when it is still running at the timeout; callers that
// need to tell these apart look at the handle. A zero timeout only asks. The code is read after
// the handle is signalled, so it cannot be the placeholder of a live process.
std::optional<DWORD> waitExit(const Proc& p, Ms timeout) {
    if (!p.handle || WaitForSingleObject(p.handle, (DWORD)timeout.count()) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(p.handle, &code);
    return code;
}

// A process that has already ended keeps its own exit code; one ended here reports 99.
// TerminateProcess returns before the process is gone, so the wait follows, bounded by patience.
void kill(const Proc& p) {
    if (!p.handle || WaitForSingleObject(p.handle, 0) == WAIT_OBJECT_0) return;
    TerminateProcess(p.handle, 99);
    WaitForSingleObject(p.handle, (DWORD)patience.count());
}

// The buffer starts zeroed, so a window that is gone gives an empty name.
std::wstring className(HWND w) {
    wchar_t buf[256] = {};
    GetClassNameW(w, buf, 256);
    return buf;
}

// Lists top-level windows, hidden ones included. A pid of 0 matches windows of any process, and an
// empty cls matches any class. EnumWindows takes a plain function, so the filter and the result
// travel through the LPARAM.
std::vector<HWND> topWindows(DWORD pid, const std::wstring& cls) {
    struct Ctx { DWORD pid; std::wstring cls; std::vector<HWND> found; } ctx{pid, cls, {}};
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto& c = *reinterpret_cast<Ctx*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if ((c.pid == 0 || owner == c.pid) && (c.cls.empty() || className(w) == c.cls)) c.found.push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

// The windows are listed afresh on each poll, so one created or shown during the wait is found.
// Hidden ones are passed over, and null means none was visible in time.
HWND waitWindow(DWORD pid, const std::wstring& cls, Ms timeout) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            for (HWND w : topWindows(pid, cls))
                if (IsWindowVisible(w)) { found = w; return true; }
            return false;
        },
        timeout);
    return found;
}

// EnumChildWindows also goes into the children's own children, so the result holds descendants and
// not just direct children.
std::vector<HWND> children(HWND parent) {
    std::vector<HWND> out;
    EnumChildWindows(
        parent,
        [](HWND w, LPARAM lp) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(lp)->push_back(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

// The index counts from 0 among windows of that class, since it is lowered only after the class
// has matched. With index 1 and Button, Edit, Button, the first Button lowers it to 0, Edit leaves
// it alone, and the second Button is returned.
HWND childByClassIndex(HWND parent, const std::wstring& cls, int index) {
    for (HWND w : children(parent))
        if (_wcsicmp(className(w).c_str(), cls.c_str()) == 0 && index-- == 0) return w;
    return nullptr;
}

// GetWindowTextW does not read a control's text in another process; sending WM_GETTEXT does.
// SendMessageW returns once the window's thread has answered, so that thread must be handling
// messages.
std::wstring text(HWND w) {
    LRESULT n = SendMessageW(w, WM_GETTEXTLENGTH, 0, 0);
    // One unit more than the reported length holds the terminator. The later resize cuts at the
    // first NUL, since the reported length may be larger than the text.
    std::wstring s(n + 1, L'\0');
    SendMessageW(w, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(s.data()));
    s.resize(wcslen(s.c_str()));
    return s;
}

LONG_PTR style(HWND w) { return GetWindowLongPtrW(w, GWL_STYLE); }
LONG_PTR exStyle(HWND w) { return GetWindowLongPtrW(w, GWL_EXSTYLE); }

RECT clientRectOnScreen(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    // A mirrored window's client origin is its right edge: map both corners.
    POINT a{0, 0}, b{r.right, r.bottom};
    ClientToScreen(w, &a);
    ClientToScreen(w, &b);
    // Example: a mirrored client area 200 wide whose left edge is at screen x 100 maps its origin
    // to 300 and its far corner to 100. Taking minimum and maximum gives 100 to 300, as for an
    // unmirrored one.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Where a child control lies in its parent's client area, in the parent's own direction: in a
// mirrored parent, x is the distance from the right edge. Positions can then be compared between
// both layouts.
RECT rectInParent(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    HWND parent = GetParent(w);
    RECT pc = clientRectOnScreen(parent);
    int width = r.right - r.left, height = r.bottom - r.top;
    // In a mirrored parent, screen x grows to the left from the client's right edge.
    int x = (GetWindowLongPtrW(parent, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) ? pc.right - r.right : r.left - pc.left;
    // Mirrored example: with a client area from 100 to 500 and a control from 380 to 480 on the
    // screen, x is 500 - 480 = 20, so the control spans 20 to 120.
    return {x, r.top - pc.top, x + width, r.top - pc.top + height};
}

// Posted, not sent: a sent click would not return while a modal dialog opened by the button is up.
// The caller has to wait for the effect.
void click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

// Sent, so t stays valid until the control has taken it; the system carries WM_SETTEXT's string
// across processes.
void setText(HWND w, const std::wstring& t) { SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str())); }

int progressPos(HWND bar) { return (int)SendMessageW(bar, PBM_GETPOS, 0, 0); }

// GetFocus knows only the calling thread's queue, so the window's own thread is asked about. Null
// means that no window of that thread has the focus or that the query failed.
HWND focusOf(HWND w) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// Types one key, with Alt held around it when asked: Alt down, key down, key up, Alt up. The
// events go in by a single SendInput call so that other input cannot fall between them. They reach
// the window that has the keyboard focus, so the caller must have brought the right one forward.
void key(UINT vk, bool alt) {
    std::vector<INPUT> in;
    auto add = [&](UINT k, bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = WORD(k);
        i.ki.wScan = WORD(MapVirtualKeyW(k, MAPVK_VK_TO_VSC));
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(i);
    };
    if (alt) add(VK_MENU, false);
    add(vk, false);
    add(vk, true);
    if (alt) add(VK_MENU, true);
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
}

// Gives an empty string when the process cannot be opened or a step fails, so that case looks like
// an item without text.
std::wstring treeItemText(HWND tree, HTREEITEM item) {
    // The control writes into memory of its own process: lend it a block there.
    DWORD pid = 0;
    GetWindowThreadProcessId(tree, &pid);
    HANDLE proc = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!proc) return L"";
    const size_t chars = 512;
    // One block holds both parts: the TVITEMW at its start and the text buffer, two bytes per
    // character, right behind it.
    auto* remote = static_cast<BYTE*>(VirtualAllocEx(proc, nullptr, sizeof(TVITEMW) + chars * 2, MEM_COMMIT, PAGE_READWRITE));
    std::wstring out;
    if (remote) {
        TVITEMW tv{};
        tv.mask = TVIF_TEXT;
        tv.hItem = item;
        // An address in the tree's process, not in ours. The structure is copied byte for byte, so
        // both processes need the same pointer size.
        tv.pszText = reinterpret_cast<wchar_t*>(remote + sizeof tv);
        tv.cchTextMax = chars;
        std::wstring buf(chars, L'\0');
        SIZE_T n = 0;
        // The order matters: the request is written over, the control fills in the text during the
        // sent message, and then the text is read back. It ends at its NUL, so at most 511
        // characters return.
        if (WriteProcessMemory(proc, remote, &tv, sizeof tv, &n) &&
            SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote)) &&
            ReadProcessMemory(proc, remote + sizeof tv, buf.data(), chars * 2, &n))
            out = buf.c_str();
        VirtualFreeEx(proc, remote, 0, MEM_RELEASE);
    }
    CloseHandle(proc);
    return out;
}

// Follows texts from the root down, one level per entry, comparing without case. It returns the
// item for the last entry, or null when a level has no match or texts is empty.
HTREEITEM treeFind(HWND tree, const std::vector<std::wstring>& texts) {
    HTREEITEM parent = nullptr;
    for (const std::wstring& want : texts) {
        // A tree may add an item's children only when it is expanded, so the parent is expanded
        // before its first child is asked for.
        if (parent) SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
        HTREEITEM it = reinterpret_cast<HTREEITEM>(
            SendMessageW(tree, TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
        while (it && _wcsicmp(treeItemText(tree, it).c_str(), want.c_str()) != 0)
            it = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(it)));
        if (!it) return nullptr;
        parent = it;
    }
    return parent;
}

// Waits until the button's thread has taken the messages posted to it before this call. The posted
// BM_SETSTATE queues behind them, while the sent BM_GETSTATE does not queue; once the pushed state
// is seen to flip, the earlier ones have been taken. The old state is put back at the end.
bool sync(HWND button, Ms timeout) {
    bool was = SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED;
    PostMessageW(button, BM_SETSTATE, !was, 0);
    bool ok = waitUntil([&] { return bool(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != was; }, timeout);
    SendMessageW(button, BM_SETSTATE, was, 0);
    return ok;
}

// Does for keyboard input what sync does for posted messages: keys injected earlier are taken
// before this one, so seeing its press and release means they have been. The presses go to the
// foreground, so w's thread must have it.
bool syncKeys(HWND w, Ms timeout) {
    // An unassigned key code. Wine gives every function key, F24 included, a key of the
    // X keyboard, and whenever a window of the thread gains the X focus it sets those
    // keys back to what the X server holds: a held F24 could be let go before we saw it
    // pressed. It maps nothing to this one, so its state changes only with our presses.
    const WORD unassigned = 0xE8;
    DWORD self = GetCurrentThreadId(), target = GetWindowThreadProcessId(w, nullptr);
    // GetKeyState reads the calling thread's key state; attaching makes the two threads share one.
    // It is undone before the function returns.
    if (!AttachThreadInput(self, target, TRUE)) return false;
    // The thread's key state changes as it takes the key's messages: down once it has
    // taken the press, up again once it has taken the release.
    auto press = [&](bool up) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = unassigned;
        i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        SendInput(1, &i, sizeof i);
    };
    // The high bit tells whether the key is down; the low bit is its toggle state and is masked
    // out.
    auto down = [&] { return (GetKeyState(unassigned) & 0x8000) != 0; };
    press(false);
    bool ok = waitUntil(down, timeout);
    press(true);
    // The release is sent and waited for even when the press was not seen, so the key is not left
    // down. The wait stands before `&& ok` so that it is not skipped.
    ok = waitUntil([&] { return !down(); }, timeout) && ok;
    AttachThreadInput(self, target, FALSE);
    return ok;
}

// #32770 is the window class of standard dialogs, so other dialogs of the process match as well as
// message boxes.
HWND waitMessageBox(DWORD pid, Ms timeout) { return waitWindow(pid, L"#32770", timeout); }

// The label is found by its control id; a dialog without such a control gives an empty text.
std::wstring messageBoxText(HWND box) {
    HWND label = GetDlgItem(box, 0xFFFF);
    return label ? text(label) : L"";
}

// For a process that may have several dialogs open: ones with another text are passed over, and
// the comparison is exact, case and line breaks included.
HWND waitMessageBoxWithText(DWORD pid, const std::wstring& wanted, Ms timeout) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            for (HWND w : topWindows(pid, L"#32770"))
                if (IsWindowVisible(w) && messageBoxText(w) == wanted) { found = w; return true; }
            return false;
        },
        timeout);
    return found;
}

// Posts the dialog the notification a clicked button would send: the id in the low word,
// BN_CLICKED in the high one, and the button's handle. Being posted, it returns without waiting
// for the box to close.
void pressButton(HWND box, int id) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(box, id)); }

// While this object lives, threads the process starts after the attach are kept from running;
// those already there go on. The constructor waits until the attach is complete or has failed, so
// a thread started after that point is caught.
ThreadHold::ThreadHold(DWORD pid) : pid_(pid) {
    loop_ = std::thread([this] { run(); });
    waitUntil([&] { return ready_ || failed_; });
}

// The loop notices stop_ at its next pass, and run then resumes the held threads and detaches. The
// join must come before the members go, since the thread uses them.
ThreadHold::~ThreadHold() {
    stop_ = true;
    loop_.join();
}

// The debugger's loop, on the thread that attached or started the process: each event
// goes to `handle`, which gives the status to continue it with, until the process has
// gone (true) or `stop` is set. The file handles that events carry are closed here.
static bool debugLoop(const std::atomic<bool>& stop, const std::function<DWORD(const DEBUG_EVENT&)>& handle) {
    while (!stop) {
        DEBUG_EVENT ev{};
        // The 20 ms limit lets the loop look at `stop` even when the process produces no events.
        if (!WaitForDebugEvent(&ev, 20)) continue;
        // The process stands still until the event is continued, so the handler must not wait for
        // the process to do something.
        DWORD status = handle(ev);
        if (ev.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && ev.u.CreateProcessInfo.hFile)
            CloseHandle(ev.u.CreateProcessInfo.hFile);
        if (ev.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
        ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
        // Tested after the event has been continued: the process cannot finish exiting until its
        // exit event has been answered.
        if (ev.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) return true;
    }
    return false;
}

void ThreadHold::run() {
    // The debugging calls belong to the thread that attached, so all of them are here.
    if (!DebugActiveProcess(pid_)) {
        // Releases the constructor, which waits for either flag.
        failed_ = true;
        return;
    }
    // By default a debugged process is killed when the debugging thread ends; this keeps it alive.
    // It comes after the attach because it concerns the calling thread's debugging.
    DebugSetProcessKillOnExit(FALSE);
    std::vector<HANDLE> held;
    bool gone = debugLoop(stop_, [&](const DEBUG_EVENT& ev) -> DWORD {
        if (ev.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
            // Attaching ends with a break-in; every later exception is the process's own.
            if (ready_ || ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                return DBG_EXCEPTION_NOT_HANDLED;
            // Attaching first reports the existing threads as if they were new, then the break-in.
            // From here on, a thread event means a thread that has really just started.
            ready_ = true;
        }
        if (ev.dwDebugEventCode == CREATE_THREAD_DEBUG_EVENT && ready_) {
            HANDLE h = nullptr;
            // The system closes the event's handle when the thread's exit is handled, so the later
            // resume needs a handle of our own.
            DuplicateHandle(GetCurrentProcess(), ev.u.CreateThread.hThread, GetCurrentProcess(), &h, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            // Continuing the event lifts the debugger's stop but not this suspension, so the new
            // thread stays put while the rest of the process goes on.
            SuspendThread(h);
            held.push_back(h);
            count_++;
        }
        return DBG_CONTINUE;
    });
    for (HANDLE h : held) {
        ResumeThread(h);
        CloseHandle(h);
    }
    // After the exit event there is nothing left to detach from.
    if (!gone) DebugActiveProcessStop(pid_);
}

LoadWatch::LoadWatch(const std::wstring& exe, const std::vector<std::wstring>& args,
                     const std::map<std::wstring, std::wstring>& env) {
    // The arguments are copied into the lambda because the wait below can run out and the
    // constructor return while the thread still needs them. started_ is set after a failed start
    // too, so a caller checks proc.handle.
    loop_ = std::thread([=, this] { run(exe, args, env); });
    waitUntil([&] { return started_.load(); });
}

// A process still running is detached from at the end of run. The join keeps the members alive
// until then.
LoadWatch::~LoadWatch() {
    stop_ = true;
    loop_.join();
}

// Names without folders, in load order and lower case. When there is no separator, find_last_of
// gives npos, and adding 1 makes 0, so "(unnamed)" comes back whole.
std::vector<std::wstring> LoadWatch::loaded() {
    std::vector<std::wstring> names = loadedPaths();
    for (std::wstring& n : names) n = n.substr(n.find_last_of(L"\\/") + 1);
    return names;
}

// Returns a copy taken under the lock, since the debugging thread may be adding to the list.
std::vector<std::wstring> LoadWatch::loadedPaths() {
    std::lock_guard<std::mutex> hold(lock_);
    return loaded_;
}

// The path of a loaded DLL: the event gives a pointer, in the process, to a pointer to its
// path, which may be missing (the first DLLs); then the path of its file.
static std::wstring loadedPath(HANDLE process, const LOAD_DLL_DEBUG_INFO& dll) {
    void* at = nullptr;
    wchar_t path[MAX_PATH] = {};
    // Two reads are needed: this one fetches the pointer, the loop below the characters it points
    // to. A path not marked as Unicode is left to the file handle branch.
    if (dll.lpImageName && dll.fUnicode && ReadProcessMemory(process, dll.lpImageName, &at, sizeof at, nullptr) &&
        at) {
        // The path may end close to the end of its memory: read less until a read succeeds.
        size_t n = MAX_PATH - 1;
        while (n && !ReadProcessMemory(process, at, path, n * sizeof(wchar_t), nullptr)) n /= 2;
        // n counts the characters read: 259 at first, then 129, 64 and so on. The terminator
        // closes the string in case the memory read held none.
        path[n] = 0;
    } else if (!dll.hFile || !GetFinalPathNameByHandleW(dll.hFile, path, MAX_PATH, 0)) {
        return L"(unnamed)";
    }
    // A path taken from the file handle begins with \\?\, one read from the process is as the
    // loader gave it. Lower case lets callers compare without regard to spelling.
    std::wstring name = path;
    std::transform(name.begin(), name.end(), name.begin(), ::towlower);
    return name;
}

void LoadWatch::run(const std::wstring& exe, const std::vector<std::wstring>& args,
                    const std::map<std::wstring, std::wstring>& env) {
    // The debugging calls belong to the thread that started the process.
    proc = start(exe, args, env, L"", DEBUG_ONLY_THIS_PROCESS);
    // Set after proc has been filled in, so once the constructor sees it, proc can be used from
    // the other thread.
    started_ = true;
    if (!proc.handle) return;
    DebugSetProcessKillOnExit(FALSE);
    bool broken = false;
    bool gone = debugLoop(stop_, [&](const DEBUG_EVENT& ev) -> DWORD {
        if (ev.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
            // The loader's break-in when the process has started is ours; the rest are its own.
            if (broken || ev.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                return DBG_EXCEPTION_NOT_HANDLED;
            broken = true;
        }
        if (ev.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT) {
            // The name is read before the lock is taken, so readers wait only for the push. The
            // program's own file is not in this list: it is reported by the process creation
            // event.
            std::wstring name = loadedPath(proc.handle, ev.u.LoadDll);
            std::lock_guard<std::mutex> hold(lock_);
            loaded_.push_back(name);
        }
        return DBG_CONTINUE;
    });
    if (!gone) DebugActiveProcessStop(proc.pid);
}

// Copies that part of the screen as it shows, other windows lying over it included. The pixels
// come row by row from the top, as colour references. An empty or inverted rectangle gives an
// empty Image.
Image capture(const RECT& r) {
    Image img;
    img.width = r.right - r.left;
    img.height = r.bottom - r.top;
    if (img.width <= 0 || img.height <= 0) return {};
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = img.width;
    bi.bmiHeader.biHeight = -img.height; // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, img.width, img.height, screen, r.left, r.top, SRCCOPY);
    // GDI may hold drawing calls back in a batch; they must have been carried out before the
    // bitmap's memory is read directly.
    GdiFlush();
    auto* p = static_cast<const uint32_t*>(bits);
    // With 32 bits per pixel the rows have no padding, so one running index serves both arrays.
    // Example of the conversion below: 0x00FF8000 in the section becomes 0x000080FF.
    img.pixels.resize(size_t(img.width) * img.height);
    // 0x00RRGGBB in the section, 0x00BBGGRR as a colour reference.
    for (size_t i = 0; i < img.pixels.size(); i++)
        img.pixels[i] = RGB(p[i] >> 16 & 0xFF, p[i] >> 8 & 0xFF, p[i] & 0xFF);
    // A bitmap cannot be deleted properly while selected into a device context, so the old one
    // goes back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return img;
}

// Captures until two pictures in a row are the same. When the timeout passes first, the latest
// capture is returned, so the result alone does not tell whether the picture had settled.
Image captureSettled(HWND w, const RECT& r, Ms timeout) {
    // Sent across threads: returns once every pending WM_PAINT has been handled.
    RedrawWindow(w, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    Image last, now;
    waitUntil(
        [&] {
            now = capture(r);
            // The first pass cannot succeed, since `last` is still empty. An empty rectangle never
            // counts as settled and uses up the timeout.
            bool same = !now.pixels.empty() && now.pixels == last.pixels;
            last = now;
            DWORD_PTR unused;
            // Waits up to 5 seconds for the window's thread to answer, so that a busy thread gets
            // its turn before the next capture.
            SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &unused);
            return same;
        },
        timeout);
    return now;
}

// Writes an uncompressed 24-bit bitmap stored bottom-up, the form loadBmp reads back.
bool saveBmp(const Image& img, const std::wstring& path) {
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15, and (15 + 3) & ~3 gives 16.
    const int stride = (img.width * 3 + 3) & ~3;
    const DWORD size = 54 + DWORD(stride) * img.height;
    std::string out(size, '\0');
    // Stores the low n bytes of v, lowest first, as the format requires.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; i++) out[at + i] = char(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    // The fields are the file size, the offset of the pixels (54), the size of the second header
    // (40), width, height, one plane and 24 bits. The header bytes not set here stay zero, which
    // includes the compression field.
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, img.width, 4);
    put(22, img.height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            COLORREF c = img.at(x, y);
            // The bottom row comes first in the file. In a 5 by 2 picture the pixel at x 1, y 0
            // lies at 54 + 1 * 16 + 3 = 73.
            size_t at = 54 + size_t(img.height - 1 - y) * stride + x * 3;
            out[at] = char(GetBValue(c));
            out[at + 1] = char(GetGValue(c));
            out[at + 2] = char(GetRValue(c));
        }
    writeText(path, out);
    return exists(path);
}

// Empty for a file that is missing, too short, not a bitmap or in another form than saveBmp
// writes.
std::optional<Image> loadBmp(const std::wstring& path) {
    auto data = readBytes(path);
    if (!data || data->size() < 54 || (*data)[0] != 'B' || (*data)[1] != 'M') return std::nullopt;
    auto get = [&](size_t at, int n) {
        uint32_t v = 0;
        // The cast to uint8_t matters: a plain char of 0xFF could be negative and would set the
        // higher bits as well.
        for (int i = 0; i < n; i++) v |= uint32_t(uint8_t((*data)[at + i])) << (8 * i);
        return v;
    };
    Image img;
    img.width = (int)get(18, 4);
    // Signed on purpose of the check below: a bitmap stored top-down has a negative height and is
    // refused there.
    img.height = (int)get(22, 4);
    const uint32_t offset = get(10, 4);
    // Only the plain form the logos use: 24 bits, bottom-up, no compression.
    if (get(28, 2) != 24 || get(30, 4) != 0 || img.width <= 0 || img.height <= 0) return std::nullopt;
    const size_t stride = (img.width * 3 + 3) & ~3;
    // Refuses a file that ends before its last row; the loop below indexes the data without
    // checks.
    if (offset + stride * img.height > data->size()) return std::nullopt;
    img.pixels.resize(size_t(img.width) * img.height);
    for (int y = 0; y < img.height; y++)
        for (int x = 0; x < img.width; x++) {
            // The same mapping as in saveBmp, but from the offset the file states. The bytes are
            // blue, green, red, so they are taken in reverse for RGB.
            size_t at = offset + size_t(img.height - 1 - y) * stride + x * 3;
            img.pixels[size_t(y) * img.width + x] = RGB(uint8_t((*data)[at + 2]), uint8_t((*data)[at + 1]), uint8_t((*data)[at]));
        }
    return img;
}

// True for folders as well as files.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool isDir(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the levels one after another. The index starts at 3 to pass over "C:\", so the path must
// begin with a drive: "C:\a\b" creates "C:\a" and then "C:\a\b". A level that exists already makes
// CreateDirectoryW fail, which does not stop the rest.
void makeDirs(const std::wstring& path) {
    for (size_t i = 3; i <= path.size(); i++)
        if (i == path.size() || path[i] == L'\\' || path[i] == L'/') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
}

// Creates missing folders above the file and replaces earlier contents. The bytes go out
// unchanged, without newline or encoding conversion.
void writeText(const std::wstring& path, const std::string& bytes) {
    size_t slash = path.find_last_of(L"\\/");
    if (slash != std::wstring::npos) makeDirs(path.substr(0, slash));
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(f);
}

// Sharing is left fully open so that a file another process is still writing can be read. A file
// that cannot be opened gives an empty optional, while an empty file gives an empty string.
std::optional<std::string> readBytes(const std::wstring& path) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string s;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) s.append(buf, got);
    CloseHandle(f);
    return s;
}

// Creates the target's folders first; FALSE lets the copy replace an existing file.
bool copyTo(const std::wstring& from, const std::wstring& to) {
    size_t slash = to.find_last_of(L"\\/");
    if (slash != std::wstring::npos) makeDirs(to.substr(0, slash));
    return CopyFileW(from.c_str(), to.c_str(), FALSE);
}

// Starts a host program. It runs on its own: its handle tells nothing, so the caller
// waits for what it makes.
static bool startHostProgram(const wchar_t* program, std::wstring cmd) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// The host's name for a Windows path, or an empty string where there is none. The function is an
// export of Wine's kernel32, looked up at run time because Windows itself does not have it.
std::wstring hostPath(const std::wstring& path) {
    using UnixName = char* (*)(const wchar_t*);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* name = unixName ? unixName(path.c_str()) : nullptr;
    if (!name) return L"";
    std::wstring out = widen(name);
    // The name was allocated by Wine on the process heap and belongs to the caller.
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// Both arguments are Windows paths, and link must contain a folder part. The result of ln is not
// seen, so success means that the link has appeared before the deadline.
bool hostSymlink(const std::wstring& target, const std::wstring& link) {
    // The link's own folder exists; the link itself does not yet, so its Unix name is
    // the folder's and its last element.
    size_t slash = link.find_last_of(L"\\/");
    std::wstring t = hostPath(target), dir = hostPath(link.substr(0, slash));
    if (t.empty() || dir.empty()) return false;
    if (!startHostProgram(L"Z:\\bin\\ln", L"ln -s \"" + t + L"\" \"" + dir + L"/" + link.substr(slash + 1) + L"\""))
        return false;
    return waitUntil([&] { return exists(link); });
}

// Makes depth folders of the same name inside one another. With name "d" and depth 3, below is
// \d\d\d and the host's form is /d/d/d; mkdir -p creates the levels in one go.
bool hostChain(const std::wstring& folder, const std::wstring& name, int depth) {
    std::wstring base = hostPath(folder), below;
    if (base.empty()) return false;
    for (int i = 0; i < depth; i++) below += L"\\" + name;
    std::wstring hostBelow = below;
    std::replace(hostBelow.begin(), hostBelow.end(), L'\\', L'/');
    if (!startHostProgram(L"Z:\\bin\\mkdir", L"mkdir -p \"" + base + hostBelow + L"\"")) return false;
    return waitUntil([&] { return exists(L"\\\\?\\" + folder + below); });
}

// Sets the length without writing data, so large sizes need no buffer. An existing file is opened
// with its contents, and one longer than size is shortened.
bool growTo(const std::wstring& path, uint64_t size) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(size);
    bool ok = SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && SetEndOfFile(f);
    // CloseHandle stands first so that the handle is closed whether or not the sizing worked.
    return CloseHandle(f) && ok;
}

// The log is UTF-16 and lies beside the program. Halving the byte count drops an odd last byte,
// and a last line without its newline is left out: "a", newline, "b" gives just "a". A missing log
// gives no lines.
std::vector<std::wstring> fakeBrowserLog(const std::wstring& exe) {
    std::vector<std::wstring> lines;
    auto bytes = readBytes(exe + L".log");
    if (!bytes) return lines;
    std::wstring all(reinterpret_cast<const wchar_t*>(bytes->data()), bytes->size() / 2);
    for (size_t start = 0, nl; (nl = all.find(L'\n', start)) != std::wstring::npos; start = nl + 1)
        lines.push_back(all.substr(start, nl - start));
    return lines;
}

// The same reading as fakeBrowserLog, but of a byte log, so the lines are returned undecoded.
std::vector<std::string> defaultBrowserLog() {
    std::vector<std::string> lines;
    auto bytes = readBytes(L"C:\\default-browser.log");
    if (!bytes) return lines;
    for (size_t start = 0, nl; (nl = bytes->find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(bytes->substr(start, nl - start));
    return lines;
}

// COM must have been initialised on the calling thread. The result is empty when the link cannot
// be loaded; a field that cannot be read is left empty.
std::optional<Shortcut> readShortcut(const std::wstring& path) {
    IShellLinkW* link = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                         reinterpret_cast<void**>(&link)) != S_OK)
        return std::nullopt;
    IPersistFile* file = nullptr;
    std::optional<Shortcut> out;
    if (link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)) == S_OK) {
        if (file->Load(path.c_str(), STGM_READ) == S_OK) {
            Shortcut s;
            wchar_t buf[2048];
            // buf is reused by the calls below, so it is copied only after a call that succeeded;
            // otherwise it would still hold the previous field.
            auto take = [&](HRESULT hr) { return hr == S_OK ? std::wstring(buf) : std::wstring(); };
            // The path kept beside the item list is in the ANSI code page; the list
            // holds the real one.
            PIDLIST_ABSOLUTE ids = nullptr;
            if (link->GetIDList(&ids) == S_OK && ids && SHGetPathFromIDListW(ids, buf)) s.target = buf;
            CoTaskMemFree(ids);
            s.args = take(link->GetArguments(buf, 2048));
            s.workDir = take(link->GetWorkingDirectory(buf, 2048));
            s.icon = take(link->GetIconLocation(buf, 2048, &s.iconIndex));
            s.description = take(link->GetDescription(buf, 2048));
            out = s;
        }
        file->Release();
    }
    link->Release();
    return out;
}

// Asks for the size, then for the data. The bytes are returned as stored, with whatever terminator
// the writer put there, so they can be compared with regSz and regDword. A missing key and a
// missing value both give an empty optional.
std::optional<RegValue> regValue(const std::wstring& subkey, const std::wstring& name) {
    // The raw query: RegGetValueW would hand back string data with a NUL it added itself.
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
    DWORD type = 0, size = 0;
    std::optional<RegValue> out;
    if (RegQueryValueExW(k, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string bytes(size, '\0');
        if (RegQueryValueExW(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) ==
            ERROR_SUCCESS) {
            bytes.resize(size);
            out = RegValue{type, bytes};
        }
    }
    RegCloseKey(k);
    return out;
}

// A missing key gives an empty optional, a key without values an empty list. The key's default
// value, if set, appears as an empty name.
std::optional<std::vector<std::wstring>> regValueNames(const std::wstring& subkey) {
    HKEY k;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
    std::vector<std::wstring> names;
    for (DWORD i = 0;; i++) {
        wchar_t name[16384];
        // Reset on each round, because the call replaces it with the length of the name found. The
        // buffer has room for the longest value name Windows allows, 16383 characters, and its
        // terminator.
        DWORD len = 16384;
        if (RegEnumValueW(k, i, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, len);
    }
    RegCloseKey(k);
    return names;
}

// The bytes of a well-formed REG_SZ value, terminator included: L"ab" gives 6 bytes.
std::string regSz(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

// The four bytes in memory order, lowest first: 1 gives 01 00 00 00.
std::string regDword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); }

// Every running process as (parent, executable name in lower case).
static std::vector<std::pair<DWORD, std::wstring>> processList() {
    std::vector<std::pair<DWORD, std::wstring>> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W e{};
    // Process32FirstW fails unless the size is filled in beforehand.
    e.dwSize = sizeof e;
    for (BOOL more = Process32FirstW(snap, &e); more; more = Process32NextW(snap, &e)) {
        std::wstring name = e.szExeFile;
        for (auto& c : name) c = towlower(c);
        out.emplace_back(e.th32ParentProcessID, name);
    }
    CloseHandle(snap);
    return out;
}

// Direct children only. The parent id is the one recorded when a process was created, so children
// whose parent has ended are still found.
std::vector<std::wstring> childProcesses(DWORD pid) {
    std::vector<std::wstring> out;
    for (auto& [parent, name] : processList())
        if (parent == pid) out.push_back(name);
    return out;
}

// exeName must be in lower case, since the names in the list are: "Velmora.exe" would not match.
bool isRunning(const std::wstring& exeName) {
    auto all = processList();
    return std::any_of(all.begin(), all.end(), [&](const auto& p) { return p.second == exeName; });
}

// Writes the current user's setting, creating the key if needed. The value is in dots per inch,
// where 96 means 100 percent.
void setDpi(DWORD value) {
    HKEY k;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k,
                        nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(k, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        RegCloseKey(k);
    }
}

} // namespace drv

namespace drv {

// A window that is gone leaves the zeroed rectangle.
RECT windowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// WM_COPYDATA makes the system copy the bytes into the other process; they need to live only until
// the call returns. False means either no answer within 5 seconds or an answer of 0. The count
// includes no terminator.
bool sendText(HWND w, const std::string& bytes, ULONG_PTR kind) {
    COPYDATASTRUCT cd{kind, (DWORD)bytes.size(), (void*)bytes.data()};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd), SMTO_ABORTIFHUNG, 5000, &result))
        return false;
    return result != 0;
}

// Wine delivers no window events across processes, so the watch polls: a window has
// to stay visible for about a millisecond to be seen.
ShownWatch::ShownWatch(const std::wstring& cls) : cls_(cls) {
    loop_ = std::thread([this] {
        while (!stop_) {
            // A pid of 0 takes in windows of all processes; count filters by process later.
            for (HWND w : topWindows(0, cls_)) {
                if (!IsWindowVisible(w)) continue;
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                // The pid is kept with the handle because the window may be gone by the time count
                // is called. The lock is released before the sleep, so count is not held up.
                std::lock_guard<std::mutex> hold(lock_);
                // Each handle is recorded once, so a window that is hidden and shown again still
                // counts as one.
                if (std::none_of(seen_.begin(), seen_.end(), [&](const auto& s) { return s.first == w; }))
                    seen_.emplace_back(w, pid);
            }
            std::this_thread::sleep_for(1ms);
        }
    });
}

// The thread uses the list and the lock, so it has to end before they are destroyed.
ShownWatch::~ShownWatch() {
    stop_ = true;
    loop_.join();
}

// Counts the windows seen so far, including ones hidden or closed since. A pid of 0 counts them
// for all processes.
size_t ShownWatch::count(DWORD pid) {
    std::lock_guard<std::mutex> hold(lock_);
    return std::count_if(seen_.begin(), seen_.end(), [&](const auto& s) { return pid == 0 || s.second == pid; });
}

// Unlike the log readers, this keeps a last line without a newline, while a newline at the end
// adds no empty line. "a\r\n\r\nb" gives "a", "" and "b". A missing file gives no lines.
std::vector<std::string> textLines(const std::wstring& path) {
    std::vector<std::string> lines;
    auto bytes = readBytes(path);
    if (!bytes) return lines;
    for (size_t start = 0; start < bytes->size();) {
        size_t nl = bytes->find('\n', start);
        if (nl == std::string::npos) nl = bytes->size();
        std::string line = bytes->substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = nl + 1;
    }
    return lines;
}

// Creates the key if needed. The size is in bytes, and for string types it has to count the
// terminator, as setRegString does.
bool setRegValue(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                 DWORD size) {
    HKEY k;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = RegSetValueExW(k, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(k);
    return ok;
}

bool setRegString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value) {
    // The terminator is part of the stored data: "ab" is written as 3 units, 6 bytes.
    return setRegValue(root, key, name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
}

bool setRegDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value) {
    return setRegValue(root, key, name, REG_DWORD, &value, sizeof value);
}

// Removes the key with its values and subkeys. The result is dropped, so a key that is not there
// is no error.
void deleteRegTree(HKEY root, const std::wstring& key) { RegDeleteTreeW(root, key.c_str()); }

} // namespace drv

namespace drv {

// Long texts (a wizard page's body) are cut: the start tells them apart.
static std::string quoted(const std::wstring& t) {
    std::string s = narrow(t.size() > 60 ? t.substr(0, 60) + L"…" : t);
    // Keeps the description on one line. The search goes on from the replaced position, so a
    // carriage return and newline become two spaces.
    for (size_t i = 0; (i = s.find_first_of("\r\n", i)) != std::string::npos;) s.replace(i, 1, " ");
    return "\"" + s + "\"";
}

// Reads for example: Button "Next" shown disabled. Only the disabled state is mentioned, since
// enabled is the usual case.
static std::string shortDescription(HWND w) {
    return narrow(className(w)) + " " + quoted(text(w)) + (IsWindowVisible(w) ? " shown" : " hidden") +
           (IsWindowEnabled(w) ? "" : " disabled");
}

// The null and gone cases come first because the calls below need a live window. The controls
// listed include nested ones, as children returns them.
std::string describeWindow(HWND w) {
    if (!w) return "no window";
    if (!IsWindow(w)) return "a window that is gone";
    RECT r = windowRect(w);
    std::string out = shortDescription(w) + " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " size " +
                      std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
    HWND focus = focusOf(w);
    out += "; focus: " + (focus ? shortDescription(focus) : std::string("none"));
    auto kids = children(w);
    if (!kids.empty()) out += "; controls:";
    for (HWND k : kids) out += " [" + shortDescription(k) + "]";
    return out;
}

std::string describeProcess(const Proc& p) {
    if (!p.handle) return "no process was started: " + (p.startFailure.empty() ? "none was asked for" : p.startFailure);
    std::string out = "process " + std::to_string(p.pid);
    if (auto code = waitExit(p, 0ms)) return out + " exited with " + std::to_string(*code);
    out += " running; visible windows:";
    struct Ctx { DWORD pid; std::string* out; } ctx{p.pid, &out};
    // The length before the enumeration tells afterwards whether a window was added; if not, "
    // none" is written.
    size_t before = out.size();
    EnumWindows(
        [](HWND w, LPARAM lp) -> BOOL {
            auto& c = *reinterpret_cast<Ctx*>(lp);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == c.pid && IsWindowVisible(w)) *c.out += "\n  " + describeWindow(w);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&ctx));
    if (out.size() == before) out += " none";
    // Keys go to the foreground window's thread, whichever process that is.
    HWND front = GetForegroundWindow();
    // Stays 0 when there is no foreground window, in which case the text below says "none" and
    // does not use it.
    DWORD frontPid = 0;
    GetWindowThreadProcessId(front, &frontPid);
    out += "\n  foreground: " + (front ? describeWindow(front) + " of process " + std::to_string(frontPid) : "none");
    return out;
}

std::string describeFolder(const std::wstring& dir) {
    if (!exists(dir)) return narrow(dir) + " is not there";
    if (!isDir(dir)) return narrow(dir) + " is a file";
    std::string out = narrow(dir) + " holds:";
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return out + " (unreadable)";
    do {
        std::wstring name = f.cFileName;
        // The entries for the folder itself and its parent are left out, so an empty folder reads
        // as "holds:" with nothing after it.
        if (name != L"." && name != L"..") out += " " + quoted(name);
    } while (FindNextFileW(h, &f));
    FindClose(h);
    return out;
}

// Files and folders in dir that match a wildcard pattern. The order in which Windows returns them
// depends on the file system, so they are sorted. No match and a missing folder both give an empty
// list.
std::vector<std::wstring> namesIn(const std::wstring& dir, const std::wstring& pattern) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((dir + L"\\" + pattern).c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::wstring name = f.cFileName;
        if (name != L"." && name != L"..") out.push_back(name);
    } while (FindNextFileW(h, &f));
    FindClose(h);
    std::sort(out.begin(), out.end());
    return out;
}

// Names the direct children still running, by executable name in lower case.
std::string describeChildren(const Proc& p) {
    std::string out = "processes started by " + std::to_string(p.pid) + ":";
    auto kids = childProcesses(p.pid);
    for (const auto& k : kids) out += " " + narrow(k);
    return kids.empty() ? out + " none" : out;
}

std::string lastLines(const std::vector<std::string>& lines, size_t n) {
    if (lines.empty()) return "(nothing)";
    // The comparison comes first because the sizes are unsigned and the subtraction would wrap.
    // With 5 lines and n = 2, from is 3: the text says that 3 lines came before and shows the last
    // two.
    size_t from = lines.size() > n ? lines.size() - n : 0;
    std::string out = from ? "... " + std::to_string(from) + " lines before, then" : "";
    for (size_t i = from; i < lines.size(); i++) out += "\n  " + lines[i];
    return out;
}

} // namespace drv
