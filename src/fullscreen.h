// The view following the app window, and F11 full screen.
#pragma once
#include <windows.h>

#include <cstdint>

extern bool fullscreen;
extern LONG_PTR savedStyle;
extern WINDOWPLACEMENT savedPlacement;

// The view's bounds become the window's client rectangle.
void resizeView();
// Covers the whole monitor (taskbar included) without a frame, or goes back to the
// saved frame and placement.
void toggleFullscreen();
// Handler: F11 from the page toggles on key down (with or without Alt) and never
// reaches the page.
intptr_t acceleratorKeyPressed(void* self, void* sender, void* args);
