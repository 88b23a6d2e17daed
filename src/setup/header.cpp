#include "header.h"

#include <cstring>
#include <string>

#include "assets.h"
#include "lang.h"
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
    auto data = builtinFile("assets/logo" + std::to_string(size) + ".bmp");
    if (!data) return;
    // Kept even when making the picture fails, so that the texts stay where they would be.
    logoSize = size;
    // Made in memory from the file's header and rows: a file of ours in the temporary
    // folder would be written through whatever stands at its name.
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    if (data->size() < sizeof file + sizeof info) return;
    memcpy(&file, data->data(), sizeof file);
    memcpy(&info, data->data() + sizeof file, sizeof info);
    // The built-in logos are uncompressed 24-bit pictures of the chosen edge.
    if (info.biSize < sizeof info || info.biWidth != size || info.biHeight != size || info.biBitCount != 24 ||
        info.biCompression != BI_RGB || file.bfOffBits > data->size() ||
        data->size() - file.bfOffBits < size_t(size) * ((size * 3 + 3) / 4 * 4))
        return;
    // A bitmap of the screen's format, as the system makes one from a file.
    HDC screen = GetDC(nullptr);
    logoBmp = CreateDIBitmap(screen, &info, CBM_INIT, data->data() + file.bfOffBits,
                             reinterpret_cast<const BITMAPINFO*>(data->data() + sizeof file), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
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
    SetTextColor(dc, palette.name);
    HGDIOBJ keptFont = SelectObject(dc, fontTitle);
    RECT name{indent, scaled(14), W - scaled(20), scaled(50)};
    if (curLang.RTL)
        DrawTextW(dc, u16("ڤێلمۆرا"), -1, &name, DT_SINGLELINE | DT_NOPREFIX | DT_RTLREADING);
    else
        DrawTextW(dc, u16("Velmora"), -1, &name, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, fontSmall);
    SetTextColor(dc, palette.host);
    RECT host{indent, scaled(50), W - scaled(20), scaled(72)};
    DrawTextW(dc, u16(siteHost), -1, &host, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, keptFont);
    EndPaint(w, &ps);
}
