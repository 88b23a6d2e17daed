// What the app uses of the browser runtime: its library, its creation entry point and
// the slot of every method called through comCall. Interfaces are never declared.
#pragma once

inline constexpr const wchar_t* runtimeLibrary = L"EmbeddedBrowserWebView.dll";
inline constexpr const char* runtimeEntry = "CreateWebViewEnvironmentWithOptionsInternal";

namespace slot {
// Every COM object.
inline constexpr int AddRef = 1;
// Handler objects handed to the runtime.
inline constexpr int Invoke = 3;

// The environment.
inline constexpr int CreateCoreWebView2Controller = 3; // (parent window, handler)

// The controller.
inline constexpr int put_Bounds = 6;                // (RECT)
inline constexpr int get_ZoomFactor = 7;            // (out double)
inline constexpr int put_ZoomFactor = 8;            // (double)
inline constexpr int add_ZoomFactorChanged = 9;     // (handler, out token)
inline constexpr int MoveFocus = 12;                // (reason; 0 programmatic)
inline constexpr int add_AcceleratorKeyPressed = 19; // (handler, out token)
inline constexpr int Close = 24;
inline constexpr int get_CoreWebView2 = 25; // (out web view)

// The web view.
inline constexpr int get_Settings = 3;             // (out settings)
inline constexpr int Navigate = 5;                 // (UTF-16 address)
inline constexpr int add_NavigationCompleted = 15; // (handler, out token)
inline constexpr int add_ProcessFailed = 25;       // (handler, out token)
inline constexpr int Reload = 31;
inline constexpr int add_NewWindowRequested = 44;
inline constexpr int add_DocumentTitleChanged = 46;
inline constexpr int get_DocumentTitle = 48; // (out string, freed with CoTaskMemFree)

// The settings.
inline constexpr int put_IsStatusBarEnabled = 10; // (BOOL)

// Arguments of a new-window request.
inline constexpr int newWindow_get_Uri = 3; // (out string, freed with CoTaskMemFree)
inline constexpr int newWindow_put_Handled = 6;

// Arguments of an accelerator key event.
inline constexpr int key_get_KeyEventKind = 3; // (out 32-bit kind)
inline constexpr int key_get_VirtualKey = 4;   // (out 32-bit key code)
inline constexpr int key_put_Handled = 8;

// Arguments of a process failure.
inline constexpr int failure_get_ProcessFailedKind = 3; // (out 32-bit kind)
} // namespace slot

// Kinds of accelerator key event.
inline constexpr int keyDown = 0, keyUp = 1, systemKeyDown = 2, systemKeyUp = 3;
// Kinds of process failure; the runtime may report others, which are not ours to handle.
inline constexpr int browserExited = 0, renderExited = 1, renderUnresponsive = 2;
