// Velmora: installer, installed app and uninstaller in one executable.
#include <windows.h>

#include "startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    restrictDllSearch();
    startUp();
    runRole();
    return 0;
}

// A GUI program has no console to print a dying message to; the default handler's
// demangler would only add size.
namespace __gnu_cxx {
void __verbose_terminate_handler() { abort(); }
}
