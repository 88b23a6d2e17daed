// Where the app window opens, and what is kept of it when it closes: window.txt in the
// data folder holds its restored rectangle, whether it was maximised and its dpi.
#pragma once
#include <windows.h>

// The dpi of the monitor the window is on; the screen's when the system cannot tell.
int windowDpi(HWND w);
// Moves the window, made hidden at its standard place, to the kept place when window.txt
// holds one that is usable on the monitors there are now: onto its monitor first, then
// to its rectangle at that monitor's scale (see restoreMoves). True when it is to be
// shown maximised, with that rectangle as its restore size. A missing, unreadable or
// unusable file leaves the standard place, without a word.
bool restorePlacement(HWND w);
// Keeps where the window is: what restoring it would show (in full screen, the place
// from before full screen) and whether it is maximised. Written under a fresh name and
// renamed over the file, so that a link standing there is replaced, never written
// through; a failure is passed over.
void savePlacement(HWND w);
// The window's monitor changed its scale to newDpi, or the window moved to one of
// another scale; `suggested` is the rectangle the system proposes for it. The window
// takes it, unless it is being restored to its kept place (which is already at the new
// scale) or is in full screen, where the place kept from before full screen is scaled
// instead.
void dpiChanged(HWND w, int newDpi, const RECT& suggested);
