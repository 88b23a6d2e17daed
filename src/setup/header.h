// The wizard's painted frame: the dark header band with the logo, the product name and
// the service's host name, and the light footer band behind the buttons.
#pragma once
#include <windows.h>

// Top of the footer band, in 96-dpi units: the page's controls stay above it.
constexpr int footerTop = 338;

// The logo in use, or null; its edge in pixels, 0 when there is no built-in picture
// for it.
extern HBITMAP logoBmp;
extern int logoSize;

// The largest logo edge (56, 70, 84, 112) not above 56 scaled to d plus 4; 56 if none.
int logoSizeFor(int d);
// Makes the logo for the current dpi from its built-in picture, in memory.
void loadLogo();
// Paints header, footer and divider on the wizard's WM_PAINT; begins and ends the paint.
void paintWizard(HWND w);
