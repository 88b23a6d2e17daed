// An installed app with the stand-in runtime, as the app tests set it up, start it,
// look at its window and close it.
#pragma once
#include <optional>
#include <source_location>
#include <string>

#include "driver.h"
#include "runtime.h"

namespace installed {

// The installation, the LOCALAPPDATA and program folders the app is started with, a fake
// Chrome there to count fallback starts, the stand-in runtime's folder and the data
// folder's files.
extern const std::wstring appDir, exe, lad, pf, chrome, runtime, dataFolder, zoomFile, windowFile;

// The installed copy (of `from`: the release build, or a test build of it), the
// fake Chrome and the stand-in runtime (unless config is nothing).
void installApp(const std::optional<std::string>& config = "", const char* lang = "kmr",
                const std::wstring& from = drv::velmoraExe());
// Started as the user starts it, with further variables (a test setting) if given.
drv::Proc startApp(const std::map<std::wstring, std::wstring>& more = {});
// The stand-in's last calls, for a failure to show.
std::string seenLog();

struct Running {
    drv::Proc proc;
    HWND wnd = nullptr;
};

// The app's window and the stand-in's last calls, for a failure to show.
inline auto seenApp(const Running& app) {
    return [&app] { return drv::describeWindow(app.wnd) + "\n" + seenLog(); };
}

// Starts the app and waits until its window is shown and the view is set up (the last
// step of the set-up moves the focus into the view; count a fresh log's).
Running runApp(std::source_location at = std::source_location::current());
Running runApp(const std::map<std::wstring, std::wstring>& more,
               std::source_location at = std::source_location::current());
// Closes the window as the user does; the app must end on its own with status 0.
void closeApp(Running& r, std::source_location at = std::source_location::current());
// The one fallback start: the fake Chrome in app mode with the home page, and nothing
// handed to the default browser.
void expectOneFallbackStart(std::source_location at = std::source_location::current());

std::string bounds(const RECT& r);
RECT clientRect(HWND w);
bool sameRect(const RECT& a, const RECT& b);
// The stand-in's view window covers the app's whole client area.
bool viewFillsClient(HWND wnd);
// Without its frame, covering the screen; or framed at exactly that rectangle.
bool isFullscreen(HWND w);
bool isFramedAt(HWND w, const RECT& where);

} // namespace installed
