#include "running.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>

#include "install.h"
#include "paths.h"
#include "unicode.h"
#include "win.h"

namespace {

struct Copy {
    DWORD pid;
    HANDLE handle;
    bool asked;
};

std::string imagePath(HANDLE process) {
    std::wstring buf(32768, L'\0');
    DWORD n = static_cast<DWORD>(buf.size());
    if (!QueryFullProcessImageNameW(process, 0, buf.data(), &n)) return {};
    buf.resize(n);
    return wstr(buf.c_str());
}

// The names a process list may give for these files: each one's own and its short
// (8.3) name, case folded.
std::vector<std::string> imageNames(const std::vector<std::string>& images) {
    std::vector<std::string> out;
    for (const std::string& i : images) {
        out.push_back(foldCase(baseName(i)));
        std::string alias = shortPath(i);
        if (!alias.empty()) out.push_back(foldCase(baseName(alias)));
    }
    return out;
}

bool isCopy(HANDLE process, const std::vector<std::string>& images) {
    std::string image = imagePath(process);
    // A program run from a share cannot be one of these local files, and opening its
    // image could wait on a server that has gone away.
    if (image.empty() || onNetworkVolume(image)) return false;
    for (const std::string& i : images)
        if (sameFile(image, i)) return true;
    return false;
}

std::string uninstallerMark(DWORD pid) { return "Local\\Velmora.uninstaller." + std::to_string(uint32_t(pid)); }

HANDLE ownMark;

bool isUninstaller(DWORD pid) {
    HANDLE m = OpenMutexW(SYNCHRONIZE, FALSE, u16(uninstallerMark(pid)));
    if (m) CloseHandle(m);
    return m != nullptr;
}

// Other processes of these images, each opened to be waited on and nothing more. Only
// a process whose image has one of the images' names is opened at all.
std::vector<Copy> findCopies(const std::vector<std::string>& images, bool skipUninstallers) {
    std::vector<Copy> out;
    const std::vector<std::string> names = imageNames(images);
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W pe{};
    pe.dwSize = sizeof pe;
    for (BOOL more = Process32FirstW(snap, &pe); more; more = Process32NextW(snap, &pe)) {
        if (pe.th32ProcessID == GetCurrentProcessId()) continue;
        std::string name = foldCase(baseName(wstr(pe.szExeFile)));
        if (std::find(names.begin(), names.end(), name) == names.end()) continue;
        if (skipUninstallers && isUninstaller(pe.th32ProcessID)) continue;
        HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pe.th32ProcessID);
        if (!p) continue;
        if (isCopy(p, images)) out.push_back({pe.th32ProcessID, p, false});
        else CloseHandle(p);
    }
    CloseHandle(snap);
    return out;
}

// WM_CLOSE, as the close button sends it: the app saves its state on the way out.
bool askToClose(DWORD pid) {
    bool asked = false;
    for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"VLApp", nullptr));) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid) asked = PostMessageW(w, WM_CLOSE, 0, 0) || asked;
    }
    return asked;
}

} // namespace

std::vector<std::string> installationImages(const std::string& dir) {
    std::vector<std::string> images = asideFiles(dir);
    images.push_back(joinPath(dir, "Velmora.exe"));
    return images;
}

void markAsUninstaller() {
    if (!ownMark) ownMark = CreateMutexW(nullptr, FALSE, u16(uninstallerMark(GetCurrentProcessId())));
}

namespace {

// The images that exist, in present; false when one lies on a network volume.
bool presentImages(const std::vector<std::string>& images, std::vector<std::string>& present) {
    for (const std::string& i : images) {
        if (onNetworkVolume(i)) return false;
        if (isFile(i)) present.push_back(i);
    }
    return true;
}

} // namespace

bool copiesRunning(const std::vector<std::string>& images) {
    std::vector<std::string> present;
    if (!presentImages(images, present) || present.empty()) return false;
    std::vector<Copy> copies = findCopies(present, false);
    for (const Copy& c : copies) CloseHandle(c.handle);
    return !copies.empty();
}

bool closeRunningCopies(const std::vector<std::string>& images, bool skipUninstallers) {
    std::vector<std::string> present;
    if (!presentImages(images, present)) return false;
    // Nothing installed: nothing can run from it, and no process need be looked at.
    if (present.empty()) return true;
    std::vector<Copy> copies = findCopies(present, skipUninstallers);
    for (Copy& c : copies) c.asked = askToClose(c.pid);
    // One deadline for all: they close side by side.
    ULONGLONG until = GetTickCount64() + 10000;
    for (const Copy& c : copies) {
        if (!c.asked) continue;
        ULONGLONG now = GetTickCount64();
        WaitForSingleObject(c.handle, now < until ? static_cast<DWORD>(until - now) : 0);
    }
    bool allGone = true;
    for (const Copy& c : copies) {
        allGone = allGone && WaitForSingleObject(c.handle, 0) == WAIT_OBJECT_0;
        CloseHandle(c.handle);
    }
    return allGone;
}
