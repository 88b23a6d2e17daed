/*
 * Hands the home page to a browser: launchApp starts the first candidate that is present and can
 * be started, and turns to the default browser when none is left. fallBack does this for a running
 * app and then brings its message loop to an end.
 */
#include "fallback.h"

#include <windows.h>

#include "appstate.h"
#include "cmdline.h"
#include "paths.h"
#include "settings.h"
#include "shell.h"
#include "win.h"

std::vector<std::string> browserCandidates(const std::string& programFiles,
                                           const std::string& programFilesX86,
                                           const std::string& localAppData) {
    const char* chrome = "Google\\Chrome\\Application\\chrome.exe";
    const char* edge = "Microsoft\\Edge\\Application\\msedge.exe";
    // Chrome wherever it is, before Edge; Edge's 32-bit folder is its usual home.
    const std::pair<const std::string*, const char*> table[] = {
        {&programFiles, chrome}, {&programFilesX86, chrome}, {&localAppData, chrome},
        {&programFilesX86, edge}, {&programFiles, edge},     {&localAppData, edge},
    };
    std::vector<std::string> out;
    for (auto& [base, rest] : table)
        if (isAbsolutePath(*base)) out.push_back(joinPath(*base, rest));
    return out;
}

void launchApp() {
    auto candidates = browserCandidates(envVar("ProgramFiles"), envVar("ProgramFiles(x86)"),
                                        envVar("LOCALAPPDATA"));
    std::string arg = quoteArg(std::string("--app=") + homeUrl);
    for (const std::string& path : candidates) {
        if (!isFile(path)) continue;
        // A browser that is present but fails to start is passed over for the next candidate.
        if (startProcess(path, quoteArg(path) + " " + arg)) return;
    }
    openInBrowser(homeUrl);
}

void fallBack() {
    if (fellBack) return;
    // Set before DestroyWindow, which runs the window's WM_DESTROY handling inside the call, where
    // this flag is read.
    fellBack = true;
    launchApp();
    if (appWnd) DestroyWindow(appWnd);
    else PostQuitMessage(0);
}
