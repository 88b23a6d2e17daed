// The stack protector's guard value and its failure routine, our own. The compiler's
// library would seed the guard through CryptoAPI from a constructor, loading the
// cryptography DLLs (and, on current Windows, cryptsp.dll, which a planted copy beside
// the installer could stand in for) at every start.
#pragma once
#include <cstdint>

// What the guard holds until guardedStart has seeded it. Code of ours run by a program
// without that entry (the test programs) is still checked, against this value.
constexpr uint64_t unseededGuard = 0x2f8a'd7c3'5e61'b400;

extern "C" {
// The executable's entry point (linked with -e guardedStart): seeds the guard, then
// enters the C runtime's usual start, which runs our static constructors and wWinMain.
int guardedStart();
// Set by the compiler into every protected frame and checked on its return.
extern uint64_t __stack_chk_guard;
// A protected frame's guard was overwritten: ends the process at once.
[[noreturn]] void __stack_chk_fail();
}
