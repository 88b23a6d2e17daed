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
// saved frame and placement. As the user's toggle (F11), it makes the full screen the
// user's own.
void toggleFullscreen();
// Handler: the page's full-screen element came or went (a video's full-screen button,
// the Fullscreen API). The window follows it into full screen as F11 puts it there, and
// back out, unless the user had made it full screen before: then it stays.
intptr_t fullscreenElementChanged(void* self, void* sender, void* unused);
// Handler: F11 from the page toggles on key down (with or without Alt) and never
// reaches the page.
intptr_t acceleratorKeyPressed(void* self, void* sender, void* args);
