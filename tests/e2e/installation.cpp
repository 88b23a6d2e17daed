#include "installation.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "settings.h"
#include "checks.h"
#include "shell.h"

using namespace drv;

namespace inst {

const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora";

Proc startInstalledCopy(const std::wstring& dir) {
    copyTo(velmoraExe(), dir + L"\\Velmora.exe");
    Proc p = start(dir + L"\\Velmora.exe");
    waitWindow(p.pid, L"VLLang");
    return p;
}

std::vector<std::wstring> leftAside(const std::wstring& dir) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\Velmora.exe.old.*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do out.push_back(dir + L"\\" + fd.cFileName);
    while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

std::string committedIcon() { return readBytes(widen(VELMORA_SOURCE_DIR "/assets/Velmora.ico")).value_or(""); }

std::wstring startMenuLink() { return widen(knownFolder(FOLDERID_Programs)) + L"\\Velmora.lnk"; }
std::wstring desktopLink() { return widen(knownFolder(FOLDERID_Desktop)) + L"\\Velmora.lnk"; }

std::vector<int> stepsUpTo(int lastPercent) {
    std::vector<int> out;
    for (int p : {5, 15, 40, 55, 70, 85, 100})
        if (p <= lastPercent) out.push_back(p);
    return out;
}

std::vector<std::string> progressUpTo(int lastPercent) {
    std::vector<std::string> out;
    for (int p : stepsUpTo(lastPercent)) out.push_back("progress " + std::to_string(p));
    return out;
}

std::vector<std::string> successMessages() {
    auto out = progressUpTo(100);
    out.push_back("done 1");
    return out;
}

static std::vector<double> times;

std::vector<std::string> runWorker(const std::wstring& dir, bool desktop, const std::string& lang,
                                   const std::wstring& exe, std::source_location at) {
    auto trace = calledFrom(at);
    const std::wstring log = L"C:\\installprobe.log";
    DeleteFileW(log.c_str());
    Proc p = start(exe, {dir, desktop ? L"1" : L"0", widen(lang), log});
    EXPECT_TRUE(p.handle) << describeProcess(p);
    EXPECT_TRUE(exitsWith(p, 0)) << "; it logged: " << lastLines(textLines(log));
    std::vector<std::string> out;
    times.clear();
    for (const std::string& line : textLines(log)) {
        std::istringstream in(line);
        std::string kind, reason;
        int value;
        double t;
        if (!(in >> kind >> value >> t)) break;
        out.push_back(kind + " " + std::to_string(value) + (in >> reason ? " " + reason : ""));
        times.push_back(t);
    }
    return out;
}

std::vector<double> lastRunTimes() { return times; }

static void expectLink(const std::wstring& link, const std::wstring& dir) {
    auto s = readShortcut(link);
    ASSERT_TRUE(s) << narrow(link);
    EXPECT_EQ(s->target, dir + L"\\Velmora.exe");
    EXPECT_EQ(s->args, L"");
    EXPECT_EQ(s->workDir, dir);
    EXPECT_EQ(s->icon, dir + L"\\Velmora.ico");
    EXPECT_EQ(s->iconIndex, 0);
    EXPECT_EQ(s->description, L"Velmora");
}

void expectInstalled(const std::wstring& dir, const std::string& lang, const std::string& exeBytes, bool desktop,
                     std::source_location at) {
    auto trace = calledFrom(at);
    EXPECT_TRUE(readBytes(dir + L"\\Velmora.exe") == exeBytes) << "executable differs";
    EXPECT_TRUE(readBytes(dir + L"\\Velmora.ico") == committedIcon())
        << "icon differs";
    EXPECT_EQ(readBytes(dir + L"\\velmora.dat"), lang);
    EXPECT_FALSE(exists(dir + L"\\Velmora.exe.new"));

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    expectLink(startMenuLink(), dir);
    if (desktop) expectLink(desktopLink(), dir);
    else EXPECT_FALSE(exists(desktopLink()));

    struct Value { const wchar_t* name; DWORD type; std::string bytes; };
    const Value values[] = {
        {L"DisplayName", REG_SZ, regSz(L"Velmora")},
        {L"DisplayIcon", REG_SZ, regSz(dir + L"\\Velmora.ico")},
        {L"DisplayVersion", REG_SZ, regSz(widen(appVersion))},
        {L"Publisher", REG_SZ, regSz(L"Velmora")},
        {L"URLInfoAbout", REG_SZ, regSz(widen(siteUrl))},
        {L"InstallLocation", REG_SZ, regSz(dir)},
        {L"UninstallString", REG_SZ, regSz(L"\"" + dir + L"\\Velmora.exe\" --uninstall")},
        {L"QuietUninstallString", REG_SZ, regSz(L"\"" + dir + L"\\Velmora.exe\" --uninstall --silent")},
        {L"NoModify", REG_DWORD, regDword(1)},
        {L"NoRepair", REG_DWORD, regDword(1)},
        {L"EstimatedSize", REG_DWORD, regDword(4096)},
    };
    std::vector<std::wstring> want;
    for (const Value& v : values) {
        want.push_back(v.name);
        auto got = regValue(uninstallKey, v.name);
        ASSERT_TRUE(got) << narrow(v.name);
        EXPECT_EQ(got->type, v.type) << narrow(v.name);
        EXPECT_EQ(got->bytes, v.bytes) << narrow(v.name);
    }
    auto names = regValueNames(uninstallKey).value_or(std::vector<std::wstring>{});
    std::sort(names.begin(), names.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
}

void expectNoShortcutsOrEntry(std::source_location at) {
    auto trace = calledFrom(at);
    EXPECT_FALSE(exists(startMenuLink()));
    EXPECT_FALSE(exists(desktopLink()));
    EXPECT_FALSE(regValueNames(uninstallKey));
}

} // namespace inst
