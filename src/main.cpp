// Velmora: installer, installed app and uninstaller in one executable.
#include <windows.h>

#include <cstdlib>
#include <new>

#include "startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    restrictDllSearch();
    startUp();
    return runRole();
}

// The program is built without exceptions, so running out of memory or breaking a
// container's bounds can only end it. The library's own versions of the pieces below
// would throw, and so bring the exception machinery with its threads library, a second
// string implementation and a demangler into the executable: 96 KB, for nothing.
namespace __gnu_cxx {
void __verbose_terminate_handler() { abort(); }
}

// All of the library's unit that reports these is replaced, so that code calling one not
// used today cannot pull that unit in beside this one (its names would then clash).
namespace std {
void __throw_bad_alloc() { abort(); }
void __throw_bad_array_new_length() { abort(); }
void __throw_bad_cast() { abort(); }
void __throw_bad_exception() { abort(); }
void __throw_bad_typeid() { abort(); }
void __throw_domain_error(const char*) { abort(); }
void __throw_invalid_argument(const char*) { abort(); }
void __throw_length_error(const char*) { abort(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_overflow_error(const char*) { abort(); }
void __throw_range_error(const char*) { abort(); }
void __throw_runtime_error(const char*) { abort(); }
void __throw_underflow_error(const char*) { abort(); }
}

void* operator new(size_t n) {
    void* p = malloc(n ? n : 1);
    if (!p) abort();
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return malloc(n ? n : 1); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return malloc(n ? n : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
