// The stand-in browser runtime (tests/standin) as the tests place and drive it: copied
// into a runtime folder of the prefix, configured, its call log read back, and its
// events fired through its hidden command window in the app's process.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <vector>

#include "driver.h"

namespace rt {

// The per-user runtime folder of one version under a LOCALAPPDATA root:
// root\Microsoft\EdgeWebView\Application\<version>\EBWebView.
std::wstring versionFolder(const std::wstring& localAppData, const std::wstring& version);
// Copies the stand-in and its companion library into folder\x64 and writes its
// configuration (lines name=value; see tests/standin/standin.cpp). Any earlier log goes.
bool install(const std::wstring& folder, const std::string& config = "");
// Replaces the configuration, which the stand-in reads again at each start.
void configure(const std::wstring& folder, const std::string& config);
// Only the library, without its companion: present but not loadable.
bool installWithoutCompanion(const std::wstring& folder);
std::vector<std::string> log(const std::wstring& folder);
// The log's last lines, for a failure to show.
std::string describeLog(const std::wstring& folder);
// Forgets every call logged so far.
void clearLog(const std::wstring& folder);
// The lines of the log from the first that begins with `first` (at line `from` or
// later), up to and including the first after it that begins with `last`; empty when
// either is missing.
std::vector<std::string> logSpan(const std::wstring& folder, const std::string& first, const std::string& last,
                                 size_t from = 0);
// How many log lines are exactly `line`.
int count(const std::wstring& folder, const std::string& line);
// Sends one command to the stand-in inside process pid (waiting for its window first)
// and waits until the app's handlers have dealt with it; a command that runs for a while
// (a series of reports) is given its own time on top of the usual deadline.
testing::AssertionResult fire(DWORD pid, const std::wstring& folder, const std::string& command,
                              drv::Ms runs = drv::Ms(0));
// The same, giving back the lines logged from the command to its end ("command ..." to
// "done ..."); empty when it was not dealt with.
std::vector<std::string> fireAndLog(DWORD pid, const std::wstring& folder, const std::string& command,
                                    std::source_location at = std::source_location::current());

} // namespace rt
