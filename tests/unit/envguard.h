// An environment variable put back as it was when the guard goes, on every way out of a
// test: the tests of unit_tests.exe share one process and so one environment.
#pragma once
#include <windows.h>

#include <string>

struct EnvGuard {
    // Keeps the variable's value (or its absence) to restore it later.
    explicit EnvGuard(const wchar_t* n) : name(n) {
        SetLastError(ERROR_SUCCESS);
        DWORD len = GetEnvironmentVariableW(n, nullptr, 0);
        // Told apart from an empty one by the error, not by the length.
        had = len > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
        if (len > 0) {
            old.resize(len);
            DWORD got = GetEnvironmentVariableW(n, old.data(), len);
            old.resize(got < len ? got : 0);
        }
    }
    // The same, and sets it for now; null removes it.
    EnvGuard(const wchar_t* n, const wchar_t* value) : EnvGuard(n) { SetEnvironmentVariableW(n, value); }
    ~EnvGuard() { SetEnvironmentVariableW(name.c_str(), had ? old.c_str() : nullptr); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    std::wstring name, old;
    bool had = false;
};
