// The wizard's painted frame: the dark header band with the logo, the product name and
// the service's host name, and the light footer band behind the buttons.
#pragma once
#include <windows.h>

// Top of the footer band, in 96-dpi units: the page's controls stay above it.
constexpr int footerTop = 338;

// The logo in use, or null; its edge in pixels, 0 when no logo file could be written.
extern HBITMAP logoBmp;
extern int logoSize;

// The largest logo edge (56, 70, 84, 112) not above 56 scaled to d plus 4; 56 if none.
int logoSizeFor(int d);
// Writes the logo for the current dpi to the temporary folder and loads it from there.
void loadLogo();
// Paints header, footer and divider on the wizard's WM_PAINT; begins and ends the paint.
void paintWizard(HWND w);
