// Drives the real Velmora.exe from outside, in the test's own fresh Wine prefix: starts
// it with a chosen environment, finds its windows by class and process, reads and
// clicks them, and answers its message boxes. Every wait polls against a deadline.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace drv {

using namespace std::chrono_literals;
using Ms = std::chrono::milliseconds;

// Path of the executable under test, and of the test programs beside it.
std::wstring velmoraExe();
// The same built with VELMORA_POPUP_HOSTS=accounts.velmora.example,*.id.example.
std::wstring velmoraPopupsExe();
// The same with the waits between tries set by VELMORA_TEST_SECOND_MS.
std::wstring velmoraWaitsExe();
// The same with high contrast on, or the look the file VELMORA_TEST_LOOK names.
std::wstring velmoraContrastExe();
std::wstring fakeBrowserExe();
// A window of class "VLApp" alone; with --ignore-close it stays when asked to close.
std::wstring fakeAppExe();
// Runs the installation worker alone and logs what it posts (tests/tools/installprobe).
std::wstring installProbeExe();

// How long a wait for something that should happen may take. Generous, because the
// suite runs two fresh prefixes at once beside a whole second build: a deadline only
// bounds a failure, and every wait returns as soon as its condition holds.
constexpr Ms patience = 30000ms;

// Polls pred every `step` until it holds or the deadline passes; true if it held. The
// benchmark polls every millisecond, where the moment is the figure.
bool waitUntil(const std::function<bool()>& pred, Ms timeout = patience, Ms step = 20ms);

// A started process, owned: when its owner goes (a test ending, also early on a failed
// assertion) it is ended if still running and its handle is closed.
// A start that failed keeps what CreateProcessW said and what was asked of it, for
// describeProcess.
struct Proc {
    HANDLE handle = nullptr;
    DWORD pid = 0;
    std::string startFailure;
    Proc() = default;
    Proc(HANDLE h, DWORD id) : handle(h), pid(id) {}
    Proc(Proc&& o) noexcept
        : handle(std::exchange(o.handle, nullptr)), pid(o.pid), startFailure(std::move(o.startFailure)) {}
    Proc& operator=(Proc&& o) noexcept;
    ~Proc();
};
// Starts exe with the given arguments (each quoted as needed). env: variables to set;
// an empty value removes the variable. The rest of this process's environment is kept.
// flags: further process creation flags.
Proc start(const std::wstring& exe, const std::vector<std::wstring>& args = {},
           const std::map<std::wstring, std::wstring>& env = {}, const std::wstring& workDir = L"",
           DWORD flags = 0);
// The exit code, or nothing when the process is still running at the deadline.
std::optional<DWORD> waitExit(const Proc& p, Ms timeout = patience);
// Ends the process and waits until it has gone (its files are then free).
void kill(const Proc& p);

// Top-level windows of a process (pid 0: any process) with that class (empty: any),
// visible or not.
std::vector<HWND> topWindows(DWORD pid, const std::wstring& cls);
HWND waitWindow(DWORD pid, const std::wstring& cls, Ms timeout = patience);
std::vector<HWND> children(HWND parent);
HWND childByClassIndex(HWND parent, const std::wstring& cls, int index);
std::wstring className(HWND w);
std::wstring text(HWND w);
LONG_PTR style(HWND w);
LONG_PTR exStyle(HWND w);
RECT clientRectOnScreen(HWND w);
RECT windowRect(HWND w);
// Rectangle of a child in its parent's client coordinates (not mirrored).
RECT rectInParent(HWND w);
void click(HWND button);
// Replaces a control's text (an edit box's, say) as typing would leave it.
void setText(HWND w, const std::wstring& text);
// Position of a progress bar.
int progressPos(HWND bar);
// The window with the keyboard focus in w's thread, or null.
HWND focusOf(HWND w);
// A key pressed and released on the keyboard (alt: with the Alt key held). Like real
// input it goes to the foreground window's thread and, when that reads it, to its
// focus window then: wait for the focus you mean before pressing.
void key(UINT vk, bool alt = false);
// A tree view of another process: the text of an item, and the item found by expanding
// and following texts level by level from the root (null when one is missing).
std::wstring treeItemText(HWND tree, HTREEITEM item);
HTREEITEM treeFind(HWND tree, const std::vector<std::wstring>& texts);

// Returns once every message posted to button's thread before the call was handled
// (the button's pushed state is toggled through the same queue and read back). Keys are
// not posted messages: a thread takes them only once no posted message is left.
bool sync(HWND button, Ms timeout = patience);
// Returns once w's thread has taken every key pressed before the call: a key of no use
// (an unassigned code) is pressed last, and the thread's key state, shared for the
// while, shows when it has been taken.
bool syncKeys(HWND w, Ms timeout = patience);

// The message box (#32770) of a process, its text, and a press of one of its buttons.
HWND waitMessageBox(DWORD pid, Ms timeout = patience);
std::wstring messageBoxText(HWND box);
// The visible message box of a process that shows this text.
HWND waitMessageBoxWithText(DWORD pid, const std::wstring& text, Ms timeout = patience);
void pressButton(HWND box, int id);

// Sends text to a window of another process as WM_COPYDATA (the bytes, no NUL added);
// true when the window answered with a nonzero result.
bool sendText(HWND w, const std::string& bytes, ULONG_PTR kind = 0);

// What a failed check reports: a window with its controls, texts, visibility and focus;
// a process's state and its visible windows; the last lines of a log.
std::string describeWindow(HWND w);
std::string describeProcess(const Proc& p);
std::string lastLines(const std::vector<std::string>& lines, size_t n = 12);
// A folder's entries, or that it is not there; the processes a process started.
std::string describeFolder(const std::wstring& dir);
std::string describeChildren(const Proc& p);

// A handle of any kind, closed when its owner goes.
struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// Records the windows of one class that are visible in any process while it runs; it
// looks every millisecond, on a thread of its own, so a window that lives a few
// milliseconds can be missed on a loaded machine. Only good for checking that no such
// window was ever shown: a window that must have been shown is observed where it
// happens (the stand-in runtime logs whether the app window was showing).
class ShownWatch {
public:
    explicit ShownWatch(const std::wstring& cls); // empty: windows of any class
    ~ShownWatch();
    // Visible windows of that class seen so far, of the given process (0: any).
    size_t count(DWORD pid = 0);
private:
    std::wstring cls_;
    std::mutex lock_;
    std::vector<std::pair<HWND, DWORD>> seen_; // window, its process
    std::atomic<bool> stop_{false};
    std::thread loop_;
};

// Holds every thread that a process starts from now on, suspended before its first
// instruction, until the hold ends: a window can then be looked at between the moment it
// starts a worker and that worker's first message. Attaches to the process as a
// debugger; the process's own exceptions are passed back to it untouched.
class ThreadHold {
public:
    explicit ThreadHold(DWORD pid); // returns once attached (see attached())
    ~ThreadHold();                  // releases the held threads and detaches
    bool attached() const { return ready_; }
    int held() const { return count_; } // threads started since attaching
private:
    void run();
    DWORD pid_;
    std::atomic<bool> ready_{false}, failed_{false}, stop_{false};
    std::atomic<int> count_{0};
    std::thread loop_;
};

// Starts a process as start() does, with this program as its debugger from its first
// instruction, and records every DLL it loads, also one it unloads again soon after (as
// a library's start-up code can): what starting it pulls in. The process's own
// exceptions are passed back to it untouched. Detaches when it goes; `proc` then ends
// the process if it still runs.
class LoadWatch {
public:
    LoadWatch(const std::wstring& exe, const std::vector<std::wstring>& args = {},
              const std::map<std::wstring, std::wstring>& env = {});
    ~LoadWatch();
    Proc proc; // no handle when the process could not be started
    // The file names of the DLLs loaded so far, in lower case, in the order they came.
    std::vector<std::wstring> loaded();
    // The same DLLs' whole paths, in lower case.
    std::vector<std::wstring> loadedPaths();
private:
    void run(const std::wstring& exe, const std::vector<std::wstring>& args,
             const std::map<std::wstring, std::wstring>& env);
    std::mutex lock_;
    std::vector<std::wstring> loaded_;
    std::atomic<bool> started_{false}, stop_{false};
    std::thread loop_;
};

// Pixels of a screen rectangle as the display shows them.
struct Image {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels; // row by row from the top
    COLORREF at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
Image capture(const RECT& screen);
// A rectangle of window w (of any process) once it has painted: w and its controls are
// first made to paint what they still owe, synchronously, and then two captures must
// agree that are apart by a round trip through w's thread (the display is updated from
// the painted window as that thread goes back to its messages).
Image captureSettled(HWND w, const RECT& screen, Ms timeout = patience);
// 24-bit bottom-up bitmap file; also reads the header logos.
bool saveBmp(const Image& img, const std::wstring& path);
std::optional<Image> loadBmp(const std::wstring& path);

// Files, as UTF-16 paths in the prefix.
bool exists(const std::wstring& path);
bool isDir(const std::wstring& path);
void makeDirs(const std::wstring& path);
void writeText(const std::wstring& path, const std::string& bytes);
std::optional<std::string> readBytes(const std::wstring& path);
bool copyTo(const std::wstring& from, const std::wstring& to);
// The names in a folder that match a pattern (FindFirstFileW's), sorted; "." and ".." left out.
std::vector<std::wstring> namesIn(const std::wstring& dir, const std::wstring& pattern = L"*");
// Makes a file `size` bytes long; what it grows by is a hole on the host's file
// system, so a file of gigabytes costs no disk and no time.
bool growTo(const std::wstring& path, uint64_t size);
// The host's name of a path in the prefix, as Wine maps it; empty when it has none.
std::wstring hostPath(const std::wstring& path);
// A symbolic link made on the host's file system, the only kind Wine keeps (its own
// link calls do nothing). Wine shows one to a folder as a reparse point and one to a
// file as a plain file. True once the link is there.
bool hostSymlink(const std::wstring& target, const std::wstring& link);
// A chain of `depth` folders, each called `name`, made below an existing folder on the
// host's file system (mkdir -p): far quicker than through Wine, whose every call costs
// more the deeper it goes. True once the deepest is there.
bool hostChain(const std::wstring& folder, const std::wstring& name, int depth);
// Lines that fake browsers (UTF-16) and the default-browser stand-in (UTF-8) record.
std::vector<std::wstring> fakeBrowserLog(const std::wstring& exe);
std::vector<std::string> defaultBrowserLog();

// A shortcut file read back through the shell's link object (COM must be initialised on
// the calling thread); nothing when it cannot be loaded.
struct Shortcut {
    std::wstring target, args, workDir, icon, description;
    int iconIndex = -1;
};
std::optional<Shortcut> readShortcut(const std::wstring& path);

// A value under HKEY_CURRENT_USER exactly as stored: its type and its bytes.
struct RegValue {
    DWORD type = 0;
    std::string bytes;
};
std::optional<RegValue> regValue(const std::wstring& subkey, const std::wstring& name);
// Value names of a key in their stored order; nothing when the key does not exist.
std::optional<std::vector<std::wstring>> regValueNames(const std::wstring& subkey);
// The bytes a REG_SZ holds for text: UTF-16 with one terminating NUL.
std::string regSz(const std::wstring& text);
std::string regDword(DWORD v);

// Processes whose parent is pid, by executable name (lower case).
std::vector<std::wstring> childProcesses(DWORD pid);
// Whether any process of that executable name (lower case) is running.
bool isRunning(const std::wstring& exeName);

// Lines of a UTF-8 text file without their line ends; none when it is missing.
std::vector<std::string> textLines(const std::wstring& path);

// A value of any type from raw bytes, a REG_SZ or a REG_DWORD, its key made as needed;
// deleting a key with all below.
bool setRegValue(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type, const void* data,
                 DWORD size);
bool setRegString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value);
bool setRegDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value);
void deleteRegTree(HKEY root, const std::wstring& key);

// Screen resolution seen by processes started afterwards.
void setDpi(DWORD dpi);

std::string narrow(const std::wstring& w);
std::wstring widen(std::string_view s);

} // namespace drv
