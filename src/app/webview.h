// What the app uses of the browser runtime: its library, its creation entry point and
// the slot of every method called through comCall. Interfaces are never declared.
//
// Slots beyond the first set, and the interface identifiers, follow the runtime's
// public declarations: Microsoft's WebView2.idl (as published with the SDK package,
// e.g. github.com/pparaxan/WebView2, WebView2.idl), each checked against a binding made
// apart from it: the Go binding github.com/wailsapp/go-webview2 (pkg/edge), the Rust
// crates webview2-com and webview2-sys (docs.rs) for derived interfaces, and the
// identifiers against the Delphi binding github.com/salvadordf/WebView4Delphi
// (source/uWVTypeLibrary.pas). A runtime too old for an interface refuses it when asked
// (QueryInterface), and the feature it carries is left out.
#pragma once
#include <windows.h>

inline constexpr const wchar_t* runtimeLibrary = L"EmbeddedBrowserWebView.dll";
inline constexpr const char* runtimeEntry = "CreateWebViewEnvironmentWithOptionsInternal";

namespace slot {
// Every COM object.
inline constexpr int QueryInterface = 0;
inline constexpr int AddRef = 1;
inline constexpr int Release = 2;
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

// The web view (ICoreWebView2). Every add_ takes (handler, out token).
inline constexpr int get_Settings = 3;             // (out settings)
inline constexpr int get_Source = 4;               // (out string, freed with CoTaskMemFree)
inline constexpr int Navigate = 5;                 // (UTF-16 address)
inline constexpr int NavigateToString = 6;         // (UTF-16 page; at most 2 MB; its origin is about:blank)
inline constexpr int add_NavigationStarting = 7;   // the main frame's navigations, each redirect again
inline constexpr int add_NavigationCompleted = 15;
inline constexpr int add_ProcessFailed = 25;
inline constexpr int Reload = 31;
inline constexpr int add_WebMessageReceived = 34;
inline constexpr int add_NewWindowRequested = 44;
inline constexpr int add_DocumentTitleChanged = 46;
inline constexpr int get_DocumentTitle = 48; // (out string, freed with CoTaskMemFree)
inline constexpr int add_ContainsFullScreenElementChanged = 52;
inline constexpr int get_ContainsFullScreenElement = 54; // (out BOOL)
inline constexpr int add_WindowCloseRequested = 59;

// The settings (ICoreWebView2Settings), and ICoreWebView2Settings4, which continues its
// numbering through Settings2 (21, 22) and Settings3 (23, 24).
inline constexpr int put_IsStatusBarEnabled = 10;        // (BOOL)
inline constexpr int put_IsPasswordAutosaveEnabled = 26; // (BOOL)
inline constexpr int put_IsGeneralAutofillEnabled = 28;  // (BOOL)

// Arguments of a new-window request.
inline constexpr int newWindow_get_Uri = 3; // (out string, freed with CoTaskMemFree)
inline constexpr int newWindow_put_NewWindow = 4; // (web view; one not yet navigated, of the same environment)
inline constexpr int newWindow_put_Handled = 6;
inline constexpr int newWindow_get_IsUserInitiated = 8; // (out BOOL; false for a window a script opened)
inline constexpr int newWindow_GetDeferral = 9;       // (out deferral)
inline constexpr int newWindow_get_WindowFeatures = 10; // (out window features)
// A deferral.
inline constexpr int deferral_Complete = 3;
// The window features a page asked for (ICoreWebView2WindowFeatures): height comes
// before width.
inline constexpr int features_get_HasSize = 4; // (out BOOL)
inline constexpr int features_get_Height = 7;  // (out 32-bit unsigned)
inline constexpr int features_get_Width = 8;   // (out 32-bit unsigned)

// Arguments of a navigation starting (ICoreWebView2NavigationStartingEventArgs: Uri,
// IsUserInitiated, IsRedirected, RequestHeaders, Cancel's get and put, NavigationId).
// These slots, add_NavigationStarting and the new-window request's IsUserInitiated
// follow Microsoft's reference pages (learn.microsoft.com, webview2/reference/win32:
// icorewebview2, icorewebview2navigationstartingeventargs,
// icorewebview2newwindowrequestedeventargs; github.com/MicrosoftDocs/edge-developer)
// for the members, and for their order the Go binding (pkg/edge: ICoreWebView2.go,
// ICoreWebView2NavigationStartingEventArgs.go, ICoreWebView2NewWindowRequestedEventArgs.go),
// checked against the C# bindings github.com/kant2002/WinFormsComInterop
// (facades/Microsoft.Web.WebView2.Core/Raw) and github.com/ITAgnesmeyer/Diga.WebView2
// (Diga.WebView2.Interop), whose dispatch ids count the same slots.
inline constexpr int navStarting_get_Uri = 3;    // (out string, freed with CoTaskMemFree)
inline constexpr int navStarting_put_Cancel = 8; // (BOOL)

// Arguments of a completed navigation.
inline constexpr int navigation_get_IsSuccess = 3;      // (out BOOL)
inline constexpr int navigation_get_WebErrorStatus = 4; // (out 32-bit status)

// Arguments of a message a page posted (window.chrome.webview.postMessage).
inline constexpr int message_TryGetWebMessageAsString = 5; // (out string; fails for anything but a string)

// Arguments of an accelerator key event.
inline constexpr int key_get_KeyEventKind = 3; // (out 32-bit kind)
inline constexpr int key_get_VirtualKey = 4;   // (out 32-bit key code)
inline constexpr int key_put_Handled = 8;

// Arguments of a process failure.
inline constexpr int failure_get_ProcessFailedKind = 3; // (out 32-bit kind)

// The environment options the app hands the runtime (ICoreWebView2EnvironmentOptions),
// an object of the app's own: the runtime calls these.
inline constexpr int options_get_AdditionalBrowserArguments = 3;
inline constexpr int options_get_Language = 5;
inline constexpr int options_get_TargetCompatibleBrowserVersion = 7;
inline constexpr int options_get_AllowSingleSignOnUsingOSPrimaryAccount = 9;
inline constexpr int options_put_AllowSingleSignOnUsingOSPrimaryAccount = 10;
} // namespace slot

// ICoreWebView2Settings4: password saving and general autofill.
inline constexpr GUID iidSettings4{0xcb56846c, 0x4168, 0x4d53, {0xb0, 0x4f, 0x03, 0xb6, 0xd6, 0x79, 0x6f, 0xf2}};
// ICoreWebView2EnvironmentOptions.
inline constexpr GUID iidEnvironmentOptions{0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};

// Kinds of accelerator key event.
inline constexpr int keyDown = 0, keyUp = 1, systemKeyDown = 2, systemKeyUp = 3;
// Kinds of process failure; the runtime may report others, which are not ours to handle.
inline constexpr int browserExited = 0, renderExited = 1, renderUnresponsive = 2;
