// Reports what initUI made at the resolution this process was started with, as one
// line of numbers in the file named by the first argument: dpi, the four font heights,
// the two icon sizes, and scaled(540), scaled(400), scaled(1).
#include <windows.h>

#include <cstdio>

#include "ui.h"

namespace {

int fontHeight(HFONT f) {
    LOGFONTW lf{};
    GetObjectW(f, sizeof lf, &lf);
    return lf.lfHeight;
}

int iconSize(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bm.bmWidth;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    SetProcessDPIAware();
    initUI();
    FILE* f = _wfopen(argv[1], L"wb");
    if (!f) return 1;
    fprintf(f, "%d %d %d %d %d %d %d %d %d %d\n", dpi, fontHeight(fontBody), fontHeight(fontSmall),
            fontHeight(fontHead), fontHeight(fontTitle), iconSize(iconBig), iconSize(iconSmall), scaled(540),
            scaled(400), scaled(1));
    fclose(f);
    return 0;
}
