#include "running.h"

#include <windows.h>
#include <tlhelp32.h>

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

bool isCopy(HANDLE process, const std::vector<std::string>& images) {
    std::string image = imagePath(process);
    if (image.empty()) return false;
    for (const std::string& i : images)
        if (sameFile(image, i)) return true;
    return false;
}

// Other processes of these images, each opened to be waited on and nothing more.
std::vector<Copy> findCopies(const std::vector<std::string>& images) {
    std::vector<Copy> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W pe{};
    pe.dwSize = sizeof pe;
    for (BOOL more = Process32FirstW(snap, &pe); more; more = Process32NextW(snap, &pe)) {
        if (pe.th32ProcessID == GetCurrentProcessId()) continue;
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

bool closeRunningCopies(const std::vector<std::string>& images) {
    std::vector<Copy> copies = findCopies(images);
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
