#include "stackguard.h"

#include <windows.h>

uint64_t __stack_chk_guard = unseededGuard;

namespace {

// The bits of a counter that move are its low ones; multiplying by odd constants and
// folding shifts them through the whole word (the finaliser of SplitMix64).
uint64_t mix(uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9;
    x ^= x >> 27;
    x *= 0x94d049bb133111eb;
    return x ^ x >> 31;
}

// Nothing here may be protected: the guard changes under this frame. What goes in is
// what compilers' own runtimes take: the high-resolution counter, the time, the process
// and thread ids, and addresses that move with ASLR (the image's and the stack's).
__attribute__((no_stack_protector)) void seedStackGuard() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    uint64_t g = mix(uint64_t(counter.QuadPart));
    g = mix(g ^ (uint64_t(time.dwHighDateTime) << 32 | time.dwLowDateTime));
    g = mix(g ^ (uint64_t(GetCurrentProcessId()) << 32 | GetCurrentThreadId()));
    g = mix(g ^ uint64_t(uintptr_t(&__stack_chk_guard)) ^ uint64_t(uintptr_t(&counter)) << 16);
    // A zero first byte, as glibc has it: a string copy that runs over a buffer ends at
    // it and cannot write the rest back.
    __stack_chk_guard = g & ~uint64_t(0xff);
}

} // namespace

extern "C" int WinMainCRTStartup();

// The entry point rather than a constructor, because then nothing of ours has run
// before the seeding: only the loader and the C runtime's TLS callbacks (which are
// not built with the protector) come earlier, and the runtime's start-up, entered
// below, runs our static constructors and wWinMain after it. This frame stays alive
// across the change, so it must not be protected either.
extern "C" __attribute__((no_stack_protector)) int guardedStart() {
    seedStackGuard();
    return WinMainCRTStartup();
}

// No message: a GUI program has no console to print to, and code that runs on after
// its stack was overwritten is what an attack needs. __fastfail ends the process
// without running any handler (a handler could be the attacker's); should it ever
// return (systems before Windows 8), the process is ended the ordinary way.
extern "C" __attribute__((no_stack_protector)) void __stack_chk_fail() {
    asm volatile("int $0x29" ::"c"(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE) : "memory");
    TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    __builtin_unreachable();
}
