// The page zoom the user chose, kept in zoom.txt in the data folder between runs.
#pragma once
#include <cstdint>

// The factor in force (1.0 = 100 %).
extern double zoom;

// The saved factor, or the default 0.75 for a missing, unreadable or unusable file.
// Never writes the file.
double loadZoom();
// Sets the view to `zoom` unless it is already there.
void applyZoom();
// Handlers: the view's factor changed (saved when accepted and different); a
// navigation completed (the view is set back to `zoom`).
intptr_t zoomChanged(void* self, void* sender, void* unused);
intptr_t navigationCompleted(void* self, void* unused1, void* unused2);
