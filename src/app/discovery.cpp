#include "discovery.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "numbers.h"
#include "paths.h"
#include "unicode.h"
#include "shell.h"
#include "win.h"

namespace {

const char* const clientState =
    "Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

// Version folders of one base folder, newest first: folders whose name starts with a
// digit.
std::vector<std::string> versionFolders(const std::string& base) {
    std::vector<std::pair<std::vector<int64_t>, std::string>> found;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW(u16(joinPath(base, "*")), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return {};
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || fd.cFileName[0] < L'0' || fd.cFileName[0] > L'9')
            continue;
        std::string name = wstr(fd.cFileName);
        std::vector<int64_t> key = versionKey(name);
        // Put in place as found, after every folder as new: a folder of the same version
        // as another keeps the order of the listing. There are a handful at most, and a
        // sort of the library would bring far more code.
        auto at = found.begin();
        while (at != found.end() && !versionNewer(key, at->first)) ++at;
        found.emplace(at, std::move(key), std::move(name));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

} // namespace

std::string webview2Dll() {
    std::vector<std::string> candidates;
    const std::pair<HKEY, std::string> records[] = {
        {HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\WOW6432Node\\") + clientState},
        {HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\") + clientState},
        {HKEY_CURRENT_USER, std::string("Software\\") + clientState},
    };
    for (auto& [root, key] : records) {
        std::string folder = regString(root, key.c_str(), "EBWebView");
        // A relative folder would be looked up from wherever the app was started.
        if (isAbsolutePath(folder)) candidates.push_back(folder);
    }
    for (const char* var : {"ProgramFiles(x86)", "ProgramFiles", "LOCALAPPDATA"}) {
        std::string root = envVar(var);
        // Empty or relative: never looked for from the current folder.
        if (!isAbsolutePath(root)) continue;
        std::string base = joinPath(root, "Microsoft\\EdgeWebView\\Application");
        for (const std::string& name : versionFolders(base))
            candidates.push_back(joinPath(joinPath(base, name), "EBWebView"));
    }
    for (const std::string& c : candidates) {
        std::string dll = joinPath(c, "x64\\EmbeddedBrowserWebView.dll");
        if (isFile(dll)) return dll;
    }
    return {};
}
