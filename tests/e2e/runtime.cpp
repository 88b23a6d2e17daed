#include "runtime.h"

#include <algorithm>

#include "driver.h"

namespace rt {

std::wstring versionFolder(const std::wstring& localAppData, const std::wstring& version) {
    return localAppData + L"\\Microsoft\\EdgeWebView\\Application\\" + version + L"\\EBWebView";
}

static std::wstring built(const wchar_t* name) { return drv::widen(VELMORA_BUILD_DIR "/tests/standin/") + name; }

void clearLog(const std::wstring& folder) { DeleteFileW((folder + L"\\x64\\standin.log").c_str()); }

bool installWithoutCompanion(const std::wstring& folder) {
    clearLog(folder);
    return drv::copyTo(built(L"EmbeddedBrowserWebView.dll"), folder + L"\\x64\\EmbeddedBrowserWebView.dll");
}

bool install(const std::wstring& folder, const std::string& config) {
    if (!installWithoutCompanion(folder)) return false;
    if (!drv::copyTo(built(L"standinlog.dll"), folder + L"\\x64\\standinlog.dll")) return false;
    drv::writeText(folder + L"\\x64\\standin.cfg", config);
    return true;
}

std::vector<std::string> log(const std::wstring& folder) { return drv::textLines(folder + L"\\x64\\standin.log"); }

std::vector<std::string> logSpan(const std::wstring& folder, const std::string& first, const std::string& last) {
    auto lines = log(folder);
    auto b = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(first, 0) == 0; });
    if (b == lines.end()) return {};
    auto e = std::find_if(b + 1, lines.end(), [&](const std::string& l) { return l.rfind(last, 0) == 0; });
    if (e == lines.end()) return {};
    return {b, e + 1};
}

int count(const std::wstring& folder, const std::string& line) {
    auto lines = log(folder);
    return (int)std::count(lines.begin(), lines.end(), line);
}

bool fire(DWORD pid, const std::wstring& folder, const std::string& command) {
    int before = count(folder, "done " + command);
    HWND w = nullptr;
    drv::waitUntil([&] {
        auto found = drv::topWindows(pid, L"VelmoraStandIn");
        if (found.empty()) return false;
        w = found[0];
        return true;
    });
    return w && drv::sendText(w, command) &&
           drv::waitUntil([&] { return count(folder, "done " + command) > before; });
}

} // namespace rt
