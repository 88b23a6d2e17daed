/*
 * Writes time-stamped lines to one log file: openSetupLog sets the handle that setupLog writes
 * through, and until it has succeeded setupLog does nothing, while errorText needs no open log.
 */
#include "setuplog.h"

#include <windows.h>

#include "unicode.h"
#include "win.h"

namespace {

HANDLE logFile = INVALID_HANDLE_VALUE;

} // namespace

void openSetupLog(const std::string& path) {
    if (path.empty()) return;
    // An existing log is emptied; others may read it while it is open. Failure yields
    // INVALID_HANDLE_VALUE, which keeps setupLog silent.
    logFile = CreateFileW(u16(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
}

void setupLog(std::initializer_list<std::string_view> parts) {
    if (logFile == INVALID_HANDLE_VALUE) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    // Written by hand: the C library's formatted printing would add 40 KB to the executable.
    std::string text;
    auto digits = [&](unsigned v, int width, char after) {
        std::string d = std::to_string(v);
        // Pads with zeros on the left: 7 at width 3 gives 007. The comparison keeps the unsigned
        // subtraction from wrapping when d is wider.
        text.append(d.size() < size_t(width) ? width - d.size() : 0, '0').append(d) += after;
    };
    digits(t.wYear, 4, '-');
    digits(t.wMonth, 2, '-');
    digits(t.wDay, 2, ' ');
    digits(t.wHour, 2, ':');
    digits(t.wMinute, 2, ':');
    digits(t.wSecond, 2, '.');
    digits(t.wMilliseconds, 3, ' ');
    for (std::string_view p : parts) text.append(p);
    text += "\r\n";
    DWORD put = 0;
    WriteFile(logFile, text.data(), static_cast<DWORD>(text.size()), &put, nullptr);
}

std::string errorText(uint32_t error) {
    std::string out = "error " + std::to_string(error);
    wchar_t* buf = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    if (n && buf) {
        std::string text = wstr(buf);
        // System messages end in a line break, which would split a log line.
        out += ": " + std::string(trimSpace(text));
    }
    LocalFree(buf);
    return out;
}
