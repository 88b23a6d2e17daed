#include "uninstall.h"

#include <windows.h>
#include <objbase.h>

#include "lang.h"
#include "win.h"

void uninstall(const std::string& installDir) {
    (void)installDir;
    SetProcessDPIAware();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (msgBox(nullptr, curLang.UninstallAsk, "Velmora", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
}
