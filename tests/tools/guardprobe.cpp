// Built as the executable is (its code guarded, entered through guardedStart), for the
// stack guard's tests:
//   guardprobe FILE        writes the guard value in force, 16 hex digits, to FILE
//   guardprobe --overrun   runs over a stack buffer; the guard's failure must end it
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "stackguard.h"

namespace {

// Writes n bytes into a buffer of 16, over the frame's guard when n is larger.
__attribute__((noinline)) void fill(size_t n) {
    char buf[16];
    memset(buf, 'A', n);
    asm volatile("" ::"r"(buf) : "memory"); // the buffer is used: the writes stay
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR cmd, int) {
    if (wcscmp(cmd, L"--overrun") == 0) {
        volatile size_t n = 64; // not known to the compiler, which would refuse the call
        fill(n);
        return 1; // the overrun was not caught
    }
    FILE* f = _wfopen(cmd, L"w");
    if (!f) return 2;
    fprintf(f, "%016llx", static_cast<unsigned long long>(__stack_chk_guard));
    fclose(f);
    return 0;
}
