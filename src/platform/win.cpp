#include "win.h"

#include <sddl.h>

#include <array>
#include <cstring>
#include <vector>

#include "paths.h"
#include "unicode.h"

U16 u16(std::string_view text) { return U16{utf8ToUtf16(text)}; }

std::string wstr(const wchar_t* s) {
    if (!s) return {};
    return utf16ToUtf8(reinterpret_cast<const char16_t*>(s));
}

void setText(HWND w, std::string_view text) { SetWindowTextW(w, u16(text)); }

std::string getText(HWND w) {
    int n = GetWindowTextLengthW(w);
    std::vector<wchar_t> buf(n + 1);
    GetWindowTextW(w, buf.data(), n + 1);
    return wstr(buf.data());
}

void show(HWND w, bool visible) { ShowWindow(w, visible ? SW_SHOW : SW_HIDE); }

bool checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void setChecked(HWND button, bool on) {
    SendMessageW(button, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

void* systemProc(const wchar_t* dll, const char* name) {
    // Never released: the function may be called again at any time.
    HMODULE lib = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return lib ? reinterpret_cast<void*>(GetProcAddress(lib, name)) : nullptr;
}

std::string envVar(const char* name) {
    U16 n = u16(name);
    DWORD len = GetEnvironmentVariableW(n, nullptr, 0);
    if (len == 0) return {};
    std::vector<wchar_t> buf(len);
    // The value may change between the two calls; a short result is still consistent.
    DWORD got = GetEnvironmentVariableW(n, buf.data(), len);
    if (got == 0 || got >= len) return {};
    return wstr(buf.data());
}

std::string exePath() {
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return wstr(buf.data());
        buf.resize(buf.size() * 2);
    }
}

std::string tempDir() {
    // GetTempPath2W (Windows 11, later Windows 10 updates) is looked up at run time, so
    // that the executable still starts where it is missing.
    auto get = systemFunction<decltype(GetTempPathW)>(L"kernel32.dll", "GetTempPath2W");
    if (!get) get = GetTempPathW;
    wchar_t buf[MAX_PATH + 1];
    DWORD n = get(MAX_PATH + 1, buf);
    if (n == 0 || n > MAX_PATH) return {};
    return wstr(buf);
}

std::optional<std::string> readFile(const std::string& path, size_t limit) {
    HANDLE f = CreateFileW(u16(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string data;
    char chunk[65536];
    DWORD got = 0;
    bool ok = true;
    while (data.size() <= limit && (ok = ReadFile(f, chunk, sizeof chunk, &got, nullptr)) && got > 0)
        data.append(chunk, got);
    CloseHandle(f);
    if (!ok || data.size() > limit) return std::nullopt;
    return data;
}

namespace {

// Writes everything to a newly opened file and closes it.
bool writeAndClose(HANDLE f, std::string_view data) {
    if (f == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    while (ok && !data.empty()) {
        DWORD put = 0;
        DWORD want = data.size() > 1u << 20 ? 1u << 20 : static_cast<DWORD>(data.size());
        ok = WriteFile(f, data.data(), want, &put, nullptr) && put > 0;
        data.remove_prefix(put);
    }
    DWORD e = ok ? 0 : GetLastError();
    // A failed close can lose buffered data: count it as a failed write.
    if (!CloseHandle(f) && ok) return false;
    if (!ok) SetLastError(e);
    return ok;
}

} // namespace

bool writeFile(const std::string& path, std::string_view data) {
    return writeAndClose(CreateFileW(u16(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr),
                         data);
}

std::string uniqueSuffix() { return uniqueSuffixOf(GetCurrentProcessId(), GetTickCount64()); }

bool writeNewFile(const std::string& path, std::string_view data) {
    U16 p = u16(path);
    if (!p) return false;
    DWORD a = GetFileAttributesW(p);
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A rename replaces neither a folder nor, on Windows, a read-only file.
        if (a & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(p);
        else if (a & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(p, a & ~FILE_ATTRIBUTE_READONLY);
    }
    // Written under a name of its own, then renamed over the entry: a rename replaces a
    // link itself, where deleting one could reach what it points at.
    std::string temp = path + uniqueSuffix();
    HANDLE f = CreateFileW(u16(temp), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    if (writeAndClose(f, data) && moveReplace(temp, path)) return true;
    // A full disk leaves the part written: it goes, and the caller learns why.
    DWORD e = GetLastError();
    deleteFile(temp);
    SetLastError(e);
    return false;
}

bool isFile(const std::string& path) {
    DWORD a = GetFileAttributesW(u16(path));
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool makeDirs(const std::string& path, SECURITY_ATTRIBUTES* security) {
    U16 p = u16(path);
    if (!p) return false;
    DWORD a = GetFileAttributesW(p);
    if (a != INVALID_FILE_ATTRIBUTES) return a & FILE_ATTRIBUTE_DIRECTORY;
    std::string_view parent = dirName(path);
    // A root, or a relative name with nothing above it, is not made here.
    if (!parent.empty() && parent.size() < path.size() && !makeDirs(std::string(parent), security)) return false;
    if (CreateDirectoryW(p, security)) return true;
    a = GetFileAttributesW(p);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool isLink(const std::string& path) {
    DWORD a = GetFileAttributesW(u16(path));
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string shortPath(const std::string& path) {
    U16 p = u16(path);
    if (!p) return {};
    DWORD n = GetShortPathNameW(p, nullptr, 0);
    if (n == 0) return {};
    std::vector<wchar_t> buf(n);
    DWORD got = GetShortPathNameW(p, buf.data(), n);
    if (got == 0 || got >= n) return {};
    return wstr(buf.data());
}

bool onNetworkVolume(const std::string& path) {
    std::string p = cleanPath(path);
    if (p.starts_with("\\\\?\\UNC\\") || (p.starts_with("\\\\") && !isDevicePath(p))) return true;
    if (isDevicePath(p)) p = p.substr(4);
    if (p.size() < 2 || p[1] != ':') return false;
    return GetDriveTypeW(u16(p.substr(0, 2) + "\\")) == DRIVE_REMOTE;
}

namespace {

// What a path names (links followed; folders too), opened only to be asked what it is,
// sharing everything with everyone.
HANDLE openToIdentify(const std::string& path) {
    return CreateFileW(u16(path), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

void closeIdentified(HANDLE f) {
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
}

// The identity of an open file: the 128-bit id on its volume (ReFS, which Dev Drives use,
// has no unique 64-bit index), or where the file system or system gives none, the 64-bit
// index and 32-bit serial of before.
std::optional<FileKey> keyOf(HANDLE f) {
    if (f == INVALID_HANDLE_VALUE) return std::nullopt;
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(f, FileIdInfo, &id, sizeof id)) {
        FileKey k{id.VolumeSerialNumber};
        memcpy(&k.low, id.FileId.Identifier, sizeof k.low);
        memcpy(&k.high, id.FileId.Identifier + sizeof k.low, sizeof k.high);
        return k;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(f, &info)) return std::nullopt;
    return FileKey{info.dwVolumeSerialNumber, 0, uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

} // namespace

bool sameFile(const std::string& a, const std::string& b) {
    // Both stay open while they are compared: a file deleted meanwhile could lend its id
    // to a new one.
    HANDLE fa = openToIdentify(a), fb = openToIdentify(b);
    auto ka = keyOf(fa), kb = keyOf(fb);
    closeIdentified(fa);
    closeIdentified(fb);
    return ka && kb && sameFileKey(*ka, *kb);
}

bool foldersOverlap(const std::string& a, const std::string& b) {
    if (pathsOverlap(a, b)) return true;
    std::vector<std::string> ca = folderChain(a), cb = folderChain(b);
    // Every folder of both chains stays open until they are compared.
    std::vector<HANDLE> open;
    auto keys = [&](const std::vector<std::string>& chain) {
        std::vector<std::optional<FileKey>> out;
        for (const std::string& folder : chain) {
            open.push_back(openToIdentify(folder));
            out.push_back(keyOf(open.back()));
        }
        return out;
    };
    auto ka = keys(ca), kb = keys(cb);
    bool overlap = chainsOverlap(ca, ka, cb, kb);
    for (HANDLE f : open) closeIdentified(f);
    return overlap;
}

bool samePlace(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    if (equalFold(cleanPath(a), cleanPath(b))) return true;
    return !onNetworkVolume(a) && !onNetworkVolume(b) && sameFile(a, b);
}

std::string systemDir() {
    wchar_t buf[MAX_PATH + 1];
    UINT n = GetSystemDirectoryW(buf, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return {};
    return wstr(buf);
}

std::string currentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::string sid;
    alignas(TOKEN_USER) BYTE buf[256];
    DWORD size = 0;
    wchar_t* text = nullptr;
    auto convert = systemFunction<decltype(ConvertSidToStringSidW)>(L"advapi32.dll", "ConvertSidToStringSidW");
    if (convert && GetTokenInformation(token, TokenUser, buf, sizeof buf, &size) &&
        convert(reinterpret_cast<TOKEN_USER*>(buf)->User.Sid, &text)) {
        sid = wstr(text);
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

bool deleteFile(const std::string& path) { return DeleteFileW(u16(path)); }

bool moveReplace(const std::string& from, const std::string& to) {
    return MoveFileExW(u16(from), u16(to), MOVEFILE_REPLACE_EXISTING);
}

namespace {

// The "\\?\" form of a cleaned absolute path: no MAX_PATH limit, and names that end in
// a dot or a blank are taken as they are instead of trimmed.
std::string longPath(const std::string& path) {
    if (isDevicePath(path)) return path;
    if (path.starts_with("\\\\")) return "\\\\?\\UNC\\" + path.substr(2);
    if (isAbsolutePath(path)) return "\\\\?\\" + path;
    return path;
}

// A folder's entries, "." and ".." left out, with their attributes.
std::vector<std::pair<std::string, DWORD>> listFolder(const std::string& path) {
    std::vector<std::pair<std::string, DWORD>> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(u16(path + "\\*"), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::string name = wstr(fd.cFileName);
        if (name != "." && name != "..") out.emplace_back(std::move(name), fd.dwFileAttributes);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

// One entry whose contents have gone (or were never looked into).
void removeEntry(const std::string& path, DWORD a) {
    U16 p = u16(path);
    bool link = a & FILE_ATTRIBUTE_REPARSE_POINT;
    if ((a & FILE_ATTRIBUTE_READONLY) && !link) SetFileAttributesW(p, a & ~FILE_ATTRIBUTE_READONLY);
    if (a & FILE_ATTRIBUTE_DIRECTORY) RemoveDirectoryW(p);
    else DeleteFileW(p);
}

} // namespace

bool deleteTree(const std::string& path) {
    if (!u16(path)) return false;
    std::string at = longPath(cleanPath(path));
    DWORD a = GetFileAttributesW(u16(at));
    if (a == INVALID_FILE_ATTRIBUTES) return true;
    // One level per folder on the way down, with the entries it has left: however deep
    // the tree, the stack stays as it is.
    struct Level {
        size_t length;
        DWORD attributes;
        std::vector<std::pair<std::string, DWORD>> left;
    };
    std::vector<Level> levels;
    auto enter = [&](DWORD attributes) {
        // A junction or symbolic link to a folder goes, but what it points at stays.
        bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        levels.push_back({at.size(), attributes, folder ? listFolder(at) : decltype(Level::left){}});
    };
    enter(a);
    while (!levels.empty()) {
        Level& top = levels.back();
        at.resize(top.length);
        if (top.left.empty()) {
            removeEntry(at, top.attributes);
            levels.pop_back();
            continue;
        }
        auto [name, attributes] = std::move(top.left.back());
        top.left.pop_back();
        at += "\\" + name;
        enter(attributes);
    }
    return GetFileAttributesW(u16(at)) == INVALID_FILE_ATTRIBUTES;
}

bool startProcess(const std::string& program, const std::string& commandLine,
                  const std::string& workDir, DWORD flags, bool hidden) {
    U16 app = u16(program), dir = u16(workDir);
    auto line = utf8ToUtf16(commandLine);
    if (!app || !line) return false;
    // CreateProcessW may write into the command line buffer, so it must be our own copy.
    std::u16string cmd = *line;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (hidden) {
        si.dwFlags = STARTF_USESHOWWINDOW;
        si.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(app, reinterpret_cast<wchar_t*>(cmd.data()), nullptr, nullptr, FALSE, flags,
                        nullptr, workDir.empty() ? nullptr : static_cast<const wchar_t*>(dir), &si, &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}
