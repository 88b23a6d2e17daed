#include "header.h"

#include <string>

#include "assets.h"
#include "lang.h"
#include "paths.h"
#include "settings.h"
#include "ui.h"
#include "win.h"

HBITMAP logoBmp;
int logoSize;

int logoSizeFor(int d) {
    int t = 56 * d / 96 + 4;
    int choice = 56;
    for (int s : {56, 70, 84, 112})
        if (s <= t) choice = s;
    return choice;
}

void loadLogo() {
    int size = logoSizeFor(dpi);
    std::string n = std::to_string(size);
    auto data = builtinFile("assets/logo" + n + ".bmp");
    if (!data) return;
    // The system loads bitmaps from files, not from memory: the logo goes through the
    // temporary folder, where the next installer run overwrites it.
    std::string tmp = tempDir();
    if (tmp.empty()) return;
    std::string path = joinPath(tmp, "velmora-logo" + n + ".bmp");
    if (!writeFile(path, *data)) return;
    logoBmp = static_cast<HBITMAP>(LoadImageW(nullptr, u16(path), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    // Kept even when loading failed, so that the texts stay where they would be.
    logoSize = size;
}

void paintWizard(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    const int W = scaled(540);
    RECT header{0, 0, W, scaled(84)};
    FillRect(dc, &header, brHeader);
    RECT footer{0, scaled(footerTop), W, scaled(400)};
    FillRect(dc, &footer, brFooter);
    RECT divider{0, scaled(footerTop), W, scaled(footerTop + 1)};
    FillRect(dc, &divider, brLine);

    if (logoBmp) {
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ kept = SelectObject(mem, logoBmp);
        // The mirrored window would flip the picture; keep its orientation for the copy.
        if (curLang.RTL) SetLayout(dc, LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
        BitBlt(dc, scaled(24), (scaled(84) - logoSize) / 2, logoSize, logoSize, mem, 0, 0, SRCCOPY);
        if (curLang.RTL) SetLayout(dc, LAYOUT_RTL);
        SelectObject(mem, kept);
        DeleteDC(mem);
    }

    SetBkMode(dc, TRANSPARENT);
    const int indent = scaled(24) + logoSize + scaled(16);
    SetTextColor(dc, RGB(255, 255, 255));
    HGDIOBJ keptFont = SelectObject(dc, fontTitle);
    RECT name{indent, scaled(14), W - scaled(20), scaled(50)};
    if (curLang.RTL)
        DrawTextW(dc, u16("ڤێلمۆرا"), -1, &name, DT_SINGLELINE | DT_NOPREFIX | DT_RTLREADING);
    else
        DrawTextW(dc, u16("Velmora"), -1, &name, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, fontSmall);
    SetTextColor(dc, RGB(170, 178, 172));
    RECT host{indent, scaled(50), W - scaled(20), scaled(72)};
    DrawTextW(dc, u16(siteHost), -1, &host, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, keptFont);
    EndPaint(w, &ps);
}
