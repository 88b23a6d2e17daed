// Thin wrappers over Win32: text conversion at the boundary, window text and state,
// message boxes, and the few file, environment and process calls the system needs.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 strings are UTF-16");

// A converted string for one Win32 or COM call; null when the text held a NUL.
struct U16 {
    std::optional<std::u16string> s;
    operator const wchar_t*() const {
        return s ? reinterpret_cast<const wchar_t*>(s->c_str()) : nullptr;
    }
};
U16 u16(std::string_view text);
std::string wstr(const wchar_t* s);

void setText(HWND w, std::string_view text);
std::string getText(HWND w);
void show(HWND w, bool visible);
bool checked(HWND button);
void setChecked(HWND button, bool on);

// A function of a Windows DLL, looked up when it is first needed, so that its DLL loads
// only in the runs that call it and a function an older Windows lacks does not keep the
// executable from starting: Fn is the type of its declaration, as in
// systemFunction<decltype(ShellExecuteW)>(L"shell32.dll", "ShellExecuteW"). The DLL is
// loaded from the system folder alone (or the side-by-side version the manifest names).
// Null when the DLL or the function is missing.
void* systemProc(const wchar_t* dll, const char* name);
template <typename Fn>
Fn* systemFunction(const wchar_t* dll, const char* name) {
    return reinterpret_cast<Fn*>(systemProc(dll, name));
}

// Empty when unset.
std::string envVar(const char* name);
std::string exePath();
// The user's temporary folder, with its trailing separator; empty if unknown.
std::string tempDir();
// The files read before any window (the marker, the zoom file) hold a few bytes; a
// huge one must not stall the start or exhaust memory.
inline constexpr size_t smallFileLimit = 4096;
// Nothing when the file cannot be read or holds more than `limit` bytes.
std::optional<std::string> readFile(const std::string& path, size_t limit = SIZE_MAX);
bool writeFile(const std::string& path, std::string_view data);
// ".<process id>-<64-bit tick>", for a temporary name beside a file that no other
// process, and no earlier write of this one, has used.
std::string uniqueSuffix();
// Puts a new file in place of whatever stands at path (a file, a link, an empty
// folder): never opens an existing entry, so a link planted there is not written
// through. A failed write leaves the entry as it was.
bool writeNewFile(const std::string& path, std::string_view data);
// True for an existing file that is not a directory.
bool isFile(const std::string& path);
// Creates the folder and every missing parent, each with the given security (null:
// inherited from its parent); true when the folder exists afterwards.
bool makeDirs(const std::string& path, SECURITY_ATTRIBUTES* security = nullptr);
// A junction or symbolic link (the entry itself, not followed).
bool isLink(const std::string& path);
// The short (8.3) spelling of an existing path; empty when it has none or is missing.
std::string shortPath(const std::string& path);
// A path on a share or a mapped network drive; judged by its spelling and its drive's
// type, without opening anything on it.
bool onNetworkVolume(const std::string& path);
// The same file, however each path spells it (short names, letter case, separators):
// the same volume and file id (see sameFileKey), both files open while compared. False
// when either cannot be opened or its id is unknown.
bool sameFile(const std::string& a, const std::string& b);
// True when one folder is the other or lies inside it, by their spellings or on disk:
// through a link, a junction or a short name to the other or to a folder above it
// (see chainsOverlap). Neither folder needs to exist.
bool foldersOverlap(const std::string& a, const std::string& b);
// One file or folder, however each path spells it: the same cleaned path in any letter
// case, or the same file on disk (sameFile). A path on a network volume is only compared
// as written: opening it could wait on a server that has gone away.
bool samePlace(const std::string& a, const std::string& b);
// The system folder (C:\Windows\System32); empty if unknown.
std::string systemDir();
// The account this process runs as, as a SID string ("S-1-5-21-..."); empty if unknown.
std::string currentUserSid();
bool deleteFile(const std::string& path);
// Renames, replacing a file of the destination's name.
bool moveReplace(const std::string& from, const std::string& to);
// How long a file that another process holds without sharing it is waited for: a virus
// scanner or the indexer often keeps a file open for a second or two after its program
// has ended.
inline constexpr uint64_t sharingPatience = 5000;
// Runs op (a file operation that sets the last error when it fails) again while it fails
// because another process holds the file, until `patience` ms have passed. A held file
// gives a sharing violation; a rename over one is refused as access denied instead,
// which counts as held only where the caller says so (denied), since a running program's
// file is refused in the same way and does not go away by waiting.
template <typename Op>
bool retryWhileHeld(Op op, bool denied, uint64_t patience = sharingPatience) {
    const uint64_t until = GetTickCount64() + patience;
    for (;;) {
        if (op()) return true;
        DWORD e = GetLastError();
        bool held = e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION || (denied && e == ERROR_ACCESS_DENIED);
        if (!held || GetTickCount64() >= until) return false;
        Sleep(100);
    }
}
// Deletes the folder and everything below it, going on past what cannot be deleted
// (which stays). Links inside are removed, never followed; read-only entries, paths
// past MAX_PATH and names ending in a dot or blank go too. True when nothing is left
// at path.
bool deleteTree(const std::string& path);
// Starts a program without waiting for it; the command line is used as given.
bool startProcess(const std::string& program, const std::string& commandLine,
                  const std::string& workDir = "", DWORD flags = 0, bool hidden = false);
