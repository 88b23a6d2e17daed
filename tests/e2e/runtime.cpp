#include "runtime.h"

#include <algorithm>

#include "checks.h"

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

void configure(const std::wstring& folder, const std::string& config) {
    drv::writeText(folder + L"\\x64\\standin.cfg", config);
}

bool install(const std::wstring& folder, const std::string& config) {
    if (!installWithoutCompanion(folder)) return false;
    if (!drv::copyTo(built(L"standinlog.dll"), folder + L"\\x64\\standinlog.dll")) return false;
    configure(folder, config);
    return true;
}

std::vector<std::string> log(const std::wstring& folder) { return drv::textLines(folder + L"\\x64\\standin.log"); }

std::string describeLog(const std::wstring& folder) { return "stand-in log: " + drv::lastLines(log(folder)); }

std::vector<std::string> logSpan(const std::wstring& folder, const std::string& first, const std::string& last,
                                 size_t from) {
    auto lines = log(folder);
    if (from > lines.size()) return {};
    auto b = std::find_if(lines.begin() + from, lines.end(), [&](const std::string& l) { return l.rfind(first, 0) == 0; });
    if (b == lines.end()) return {};
    auto e = std::find_if(b + 1, lines.end(), [&](const std::string& l) { return l.rfind(last, 0) == 0; });
    if (e == lines.end()) return {};
    return {b, e + 1};
}

int count(const std::wstring& folder, const std::string& line) {
    auto lines = log(folder);
    return (int)std::count(lines.begin(), lines.end(), line);
}

testing::AssertionResult fire(DWORD pid, const std::wstring& folder, const std::string& command, drv::Ms runs) {
    int before = count(folder, "done " + command);
    HWND w = nullptr;
    drv::waitUntil([&] {
        auto found = drv::topWindows(pid, L"VelmoraStandIn");
        if (found.empty()) return false;
        w = found[0];
        return true;
    });
    if (!w) return testing::AssertionFailure() << "no stand-in window in process " << pid << "; " << describeLog(folder);
    if (!drv::sendText(w, command))
        return testing::AssertionFailure() << "the stand-in did not take \"" << command << "\"; " << describeLog(folder);
    if (!drv::waitUntil([&] { return count(folder, "done " + command) > before; }, runs + drv::patience))
        return testing::AssertionFailure() << "\"" << command << "\" never done; " << describeLog(folder);
    return testing::AssertionSuccess();
}

std::vector<std::string> fireAndLog(DWORD pid, const std::wstring& folder, const std::string& command,
                                    std::source_location at) {
    auto trace = drv::calledFrom(at);
    size_t from = log(folder).size();
    EXPECT_TRUE(fire(pid, folder, command));
    auto lines = log(folder);
    std::vector<std::string> out;
    for (size_t i = from; i < lines.size(); i++) {
        if (out.empty() && lines[i] != "command " + command) continue;
        out.push_back(lines[i]);
        if (lines[i] == "done " + command) return out;
    }
    return {};
}

} // namespace rt
